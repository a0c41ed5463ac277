#pragma once
// Flag tests on enumerations used as bit sets.

#include <cstdint>
#include <type_traits>

namespace client {

class EnumBitUtility {
public:
    // True when every bit of `flag` is set in `value`; a zero flag is always valid.
    template <class T>
    static bool IsValidFlag(int value, T flag) {
        static_assert(std::is_enum_v<T>, "T must be an Enumerated type");
        const auto bits = static_cast<std::int32_t>(flag);
        return (value & bits) == bits;
    }
};

}  // namespace client
