// Dressing a character model: parts on the bones of their type and side, the base body rebound to
// the rig by bone names, requests of shared names made once, a newer outfit request replacing an
// older one that is still loading, in-game items that swap by type and survive new outfits, a rig
// swap that keeps everything attached, the sword effect on its bone, and a monster.
#include <gtest/gtest.h>

#include "client/presentation/BoneData.h"
#include "platform/engine/SceneManager.h"
#include "simulation/ItemEffectGroup.h"
#include "tests/client/presentation/ModelFixture.h"

namespace client::model_test {
namespace {

using Osvek::NetworkCommon::ECustomizeType;

class RunPlayerModelShapeTest : public ModelFixture {
protected:
    // A copy's name without the engine's suffix.
    static std::string Bare(std::string name) {
        // Cuts from the first suffix to the end, so "Hair(Clone)" and a copy of that copy both
        // become "Hair". A name without the suffix passes through unchanged.
        if (const auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at);
        return name;
    }
    // Gives one "part@bone" string per part in the order of the applied list, for instance
    // "Hair@Bip001 Head". Comparing the whole vector therefore checks the parts, their bones,
    // their order and that nothing extra is attached.
    static std::vector<std::string> LinkedBones(const RunPlayerModel& model) {
        std::vector<std::string> out;
        for (const auto& part : model.ListAppliedLinkedParts())
            out.push_back(Bare(part.objShape->Name()) + "@" + ParentName(part.transShape));
        return out;
    }
    static std::vector<std::string> ItemBones(const RunPlayerModel& model) {
        std::vector<std::string> out;
        for (const auto& item : model.ListAppliedIngameItem())
            out.push_back(Bare(item.objShape->Name()) + "@" + ParentName(item.transShape));
        return out;
    }
    RunPlayerModel::IngameItemRow Item(std::int32_t id) {
        return ref::CReferenceManager::Instance().FindRefIngameItem(id);
    }
};

TEST_F(RunPlayerModelShapeTest, RigHasItsNamedBones) {
    RunPlayerModel* model = Dressed({});
    const BoneData& bones = model->Bone_Data();
    ASSERT_TRUE(bones.objBone);
    EXPECT_EQ(Bare(bones.objBone->Name()), "Bone_Char");
    // Holds pointers to the rig's own references, paired with the name each should carry, so an
    // unset reference can be reported by its name before it is followed.
    const std::pair<const engine::Ref<engine::Transform>*, std::string_view> named[] = {
        {&bones.transHead, BoneData::HEAD_BONENAME},
        {&bones.transRHand, BoneData::RHAND_BONENAME},
        {&bones.transLHand, BoneData::LHAND_BONENAME},
        {&bones.transCenter, BoneData::CENTER_BONENAME},
        {&bones.transPelvis, BoneData::PELVIS_BONENAME},
        {&bones.transLForeArm, BoneData::LFOREARM_BONENAME},
        {&bones.transRForeArm, BoneData::RFOREARM_BONENAME},
        {&bones.transLUpperArm, BoneData::LUPPERARM_BONENAME},
        {&bones.transRUpperArm, BoneData::RUPPERARM_BONENAME}};
    for (const auto& [bone, name] : named) {
        ASSERT_TRUE(*bone) << name;
        EXPECT_EQ((*bone)->GetGameObject()->Name(), name);
    }
    EXPECT_EQ(bones.transBones.size(), 10u);  // the rig root and nine bones
}

TEST_F(RunPlayerModelShapeTest, LinkTargetsByTypeSideAndItemSlot) {
    RunPlayerModel* model = Dressed({});
    const BoneData& bones = model->Bone_Data();
    // The root is passed in as the fallback: types without a bone of their own, such as the base
    // body and None, must come back as this transform and not as null.
    engine::Transform* root = model->_transform();
    const auto name = [](engine::Transform* t) { return t->GetGameObject()->Name(); };
    struct Case {
        ECustomizeType type;
        bool right;
        std::string bone;
    };
    // The side flag matters for shoulders and bracelets. A hat asked for as right still goes to
    // the head, and a weapon asked for as left still goes to the right hand.
    for (const Case& c : std::vector<Case>{{ECustomizeType::Hair, false, "Bip001 Head"},
                                           {ECustomizeType::Hat, true, "Bip001 Head"},
                                           {ECustomizeType::Mask, false, "Bip001 Head"},
                                           {ECustomizeType::Armor, false, "Bip001 Spine1"},
                                           {ECustomizeType::Cape, false, "Bip001 Spine1"},
                                           {ECustomizeType::Shoulder, false, "Bip001 L UpperArm"},
                                           {ECustomizeType::Shoulder, true, "Bip001 R UpperArm"},
                                           {ECustomizeType::Bracelet, false, "Bip001 L Forearm"},
                                           {ECustomizeType::Bracelet, true, "Bip001 R Forearm"},
                                           {ECustomizeType::Belt, false, "Bip001 Pelvis"},
                                           {ECustomizeType::Weapon, false, "Bip001 R Hand"},
                                           {ECustomizeType::Shield, false, "Bip001 L Hand"},
                                           {ECustomizeType::BaseBody, false, "PlayerModel"},
                                           {ECustomizeType::None, false, "PlayerModel"}})
        EXPECT_EQ(name(bones.GetLinkTarget(c.type, root, c.right)), c.bone) << static_cast<int>(c.type);
    // Indexed by the item type number: 1 is the right hand, 2 the left hand, 3 the head and 4 the
    // spine. Type 0 and the numbers past 4 fall back to the root, so an unknown type still has a
    // place to hang.
    const std::vector<std::string> slots{"PlayerModel",   "Bip001 R Hand", "Bip001 L Hand", "Bip001 Head",
                                         "Bip001 Spine1", "PlayerModel",   "PlayerModel"};
    for (int type = 0; type <= 6; ++type)
        EXPECT_EQ(name(bones.GetLinkTarget(type, root)), slots[static_cast<std::size_t>(type)]) << type;
}

TEST_F(RunPlayerModelShapeTest, BodyHairAndShouldersLandOnTheirBones) {
    RunPlayerModel* model = Dressed({1001, 1002, 1008});
    // The base body is kept in a list of its own. It hangs from the model root and follows the rig
    // through its root bone and bone array, while hair and pads are parented to a bone and appear
    // in the linked list.
    ASSERT_EQ(model->ListAppliedParts().size(), 1u);
    const ShapePartsData& body = model->ListAppliedParts().front();
    EXPECT_EQ(body.renderer->GetTransform()->Parent(), model->_transform());
    ASSERT_TRUE(body.renderer->rootBone);
    EXPECT_EQ(body.renderer->rootBone.Get(), model->Bone_Data().transCenter.Get());
    // The bone array is rebuilt from names, and its order must match the one the mesh was made
    // with, as skinning refers to bones by index. Index 2 has to be this rig's head, not the
    // template's.
    ASSERT_EQ(body.renderer->bones.size(), 3u);
    EXPECT_EQ(body.renderer->bones[2].Get(), model->Bone_Data().transHead.Get());
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair@Bip001 Head", "Pad_L@Bip001 L UpperArm",
                                                             "Pad_R@Bip001 R UpperArm"}));
    // Each renderer got its own clone of the row's material.
    auto* hair =
        model->ListAppliedLinkedParts().front().objShape->GetComponentInChildren<engine::Renderer>(true);
    // Same colour but a different object: changing the clone on one character must not recolour
    // others that use the same row.
    EXPECT_EQ(hair->sharedMaterials().front()->color(), kHairColor);
    EXPECT_NE(hair->sharedMaterials().front(), assets.materials["Mat_Hair"]);
}

