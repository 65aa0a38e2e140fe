#include "app/core/meter/meter_colours.h"

namespace pellora {
namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;

} // namespace

PanelColours panelColours(bool dark)
{
    if (dark) {
        return {withOpacity(0xFF0A0E1A, 0.9), withOpacity(0xFF1E2538, 0.5), withOpacity(kWhite, 0.1), kWhite,
                withOpacity(kWhite, 0.4),     withOpacity(kWhite, 0.15)};
    }
    // The light number colour is a fixed 0xDD alpha, not opacity 0.87 (which would give 0xDE).
    return {withOpacity(kWhite, 0.8), withOpacity(kBlack, 0.1), withOpacity(kBlack, 0.1), 0xDD000000,
            withOpacity(kBlack, 0.5), withOpacity(kBlack, 0.2)};
}

} // namespace pellora
