/*
 * Tests two separate text helpers against tables of bytes: one tells whether the bytes are
 * well-formed UTF-8, the other strips blank characters from both ends. The inputs are spelled as
 * byte escapes, so each row fixes the exact encoding. Some trimming rows hold ill-formed bytes, so
 * the trimmer has to cope with text that has not passed the validity check.
 */
#include "app/parsers/unicode_trim.h"
#include "app/parsers/utf8_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pellora {
namespace {

using namespace std::string_view_literals;

struct Utf8Case
{
    const char* name;
    // The sv suffix carries the length, so the row with a NUL has 3 bytes; converting a plain
    // literal would stop at the NUL.
    std::string_view bytes;
    bool valid;
};

// Many rows sit on either side of a limit. ED 9F BF is U+D7FF and passes, while ED A0 80 would be
// the surrogate U+D800 and fails. E0 9F BF would give U+07FF, which fits in two bytes, so the
// longer form is refused.
TEST(Utf8Validation, AcceptsWellFormedAndRejectsEveryIllFormedShape)
{
    const Utf8Case cases[] = {
        {"empty", ""sv, true},
        {"ascii with NUL", "a\0b"sv, true},
        {"two-byte lowest U+0080", "\xC2\x80"sv, true},
        {"three-byte lowest U+0800", "\xE0\xA0\x80"sv, true},
        {"last before surrogates U+D7FF", "\xED\x9F\xBF"sv, true},
        {"first after surrogates U+E000", "\xEE\x80\x80"sv, true},
        {"BOM U+FEFF", "\xEF\xBB\xBF"sv, true},
        {"four-byte lowest U+10000", "\xF0\x90\x80\x80"sv, true},
        {"highest U+10FFFF", "\xF4\x8F\xBF\xBF"sv, true},
        {"overlong two-byte C0", "\xC0\xAF"sv, false},
        {"overlong two-byte C1", "\xC1\xBF"sv, false},
        {"overlong three-byte", "\xE0\x9F\xBF"sv, false},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF"sv, false},
        {"high surrogate U+D800", "\xED\xA0\x80"sv, false},
        {"low surrogate U+DFFF", "\xED\xBF\xBF"sv, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80"sv, false},
        {"lead F5", "\xF5\x80\x80\x80"sv, false},
        {"byte FF", "\xFF"sv, false},
        {"lone continuation", "a\x80"sv, false},
        {"truncated two-byte at end", "ok\xC3"sv, false},
        {"truncated three-byte at end", "\xE2\x82"sv, false},
        {"truncated four-byte at end", "\xF0\x9F\x98"sv, false},
        {"continuation replaced by ascii", "\xE2\x28\xA1"sv, false},
        {"third byte not a continuation", "\xF0\x9F\x28\x80"sv, false},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

struct TrimCase
{
    const char* name;
    std::string_view input;
    std::string_view expected;
};

// Trimming goes by whole characters. C2 A0 is U+00A0 and is removed, but the overlong C0 A0 stays,
// although its bits spell an ordinary space.
TEST(UnicodeTrim, TrimsExactlyTheListedCharactersFromBothEnds)
{
    // A blank goes only if nothing but blanks lies between it and an end. In the last row the text
    // ends in the incomplete E2 80, so the space before it stays as well.
    const TrimCase cases[] = {
        {"nothing to trim", "x"sv, "x"sv},
        {"all blank", " \t\r\n"sv, ""sv},
        {"ascii controls 09-0D", "\t\n\v\f\rx\t\n\v\f\r"sv, "x"sv},
        {"U+0085 next line", "\xC2\x85x\xC2\x85"sv, "x"sv},
        {"U+00A0 no-break space", "\xC2\xA0x\xC2\xA0\xC2\xA0"sv, "x"sv},
        {"U+1680 ogham space", "\xE1\x9A\x80x"sv, "x"sv},
        {"U+2000 en quad", "\xE2\x80\x80x"sv, "x"sv},
        {"U+200A hair space", "x\xE2\x80\x8A"sv, "x"sv},
        {"U+2028 and U+2029", "\xE2\x80\xA8x\xE2\x80\xA9"sv, "x"sv},
        {"U+202F and U+205F", "\xE2\x80\xAFx\xE2\x81\x9F"sv, "x"sv},
        {"U+3000 ideographic space", "\xE3\x80\x80x\xE3\x80\x80"sv, "x"sv},
        {"BOM, then spaces", "\xEF\xBB\xBF  x"sv, "x"sv},
        {"spaces, then BOM", "  \xEF\xBB\xBFx"sv, "x"sv},
        {"inner blanks kept", " a \xC2\xA0 b "sv, "a \xC2\xA0 b"sv},
        {"U+001C file separator kept", "\x1Cx\x1C"sv, "\x1Cx\x1C"sv},
        {"U+180E mongolian vowel separator kept", "\xE1\xA0\x8Ex"sv, "\xE1\xA0\x8Ex"sv},
        {"U+200B zero width space kept", "x\xE2\x80\x8B"sv, "x\xE2\x80\x8B"sv},
        {"U+FFFE kept", "\xEF\xBF\xBEx"sv, "\xEF\xBF\xBEx"sv},
        {"overlong space kept", "\xC0\xA0x"sv, "\xC0\xA0x"sv},
        {"cut sequence at the end stops trimming", "x \xE2\x80"sv, "x \xE2\x80"sv},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimUnicodeWhitespace(c.input), c.expected);
    }
}

} // namespace
} // namespace pellora
