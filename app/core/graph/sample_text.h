#pragma once

#include "app/core/graph/graph_series.h"

#include <QTimeZone>

#include <string>

namespace pellora::graph {

// The local time a sample spans: "Dec 2026" for a whole month, "19 Dec 2026" for a whole day,
// "14:05–14:06" within a day (with seconds where either end has them), "19 Dec 23:00–20 Dec 01:00"
// across days. Month names are English whatever the locale.
std::string spanText(std::int64_t fromUtc, std::int64_t untilUtc, const QTimeZone& zone);

// A sample's exact figures in the readouts' 1024-based units after its span:
// "14:05–14:06 ↓ 1.2 MB ↑ 80.0 KB", a rate's with "/s", a gap's "14:05–14:06 not measured".
std::string sampleText(const GraphSample& sample, SeriesKind kind, const QTimeZone& zone);

} // namespace pellora::graph
