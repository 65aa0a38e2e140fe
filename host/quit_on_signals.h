#pragma once

namespace pellora::host {

// From now on SIGTERM, SIGHUP and SIGINT end the program through its event loop, as its Quit does:
// the window's place is kept, the lock released and the status is 0. A signal the program was
// started ignoring (nohup) stays ignored. Needs the QCoreApplication.
void quitOnSignals();

} // namespace pellora::host
