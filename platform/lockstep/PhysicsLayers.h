#pragma once
// The physics layer table of a simulation configuration: up to 32 named layers, masks with one bit
// per layer, and a symmetric matrix of which layers meet in the contact step.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

class PhysicsLayers {
public:
    static constexpr int kMaxLayers = 32;

    PhysicsLayers() = default;
    // A table of the given names in order; every pair of layers meets.
    explicit PhysicsLayers(const std::vector<std::string>& names);

    // The game's table: "Default", "Player", "GhostPlayer", "Obstacle", "OutRange", "Water".
    [[nodiscard]] static PhysicsLayers CreateDefault();

    // Appends a layer that meets every layer; its index, or -1 when the name is empty, taken or the
    // table is full.
    int AddLayer(std::string_view name);

    // Position of the named layer, -1 when there is none.
    [[nodiscard]] int GetLayerIndex(std::string_view name) const noexcept;
    // Bits of the named layers; unknown names add nothing.
    [[nodiscard]] int32_t GetLayerMask(std::initializer_list<std::string_view> names) const noexcept;
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_names.size()); }
    [[nodiscard]] const std::string& Name(int layer) const;

    // Whether colliders of the two layers raise contacts; layers outside the table never do.
    [[nodiscard]] bool LayersCollide(int a, int b) const noexcept;
    void SetLayersCollide(int a, int b, bool collide) noexcept;
    [[nodiscard]] uint32_t CollisionRow(int layer) const noexcept;

private:
    std::vector<std::string> m_names;
    std::array<uint32_t, kMaxLayers> m_matrix{};
};

// Bit of a layer index in a mask; 0 for an index outside 0..31.
[[nodiscard]] constexpr int32_t LayerBit(int layer) noexcept {
    return layer >= 0 && layer < PhysicsLayers::kMaxLayers ? static_cast<int32_t>(uint32_t{1} << layer) : 0;
}

}  // namespace lockstep
