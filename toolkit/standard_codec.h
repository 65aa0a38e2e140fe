#pragma once

#include "toolkit/encodable_value.h"
#include "toolkit/toolkit_export.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace toolkit {

struct MethodCall
{
    std::string method;
    EncodableValue arguments;
};

struct MethodError
{
    std::string code;
    std::string message;
    EncodableValue details;
};

// What a handler answers: success(value), error(MethodError), or notImplemented().
class MethodResponse final
{
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResponse success(EncodableValue value = {})
    {
        MethodResponse response(Kind::Success);
        response.value_ = std::move(value);
        return response;
    }
    static MethodResponse error(MethodError error)
    {
        MethodResponse response(Kind::Error);
        response.error_ = std::move(error);
        return response;
    }
    static MethodResponse notImplemented() { return MethodResponse(Kind::NotImplemented); }

    Kind kind() const { return kind_; }
    // Null unless kind() is Success.
    const EncodableValue& value() const { return value_; }
    // Empty unless kind() is Error.
    const MethodError& error() const { return error_; }

private:
    explicit MethodResponse(Kind kind) : kind_(kind) {}

    Kind kind_;
    EncodableValue value_;
    MethodError error_;
};

// Nesting deeper than this many lists and maps does not decode.
inline constexpr int maxDecodeDepth = 64;

// The standard message codec: each value is a type byte and a little-endian payload. Decoding is
// strict: it answers std::nullopt unless the bytes hold exactly one well-formed value.
TOOLKIT_EXPORT std::vector<std::uint8_t> encodeValue(const EncodableValue& value);
TOOLKIT_EXPORT std::optional<EncodableValue> decodeValue(std::span<const std::uint8_t> bytes);

// The standard method codec on top: a call is the method name followed by the arguments; a
// response is byte 0 and the value, byte 1 and the error's code, message and details, or no bytes
// at all for "not implemented".
TOOLKIT_EXPORT std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call);
TOOLKIT_EXPORT std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> bytes);
TOOLKIT_EXPORT std::vector<std::uint8_t> encodeResponse(const MethodResponse& response);
TOOLKIT_EXPORT std::optional<MethodResponse> decodeResponse(std::span<const std::uint8_t> bytes);

} // namespace toolkit
