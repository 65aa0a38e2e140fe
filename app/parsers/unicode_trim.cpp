#include "app/parsers/unicode_trim.h"

#include <cstddef>

namespace pellora {

namespace {

struct Decoded
{
    char32_t codePoint = 0;
    std::size_t length = 0; // 0 when the bytes do not start a complete sequence
};

// Decodes the sequence starting at text[0]. Overlong forms do not decode, so a byte pair such
// as C0 A0 is never taken for a space.
Decoded decodeFront(std::string_view text) noexcept
{
    if (text.empty())
        return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80U) {
        return {lead, 1};
    } else if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        codePoint = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        codePoint = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        codePoint = lead & 0x07U;
    } else {
        return {};
    }
    if (text.size() < length)
        return {};
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if ((byte & 0xC0U) != 0x80U)
            return {};
        codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    constexpr char32_t kShortestFor[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kShortestFor[length])
        return {};
    return {codePoint, length};
}

// Decodes the last sequence of text: steps back over at most three continuation bytes.
Decoded decodeBack(std::string_view text) noexcept
{
    std::size_t start = text.size();
    for (std::size_t stepped = 0; start > 0 && stepped < 4; ++stepped) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0U) != 0x80U) {
            const Decoded decoded = decodeFront(text.substr(start));
            return decoded.length == text.size() - start ? decoded : Decoded{};
        }
    }
    return {};
}

} // namespace

bool isTrimmedCodePoint(char32_t codePoint) noexcept
{
    switch (codePoint) {
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return (codePoint >= 0x0009 && codePoint <= 0x000D) || (codePoint >= 0x2000 && codePoint <= 0x200A);
    }
}

std::string_view trimUnicodeWhitespace(std::string_view text) noexcept
{
    for (Decoded front = decodeFront(text); front.length > 0 && isTrimmedCodePoint(front.codePoint);
         front = decodeFront(text))
        text.remove_prefix(front.length);
    for (Decoded back = decodeBack(text); back.length > 0 && isTrimmedCodePoint(back.codePoint);
         back = decodeBack(text))
        text.remove_suffix(back.length);
    return text;
}

} // namespace pellora
