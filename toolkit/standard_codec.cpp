/*
 * Converts values, method calls and responses to and from a tagged binary format. A value is one
 * tag byte and its payload, and lists and maps recurse into the same value routine. Writer appends
 * to a vector while Reader moves a cursor over a span; they must agree on every byte, padding
 * included. The free functions at the end build whole messages from them: a call is two
 * consecutive values, a response an envelope byte and its values. Decoding reports failure as
 * nullopt and refuses leftover bytes, whereas encoding an oversized value throws.
 */
#include "toolkit/standard_codec.h"

#include <bit>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace toolkit {
namespace {

// The first byte of an encoded value. The numbers are the wire format, so changing one breaks
// exchange with any peer that keeps the old one. LargeInt and Int32List are understood by Reader
// but not produced by Writer.
enum class Tag : std::uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    // An integer past 64 bits, written as its text; it decodes as that string.
    LargeInt = 5,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

// The first byte of a response. NotImplemented has no entry because it travels as an empty
// message.
enum class Envelope : std::uint8_t { Success = 0, Error = 1 };

// Sizes below this take one byte; the two markers at and above it announce a uint16 or uint32.
constexpr std::uint8_t size16Marker = 254;
constexpr std::uint8_t size32Marker = 255;

// Appends to a vector it does not own, which must outlive it. Padding is worked out from that
// vector's length, so the vector has to be empty when a message begins.
class Writer final
{
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    void byte(std::uint8_t value) { out_.push_back(value); }

    void value(const EncodableValue& value)
    {
        // Visiting the underlying variant lets overload resolution pick the write() for the held
        // type; a new alternative needs an overload here and a matching case in Reader.
        std::visit([this](const auto& v) { write(v); }, static_cast<const EncodableValue::variant&>(value));
    }

private:
    void tag(Tag t) { byte(static_cast<std::uint8_t>(t)); }

    void littleEndian(std::uint64_t value, int width)
    {
        // Lowest byte first: 300 (0x012C) at width 2 becomes 2C 01. Bytes above width are dropped,
        // so a negative 32-bit value keeps just its low half: -1 at width 4 becomes FF FF FF FF.
        for (int i = 0; i < width; ++i)
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    void size(std::size_t size)
    {
        // 253 is the single byte FD. 254 would read as a marker, so it becomes FE FE 00, and 65536
        // becomes FF 00 00 01 00.
        if (size < size16Marker) {
            byte(static_cast<std::uint8_t>(size));
        } else if (size <= std::numeric_limits<std::uint16_t>::max()) {
            byte(size16Marker);
            littleEndian(size, 2);
        } else if (size <= std::numeric_limits<std::uint32_t>::max()) {
            byte(size32Marker);
            littleEndian(size, 4);
        } else {
            throw std::length_error("value too large for the standard codec");
        }
    }

    // Pads to a multiple of alignment from the start of the message.
    void align(std::size_t alignment)
    {
        // At length 9 with alignment 8, seven zeros bring the length to 16; at 16 nothing is
        // added.
        while (out_.size() % alignment != 0)
            byte(0);
    }

    void write(std::monostate) { tag(Tag::Null); }
    void write(bool value) { tag(value ? Tag::True : Tag::False); }

    void write(std::int64_t value)
    {
        // Takes the shortest form that holds the value: 2147483647 needs 5 bytes with its tag,
        // 2147483648 needs 9. Reader widens both to 64 bits, so callers see no difference.
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            tag(Tag::Int32);
            littleEndian(static_cast<std::uint64_t>(value), 4);
        } else {
            tag(Tag::Int64);
            littleEndian(static_cast<std::uint64_t>(value), 8);
        }
    }

    void write(double value)
    {
        tag(Tag::Float64);
        // The padding sits between tag and bits. A double alone in a message has its tag at offset
        // 0, seven zeros, and its bits from offset 8, 16 bytes in all.
        align(8);
        littleEndian(std::bit_cast<std::uint64_t>(value), 8);
    }

    void write(const std::string& value)
    {
        tag(Tag::String);
        // The length counts bytes, not characters, and no terminator is written, so embedded zeros
        // survive.
        size(value.size());
        out_.insert(out_.end(), value.begin(), value.end());
    }

