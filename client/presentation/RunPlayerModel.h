/*
 * Puts one on-screen character behind a single component, so callers drive its motion and its
 * clothing through the same object. An outfit request fills the to-load lists, answers land in the
 * loaded maps, and once nothing is waiting the finished entries become the applied lists that hang
 * on the bone rig. The rig data is shared state: linked parts and in-game items ask it for their
 * attach point, and skinned parts take their bones from it. The animator is shared too, since a
 * rig or monster template hands its avatar over to it.
 */
#pragma once
// The visible character: a component of the base character template that follows an agent view in
// a match, or stands on the lobby stage and in the outfit screen's slots. One half drives its
// animation, hit flash, target colour, blob shadow, layers and poses; the other half (RunPlayerModel
// Shape.cpp) dresses it: the bone rig, outfit parts skinned onto it or attached to its bones,
// in-game items on their bones, and the monster variant whose template brings its own skeleton.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/content/CReferenceManager.h"
#include "client/content/CommonDefine.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/AnimationClipOverrides.h"
#include "client/presentation/BoneData.h"
#include "client/presentation/CustomizePartsData.h"
#include "client/presentation/ModelAssets.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Color.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Routine.h"
#include "platform/lockstep/EntityRef.h"
#include "simulation/Enums.h"
#include "simulation/ItemEffectGroup.h"

namespace client {

class RunPlayerBase;

// Load answers arrive through callbacks, possibly after the model is gone, so the shape code
// captures an engine::Ref to the model and tests it before calling back in. A new callback needs
// the same guard; a captured raw pointer would dangle.
class RunPlayerModel : public MonoBehaviourObject {
public:
    using IngameItemRow = VRAX::ReferenceTable::RowRef<VRAX::ReferenceTable::CRefIngameItem>;
    using ItemEffectGroupRows = VRAX::ReferenceTable::FoundOf<VRAX::ReferenceTable::CRefItemEffectGroup>;

    // Animator parameters are looked up by text, so these values must match the controller's
    // parameter names character for character. A mismatch still compiles.
    static constexpr std::string_view Parameter_Run = "Run";
    static constexpr std::string_view Parameter_Jump = "Jump";
    static constexpr std::string_view Parameter_DoubleJump = "DoubleJump";
    static constexpr std::string_view Parameter_JumpFall = "JumpFall";
    static constexpr std::string_view Parameter_Reaction = "Reaction";
    static constexpr std::string_view Parameter_Swim = "Swim";
    static constexpr std::string_view Parameter_Tired = "Tired";
    static constexpr std::string_view Parameter_SuperJump = "SuperJump";
    static constexpr std::string_view Parameter_Die = "Die";
    static constexpr std::string_view Parameter_Interaction = "Interaction";
    static constexpr std::string_view Parameter_Spawn = "Spawn";
    static constexpr std::string_view Parameter_Win = "Win";
    static constexpr std::string_view Parameter_Defeat = "Defeat";
    static constexpr std::string_view Parameter_Parrying = "Parrying";
    static constexpr std::string_view Parameter_ParryingOff = "ParryingOff";
    static constexpr std::string_view Parameter_Attack = "Attack";
    static constexpr std::string_view Parameter_ReturnAttack = "ReturnAttack";

    // State names are compared as text as well. Spellings such as "Splint01" and "Jump_2nD" are
    // part of the value, so change them only together with the controller.
    static constexpr std::string_view RESULT_WIN_ANISTATE = "Result_victory";
    static constexpr std::string_view RUN_ANISTATE = "Run01";
    static constexpr std::string_view SPLINT_ANISTATE = "Splint01";
    static constexpr std::string_view JUMP0_ANISTATE = "Jump_Stand_Up01";
    static constexpr std::string_view JUMP1_ANISTATE = "Jump_Front_Up";
    static constexpr std::string_view JUMPAIR_ANISTATE = "Jump_2nD";
    static constexpr std::string_view LANDING0_ANISTATE = "Jump_Stand_Fall";
    static constexpr std::string_view LANDING1_ANISTATE = "Jump_Front_Fall";
    static constexpr std::string_view IDLE_ANISTATE = "idle01";
    static constexpr std::string_view REACTION_ANISTATE = "Reaction";
    static constexpr std::string_view SWIM_ANISTATE = "Swim";

