/*
 * Checks the easing curves at known points, then flies currency icons through the effect panel in
 * simulated time. The fixture starts a flight with Fly, the driver advances the clock, and the two
 * callbacks append the currency number they receive to completes and moveEnds. A test reads these
 * lists, the icon pools and the recorded sound between time steps, so the chosen durations decide
 * what must have happened by then. The last test also draws the frame and looks for the icon's
 * colour.
 */
#include "client/screens/PanelEffectDirection.h"

#include "client/screens/LobbyMenuAudio.h"
#include "tests/client/screens/menus/draw/MenuDrawFixture.h"

namespace client::test {
namespace {

using Type = CommonDefine::EffectDirectionType;

// The loop walks the enum by number, so EaseOutInBounce has to stay its last value for new curves
// to be covered. The third argument is the begin and the fourth the change, not the end: 10 and 5
// give 10 at time 0 and 15 at time 1.
TEST(EaseValueTest, EveryCurveRunsFromItsBeginToItsEndAndKnownPointsHold) {
    for (int e = 0; e <= static_cast<int>(Ease::EaseOutInBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0, 10, 5), 10, 1e-4);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1, 10, 5), 15, 1e-4);
    }
    // Some points worked out: EaseInOutCubic at 0.25 is 4 * 0.25^3 = 0.0625. EaseOutInQuad at 0.25
    // is half of EaseOutQuad at 0.5, so 0.75 / 2 = 0.375. EaseInBounce at 0.5 mirrors
    // EaseOutBounce, 1 - 0.765625 = 0.234375. EaseInBack dips below its begin first, hence the
    // negative value.
    const std::tuple<Ease, float, float> points[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::EaseInQuad, 0.5f, 0.25f},
        {Ease::EaseOutQuad, 0.5f, 0.75f},
        {Ease::EaseInOutCubic, 0.25f, 0.0625f},
        {Ease::EaseOutCubic, 0.5f, 0.875f},
        {Ease::EaseInQuint, 0.5f, 0.03125f},
        {Ease::EaseInOutQuad, 0.5f, 0.5f},
        {Ease::EaseOutInQuad, 0.25f, 0.375f},
        {Ease::EaseInSine, 0.5f, 0.29289f},
        {Ease::EaseInExpo, 0.5f, 0.03125f},
        {Ease::EaseInCirc, 0.6f, 0.2f},
        {Ease::EaseInBack, 0.5f, -0.0876975f},
        {Ease::EaseOutBounce, 0.5f, 0.765625f},
        {Ease::EaseInBounce, 0.5f, 0.234375f},
    };
    for (const auto& [ease, t, value] : points)
        EXPECT_NEAR(EaseValue(ease, t, 0, 1), value, 1e-4) << static_cast<int>(ease) << " at " << t;
    // EaseOutQuad is 0.75 at half time, so 100 + 0.75 * -50 = 62.5; a negative change runs
    // downwards.
    EXPECT_NEAR(EaseValue(Ease::EaseOutQuad, 0.5f, 100, -50), 62.5f, 1e-3)
        << "begin and change scale the curve";
}

// Stands in for the lobby audio. The first currency sound sets playing and nothing here clears it,
// so from then on the panel is told that the sound is still running, whichever type it asks about.
class RecordingFlyAudio final : public ILobbyMenuAudio {
public:
    bool playing = false;
    int plays = 0;
    void PlaySound(CommonDefine::UISoundType type, bool) override {
        if (type == CommonDefine::UISoundType::EffectMoveCurrency) ++plays, playing = true;
    }
    bool IsPlayingSound(CommonDefine::UISoundType) const override { return playing; }
};

class PanelEffectDirectionTest : public MenuDrawTest {
protected:
    void SetUp() override {
        MenuDrawTest::SetUp();
        // The panel's sounds go to a member of this fixture through a plain pointer, so TearDown
        // has to take it out again before the member is destroyed.
        ILobbyMenuAudio::Set(&audio);
        effect = PrefabManager::GetPrefab<PanelEffectDirection>(PanelEffectDirection::kName);
        ASSERT_NE(effect, nullptr);
        targetObject = engine::GameObject::Create("Counter");
    }
    void TearDown() override {
        ILobbyMenuAudio::Set(nullptr);
        MenuDrawTest::TearDown();
    }
    // Pool entries stay in the list after use; the IsUseEffect flag tells which of them are in
    // flight.
    int Flying(const std::vector<PanelEffectDirection::InfoPtr>& pool) const {
        int n = 0;
        for (const auto& info : pool)
            n += info->IsUseEffect ? 1 : 0;
        return n;
    }
    // The callbacks capture the fixture and append to its lists, so the order of entries is the
    // order in which the panel called back.
    void Fly(Type type, int count, float time = 0.5f) {
        effect->ShowEffectDirection(
            static_cast<int>(type), targetObject->GetTransform(), {-0.5f, -0.3f, 0}, {0.5f, 0.3f, 0},
            [this](int t) { completes.push_back(t); }, time, [this](int t) { moveEnds.push_back(t); }, count);
    }

    RecordingFlyAudio audio;
    PanelEffectDirection* effect = nullptr;
    engine::GameObject* targetObject = nullptr;
    std::vector<int> completes, moveEnds;
};

