/*
 * Fills one pick-up entry and compares its item with what the own player holds. BuildTemplate
 * makes the widgets under fixed names, Awake finds them again by those names, and InitItem then
 * sets the icon, the rarity frame and the up, down or same mark for an item index. That index is
 * kept in the slot, and a press on the slot sends it to the match as an interaction.
 */
#include "client/screens/UIInGameItemEquipSlot.h"

#include <optional>
#include <utility>

#include "client/content/AssetLoaderImage.h"
#include "client/content/CReferenceManager.h"
#include "client/content/ResourceManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/screens/HudMatchSource.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using VRAX::ReferenceTable::CReferenceManager;
using VRAX::ReferenceTable::CRefItemEffectGroup;

constexpr int kSlotSize = 90;

}  // namespace

void UIInGameItemEquipSlot::Awake() {
    engine::GameObject& root = *GetGameObject();
    m_textureIcon = menu::Find<ui::UITexture>(root, "Icon");
    m_btnPickUp = menu::FindObject(root, "BtnPickUp");
    m_objUp = menu::FindObject(root, "Up");
    m_objDown = menu::FindObject(root, "Down");
    m_objSame = menu::FindObject(root, "Same");
    m_objRare = menu::FindObject(root, "Rare");
    m_objEpic = menu::FindObject(root, "Epic");
    m_objLegendary = menu::FindObject(root, "Legendary");
    GOU::SafeSetPressEvent(m_btnPickUp.Get(),
                           [this](engine::GameObject*, bool isPressed) { OnPressPickUp(isPressed); });
}

// Acts when the press begins, not on release. An index of 0 or below means that no item has been
// set, so the press is ignored.
void UIInGameItemEquipSlot::OnPressPickUp(bool isPressed) {
    if (isPressed && m_ItemIndex > 0) IHudMatchSource::Get().Interaction(m_ItemIndex);
}

void UIInGameItemEquipSlot::SetCompare(bool up, bool down, bool same) {
    GOU::SafeSetActive(m_objUp.Get(), up);
    GOU::SafeSetActive(m_objDown.Get(), down);
    GOU::SafeSetActive(m_objSame.Get(), same);
}

void UIInGameItemEquipSlot::InitItem(std::int16_t itemindex) {
    m_ItemIndex = itemindex;
    IHudMatchSource& match = IHudMatchSource::Get();
    // The index leads to the item on the ground, and its ID to the data row. If either is absent,
    // the pictures stay as they were.
    const auto* item = match.GetIngameItem(itemindex);
    const auto* row = item ? match.GetInGameItemData(item->ID) : nullptr;
    if (!row) return;
    GOU::SafeMainTexture(m_textureIcon.Get(),
                         VRAXAssets::AssetLoaderImage::TextureOf(
                             VRAXAssets::ResourceManager::GetCustomizeIcon(row->IconName)));
    // At most one frame is on; a rarity outside these three values shows none.
    GOU::SafeSetActive(m_objRare.Get(), row->Rarity == kRare);
    GOU::SafeSetActive(m_objEpic.Get(), row->Rarity == kEpic);
    GOU::SafeSetActive(m_objLegendary.Get(), row->Rarity == kLegendary);

    IHudPlayerView* own = HudView(match.GetRunPlayer(match.OwnPID()));
    if (!own) return;
    const auto held = own->GetPlayerIngameItemRef(row->Type);
    // With nothing held of this type there is nothing to compare, so all three marks go off.
    if (!held) {
        SetCompare(false, false, false);
        return;
    }
    const CReferenceManager& refs = CReferenceManager::Instance();
    const auto heldRows = refs.FindRefItemEffectGroup(held->ItemEffectGroupID);
    const auto newRows = refs.FindRefItemEffectGroup(row->ItemEffectGroupID);
    if (heldRows && newRows) {
        // Returns the first row of the given effect type, or an empty reference when the group has
        // none. It serves both as a test and as a lookup.
        auto occursIn = [](const auto& rows, std::uint8_t type) {
            for (const auto& r : *rows)
                if (r && r->Type == type) return r;
            return VRAX::ReferenceTable::RowRef<CRefItemEffectGroup>{};
        };
        std::optional<std::uint8_t> common;
        // The loop does not stop at a match, so the last shared type in the held item's order
        // wins: held types 1, 3, 5 against new types 3, 5 give 5.
        for (const auto& h : *heldRows)
            if (h && occursIn(newRows, h->Type)) common = h->Type;
        if (common) {
            const auto h = occursIn(heldRows, *common);
            const auto n = occursIn(newRows, *common);
            // Exactly one mark results from comparing Value1: held 10 against new 15 shows up, 15
            // against 10 shows down, and 10 against 10 shows same.
            SetCompare(h->Value1 < n->Value1, n->Value1 < h->Value1, h->Value1 == n->Value1);
            return;
        }
    }
    // Reached when a group is not found or the two items share no effect type; the new item is
    // then marked as up.
    SetCompare(true, false, false);
}

// The names given here must match those Awake looks up. The frame is 86 wide and the icon 70,
// which leaves 8 of the frame's colour visible on every side.
void UIInGameItemEquipSlot::BuildTemplate(engine::GameObject& root) {
    menu::Box(root, "Back", {0, 0, 0}, kSlotSize, kSlotSize, 1, engine::Color(0.12f, 0.12f, 0.16f, 1));
    for (const auto& [name, color] : {std::pair{"Rare", engine::Color(0.2f, 0.45f, 0.95f, 1)},
                                      std::pair{"Epic", engine::Color(0.65f, 0.25f, 0.9f, 1)},
                                      std::pair{"Legendary", engine::Color(1.0f, 0.6f, 0.1f, 1)}})
        menu::Box(root, name, {0, 0, 0}, kSlotSize - 4, kSlotSize - 4, 2, color)
            ->GetGameObject()
            ->SetActive(false);
    auto* icon = ui::build::Child(root, "Icon")->AddComponent<ui::UITexture>();
    icon->width = kSlotSize - 20;
    icon->height = kSlotSize - 20;
    icon->depth = 3;
    ui::build::Label(root, "Name", {0, -kSlotSize / 2.0f - 12, 0}, kSlotSize + 20, 20, 4);
    for (const auto& [name, color] : {std::pair{"Up", engine::Color(0.2f, 0.9f, 0.3f, 1)},
                                      std::pair{"Down", engine::Color(0.9f, 0.2f, 0.2f, 1)},
                                      std::pair{"Same", engine::Color(0.8f, 0.8f, 0.8f, 1)}})
        menu::Box(root, name, {kSlotSize / 2.0f - 12, kSlotSize / 2.0f - 12, 0}, 18, 18, 5, color)
            ->GetGameObject()
            ->SetActive(false);
    // The press area covers the whole slot and has zero alpha, so it takes presses without hiding
    // the icon.
    menu::Button(root, "BtnPickUp", {0, 0, 0}, kSlotSize, kSlotSize, 6, engine::Color(1, 1, 1, 0));
    root.AddComponent<UIInGameItemEquipSlot>();
}

}  // namespace client