    // ---- Values set in the template.
    std::shared_ptr<const engine::RuntimeAnimatorController> m_InGameAniController;
    engine::Ref<engine::GameObject> m_objShadow;
    std::shared_ptr<const engine::AudioClip> m_clipRun;
    std::shared_ptr<const engine::AudioClip> m_clipSplint;
    int floorLayerMask = engine::Physics::kDefaultRaycastLayers;
    std::shared_ptr<engine::Material> m_MatRed;

    // ---- Binding and placement.
    void SetPlayerInfo(std::int64_t pid, engine::Transform* target, lockstep::EntityRef targetEntity);
    void SetParent(engine::Transform* tr);
    void ClearTarget();
    void SetPID(std::int64_t pid) { m_PID = pid; }
    // Ignored while the bound view is dead or failed: the model then hides itself 1 s later.
    void SetActive(bool isActive) override;
    // Calls the base version directly, so the rule for a dead or failed view in the override below
    // SetPID does not apply here.
    void Deactive() { MonoBehaviourObject::SetActive(false); }
    void SetEnableAnimator(bool isEnable);
    void SetLobbyPlayerInfo(engine::Transform* trPos, bool isLobbyStart, bool isVisible);
    void SetInGameReady();
    void SetGameEndResult(engine::Transform* trPos, bool isFinalWinner, bool isReward);
    // Uses the overload without a previous state or entity, since a lobby pose has no agent view
    // that must remember the result.
    void SetLobbyPlayerAnimation(sim::QAnimationState aniState) { SetAniTrigger(aniState); }
    // Turns the model about the up axis by minus `value` degrees, clamped to 15 either way.
    void SetRotation(float value);
    void OnSaveLobbyRotation(engine::Transform* trPos);
    void SetLobbyAngle();

    [[nodiscard]] engine::Vector3 UIHeadPos() const;
    [[nodiscard]] std::int64_t PID() const { return m_PID; }
    [[nodiscard]] engine::Transform* Target() const { return m_Target.Get(); }
    [[nodiscard]] engine::Component* ResultCell() const { return m_ResultCell.Get(); }
    [[nodiscard]] sim::QAnimationState AniState() const { return m_AniState; }
    [[nodiscard]] CommonDefine::ClientAnimation SubAniState() const { return m_SubAniState; }
    [[nodiscard]] engine::Color CharacterColor() const { return m_CharacterColor; }
    [[nodiscard]] lockstep::EntityRef TargetEntity() const { return m_TargetEntity; }
    // May be null; the shape code checks the animator before each group of uses, and callers need
    // to do the same.
    [[nodiscard]] engine::Animator* GetAnimator() const { return m_Animator.Get(); }
    [[nodiscard]] const std::vector<std::shared_ptr<engine::Material>>& HitMaterials() const {
        return m_listHitMats;
    }
    // Routine id 0 stands for no running flash, so whatever ends the flash has to put the id back
    // to 0.
    [[nodiscard]] bool IsHitFlashing() const { return m_HitCoroutine != 0; }

    // ---- Animation.
    void SetAnimatorController(bool isShadow);
    // Takes a controller from outside, which is how a monster brings its own; a monster template
    // without an animator goes through the overload above.
    void SetAnimatorController(bool isShadow,
                               std::shared_ptr<const engine::RuntimeAnimatorController> ctrler);
    void InitAnimator();
    void SetAniTrigger(sim::QAnimationState state);
    // The agent view's entry point: fires the trigger, keeps the locomotion sub-state and returns
    // the state the view must remember.
    sim::QAnimationState SetAniTrigger(sim::QAnimationState state, sim::QAnimationState prevState,
                                       lockstep::EntityRef entity);
    [[nodiscard]] bool IsAnimationPlaying(std::string_view animationName) const;
    void SetSpeed(float speed);
    void SetWeapon(bool isWeapon);
    void SetReturnAttack(std::int32_t value);
    void SetAnimationSpeed(float speed);
    void SetAttackReady(float lifeTime);
    void OverrideAnimation(CommonDefine::OverrideMotionType motion_type,
                           const std::vector<std::shared_ptr<const engine::AnimationClip>>& clips);
    void RefreshAnimations();
    void SetBodyParticles(bool is_on);
    void OnRunEvent(std::int32_t splint);

