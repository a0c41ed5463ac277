/*
 * Turns values into text by walking each type's own static Fields visitor, so a new field of an
 * already handled type appears in the dump with no change here. Fields builds the multi-line form
 * and recurses into nested field types, while a leaf goes to ValueText, which picks its format by
 * type at compile time. Array and collection elements that have fields of their own go on to
 * Inline, which calls ValueText back for its leaves. The raw or decimal choice made in the
 * constructor applies at every level.
 */
#pragma once
// Prints the frame's values readably for the frame dump: one "Name: value" line per field, nested
// values indented, enumerations by member name, fixed-point numbers as decimals (or raw values),
// frame-heap collections with their content.

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/QDictionary.h"
#include "platform/lockstep/QList.h"
#include "platform/lockstep/RNGSession.h"
#include "simulation/BitSet.h"
#include "simulation/Enums.h"
#include "simulation/FieldTypes.h"
#include "simulation/Fields.h"
#include "simulation/RuntimePlayer.h"

namespace sim {

class FramePrinter {
public:
    explicit FramePrinter(bool rawValues) : m_Raw(rawValues) {}

    // Gives five decimals, so 1.5 prints as 1.50000, or the bare RawValue in raw mode. to_chars
    // ignores the locale, so the decimal point does not depend on the machine's settings.
    std::string FixedText(FP v) const {
        if (m_Raw) return std::to_string(v.RawValue);
        char buffer[48];
        auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, v.AsDouble(), std::chars_format::fixed, 5);
        // If the text did not fit the buffer, the raw value is printed instead of a cut-off
        // number.
        return error == std::errc{} ? std::string(buffer, end) : std::to_string(v.RawValue);
    }
    static std::string EntityText(EntityRef e) {
        return "(" + std::to_string(e.Index) + ":" + std::to_string(e.Version) + ")";
    }

    // Each level adds two spaces before the name. indent must not be negative, since the cast to
    // size_t would turn it into a huge length.
    template <class T>
    std::string Fields(const T& value, lockstep::FrameHeap& heap, int indent = 0) const {
        std::string text;
        T::Fields(value, [&](std::string_view name, const auto& field) {
            text += std::string(static_cast<size_t>(indent) * 2, ' ') + std::string(name) + ": ";
            using F = std::remove_cvref_t<decltype(field)>;
            // The nested text already ends its own lines, so just the break after the name is
            // added here.
            if constexpr (HasFields<F>) {
                text += "\n" + Fields(field, heap, indent + 1);
            } else {
                text += ValueText(field, heap) + "\n";
            }
        });
        return text;
    }

