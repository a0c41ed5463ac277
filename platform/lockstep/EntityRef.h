#pragma once
// Value handles of the simulation: entities (index plus version, so a stale handle is caught),
// player slots and assets by 64-bit id.

#include <compare>
#include <cstdint>
#include <functional>

namespace lockstep {

/// An entity of a frame: its slot index and the slot's version when it was created. None is {0, 0};
/// a live entity always has a version of 1 or more.
struct EntityRef {
    int32_t Index = 0;
    int32_t Version = 0;

    static const EntityRef None;

    [[nodiscard]] constexpr bool IsValid() const noexcept { return Version != 0; }
    friend constexpr bool operator==(EntityRef a, EntityRef b) noexcept = default;
    friend constexpr auto operator<=>(EntityRef a, EntityRef b) noexcept =
        default;  // NOLINT(modernize-use-nullptr): clang-tidy 14 misreads a defaulted <=>
    /// The hash of the generated value types: index * 59209 + version, wrapping.
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept {
        return static_cast<int32_t>(static_cast<uint32_t>(Index) * 59209u + static_cast<uint32_t>(Version));
    }
};
inline constexpr EntityRef EntityRef::None{};

/// A player slot of the session (0 to 47 for people; the game gives bots numbers of its own).
struct PlayerRef {
    int32_t Index = -1;

    static const PlayerRef None;

    constexpr PlayerRef() = default;
    constexpr explicit PlayerRef(int32_t index) noexcept : Index(index) {}
    [[nodiscard]] constexpr bool IsValid() const noexcept { return Index >= 0; }
    constexpr explicit operator int32_t() const noexcept { return Index; }
    friend constexpr bool operator==(PlayerRef a, PlayerRef b) noexcept = default;
    friend constexpr auto operator<=>(PlayerRef a, PlayerRef b) noexcept = default;
};
inline constexpr PlayerRef PlayerRef::None{};

/// An asset by its 64-bit id; 0 is none.
struct AssetRef {
    int64_t Id = 0;

    [[nodiscard]] constexpr bool IsValid() const noexcept { return Id != 0; }
    friend constexpr bool operator==(AssetRef a, AssetRef b) noexcept = default;
    friend constexpr auto operator<=>(AssetRef a, AssetRef b) noexcept = default;
};

/// An asset reference that names the kind of asset it points to; refs of different kinds never compare
/// equal by accident because they are different types.
template <class TAsset>
struct AssetRefOf {
    int64_t Id = 0;

    [[nodiscard]] constexpr bool IsValid() const noexcept { return Id != 0; }
    [[nodiscard]] constexpr AssetRef Untyped() const noexcept { return AssetRef{Id}; }
    friend constexpr bool operator==(AssetRefOf a, AssetRefOf b) noexcept = default;
};

}  // namespace lockstep

template <>
struct std::hash<lockstep::EntityRef> {
    size_t operator()(lockstep::EntityRef e) const noexcept {
        return std::hash<uint64_t>{}((static_cast<uint64_t>(static_cast<uint32_t>(e.Index)) << 32) |
                                     static_cast<uint32_t>(e.Version));
    }
};