    // ---- Overlay and layers.
    void CreateHitMat();
    void SetHit();
    void OnHitReset();
    void TurnRed();
    void TurnNormal();
    void SetTargetLayer();
    void ResetLayer();
    void SetLayerChange(std::string_view layerName);

    // State behaviour hooks: notification points.
    void CallOnSMBEnterState(std::int32_t /*namehash*/) {}
    void CallOnSMBEnterLobby(std::int32_t /*namehash*/, const std::string& /*cmd*/, std::int32_t /*value*/) {}
    void CallOnSMBEnterResult(std::int32_t /*namehash*/, const std::string& /*cmd*/, std::int32_t /*value*/) {
    }

    // ---- Outfit parts and bone rig.
    void InitShape(std::int32_t bone_index, const std::vector<std::int32_t>* equipped,
                   const std::vector<IngameItemRow>* ingameItems);
    // Monster variant: the path names a whole template with its own skeleton, so neither a bone
    // index nor an outfit list is involved.
    void InitShape(const std::string& path, bool isShadow);
    void LoadBone(const ModelTemplatePtr& obj_bone);
    void LoadShape(const std::vector<std::int32_t>* equipped);
    void LoadItem(const IngameItemRow& refitem);
    void LoadItem(std::int32_t ingameItemID);
    // With false the bone rig stays and only what hangs on it goes; with true the rig data is
    // cleared too.
    void ClearShape(bool clear_all);
    void SetDestroy();
    void ShowEffectAtParts(const IngameItemRow& equipitemRef, const sim::ItemEffectGroup& itemEffectGroup,
                           const ItemEffectGroupRows& refGroup);
    // Has to be run as a routine, because it spans a frame: the controller is taken off before the
    // wait and put back after it.
    engine::Routine ChangeBonesInRealTime(std::int32_t bone_index);
    void OnLoadCustomizeItem(bool re, const std::string& name, const ModelTemplatePtr& result);
    void OnLoadCostomizeItemMaterial(bool re, const std::string& name, const MaterialPtr& result);
    void OnLoadIngameItem(bool re, const std::string& name, const ModelTemplatePtr& result);
    void OnLoadMonster(bool re, const std::string& name, const ModelTemplatePtr& result);

    [[nodiscard]] const BoneData& Bone_Data() const { return m_BoneData; }
    [[nodiscard]] const std::vector<ShapePartsData>& ListAppliedParts() const { return m_listAppliedParts; }
    [[nodiscard]] const std::vector<CustomizeLinkPartsData>& ListAppliedLinkedParts() const {
        return m_listAppliedLinkedParts;
    }
    [[nodiscard]] const std::vector<IngameLinkPartsData>& ListAppliedIngameItem() const {
        return m_listAppliedIngameItem;
    }
    // True while at least one outfit entry still lacks a template or material. A monster load is
    // not reported, since it adds only a name to m_listToLoadGameObject and no entry here.
    [[nodiscard]] bool IsShapePending() const { return !m_listToLoad.empty(); }
    [[nodiscard]] const std::vector<engine::Ref<engine::GameObject>>& ListAliveParticles() const {
        return m_listAliveParticles;
    }

    void Awake() override;
    void LateUpdate() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

    // Public and mutable. ApplyCostume and ClearShape clear each part before emptying the list, so
    // code that removes an entry from outside has to clear it first as well.
    std::vector<ShapePartsData> m_listAppliedParts;

private:
    void UpdateShadow();
    void UpdateTargetOverlay();
    void WriteOverlay(engine::Color color);
    [[nodiscard]] engine::Color HitColor() const;
    engine::Routine HitRoutine();
    engine::Routine ParryingOffRoutine(float lifeTime);
    void ResetTriggers(std::initializer_list<std::string_view> keep);
    // Adds one side of one part to the request; the two names are optional, and a part with
    // neither is ignored.
    void ReserveToLoad(std::int32_t type, bool is_right, const std::optional<std::string>& objname,
                       const std::optional<std::string>& materialname);
    void CheckLoadComplete();
    void ApplyCostume();
    void ToggleCullingMode();
    // May return null when no agent view is bound, so callers supply a fallback, as
    // ShowEffectAtParts does with room 0.
    [[nodiscard]] RunPlayerBase* BoundView() const;

