// The risk grids of the rooms: grid building, the agents' and the bots' risk patterns, the choice of
// a least-risk node and the points inside a node.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>

#include "simulation/ComponentTypes.h"
#include "simulation/RoomCheck.h"
#include "simulation/RoomRegistry.h"
#include "tests/simulation/MatchWorld.h"

using namespace sim;
using namespace simtest;

namespace {

// Each test builds a 10 x 10 grid for this room, marks risks on it through RoomCheck, and compares
// a snapshot of the values with figures worked out by hand. The number lies outside the sample
// map's rooms, so the hand-made grid stands beside the laid-out ones, and room 1 can be checked in
// the same frame. Tests that need a room without a grid use 99.
constexpr uint8_t kRoom = 50;

// A 10 x 10 grid of 4 x 4 nodes centred on the origin: node (c, r) covers x from -20 + 4c.
class RiskGrid : public ::testing::Test {
protected:
    // gtest makes a new fixture for every test, so marks and grids do not carry over. A failed
    // ASSERT here skips the test body, which would otherwise dereference a null grid.
    void SetUp() override {
        f = &world.Start();
        RoomCheck::CreateArea(*f, kRoom, FPVector3{}, FP::FromInt(40), FP::FromInt(40), FP::FromInt(4),
                              FP::FromInt(4));
        ASSERT_NE(Grid(), nullptr);
    }
    QNodeChunk* Grid() { return RoomCheck::GetArea(*f, kRoom); }
    // A view straight into the frame's list, so writing through it changes the grid. Fetch it
    // again after CreateArea or ClearArea instead of keeping it.
    std::span<QNodeData> Nodes() {
        lockstep::QList<QNodeData> nodes = f->List(Grid()->ListNodesPtr);
        return {nodes.begin(), static_cast<size_t>(nodes.Count())};
    }
    // Copies the values in node order, so a snapshot keeps its numbers while later calls change
    // the grid.
    std::vector<int32_t> Risks() {
        std::vector<int32_t> risks;
        for (const QNodeData& node : Nodes())
            risks.push_back(node.RiskValue);
        return risks;
    }
    // The centre of node (c, r).
    static Transform3D At(int c, int r) {
        // Node 0 covers -20 to -16 and has its centre at -18; each further column or row adds 4.
        // Node (4, 4) is centred on (-2, 0, -2).
        Transform3D t;
        t.Position = {FP::FromInt(-18 + 4 * c), FP::Zero, FP::FromInt(-18 + 4 * r)};
        return t;
    }

    MatchWorld world;
    Frame* f = nullptr;
};

}  // namespace

TEST_F(RiskGrid, GridIsBuiltRowByRow) {
    const QNodeChunk& grid = *Grid();
    EXPECT_EQ(grid.HorizontalNodesCount, 10);
    EXPECT_EQ(grid.VerticalNodesCount, 10);
    EXPECT_EQ(grid.HalfRoomWidth, FP::FromInt(20));
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 100u);
    // Index is row times column count plus column: 3 * 10 + 7 = 37.
    EXPECT_EQ(nodes[37].Index, 37);
    EXPECT_EQ(nodes[37].xIndex, 7);
    EXPECT_EQ(nodes[37].zIndex, 3);
    // The laid-out rooms of the map: playable side 60 and nodes of 2 x 4 give ceil(7.5) = 8 columns.
    EXPECT_EQ(RoomCheck::GetArea(*f, 1)->HorizontalNodesCount, 8);
    EXPECT_EQ(RoomCheck::GetArea(*f, 1)->RoomCenterPos, RoomCheck::GetRoomInfo(*f, 1)->CurrPosition);
}

TEST_F(RiskGrid, OneAgentMarksThreeRings) {
    RoomCheck::UpdateArea(*f, kRoom, At(4, 4));
    const std::vector<int32_t> risks = Risks();
    for (int n = 0; n < 100; ++n) {
        // The larger of the column and row distances, so rings are squares. Node 22 is two away
        // from (4, 4) both ways and gets 8; node 11 is three away and gets 0.
        const int ring = std::max(std::abs(n % 10 - 4), std::abs(n / 10 - 4));
        const int expected = ring == 0 ? 10 : ring == 1 ? 9 : ring == 2 ? 8 : 0;
        EXPECT_EQ(risks[static_cast<size_t>(n)], expected) << "node " << n;
    }
    EXPECT_EQ(risks[44], 10);
    for (int n : {33, 34, 35, 43, 45, 53, 54, 55})
        EXPECT_EQ(risks[static_cast<size_t>(n)], 9);

    RoomCheck::ResetArea(*f);
    const std::vector<int32_t> cleared = Risks();
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](int32_t r) { return r == 0; }));
}

