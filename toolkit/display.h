#pragma once

#include <optional>
#include <string>

namespace toolkit {

// Logical-pixel geometry in one desktop coordinate space shared by displays, pointer and windows.
struct Point
{
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size
{
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect
{
    Point topLeft;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One display as the display service reports it; the visible area leaves out panels and docks.
struct Display
{
    std::string id;
    Size size;
    std::optional<Point> visiblePosition;
    std::optional<Size> visibleSize;
    double scaleFactor = 1;
};

} // namespace toolkit
