#pragma once
// What the views of balls, chests, dropped items, the restricted area and the skill effects read of
// the rest of the client, in one installable object: the predicted frame, room visibility and its
// registers, the round's view, per-match configuration, reference rows, resources and the HUD's
// restricted-area warning. The default object reads the game flow's and the content's managers and
// treats every room as drawn; room visibility and tests install their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EventBase.h"

namespace sim {
class Frame;
}

namespace client {

class ItemBoxObj;
class InGameItem;
class RestrictedAreaObject;

class WorldViewSource {
public:
    virtual ~WorldViewSource() = default;

    // The installed object, or the default one.
    static WorldViewSource& Get();
    // Null puts the default back; the owner keeps its object alive while it is installed.
    static void Set(WorldViewSource* source);

    // The newest predicted frame of the running match, or null.
    [[nodiscard]] virtual sim::Frame* FramePredicted() const;
    // The simulation's event dispatch, where views subscribe; null outside a match.
    [[nodiscard]] virtual lockstep::EventDispatcher* Events() const { return nullptr; }

    // Room visibility.
    [[nodiscard]] virtual bool IsRenderRoom(std::uint8_t /*roomID*/) const { return true; }
    virtual void AddItemBoxObject(ItemBoxObj* /*chest*/) {}
    virtual void RemoveItemBoxObject(ItemBoxObj* /*chest*/) {}
    virtual void AddDropInGameItemObject(InGameItem* /*item*/) {}
    virtual void RemoveDropInGameItemObject(InGameItem* /*item*/) {}

    // The round.
    [[nodiscard]] virtual bool IsTopView() const;
    // A float of the per-match in-game configuration; 0 when the match data lacks the key.
    [[nodiscard]] virtual float InGameConfigFloat(std::string_view key) const;
    // The round's restricted-area view, for the minimap: set when the view is made, cleared when it goes.
    virtual void SetObjRestrictedArea(RestrictedAreaObject* area);
    [[nodiscard]] virtual RestrictedAreaObject* ObjRestrictedArea() const;
    // The HUD's warning that the restricted area has started.
    virtual void ShowRestrictedArea();

    // Reference rows and resources.
    [[nodiscard]] virtual std::optional<int> ChestRarity(std::int32_t chestID) const;
    // The slot type (a QInGameItemType value) of an item row, none without a row.
    [[nodiscard]] virtual std::optional<int> IngameItemType(std::int32_t itemID) const;
    // A new copy of the drop model of a slot type under `parent`, or null when the type has none.
    virtual engine::GameObject* InstantiateDropItem(int itemType, engine::Transform* parent) const;
    // The `EffectName` of a skill row, none without a row.
    [[nodiscard]] virtual std::optional<std::string> SkillEffectName(std::int32_t skillID) const;
};

}  // namespace client