TEST_F(RunPlayerModelShapeTest, RightCopyNamingTheLeftOneGivesOnePad) {
    // The right copy's name equals the left one's here, so the template is requested once and a
    // single pad is made, on the left arm. Compare row 1008, whose two different names give a pad
    // on each side.
    RunPlayerModel* model = Dressed({1009});
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Pad_L@Bip001 L UpperArm"}));
    EXPECT_EQ(assets.RequestCount("T:Pad_L"), 1);
}

TEST_F(RunPlayerModelShapeTest, SharedMaterialIsRequestedOnceAndBothPartsWaitForIt) {
    // A name in the held set gets no answer until it is released, which lets a test stop a load
    // half way. The templates of both hair parts arrive at once here; the material they share does
    // not.
    assets.held.insert("Mat_Hair");
    RunPlayerModel* model = Dressed({1002, 1003});
    EXPECT_EQ(assets.RequestCount("M:Mat_Hair"), 1);
    // Neither part is shown without its material, and the request counts as pending until the
    // single answer arrives. That answer has to complete both parts, because no second request was
    // made for the second one.
    EXPECT_TRUE(model->ListAppliedLinkedParts().empty());
    EXPECT_TRUE(model->IsShapePending());
    assets.Release("Mat_Hair");
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair@Bip001 Head", "Hair_Long@Bip001 Head"}));
    // Templates are requested last to first.
    const std::vector<std::string> templates{assets.requests[0], assets.requests[1]};
    EXPECT_EQ(templates, (std::vector<std::string>{"T:Hair_Long", "T:Hair"}));
}

