/*
 * Formats a byte count with the rate formatter's number and unit.
 */
#include "app/core/history/amount_text.h"

#include "app/core/meter/rate_format.h"

namespace pellora::history {

std::string amountText(std::uint64_t bytes)
{
    const auto value = static_cast<double>(bytes);
    std::string_view unit = unitFor(value);
    // The unit must end in the two characters "/s", since they are cut unchecked.
    unit.remove_suffix(2);
    return formatValue(value) + " " + std::string(unit);
}

} // namespace pellora::history
