#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <string>

namespace toolkit {

// One display as the display service reports it, in logical pixels of the one desktop coordinate
// space that displays, pointer and windows share; the visible area leaves out panels and docks.
struct Display
{
    std::string id;
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
    double scaleFactor = 1;
};

} // namespace toolkit
