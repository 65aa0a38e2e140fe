#pragma once

#include <QRect>
#include <QRectF>

#include <vector>

namespace pellora::host {

// A rounded rectangle as the window system takes an input region: the device pixels whose centres
// lie inside it, as rows of equal spans from top to bottom. area and radius are logical pixels.
std::vector<QRect> roundedRectRows(const QRectF& area, double radius, double devicePixelRatio);

} // namespace pellora::host
