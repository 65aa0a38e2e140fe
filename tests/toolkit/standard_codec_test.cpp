/*
 * Pins down the codec's byte format from both sides: values that must survive encoding and
 * decoding, the exact bytes written, bytes other encoders produce, and malformed bytes that must
 * yield no value. Most tests are tables walked by one loop, with SCOPED_TRACE naming the failing
 * row. A value is a type byte, then a size if its length varies, then zero padding where the
 * numbers need alignment, then a little-endian payload; calls and responses are built from such
 * values. The comparisons rely on EncodableValue's own equality, whose ordering the last test
 * checks.
 */
#include "toolkit/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace toolkit;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// Wraps a null in depth lists of one element each: a depth of 2 gives 12, 1, 12, 1, 0, where 12 is
// the list type and 1 its size. A depth of 0 gives the bare null.
Bytes nestedLists(int depth)
{
    Bytes bytes;
    for (int i = 0; i < depth; ++i)
        bytes.insert(bytes.end(), {12, 1});
    bytes.push_back(0);
    return bytes;
}

TEST(StandardCodec, RoundTripsEveryType)
{
    // The keys are a string, an integer, a list and, one level down, a null, because map keys are
    // not limited to strings.
    const EncodableMap nestedMap{
        {EncodableValue{"list"},
         EncodableList{EncodableValue{1}, EncodableValue{"two"}, EncodableValue{3.5}}},
        {EncodableValue{7}, EncodableMap{{EncodableValue{}, EncodableValue{false}}}},
        {EncodableList{EncodableValue{true}}, Int64List{int64Min, int64Max}},
    };
    // Many rows sit at a change of encoding: one past the int32 range needs the 64-bit form, 300
    // characters need a 16-bit size and 70,000 a 32-bit one. In the row of typed arrays, the type
    // and size of the Float32List end at offset 7, so it pads 1 byte to reach 8, while the
    // Float64List's end at 17 and it pads 7 to reach 24.
    const struct
    {
        const char* name;
        EncodableValue value;
    } cases[] = {
        {"null", EncodableValue{}},
        {"true", EncodableValue{true}},
        {"false", EncodableValue{false}},
        {"zero", EncodableValue{0}},
        {"negative small", EncodableValue{-1}},
        {"just past int32", EncodableValue{std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1}},
        {"just below int32", EncodableValue{std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1}},
        {"int64 min", EncodableValue{int64Min}},
        {"int64 max", EncodableValue{int64Max}},
        {"double", EncodableValue{-1234.5678e-9}},
        {"infinity", EncodableValue{std::numeric_limits<double>::infinity()}},
        {"nan", EncodableValue{std::numeric_limits<double>::quiet_NaN()}},
        {"empty string", EncodableValue{std::string()}},
        {"non-ASCII string", EncodableValue{"débit ↑ 速度 🚀"}},
        {"string with a 16-bit size", EncodableValue{std::string(300, 'x')}},
        {"string with a 32-bit size", EncodableValue{std::string(70'000, 'y')}},
        {"empty Int64List", EncodableValue{Int64List{}}},
        {"Int64List", EncodableValue{Int64List{int64Min, -1, 0, 1, int64Max}}},
        {"empty Uint8List", EncodableValue{Uint8List{}}},
        {"Uint8List", EncodableValue{Uint8List{0, 1, 0x7f, 0xff}}},
        {"Float32List", EncodableValue{Float32List{-1.5f, 0.0f, std::numeric_limits<float>::infinity(),
                                                   std::numeric_limits<float>::quiet_NaN()}}},
        {"Float64List", EncodableValue{Float64List{-1234.5678e-9, std::numeric_limits<double>::lowest(),
                                                   std::numeric_limits<double>::quiet_NaN()}}},
        {"typed arrays after odd offsets",
         EncodableList{EncodableValue{"a"}, Float32List{2.5f}, Uint8List{1}, Float64List{3.5}, Int64List{6}}},
        {"empty list", EncodableValue{EncodableList{}}},
        {"list after odd offset", EncodableList{EncodableValue{"abc"}, EncodableValue{2.0}, Int64List{5}}},
        {"empty map", EncodableValue{EncodableMap{}}},
        {"nested map", EncodableValue{nestedMap}},
        {"list of maps", EncodableList{EncodableValue{nestedMap}, EncodableValue{nestedMap}}},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        const auto decoded = decodeValue(encodeValue(value));
        ASSERT_TRUE(decoded.has_value());
        // Compared separately so that a value returning as another type is reported as such, for
        // instance an integer that came back as a double.
        EXPECT_EQ(decoded->index(), value.index());
        // The NaN rows can pass because EncodableValue treats NaNs of the same sign as equal; the
        // built-in comparison of doubles would fail them.
        EXPECT_EQ(*decoded, value);
    }
}

TEST(StandardCodec, WritesTheStandardWireFormat)
{
    // Padding counts from the start of the message, not of the value. A double alone has its type
    // at offset 0 and pads 7 bytes to reach 8; behind a success byte its type is at offset 1 and
    // it pads only 6. A 64-bit integer is not padded at all: 1 << 40 follows its type byte
    // directly, with the 1 in the sixth payload byte. String sizes count UTF-8 bytes, so "hé" has
    // size 3.
    const struct
    {
        const char* name;
        Bytes encoded;
        Bytes expected;
    } cases[] = {
        {"null", encodeValue({}), {0}},
        {"true", encodeValue(true), {1}},
        {"false", encodeValue(false), {2}},
        {"small int as int32", encodeValue(-2), {3, 0xfe, 0xff, 0xff, 0xff}},
        {"large int as int64", encodeValue(std::int64_t{1} << 40), {4, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"double aligned to 8", encodeValue(1.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"string", encodeValue("hé"), {7, 3, 'h', 0xc3, 0xa9}},
        {"Int64List aligned to 8",
         encodeValue(Int64List{-1}),
         {10, 1, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"Uint8List unpadded", encodeValue(Uint8List{1, 0xff}), {8, 2, 1, 0xff}},
        {"Float32List aligned to 4", encodeValue(Float32List{1.5f}), {14, 1, 0, 0, 0, 0, 0xc0, 0x3f}},
        {"Float64List aligned to 8",
         encodeValue(Float64List{1.0}),
         {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"list", encodeValue(EncodableList{EncodableValue{}, EncodableValue{true}}), {12, 2, 0, 1}},
        {"map",
         encodeValue(EncodableMap{{EncodableValue{1}, EncodableValue{"a"}}}),
         {13, 1, 3, 1, 0, 0, 0, 7, 1, 'a'}},
        {"method call", encodeMethodCall({"go", EncodableValue{false}}), {7, 2, 'g', 'o', 2}},
        {"success envelope", encodeResponse(MethodResponse::success(true)), {0, 1}},
        {"double aligned within an envelope",
         encodeResponse(MethodResponse::success(0.0)),
         {0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"error envelope",
         encodeResponse(MethodResponse::error({"c", "m", EncodableValue{}})),
         {1, 7, 1, 'c', 7, 1, 'm', 0}},
        {"not implemented", encodeResponse(MethodResponse::notImplemented()), {}},
    };
    for (const auto& [name, encoded, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(encoded, expected);
    }
}

TEST(StandardCodec, WidensA32BitIntegerArray)
{
    // Type 9 with 2 elements: the header ends at offset 2, two padding bytes lead to 4, and then
    // come -1 and 5. EncodableValue has no 32-bit array, so the elements widen to 64 bits with
    // their sign kept.
    const Bytes int32List{9, 2, 0, 0, 0xff, 0xff, 0xff, 0xff, 5, 0, 0, 0};
    EXPECT_EQ(decodeValue(int32List), EncodableValue(Int64List{-1, 5}));
    // The same header still promises 2 elements, but the bytes end after the first; the result is
    // no value rather than a shorter list.
    EXPECT_EQ(decodeValue(Bytes{9, 2, 0, 0, 0xff, 0xff, 0xff, 0xff}), std::nullopt);
}

// What other encoders write, each as the element after a three-letter string: the element's payload
// then starts 9 bytes into the message, so a typed array pads 3 bytes to align to 4 and 7 to align to 8.
TEST(StandardCodec, DecodesEveryStandardType)
{
    // Two types decode to something other than their own kind, because EncodableValue has no
    // alternative for them: a large integer (5) becomes a string holding its text unparsed, and an
    // int32 list (9) becomes an Int64List.
    const struct
    {
        const char* name;
        Bytes element;
        EncodableValue expected;
    } cases[] = {
        {"null", {0}, EncodableValue{}},
        {"true", {1}, EncodableValue{true}},
        {"false", {2}, EncodableValue{false}},
        {"int32", {3, 0xfe, 0xff, 0xff, 0xff}, EncodableValue{-2}},
        {"int64", {4, 0, 0, 0, 0, 0, 1, 0, 0}, EncodableValue{std::int64_t{1} << 40}},
        {"large int as its text", {5, 4, '0', 'x', '1', 'f'}, EncodableValue{"0x1f"}},
        {"float64", {6, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f}, EncodableValue{1.5}},
        {"string", {7, 2, 'h', 'i'}, EncodableValue{"hi"}},
        {"uint8 list", {8, 3, 0, 0x80, 0xff}, Uint8List{0, 0x80, 0xff}},
        {"int32 list", {9, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, Int64List{-1}},
        {"int64 list", {10, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, Int64List{2}},
        {"float64 list", {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0xbf}, Float64List{-1.0}},
        {"list", {12, 1, 1}, EncodableList{EncodableValue{true}}},
        {"map", {13, 1, 7, 1, 'k', 2}, EncodableMap{{EncodableValue{"k"}, EncodableValue{false}}}},
        {"float32 list", {14, 2, 0, 0, 0, 0, 0, 0xc0, 0x3f, 0, 0, 0, 0xc0}, Float32List{1.5f, -2.0f}},
    };
    for (const auto& [name, element, expected] : cases) {
        SCOPED_TRACE(name);
        // A list of 2 whose first element, "abc", fills offsets 2 to 6, so the tested element's
        // type byte lands at 7. A lone double has no size byte, so its payload starts at 8,
        // already aligned, and its row has no padding.
        Bytes message{12, 2, 7, 3, 'a', 'b', 'c'};
        message.insert(message.end(), element.begin(), element.end());
        EXPECT_EQ(decodeValue(message), EncodableValue(EncodableList{EncodableValue{"abc"}, expected}));
    }
}

TEST(StandardCodec, EncodesSizesInOneThreeOrFiveBytes)
{
    // Sizes up to 253 fit in the one byte. 254 and 255 are markers for a 16-bit or 32-bit
    // little-endian size to follow, so a size of 254 is itself written as 254, 254, 0, and 65,536
    // as 255, 0, 0, 1, 0.
    const struct
    {
        std::size_t size;
        Bytes prefix;
    } cases[] = {
        {253, {7, 253}},
        {254, {7, 254, 254, 0}},
        {65'535, {7, 254, 0xff, 0xff}},
        {65'536, {7, 255, 0, 0, 1, 0}},
    };
    for (const auto& [size, prefix] : cases) {
        SCOPED_TRACE(size);
        const Bytes encoded = encodeValue(std::string(size, 'z'));
        // Must stop the test on failure, because the next check slices off prefix.size() bytes and
        // would run past the end of a shorter result.
        ASSERT_EQ(encoded.size(), prefix.size() + size);
        EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(prefix.size())),
                  prefix);
    }
}

TEST(StandardCodec, RoundTripsCallsAndResponses)
{
    const MethodCall call{"sample", EncodableMap{{EncodableValue{"interface"}, EncodableValue{"wlan0"}}}};
    const auto decodedCall = decodeMethodCall(encodeMethodCall(call));
    ASSERT_TRUE(decodedCall.has_value());
    EXPECT_EQ(decodedCall->method, call.method);
    EXPECT_EQ(decodedCall->arguments, call.arguments);

    const auto success = decodeResponse(encodeResponse(MethodResponse::success(Int64List{int64Max})));
    ASSERT_TRUE(success.has_value());
    ASSERT_EQ(success->kind(), MethodResponse::Kind::Success);
    EXPECT_EQ(success->value(), EncodableValue{Int64List{int64Max}});

    // The details are a list rather than null, so the test notices if they are dropped or read
    // from the wrong offset.
    const MethodError error{"unavailable", "no counters", EncodableList{EncodableValue{3}}};
    const auto failure = decodeResponse(encodeResponse(MethodResponse::error(error)));
    ASSERT_TRUE(failure.has_value());
    ASSERT_EQ(failure->kind(), MethodResponse::Kind::Error);
    EXPECT_EQ(failure->error().code, error.code);
    EXPECT_EQ(failure->error().message, error.message);
    EXPECT_EQ(failure->error().details, error.details);

    // This response is encoded as no bytes at all, so decodeResponse must accept an empty message,
    // unlike decodeValue and decodeMethodCall.
    const auto missing = decodeResponse(encodeResponse(MethodResponse::notImplemented()));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->kind(), MethodResponse::Kind::NotImplemented);

    // Other encoders write an absent error message as null.
    const auto nullMessage = decodeResponse(Bytes{1, 7, 1, 'c', 0, 0});
    ASSERT_TRUE(nullMessage.has_value());
    EXPECT_EQ(nullMessage->error().code, "c");
    // A null message becomes an empty string, so after decoding the two can no longer be told
    // apart.
    EXPECT_EQ(nullMessage->error().message, "");
}

TEST(StandardCodec, RejectsMalformedValues)
{
    // The rows of 4 G elements declare 4,294,967,295 of them with only a few bytes behind, so a
    // declared size has to be held against the bytes that are left. A repeated map key is refused
    // rather than letting one entry win: 13, 2, 1, 0, 1, 2 maps true first to null and then to
    // false. Bytes left over after one complete value are an error too, even if they form a valid
    // second value.
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown type", {99}},
        {"large int past the end", {5, 2, '1'}},
        {"truncated int32", {3, 1, 0, 0}},
        {"truncated int64", {4, 1, 0, 0, 0, 0, 0, 0}},
        {"double without its padding", {6, 0, 0}},
        {"truncated double", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0}},
        {"string past the end", {7, 3, 'a', 'b'}},
        {"truncated 16-bit size", {7, 254, 1}},
        {"truncated 32-bit size", {7, 255, 1, 0, 0}},
        {"string of 4 GiB", {7, 255, 0xff, 0xff, 0xff, 0xff, 'a'}},
        {"Int64List past the end", {10, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"Int64List of 4 G elements", {10, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"Uint8List past the end", {8, 3, 1, 2}},
        {"Uint8List of 4 G elements", {8, 255, 0xff, 0xff, 0xff, 0xff, 1, 2, 3}},
        {"Int32List without its padding", {9, 1, 0}},
        {"Float32List without its padding", {14, 1, 0}},
        {"Float32List past the end", {14, 2, 0, 0, 0, 0, 0x80, 0x3f, 0}},
        {"Float32List of 4 G elements", {14, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0x80, 0x3f}},
        {"Float64List without its padding", {11, 1, 0, 0}},
        {"Float64List past the end", {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0}},
        {"Float64List of 4 G elements", {11, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"list short of elements", {12, 3, 0, 0}},
        {"list of 4 G elements", {12, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0}},
        {"map missing a value", {13, 1, 0}},
        {"map of 4 G entries", {13, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}},
        {"map with a repeated key", {13, 2, 1, 0, 1, 2}},
        {"malformed element inside a list", {12, 2, 0, 42}},
        {"trailing byte", {1, 0}},
        {"second value", {7, 0, 7, 0}},
        {"nesting past the cap", nestedLists(maxDecodeDepth + 1)},
    };
    // The nested row is well formed in every other respect, so only the depth limit can refuse it.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodeValue(bytes).has_value());
    }
}

TEST(StandardCodec, DecodesNestingUpToTheCap)
{
    // The limit counts lists, not the null inside them: exactly maxDecodeDepth lists still decode,
    // and one more does not.
    const auto decoded = decodeValue(nestedLists(maxDecodeDepth));
    ASSERT_TRUE(decoded.has_value());
    // Encoding the result again and comparing the bytes shows that no level was lost, without
    // walking down the lists.
    EXPECT_EQ(encodeValue(*decoded), nestedLists(maxDecodeDepth));
}

TEST(StandardCodec, RejectsMalformedCallsAndResponses)
{
    // A call is a string followed by exactly one value. A method without arguments still needs a
    // null there: 7, 1, 'm' is refused, while 7, 1, 'm', 0 would be complete.
    const struct
    {
        const char* name;
        Bytes bytes;
    } calls[] = {
        {"empty", {}},
        {"method name not a string", {3, 1, 0, 0, 0, 0}},
        {"no arguments", {7, 1, 'm'}},
        {"trailing byte", {7, 1, 'm', 0, 0}},
    };
    for (const auto& [name, bytes] : calls) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodeMethodCall(bytes).has_value());
    }

    // An empty message is not in this table because it means "not implemented". An error needs a
    // string code, a message that is a string or null, and details that may be null but must be
    // present: 1, 7, 1, 'c', 7, 0 ends after an empty message and is refused.
    const struct
    {
        const char* name;
        Bytes bytes;
    } responses[] = {
        {"unknown envelope", {2, 0}},
        {"success without a value", {0}},
        {"success with trailing byte", {0, 0, 0}},
        {"error code not a string", {1, 0, 7, 0, 0}},
        {"error message not a string", {1, 7, 1, 'c', 1, 0}},
        {"error without details", {1, 7, 1, 'c', 7, 0}},
        {"error with trailing byte", {1, 7, 1, 'c', 7, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : responses) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodeResponse(bytes).has_value());
    }
}

TEST(EncodableValue, OrdersValuesOfEveryTypeAsMapKeys)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EncodableMap map;
    map[EncodableValue{1}] = EncodableValue{"int"};
    map[EncodableValue{1.0}] = EncodableValue{"double"};
    map[EncodableValue{"1"}] = EncodableValue{"string"};
    // A NaN works as a key only because the ordering gives it a fixed place; under the built-in <
    // it would be equivalent to every other double.
    map[EncodableValue{nan}] = EncodableValue{"nan"};
    map[EncodableList{EncodableValue{1}}] = EncodableValue{"list"};
    map[Int64List{1}] = EncodableValue{"Int64List"};
    map[Uint8List{1}] = EncodableValue{"Uint8List"};
    map[Float32List{1.0f}] = EncodableValue{"Float32List"};
    map[Float64List{1.0}] = EncodableValue{"Float64List"};
    map[Float64List{nan}] = EncodableValue{"Float64List of nan"};
    map[EncodableMap{{EncodableValue{1}, EncodableValue{}}}] = EncodableValue{"map"};

    // Eleven insertions must leave eleven entries. The integer 1, the double 1.0 and the string
    // "1" stay apart because values of different alternatives never compare equal, and the same
    // holds for the lists that contain a single 1.
    EXPECT_EQ(map.size(), 11u);
    // The lookup builds a new NaN array, so it succeeds only if NaNs inside arrays compare as
    // equal too.
    EXPECT_EQ(map.at(Float64List{nan}), EncodableValue{"Float64List of nan"});
    EXPECT_EQ(map.at(Float32List{1.0f}), EncodableValue{"Float32List"});
    EXPECT_EQ(map.at(EncodableValue{1}), EncodableValue{"int"});
    EXPECT_EQ(map.at(EncodableValue{1.0}), EncodableValue{"double"});
    EXPECT_EQ(map.at(EncodableValue{nan}), EncodableValue{"nan"});
    EXPECT_EQ(map.at(EncodableList{EncodableValue{1}}), EncodableValue{"list"});
    EXPECT_EQ(map.at(EncodableMap{{EncodableValue{1}, EncodableValue{}}}), EncodableValue{"map"});

    const EncodableValue shortList = EncodableList{EncodableValue{1}};
    const EncodableValue longList = EncodableList{EncodableValue{1}, EncodableValue{}};
    const EncodableValue mapToTwo = EncodableMap{{EncodableValue{1}, EncodableValue{2}}};
    const EncodableValue mapToThree = EncodableMap{{EncodableValue{1}, EncodableValue{3}}};
    EXPECT_LT(EncodableValue{-2}, EncodableValue{1});
    // Strings order by their characters and not by length, so the longer "ab" comes first.
    EXPECT_LT(EncodableValue{"ab"}, EncodableValue{"b"});
    // The shared element ties, and a list that is a prefix of another comes before it.
    EXPECT_LT(shortList, longList);
    // Both maps have the key 1, so the values 2 and 3 decide.
    EXPECT_LT(mapToTwo, mapToThree);
    const EncodableValue floatsToOne = Float32List{-0.0f, 1.0f};
    const EncodableValue floatsToTwo = Float32List{0.0f, 2.0f};
    const EncodableValue shortBytes = Uint8List{1};
    const EncodableValue longBytes = Uint8List{1, 0};
    // -0.0 and 0.0 tie in the first place, which leaves 1.0 against 2.0 to decide.
    EXPECT_LT(floatsToOne, floatsToTwo);
    EXPECT_EQ(EncodableValue{Float64List{-0.0}}, EncodableValue{Float64List{0.0}});
    EXPECT_LT(shortBytes, longBytes);
}

} // namespace
