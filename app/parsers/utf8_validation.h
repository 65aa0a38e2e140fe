#pragma once

#include <string_view>

namespace pellora {

// True when text is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF
// and no sequence cut short.
bool isValidUtf8(std::string_view text) noexcept;

} // namespace pellora
