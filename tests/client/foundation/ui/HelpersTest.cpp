/*
 * Tests the helpers behind the UI one by one: material blend modes, a stopwatch on real time,
 * relayed animation events, a 3D sound, transform searches and legacy animation calls. Each test
 * builds the few objects it needs and compares results with fixed values. Two of them change
 * shared state, the time scale and the audio sink, and put it back before they end, because other
 * tests use the same state.
 */
#include <gtest/gtest.h>

#include "client/foundation/ui/AniUtility.h"
#include "client/foundation/ui/EffectComponents.h"
#include "client/foundation/ui/IgnoreTimeScaleTimer.h"
#include "client/foundation/ui/MaterialUtility.h"
#include "client/foundation/ui/TransformUtility.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;

class HelpersTest : public ::testing::Test, public test::PopupFixture {};

// Each mode sets the tag, keywords, blend factors, depth write and queue of a material together.
// The test also covers a mode outside the table and a shader that lacks the properties.
TEST_F(HelpersTest, TheBlendModeTable) {
    using engine::ShaderPropertyType;
    // Declares the four properties that the helper writes, because a property the shader does not
    // declare is not written.
    const auto standard = std::make_shared<engine::Shader>(
        "Standard",
        std::vector<engine::Shader::Property>{{"_SrcBlend", ShaderPropertyType::Float},
                                              {"_DstBlend", ShaderPropertyType::Float},
                                              {"_ZWrite", ShaderPropertyType::Float},
                                              {"_Surface", ShaderPropertyType::Float}},
        true, false, true);
    struct Case {
        int mode;
        const char* renderType;
        const char* keyword;
        int src, dst, zWrite;
        float surface;
    };
    // Modes 2 and 3 share the tag, the destination factor and the depth write, so only the
    // keyword, the source factor and _Surface tell them apart.
    const Case cases[] = {
        {0, "", "", 1, 0, 1, 0},
        {1, "TransparentCutout", "_ALPHATEST_ON", 1, 0, 1, 0},
        {2, "Transparent", "_ALPHABLEND_ON", 5, 10, 0, 0},
        {3, "Transparent", "_ALPHAPREMULTIPLY_ON", 1, 10, 1, 1},
    };
    for (const Case& c : cases) {
        engine::Material m(standard);
        m.EnableKeyword("_ALPHATEST_ON");  // left over from an earlier mode
        // The queue is the caller's, not the table's: adding the mode gives each row another
        // number, such as 2452 for mode 2, so a fixed queue would fail.
        MaterialUtility::SetupMaterialWithBlendMode(&m, static_cast<MaterialUtility::BlendMode>(c.mode),
                                                    2450 + c.mode);
        EXPECT_EQ(m.renderQueue, 2450 + c.mode);
        EXPECT_EQ(m.GetTag("RenderType"), c.renderType) << c.mode;
        // Checks all three keywords in each row, so a keyword left on from an earlier mode is
        // caught as well as a missing one.
        for (const char* k : {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"})
            EXPECT_EQ(m.IsKeywordEnabled(k), std::string(k) == c.keyword) << c.mode << " " << k;
        EXPECT_EQ(m.GetInt("_SrcBlend"), c.src) << c.mode;
        EXPECT_EQ(m.GetInt("_DstBlend"), c.dst) << c.mode;
        EXPECT_EQ(m.GetInt("_ZWrite"), c.zWrite) << c.mode;
        EXPECT_EQ(m.GetFloat("_Surface"), c.surface) << c.mode;
    }
    engine::Material odd(standard);
    odd.SetOverrideTag("RenderType", "Keep");
    odd.EnableKeyword("_ALPHABLEND_ON");
    odd.SetInt("_SrcBlend", 9);
    // Mode 7 is not in the table. The tag and keyword stay as they were, but the source factor
    // does not: the 9 set above becomes 0. An unknown mode is therefore not the same as no call.
    MaterialUtility::SetupMaterialWithBlendMode(&odd, static_cast<MaterialUtility::BlendMode>(7), 3000);
    EXPECT_EQ(odd.GetTag("RenderType"), "Keep");
    EXPECT_TRUE(odd.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(odd.GetInt("_SrcBlend"), 0);
    engine::Material bare(engine::Shader::Find("Unlit"));
    MaterialUtility::SetupMaterialWithBlendMode(&bare, MaterialUtility::BlendMode::Fade, 3000);
    EXPECT_EQ(bare.GetInt("_SrcBlend"), 0) << "a property the shader lacks is not written";
}

// With the time scale at 0, scaled time stands still, so whatever the timer counts is real time.
// It should count 3 s before the pause and 2 s after it, and leave out the 10 s between.
TEST_F(HelpersTest, TheStopwatchIgnoresTheTimeScaleAndItsPauses) {
    auto* timer = engine::GameObject::Create("Timer")->AddComponent<IgnoreTimeScaleTimer>();
    engine::Time::SetTimeScale(0);
    EXPECT_FALSE(timer->IsPlaying());
    EXPECT_EQ(timer->time(), 0);
    driver.Step();  // real time starts above 0
    timer->Play();
    driver.RunFor(3);
    timer->Pause();
    driver.RunFor(10);
    timer->Resume();
    // If each resume took off the pause again, the total would be wrong by about 10 s.
    timer->Resume();  // a second resume adds nothing
    driver.RunFor(2);
    EXPECT_NEAR(timer->time(), 5.0f, 0.02f);
    timer->Stop();
    EXPECT_EQ(timer->time(), 0);
    // The time scale is static and outlives this test, so it is set back to 1. The checks above do
    // not end the test when they fail, so this line is still reached.
    engine::Time::SetTimeScale(1);
}

// Keeps the names of the messages it gets, in order, and reports each as handled. The payload is
// ignored.
class Receiver final : public engine::Behaviour {
public:
    std::vector<std::string> got;
    bool OnMessage(std::string_view name, const std::any&) override {
        got.emplace_back(name);
        return true;
    }
};

// The event number is an index into m_Functions. Of the five events only 0 and 2 arrive: entry 1
// relays nothing, and 5 and -1 lie outside the list and are ignored.
TEST_F(HelpersTest, AnimationEventsRelayNamedMessages) {
    GameObject* target = engine::GameObject::Create("Target");
    auto* receiver = target->AddComponent<Receiver>();
    auto* relay = engine::GameObject::Create("Effect")->AddComponent<AnimationEventFunction>();
    relay->m_Target = target;
    relay->m_Functions = {"OnHit", "", "OnEnd"};
    relay->DoEvent(0);
    relay->DoEvent(1);
    relay->DoEvent(5);
    relay->DoEvent(-1);
    // The same call made by message name, with the index as its payload, so the component has to
    // accept both routes.
    relay->GetGameObject()->SendMessage("DoEvent", 2);
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"OnHit", "OnEnd"}));
}