TEST_F(PanelEffectDirectionTest, TheIconCountFollowsTheRequestWithinThePool) {
    // Pairs of requested and flying icons: 3 and 9 are taken as they are, while 0, a negative
    // number and 11 all end at 10.
    const std::pair<int, int> cases[] = {{0, 10}, {-2, 10}, {10, 10}, {11, 10}, {3, 3}, {9, 9}};
    for (const auto& [asked, flying] : cases) {
        SCOPED_TRACE(asked);
        effect->HideEffect();
        Fly(Type::Gold, asked);
        // 0.3 s is shorter than the 0.5 s flight, so the icons are counted before one can land.
        driver.RunFor(0.3);
        EXPECT_EQ(Flying(effect->m_listGoldEffects), flying);
    }
    EXPECT_EQ(effect->m_listGoldEffects.size(), 10u) << "the pool only grows to what was flown";
}

TEST_F(PanelEffectDirectionTest, CompleteFiresAtTheFirstLandingAndMoveEndOncePerIcon) {
    Fly(Type::Diamond, 4, 0.5f);
    // The first landing falls between 0.55 s and 0.75 s, a little later than the 0.5 s flight time
    // alone.
    driver.RunFor(0.55);
    EXPECT_TRUE(completes.empty()) << "not before the first icon lands";
    driver.RunFor(0.2);
    EXPECT_EQ(completes, (std::vector<int>{2}));
    driver.RunFor(2.5);
    EXPECT_EQ(completes, (std::vector<int>{2}));
    // The parentheses matter: vector(4, 2) is four times the value 2, one per icon, whereas braces
    // would give the two values 4 and 2.
    EXPECT_EQ(moveEnds, (std::vector<int>(4, 2)));
    EXPECT_EQ(audio.plays, 1) << "icons that start while the sound plays do not restart it";
    EXPECT_FALSE(effect->GetGameObject()->ActiveSelf()) << "hidden once every icon is done";
}

TEST_F(PanelEffectDirectionTest, ALostTargetCancelsTheFlightWithoutCallbacks) {
    Fly(Type::Gold, 3, 1.0f);
    driver.RunFor(0.3);
    targetObject->SetActive(false);
    driver.Step();
    EXPECT_FALSE(effect->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Flying(effect->m_listGoldEffects), 0);
    // Runs well past the moment the 1 s flights would have landed, so that a late callback would
    // be caught.
    driver.RunFor(2.0);
    EXPECT_TRUE(completes.empty());
    EXPECT_TRUE(moveEnds.empty());
}

TEST_F(PanelEffectDirectionTest, ASecondCallRestartsItsCurrencyWhileAnotherFliesAlongside) {
    Fly(Type::Gold, 2, 1.0f);
    Fly(Type::Crown, 2, 1.0f);
    driver.RunFor(0.6);
    // The gold starts over at 0.6 s. At 1.2 s the crowns (4) are past their 1 s flight, while the
    // new gold flight is 0.6 s old; at 1.8 s it is 1.2 s old and has reported its 1. Had the first
    // gold flight gone on, its 1 would already be there at 1.2 s.
    Fly(Type::Gold, 2, 1.0f);
    driver.RunFor(0.6);
    EXPECT_EQ(completes, (std::vector<int>{4})) << "the crowns landed; the restarted gold has not yet";
    driver.RunFor(0.6);
    EXPECT_EQ(completes, (std::vector<int>{4, 1}));
}

TEST_F(PanelEffectDirectionTest, WithoutAFlightTimeIconsLandOneFrameAfterTheirStart) {
    Fly(Type::Trophy, 1, 0);
    driver.RunFor(0.1);
    // The callback count is taken before the two frames, so the check is about what those frames
    // add.
    const auto before = moveEnds.size();
    driver.StepFrames(2);
    EXPECT_EQ(moveEnds.size(), before + 1);
    EXPECT_TRUE(effect->m_listTrophyffects[0]->IsMoveEnd);
}

TEST_F(PanelEffectDirectionTest, FlyingIconsAreDrawnOnTheirWayAndTheLandingAtTheDestination) {
    Fly(Type::Gold, 1, 2.0f);
    driver.RunFor(0.5);
    Draw();
    engine::Transform* move = effect->m_listGoldEffects[0]->EffectMove.Get();
    ASSERT_TRUE(move->GetGameObject()->ActiveInHierarchy());
    // The trail shows around the icon that rides on it.
    EXPECT_TRUE(Near(At(move->GetGameObject(), 11, 0), engine::Color(1.0f, 0.8f, 0.1f, 1)))
        << Describe(At(move->GetGameObject(), 11, 0));
    // 2.5 s in total is past the 2 s flight, so the landing effect is now the one on show.
    driver.RunFor(2.0);
    Draw();
    engine::Transform* end = effect->m_listGoldEffects[0]->EffectEnd.Get();
    ASSERT_TRUE(end->GetGameObject()->ActiveInHierarchy());
    EXPECT_TRUE(Near(At(end->GetGameObject(), 15, 0), engine::Color(1.0f, 0.8f, 0.1f, 1)))
        << Describe(At(end->GetGameObject(), 15, 0));
}

}  // namespace
}  // namespace client::test