    void write(const Int64List& list) { typedArray(Tag::Int64List, list); }
    void write(const Uint8List& list) { typedArray(Tag::Uint8List, list); }
    void write(const Float32List& list) { typedArray(Tag::Float32List, list); }
    void write(const Float64List& list) { typedArray(Tag::Float64List, list); }

    // A typed array: its count, padding to its element width from the start of the message, then
    // each element's bits, little-endian.
    template <typename Element> void typedArray(Tag arrayTag, const std::vector<Element>& list)
    {
        constexpr std::size_t width = sizeof(Element);
        using Bits = std::conditional_t<width == 1, std::uint8_t,
                                        std::conditional_t<width == 4, std::uint32_t, std::uint64_t>>;
        // Fails to compile for any element that is not 1, 4 or 8 bytes wide, as no matching
        // unsigned type is chosen for it.
        static_assert(sizeof(Bits) == width);
        tag(arrayTag);
        size(list.size());
        // Written for an empty list too, and Reader skips it there as well: an empty Int64List
        // alone in a message is its tag, a zero count and six zeros.
        align(width);
        for (const Element element : list)
            littleEndian(std::bit_cast<Bits>(element), static_cast<int>(width));
    }

    void write(const EncodableList& list)
    {
        tag(Tag::List);
        size(list.size());
        for (const EncodableValue& element : list)
            value(element);
    }

    void write(const EncodableMap& map)
    {
        tag(Tag::Map);
        // Counts pairs, so twice as many values follow, each key directly before its element.
        size(map.size());
        for (const auto& [key, element] : map) {
            value(key);
            value(element);
        }
    }

    std::vector<std::uint8_t>& out_;
};

// Every read checks the bytes left first, and every count is weighed against them before anything
// is allocated for it, so hostile input costs no more memory than its own length suggests.
class Reader final
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ == bytes_.size(); }

    std::optional<std::uint8_t> byte()
    {
        if (remaining() < 1)
            return std::nullopt;
        return bytes_[pos_++];
    }

    // depth is the number of lists and maps around this value. An unknown tag matches no case and
    // ends in nullopt. After a failure the cursor stays wherever reading stopped, so the reader is
    // of no further use for decoding.
    std::optional<EncodableValue> value(int depth = 0)
    {
        const auto tag = byte();
        if (!tag)
            return std::nullopt;
        switch (static_cast<Tag>(*tag)) {
        case Tag::Null:
            return EncodableValue();
        case Tag::True:
            return EncodableValue(true);
        case Tag::False:
            return EncodableValue(false);
        case Tag::Int32:
            // Narrowing to 32 bits before widening restores the sign: FF FF FF FF is read as
            // 4294967295 and becomes -1.
            if (const auto bits = littleEndian(4))
                return EncodableValue(std::int64_t{static_cast<std::int32_t>(*bits)});
            return std::nullopt;
        case Tag::Int64:
            if (const auto bits = littleEndian(8))
                return EncodableValue(static_cast<std::int64_t>(*bits));
            return std::nullopt;
        case Tag::Float64:
            if (!align(8))
                return std::nullopt;
            if (const auto bits = littleEndian(8))
                return EncodableValue(std::bit_cast<double>(*bits));
            return std::nullopt;
        case Tag::LargeInt:
        case Tag::String:
            return string();
        case Tag::Uint8List:
            return typedArray<Uint8List>(1,
                                         [](std::uint64_t bits) { return static_cast<std::uint8_t>(bits); });
        case Tag::Int32List:
            // Widened to the one integer array type values have.
            return typedArray<Int64List>(4, [](std::uint64_t bits) {
                return std::int64_t{static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))};
            });
        case Tag::Int64List:
            return typedArray<Int64List>(8,
                                         [](std::uint64_t bits) { return static_cast<std::int64_t>(bits); });
        case Tag::Float32List:
            return typedArray<Float32List>(
                4, [](std::uint64_t bits) { return std::bit_cast<float>(static_cast<std::uint32_t>(bits)); });
        case Tag::Float64List:
            return typedArray<Float64List>(8, [](std::uint64_t bits) { return std::bit_cast<double>(bits); });
        case Tag::List:
            return list(depth);
        case Tag::Map:
            return map(depth);
        }
        return std::nullopt;
    }

