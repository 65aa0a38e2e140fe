#pragma once

namespace pellora::host {

// The application's answers to the platform's policy questions.
class AppDelegate final
{
public:
    // The program quits when its window closes.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    bool applicationSupportsSecureRestorableState() const { return true; }
};

} // namespace pellora::host
