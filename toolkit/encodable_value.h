#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace toolkit {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;
using Int64List = std::vector<std::int64_t>;
using Uint8List = std::vector<std::uint8_t>;
using Float32List = std::vector<float>;
using Float64List = std::vector<double>;

// A value the standard codec carries: null, bool, 64-bit int, double, UTF-8 string, list, map,
// or a typed array of 64-bit ints, bytes, 32-bit or 64-bit floats.
//
// Values are totally ordered, so any of them can key a map: first by alternative, then by content.
// Floats, alone or in arrays, order as std::weak_order has them: -0.0 equals 0.0, and NaNs of one
// sign equal each other and sit beyond the infinities of that sign. Equality agrees with the ordering.
class EncodableValue
    : public std::variant<std::monostate, bool, std::int64_t, double, std::string, EncodableList,
                          EncodableMap, Int64List, Uint8List, Float32List, Float64List>
{
public:
    using variant::variant;

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    friend std::weak_ordering operator<=>(const EncodableValue& lhs, const EncodableValue& rhs)
    {
        if (lhs.index() != rhs.index())
            return lhs.index() <=> rhs.index();
        return std::visit(
            [&rhs](const auto& left) -> std::weak_ordering {
                using T = std::decay_t<decltype(left)>;
                const auto& right = std::get<T>(rhs);
                if constexpr (std::is_same_v<T, std::monostate>)
                    return std::weak_ordering::equivalent;
                else if constexpr (std::is_same_v<T, double>)
                    return std::weak_order(left, right);
                else if constexpr (std::is_same_v<T, Float32List> || std::is_same_v<T, Float64List>)
                    return std::lexicographical_compare_three_way(
                        left.begin(), left.end(), right.begin(), right.end(),
                        [](auto a, auto b) { return std::weak_order(a, b); });
                else if constexpr (std::is_same_v<T, EncodableList>)
                    return std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(),
                                                                  right.end());
                else if constexpr (std::is_same_v<T, EncodableMap>)
                    return std::lexicographical_compare_three_way(
                        left.begin(), left.end(), right.begin(), right.end(),
                        [](const auto& a, const auto& b) -> std::weak_ordering {
                            if (const auto byKey = a.first <=> b.first; byKey != 0)
                                return byKey;
                            return a.second <=> b.second;
                        });
                else
                    return left <=> right;
            },
            static_cast<const variant&>(lhs));
    }

    friend bool operator==(const EncodableValue& lhs, const EncodableValue& rhs)
    {
        return std::is_eq(lhs <=> rhs);
    }
};

} // namespace toolkit