    engine::Ref<engine::Transform> m_Target;
    std::int64_t m_PID = 0;
    // Stored when a monster is requested and read when its template arrives, because the
    // controller can be set only then.
    bool m_isShowShadow = false;
    engine::Ref<engine::Animator> m_Animator;
    // The controller that ChangeBonesInRealTime puts back after a rig swap, so overridden clips
    // survive the swap.
    std::shared_ptr<engine::AnimatorOverrideController> m_overrideController;
    AnimationClipOverrides m_OverrideAnimationClips;
    engine::Ref<engine::Component> m_ResultCell;
    // Identifies this character to the camera check and to the effect calls, which show and
    // disable effects per entity.
    lockstep::EntityRef m_TargetEntity = lockstep::EntityRef::None;
    engine::Ref<RunPlayerBase> m_TargeRunPlayer;
    sim::QAnimationState m_AniState = sim::QAnimationState::None;
    CommonDefine::ClientAnimation m_SubAniState = CommonDefine::ClientAnimation::None;
    engine::Vector3 m_LobbyRotation;
    engine::RaycastHit m_HitInfo;
    float m_OriScaleShadow = 1.75f;
    float m_CurrScaleShadow = 1.75f;
    std::shared_ptr<engine::Material> m_matShadow;
    // Byte values scaled to the 0 to 1 range: 30, 187 and 215 over 255 give about 0.12, 0.73 and
    // 0.84, fully opaque.
    engine::Color m_CharacterColor{30.0f / 255, 187.0f / 255, 215.0f / 255, 1};
    engine::RoutineId parryingRoutine = 0;
    std::vector<std::shared_ptr<engine::Material>> m_listHitMats;
    engine::RoutineId m_HitCoroutine = 0;
    float m_CurrHitDuration = 0;
    engine::Color m_HitColorRed{1, 0, 0, 1};
    engine::Color m_HitColorBlue{0, 0, 1, 1};
    // Filled from a monster's template, including inactive children, and emptied by ClearShape
    // before the objects go.
    std::vector<engine::Ref<engine::GameObject>> m_listAliveParticles;
    // A negative value means no layer has been chosen, and a new in-game item then keeps the
    // layers of its template.
    std::int32_t m_CurrLayer = -1;

    // Source of bones and attach points. It must describe the current rig before parts are bound,
    // or they would follow bones that are gone.
    BoneData m_BoneData;
    std::vector<CustomizeLinkPartsData> m_listAppliedLinkedParts;
    std::vector<IngameLinkPartsData> m_listAppliedIngameItem;
    // Rows waiting for their template. They are kept apart from the outfit lists, so a new outfit
    // request does not cancel an item on its way.
    std::vector<IngameItemRow> m_listIngameItemToLoad;
    // Entries still missing something. The costume is applied only when this list runs empty, so a
    // half-dressed character is not shown.
    std::vector<LoadData> m_listToLoad;
    // Names not answered yet, each held once even if two entries share it. A monster request uses
    // this list for its path.
    std::vector<std::string> m_listToLoadGameObject;
    // Part type by template name, needed only to make the request. The first type reserved for a
    // name wins, and the answer erases it.
    std::map<std::string, std::int32_t> m_dicLoadAssetType;
    std::vector<std::string> m_listToLoadMaterial;
    // Finished entries held back until the last one of the request is ready.
    std::vector<LoadData> m_listLoaded;
    // Arrived templates, waiting for the costume. A null template may be stored: it counts as
    // arrived, so it does not hold up the other parts. Contents outlive a replaced request, which
    // lets the next one skip names already here.
    std::map<std::string, ModelTemplatePtr> m_dicLoadedGameObject;
    std::map<std::string, MaterialPtr> m_dicLoadedMaterial;
};

}  // namespace client
