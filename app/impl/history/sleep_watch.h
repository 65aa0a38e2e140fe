#pragma once

class QObject;

namespace pellora::history {

// Connects logind's PrepareForSleep(bool start) on the system bus to the receiver's slot
// prepareForSleep(bool), where the system has a bus; nothing is started where it has none. Returns
// whether it connected.
bool watchPrepareForSleep(QObject& receiver);

} // namespace pellora::history