// A sink whose volume can be absent: an empty optional stands for no known effect volume, which
// the sound treats as 1.
class VolumeAudio final : public IAudioSink {
public:
    std::optional<float> volume;
    std::optional<float> EffectVolume() const override { return volume; }
};

// Playing starts on each enabling and stops on disabling, and the volume is read at the moment of
// enabling. The sound runs for 0.5 s of its 1 s before it is switched off, so a resumed clip could
// be told from a restarted one.
TEST_F(HelpersTest, A3DSoundPlaysOnEveryEnablingAtTheEffectVolume) {
    VolumeAudio audioVolume;
    ClientSeams::SetAudio(&audioVolume);
    GameObject* go = engine::GameObject::Create("Sound");
    go->SetActive(false);
    auto* source = go->AddComponent<engine::AudioSource>();
    // Leaves the starting to AudioObject3D, so that isPlaying() shows its work and not the
    // source's own.
    source->playOnAwake = false;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "Boom";
    clip->length = 1.0f;
    source->clip = clip;
    auto* object = go->AddComponent<AudioObject3D>();
    object->m_3DAudioSource = source;
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 1.0f) << "no audio manager: full volume";
    driver.RunFor(0.5);
    audioVolume.volume = 0.25f;
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.05f) << "from the start";
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);
    // Longer than the 1 s clip, so a looping source would still be playing here.
    driver.RunFor(1.2);
    EXPECT_FALSE(source->isPlaying());
    // The sink in use is a local of this test and is about to go out of scope, so the fixture's
    // own sink is installed again.
    ClientSeams::SetAudio(&audio);
}

