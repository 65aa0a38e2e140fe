#include "host/platform/main_interface.h"

#include "host/main_window.h"

namespace pellora::host {

std::unique_ptr<MainWindow> MainInterface::load() const
{
    auto window = std::make_unique<MainWindow>();
    window->setWindowTitle(title);
    // The window can show through where nothing is drawn; this must precede its native creation.
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setGeometry(frame);
    window->awakeFromNib();
    return window;
}

} // namespace pellora::host
