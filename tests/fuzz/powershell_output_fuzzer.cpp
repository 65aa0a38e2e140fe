// The adapter statistics parser on arbitrary bytes. The first byte splits the rest: that fraction
// (of 255) of it is standard output, the remainder standard error.
#include "app/parsers/powershell_output_parser.h"
#include "app/parsers/utf8_validation.h"

#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t rest = size - 1;
    const std::size_t outputSize = rest * data[0] / 255;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::string_view standardOutput(bytes, outputSize);
    const std::string_view standardError(bytes + outputSize, rest - outputSize);

    const auto sample = pellora::parsePowerShellOutput(standardOutput, standardError);
    if (sample) {
        PELLORA_FUZZ_CHECK(pellora::isValidUtf8(standardOutput));
        PELLORA_FUZZ_CHECK(pellora::isValidUtf8(standardError));
        // Standard error never changes what standard output says.
        PELLORA_FUZZ_CHECK(pellora::parsePowerShellOutput(standardOutput, {}) == sample);
    }
    return 0;
}
