/*
 * Covers the checksum, the component registry behind a frame context, and the asset database. The
 * registry tests follow its life cycle: components are registered and receive ids in order, pool
 * sizes may be set, and the first CreateFrame seals the layout, after which new types and sizes
 * are refused. Registrations and run state belong to one context, so two contexts in a process
 * stay independent.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/lockstep/Checksum64.h"
#include "platform/lockstep/Frame.h"
#include "tests/platform/lockstep/TestWorld.h"

namespace lockstep {
namespace {

TEST(Checksum64Test, IsXxHash64) {
    // The span only views the characters, so the string must outlive the call; the temporary from
    // substr below lasts until its full expression ends.
    auto bytes = [](std::string_view s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    // Published xxHash64 values.
    EXPECT_EQ(Checksum64(bytes(""), 0), 0xEF46DB3751D8E999ULL);
    EXPECT_EQ(Checksum64(bytes("a"), 0), 0xD24EC4F1A98C6E5BULL);
    EXPECT_EQ(Checksum64(bytes("abc"), 0), 0x44BC2CF5AD770999ULL);
    EXPECT_NE(Checksum64(bytes("abc"), 1), Checksum64(bytes("abc"), 0));
    // At 100 and 99 bytes both inputs exceed xxHash64's 32-byte stripe, so they take the
    // long-input path that the short strings above never reach.
    std::string longer(100, 'x');
    EXPECT_NE(Checksum64(bytes(longer), 0), Checksum64(bytes(longer.substr(1)), 0));
}

TEST(ComponentRegistryTest, IdsFollowRegistrationOrderAndTheLayoutIsFixedByTheFirstFrame) {
    auto ctx = test::MakeContext();
    const auto& reg = ctx->Components();
    EXPECT_EQ(reg.IdOf<test::Position>(), 0);
    EXPECT_EQ(reg.IdOf<test::Health>(), 1);
    EXPECT_EQ(reg.IdOf<test::Marker>(), 2);
    EXPECT_EQ(reg.IdOf<test::Manager>(), 3);
    EXPECT_EQ(ctx->Components().Register<test::Health>("Health"), 1);  // again: same id
    struct Late {
        int32_t V;
        static void Serialize(void*, FrameSerializer&) {}
    };
    // An id of -1 marks a type this registry does not know.
    EXPECT_EQ(reg.IdOf<Late>(), -1);
    auto f = ctx->CreateFrame();
    EXPECT_EQ(ctx->Components().Register<Late>("Late"), -1);  // refused once sealed
    // An unregistered type is never present and filters over it match nothing.
    EntityRef e = f->Create();
    EXPECT_FALSE(f->Add<Late>(e, {1}));
    EXPECT_FALSE(f->Has<Late>(e));
    auto filter = f->Filter<Late>();
    EXPECT_FALSE(filter.Next(nullptr, nullptr));
    EXPECT_EQ(reg.Info(2).Capacity, 8);
    EXPECT_EQ(reg.Info(3).Capacity, 1);
    EXPECT_FALSE(ctx->Components().SetCapacity(0, 4)) << "sizing is refused once sealed";
    // Still the entity capacity, not 4: the refused call changed nothing.
    EXPECT_EQ(reg.Info(0).Capacity, ctx->Config().EntityCapacity);
}

TEST(ComponentRegistryTest, TheLayoutHookSizesPoolsOnceBeforeTheFirstFrame) {
    auto ctx = test::MakeContext();
    int calls = 0;
    // The hook runs inside the first CreateFrame, while the registry is still open, which is the
    // last moment when sizes can be set with all components registered.
    ctx->SetLayoutHook([&](FrameContext& c) {
        ++calls;
        EXPECT_FALSE(c.Components().IsSealed());
        EXPECT_TRUE(c.Components().SetCapacity(c.Components().IdOf<test::Position>(), 3));
        // An oversized request succeeds but is cut down to the entity capacity, as checked below.
        EXPECT_TRUE(c.Components().SetCapacity(c.Components().IdOf<test::Marker>(), 100000));
    });
    auto a = ctx->CreateFrame();
    auto b = ctx->CreateFrame();
    EXPECT_EQ(calls, 1);
    const auto& reg = ctx->Components();
    EXPECT_EQ(reg.Info(reg.IdOf<test::Position>()).Capacity, 3);
    EXPECT_EQ(reg.Info(reg.IdOf<test::Marker>()).Capacity, ctx->Config().EntityCapacity)
        << "at most one per entity";
    // Cutting the Position pool to 3 makes the whole frame block smaller than in a context without
    // the hook, even with Marker's larger pool.
    EXPECT_LT(a->BlockBytes(), test::MakeContext()->CreateFrame()->BlockBytes());
}

TEST(ComponentRegistryTest, TwoRunsInOneProcessKeepTheirOwnRegistrationsAndState) {
    // A second context registering in another order gets other ids; neither sees the other's state.
    FrameContext other(test::SmallConfig());
    other.Components().SetGlobals(GlobalsLayout::Of<test::TestGlobals>());
    other.Components().Register<test::Marker>("Marker");
    other.Components().Register<test::Position>("Position");
    auto ctx = test::MakeContext();
    // The same type has id 1 here and 0 in the other context, so an id means nothing outside the
    // context that gave it.
    EXPECT_EQ(other.Components().IdOf<test::Position>(), 1);
    EXPECT_EQ(ctx->Components().IdOf<test::Position>(), 0);
    other.RunState<std::vector<int>>().push_back(1);
    EXPECT_TRUE(ctx->RunState<std::vector<int>>().empty());
    auto a = other.CreateFrame();
    auto b = ctx->CreateFrame();
    a->Add<test::Position>(a->Create(), {});
    EXPECT_EQ(a->ComponentCount<test::Position>(), 1);
    EXPECT_EQ(b->ComponentCount<test::Position>(), 0);
    b->CopyFrom(*a);  // another run's layout: refused
    // The source frame holds one entity, so a count of 0 shows that the refused copy left the
    // target untouched.
    EXPECT_EQ(b->EntityCount(), 0);
}

}  // namespace
}  // namespace lockstep

namespace lockstep {
namespace {

struct MapAsset {
    int32_t Rooms;
};
struct OtherAsset {
    int32_t X;
};

// A lookup must match both the id and the asset type; a miss on either gives null, so callers
// check the pointer before reading through it.
TEST(AssetDatabaseTest, FindsByIdAndKindOnly) {
    AssetDatabase db;
    db.Add<MapAsset>(10, std::make_shared<const MapAsset>(MapAsset{9}));
    ASSERT_NE(db.Find<MapAsset>(10), nullptr);
    EXPECT_EQ(db.Find<MapAsset>(10)->Rooms, 9);
    EXPECT_EQ(db.Find<OtherAsset>(10), nullptr);  // another kind under the same id
    EXPECT_EQ(db.Find<MapAsset>(11), nullptr);
}

}  // namespace
}  // namespace lockstep