TEST_F(RunPlayerModelShapeTest, PartsWithoutRowsFoldersOrNames) {
    // No row: skipped. A "0" material: the part keeps its own colour.
    RunPlayerModel* model = Dressed({1006, 9999});
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Mask@Bip001 Head"}));
    // The name "0" means that there is no material to load, so it must not turn into a request
    // that nobody can answer.
    EXPECT_EQ(assets.RequestCount("M:0"), 0);
    // A weapon part has no outfit folder: its loader fails, so its request never completes and the
    // outfit worn stays.
    const std::vector<std::int32_t> weapon{1012, 1002};
    model->LoadShape(&weapon);
    // The hair in the same list could have loaded, but an outfit is put on as a whole. One part
    // that never completes keeps the rest back, and the mask stays on.
    EXPECT_TRUE(model->IsShapePending());
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Mask@Bip001 Head"}));
}

// A newer request forgets the older one's pending parts: a late answer for them neither shows them
// nor takes the newer outfit off.
TEST_F(RunPlayerModelShapeTest, NewerRequestReplacesAnOlderOneStillLoading) {
    RunPlayerModel* model = Dressed({1001});
    assets.held.insert("Hair");
    // Hair is held while the two pads of 1008 arrive at once, so this request stops with part of
    // its answers in hand. Those leftovers are what the rest of the test watches for.
    const std::vector<std::int32_t> slow{1002, 1008};
    model->LoadShape(&slow);
    EXPECT_TRUE(model->IsShapePending());
    const std::vector<std::int32_t> fast{1003};
    model->LoadShape(&fast);
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair_Long@Bip001 Head"}));
    // The new outfit names no body, so the body of the first outfit is taken off too: an outfit
    // replaces the old one and does not add to it.
    EXPECT_TRUE(model->ListAppliedParts().empty());
    // This answers a request that has been replaced. The long hair must stay, and the short hair
    // must not join it.
    assets.Release("Hair");
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair_Long@Bip001 Head"}));
    // The pads of the forgotten request, whose names had arrived, do not come back with the next one.
    const std::vector<std::int32_t> next{1002};
    model->LoadShape(&next);
    // Hair appears now because it was asked for again. A pad in this list would mean that parts of
    // the forgotten request had been kept and applied with this one.
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair@Bip001 Head"}));
}

TEST_F(RunPlayerModelShapeTest, FailedTemplateKeepsTheRequestPendingAndTheOutfitWorn) {
    RunPlayerModel* model = Dressed({1002});
    // Row 1008 needs a left and a right pad. Removing only the right template makes half of the
    // request fail, so a left pad showing up alone would reveal an outfit applied in part.
    assets.templates.erase("Pad_R");
    const std::vector<std::int32_t> broken{1008};
    model->LoadShape(&broken);
    EXPECT_TRUE(model->IsShapePending());
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair@Bip001 Head"}));
    // An empty list is not a way to undress: after it the hair is still worn.
    const std::vector<std::int32_t> none;
    model->LoadShape(&none);
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair@Bip001 Head"}));
}

