#pragma once
// An annotation of an array field for the editor: its elements are named after the values of an
// enumeration, at most maxIndex of them are shown, and the listed indices are locked. Nothing reads
// it at run time.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace client {

class ArrayElementNameAttribute {
public:
    // `enumValueNames` are the value names of the enumeration in declaration order; none when the
    // annotated type is no enumeration, and then nothing is kept.
    ArrayElementNameAttribute(std::optional<std::vector<std::string>> enumValueNames, int max_index,
                              std::vector<int> disable_index) {
        if (!enumValueNames) return;
        arrnames = std::move(*enumValueNames);
        arrDisable = std::move(disable_index);
        maxIndex = std::min(max_index, static_cast<int>(arrnames.size()));
    }

    [[nodiscard]] bool IsDisableIndex(int index) const noexcept {
        return std::find(arrDisable.begin(), arrDisable.end(), index) != arrDisable.end();
    }

    std::vector<std::string> arrnames;
    int maxIndex = 0;
    std::vector<int> arrDisable;
};

}  // namespace client
