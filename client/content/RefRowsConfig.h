/*
 * Declares the rows of the configuration, ranking, reward, tip and link tables as plain structs
 * with a common static shape: TableName, IsGroup, Key() and Columns(). Five of them are name and
 * value pairs with a text key; the others are keyed by a number. The key type therefore differs
 * between rows, and generic code has to take it from Key() instead of assuming an integer.
 */
#pragma once
// Rows of the configuration, rankings, rewards, tips and links tables. A row's cells map onto the fields in
// declaration order, the first being the key; loaded rows are never changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/content/RowColumns.h"

namespace VRAX::ReferenceTable {

// Both cells are text, so one table can hold settings of different types; parsing belongs to the
// reader.
struct CRefCommonConfig {
    static constexpr std::string_view TableName = "RefCommonConfig";
    static constexpr bool IsGroup = false;

    std::optional<std::string> Name{};
    std::optional<std::string> Value{};

    // A row without a Name gets an empty key, the same as a row whose Name is empty. The string is
    // returned by value and copying may allocate, which is why this Key() is not noexcept.
    [[nodiscard]] std::string Key() const { return Name.value_or(std::string()); }
    static std::span<const Column<CRefCommonConfig>> Columns() noexcept;
};

// A distinct type with the same fields as CRefCommonConfig, which lets the compiler tell rows of
// the two tables apart.
struct CRefTutorial {
    static constexpr std::string_view TableName = "RefTutorial";
    static constexpr bool IsGroup = false;

    std::optional<std::string> Name{};
    std::optional<std::string> Value{};

    [[nodiscard]] std::string Key() const { return Name.value_or(std::string()); }
    static std::span<const Column<CRefTutorial>> Columns() noexcept;
};

struct CRefRankPointRankingConfig {
    static constexpr std::string_view TableName = "RefRankPointRankingConfig";
    static constexpr bool IsGroup = false;

    std::optional<std::string> Name{};
    std::optional<std::string> Value{};

    [[nodiscard]] std::string Key() const { return Name.value_or(std::string()); }
    static std::span<const Column<CRefRankPointRankingConfig>> Columns() noexcept;
};

struct CRefIngameConfig {
    static constexpr std::string_view TableName = "RefIngameConfig";
    static constexpr bool IsGroup = false;

    std::optional<std::string> Name{};
    std::optional<std::string> Value{};

    [[nodiscard]] std::string Key() const { return Name.value_or(std::string()); }
    static std::span<const Column<CRefIngameConfig>> Columns() noexcept;
};

struct CRefDailyRankingConfig {
    static constexpr std::string_view TableName = "RefDailyRankingConfig";
    static constexpr bool IsGroup = false;

    std::optional<std::string> Name{};
    std::optional<std::string> Value{};

    [[nodiscard]] std::string Key() const { return Name.value_or(std::string()); }
    static std::span<const Column<CRefDailyRankingConfig>> Columns() noexcept;
};

// StartRank alone is the key, so finding the row for a rank inside a range means comparing both
// ends: with a row from 4 to 10, rank 7 matches no key.
struct CRefDailyRankingReward {
    static constexpr std::string_view TableName = "RefDailyRankingReward";
    static constexpr bool IsGroup = false;

    // 8-bit ranks end at 255; CRefReward uses 32-bit ones, so a rank of 300 fits there but not
    // here.
    std::uint8_t StartRank{};
    std::uint8_t EndRank{};
    std::int32_t ItemType{};
    std::int32_t ItemID{};
    std::int32_t ItemAmount{};

    [[nodiscard]] std::uint8_t Key() const noexcept { return StartRank; }
    static std::span<const Column<CRefDailyRankingReward>> Columns() noexcept;
};

// The only row in this header with IsGroup true. Key() returns ID, so rows of one ID that differ
// in Type or rank range have equal keys.
struct CRefReward {
    static constexpr std::string_view TableName = "RefReward";
    static constexpr bool IsGroup = true;

    std::uint8_t ID{};
    std::uint8_t Type{};
    std::int32_t StartRank{};
    std::int32_t EndRank{};
    std::int32_t ItemType{};
    std::int32_t ItemID{};
    std::int32_t ItemAmount{};
    std::int32_t PointAmount{};

    [[nodiscard]] std::uint8_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefReward>> Columns() noexcept;
};

struct CRefGameTip {
    static constexpr std::string_view TableName = "RefGameTip";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::optional<std::string> GameTipDesc{};
    // A number and not a bool: converting it to a condition treats any nonzero value as true.
    std::uint8_t IsUsing{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefGameTip>> Columns() noexcept;
};

// The key is ID, not LocCode, so finding the links for a LocCode means comparing that field row by
// row. The three texts may each be absent.
struct CRefAgreePopUpURL {
    static constexpr std::string_view TableName = "RefAgreePopUpURL";
    static constexpr bool IsGroup = false;

    std::int32_t ID{};
    std::optional<std::string> LocCode{};
    std::optional<std::string> PrivacyPolicyURL{};
    std::optional<std::string> TermsOfServiceURL{};

    [[nodiscard]] std::int32_t Key() const noexcept { return ID; }
    static std::span<const Column<CRefAgreePopUpURL>> Columns() noexcept;
};

}  // namespace VRAX::ReferenceTable