TEST_F(RunPlayerModelShapeTest, ItemsSwapByTypeAndSurviveANewOutfit) {
    RunPlayerModel* model = Dressed({1002});
    model->LoadItem(Item(102));
    model->LoadItem(Item(103));  // a second helmet replaces the first
    model->LoadItem(Item(100));  // a sword keeps the helmet
    model->LoadItem(Item(101));
    // The second helmet has the same type as the first and takes its place before the sword and
    // shield are added, so it stands first in the list. The other two differ in type and are
    // appended in load order.
    EXPECT_EQ(ItemBones(*model), (std::vector<std::string>{"Helmet_Horned@Bip001 Head", "Sword@Bip001 R Hand",
                                                           "Shield@Bip001 L Hand"}));
    const std::vector<std::int32_t> outfit{1001, 1008};
    model->LoadShape(&outfit);
    // The hair is gone because the new outfit does not include it. The body of 1001 is absent from
    // this list because it is not a linked part, while the three items stay on through the change.
    EXPECT_EQ(LinkedBones(*model),
              (std::vector<std::string>{"Pad_L@Bip001 L UpperArm", "Pad_R@Bip001 R UpperArm"}));
    EXPECT_EQ(ItemBones(*model).size(), 3u);
    // Rows of type 0 or past the slots land on the root; missing rows request nothing.
    model->LoadItem(Item(107));
    // Passes an id that has no row instead of a row. It must add nothing, which is why the last
    // item checked next is still the one loaded just before it.
    model->LoadItem(999);
    EXPECT_EQ(ItemBones(*model).back(), "Odd@PlayerModel");
    EXPECT_EQ(assets.RequestCount("I:Helmet"), 1);
}

TEST_F(RunPlayerModelShapeTest, PendingItemIsRequestedOnceUntilCleared) {
    RunPlayerModel* model = Dressed({});
    assets.held.insert("Sword");
    model->LoadItem(Item(100));
    // The first request is still open, so asking again for the same item must not send a second
    // one; otherwise two swords could arrive for one hand.
    model->LoadItem(Item(100));
    EXPECT_EQ(assets.RequestCount("I:Sword"), 1);
    // Clearing also forgets the item that was on its way, so the next call is treated as new and
    // the count rises from 1 to 2. Passing false keeps the rig; passing true, further down, drops
    // the bones as well.
    model->ClearShape(false);
    model->LoadItem(Item(100));
    EXPECT_EQ(assets.RequestCount("I:Sword"), 2);
    EXPECT_TRUE(model->Bone_Data().objBone);  // a bare rig stays
    model->ClearShape(true);
    EXPECT_FALSE(model->Bone_Data().transHead);
}

TEST_F(RunPlayerModelShapeTest, DefaultStartItemWithoutAnItemList) {
    const std::vector<std::int32_t> parts{1002};
    // The item list is a null pointer here, which is the case that brings the default sword.
    // Nothing in the call names the item.
    RunPlayerModel* model = manager->CreateRunPlayerModel(5, false, 0, nullptr, &parts);
    EXPECT_EQ(ItemBones(*model), (std::vector<std::string>{"Sword@Bip001 R Hand"}));
}

TEST_F(RunPlayerModelShapeTest, NewRigKeepsPartsAndItemsOnTheSameBoneNames) {
    RunPlayerModel* model = Dressed({1001, 1002, 1008});
    model->LoadItem(Item(100));
    engine::Transform* oldHead = model->Bone_Data().transHead.Get();
    // Loads the same rig template again. The bone names are equal but the transforms are new, so
    // parts and items have to be moved over by name. The old head pointer is kept for comparison
    // alone and must not be followed after this.
    model->LoadBone(ModelAssets::Get().GetCharacterBone(0));
    EXPECT_NE(model->Bone_Data().transHead.Get(), oldHead);
    EXPECT_EQ(model->ListAppliedLinkedParts().front().transShape->Parent(),
              model->Bone_Data().transHead.Get());
    EXPECT_EQ(model->ListAppliedIngameItem().front().transShape->Parent(),
              model->Bone_Data().transRHand.Get());
    // The body does not hang from a bone, so moving children is not enough for it: its root bone
    // has to be looked up again in the new rig.
    EXPECT_EQ(model->ListAppliedParts().front().renderer->rootBone.Get(),
              model->Bone_Data().transCenter.Get());
    EXPECT_EQ(LinkedBones(*model), (std::vector<std::string>{"Hair@Bip001 Head", "Pad_L@Bip001 L UpperArm",
                                                             "Pad_R@Bip001 R UpperArm"}));
}

