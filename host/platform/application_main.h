#pragma once

namespace pellora::host {

// Runs the application: creates the delegate, loads the main interface (the main window, whose
// awakeFromNib embeds the view and registers the plug-ins), then runs the event loop until the
// delegate's policy ends it. Returns the loop's exit status.
int applicationMain(int argc, char** argv);

} // namespace pellora::host