private:
    std::size_t remaining() const { return bytes_.size() - pos_; }

    std::optional<std::uint64_t> littleEndian(int width)
    {
        // Too few bytes fail the read without consuming any of them.
        if (remaining() < static_cast<std::size_t>(width))
            return std::nullopt;
        std::uint64_t value = 0;
        // Each byte is widened to 64 bits before the shift, since a byte promoted to int could not
        // be moved up by 32 bits or more.
        for (int i = 0; i < width; ++i)
            value |= std::uint64_t{bytes_[pos_++]} << (8 * i);
        return value;
    }

    std::optional<std::size_t> size()
    {
        const auto first = byte();
        if (!first)
            return std::nullopt;
        // Longer forms than necessary are accepted too: FE 05 00 reads as 5, just as 05 does, so
        // re-encoding a decoded message may give different bytes.
        if (*first < size16Marker)
            return *first;
        return littleEndian(*first == size16Marker ? 2 : 4);
    }

    bool align(std::size_t alignment)
    {
        // The outer remainder turns a full step into none: with alignment 8, position 9 gives 7,
        // while position 16 gives 8 and then 0. The skipped bytes are not compared with zero.
        const std::size_t padding = (alignment - pos_ % alignment) % alignment;
        if (remaining() < padding)
            return false;
        pos_ += padding;
        return true;
    }

    std::optional<EncodableValue> string()
    {
        const auto length = size();
        if (!length || *length > remaining())
            return std::nullopt;
        std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), *length);
        pos_ += *length;
        return EncodableValue(std::move(text));
    }

    // A typed array: its count, padding to its element width from the start of the message, then
    // the elements, each made from its little-endian bits by element.
    template <typename List, typename Element>
    std::optional<EncodableValue> typedArray(int width, Element element)
    {
        const auto count = size();
        const auto bytesEach = static_cast<std::size_t>(width);
        // The order matters: the padding must be skipped before remaining() is measured. Dividing
        // avoids the overflow that multiplying a huge count could cause; with 20 bytes left and a
        // width of 8, a count of 2 passes and 3 fails.
        if (!count || !align(bytesEach) || *count > remaining() / bytesEach)
            return std::nullopt;
        List list(*count);
        // The check above covers the bytes of all elements, so each read has a value to
        // dereference.
        for (auto& item : list)
            item = element(*littleEndian(width));
        return EncodableValue(std::move(list));
    }

    // Lists and maps grow as their elements decode rather than reserving the announced count: a
    // reservation at every level of a deep nest of lies would add up.
    std::optional<EncodableValue> list(int depth)
    {
        const auto count = size();
        // An element takes at least its tag byte, so a count above the bytes left cannot be met.
        // The depth limit bounds the recursion between value(), list() and map(); the outermost
        // container is at depth 0.
        if (depth >= maxDecodeDepth || !count || *count > remaining())
            return std::nullopt;
        EncodableList list;
        for (std::size_t i = 0; i < *count; ++i) {
            auto element = value(depth + 1);
            if (!element)
                return std::nullopt;
            list.push_back(std::move(*element));
        }
        return EncodableValue(std::move(list));
    }

    std::optional<EncodableValue> map(int depth)
    {
        const auto count = size();
        // A pair takes at least two bytes, one tag each for key and element: with 5 bytes left, a
        // count of 3 is refused.
        if (depth >= maxDecodeDepth || !count || *count > remaining() / 2)
            return std::nullopt;
        EncodableMap map;
        for (std::size_t i = 0; i < *count; ++i) {
            auto key = value(depth + 1);
            if (!key)
                return std::nullopt;
            auto element = value(depth + 1);
            // A key given twice is no map any encoder writes.
            if (!element || !map.try_emplace(std::move(*key), std::move(*element)).second)
                return std::nullopt;
        }
        return EncodableValue(std::move(map));
    }

    // Not owned: the bytes must outlive the reader, though decoded values hold copies and do not
    // depend on them.
    std::span<const std::uint8_t> bytes_;
    // Never passes bytes_.size(), because each advance is checked first; remaining() would wrap
    // around otherwise.
    std::size_t pos_ = 0;
};

