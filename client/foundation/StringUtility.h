#pragma once
// Text comparison and trimming.

#include <string>
#include <string_view>

namespace client {

class StringUtility {
public:
    // True when both are empty; else ordinal equality.
    static bool IsEqual(std::string_view left, std::string_view right) { return left == right; }
    // Removes trailing white space; a missing builder is returned unchanged.
    static std::string* TrimEnd(std::string* sb);
};

}  // namespace client
