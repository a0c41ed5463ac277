// The round scene's components: the ready zone's outline fitted to its box (also turned about the
// vertical axis) with the tiled line material, the start line's clips, the result stage's lookups
// and the line path, and the round state's calls that reach the result stage.
#include <gtest/gtest.h>

#include "client/flow/RoundManager.h"
#include "client/presentation/ObjectLineRenderer.h"
#include "client/presentation/ObjectStartLine.h"
#include "client/presentation/ReadyObject.h"
#include "client/presentation/RoundResultStage.h"
#include "client/presentation/WorldViewSource.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Shader.h"

namespace client {
namespace {

using engine::Vector3;
using lockstep::FP;

// Compares component by component, so a failure names the axis that is off. The checks are
// non-fatal, so one call can report several axes and the test goes on. The default tolerance of
// 0.001 leaves room for fixed point and rotation rounding.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The shader is a function static, built on the first call and shared from then on, while the
// material is new on every call. Two materials made here can therefore be told apart by pointer
// even when their tiling is the same, which the pass and fail check on the result cells relies on.
std::shared_ptr<engine::Material> TiledMaterial(float tilingY) {
    static const auto shader = std::make_shared<const engine::Shader>(
        "Line", std::vector<engine::Shader::Property>{{"_Tiling", engine::ShaderPropertyType::Vector}}, false,
        true, false);
    auto material = std::make_shared<engine::Material>(shader);
    material->SetVector("_Tiling", {1, tilingY, 0, 0});
    return material;
}

class ReadyZoneTest : public ::testing::Test {
protected:
    // A zone at `at` with a box of half extents (2, 1, 3) offset by (0, 1, 0), and its twelve pieces
    // and eight corners; `withTopLine` false leaves the first top line out.
    ReadyObject* MakeZone(Vector3 at, float yaw, bool withTopLine = true, int pointCount = 8) {
        // The object stays inactive while its box, line groups and corners are filled in, so the
        // zone is not started with empty lists. Activating it and stepping one frame at the end is
        // what fits the outline, so the returned zone is already laid out.
        auto* go = engine::GameObject::Create("ReadyZone");
        go->SetActive(false);
        go->GetTransform()->SetPosition(at);
        go->GetTransform()->SetEulerAngles({0, yaw, 0});
        auto* box = go->AddComponent<EntityPrototypeBox>();
        box->PositionOffset = {FP::FromInt(0), FP::FromInt(1), FP::FromInt(0)};
        box->Extents = {FP::FromInt(2), FP::FromInt(1), FP::FromInt(3)};
        auto* zone = go->AddComponent<ReadyObject>();
        // A piece starts thin in x and z (0.1) with a y scale of 1, so after fitting its y scale
        // reads directly as a length. It has no parent, so that local scale is also its scale in
        // the world.
        const auto piece = [&](float tiling) {
            auto* p = engine::GameObject::Create("Piece");
            p->GetTransform()->SetLocalScale({0.1f, 1, 0.1f});
            auto* r = p->AddComponent<engine::MeshRenderer>();
            r->sharedMaterial(TiledMaterial(tiling));
            return engine::Ref<engine::Renderer>(r);
        };
        for (auto* group : {&zone->m_TopLines, &zone->m_BottomLines, &zone->m_TopSideLines,
                            &zone->m_BottomSideLines, &zone->m_LeftLines, &zone->m_RightLines})
            *group = {piece(0.25f), piece(0.25f)};
        // Cleared after the groups are filled, so the group still has two entries and passes as
        // the right size; just its first entry is null.
        if (!withTopLine) zone->m_TopLines[0] = nullptr;
        for (int i = 0; i < pointCount; ++i)
            zone->m_Points.emplace_back(engine::GameObject::Create("Corner"));
        go->SetActive(true);
        driver.Step(1.0f / 60);  // the scene starts: the zone is fitted
        return zone;
    }
    static Vector3 At(const engine::Ref<engine::Renderer>& r) { return r->GetTransform()->Position(); }
    static float Length(const engine::Ref<engine::Renderer>& r) { return r->GetTransform()->LocalScale().y; }
    // Reads through material() rather than the shared material that was assigned, since the tiling
    // under test is the one the renderer ends up with.
    static float TilingY(const engine::Ref<engine::Renderer>& r) {
        return r->material()->GetVector("_Tiling").y;
    }