// Folds a failed read and a value of another type into the same nullopt.
std::optional<std::string> stringOf(std::optional<EncodableValue> value)
{
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(std::move(*value));
}

} // namespace

std::vector<std::uint8_t> encodeValue(const EncodableValue& value)
{
    std::vector<std::uint8_t> out;
    Writer(out).value(value);
    return out;
}

std::optional<EncodableValue> decodeValue(std::span<const std::uint8_t> bytes)
{
    Reader reader(bytes);
    auto value = reader.value();
    // Bytes after a complete value make the whole input invalid.
    if (!reader.atEnd())
        return std::nullopt;
    return value;
}

std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call)
{
    std::vector<std::uint8_t> out;
    // One writer serves both values because padding counts from the start of the message, method
    // name included; encoding them apart and joining them could misplace the padding. Method "a"
    // with null arguments gives 07 01 61 00.
    Writer writer(out);
    writer.value(call.method);
    writer.value(call.arguments);
    return out;
}

std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> bytes)
{
    Reader reader(bytes);
    auto method = stringOf(reader.value());
    if (!method)
        return std::nullopt;
    auto arguments = reader.value();
    // A call without arguments still carries a null value, so a message that ends after the method
    // name is refused.
    if (!arguments || !reader.atEnd())
        return std::nullopt;
    return MethodCall{std::move(*method), std::move(*arguments)};
}

std::vector<std::uint8_t> encodeResponse(const MethodResponse& response)
{
    std::vector<std::uint8_t> out;
    Writer writer(out);
    switch (response.kind()) {
    case MethodResponse::Kind::Success:
        // This byte counts towards alignment: a double after it has its tag at offset 1, six
        // zeros, and its bits from offset 8.
        writer.byte(static_cast<std::uint8_t>(Envelope::Success));
        writer.value(response.value());
        break;
    case MethodResponse::Kind::Error:
        writer.byte(static_cast<std::uint8_t>(Envelope::Error));
        writer.value(response.error().code);
        writer.value(response.error().message);
        writer.value(response.error().details);
        break;
    case MethodResponse::Kind::NotImplemented:
        // Leaves the message empty, which decodeResponse() reads as NotImplemented.
        break;
    }
    return out;
}

std::optional<MethodResponse> decodeResponse(std::span<const std::uint8_t> bytes)
{
    // Has to come before the envelope is read, since an empty message is a valid answer and not a
    // truncated one.
    if (bytes.empty())
        return MethodResponse::notImplemented();
    Reader reader(bytes);
    const auto envelope = reader.byte();
    // Stays empty on an unknown envelope or any failed read, and is then returned as the failure.
    std::optional<MethodResponse> response;
    if (envelope == static_cast<std::uint8_t>(Envelope::Success)) {
        if (auto value = reader.value())
            response = MethodResponse::success(std::move(*value));
    } else if (envelope == static_cast<std::uint8_t>(Envelope::Error)) {
        // Each read happens only if the one before it succeeded, so parsing does not resume from
        // the middle of a broken value.
        auto code = stringOf(reader.value());
        // Other encoders write a missing message as null.
        auto messageValue = code ? reader.value() : std::nullopt;
        auto details = messageValue ? reader.value() : std::nullopt;
        // Details must be present, if only as null. A message that is neither null nor a string is
        // refused; null becomes an empty string, so the two look alike to the caller.
        if (details && (messageValue->isNull() || std::holds_alternative<std::string>(*messageValue))) {
            std::string message =
                messageValue->isNull() ? std::string() : std::get<std::string>(*messageValue);
            response = MethodResponse::error({std::move(*code), std::move(message), std::move(*details)});
        }
    }
    // Applies even when a response was built: a valid one followed by extra bytes is refused.
    if (!reader.atEnd())
        return std::nullopt;
    return response;
}

} // namespace toolkit
