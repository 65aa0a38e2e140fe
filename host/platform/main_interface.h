#pragma once

#include <QRect>
#include <QString>

#include <memory>

namespace pellora::host {

class MainWindow;

// The main interface: the main window's initial frame and title. The window starts hidden; the
// window facility shows it once it is set up.
struct MainInterface
{
    QString title = QStringLiteral("pellora");
    QRect frame{0, 0, 800, 600};

    // Creates the main window with this frame, then wakes it.
    std::unique_ptr<MainWindow> load() const;
};

} // namespace pellora::host
