#pragma once

#include <QMainWindow>

namespace toolkit {
class Engine;
}

namespace pellora::host {

// The main window: embeds the toolkit's view, which starts the engine and with it the application.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    // Called once after the main interface created the window.
    void awakeFromNib();

    // The engine of the embedded view; only after awakeFromNib.
    toolkit::Engine& engine() const;
    // Raises and activates the window, to show a later start that pellora is already running.
    void bringToFront();
    // Asks the App to open its usage history window, or to bring it to the front.
    void openUsageHistory();
};

} // namespace pellora::host