TEST_F(RunPlayerModelShapeTest, SwordEffectOnItsBoneForThisModelOnly) {
    RunPlayerModel* model = Dressed({});
    FakeView* view = View(42, {8, 1});
    model->SetPlayerInfo(42, view->_transform(), view->entity);
    const auto sword = Item(100);
    // Builds an effect row that differs from the others in its type alone. Type 4 is the one the
    // sword effect looks for; type 1 stands for a row that has nothing to do with it.
    const auto row = [](std::uint8_t type) {
        ref::CRefItemEffectGroup r{};
        r.ID = 4;
        r.Type = type;
        return Make(r);
    };
    const ref::FoundOf<ref::CRefItemEffectGroup> withShockWave =
        std::make_shared<const std::vector<ref::RowRef<ref::CRefItemEffectGroup>>>(
            std::vector<ref::RowRef<ref::CRefItemEffectGroup>>{row(1), row(4)});
    const ref::FoundOf<ref::CRefItemEffectGroup> withoutShockWave =
        std::make_shared<const std::vector<ref::RowRef<ref::CRefItemEffectGroup>>>(
            std::vector<ref::RowRef<ref::CRefItemEffectGroup>>{row(1)});
    // The matching value sits in the second entry, so the search has to go past the first one to
    // find it.
    sim::ItemEffectGroup shock{};
    shock.groupArray[0].type = sim::QItemTargetValueType::AttackDamage;
    shock.groupArray[1].type = sim::QItemTargetValueType::ShockWaveDamage;
    sim::ItemEffectGroup plain{};
    plain.groupArray[0].type = sim::QItemTargetValueType::HP;
    constexpr auto k34 = sim::QEffectTypes::PlayerItemEffect_ShockWave_Sword;

    model->ShowEffectAtParts(sword, shock, withShockWave);
    // Two conditions meet here: a row of type 4 and a shock wave value in the group. The old
    // effect is disabled before the new one is shown, so repeated calls do not stack effects on
    // the hand.
    ASSERT_EQ(neighbours.effects.size(), 2u);
    EXPECT_EQ(neighbours.effects[0].what, "disable");
    EXPECT_EQ(neighbours.effects[0].type, k34);
    EXPECT_EQ(neighbours.effects[0].entity, view->entity);  // not every player's effect
    EXPECT_EQ(neighbours.effects[1].what, "show");
    EXPECT_EQ(neighbours.effects[1].parent, "Bip001 R Hand");
    EXPECT_EQ(neighbours.effects[1].euler, (engine::Vector3{0, 90, -90}));

    neighbours.effects.clear();
    // Without a row of type 4 nothing is called, not even the disable, although the group does
    // hold a shock wave value.
    model->ShowEffectAtParts(sword, shock, withoutShockWave);
    EXPECT_TRUE(neighbours.effects.empty());

    // The reverse case: the row is there but the group has no shock wave value, so a running
    // effect is switched off and none is started. The rows decide whether the effect is touched,
    // the group whether it is shown.
    model->ShowEffectAtParts(sword, plain, withShockWave);
    ASSERT_EQ(neighbours.effects.size(), 1u);
    EXPECT_EQ(neighbours.effects[0].what, "disable");
    EXPECT_EQ(neighbours.effects[0].entity, view->entity);
}

TEST_F(RunPlayerModelShapeTest, OverlayCoversRenderersOfAModelDressedWhileHidden) {
    RunPlayerModel* model = Dressed({1001, 1002});
    model->LoadItem(Item(100));
    // Parts are added while the model is inactive, so a search for renderers that skips inactive
    // objects would find nothing to cover.
    EXPECT_FALSE(model->_activeSelf());
    // The body and the hair; the shadow has none.
    EXPECT_EQ(model->HitMaterials().size(), 2u);
    const std::vector<std::int32_t> again{1002};
    model->LoadShape(&again);
    // The sword keeps one overlay, not one per outfit.
    auto* sword =
        model->ListAppliedIngameItem().front().objShape->GetComponentInChildren<engine::Renderer>(true);
    // One material is the sword's own and the other is the overlay; an extra overlay for the
    // second outfit would make three.
    EXPECT_EQ(sword->sharedMaterials().size(), 2u);
    // The total is again two but for other reasons: the body left with the old outfit, and the
    // hair and the sword are now the ones covered.
    EXPECT_EQ(model->HitMaterials().size(), 2u);
}

