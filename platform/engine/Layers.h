#pragma once
// The 32 object layers by name, and masks over them. The engine's built-in layers and the game's own
// are named from the start.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    // The layer of that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // The mask with the bit of every named layer that exists.
    static int GetMask(std::initializer_list<std::string_view> names);

private:
    static const std::array<std::string_view, kCount>& Names();
};

}  // namespace engine