    engine::HeadlessDriver driver;
};

TEST_F(ReadyZoneTest, CornersAndPiecesSpanTheBoxAndTheMaterialTilesWithTheLength) {
    // The box centre is the position plus the offset, (10, 1, 20). Adding and subtracting the half
    // extents (2, 1, 3) gives the ranges below. In the corner index, bit 0 picks the low x side,
    // bit 1 the high z side and bit 2 the bottom: corner 6 is high x, high z, bottom, which is
    // (12, 0, 23).
    ReadyObject* zone = MakeZone({10, 0, 20}, 0);
    // The box spans x 8..12, y 0..2, z 17..23.
    const Vector3 corners[8] = {{12, 2, 17}, {8, 2, 17}, {12, 2, 23}, {8, 2, 23},
                                {12, 0, 17}, {8, 0, 17}, {12, 0, 23}, {8, 0, 23}};
    for (int i = 0; i < 8; ++i)
        ExpectNear(zone->m_Points[i]->GetTransform()->Position(), corners[i]);
    struct Case {
        const std::vector<engine::Ref<engine::Renderer>>* group;
        Vector3 first, second;
        float length;
    };
    // A piece is placed at one end of its edge, not at the middle, so the expected positions are
    // corners of the box. Side lines run along x (12 - 8 = 4), top and bottom lines along z (23 -
    // 17 = 6), and left and right lines rise from the bottom corners by the height, 2.
    const Case cases[] = {
        {&zone->m_TopSideLines, {12, 2, 17}, {12, 2, 23}, 4},
        {&zone->m_BottomSideLines, {12, 0, 17}, {12, 0, 23}, 4},
        {&zone->m_TopLines, {12, 2, 17}, {8, 2, 17}, 6},
        {&zone->m_BottomLines, {12, 0, 17}, {8, 0, 17}, 6},
        {&zone->m_LeftLines, {12, 0, 17}, {8, 0, 17}, 2},
        {&zone->m_RightLines, {12, 0, 23}, {8, 0, 23}, 2},
    };
    for (const Case& c : cases) {
        ExpectNear(At((*c.group)[0]), c.first);
        ExpectNear(At((*c.group)[1]), c.second);
        EXPECT_FLOAT_EQ(Length((*c.group)[0]), c.length);
        EXPECT_FLOAT_EQ((*c.group)[1]->GetTransform()->LocalScale().x, 0.1f) << "only y is stretched";
        // With the first top line's tiling of 0.25, a length of 4 gives 1, a length of 6 gives 1.5
        // and a height of 2 gives 0.5, so the pattern keeps its density whatever the length.
        EXPECT_FLOAT_EQ(TilingY((*c.group)[0]), c.length * 0.25f)
            << "length / 1 x the first top line's tiling";
    }
    EXPECT_FLOAT_EQ(zone->m_DefaultMatTilingY, 0.25f);
}

TEST_F(ReadyZoneTest, AZoneTurnedAboutTheVerticalAxisKeepsAnAxisAlignedOutlineAroundTheTurnedExtents) {
    ReadyObject* zone = MakeZone({0, 0, 0}, 90);
    // Turned by 90 degrees the half extents (2, 1, 3) become (3, 1, 2).
    ExpectNear(zone->m_Points[0]->GetTransform()->Position(), {3, 2, -2});
    // Corners 0 and 7 are opposite ends of the box, so the two together pin the full range: x from
    // -3 to 3, y from 0 to 2, z from -2 to 2.
    ExpectNear(zone->m_Points[7]->GetTransform()->Position(), {-3, 0, 2});
    // The lengths swap with the turn: side lines, which run along x, now measure 2 x 3 = 6, and
    // top lines, which run along z, measure 2 x 2 = 4. Near comparisons are used because the
    // extents have gone through a rotation.
    EXPECT_NEAR(Length(zone->m_TopSideLines[0]), 6, 1e-3f);
    EXPECT_NEAR(Length(zone->m_TopLines[1]), 4, 1e-3f);
}

TEST_F(ReadyZoneTest, WrongSizedGroupsAreLeftAloneAndAMissingFirstTopLineKeepsTheDefaultTiling) {
    ReadyObject* zone = MakeZone({0, 0, 0}, 0, false, 7);
    // The default is read from the first top line alone. With that entry null it stays at 0.1,
    // although the other pieces carry 0.25, and the second top line is then tiled to 6 x 0.1 =
    // 0.6.
    EXPECT_FLOAT_EQ(zone->m_DefaultMatTilingY, 0.1f);
    EXPECT_FLOAT_EQ(TilingY(zone->m_TopLines[1]), 6 * 0.1f);
    // Seven corners are one short of eight, so none of them is moved and they stay at the origin
    // where they were created. A partly placed outline would show up here as a corner away from
    // zero.
    for (const auto& corner : zone->m_Points)
        ExpectNear(corner->GetTransform()->Position(), {});

    auto* go = engine::GameObject::Create("Partial");
    auto* partial = go->AddComponent<ReadyObject>();
    // A group needs two pieces. This one has a single piece parked at (5, 5, 5), and the fit is
    // called directly, with the other groups empty, so an unmoved piece shows that the size check
    // comes before the list is indexed.
    auto* piece = engine::GameObject::Create("Piece")->AddComponent<engine::MeshRenderer>();
    piece->GetTransform()->SetPosition({5, 5, 5});
    partial->m_LeftLines = {engine::Ref<engine::Renderer>(piece)};
    partial->UpdateObject({}, {1, 1, 1}, true);
    ExpectNear(piece->GetTransform()->Position(), {5, 5, 5});
}

// A dispatcher the start line subscribes to.
class StartLineWorld : public WorldViewSource {
public:
    // Borrowed, not owned: the test points it at a dispatcher on its own stack, which must outlive
    // whatever has subscribed to it.
    lockstep::EventDispatcher* events = nullptr;
    lockstep::EventDispatcher* Events() const override { return events; }
};

TEST(StartLine, PlaysItsWaitingClipAndSwitchesToTheStartClipOnlyWhenTheMatchIsActive) {
    engine::HeadlessDriver driver;
    lockstep::EventDispatcher events;
    StartLineWorld world;
    world.events = &events;
    // The source is registered as a raw pointer to a local, so it has to be in place before the
    // start line becomes active and taken out again before the test returns.
    WorldViewSource::Set(&world);
    auto* go = engine::GameObject::Create("StartLine");
    go->SetActive(false);
    auto* animation = go->AddComponent<engine::Animation>();
    // With automatic play off, the waiting clip can be playing after the first step only because
    // the start line asked for it.
    animation->playAutomatically = false;
    auto clip = [&](const char* name) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = name;
        // Ten seconds is far longer than the single 1/60 s step before the checks, so a clip
        // cannot stop by running out and be mistaken for one that was switched off.
        c->length = 10;
        animation->AddClip(c, name);
        return c;
    };
    auto* line = go->AddComponent<ObjectStartLine>();
    line->m_Animation = animation;
    line->m_clipWaiting = clip("Waiting");
    line->m_clipStart = clip("Start");
    go->SetActive(true);
    driver.Step(1.0f / 60);
    EXPECT_TRUE(animation->IsPlaying("Waiting"));
    int tick = 0;
    for (const auto state :
         {sim::QGameplayState::Warmup, sim::QGameplayState::MatchStart, sim::QGameplayState::Active}) {
        // A fresh queue per state keeps earlier events from being dispatched again, and the rising
        // tick gives the three events the ticks 1, 2 and 3. Warmup and MatchStart must leave the
        // waiting clip alone; the third state is the one that switches.
        lockstep::EventQueue queue;
        queue.Raise<sim::EventGamePlayStateChanged>(++tick)->State = state;
        events.Dispatch(queue);
        EXPECT_EQ(animation->IsPlaying("Start"), state == sim::QGameplayState::Active)
            << static_cast<int>(state);
    }
    EXPECT_FALSE(animation->IsPlaying("Waiting"));
    // The order matters: destruction is carried out during the step, so the step comes before the
    // source is cleared. The component thus goes away while the source and its dispatcher still
    // exist.
    engine::Object::Destroy(go);
    driver.Step(1.0f / 60);
    WorldViewSource::Set(nullptr);
}

TEST(RoundResultStage, CellsAreLookedUpInRangeAndTheCameraPoseDependsOnTheScreen) {
    engine::HeadlessDriver driver;
    auto* stage = engine::GameObject::Create("RoundResult")->AddComponent<BaseRoundResult>();
    auto pass = TiledMaterial(1), fail = TiledMaterial(2);
    for (int i = 0; i < 3; ++i) {
        auto* go = engine::GameObject::Create("Cell");
        // The cell is kept inactive until both materials are set, because it takes its starting
        // look from the pass material when it comes to life.
        go->SetActive(false);
        go->AddComponent<engine::MeshRenderer>();
        auto* cell = go->AddComponent<RoundResultCell>();
        cell->m_matPass = pass;
        cell->m_matFail = fail;
        go->SetActive(true);
        stage->m_listCells.emplace_back(cell);
    }
    // One below and one above the valid range 0..2 of the three cells; both must give null rather
    // than index the list.
    for (const int index : {-1, 3})
        EXPECT_EQ(stage->GetResultCell(index), nullptr) << index;
    RoundResultCell* cell = stage->GetResultCell(2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->CellRenderer()->sharedMaterial(), pass) << "a cell starts as passed";
    cell->SetResultCell(false);
    EXPECT_EQ(cell->CellRenderer()->sharedMaterial(), fail);

    auto* pc = engine::GameObject::Create("PC")->GetTransform();
    auto* mobile = engine::GameObject::Create("Mobile")->GetTransform();
    stage->m_trMainCamPC = pc;
    stage->m_trMainCamMobile = mobile;
    stage->m_objLeft = engine::GameObject::Create("Left");
    stage->m_objLeft->GetTransform()->SetPosition({-3, 1, 0});
    float fov = 0;
    // Both outputs start at 9 so that a value left untouched would be noticed. Only the left
    // object is set, so left takes its position while right, having no object, is written as zero.
    Vector3 left{9, 9, 9}, right{9, 9, 9};
    EXPECT_EQ(stage->GetRoundResultCamPos(true, fov, left, right), mobile);
    EXPECT_FLOAT_EQ(fov, 30);
    ExpectNear(left, {-3, 1, 0});
    ExpectNear(right, {});
    EXPECT_EQ(stage->GetRoundResultCamPos(false, fov, left, right), pc);
    EXPECT_FLOAT_EQ(fov, 27);
}

// The round state reaches the result stage of a loaded result scene: the same cells in and out of
// range, the same pose and field of view per screen kind; without the scene it answers none.
TEST(RoundResultStage, TheRoundStateForwardsTheResultCallsToTheStageOfTheResultScene) {
    engine::HeadlessDriver driver;
    BaseRoundResult* stage = nullptr;
    // The builder runs when the scene is loaded, not here, so it captures the stage variable by
    // reference and fills it in then. Until that moment the pointer stays null, and the later
    // check on it proves that the result scene was really built.
    engine::SceneManager::Register(RoundManager::kResultScene, [&stage](engine::Scene&) {
        stage = engine::GameObject::Create("Stage")->AddComponent<BaseRoundResult>();
        for (int i = 0; i < 2; ++i) {
            auto* go = engine::GameObject::Create("Cell");
            go->AddComponent<engine::MeshRenderer>();
            stage->m_listCells.emplace_back(go->AddComponent<RoundResultCell>());
        }
        stage->m_trMainCamPC = engine::GameObject::Create("PC")->GetTransform();
        stage->m_trMainCamMobile = engine::GameObject::Create("Mobile")->GetTransform();
        stage->m_objRight = engine::GameObject::Create("Right");
        stage->m_objRight->GetTransform()->SetPosition({4, 0, 2});
    });
    engine::SceneManager::Register("Main", [](engine::Scene&) {
        engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
    });
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    RoundManager* round = RoundManager::Instance();
    ASSERT_NE(round, nullptr);
    float fov = 5;
    Vector3 left, right;
    // The result scene has not been requested yet, so both calls have no stage to forward to and
    // answer null.
    EXPECT_EQ(round->GetResultCell(0), nullptr);
    EXPECT_EQ(round->GetRoundResultCamPos(true, fov, left, right), nullptr);

    round->CreateRoundResult();
    // Loading finishes over several frames, so the loop steps the engine until the round reports
    // completion. The cap of 600 steps is 10 seconds of game time, which turns a load that hangs
    // into a failed check instead of an endless test.
    for (int i = 0; i < 600 && !round->IsLoadComplete(); ++i)
        driver.Step(1.0f / 60);
    ASSERT_TRUE(round->IsLoadComplete());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(round->RoundResult(), stage);
    // The stage has two cells, so -1 and 2 compare null with null and 0 and 1 compare real cells.
    // The separate non-null check after the loop keeps the comparison from passing on nulls alone.
    for (const int index : {-1, 0, 1, 2})
        EXPECT_EQ(round->GetResultCell(index), stage->GetResultCell(index)) << index;
    EXPECT_NE(round->GetResultCell(1), nullptr);
    for (const bool isMobile : {true, false}) {
        EXPECT_EQ(round->GetRoundResultCamPos(isMobile, fov, left, right),
                  isMobile ? stage->m_trMainCamMobile.Get() : stage->m_trMainCamPC.Get());
        EXPECT_FLOAT_EQ(fov, isMobile ? 30 : 27);
        // This stage has a right object but no left one, the reverse of the direct stage test, so
        // left comes back as zero and right as the object's position.
        ExpectNear(left, {});
        ExpectNear(right, {4, 0, 2});
    }
}

TEST(LinePath, AClosedPathJoinsEveryPointToThePreviousOneStartingFromTheLast) {
    engine::HeadlessDriver driver;
    auto* go = engine::GameObject::Create("Path");
    go->SetActive(false);
    auto* path = go->AddComponent<ObjectLineRenderer>();
    auto* pieceObject = engine::GameObject::Create("Piece");
    pieceObject->GetTransform()->SetParent(go->GetTransform(), false);
    auto* piece = pieceObject->AddComponent<engine::LineRenderer>();
    piece->sharedMaterial(TiledMaterial(1));
    path->m_LineRender = piece;
    auto* marker = engine::GameObject::Create("Marker");
    marker->GetTransform()->SetParent(go->GetTransform(), false);
    path->m_objBox = marker;
    auto* parent = engine::GameObject::Create("Parent")->GetTransform();
    const std::vector<Vector3> square{{0, 0, 0}, {4, 0, 0}, {4, 0, 3}};
    path->InitData(true, false, parent, &square, {0, 1, 0});
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_EQ(path->GetTransform()->Parent(), parent);
    ASSERT_EQ(path->m_listLineRender.size(), 3u);
    // Segment i runs from point i back to point i - 1, and segment 0 wraps round to the last
    // point. That closing edge is why three points give three pieces rather than two.
    const std::pair<Vector3, Vector3> segments[] = {
        {{0, 0, 0}, {4, 0, 3}}, {{4, 0, 0}, {0, 0, 0}}, {{4, 0, 3}, {4, 0, 0}}};
    // The points form a 3-4-5 triangle: the closing edge from (0, 0, 0) to (4, 0, 3) is the square
    // root of 16 + 9, which is 5. With a template tiling of 1, the x tiling of a piece equals its
    // length.
    const float lengths[] = {5, 4, 3};
    for (std::size_t i = 0; i < 3; ++i) {
        ExpectNear(path->m_listLineRender[i]->GetPosition(0), segments[i].first);
        ExpectNear(path->m_listLineRender[i]->GetPosition(1), segments[i].second);
        EXPECT_FLOAT_EQ(path->m_listLineRender[i]->material()->GetVector("_Tiling").x, lengths[i]);
    }
    int markers = 0;
    // Copies are matched by the start of the name, as the engine adds a suffix to it. The template
    // shares that prefix and the same parent, so the active check is what keeps it out of the
    // count.
    for (auto* child : go->GetTransform()->Children())
        if (child->GetGameObject()->Name().find("Marker") == 0 && child->GetGameObject()->ActiveSelf())
            ++markers;
    EXPECT_EQ(markers, 3) << "a marker at each point, the template stays hidden";

    auto* empty = engine::GameObject::Create("Empty")->AddComponent<ObjectLineRenderer>();
    empty->m_LineRender = piece;
    const std::vector<Vector3> none;
    // An empty list has no last point to close the path from, so it must produce no pieces rather
    // than reach for one.
    empty->InitData(false, false, parent, &none, {});
    EXPECT_TRUE(empty->m_listLineRender.empty());
}

}  // namespace
}  // namespace client
