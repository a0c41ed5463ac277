/*
 * Stores layer names in a list, where a name's position is its layer index, and the pairs that
 * meet as rows of bits: bit b of row a. The constructor feeds its names through AddLayer, which
 * appends the name and opens its row, while SetLayersCollide is what writes the matrix and keeps
 * both halves equal.
 */
#include "platform/lockstep/PhysicsLayers.h"

#include <stdexcept>

namespace lockstep {

PhysicsLayers::PhysicsLayers(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        AddLayer(name);
}

PhysicsLayers PhysicsLayers::CreateDefault() {
    return PhysicsLayers({"Default", "Player", "GhostPlayer", "Obstacle", "OutRange", "Water"});
}

int PhysicsLayers::AddLayer(std::string_view name) {
    // A refused name takes no index, so later ones move down: {"A", "A", "B"} puts B at 1.
    if (name.empty() || GetLayerIndex(name) >= 0 || Count() >= kMaxLayers) return -1;
    const int index = Count();
    m_names.emplace_back(name);
    // Runs up to the index itself, so the layer also meets its own kind.
    for (int other = 0; other <= index; ++other)
        SetLayersCollide(index, other, true);
    return index;
}

int PhysicsLayers::GetLayerIndex(std::string_view name) const noexcept {
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

int32_t PhysicsLayers::GetLayerMask(std::initializer_list<std::string_view> names) const noexcept {
    int32_t mask = 0;
    // An unknown name gives -1, for which LayerBit returns 0. In the default table, Player (1) and
    // Obstacle (3) give 2 | 8 = 10.
    for (std::string_view name : names)
        mask |= LayerBit(GetLayerIndex(name));
    return mask;
}

const std::string& PhysicsLayers::Name(int layer) const {
    if (layer < 0 || layer >= Count()) throw std::out_of_range("layer");
    return m_names[static_cast<size_t>(layer)];
}

bool PhysicsLayers::LayersCollide(int a, int b) const noexcept {
    if (a < 0 || b < 0 || a >= Count() || b >= Count()) return false;
    return (m_matrix[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsLayers::SetLayersCollide(int a, int b, bool collide) noexcept {
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return;
    const uint32_t bitA = uint32_t{1} << a;
    const uint32_t bitB = uint32_t{1} << b;
    if (collide) {
        m_matrix[static_cast<size_t>(a)] |= bitB;
        m_matrix[static_cast<size_t>(b)] |= bitA;
    } else {
        m_matrix[static_cast<size_t>(a)] &= ~bitB;
        m_matrix[static_cast<size_t>(b)] &= ~bitA;
    }
}

uint32_t PhysicsLayers::CollisionRow(int layer) const noexcept {
    if (layer < 0 || layer >= Count()) return 0;
    return m_matrix[static_cast<size_t>(layer)];
}

}  // namespace lockstep
