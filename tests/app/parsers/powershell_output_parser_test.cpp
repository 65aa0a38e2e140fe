/*
 * Checks how the text printed by a PowerShell command becomes one summed counter sample or no
 * result. A table pairs standard output and error text with the expected sample, and one loop runs
 * each row through the parser. A second test feeds it extreme nesting and then a valid document
 * cut at each length. The parser gets both streams in one call, and either of them can cause a
 * refusal.
 */
#include "app/parsers/powershell_output_parser.h"

#include "tests/app/parsers/counter_sample_printer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace pellora {
namespace {

using namespace std::string_view_literals;

struct OutputCase
{
    const char* name;
    // Views into string literals or kTwoAdaptersCrlf, which live as long as the program, so the
    // table owns no text.
    std::string_view standardOutput;
    std::optional<CounterSample> expected;
    // Rows that leave this out run with empty error text.
    std::string_view standardError = ""sv;
};

// Not the same as CounterSample{0, 0}, which an empty array gives: having no adapters is a valid
// answer, while unusable output is no answer.
constexpr std::optional<CounterSample> kFails = std::nullopt;

// What ConvertTo-Json prints for two adapters, with Windows line ends.
constexpr std::string_view kTwoAdaptersCrlf = "[\r\n"
                                              "    {\r\n"
                                              "        \"ReceivedBytes\":  100,\r\n"
                                              "        \"SentBytes\":  50\r\n"
                                              "    },\r\n"
                                              "    {\r\n"
                                              "        \"ReceivedBytes\":  200,\r\n"
                                              "        \"SentBytes\":  25\r\n"
                                              "    }\r\n"
                                              "]\r\n";

// Fractions are cut toward zero, so 12.9 gives 12 and -3.7 gives -3. A value must fit int64:
// 9223372036854775807 passes, while 9223372036854775808 fails whether written as an integer or
// with ".0". Sums obey the same limit: -9223372036854775807 and -2 add up to one below the
// minimum, so the output is refused instead of wrapping round.
TEST(PowerShellOutputParser, ReadsOrRejectsEachShapeOfOutput)
{
    // The smallest int64 is written as -9223372036854775807 - 1 because the minus sign applies
    // after the literal, and 9223372036854775808 does not fit the type. One bad element refuses
    // the whole array, even after a good one. Error text is judged by its encoding, not its
    // meaning: a readable warning changes nothing, but an ill-formed or cut sequence there refuses
    // good standard output.
    const OutputCase cases[] = {
        // Shapes that give a sample.
        {"array of two adapters is summed",
         R"([{"ReceivedBytes":100,"SentBytes":50},{"ReceivedBytes":200,"SentBytes":25}])",
         CounterSample{300, 75}},
        {"single adapter object with trailing newline", "{\"ReceivedBytes\":123,\"SentBytes\":45}\n",
         CounterSample{123, 45}},
        {"empty array", "[]", CounterSample{0, 0}},
        {"CRLF output", kTwoAdaptersCrlf, CounterSample{300, 75}},
        {"extra members ignored", R"({"Name":"eth","ReceivedBytes":1,"SentBytes":2,"Extra":[null]})",
         CounterSample{1, 2}},
        {"fraction truncated toward zero", R"({"ReceivedBytes":12.9,"SentBytes":0.99})",
         CounterSample{12, 0}},
        {"negative fraction truncated toward zero", R"({"ReceivedBytes":-3.7,"SentBytes":-0.5})",
         CounterSample{-3, 0}},
        {"exponent form", R"({"ReceivedBytes":1.5e3,"SentBytes":2E1})", CounterSample{1500, 20}},
        {"int64 extremes", R"({"ReceivedBytes":9223372036854775807,"SentBytes":-9223372036854775808})",
         CounterSample{9223372036854775807, -9223372036854775807 - 1}},
        {"leading BOM", "\xEF\xBB\xBF{\"ReceivedBytes\":7,\"SentBytes\":8}", CounterSample{7, 8}},
        {"BOM after leading whitespace", " \r\n\xEF\xBB\xBF{\"ReceivedBytes\":7,\"SentBytes\":8}",
         CounterSample{7, 8}},
        {"trailing no-break spaces", "{\"ReceivedBytes\":7,\"SentBytes\":8}\xC2\xA0\xC2\xA0",
         CounterSample{7, 8}},
        {"surrounding ideographic space and line separator",
         "\xE3\x80\x80{\"ReceivedBytes\":7,\"SentBytes\":8}\xE2\x80\xA8", CounterSample{7, 8}},
        {"warning text on stderr does not matter", "{\"ReceivedBytes\":7,\"SentBytes\":8}",
         CounterSample{7, 8}, "WARNING: something\r\n"sv},

        // Output that yields nothing.
        {"empty", "", kFails},
        {"whitespace only", " \r\n\t\xC2\xA0\xEF\xBB\xBF", kFails},
        {"second element missing SentBytes",
         R"([{"ReceivedBytes":100,"SentBytes":50},{"ReceivedBytes":200}])", kFails},
        {"missing ReceivedBytes", R"({"SentBytes":50})", kFails},
        {"element not an object", R"([{"ReceivedBytes":1,"SentBytes":2},3])", kFails},
        {"string member", R"({"ReceivedBytes":"100","SentBytes":50})", kFails},
        {"null member", R"({"ReceivedBytes":100,"SentBytes":null})", kFails},
        {"bool member", R"({"ReceivedBytes":true,"SentBytes":50})", kFails},
        {"array member", R"({"ReceivedBytes":[1],"SentBytes":50})", kFails},
        {"object member", R"({"ReceivedBytes":{"v":1},"SentBytes":50})", kFails},
        {"unsigned just past int64", R"({"ReceivedBytes":9223372036854775808,"SentBytes":0})", kFails},
        {"unsigned max", R"({"ReceivedBytes":18446744073709551615,"SentBytes":0})", kFails},
        {"integer past uint64", R"({"ReceivedBytes":0,"SentBytes":123456789012345678901234567890})", kFails},
        {"float 1e30", R"({"ReceivedBytes":1e30,"SentBytes":0})", kFails},
        {"float -1e30", R"({"ReceivedBytes":0,"SentBytes":-1e30})", kFails},
        {"float 2^63", R"({"ReceivedBytes":9223372036854775808.0,"SentBytes":0})", kFails},
        {"float overflowing a double", R"({"ReceivedBytes":1e400,"SentBytes":0})", kFails},
        {"received sum overflows",
         R"([{"ReceivedBytes":9223372036854775807,"SentBytes":0},{"ReceivedBytes":1,"SentBytes":0}])",
         kFails},
        {"sent sum underflows",
         R"([{"ReceivedBytes":0,"SentBytes":-9223372036854775807},{"ReceivedBytes":0,"SentBytes":-2}])",
         kFails},
        {"top-level number", "42", kFails},
        {"top-level string", R"("ReceivedBytes")", kFails},
        {"top-level null", "null", kFails},
        {"number ending in a dot", R"({"ReceivedBytes":1.,"SentBytes":0})", kFails},
        {"number starting with a dot", R"({"ReceivedBytes":.5,"SentBytes":0})", kFails},
        {"leading zero", R"({"ReceivedBytes":01,"SentBytes":0})", kFails},
        {"NaN literal", R"({"ReceivedBytes":NaN,"SentBytes":0})", kFails},
        {"trailing comma in array", R"([{"ReceivedBytes":1,"SentBytes":2},])", kFails},
        {"trailing comma in object", R"({"ReceivedBytes":1,"SentBytes":2,})", kFails},
        {"unterminated", R"([{"ReceivedBytes":1,"SentBytes":2})", kFails},
        {"two documents", R"({"ReceivedBytes":1,"SentBytes":2}{"ReceivedBytes":1,"SentBytes":2})", kFails},
        {"comment", "{\"ReceivedBytes\":1,\"SentBytes\":2} // adapters", kFails},
        {"raw control character in a string", "{\"Name\":\"a\tb\",\"ReceivedBytes\":1,\"SentBytes\":2}",
         kFails},
        {"invalid UTF-8 in stdout", "{\"Name\":\"\xC0\xAF\",\"ReceivedBytes\":1,\"SentBytes\":2}", kFails},
        {"invalid UTF-8 in stderr with good stdout", "{\"ReceivedBytes\":1,\"SentBytes\":2}", kFails,
         "\xED\xA0\x80"sv},
        {"truncated sequence in stderr", "{\"ReceivedBytes\":1,\"SentBytes\":2}", kFails, "error \xE2\x82"sv},
    };
    for (const OutputCase& c : cases) {
        // Names the row in a failure message, since all rows report from the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsePowerShellOutput(c.standardOutput, c.standardError), c.expected);
    }
}

// Covers input that could crash a parser rather than mislead it: nesting deep enough to exhaust
// the stack of one that recurses per level, and text that ends at an arbitrary byte.
TEST(PowerShellOutputParser, SurvivesDeepNestingAndTruncationAtEveryByte)
{
    // The brackets balance, but the outer array holds another array where an object is needed, so
    // nullopt is right whatever depth the parser is willing to follow.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_EQ(parsePowerShellOutput(deep, ""), std::nullopt);

    // Every proper prefix of a valid document is malformed (or blank) and must fail cleanly.
    const std::string_view document = kTwoAdaptersCrlf.substr(0, kTwoAdaptersCrlf.rfind(']') + 1);
    // The view ends at the closing bracket. With the final line end left in, a prefix lacking just
    // that would still be valid and the loop below would fail.
    ASSERT_EQ(parsePowerShellOutput(document, ""), (CounterSample{300, 75}));
    // Runs from the empty text to one byte short of the whole, where just the closing bracket is
    // missing.
    for (std::size_t length = 0; length < document.size(); ++length) {
        SCOPED_TRACE(length);
        // The bytes after the cut are still in memory behind the view, so a parser that read past
        // the given length would find the rest of the document.
        EXPECT_EQ(parsePowerShellOutput(document.substr(0, length), ""), std::nullopt);
    }
}

} // namespace
} // namespace pellora