TEST_F(RunPlayerModelShapeTest, MonsterBringsItsSkeletonControllerAndParticles) {
    auto monsterController = std::make_shared<engine::AnimatorController>("SlimeController");
    monsterController->AddState("Bounce");
    // Death is started through this trigger, so the controller must declare it for the call near
    // the end to have a parameter to set.
    monsterController->AddParameter("Die", engine::AnimatorControllerParameterType::Trigger);
    auto source =
        std::make_shared<engine::Template>("Test/Slime", [monsterController](engine::GameObject& root) {
            // The template carries its own animator and a bone with the rig's head name, so one
            // object serves as both skeleton and visible body. The sparks are a separate child
            // because death hides them by object.
            root.AddComponent<engine::Animator>()->runtimeAnimatorController(monsterController);
            engine::GameObject* head = engine::GameObject::Create("Bip001 Head");
            head->GetTransform()->SetParent(root.GetTransform(), false);
            auto* body = head->AddComponent<engine::MeshRenderer>();
            body->mesh.type = engine::PrimitiveType::Sphere;
            engine::GameObject* sparks = engine::GameObject::Create("Sparks");
            sparks->GetTransform()->SetParent(root.GetTransform(), false);
            sparks->AddComponent<engine::ParticleSystem>();
            sparks->AddComponent<engine::ParticleSystemRenderer>();
        });
    assets.templates["Slime"] = std::make_shared<CodeModelTemplate>(source);
    RunPlayerModel* monster = manager->CreateMonsterModel(900, true, 1);
    ASSERT_NE(monster, nullptr);
    EXPECT_FALSE(monster->_activeSelf());
    EXPECT_EQ(Bare(monster->Bone_Data().objBone->Name()), "Slime");
    EXPECT_EQ(monster->Bone_Data().transHead->GetGameObject()->Name(), "Bip001 Head");
    // The model does not use the template's controller directly but wraps it in an override
    // controller, and the wrapped one must still be the very object the template supplied.
    const auto* override = dynamic_cast<const engine::AnimatorOverrideController*>(
        monster->GetAnimator()->runtimeAnimatorController().get());
    ASSERT_NE(override, nullptr);
    EXPECT_EQ(override->runtimeAnimatorController(), monsterController);
    // Listed although the monster was made hidden, so that death can hide them.
    ASSERT_EQ(monster->ListAliveParticles().size(), 1u);
    // The sphere on the head is the one renderer that gets an overlay. The particle renderer is
    // left out, otherwise the count would be 2.
    EXPECT_EQ(monster->HitMaterials().size(), 1u);
    monster->SetActive(true);
    monster->SetAniTrigger(sim::QAnimationState::Die);
    // Checks the object's own flag, not whether it is visible in the scene, so the result comes
    // from the death trigger and not from a hidden parent.
    EXPECT_FALSE(monster->ListAliveParticles().front()->ActiveSelf());
    // A monster id without a row: a model without a template.
    RunPlayerModel* unknown = manager->CreateMonsterModel(901, true, 77);
    // A missing row still gives a usable model object, so callers need not handle null here, but
    // it has no skeleton and its bone reference must be tested before use.
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->Bone_Data().objBone);
}

TEST_F(RunPlayerModelShapeTest, DestroyedModelIgnoresLateAnswers) {
    assets.held.insert("Hair");
    RunPlayerModel* model = Dressed({1002});
    model->SetDestroy();
    // The step lets the destruction take place first, so the answer below arrives when the model
    // is really gone and not merely marked for removal.
    driver.Step();
    assets.Release("Hair");  // must not touch the freed model
    // A late answer could also leave a copy of the hair in the scene with no owner. Such a copy
    // would have no parent, so looking through the scene's root objects is enough to find it.
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene()->GetRootGameObjects())
        EXPECT_EQ(root->Name().find("Hair"), std::string::npos);
}

}  // namespace
}  // namespace client::model_test
