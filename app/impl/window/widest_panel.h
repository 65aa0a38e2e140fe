#pragma once

#include <QFont>
#include <QSizeF>

namespace pellora {

// The size of the panel in the meter's fonts made from body, with both readouts at the widest
// number and unit that formatValue and unitFor write for a rate between 0 and kRateCeiling.
QSizeF widestPanelSize(const QFont& body);

} // namespace pellora
