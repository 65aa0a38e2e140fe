#include "host/main_window.h"

#include "host/generated_plugin_registrant.h"
#include "toolkit/view_controller.h"

namespace pellora::host {

void MainWindow::awakeFromNib()
{
    auto* viewController = new toolkit::ViewController();
    // Replacing the content must not change the window's frame.
    const QRect frame = geometry();
    setCentralWidget(viewController);
    setGeometry(frame);
    update();
    RegisterGeneratedPlugins(*viewController);
}

toolkit::Engine& MainWindow::engine() const
{
    return qobject_cast<toolkit::ViewController*>(centralWidget())->engine();
}

void MainWindow::bringToFront()
{
    raise();
    activateWindow();
}

} // namespace pellora::host
