#pragma once
// The widget kit's own table of texts by key, apart from the game's localisation package: a few
// kit-level formats (number units and the like) that screens may look up.

#include <map>
#include <string>
#include <string_view>

namespace ui {

class Localization {
public:
    static void Set(std::string key, std::string value);
    [[nodiscard]] static bool Exists(std::string_view key);
    // The text of the key; the key itself when the table does not hold it.
    [[nodiscard]] static std::string Get(std::string_view key);
    static void Clear();

private:
    static std::map<std::string, std::string, std::less<>>& Table();
};

}  // namespace ui
