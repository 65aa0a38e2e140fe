// The standard codec's decoders on arbitrary bytes: whatever decodes must encode back to a message
// that decodes to the same thing.
#include "toolkit/standard_codec.h"

#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Compares the error fields whatever the kind, so a response without an error must also bring them
// back unchanged.
bool sameResponse(const toolkit::MethodResponse& a, const toolkit::MethodResponse& b)
{
    return a.kind() == b.kind() && a.value() == b.value() && a.error().code == b.error().code &&
           a.error().message == b.error().message && a.error().details == b.error().details;
}

} // namespace

// Each decoder gets the same bytes on its own, so one input may go through several round trips or
// none; bytes a decoder turns down are no failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);

    if (const auto value = toolkit::decodeValue(bytes)) {
        // Compares decoded values rather than bytes, so input encoded differently from the
        // encoder's own way still passes.
        const auto again = toolkit::decodeValue(toolkit::encodeValue(*value));
        // Testing again first makes a failed second decode abort here instead of being
        // dereferenced.
        PELLORA_FUZZ_CHECK(again && *again == *value);
    }
    if (const auto call = toolkit::decodeMethodCall(bytes)) {
        const auto again = toolkit::decodeMethodCall(toolkit::encodeMethodCall(*call));
        PELLORA_FUZZ_CHECK(again && again->method == call->method && again->arguments == call->arguments);
    }
    if (const auto response = toolkit::decodeResponse(bytes)) {
        const auto again = toolkit::decodeResponse(toolkit::encodeResponse(*response));
        PELLORA_FUZZ_CHECK(again && sameResponse(*again, *response));
    }
    return 0;
}
