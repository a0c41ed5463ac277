/*
 * Gives the world views their default answers by forwarding each question to a manager or
 * reference table at the moment it is asked. Get and Set go through the shared slot for installed
 * sources, so a view that asks through Get reaches whichever object is installed at that time. The
 * ring view is the one thing stored from here, and it sits in a slot rather than in the object, so
 * the default object has no state of its own. Missing rows become empty optionals instead of a
 * made-up value.
 */
#include "client/presentation/WorldViewSource.h"

#include "client/content/CReferenceManager.h"
#include "client/content/DataManager.h"
#include "client/content/ObjectDocument.h"
#include "client/content/ResourceManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/presentation/RestrictedAreaObject.h"
#include "simulation/Frame.h"

namespace client {

namespace {

// The round's ring view, held by handle: a destroyed one reads as none, never as a dangling object.
struct RestrictedArea {
    engine::Ref<RestrictedAreaObject> View;
};

}  // namespace

WorldViewSource& WorldViewSource::Get() {
    return InstalledSource<WorldViewSource>::Get();
}

void WorldViewSource::Set(WorldViewSource* source) {
    InstalledSource<WorldViewSource>::Set(source);
}

sim::Frame* WorldViewSource::FramePredicted() const {
    const ClientManager* manager = ClientManager::Instance();
    // The cast is unchecked, so it relies on the manager's frame being a sim::Frame.
    return manager ? static_cast<sim::Frame*>(manager->GetFramePredicted()) : nullptr;
}

bool WorldViewSource::IsTopView() const {
    const RoundManager* round = RoundManager::Instance();
    return round && round->IsTopView;
}

float WorldViewSource::InGameConfigFloat(std::string_view key) const {
    return DataManager::Instance().GetInGameConfig<float>(key);
}

void WorldViewSource::SetObjRestrictedArea(RestrictedAreaObject* area) {
    CurrentSlot<RestrictedArea>().View = area;
}

RestrictedAreaObject* WorldViewSource::ObjRestrictedArea() const {
    // The handle is resolved on each call, so a ring destroyed without being cleared still reads
    // as null.
    return CurrentSlot<RestrictedArea>().View.Get();
}

void WorldViewSource::ShowRestrictedArea() {
    if (UIPopupPanelManager* panels = UIPopupPanelManager::Instance()) panels->ShowRestrictedArea();
}

std::optional<int> WorldViewSource::ChestRarity(std::int32_t chestID) const {
    const auto row = VRAX::ReferenceTable::CReferenceManager::Instance().FindRefChest(chestID);
    // No row stays distinct from a row whose rarity converts to 0.
    if (!row) return std::nullopt;
    return static_cast<int>(row->Rarity);
}

std::optional<int> WorldViewSource::IngameItemType(std::int32_t itemID) const {
    const auto row = DataManager::Instance().GetIngameItemRef(itemID);
    if (!row) return std::nullopt;
    return static_cast<int>(row->Type);
}

engine::GameObject* WorldViewSource::InstantiateDropItem(int itemType, engine::Transform* parent) const {
    const engine::AssetHandle asset = VRAXAssets::ResourceManager::GetDropIngameItem(itemType);
    // An empty asset handle ends here with null, before anything is instantiated under the parent.
    return asset ? VRAXAssets::ObjectDocument::Instantiate(asset, parent, true) : nullptr;
}

std::optional<std::string> WorldViewSource::SkillEffectName(std::int32_t skillID) const {
    const auto row = DataManager::Instance().GetSkillRef(skillID);
    if (!row) return std::nullopt;
    // A row without a name gives an empty string, so callers can tell it from a missing row, which
    // gives no value.
    return row->EffectName.value_or(std::string());
}

}  // namespace client
