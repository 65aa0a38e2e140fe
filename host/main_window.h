#pragma once

#include <QMainWindow>

namespace pellora::host {

// The main window: embeds the toolkit's view, which starts the engine and with it the application.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    // Called once after the main interface created the window.
    void awakeFromNib();
};

} // namespace pellora::host