// The tree is Top with the children Alpha and Gamma, and beta below Alpha. Alpha and beta both
// carry the tag B, which lets the test separate "first match" from "all matches".
TEST_F(HelpersTest, TransformSearchesAndReparenting) {
    GameObject* top = engine::GameObject::Create("Top");
    GameObject* a = ui::build::Child(*top, "Alpha");
    GameObject* b = ui::build::Child(*a, "beta");
    GameObject* c = ui::build::Child(*top, "Gamma");
    b->SetTag("B");
    c->SetTag("A");
    a->SetTag("B");
    std::vector<std::string> tags{"A", "B"};
    std::vector<engine::Transform*> found;
    // Each tag is used up by its first match. Going down the tree, Alpha takes B, beta finds B
    // already gone and Gamma takes A. The result follows the tree and not the order of the tags,
    // and the caller's list of tags ends up empty.
    TransformUtility::FindChildByTags(top->GetTransform(), tags, found);
    EXPECT_EQ(found, (std::vector<engine::Transform*>{a->GetTransform(), c->GetTransform()}));
    EXPECT_TRUE(tags.empty());
    EXPECT_EQ(TransformUtility::FindChildsByTag(top->GetTransform(), "B"),
              (std::vector<engine::Transform*>{a->GetTransform(), b->GetTransform()}));
    EXPECT_EQ(TransformUtility::FindChildByTag(top->GetTransform(), ""), nullptr);
    // The last argument picks the comparison. 1 and -1 ignore case, 2 accepts part of a name and 0
    // respects case, so "beta" is found and "Beta" is not. The search goes below the direct
    // children.
    EXPECT_EQ(TransformUtility::FindChildByName(top->GetTransform(), "BETA", 1), b->GetTransform());
    EXPECT_EQ(TransformUtility::FindChildByName(top->GetTransform(), "ALPHA", -1), a->GetTransform());
    EXPECT_EQ(TransformUtility::FindChildByName(top->GetTransform(), "amm", 2), c->GetTransform());
    EXPECT_EQ(TransformUtility::FindChildByName(top->GetTransform(), "beta", 0), b->GetTransform());
    EXPECT_EQ(TransformUtility::FindChildByName(top->GetTransform(), "Beta", 0), nullptr);
    EXPECT_EQ(TransformUtility::FindChildByName(top->GetTransform(), "", 0), top->GetTransform());

    GameObject* item = engine::GameObject::Create("Item");
    item->SetLayer(5);
    item->GetTransform()->SetLocalPosition({3, 4, 5});
    // With false the item gives up its local position and takes the parent's layer, going from 5
    // to 0. With true, further down, the local position is kept.
    TransformUtility::ChangeParent(item->GetTransform(), top->GetTransform(), false);
    EXPECT_EQ(item->GetTransform()->Parent(), top->GetTransform());
    EXPECT_EQ(item->GetTransform()->LocalPosition(), engine::Vector3::Zero());
    EXPECT_EQ(item->Layer(), 0);
    // A layer unlike Top's on an object already in the tree. If ChangeParent() wrote layers from
    // the parent downwards, this 3 would be lost.
    b->SetLayer(3);
    GameObject* kept = engine::GameObject::Create("Kept");
    kept->GetTransform()->SetLocalPosition({1, 2, 3});
    TransformUtility::ChangeParent(kept->GetTransform(), top->GetTransform(), true);
    EXPECT_EQ(kept->GetTransform()->LocalPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(b->Layer(), 3) << "same layers: nothing is re-layered";
}

// SafePlay() returns the length of the clip it starts, so the lengths 2.0 and 0.5 also tell which
// clip was chosen. A missing name falls back to the default clip.
TEST_F(HelpersTest, LegacyAnimationForms) {
    GameObject* go = engine::GameObject::Create("Animated");
    auto* anim = go->AddComponent<engine::Animation>();
    anim->playAutomatically = false;
    for (const auto& [name, length] : {std::pair{"Idle", 2.0f}, std::pair{"Open", 0.5f}}) {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = name;
        clip->length = length;
        anim->AddClip(clip, name);
    }
    anim->clip = anim->GetClip("Idle");
    EXPECT_FLOAT_EQ(AniUtility::SafePlay(anim, "Missing"), 2.0f) << "the default clip from its start";
    EXPECT_TRUE(anim->IsPlaying("Idle"));
    EXPECT_EQ(AniUtility::GetPlayingAniClipName(anim), "Idle");
    EXPECT_FLOAT_EQ(AniUtility::SafePlay(anim, "Open"), 0.5f);
    EXPECT_EQ(AniUtility::GetPlayingAniClipName(anim), "Open");
    // False plays the clip backwards: the speed is -1 and the time starts just below the clip's
    // end at 2.0.
    AniUtility::SetPlay(anim, "Idle", false);
    EXPECT_FLOAT_EQ(anim->GetState("Idle")->time, 1.98f);
    EXPECT_FLOAT_EQ(anim->GetState("Idle")->speed, -1.0f);
    EXPECT_TRUE(anim->IsPlaying("Idle"));
    AniUtility::SafeStop(anim);
    EXPECT_EQ(AniUtility::GetPlayingAniClipName(anim), "");
    // A null animation is accepted: there is nothing to play, so the length is 0 and no clip name
    // comes back.
    EXPECT_EQ(AniUtility::SafePlay(static_cast<engine::Animation*>(nullptr), "Idle"), 0);
    EXPECT_EQ(AniUtility::GetPlayingAniClipName(nullptr), "");
}

}  // namespace
}  // namespace client