    // SkillData is flattened into dotted names instead of an indented block. The names are
    // literals, so a new RuntimePlayer member needs its own line here.
    std::string RuntimePlayerText(int32_t actorId, const RuntimePlayer& p) const {
        std::string text;
        text += "ActorId: " + std::to_string(actorId) + "\n";
        text += "PID: " + std::to_string(p.PID) + "\n";
        text += "HP: " + std::to_string(p.HP) + "\n";
        text += "StartRoomID: " + std::to_string(p.StartRoomID) + "\n";
        text += "CostomizeItemID: " + std::to_string(p.CostomizeItemID) + "\n";
        text += "IngameItemID: " + std::to_string(p.IngameItemID) + "\n";
        text += "SkillData.SkillID: " + std::to_string(p.SkillData.SkillID) + "\n";
        text += "SkillData.SkillType: " + EnumName(p.SkillData.SkillType) + "\n";
        text += "SkillData.CoolTime: " + FixedText(p.SkillData.CoolTime) + "\n";
        text += "SkillData.Value1: " + std::to_string(p.SkillData.Value1) + "\n";
        text += "SkillData.Value2: " + std::to_string(p.SkillData.Value2) + "\n";
        text += "CharacterPrototypes: " + std::to_string(p.CharacterPrototypes.Id) + "\n";
        text += std::string("IsTutorialMatch: ") + (p.IsTutorialMatch ? "True" : "False") + "\n";
        return text;
    }

private:
    // The first matching branch wins and the others are discarded at compile time, which lets a
    // branch use members that only its own type has. Specific cases must stay ahead of the
    // std::to_string fallback at the end.
    template <class F>
    std::string ValueText(const F& v, lockstep::FrameHeap& heap) const {
        if constexpr (std::is_enum_v<F>) {
            return EnumName(v);
        } else if constexpr (std::is_same_v<F, Bool32>) {
            return v ? "True" : "False";
        } else if constexpr (std::is_same_v<F, FP>) {
            return FixedText(v);
        } else if constexpr (std::is_same_v<F, FPVector2>) {
            return "(" + FixedText(v.X) + ", " + FixedText(v.Y) + ")";
        } else if constexpr (std::is_same_v<F, FPVector3>) {
            return "(" + FixedText(v.X) + ", " + FixedText(v.Y) + ", " + FixedText(v.Z) + ")";
        } else if constexpr (std::is_same_v<F, lockstep::FPQuaternion>) {
            return "(" + FixedText(v.X) + ", " + FixedText(v.Y) + ", " + FixedText(v.Z) + ", " +
                   FixedText(v.W) + ")";
        } else if constexpr (std::is_same_v<F, EntityRef>) {
            return EntityText(v);
        } else if constexpr (std::is_same_v<F, PlayerSlot>) {
            return std::to_string(v.Index);
        } else if constexpr (std::is_same_v<F, AssetId>) {
            return std::to_string(v.Id);
        } else if constexpr (std::is_same_v<F, lockstep::RNGSession>) {
            return std::to_string(v.State);
        } else if constexpr (requires { Print(v); }) {
            // Tested before the array and collection cases, so a type with a Print overload
            // formats itself.
            return Print(v);
        } else if constexpr (IsStdArray<F>::value || std::is_array_v<F>) {
            // The numbers 1, 2 and 3 give [1, 2, 3]; elements with fields are each wrapped in
            // braces.
            std::string text = "[";
            for (size_t i = 0; i < std::size(v); ++i) {
                if (i) text += ", ";
                if constexpr (HasFields<std::remove_cvref_t<decltype(v[0])>>) {
                    text += "{" + Inline(v[i], heap) + "}";
                } else {
                    text += ValueText(v[i], heap);
                }
            }
            return text + "]";
        } else if constexpr (requires { typename F::Element; }) {
            // None and empty stay distinct: a none reference prints null, a list without elements
            // prints [].
            if (v.IsNone()) return "null";
            std::string text = "[";
            bool first = true;
            // Ptr names no element type, so QList gets it again from F::Element.
            lockstep::Ptr ptr = v;
            for (const auto& e : lockstep::QList<typename F::Element>(heap, ptr)) {
                if (!first) text += ", ";
                first = false;
                if constexpr (HasFields<typename F::Element>) {
                    text += "{" + Inline(e, heap) + "}";
                } else {
                    text += ValueText(e, heap);
                }
            }
            return text + "]";
        } else if constexpr (requires { typename F::Key; }) {
            if (v.IsNone()) return "null";
            std::string text = "{";
            bool first = true;
            lockstep::Ptr ptr = v;
            for (const auto& e : lockstep::QDictionary<typename F::Key, typename F::Value>(heap, ptr)) {
                if (!first) text += ", ";
                first = false;
                // Values go through Inline, so the dictionary's value type must have a Fields
                // list. Key 5 with a field A of 1 prints as 5: {A: 1}.
                text += ValueText(e.Key, heap) + ": {" + Inline(e.Value, heap) + "}";
            }
            return text + "}";
        } else if constexpr (std::is_same_v<F, HeapPtr>) {
            // An untyped reference does not tell what its block holds, so its offset is printed
            // instead of the content.
            return std::to_string(v.Offset);
        } else if constexpr (std::is_same_v<F, uint8_t>) {
            return std::to_string(static_cast<int>(v));
        } else {
            // A new field type needs a branch above unless std::to_string accepts it.
            return std::to_string(v);
        }
    }

    // Same walk as Fields but on one line, as in A: 1, B: {C: 2}. The outer braces are left to the
    // caller.
    template <class T>
    std::string Inline(const T& value, lockstep::FrameHeap& heap) const {
        std::string text;
        bool first = true;
        T::Fields(value, [&](std::string_view name, const auto& field) {
            using F = std::remove_cvref_t<decltype(field)>;
            if (!first) text += ", ";
            first = false;
            text += std::string(name) + ": ";
            if constexpr (HasFields<F>) {
                text += "{" + Inline(field, heap) + "}";
            } else {
                text += ValueText(field, heap);
            }
        });
        return text;
    }

    bool m_Raw;
};

}  // namespace sim
