#pragma once
// A reference to a TrueType font: the name a drawing backend finds it by. Data only.

#include <string>

namespace ui {

struct TrueTypeFont {
    std::string name;
};

}  // namespace ui
