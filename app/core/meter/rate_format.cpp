/*
 * Splits a rate into a number text and a unit text, which agree because both compare the same
 * value with the same thresholds: 1536 gives "1.5" and "KB/s".
 */
#include "app/core/meter/rate_format.h"

#include <array>
#include <charconv>

namespace pellora {
namespace {

constexpr double kKibi = 1024.0;
constexpr double kMebi = 1048576.0;
constexpr double kGibi = 1073741824.0;

// The unit is chosen before rounding, so 1048575 reads "1024.0" with "KB/s".
double divisorFor(double value)
{
    if (value >= kGibi)
        return kGibi;
    if (value >= kMebi)
        return kMebi;
    if (value >= kKibi)
        return kKibi;
    return 1.0;
}

} // namespace

std::string formatValue(double bytesPerSecond)
{
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                      bytesPerSecond / divisorFor(bytesPerSecond), std::chars_format::fixed, 1);
    // Fails when the fixed form outgrows the 64 characters, as for a value with hundreds of
    // digits.
    if (error != std::errc())
        return "0.0";
    return std::string(buffer.data(), end);
}

std::string_view unitFor(double bytesPerSecond)
{
    if (bytesPerSecond >= kGibi)
        return "GB/s";
    if (bytesPerSecond >= kMebi)
        return "MB/s";
    if (bytesPerSecond >= kKibi)
        return "KB/s";
    return "B/s";
}

} // namespace pellora
