// The dressing half of RunPlayerModel: the bone rig, outfit requests and their application, in-game
// items and the monster variant.

#include <algorithm>

#include "client/content/DataManager.h"
#include "client/presentation/CharacterNeighbours.h"
#include "client/presentation/RunPlayerBase.h"
#include "client/presentation/RunPlayerModel.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"

namespace client {

using Osvek::NetworkCommon::ECustomizeType;
using VRAX::ReferenceTable::CReferenceManager;

namespace {

// Scratch list of the costume being applied.
std::vector<engine::Renderer*> s_listTempRenderer;

// Treats a missing, empty or "0" name as no asset, so callers test only for nullopt. For example
// "0" becomes nullopt, while "10" is kept.
std::optional<std::string> NameOrNone(const std::optional<std::string>& name) {
    if (!name || name->empty() || *name == "0") return std::nullopt;
    return name;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Erases the first match only, which is enough because ReserveToLoad lists a name once. An absent
// name changes nothing, so late or repeated answers do no harm here.
void Remove(std::vector<std::string>& list, const std::string& name) {
    if (const auto it = std::find(list.begin(), list.end(), name); it != list.end()) list.erase(it);
}

// Layers are not inherited from the parent, so every transform is set; passing true includes
// inactive children, which would otherwise show up later on the old layer.
void SetLayerRecursively(engine::GameObject* go, int layer) {
    for (engine::Transform* t : go->GetComponentsInChildren<engine::Transform>(true))
        t->GetGameObject()->SetLayer(layer);
}

}  // namespace

// Dresses a regular character in one call. A null item list means the configured starting item,
// while an empty list means no item is requested.
void RunPlayerModel::InitShape(std::int32_t bone_index, const std::vector<std::int32_t>* equipped,
                               const std::vector<IngameItemRow>* ingameItems) {
    // The rig goes first, so an answer that comes back inside LoadShape or LoadItem attaches
    // straight to the new bones.
    LoadBone(ModelAssets::Get().GetCharacterBone(bone_index));
    LoadShape(equipped);
    if (!ingameItems) {
        LoadItem(DataManager::Instance().GetCommonConfig<std::int32_t>("GameStartIngameItemID"));
        return;
    }
    for (const IngameItemRow& row : *ingameItems)
        if (row) LoadItem(row);
}

// Swaps the skeleton while keeping what is worn: attached pieces are parked on the model's root,
// the rig is replaced, then everything is bound to the new bones.
void RunPlayerModel::LoadBone(const ModelTemplatePtr& obj_bone) {
    // Checked before anything is detached, so a missing template leaves the present rig and avatar
    // in use.
    if (!obj_bone) return;
    if (m_Animator) m_Animator->avatar = nullptr;
    engine::Transform* root = _transform();
    // Linked parts and items are children of the old bones. They must move out before the bone
    // data is cleared, or they could go down with the old rig.
    for (CustomizeLinkPartsData& part : m_listAppliedLinkedParts)
        part.ChangeParent(root);
    for (IngameLinkPartsData& item : m_listAppliedIngameItem)
        item.ChangeParent(root);
    m_BoneData.Clear();
    engine::GameObject* rig = obj_bone->Instantiate(root);
    m_BoneData.SetBone(rig);
    if (rig && m_Animator)
        if (auto* rigAnimator = rig->GetComponent<engine::Animator>()) {
            // The avatar moves from the rig's animator to the model's, and the rig's copy is
            // emptied so that only one animator drives these bones.
            m_Animator->avatar = rigAnimator->avatar;
            rigAnimator->avatar = nullptr;
        }
    // Skinned parts already sit outside the rig and need only new bone references; the attached
    // ones below get a new parent, looked up in the rig set just above.
    for (ShapePartsData& part : m_listAppliedParts)
        part.ChangeBones(m_BoneData.transBones);
    for (CustomizeLinkPartsData& part : m_listAppliedLinkedParts)
        part.ChangeParent(m_BoneData.GetLinkTarget(part.Type, root, part.IsRight));
    for (IngameLinkPartsData& item : m_listAppliedIngameItem)
        item.ChangeParent(m_BoneData.GetLinkTarget(static_cast<std::int32_t>(item.Type), root));
}

// Replaces any outfit request in progress. What is worn stays on until the new set is complete; a
// null list, or one whose ids match no row, therefore only cancels the waiting request.
void RunPlayerModel::LoadShape(const std::vector<std::int32_t>* equipped) {
    m_listToLoad.clear();
    m_listToLoadGameObject.clear();
    m_listToLoadMaterial.clear();
    m_dicLoadAssetType.clear();
    // Entries of an older request that completed are not carried into this one.
    m_listLoaded.clear();
    if (!equipped) return;
    for (std::int32_t id : *equipped) {
        const auto row = CReferenceManager::Instance().FindRefCustomizeParts(id);
        // An unknown id is skipped and the rest of the outfit still loads.
        if (!row) continue;
        ReserveToLoad(row->Type, false, row->PrefabName_L, row->MaterialName_L);
        // Only these two types have a separate right-hand piece. For other types the left columns
        // describe the whole part and the right ones are not read.
        if (row->Type == static_cast<std::uint8_t>(ECustomizeType::Shoulder) ||
            row->Type == static_cast<std::uint8_t>(ECustomizeType::Bracelet))
            ReserveToLoad(row->Type, true, row->PrefabName_R, row->MaterialName_R);
    }
    // Answers may come inside the requests and change the lists, so the requests walk copies.
    engine::Ref<RunPlayerModel> self(this);
    const std::vector<std::string> templates = m_listToLoadGameObject;
    for (auto it = templates.rbegin(); it != templates.rend(); ++it) {
        const auto type = m_dicLoadAssetType.find(*it);
        ModelAssets::Get().GetCustomizeItem(
            type == m_dicLoadAssetType.end() ? 0 : type->second, *it,
            [self](bool re, const std::string& name, const ModelTemplatePtr& result) {
                if (self) self->OnLoadCustomizeItem(re, name, result);
            });
        // An answer can arrive inside the call and lead to this model's destruction, after which
        // no member may be touched.
        if (!self) return;
    }
    const std::vector<std::string> materials = m_listToLoadMaterial;
    for (auto it = materials.rbegin(); it != materials.rend(); ++it) {
        ModelAssets::Get().GetCustomizeItemMaterial(
            *it, [self](bool re, const std::string& name, const MaterialPtr& result) {
                if (self) self->OnLoadCostomizeItemMaterial(re, name, result);
            });
        if (!self) return;
    }
    // Parts whose names had all arrived before this request are complete already.
    CheckLoadComplete();
}

// Separates names to fetch from parts to build. Two parts sharing one template cause one request
// but keep two entries, and a name already in the loaded maps is not requested again.
void RunPlayerModel::ReserveToLoad(std::int32_t type, bool is_right,
                                   const std::optional<std::string>& objname,
                                   const std::optional<std::string>& materialname) {
    const std::optional<std::string> object = NameOrNone(objname);
    const std::optional<std::string> material = NameOrNone(materialname);
    if (object && !Contains(m_listToLoadGameObject, *object) && !m_dicLoadedGameObject.contains(*object)) {
        m_listToLoadGameObject.push_back(*object);
        m_dicLoadAssetType.try_emplace(*object, type);
    }
    if (material && !Contains(m_listToLoadMaterial, *material) && !m_dicLoadedMaterial.contains(*material))
        m_listToLoadMaterial.push_back(*material);
    if (!object && !material) return;
    // Every part gets its entry, even one whose names arrived earlier; a right-hand copy that names
    // exactly what its left one names adds nothing.
    const bool repeated = std::any_of(m_listToLoad.begin(), m_listToLoad.end(), [&](const LoadData& entry) {
        // The side is left out of the comparison. If left and right both name template "a" with
        // material "m", the second call finds the first entry and adds nothing; with "a_l" and
        // "a_r" both entries stay.
        return entry.Type == type && entry.GameObjectName == object && entry.MaterialName == material;
    });
    if (!repeated) m_listToLoad.push_back(LoadData::GetNew(type, is_right, object, material));
}

// Stores the template under its name and checks whether the outfit is complete. A failed answer is
// not recorded, so entries needing that name stay waiting and the present costume remains on.
void RunPlayerModel::OnLoadCustomizeItem(bool re, const std::string& name, const ModelTemplatePtr& result) {
    if (!re) return;
    m_dicLoadedGameObject.try_emplace(name, result);
    Remove(m_listToLoadGameObject, name);
    m_dicLoadAssetType.erase(name);
    CheckLoadComplete();
}

// Material counterpart of the template answer. The two kinds may arrive in any order, since
// completeness is judged per entry from both maps.
void RunPlayerModel::OnLoadCostomizeItemMaterial(bool re, const std::string& name,
                                                 const MaterialPtr& result) {
    if (!re) return;
    m_dicLoadedMaterial.try_emplace(name, result);
    Remove(m_listToLoadMaterial, name);
    CheckLoadComplete();
}

// Moves finished entries to the loaded list and applies the costume once none is left waiting.
// With three entries and two finished, the lists hold one and two and nothing is applied; the last
// answer makes them zero and three.
void RunPlayerModel::CheckLoadComplete() {
    // A name the entry does not have counts as satisfied, so a part without a material waits only
    // for its template.
    const auto complete = [this](const LoadData& entry) {
        return (!entry.GameObjectName || m_dicLoadedGameObject.contains(*entry.GameObjectName)) &&
               (!entry.MaterialName || m_dicLoadedMaterial.contains(*entry.MaterialName));
    };
    for (auto it = m_listToLoad.begin(); it != m_listToLoad.end();) {
        if (complete(*it)) {
            // The moved-from entry is erased on the next line, before its names could be read
            // again.
            m_listLoaded.push_back(std::move(*it));
            it = m_listToLoad.erase(it);
        } else {
            ++it;
        }
    }
    // A late answer for a request that was replaced or already applied changes nothing on screen.
    if (!m_listToLoad.empty() || m_listLoaded.empty()) return;
    ApplyCostume();
    // The new instances come with their templates' layers, so the layer is chosen afresh,
    // depending on whether the camera follows this entity.
    if (CharacterNeighbours::Get().CameraIsTarget(m_TargetEntity))
        SetTargetLayer();
    else
        ResetLayer();
    // Comes after the costume is applied, when the new renderers are in place.
    CreateHitMat();
}

// Takes off the old costume and builds the new one from the loaded entries. Base body renderers
// are skinned onto the rig; other types stay whole and hang on a bone.
void RunPlayerModel::ApplyCostume() {
    for (ShapePartsData& part : m_listAppliedParts)
        part.Clear();
    m_listAppliedParts.clear();
    for (CustomizeLinkPartsData& part : m_listAppliedLinkedParts)
        part.Clear();
    m_listAppliedLinkedParts.clear();
    // Ordering by type makes the build order independent of the order of answers across types;
    // stability keeps entries of equal type in the order they finished. Types 5, 2, 5 become 2, 5,
    // 5 with the two fives unswapped.
    std::stable_sort(m_listLoaded.begin(), m_listLoaded.end(),
                     [](const LoadData& a, const LoadData& b) { return a.Type < b.Type; });
    engine::Transform* root = _transform();
    for (const LoadData& entry : m_listLoaded) {
        const auto found = entry.GameObjectName ? m_dicLoadedGameObject.find(*entry.GameObjectName)
                                                : m_dicLoadedGameObject.end();
        // Skips an entry that has only a material, or whose template came back null, without
        // stopping the remaining parts.
        if (found == m_dicLoadedGameObject.end() || !found->second) continue;
        MaterialPtr material;
        if (entry.MaterialName)
            if (const auto m = m_dicLoadedMaterial.find(*entry.MaterialName); m != m_dicLoadedMaterial.end())
                material = m->second;
        s_listTempRenderer.clear();
        engine::GameObject* instance = found->second->Instantiate(nullptr);
        if (!instance) continue;
        for (engine::Renderer* renderer : instance->GetComponentsInChildren<engine::Renderer>()) {
            // Particle renderers keep their own material and stay out of the scratch list, so they
            // are neither recoloured nor moved to the root.
            if (renderer->GetKind() == engine::Renderer::Kind::Particle) continue;
            // Each renderer gets its own clone, so a later change to its material does not reach
            // other characters using the same loaded one.
            if (material) renderer->sharedMaterial(engine::Material::Clone(*material));
            s_listTempRenderer.push_back(renderer);
        }
        const auto type = static_cast<ECustomizeType>(entry.Type);
        if (type == ECustomizeType::BaseBody) {
            for (engine::Renderer* renderer : s_listTempRenderer) {
                // Child renderers move to the model's root because the instance is destroyed after
                // the loop and would take its children along. False keeps their local placement.
                if (renderer->GetGameObject() != instance) renderer->GetTransform()->SetParent(root, false);
                if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(renderer)) {
                    ShapePartsData part;
                    part.SetData(skinned);
                    part.ChangeBones(m_BoneData.transBones);
                    m_listAppliedParts.push_back(std::move(part));
                }
            }
            engine::Object::Destroy(instance);
        } else {
            // The instance itself is the part here, so it is handed to the part data and not
            // destroyed.
            CustomizeLinkPartsData part;
            part.SetData(instance, type, entry.IsRight);
            part.ChangeParent(m_BoneData.GetLinkTarget(type, root, entry.IsRight));
            m_listAppliedLinkedParts.push_back(std::move(part));
        }
    }
    // The scratch list outlives this call, so its raw renderer pointers are dropped before they
    // can go stale.
    s_listTempRenderer.clear();
    // Once instances exist the templates are released. A later request for the same names asks for
    // them again, since ReserveToLoad looks in these maps.
    m_dicLoadedGameObject.clear();
    m_dicLoadedMaterial.clear();
    m_listLoaded.clear();
    ToggleCullingMode();
}

// The mode ends as it began; the two assignments are the whole point, so merging them away would
// leave a method that does nothing. It runs after the renderers or the skeleton have been
// replaced.
void RunPlayerModel::ToggleCullingMode() {
    if (!m_Animator) return;
    const engine::AnimatorCullingMode previous = m_Animator->cullingMode;
    m_Animator->cullingMode = engine::AnimatorCullingMode::AlwaysAnimate;
    m_Animator->cullingMode = previous;
}

// Resolves the id to its row; an id without a row is ignored.
void RunPlayerModel::LoadItem(std::int32_t ingameItemID) {
    if (const IngameItemRow row = CReferenceManager::Instance().FindRefIngameItem(ingameItemID))
        LoadItem(row);
}

void RunPlayerModel::LoadItem(const IngameItemRow& refitem) {
    if (!refitem) return;
    // An item already on its way is not requested twice. The check is by row ID, so another item
    // of the same type can wait alongside it.
    if (std::any_of(m_listIngameItemToLoad.begin(), m_listIngameItemToLoad.end(),
                    [&](const IngameItemRow& pending) { return pending && pending->ID == refitem->ID; }))
        return;
    // Queued before the request, because the answer may come inside the call and looks for its row
    // in this list.
    m_listIngameItemToLoad.push_back(refitem);
    engine::Ref<RunPlayerModel> self(this);
    ModelAssets::Get().GetIngameItem(
        refitem->AssetName.value_or(std::string()),
        [self](bool re, const std::string& name, const ModelTemplatePtr& result) {
            if (self) self->OnLoadIngameItem(re, name, result);
        });
}

// Puts an arrived item on its bone, matching the answer to a waiting row by asset name. An answer
// with no waiting row, for example after ClearShape, is dropped.
void RunPlayerModel::OnLoadIngameItem(bool re, const std::string& name, const ModelTemplatePtr& result) {
    if (!re || !result) return;
    const auto pending =
        std::find_if(m_listIngameItemToLoad.begin(), m_listIngameItemToLoad.end(),
                     [&](const IngameItemRow& row) { return row && row->AssetName == name; });
    if (pending == m_listIngameItemToLoad.end()) return;
    // Copied out first, since erasing the list element ends the life of what the iterator points
    // to.
    const IngameItemRow row = *pending;
    m_listIngameItemToLoad.erase(pending);
    const auto type = static_cast<CommonDefine::IngameItemType>(row->Type);
    // One item per type is worn: the newcomer replaces the one of equal type and leaves other
    // types alone.
    if (const auto same = std::find_if(m_listAppliedIngameItem.begin(), m_listAppliedIngameItem.end(),
                                       [type](const IngameLinkPartsData& item) { return item.Type == type; });
        same != m_listAppliedIngameItem.end()) {
        same->Clear();
        m_listAppliedIngameItem.erase(same);
    }
    engine::GameObject* instance = result->Instantiate(nullptr);
    if (!instance) return;
    IngameLinkPartsData item;
    item.SetData(instance, type);
    item.ChangeParent(m_BoneData.GetLinkTarget(row->Type, _transform()));
    m_listAppliedIngameItem.push_back(std::move(item));
    // The instance carries its template's layers, so it is brought onto the layer the model is
    // using, if one has been set.
    if (m_CurrLayer >= 0) SetLayerRecursively(instance, m_CurrLayer);
}

// Starts a monster load. The outfit lists are emptied first so that the path is the only
// outstanding name, which is how the answer is recognised as current.
void RunPlayerModel::InitShape(const std::string& path, bool isShadow) {
    m_listToLoad.clear();
    m_listToLoadGameObject.clear();
    m_listToLoadMaterial.clear();
    m_dicLoadAssetType.clear();
    m_listToLoadGameObject.push_back(path);
    // Set before the request, as the answer may arrive inside it and reads this value.
    m_isShowShadow = isShadow;
    engine::Ref<RunPlayerModel> self(this);
    ModelAssets::Get().GetMonster(path,
                                  [self](bool re, const std::string& name, const ModelTemplatePtr& result) {
                                      if (self) self->OnLoadMonster(re, name, result);
                                  });
}

void RunPlayerModel::OnLoadMonster(bool re, const std::string& name, const ModelTemplatePtr& result) {
    if (!re || !result) return;
    Remove(m_listToLoadGameObject, name);
    // Names left over mean a newer request has taken over. If "a" is requested and then "b", the
    // list holds only "b": the answer for "a" removes nothing and stops here, while the one for
    // "b" empties the list and goes on.
    if (!m_listToLoadGameObject.empty()) return;
    engine::GameObject* instance = result->Instantiate(_transform());
    if (!instance) return;
    // The monster's own hierarchy serves as the rig, so later items attach to its bones.
    m_BoneData.SetBone(instance);
    // Collected whether or not the model is shown: monsters are made hidden.
    m_listAliveParticles.clear();
    for (engine::ParticleSystem* particles : instance->GetComponentsInChildren<engine::ParticleSystem>(true))
        m_listAliveParticles.emplace_back(particles->GetGameObject());
    auto* own = instance->GetComponent<engine::Animator>();
    if (own && m_Animator) {
        // The template's avatar and controller move to the model's animator, and the template's
        // animator is left without an avatar so the two do not compete for the same bones.
        m_Animator->avatar = own->avatar;
        own->avatar = nullptr;
        SetAnimatorController(m_isShowShadow, own->runtimeAnimatorController());
    } else {
        SetAnimatorController(m_isShowShadow);
    }
    ToggleCullingMode();
    CreateHitMat();
}

// Removes what is worn and forgets what is waiting. An outfit answer that arrives afterwards is
// stored but finds no entry to complete, so it dresses nothing.
void RunPlayerModel::ClearShape(bool clear_all) {
    m_listAliveParticles.clear();
    m_listIngameItemToLoad.clear();
    // Each piece is cleared before its list is emptied, since dropping the records alone would
    // leave no handle to the attached objects.
    for (IngameLinkPartsData& item : m_listAppliedIngameItem)
        item.Clear();
    m_listAppliedIngameItem.clear();
    for (CustomizeLinkPartsData& part : m_listAppliedLinkedParts)
        part.Clear();
    m_listAppliedLinkedParts.clear();
    for (ShapePartsData& part : m_listAppliedParts)
        part.Clear();
    m_listAppliedParts.clear();
    m_listToLoad.clear();
    m_listToLoadGameObject.clear();
    m_listToLoadMaterial.clear();
    m_dicLoadAssetType.clear();
    m_listLoaded.clear();
    m_dicLoadedGameObject.clear();
    m_dicLoadedMaterial.clear();
    // The rig goes last, after the pieces hanging on it have been cleared.
    if (clear_all) m_BoneData.Clear();
}

// Clears the shape while the game object still exists, then destroys the object itself.
void RunPlayerModel::SetDestroy() {
    ClearShape(true);
    engine::Object::Destroy(GetGameObject());
}

// Shows the shock wave on the bone that holds the equipped item, or turns it off when the effect
// group contains no such effect.
void RunPlayerModel::ShowEffectAtParts(const IngameItemRow& equipitemRef,
                                       const sim::ItemEffectGroup& itemEffectGroup,
                                       const ItemEffectGroupRows& refGroup) {
    constexpr auto kShockWave = sim::QEffectTypes::PlayerItemEffect_ShockWave_Sword;
    const VRAX::ReferenceTable::CRefItemEffectGroup* group = nullptr;
    if (refGroup)
        for (const auto& row : *refGroup)
            if (row && row->Type == 4) {
                group = row.get();
                break;
            }
    CharacterNeighbours& neighbours = CharacterNeighbours::Get();
    const RunPlayerBase* view = BoundView();
    bool shockWave = false;
    for (const sim::ItemEffect& effect : itemEffectGroup.groupArray) {
        if (effect.type == sim::QItemTargetValueType::None) continue;
        if (effect.type != sim::QItemTargetValueType::ShockWaveDamage) continue;
        // Noted before the row checks, so an effect that cannot be shown for lack of a row still
        // prevents the disable call at the end.
        shockWave = true;
        if (!group || !equipitemRef) continue;
        if (engine::Transform* bone = m_BoneData.GetLinkTarget(equipitemRef->Type, _transform())) {
            // Any earlier wave of this entity is stopped first, so equipping again restarts the
            // effect and does not stack a second one.
            neighbours.DisableEffect(kShockWave, m_TargetEntity);
            neighbours.ShowEffect(kShockWave, bone, engine::Vector3::Zero(), {0, 90, -90}, m_TargetEntity,
                                  view ? view->RoomID() : 0);
        }
    }
    if (!shockWave) neighbours.DisableEffect(kShockWave, m_TargetEntity);
}

// Swaps the rig during play and resumes the same animation state and speed. The state is restarted
// from its hash, not from the moment within the clip that had been reached.
engine::Routine RunPlayerModel::ChangeBonesInRealTime(std::int32_t bone_index) {
    engine::Animator* animator = m_Animator.Get();
    // State and speed are read before the rig changes, because taking the controller off discards
    // both.
    const int state = animator ? animator->GetCurrentAnimatorStateInfo(0).fullPathHash : 0;
    const float speed = animator ? animator->GetFloat("Speed") : 0;
    LoadBone(ModelAssets::Get().GetCharacterBone(bone_index));
    if (animator) animator->runtimeAnimatorController(nullptr);
    co_await engine::WaitForEndOfFrame();
    // The animator may have disappeared during the wait, so the member is tested again and the
    // pointer taken before it is not reused.
    if (!m_Animator) co_return;
    // The controller must be back before Play and SetFloat, which need its states and parameters.
    m_Animator->runtimeAnimatorController(m_overrideController);
    m_Animator->Play(state, 0);
    m_Animator->SetFloat("Speed", speed);
}

}  // namespace client