TEST_F(RiskGrid, OverlappingPatternsAddUp) {
    RoomCheck::UpdateArea(*f, kRoom, At(3, 3));
    RoomCheck::UpdateArea(*f, kRoom, At(5, 3));
    // Node (4, 3) is in ring 1 of both agents: 9 + 9 = 18. Node (3, 3) is the first agent's own,
    // 10, and in ring 2 of the second, 8.
    EXPECT_EQ(Risks()[34], 18);  // next to both
    EXPECT_EQ(Risks()[33], 10 + 8);
}

TEST_F(RiskGrid, AgentLeftOfTheGridReachesItsBorder) {
    Transform3D outside;
    // An index taken without a column check would be 4 * 10 - 1 = 39 and put the 10 at the far end
    // of row 3. The maximum of 9 below rules that out.
    outside.Position = {FP::FromInt(-22), FP::Zero, FP::FromInt(-2)};  // column -1, row 4
    RoomCheck::UpdateArea(*f, kRoom, outside);
    const std::vector<int32_t> risks = Risks();
    EXPECT_EQ(*std::max_element(risks.begin(), risks.end()), 9);
    // Seen from column -1, column 0 is ring 1, column 1 is ring 2 and column 2 is already ring 3,
    // hence 9, 8 and 0.
    EXPECT_EQ(risks[40], 9);
    EXPECT_EQ(risks[30], 9);
    EXPECT_EQ(risks[41], 8);
    EXPECT_EQ(risks[20], 8);
    EXPECT_EQ(risks[42], 0);
}

TEST_F(RiskGrid, PatternThatNeverWeakensStopsAtTheGridsEdge) {
    // With a drop of 0 per ring the value stays at 1, so it cannot end the spread. From the
    // corner, ring 9 already holds the last nodes of the grid.
    RoomCheck::SetNodeData(*f, *Grid(), 0, 0, 1, 1000000, 0);
    const std::vector<int32_t> risks = Risks();
    EXPECT_TRUE(std::all_of(risks.begin(), risks.end(), [](int32_t r) { return r == 1; }));
    // Ring 0 is applied even with no rings at all.
    RoomCheck::ResetArea(*f);
    RoomCheck::SetNodeData(*f, *Grid(), 2, 2, 7, 0, 1);
    EXPECT_EQ(Risks()[22], 7);
    EXPECT_EQ(Risks()[23], 0);
}

TEST_F(RiskGrid, RunningBotAvoidsItsOwnNodeAndStaysNear) {
    std::set<int> picked;
    for (int i = 0; i < 200; ++i) {
        // All nodes are back at 0 in each round, so the pick is a draw among equals.
        RoomCheck::ResetArea(*f);
        const uint8_t node = RoomCheck::GetLeastRiskNodeIndex(*f, kRoom, At(0, 0).Position, 0, 0, 0);
        ASSERT_NE(node, RoomCheck::NO_NODE);
        picked.insert(node);
    }
    // Every other node within Manhattan distance 1 + 3 of node 0's cell.
    std::set<int> expected;
    // 15 cells lie within distance 4 of the corner; starting at 1 leaves out the bot's own and 14
    // remain, few enough for 200 draws to hit them all.
    for (int n = 1; n < 100; ++n)
        if (n % 10 + n / 10 <= 4) expected.insert(n);
    EXPECT_EQ(picked, expected);
}

TEST_F(RiskGrid, OnlyLeastRiskNodeIsTakenEvenWhenStoodOn) {
    RoomCheck::SetNodeData(*f, *Grid(), 0, 0, 1, 1000, 0);  // every node at 1
    // Every other node now costs more than the one under the bot, so the own-node exclusion has to
    // give way.
    Nodes()[56].RiskValue = 0;
    EXPECT_EQ(RoomCheck::GetLeastRiskNodeIndex(*f, kRoom, At(6, 5).Position, 0, 0, 0), 56);
}

TEST_F(RiskGrid, ChosenNodeIsMarkedForLaterBots) {
    const uint8_t first = RoomCheck::GetLeastRiskNodeIndex(*f, kRoom, At(4, 4).Position, 5, 2, 1);
    ASSERT_NE(first, RoomCheck::NO_NODE);
    const std::vector<int32_t> risks = Risks();
    EXPECT_EQ(risks[first], 5);
    const int c = first % 10, r = first / 10;
    for (int n = 0; n < 100; ++n) {
        const int ring = std::max(std::abs(n % 10 - c), std::abs(n / 10 - r));
        // A ring count of 2 covers rings 0 and 1. Ring 2 stays at 0, although a value of 5 losing
        // 1 per ring would still be 3 there.
        EXPECT_EQ(risks[static_cast<size_t>(n)], ring == 0 ? 5 : ring == 1 ? 4 : 0);
    }
    // A second bot at the same place picks another node while an equally safe one exists.
    const uint8_t second = RoomCheck::GetLeastRiskNodeIndex(*f, kRoom, At(4, 4).Position, 5, 2, 1);
    EXPECT_NE(second, first);
    // The second pick has risk 0, so it lies at least two rings from the first, and its own
    // pattern of two rings cannot reach back to raise this 5.
    EXPECT_EQ(Risks()[first], 5);
}

