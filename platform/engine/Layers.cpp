/*
 * Maps layer names to bit positions through one fixed table, where a name's index is its layer
 * number. Lookups scan that table, and masks are built from the lookups.
 */
#include "platform/engine/Layers.h"

namespace engine {

const std::array<std::string_view, Layers::kCount>& Layers::Names() {
    // Slots after the last name given are value-initialised to empty views, so they count as
    // unnamed.
    static const std::array<std::string_view, kCount> names{
        "Default", "TransparentFX", "Ignore Raycast", "",     "Water", "UI",    "",
        "",        "Player",        "TargetPlayer",   "Ball", "Wall",  "Ground"};
    return names;
}

int Layers::NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first unnamed slot.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kCount; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return layer >= 0 && layer < kCount ? std::string(Names()[static_cast<std::size_t>(layer)])
                                        : std::string();
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names)
        if (const int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

}  // namespace engine
