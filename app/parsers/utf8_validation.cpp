/*
 * Checks UTF-8 in one forward pass. The lead byte sets the sequence length and the allowed range
 * of the second byte, later bytes need only be continuations, and the first bad byte ends the scan
 * with false. Empty text is valid.
 */
#include "app/parsers/utf8_validation.h"

#include <cstddef>

namespace pellora {

namespace {

bool isContinuation(unsigned char byte) noexcept
{
    return (byte & 0xC0U) == 0x80U;
}

} // namespace

bool isValidUtf8(std::string_view text) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80U) {
            ++i;
            continue;
        }
        // The second byte's range depends on the lead byte: it is what rules out overlong forms,
        // surrogates (ED A0..BF) and code points beyond U+10FFFF (F4 90.., F5..).
        std::size_t length = 0;
        unsigned char secondLow = 0x80U;
        unsigned char secondHigh = 0xBFU;
        // C0 and C1 fall through to the rejection below, since they could only start overlong
        // forms of ASCII.
        if (lead >= 0xC2U && lead <= 0xDFU) {
            length = 2;
        } else if (lead >= 0xE0U && lead <= 0xEFU) {
            length = 3;
            if (lead == 0xE0U)
                secondLow = 0xA0U;
            else if (lead == 0xEDU)
                secondHigh = 0x9FU;
        } else if (lead >= 0xF0U && lead <= 0xF4U) {
            length = 4;
            if (lead == 0xF0U)
                secondLow = 0x90U;
            else if (lead == 0xF4U)
                secondHigh = 0x8FU;
        } else {
            return false;
        }
        // i is below size here, so the subtraction cannot wrap, and passing this test keeps every
        // index below in range.
        if (size - i < length)
            return false;
        const unsigned char second = bytes[i + 1];
        if (second < secondLow || second > secondHigh)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(bytes[i + k]))
                return false;
        }
        // For E2 82 AC, 82 lies in 80..BF and AC is a continuation, so i moves by 3.
        i += length;
    }
    return true;
}

} // namespace pellora