TEST_F(RiskGrid, PointsInANode) {
    const FPVector3 centre = RoomCheck::GetNodePos(*f, kRoom, 44, false);
    EXPECT_EQ(centre, At(4, 4).Position);
    for (int i = 0; i < 50; ++i) {
        const FPVector3 p = RoomCheck::GetNodePos(*f, kRoom, 44, true);
        // Node 44 covers -4 to 0 on both axes, with the lower edge included and the upper one
        // excluded.
        EXPECT_GE(p.X, FP::FromInt(-4));
        EXPECT_LT(p.X, FP::Zero);
        EXPECT_GE(p.Z, FP::FromInt(-4));
        EXPECT_LT(p.Z, FP::Zero);
    }
    const FPVector3 farAway{FP::UseableMax, FP::UseableMax, FP::UseableMax};
    EXPECT_EQ(RoomCheck::GetNodePos(*f, kRoom, RoomCheck::NO_NODE, false), farAway);
    EXPECT_EQ(RoomCheck::GetNodePos(*f, 99, 3, false), farAway);
    EXPECT_EQ(RoomCheck::GetLeastRiskNodeIndex(*f, 99, FPVector3{}, 5, 2, 1), RoomCheck::NO_NODE);
}

TEST_F(RiskGrid, RandomPointDrawsTwiceXThenZ) {
    // A copy of the session: drawing from it leaves the frame's own generator where it was, so
    // GetNodePos starts from the same state.
    lockstep::RNGSession expected = f->RNG();
    const FP x = expected.Next();
    const FP z = expected.Next();
    const FPVector3 p = RoomCheck::GetNodePos(*f, kRoom, 0, true);
    EXPECT_EQ(p.X, FP::FromInt(-20) + FP::FromInt(4) * x);
    EXPECT_EQ(p.Z, FP::FromInt(-20) + FP::FromInt(4) * z);
    // Equal states show that exactly these two draws were made; a further draw would shift every
    // later random result of the match.
    EXPECT_EQ(f->RNG().State, expected.State);
}

TEST_F(RiskGrid, GridsThatCannotBeIndexedAreRefused) {
    struct Case {
        const char* name;
        int width;
        int node;
    };
    // A node size of 0 cannot divide the side. 16 x 16 makes 256 nodes, which would use up every
    // uint8_t value and leave none for NO_NODE.
    const Case cases[] = {{"node size 0", 40, 0}, {"16 x 16 nodes", 64, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Log.clear();
        RoomCheck::CreateArea(*f, kRoom, FPVector3{}, FP::FromInt(c.width), FP::FromInt(c.width),
                              FP::FromInt(c.node), FP::FromInt(c.node));
        // In the first case the grid from SetUp existed until now, so a refusal also drops the
        // room's earlier grid.
        EXPECT_EQ(Grid(), nullptr);
        EXPECT_EQ(world.Log.size(), 1u);
        EXPECT_EQ(RoomCheck::GetLeastRiskNodeIndex(*f, kRoom, FPVector3{}, 5, 2, 1), RoomCheck::NO_NODE);
    }
    // 15 x 17 = 255 nodes still fit: node numbers 0 to 254.
    RoomCheck::CreateArea(*f, kRoom, FPVector3{}, FP::FromInt(60), FP::FromInt(68), FP::FromInt(4),
                          FP::FromInt(4));
    ASSERT_NE(Grid(), nullptr);
    EXPECT_EQ(Nodes().back().Index, 254);
}

TEST_F(RiskGrid, ClearingFreesTheGrids) {
    RoomCheck::ClearArea(*f, kRoom);
    EXPECT_EQ(Grid(), nullptr);
    EXPECT_NE(RoomCheck::GetArea(*f, 1), nullptr);
    RoomCheck::ClearArea(*f);
    EXPECT_TRUE(f->Global->DicRoomChunkPtr.IsNone());
    // With the whole dictionary gone, the lookup still answers with the far-away point.
    EXPECT_EQ(RoomCheck::GetNodePos(*f, 1, 0, false).X, FP::UseableMax);
    RoomCheck::ResetArea(*f);  // nothing to reset, nothing fails
}
