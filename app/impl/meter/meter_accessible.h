#pragma once

namespace pellora {

// Assistive technology sees the meter view with two static-text children, one per readout, named
// like "Download 1.5 KB/s". Installed once, on the first call.
void installMeterAccessibility();

} // namespace pellora
