#pragma once

#include <string_view>

namespace pellora {

// True for the characters trimmed around command output: U+0009..U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isTrimmedCodePoint(char32_t codePoint) noexcept;

// Drops those characters from both ends of UTF-8 text. Trimming stops at the first byte
// sequence that does not decode, so any input is safe.
std::string_view trimUnicodeWhitespace(std::string_view text) noexcept;

} // namespace pellora
