#pragma once
// The compound parts of a run's entity colliders. A collider names its parts by an id into this table
// instead of carrying eight parts in every record, so its pool stays small and a frame copy moves it
// with the rest of the pool in one go. Each distinct list of parts is kept once and never changed nor
// dropped during the run: equal parts have equal ids, and an id stays valid in every frame of the run.

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/lockstep/Shape3D.h"

namespace lockstep {

class CompoundParts3D {
public:
    /// The id of these parts, adding them when no list is equal to them; 0 for no parts. At most
    /// Shape3D::kMaxCompoundShapes parts are kept.
    [[nodiscard]] int32_t Intern(std::span<const CompoundSubShape3D> parts);
    /// The parts of an id; empty for 0 or an id this table never gave.
    [[nodiscard]] std::span<const CompoundSubShape3D> Parts(int32_t id) const noexcept {
        if (id <= 0 || static_cast<size_t>(id) > m_lists.size()) return {};
        const List& list = m_lists[static_cast<size_t>(id) - 1];
        return {list.Parts.data(), list.Count};
    }
    /// How many distinct lists the run holds.
    [[nodiscard]] size_t Count() const noexcept { return m_lists.size(); }

private:
    struct List {
        std::array<CompoundSubShape3D, Shape3D::kMaxCompoundShapes> Parts{};
        uint8_t Count = 0;
    };
    // A deque, so that a span handed out stays valid while further lists are added.
    std::deque<List> m_lists;
    // List ids by a hash of their parts, for the look-up of Intern.
    std::vector<std::vector<int32_t>> m_buckets = std::vector<std::vector<int32_t>>(64);
};

}  // namespace lockstep
