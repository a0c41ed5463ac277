/*
 * Checks physics inside complete frames: the fixture's world starts a frame with its map,
 * characters are spawned into it, and Simulate runs ticks with given player inputs while a
 * recorder collects the signals. Later tests copy, serialize and resimulate frames to show that
 * contacts and colliders are part of the frame's state. The recorder belongs to the world and not
 * to a frame, so tests clear it, or copy its records, before another frame runs. Compound parts
 * live in the world's context too, and a collider holds only an id and a count for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/lockstep/PrototypeMaterialize.h"

#include "tests/platform/lockstep/physics/PhysicsWorldFixture.h"

namespace lockstep {
namespace {

using testing::D;
using testing::F;
using testing::PhysicsWorld;
using testing::SignalRecord;
using testing::V;

// Input bits as the fixture's world reads them: 1 walks towards +X and 16 jumps. Tests that need
// the other directions pass 4 and 8 directly.
constexpr uint64_t kRight = 1;
constexpr uint64_t kJump = 16;

TEST(PhysicsFrame, MapEntitiesAreMadeWithResolvedReferences) {
    PhysicsWorld world;
    auto f = world.Start();
    const EntityRef first = EntityPrototypeSystem::FindMapEntity(*f, 1);
    const EntityRef second = EntityPrototypeSystem::FindMapEntity(*f, 2);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    // Entity 1 names entity 2, which the map lists after it: the two passes resolve it.
    const testing::Linker* link = f->GetPointer<testing::Linker>(first);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Target, second);
    EXPECT_EQ(link->Value, 42);
    EXPECT_EQ(f->GetPointer<Transform3D>(second)->Position, V(0, 0, 5));
    EXPECT_TRUE(f->GetPointer<PhysicsCollider3D>(second)->IsTrigger);
    // The map has no entity with this id, and the lookup answers with an invalid reference.
    EXPECT_FALSE(EntityPrototypeSystem::FindMapEntity(*f, 3).IsValid());
}

TEST(PhysicsFrame, AMapChangeDestroysThePreviousMapsEntities) {
    PhysicsWorld world;
    auto other = testing::MakeMap();
    other->Id = AssetRef{testing::kOtherMapId};
    // Cutting the list also removes entity 2, the linker's target, which is why the reference
    // resolves to None further down.
    other->Entities.resize(1);  // only the linker, now naming nobody
    world.Context->Assets().Add<Map>(testing::kOtherMapId, other);
    auto f = world.Start();
    const EntityRef oldFirst = EntityPrototypeSystem::FindMapEntity(*f, 1);
    const EntityRef character = PhysicsWorld::Spawn(*f, 0, V(0, 0, 0));
    f->SetMap(AssetRef{testing::kOtherMapId});
    // Destroys are committed in a separate step, so whether the old entities still exist is
    // checked after it.
    f->CommitDestroys();
    EXPECT_FALSE(f->Exists(oldFirst));
    EXPECT_TRUE(f->Exists(character));  // not a map entity
    const EntityRef newFirst = EntityPrototypeSystem::FindMapEntity(*f, 1);
    ASSERT_TRUE(newFirst.IsValid());
    // The map id is 1 in both maps, yet the reference differs, so an old reference cannot reach
    // the new entity.
    EXPECT_NE(newFirst, oldFirst);
    EXPECT_EQ(f->GetPointer<testing::Linker>(newFirst)->Target, EntityRef::None);
    EXPECT_FALSE(EntityPrototypeSystem::FindMapEntity(*f, 2).IsValid());
    // Counts the links of both maps together: one left means the old ones went with their
    // entities.
    EXPECT_EQ(f->ComponentCount<MapEntityLink>(), 1);
}

TEST(PhysicsFrame, PrototypesGiveACharacterThatWalksOnTheMap) {
    PhysicsWorld world;
    auto f = world.Start();
    EXPECT_FALSE(EntityPrototypeSystem::Create(*f, AssetRef{12345}).IsValid());  // no such prototype
    const EntityRef e = PhysicsWorld::Spawn(*f, 0, V(-5, 0.5, -5));
    // One entry shows that the failed Create above raised no signal.
    ASSERT_EQ(world.Recorder->Materialized.size(), 1u);
    EXPECT_EQ(world.Recorder->Materialized[0].first, e);
    EXPECT_EQ(world.Recorder->Materialized[0].second, AssetRef{testing::kCharacterId});
    const CharacterController3D* kcc = f->GetPointer<CharacterController3D>(e);
    ASSERT_NE(kcc, nullptr);
    EXPECT_EQ(kcc->MaxSpeed, F(6));  // taken from the config when made
    EXPECT_EQ(f->GetPointer<PhysicsCollider3D>(e)->UserTag(), 7);
    // The character starts half a unit up, so these ticks also have to bring it down to the floor
    // at y = 0.
    for (int tick = 1; tick <= 60; ++tick)
        f->Simulate(PhysicsWorld::Input(tick, {kRight}));
    const Transform3D* t = f->GetPointer<Transform3D>(e);
    EXPECT_GT(D(t->Position.X), 0.0);
    EXPECT_NEAR(D(t->Position.Y), 0.0, 0.001);
    EXPECT_TRUE(kcc->Grounded);
    EXPECT_GT(world.Recorder->CharacterContacts, 0);
    // The wall at x = 10 stops the walk.
    for (int tick = 61; tick <= 240; ++tick)
        f->Simulate(PhysicsWorld::Input(tick, {kRight}));
    // The walk ends with the character's centre 0.5 short of the wall's face, and the many extra
    // ticks pressing against it must not push it in.
    EXPECT_NEAR(D(t->Position.X), 9.5, 0.01);
}

// Puts the tick in front of the text, so that comparing two lists checks timing and order along
// with the signals.
std::vector<std::string> TextsOf(const std::vector<SignalRecord>& records) {
    std::vector<std::string> out;
    for (const SignalRecord& r : records)
        out.push_back(std::to_string(r.Tick) + " " + r.Text);
    return out;
}

TEST(PhysicsFrame, WalkingThroughWaterEntersStaysAndExits) {
    PhysicsWorld world;
    auto f = world.Start();
    const EntityRef e = PhysicsWorld::Spawn(*f, 0, V(1, 0, 0));
    // Drops whatever starting and spawning recorded, so the counts cover the ticks below alone.
    world.Recorder->Records.clear();
    for (int tick = 1; tick <= 120; ++tick)
        f->Simulate(PhysicsWorld::Input(tick, {kRight}));
    int enters = 0, stays = 0, exits = 0, firstEnter = 0, exitTick = 0;
    const std::string self = "e" + std::to_string(e.Index);
    for (const SignalRecord& r : world.Recorder->Records) {
        // The water is static 2 in this map.
        if (r.Text == "TriggerEnter " + self + "<-s2") {
            ++enters;
            firstEnter = r.Tick;
        }
        if (r.Text == "TriggerStay " + self + "<-s2") ++stays;
        if (r.Text == "TriggerExit " + self + "<-s2") {
            ++exits;
            exitTick = r.Tick;
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_GT(firstEnter, 0);
    // The enter and exit ticks carry their own signal and no stay: entering at 10 and leaving at
    // 15 would give 4 stays, for ticks 11 to 14.
    EXPECT_EQ(stays, exitTick - firstEnter - 1);
    // The floor contact began on the first step and never ended.
    EXPECT_EQ(TextsOf(world.Recorder->Records)[0], "1 CollisionEnter " + self + "<-s0");
}

TEST(PhysicsFrame, RollbackReplaysTheSameSignalsAndChecksums) {
    PhysicsWorld world;
    auto f = world.Start();
    PhysicsWorld::Spawn(*f, 0, V(1, 0, 0));
    PhysicsWorld::Spawn(*f, 1, V(0, 0, 8));
    // Player 1 changes direction every 40 ticks: 8 up to tick 39, 4 from 40 to 79, then 8 again.
    // Being computed from the tick alone, the inputs are identical in the replay.
    auto inputAt = [](int tick) {
        // Player 0 walks right through the water; player 1 walks back and forth through the post.
        const uint64_t p1 = (tick / 40) % 2 == 0 ? 8 : 4;
        return PhysicsWorld::Input(tick, {kRight | (tick == 30 ? kJump : 0), p1});
    };
    // A second frame of the same context, so the original can run on while this one keeps the
    // earlier state.
    auto saved = world.Context->CreateFrame();
    std::vector<uint64_t> checksums;
    for (int tick = 1; tick <= 150; ++tick) {
        // At this point the frame holds the result of tick 50, and the replay therefore begins
        // with tick 51. Clearing here limits the recorded signals to the range that is replayed.
        if (tick == 51) {
            saved->CopyFrom(*f);
            world.Recorder->Records.clear();
        }
        f->Simulate(inputAt(tick));
        if (tick > 50) checksums.push_back(f->CalculateChecksum());
    }
    const std::vector<SignalRecord> first = world.Recorder->Records;
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(first.empty());

    world.Recorder->Records.clear();
    for (int tick = 51; tick <= 150; ++tick) {
        saved->Simulate(inputAt(tick));
        // The list starts with tick 51, hence the offset. Stopping at the first difference names
        // the tick where the runs part.
        ASSERT_EQ(saved->CalculateChecksum(), checksums[static_cast<size_t>(tick - 51)]) << "tick " << tick;
    }
    EXPECT_EQ(TextsOf(world.Recorder->Records), TextsOf(first));
}

TEST(PhysicsFrame, DisablingAColliderEndsItsContactsAndReenablingEntersAgain) {
    PhysicsWorld world;
    auto f = world.Start();
    const EntityRef e = PhysicsWorld::Spawn(*f, 0, V(4, 0, 0));  // standing in the water
    f->Simulate(PhysicsWorld::Input(1, {0}));
    const std::string self = "e" + std::to_string(e.Index);
    EXPECT_EQ(
        TextsOf(world.Recorder->Records),
        (std::vector<std::string>{"1 CollisionEnter " + self + "<-s0", "1 TriggerEnter " + self + "<-s2"}));
    world.Recorder->Records.clear();
    // Changed between ticks: the exits come out of the next Simulate, which no longer finds the
    // pairs.
    f->GetPointer<PhysicsCollider3D>(e)->SetEnabled(false);
    f->Simulate(PhysicsWorld::Input(2, {0}));
    EXPECT_EQ(TextsOf(world.Recorder->Records), (std::vector<std::string>{"2 CollisionExit " + self + "<-s0",
                                                                          "2 TriggerExit " + self + "<-s2"}));
    world.Recorder->Records.clear();
    f->Simulate(PhysicsWorld::Input(3, {0}));
    // An exit is reported once; the pairs are gone from the kept set after it.
    EXPECT_TRUE(world.Recorder->Records.empty());
    f->GetPointer<PhysicsCollider3D>(e)->SetEnabled(true);
    f->Simulate(PhysicsWorld::Input(4, {0}));
    // The floor's and the water's contact both begin anew.
    EXPECT_EQ(world.Recorder->Records.size(), 2u);
    // Destroying the entity ends the contacts without a signal to it.
    world.Recorder->Records.clear();
    f->Destroy(e);
    f->CommitDestroys();
    f->Simulate(PhysicsWorld::Input(5, {0}));
    EXPECT_TRUE(world.Recorder->Records.empty());
    // The contact set lives in the frame's heap, reached through a singleton. Looking at it
    // directly shows that the pairs were removed and not just kept quiet.
    QList<ContactPair3D> pairs =
        f->ResolveList<ContactPair3D>(f->GetSingletonPointer<PhysicsState3D>()->ContactsPtr);
    EXPECT_EQ(pairs.Count(), 0);
}

TEST(PhysicsFrame, QueriesFromAContactCallbackLeaveTheMoveAlone) {
    // Runs the same game twice, differing only in whether the contact callback makes queries, and
    // returns the final checksum.
    auto run = [](bool query) {
        PhysicsWorld world;
        world.Recorder->QueryInCallback = query;
        auto f = world.Start();
        for (int i = 0; i < 4; ++i)
            PhysicsWorld::Spawn(*f, i, V(i * 2, 0, -3));
        for (int tick = 1; tick <= 90; ++tick)
            f->Simulate(PhysicsWorld::Input(tick, {kRight, 4, 8, kRight | 4}));
        // Guards the comparison: the queries must really have hit something when asked for, and
        // must not have run otherwise.
        EXPECT_EQ(world.Recorder->QueryHits > 0, query);
        return f->CalculateChecksum();
    };
    // The callback runs in the middle of a character's move. If its queries overwrote results the
    // move still works with, positions would differ and the checksum with them.
    EXPECT_EQ(run(true), run(false));
}

TEST(PhysicsFrame, TheRunsLayerTableDecidesWhichLayersMeet) {
    PhysicsWorld world;
    PhysicsLayers layers = PhysicsLayers::CreateDefault();
    layers.SetLayersCollide(layers.GetLayerIndex("Player"), layers.GetLayerIndex("Water"), false);
    // The table belongs to the context, so it is set before the frame starts and holds from the
    // first tick.
    Physics3D::SetLayers(*world.Context, layers);
    auto f = world.Start();
    const EntityRef e = PhysicsWorld::Spawn(*f, 0, V(4, 0, 0));  // standing in the water
    f->Simulate(PhysicsWorld::Input(1, {0}));
    const std::string self = "e" + std::to_string(e.Index);
    // The floor still meets the player; the water no longer does.
    EXPECT_EQ(TextsOf(world.Recorder->Records),
              (std::vector<std::string>{"1 CollisionEnter " + self + "<-s0"}));
    // The same two layers as above, this time by index.
    EXPECT_FALSE(Physics3D::Layers(*f).LayersCollide(1, 5));
}

TEST(PhysicsFrame, QueriesSeeTheFrameAsItIsNow) {
    PhysicsWorld world;
    auto f = world.Start();
    const EntityRef e = PhysicsWorld::Spawn(*f, 0, V(0, 0, 0));
    std::vector<Hit3D> hits;
    // A ray from y = 10 straight down, 20 long; the mask -1 has all bits set and so admits every
    // layer. The nearer hit comes first, the character before the floor.
    Physics3D::RaycastAll(*f, V(0, 10, 0), V(0, -1, 0), F(20), -1, HitAll, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Entity, e);
    EXPECT_EQ(hits[1].StaticIndex, 0);
    // Written straight into the component with no tick in between, so the next query passes only
    // if it reads current positions and not those of the last step.
    f->GetPointer<Transform3D>(e)->Position = V(3, 0, 3);
    Physics3D::RaycastAll(*f, V(0, 10, 0), V(0, -1, 0), F(20), -1, HitAll, hits);
    // The vector still held two hits from before, so a size of 1 also shows that a query replaces
    // its contents.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].IsStatic);
    // Only the map's second entity, at (0, 0, 5), is within reach; the character now stands at (3,
    // 0, 3).
    Physics3D::OverlapShape(*f, Shape3D::CreateSphere(F(0.5)), V(0, 1, 5), physics::IdentityQ(), -1, HitAll,
                            hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Entity, EntityPrototypeSystem::FindMapEntity(*f, 2));
    EXPECT_EQ(hits[0].ShapeUserTag, 8);
    EXPECT_EQ(Physics3D::Layers(*f).GetLayerIndex("Water"), 5);
}

TEST(PhysicsFrame, ASwitchedConfigChangesHowTheCharacterMoves) {
    PhysicsWorld world;
    auto big = testing::MakeConfig();
    big->Id = AssetRef{601};
    big->Radius = F(2);
    // Raised by the new radius, so that the lowest point of the sphere stays at the entity's
    // position: 2 - 2 = 0.
    big->Offset = V(0, 2, 0);
    world.Context->Assets().Add<CharacterController3DConfig>(601, big);
    auto f = world.Start();
    const EntityRef e = PhysicsWorld::Spawn(*f, 0, V(0, 0, 0));
    CharacterController3D* kcc = f->GetPointer<CharacterController3D>(e);
    // The return value tells the caller about the failure, and the old config stays in use.
    EXPECT_FALSE(kcc->SetConfig(*f, AssetRef{999}));  // unknown: nothing changes
    EXPECT_EQ(kcc->Config, AssetRef{testing::kConfigId});
    ASSERT_TRUE(kcc->SetConfig(*f, AssetRef{601}));
    EXPECT_EQ(kcc->MaxSpeed, F(6));  // the speed limit is the caller's to set
    // More ticks than the walk needs, so that the position checked is where the character comes to
    // rest.
    for (int tick = 1; tick <= 240; ++tick)
        f->Simulate(PhysicsWorld::Input(tick, {kRight}));
    // The larger sphere stops 2 short of the wall's face at x = 10.
    EXPECT_NEAR(D(f->GetPointer<Transform3D>(e)->Position.X), 8.0, 0.01);
    // Jump with a given impulse, ignoring the grounded flag, and without a config at all.
    kcc->Jump(*f, true, F(3));
    // The given impulse becomes the vertical speed; true makes the jump independent of the
    // grounded flag.
    EXPECT_EQ(kcc->Velocity.Y, F(3));
    kcc->Config = AssetRef{};
    // Set so that the flag cannot be what stops the next jump. The speed of 3 left by the first
    // jump then shows that nothing was written.
    kcc->Grounded = true;
    kcc->Jump(*f);  // no config, no impulse: nothing
    EXPECT_EQ(kcc->Velocity.Y, F(3));
    const FPVector3 before = f->GetPointer<Transform3D>(e)->Position;
    kcc->Move(*f, e, V(1, 0, 0));  // no config: the move does nothing
    EXPECT_EQ(f->GetPointer<Transform3D>(e)->Position, before);
}

TEST(PhysicsFrame, ASnapshotKeepsThePhysicsStateAndItsChecksum) {
    PhysicsWorld world;
    auto f = world.Start();
    PhysicsWorld::Spawn(*f, 0, V(3.5, 0, 0));
    for (int tick = 1; tick <= 20; ++tick)
        f->Simulate(PhysicsWorld::Input(tick, {kRight}));
    BitStream out;
    f->Serialize(out);
    // Starts as a frame of its own, so whatever it has in common with the original came through
    // the stream.
    auto loaded = world.Context->CreateFrame();
    const std::vector<uint8_t> bytes = out.ToArray();
    BitStream in(bytes);
    ASSERT_TRUE(loaded->Deserialize(in));
    EXPECT_EQ(loaded->CalculateChecksum(), f->CalculateChecksum());
    // The loaded frame goes on exactly like the original: its contact set came with it.
    world.Recorder->Records.clear();
    f->Simulate(PhysicsWorld::Input(21, {kRight}));
    // Copied, since the second frame reports to the same recorder and its list is cleared in
    // between.
    const auto fromOriginal = world.Recorder->Records;
    world.Recorder->Records.clear();
    loaded->Simulate(PhysicsWorld::Input(21, {kRight}));
    // Had the contact set been lost, the loaded frame would report the contact with the floor as
    // new at this tick, while the original stays silent about it.
    EXPECT_EQ(world.Recorder->Records, fromOriginal);
    EXPECT_EQ(loaded->CalculateChecksum(), f->CalculateChecksum());
}

TEST(PhysicsFrame, PrototypeArraysBecomeHeapListsAndIdsBecomeEntities) {
    PhysicsWorld world;
    auto f = world.Start();
    const std::vector<int32_t> values = {4, 5, 6};
    Ptr list = MaterializeList<int32_t>(*f, values);
    QList<int32_t> view = f->ResolveList<int32_t>(list);
    ASSERT_EQ(view.Count(), 3);
    EXPECT_EQ(view[2], 6);
    // An empty array yields a null pointer and not an empty list, so code that reads such a field
    // has to expect none.
    EXPECT_TRUE(MaterializeList<int32_t>(*f, std::vector<int32_t>{}).IsNone());

    // A minimal lookup that knows one id, which makes it possible to test resolving without a map.
    class Known final : public MaterializeContext {
    public:
        [[nodiscard]] EntityRef ResolveMapEntity(MapEntityId id) const noexcept override {
            return id == 7 ? EntityRef{3, 1} : EntityRef::None;
        }
    };
    Ptr entities = MaterializeEntityList(*f, std::vector<MapEntityId>{7, 8}, Known{});
    QList<EntityRef> refs = f->ResolveList<EntityRef>(entities);
    ASSERT_EQ(refs.Count(), 2);
    EXPECT_EQ(refs[0], (EntityRef{3, 1}));
    // An id that cannot be resolved keeps its place as None, so positions in the list still match
    // those in the prototype.
    EXPECT_EQ(refs[1], EntityRef::None);

    int32_t fixed[2] = {0, 0};
    // Three values meet an array of two: the copy stops at the array's end and returns how many
    // were written.
    EXPECT_EQ(MaterializeFixedArray<int32_t>(values, fixed), 2u);
    EXPECT_EQ(fixed[1], 5);
}

namespace {

// A compound collider with `parts` boxes (a sphere for none).
PhysicsCollider3D ColliderWithParts(CompoundParts3D& compounds, int parts, int seed) {
    // The seed goes into the layer, the tag, the sizes and the positions, so colliders made with
    // different seeds have different contents, even with equal part counts.
    PhysicsCollider3D c;
    c.Layer = seed;
    if (parts == 0) {
        c.SetShape(Shape3D::CreateSphere(F(0.25 + seed)));
        return c;
    }
    Shape3D shape = Shape3D::CreateCompound(static_cast<int16_t>(seed));
    // With seed 1, part 4 gets the extents (5, 1, 2) and the position (4, 0, 1).
    for (int i = 0; i < parts; ++i)
        shape.AddBox(V(1 + i, 1, 1 + seed), V(i, 0, seed));
    // A compound has to be set through the store, which keeps the parts; the other overload
    // refuses shapes that have any.
    c.SetShape(compounds, shape);
    return c;
}

}  // namespace

TEST(PhysicsFrame, ACopyOverCollidersOfOtherPartCountsIsTheSourceByteForByte) {
    // A copy moves only the used parts of a live collider; over colliders with more or fewer parts,
    // over slots without a collider, from freed slots over live ones and onto a wider frame, the
    // result must be the source's block.
    struct Case {
        // Indices in the lists are entity indices, which equal positions in the part counts
        // because fill creates one entity per entry.
        const char* Name;
        std::vector<int> Source, Target;                          // part counts by entity; -1: no collider
        std::vector<int> SourceRemoved = {}, TargetRemoved = {};  // entities whose collider goes again
        std::vector<int> SourceAdded = {};  // then get one of 4 parts, in the lowest freed slots
    };
    const Case cases[] = {
        {"fewer over more", {1, 0, 2, 5}, {8, 5, 7, 6}},
        {"more over fewer", {8, 6, 5, 7}, {0, 1, -1, 2}},
        {"into empty slots", {3, -1, 8, 0}, {-1, 4, -1, -1, 2, 8}},
        {"none over some", {-1, -1}, {5, 8, 1}},
        {"freed slots over live ones", {2, 5, 1, 8}, {3, 3, 3, 3}, {1, 2}, {}},
        {"live slots over freed ones", {2, 5, 1, 8}, {8, 8, 8, 8, 8}, {}, {0, 3}},
        {"recycled slots out of entity order", {2, -1, 6, 1}, {7, 7}, {0, 2}, {1}, {1}},
    };
    PhysicsWorld world;
    for (const Case& c : cases) {
        auto source = world.Context->CreateFrame();
        auto target = world.Context->CreateFrame();
        auto fill = [](Frame& f, const std::vector<int>& parts, const std::vector<int>& removed, int seed) {
            for (size_t i = 0; i < parts.size(); ++i) {
                // Created even when it gets no collider, so that the following entities keep their
                // expected index.
                const EntityRef e = f.Create();
                if (parts[i] >= 0)
                    f.Add(e,
                          ColliderWithParts(f.Context().Compounds(), parts[i], seed + static_cast<int>(i)));
            }
            // Removal waits until all colliders exist; otherwise a later one could take the freed
            // slot and the gap under test would vanish.
            for (int i : removed)
                f.Remove<PhysicsCollider3D>(f.EntityAt(i));
        };
        // The seeds lie far apart, 1 and up against 40 and up, so bytes of the target that survive
        // the copy cannot pass for the source's.
        fill(*source, c.Source, c.SourceRemoved, 1);
        fill(*target, c.Target, c.TargetRemoved, 40);
        // In the last case entities 0 and 2 lose their colliders and entity 1 then gets one. It
        // takes the slot entity 0 had, so slots no longer follow the order of the entities.
        for (int i : c.SourceAdded)
            source->Add(source->EntityAt(i), ColliderWithParts(world.Context->Compounds(), 4, 9));
        target->CopyFrom(*source);
        // Checked first because the comparison below reads this many bytes from both blocks, and
        // some targets began with more entities than their source.
        ASSERT_EQ(target->StateBlockSize(), source->StateBlockSize());
        // Comparing raw memory also covers freed slots and unused fields, where stale data would
        // escape a comparison of values.
        EXPECT_EQ(std::memcmp(target->StateBlock(), source->StateBlock(), source->StateBlockSize()), 0)
            << c.Name;
        EXPECT_EQ(target->CalculateChecksum(), source->CalculateChecksum()) << c.Name;
    }
}

TEST(PhysicsFrame, ASnapshotWithDataInUnusedCompoundPartsIsRefused) {
    PhysicsWorld world;
    auto f = world.Context->CreateFrame();
    f->Add(f->Create(), ColliderWithParts(world.Context->Compounds(), 3, 3));
    BitStream good;
    f->Serialize(good);
    ASSERT_FALSE(good.Error());
    const std::vector<uint8_t> bytes = good.ToArray();
    auto loaded = world.Context->CreateFrame();
    BitStream in(bytes);
    // The untouched stream has to load, so that the refusal below can only come from the changed
    // byte.
    ASSERT_TRUE(loaded->Deserialize(in));
    EXPECT_EQ(loaded->CalculateChecksum(), f->CalculateChecksum());

    // The same stream with the collider's count lowered to two: its third part is then unused but
    // holds data. Refused, the frame unchanged.
    PhysicsCollider3D* collider = f->GetPointer<PhysicsCollider3D>(f->EntityAt(0));
    ASSERT_NE(collider, nullptr);
    // Written directly into the shape, which lowers the count and leaves the rest of the collider
    // alone.
    collider->Shape.CompoundCount = 2;
    BitStream lowered;
    f->Serialize(lowered);
    std::vector<uint8_t> craftedBytes = bytes;
    const std::vector<uint8_t> loweredBytes = lowered.ToArray();
    // Equal lengths mean the count changes no other position in the stream, and they keep the
    // search below within both buffers.
    ASSERT_EQ(loweredBytes.size(), craftedBytes.size());
    // The first byte that differs is the count. Copying just that one from the lowered stream
    // turns 3 into 2 and leaves the third part's data in place.
    const auto count = std::mismatch(craftedBytes.begin(), craftedBytes.end(), loweredBytes.begin());
    ASSERT_NE(count.first, craftedBytes.end());
    *count.first = *count.second;
    // The frame already holds the good state, so a load that failed halfway would show as a
    // changed checksum.
    const uint64_t before = loaded->CalculateChecksum();
    BitStream bad(craftedBytes);
    EXPECT_FALSE(loaded->Deserialize(bad));
    EXPECT_EQ(loaded->CalculateChecksum(), before);
}

TEST(PhysicsFrame, CompoundPartsAreKeptOncePerRunAndComeBackFromASnapshotInAnotherRun) {
    PhysicsWorld world;
    CompoundParts3D& compounds = world.Context->Compounds();
    const PhysicsCollider3D a = ColliderWithParts(compounds, 5, 1);
    // Built separately with the same contents, so an equal id means the store compares parts and
    // shares them.
    const PhysicsCollider3D same = ColliderWithParts(compounds, 5, 1);
    const PhysicsCollider3D other = ColliderWithParts(compounds, 4, 1);
    EXPECT_NE(a.Shape.CompoundId, 0);
    EXPECT_EQ(same.Shape.CompoundId, a.Shape.CompoundId);
    EXPECT_NE(other.Shape.CompoundId, a.Shape.CompoundId);
    // Three colliders were made, but two of them share one entry.
    EXPECT_EQ(compounds.Count(), 2u);
    ASSERT_EQ(a.Parts(compounds).size(), 5u);
    // Part 4 of seed 1: 1 + 4 = 5 in x, 1 in y and 1 + 1 = 2 in z.
    EXPECT_EQ(a.Parts(compounds)[4].BoxExtents, V(5, 1, 2));
    // An id has meaning only in the store that gave it; another store answers an unknown one with
    // an empty span.
    EXPECT_TRUE(CompoundParts3D{}.Parts(a.Shape.CompoundId).empty());
    PhysicsCollider3D withParts;
    // Without a store there is nowhere to keep the parts, so the call fails and the collider stays
    // without a shape.
    EXPECT_FALSE(withParts.SetShape(a.FullShape(compounds)));
    EXPECT_EQ(withParts.Shape.Type, Shape3DType::None);

    auto f = world.Context->CreateFrame();
    // Goes to entity 0, which puts the five-part collider on entity 1, where it is looked up after
    // loading.
    f->Add(f->Create(), ColliderWithParts(compounds, 2, 7));
    f->Add(f->Create(), a);
    BitStream out;
    f->Serialize(out);
    const std::vector<uint8_t> bytes = out.ToArray();

    // A peer whose run holds other parts first reads the same shapes under its own ids.
    PhysicsWorld joiner;
    (void)ColliderWithParts(joiner.Context->Compounds(), 8, 3);
    auto loaded = joiner.Context->CreateFrame();
    BitStream in(bytes);
    ASSERT_TRUE(loaded->Deserialize(in));
    // The checksum has to agree between runs although their ids for the same parts may differ, so
    // it must not depend on the local id.
    EXPECT_EQ(loaded->CalculateChecksum(), f->CalculateChecksum());
    const PhysicsCollider3D* read = loaded->GetPointer<PhysicsCollider3D>(loaded->EntityAt(1));
    ASSERT_NE(read, nullptr);
    const std::span<const CompoundSubShape3D> parts = read->Parts(joiner.Context->Compounds());
    // Both spans come from different stores, so equal values mean the parts themselves travelled
    // in the stream.
    const std::span<const CompoundSubShape3D> expected = a.Parts(compounds);
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].BoxExtents, expected[i].BoxExtents);
        EXPECT_EQ(parts[i].LocalPosition, expected[i].LocalPosition);
    }
}

}  // namespace
}  // namespace lockstep
