/*
 * Tests the frame, which holds the simulation state: entities, component pools, singletons,
 * globals, random generator and heap. The first tests cover the rules systems rely on within a
 * tick, such as destruction deferred to a commit, stable component addresses and iteration in
 * entity order. The later ones cover what rollback and replay need: a checksum over content, exact
 * copies, and snapshots that load completely or not at all. Frames come from a shared context that
 * fixes capacities and layout, which is why frames of one context can be copied and compared byte
 * by byte. Pools answer a lack of room with a refusal and an error, leaving the state as it was.
 */
#include "platform/lockstep/Frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "tests/platform/lockstep/TestWorld.h"

namespace lockstep {
namespace {

using test::Health;
using test::Manager;
using test::Marker;
using test::Position;

FPVector3 P(int x) {
    return {FP::FromInt(x), FP::Zero, FP::Zero};
}

class FrameTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the frame goes before the context that made it.
    // Each test gets a new pair.
    std::unique_ptr<FrameContext> ctx = test::MakeContext();
    std::unique_ptr<Frame> f = ctx->CreateFrame();
};

TEST_F(FrameTest, DestroyIsDeferredToTheEndOfTheTick) {
    EntityRef e = f->Create();
    f->Add<Position>(e, {P(3)});
    f->Destroy(e);
    EXPECT_TRUE(f->Exists(e));
    EXPECT_TRUE(f->IsDestroyPending(e));
    ASSERT_NE(f->GetPointer<Position>(e), nullptr);
    f->GetPointer<Position>(e)->Value = P(4);  // writing a dying entity is allowed
    EXPECT_EQ(f->EntityCount(), 1);
    // Only the commit takes the components and the slot away; until then the entity still counts
    // as existing, and code later in the tick can read it.
    f->CommitDestroys();
    EXPECT_FALSE(f->Exists(e));
    EXPECT_FALSE(f->IsDestroyPending(e));
    EXPECT_FALSE(f->Has<Position>(e));
    EXPECT_EQ(f->EntityCount(), 0);
    EXPECT_EQ(f->ComponentCount<Position>(), 0);
    // The slot is reused with another version. The version is what keeps an old handle from
    // reaching the new entity.
    EntityRef again = f->Create();
    EXPECT_EQ(again.Index, e.Index);  // lowest free slot
    EXPECT_NE(again.Version, e.Version);
    EXPECT_FALSE(f->Exists(e));  // the stale handle stays stale
    EXPECT_FALSE(f->Has<Position>(again));
}

TEST_F(FrameTest, ComponentAddressesStayStableWhileOthersComeAndGoInTheTick) {
    EntityRef keep = f->Create();
    f->Add<Position>(keep, {P(7)});
    f->Add<Health>(keep, {50, {}});
    // These pointers are held across the adds, destroys and removals below. A pool that grew by
    // moving its storage, or filled holes by moving its last component, would leave them pointing
    // at other data.
    Position* pos = f->GetPointer<Position>(keep);
    Health* hp = f->GetPointer<Health>(keep);
    std::vector<EntityRef> others;
    for (int i = 0; i < 150; ++i) {
        EntityRef e = f->Create();
        f->Add<Position>(e, {P(i)});
        f->Add<Health>(e, {i, {}});
        // HitsPtr starts unset, so this Add also allocates a heap block for each entity and the
        // heap changes along with the pools.
        f->ResolveList<int32_t>(f->GetPointer<Health>(e)->HitsPtr).Add(i);
        others.push_back(e);
    }
    // Of the 150 others, 50 are destroyed here and another 50 lose only their Position below,
    // which leaves holes on both sides of live slots.
    for (size_t i = 0; i < others.size(); i += 3)
        f->Destroy(others[i]);
    for (size_t i = 1; i < others.size(); i += 3)
        f->Remove<Position>(others[i]);
    f->CommitDestroys();
    // The new Positions find free slots among those holes, so reuse must not disturb the kept
    // entity either.
    for (int i = 0; i < 40; ++i)
        f->Add<Position>(f->Create(), {P(1000 + i)});
    EXPECT_EQ(f->GetPointer<Position>(keep), pos);
    EXPECT_EQ(f->GetPointer<Health>(keep), hp);
    EXPECT_EQ(pos->Value, P(7));
    EXPECT_EQ(hp->HP, 50);
}

// Add and Set both answer whether the component is new. They differ when it exists already: Add
// keeps the old value, Set overwrites it, and both answer false.
TEST_F(FrameTest, AddAnswersNewlyAddedAndKeepsAnExistingValue) {
    EntityRef e = f->Create();
    EXPECT_TRUE(f->Add<Position>(e, {P(1)}));
    EXPECT_FALSE(f->Add<Position>(e, {P(2)}));
    EXPECT_EQ(f->Get<Position>(e).Value, P(1));
    EXPECT_FALSE(f->Set<Position>(e, {P(3)}));
    EXPECT_EQ(f->Get<Position>(e).Value, P(3));
    // The index is right but the version is not, so the handle must be refused even though the
    // slot is alive.
    EXPECT_FALSE(f->Add<Position>(EntityRef{e.Index, e.Version + 1}, {}));  // stale or foreign handle
    EXPECT_FALSE(f->Add<Position>(EntityRef::None, {}));
    Position out{P(9)};
    // The component is missing, so the null output is never written to.
    EXPECT_FALSE(f->TryGet<Health>(e, nullptr));
    EXPECT_TRUE(f->TryGet<Position>(e, &out));
    EXPECT_EQ(out.Value, P(3));
    // Reading a missing component by value gives a zeroed one; nothing is added to the entity.
    EXPECT_EQ(f->Get<Health>(e).HP, 0);
    EXPECT_TRUE(f->Remove<Position>(e));
    EXPECT_FALSE(f->Remove<Position>(e));
}

// Marker has a pool of 8 slots shared by the entities, so the slot of a component has no fixed
// relation to the index of its owner.
TEST_F(FrameTest, LimitedPoolRefusesBeyondCapacityReusesTheLowestSlotAndIteratesInEntityOrder) {
    std::vector<EntityRef> es;
    for (int i = 0; i < 9; ++i)
        es.push_back(f->Create());
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(f->Add<Marker>(es[static_cast<size_t>(i)], {i}));
    EXPECT_FALSE(f->Add<Marker>(es[8], {8}));
    const Marker* second = f->GetPointer<Marker>(es[2]);
    // The slots are freed in the order 5, 2. A pool that reused the slot freed last would pick 2
    // by chance as well, but the error message names the rule: the lowest free slot counts.
    f->Remove<Marker>(es[5]);
    f->Remove<Marker>(es[2]);
    EXPECT_TRUE(f->Add<Marker>(es[8], {8}));
    EXPECT_EQ(f->GetPointer<Marker>(es[8]), second) << "the lowest free slot";
    // Iteration follows the entities, not the slots they took.
    std::vector<int32_t> kinds;
    f->ForEach<Marker>([&](EntityRef, Marker& m) { kinds.push_back(m.Kind); });
    // es[8] sits in the third slot but is visited last. Peers whose pools filled in another order
    // would otherwise run their systems in another order.
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 3, 4, 6, 7, 8}));
    // With several owners the first in entity order is answered.
    EXPECT_EQ(f->GetSingletonEntityRef<Marker>(), es[0]);
}

TEST_F(FrameTest, FilterVisitsInEntityOrderAndIgnoresComponentsAddedDuringIt) {
    std::vector<EntityRef> es;
    for (int i = 0; i < 10; ++i) {
        EntityRef e = f->Create();
        f->Add<Position>(e, {P(i)});
        if (i % 2 == 0) f->Add<Health>(e, {i, {}});
        es.push_back(e);
    }
    std::vector<int> seen;
    auto filter = f->Filter<Position, Health>();
    EntityRef e;
    Position* p = nullptr;
    Health* h = nullptr;
    // Each pass adds an entity that matches the filter. If the filter picked those up, the loop
    // would go on until the entity capacity was reached.
    while (filter.Next(&e, &p, &h)) {
        seen.push_back(p->Value.X.AsInt());
        EXPECT_EQ(h->HP, p->Value.X.AsInt());
        // Created and added during the iteration: not visited.
        EntityRef n = f->Create();
        f->Add<Position>(n, {P(100)});
        f->Add<Health>(n, {100, {}});
        // Removed ahead of the cursor: not visited.
        if (e == es[2]) f->Remove<Health>(es[4]);
    }
    // The even entities 0, 2, 4, 6 and 8 have both components at the start; 4 loses its Health
    // while the cursor stands on 2.
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 6, 8}));
}

TEST_F(FrameTest, FilterWithAndWithoutSets) {
    // Health goes to entities 0, 1 and 2, Marker to 1, 3 and 5. Only entity 1 has both, which
    // keeps the expected sets below apart.
    for (int i = 0; i < 6; ++i) {
        EntityRef e = f->Create();
        f->Add<Position>(e, {P(i)});
        if (i < 3) f->Add<Health>(e, {i, {}});
        if (i % 2 == 1) f->Add<Marker>(e, {i});
    }
    // The order of the arguments matters: the excluded set comes first, as in Filter itself. An
    // empty set puts no condition on that side.
    auto collect = [&](ComponentSet without, ComponentSet with) {
        std::vector<int> xs;
        auto filter = f->Filter<Position>(without, with);
        EntityRef e;
        Position* p = nullptr;
        while (filter.Next(&e, &p))
            xs.push_back(p->Value.X.AsInt());
        return xs;
    };
    EXPECT_EQ(collect({}, {}), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(collect(f->MakeComponentSet<Marker>(), {}), (std::vector<int>{0, 2, 4}));
    // The required set means all of its components: 0 and 2 have only Health, 3 and 5 only Marker.
    EXPECT_EQ(collect({}, f->MakeComponentSet<Health, Marker>()), (std::vector<int>{1}));
    EXPECT_EQ(collect(f->MakeComponentSet<Health>(), f->MakeComponentSet<Marker>()),
              (std::vector<int>{3, 5}));
}

TEST_F(FrameTest, SingletonIsUniqueAndMadeOnDemand) {
    EXPECT_EQ(f->GetSingletonPointer<Manager>(), nullptr);
    // Nothing is there to copy, so a null output is fine for a plain existence test.
    EXPECT_FALSE(f->TryGetSingleton<Manager>(nullptr));
    EntityRef owner;
    // The first call makes an entity to carry the singleton; the later call has to return the same
    // component and not a second one.
    Manager* m = f->GetOrAddSingleton<Manager>(&owner);
    ASSERT_NE(m, nullptr);
    m->Ticks = 5;
    EXPECT_EQ(f->GetOrAddSingleton<Manager>(), m);
    EXPECT_EQ(f->GetSingletonEntityRef<Manager>(), owner);
    // A second owner is refused, even on a new entity and through the ordinary Add.
    EXPECT_FALSE(f->Add<Manager>(f->Create(), {1}));
    Manager copy{};
    EXPECT_TRUE(f->TryGetSingleton<Manager>(&copy));
    EXPECT_EQ(copy.Ticks, 5);
}

TEST_F(FrameTest, RemovalHookFreesHeapListsOnDestroy) {
    EntityRef e = f->Create();
    // The component owns the list only through its Ptr. Without the removal hook the block would
    // stay in use after the entity is gone, and the frame heap would fill up over a long match.
    f->Add<Health>(e, {1, f->AllocateList<int32_t>(8)});
    EXPECT_EQ(f->Heap().LiveBlocks(), 1u);
    f->Destroy(e);
    f->CommitDestroys();
    EXPECT_EQ(f->Heap().LiveBlocks(), 0u);
}

TEST_F(FrameTest, ChecksumFollowsContentNotHeapLayoutAndIsSeededWithTheNumber) {
    auto other = ctx->CreateFrame();
    // Same content, different allocation history.
    Ptr junk = other->AllocateList<int32_t>(64);
    for (Frame* fr : {f.get(), other.get()}) {
        EntityRef e = fr->Create();
        fr->Add<Position>(e, {P(2)});
        fr->Add<Health>(e, {3, fr->AllocateList<int32_t>(2)});
        auto list = fr->ResolveList<int32_t>(fr->GetPointer<Health>(e)->HitsPtr);
        for (int i = 0; i < 5; ++i)
            list.Add(i);
    }
    other->FreeCollection(junk);
    EXPECT_EQ(f->CalculateChecksum(), other->CalculateChecksum());
    uint64_t before = f->CalculateChecksum();
    // The same content at another tick must give another checksum, so that a peer one tick off
    // does not pass as equal.
    f->SetNumber(1);
    EXPECT_NE(f->CalculateChecksum(), before);
    // The number goes back, so the last difference comes from a single raw unit in Z. EntityRef{0,
    // 1} is the first entity made: index 0, version 1.
    f->SetNumber(0);
    f->GetPointer<Position>(EntityRef{0, 1})->Value.Z = FP::FromRaw(1);
    EXPECT_NE(f->CalculateChecksum(), before);
}

TEST_F(FrameTest, CopyIsExactAndSnapshotRoundTrips) {
    f->SetNumber(17);
    // The generator's state is part of the frame. If it were left out of the checksum or the copy,
    // peers would draw different numbers after a rollback.
    f->RNG().Seed(4);
    auto* g = f->Global<test::TestGlobals>();
    g->Counter = 12;
    g->ListPtr = f->AllocateList<int32_t>();
    f->ResolveList<int32_t>(g->ListPtr).Add(77);
    for (int i = 0; i < 20; ++i) {
        EntityRef e = f->Create();
        f->Add<Position>(e, {P(i)});
        // Multiples of 3 below 20 are 7 entities, which stays within the 8 slots of the Marker
        // pool.
        if (i % 3 == 0) f->Add<Marker>(e, {i});
        // Five of the 20 entities go again, so the copy and the snapshot have to carry holes and
        // the versions of freed slots.
        if (i % 4 == 0) f->Destroy(e);
    }
    f->CommitDestroys();
    f->GetOrAddSingleton<Manager>()->Ticks = 3;

    auto copy = ctx->CreateFrame();
    copy->CopyFrom(*f);
    EXPECT_EQ(copy->Number(), 17);
    EXPECT_EQ(copy->CalculateChecksum(), f->CalculateChecksum());

    BitStream out;
    f->Serialize(out);
    ASSERT_FALSE(out.Error());
    auto bytes = out.ToArray();
    auto loaded = ctx->CreateFrame();
    BitStream in(bytes);
    ASSERT_TRUE(loaded->Deserialize(in));
    EXPECT_EQ(loaded->Number(), 17);
    EXPECT_EQ(loaded->CalculateChecksum(), f->CalculateChecksum());
    EXPECT_EQ(loaded->EntityCount(), f->EntityCount());
    EXPECT_EQ(loaded->ResolveList<int32_t>(loaded->Global<test::TestGlobals>()->ListPtr).Get(0), 77);
    // New entities get the same handles on both.
    EXPECT_EQ(loaded->Create(), f->Create());
}

TEST_F(FrameTest, MalformedSnapshotIsRefusedAndLeavesTheFrameUnchanged) {
    EntityRef e = f->Create();
    f->Add<Position>(e, {P(5)});
    BitStream out;
    f->Serialize(out);
    auto bytes = out.ToArray();
    auto target = ctx->CreateFrame();
    target->Add<Marker>(target->Create(), {42});
    uint64_t before = target->CalculateChecksum();
    // The cuts fall before the first byte, inside the 4-byte frame number, in the middle and one
    // byte before the end. The last one shows that a load failing late still leaves the target
    // unchanged.
    for (size_t cut : {size_t{0}, size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
        BitStream in(std::span<const uint8_t>(bytes.data(), cut));
        EXPECT_FALSE(target->Deserialize(in)) << cut;
        EXPECT_EQ(target->CalculateChecksum(), before) << cut;
    }
    // A real snapshot of two entities with a Position each, its Position pool rewritten to hold
    // `count` records of these owners.
    auto pair = ctx->CreateFrame();
    for (int i = 0; i < 2; ++i)
        pair->Add<Position>(pair->Create(), {P(i + 1)});
    BitStream whole;
    pair->Serialize(whole);
    const std::vector<uint8_t> real = whole.ToArray();
    // That is 4 + 4 + 2 * 5 = 18 bytes, after which the Position pool starts. A change of the
    // snapshot format moves this offset and must be followed here.
    const size_t head = 4 + 4 + 2 * (4 + 1);  // number, used range, two entity headers
    auto records = [&](int32_t count, const std::vector<int32_t>& owners) {
        BitStream stream;
        stream.Serialize(count);
        for (int32_t owner : owners) {
            stream.Serialize(owner);
            // The value follows from the owner as in the pair above: owner 0 gets P(1) and owner 1
            // gets P(2). This lets the records match the real ones byte for byte.
            Position p{P(owner + 1)};
            FrameSerializer s(stream, pair->Heap());
            Position::Serialize(&p, s);
        }
        return stream.ToArray();
    };
    // Where the bytes after the real Position pool begin; they are kept unchanged behind each
    // crafted pool.
    const size_t rest = head + records(2, {0, 1}).size();
    auto craft = [&](int32_t count, const std::vector<int32_t>& owners) {
        std::vector<uint8_t> out(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(head));
        const std::vector<uint8_t> pool = records(count, owners);
        out.insert(out.end(), pool.begin(), pool.end());
        out.insert(out.end(), real.begin() + static_cast<std::ptrdiff_t>(rest), real.end());
        return out;
    };
    // Proves the splice itself with the correct records. Without it a wrong offset would make each
    // crafted snapshot fail for a reason other than the one named.
    ASSERT_EQ(craft(2, {0, 1}), real);
    struct Crafted {
        const char* name;
        int32_t count;
        std::vector<int32_t> owners;
    };
    // Each row breaks one rule of the pool. The first claims 500 records while only two follow,
    // the second names entity 3 although only 0 and 1 exist, and the last two break the rule that
    // owners rise strictly.
    const Crafted refused[] = {
        {"count beyond the capacity", 500, {0, 1}},
        {"owner not alive", 2, {0, 3}},
        {"owner twice", 2, {1, 1}},
        {"owners out of entity order", 2, {1, 0}},
    };
    for (const Crafted& c : refused) {
        auto craftedBytes = craft(c.count, c.owners);
        BitStream in(craftedBytes);
        EXPECT_FALSE(target->Deserialize(in)) << c.name;
        EXPECT_EQ(target->CalculateChecksum(), before) << c.name;
    }
    auto reader = ctx->CreateFrame();
    BitStream pairIn(real);
    ASSERT_TRUE(reader->Deserialize(pairIn)) << "the records in entity order";
    EXPECT_EQ(reader->CalculateChecksum(), pair->CalculateChecksum());
    // The same target that refused the malformed streams still accepts a good one, and its old
    // Marker entity is replaced by the content of f.
    BitStream good(bytes);
    EXPECT_TRUE(target->Deserialize(good));
    EXPECT_EQ(target->CalculateChecksum(), f->CalculateChecksum());
}

TEST_F(FrameTest, DumpNamesTheFrameEntitiesAndComponents) {
    EntityRef e = f->Create();
    f->Add<Position>(e, {P(1)});
    f->SetNumber(9);
    f->SetVerified(true);
    std::string dump = f->DumpFrame();
    EXPECT_NE(dump.find("#### FRAME DUMP FOR 9 IsVerified=True ####"), std::string::npos);
    EXPECT_NE(dump.find("# GLOBALS"), std::string::npos);
    // An entity is printed as index:version, so the first one made is 0:1.
    EXPECT_NE(dump.find("Entity 0:1"), std::string::npos);
    EXPECT_NE(dump.find("  Position: "), std::string::npos);
    EXPECT_NE(dump.find("# HEAP"), std::string::npos);
    // Each flag leaves out one part. Without the verified mark, dumps of a predicted and a
    // verified frame can be compared as text.
    std::string bare = f->DumpFrame(DumpFlags::NoIsVerified | DumpFlags::NoHeap);
    EXPECT_NE(bare.find("#### FRAME DUMP FOR 9 ####"), std::string::npos);
    EXPECT_EQ(bare.find("# HEAP"), std::string::npos);
}

TEST_F(FrameTest, EntityCapacityIsAHardLimit) {
    int made = 0;
    // A full frame answers with an invalid handle, which ends the loop; callers have to test for
    // it in the same way.
    while (f->Create().IsValid())
        ++made;
    EXPECT_EQ(made, 200);
    EXPECT_EQ(f->EntityCount(), 200);
}

// Every place in the frame with a fixed room: filling it past its room is refused with an error that
// names it, and leaves the frame exactly as it was (no slot, entity or block is overwritten).
TEST_F(FrameTest, RunningOutOfRoomIsAnErrorNamingThePoolAndChangesNothing) {
    struct Case {
        const char* name;
        // Fills the room one step at a time; false once a step is refused. Step i may use the made entity i.
        std::function<bool(Frame&, const std::vector<EntityRef>&, int)> step;
        const char* error;
        int entities;                                    // made before filling
        std::function<void(FrameContext&)> layout = {};  // sizes pools before the layout is fixed
    };
    const std::vector<Case> cases = {
        {"shared pool",
         [](Frame& fr, const std::vector<EntityRef>& es, int i) {
             return fr.Add<Marker>(es[size_t(i)], {i});
         },
         "Component pool 'Marker' is full (8)", 20},
        {"singleton",
         [](Frame& fr, const std::vector<EntityRef>& es, int i) {
             return fr.Add<Manager>(es[size_t(i)], {i});
         },
         "Singleton 'Manager' already exists", 20},
        {"entities", [](Frame& fr, const std::vector<EntityRef>&, int) { return fr.Create().IsValid(); },
         "Entity capacity of 200 reached", 0},
        {"heap", [](Frame& fr, const std::vector<EntityRef>&, int) { return fr.Heap().Allocate(4096) != 0; },
         "Frame heap full", 0},
        {"pool sized to the run",
         [](Frame& fr, const std::vector<EntityRef>& es, int i) {
             return fr.Add<Position>(es[size_t(i)], {P(i)});
         },
         "Component pool 'Position' is full (5)", 20,
         [](FrameContext& c) { c.Components().SetCapacity(c.Components().IdOf<Position>(), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FrameContext> run = test::MakeContext();
        // The hook has to be set before the first frame is made, because that fixes the layout. It
        // is empty in the rows that keep the default sizes.
        run->SetLayoutHook(c.layout);
        std::unique_ptr<Frame> fr = run->CreateFrame();
        // Live neighbours whose bytes must survive the refusal.
        EntityRef keep = fr->Create();
        // The kept entity takes one slot of each pool. Marker therefore refuses at step 7 (8 - 1),
        // and the Position pool limited to 5 at step 4.
        fr->Add<Position>(keep, {P(11)});
        fr->Add<Marker>(keep, {-1});
        std::vector<EntityRef> made;
        for (int i = 0; i < c.entities; ++i)
            made.push_back(fr->Create());
        std::vector<std::string> errors;
        // Only errors are collected; messages of lower levels do not count towards the two
        // expected below.
        Log::SetSink([&](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        int steps = 0;
        // The loop stops without counting the refused step, so the same index can be tried again
        // afterwards.
        while (steps < 1000 && c.step(*fr, made, steps))
            ++steps;
        // Copied before the second try, to show that filling up logged exactly one error and that
        // it came from the refused step.
        const std::vector<std::string> filling = errors;
        // Taken after the first refusal and before the second, so the comparisons below show that
        // a refused step writes nothing. The heap use is noted too, as the state block is compared
        // separately from it.
        const uint64_t full = fr->CalculateChecksum();
        const size_t heapUsed = fr->Heap().UsedBytes();
        std::vector<uint8_t> block(fr->StateBlock(), fr->StateBlock() + fr->BlockBytes());
        const bool again = c.step(*fr, made, steps);
        // The sink refers to the local error list, so it is removed before the ASSERT lines, which
        // may leave the function early.
        Log::SetSink(nullptr);
        // The limit also shows that a refusal ended the loop and not the end of the made entities
        // or the cap of 1000 steps.
        ASSERT_LT(steps, c.entities > 0 ? c.entities - 1 : 1000) << "the room never ran out";
        EXPECT_FALSE(again);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_TRUE(filling.size() == 1 && errors[0] == errors[1]);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_EQ(fr->CalculateChecksum(), full);
        EXPECT_EQ(fr->Heap().UsedBytes(), heapUsed);
        // Stricter than the checksum: it also covers bytes that the checksum may not read, such as
        // those of free slots.
        EXPECT_EQ(std::memcmp(block.data(), fr->StateBlock(), block.size()), 0);
        EXPECT_EQ(fr->Get<Position>(keep).Value, P(11));
        EXPECT_EQ(fr->Get<Marker>(keep).Kind, -1);
    }
}

TEST_F(FrameTest, ACopyOverAFrameThatUsedMoreEntitiesIsTheSourceExactly) {
    // The copy moves only the used part of the entity-indexed pools; what the destination held past
    // the source's entities must be gone, as after a copy of the whole block.
    for (int i = 0; i < 5; ++i)
        f->Add<Position>(f->Create(), {P(i)});
    auto wide = ctx->CreateFrame();
    // The capacity is 200, so the creates from i = 200 on answer an invalid handle and the adds on
    // it do nothing. The frame ends up full.
    for (int i = 0; i < 300; ++i) {
        EntityRef e = wide->Create();
        wide->Add<Position>(e, {P(100 + i)});
        if (i % 60 == 0) wide->Add<Marker>(e, {i});
    }
    // The cost of a copy follows the entities in use, and it never exceeds the whole block plus
    // the used heap.
    EXPECT_LT(f->CopiedBytes(), wide->CopiedBytes());
    EXPECT_LE(wide->CopiedBytes(), wide->BlockBytes() + wide->Heap().UsedBytes());
    wide->CopyFrom(*f);
    EXPECT_EQ(wide->CalculateChecksum(), f->CalculateChecksum());
    EXPECT_EQ(wide->DumpFrame(), f->DumpFrame());
    EXPECT_EQ(wide->CopiedBytes(), f->CopiedBytes());
    // Past the source's entities every slot reads as never used: new entities come out alike and
    // start from zeroed components.
    for (int i = 0; i < 50; ++i) {
        // In the wide frame, entity 5 held P(105) before the copy. If that value were left behind,
        // the Add without a value could bring it back and the two frames would diverge.
        EntityRef a = f->Create(), b = wide->Create();
        ASSERT_EQ(a, b);
        f->Add<Position>(a);
        wide->Add<Position>(b);
        EXPECT_EQ(wide->GetPointer<Position>(b)->Value, f->GetPointer<Position>(a)->Value);
    }
    EXPECT_EQ(wide->CalculateChecksum(), f->CalculateChecksum());
}

TEST_F(FrameTest, ACopyMovesTheUsedSlotsAndLeavesTheSourcesBlockByteForByte) {
    // Sources with holes, recycled entities whose components sit in slots out of entity order, and
    // limited pools, copied over destinations that used more or other slots: the copy must equal a
    // copy of the whole block.
    struct Case {
        // The Every fields give a Position to one entity in so many, DestroyEvery removes one in
        // so many with 0 for none, and Refill is the number of entities made after the commit.
        const char* Name;
        int SourceEntities, SourceEvery, SourceDestroyEvery, SourceRefill;
        int TargetEntities, TargetEvery;
    };
    const Case cases[] = {
        {"dense over sparse", 150, 1, 0, 0, 60, 7},     {"sparse over dense", 150, 5, 3, 0, 190, 1},
        {"runs across words", 130, 1, 9, 0, 130, 2},    {"empty over full", 0, 1, 0, 0, 200, 1},
        {"recycled over fresh", 120, 1, 4, 20, 100, 1}, {"fresh over recycled", 40, 1, 0, 0, 160, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto source = ctx->CreateFrame();
        auto target = ctx->CreateFrame();
        for (int i = 0; i < c.SourceEntities; ++i) {
            EntityRef e = source->Create();
            if (i % c.SourceEvery == 0) source->Add<Position>(e, {P(i + 1)});
            // The sources with 150 entities ask for ten Markers, at i = 0, 16 and so on to 144.
            // The pool holds 8, so the last two are refused and the copy meets a full limited
            // pool.
            if (i % 16 == 0) source->Add<Marker>(e, {i});
            if (c.SourceDestroyEvery > 0 && i % c.SourceDestroyEvery == 0) source->Destroy(e);
        }
        // Slots become free only here, so the loop above does not recycle its own entities; the
        // refill below does.
        source->CommitDestroys();
        // New entities take the freed entity slots from the lowest, and the freed pool slots too.
        for (int i = 0; i < c.SourceRefill; ++i) {
            EntityRef e = source->Create();
            // In the recycled row, the 30 destroyed entities include the eight Marker owners. The
            // first eight refills take those Marker slots and the other twelve are refused.
            source->Add<Marker>(e, {-i});
            source->Add<Position>(e, {P(-i)});
        }
        for (int i = 0; i < c.TargetEntities; ++i) {
            EntityRef e = target->Create();
            if (i % c.TargetEvery == 0) target->Add<Position>(e, {P(1000 + i)});
            if (i % 30 == 0) target->Add<Marker>(e, {i});
            // The source has no Health at all, so the copy has to clear this pool completely in
            // the target.
            target->Add<Health>(e);
        }
        target->CopyFrom(*source);
        ASSERT_EQ(target->StateBlockSize(), source->StateBlockSize());
        // Equal bytes, free slots included, mean that nothing of the target's former content is
        // left to surface when a slot is used again.
        EXPECT_EQ(std::memcmp(target->StateBlock(), source->StateBlock(), source->StateBlockSize()), 0);
        EXPECT_EQ(target->CalculateChecksum(), source->CalculateChecksum());
        EXPECT_EQ(target->DumpFrame(), source->DumpFrame());
        // The result equals a full copy, but fewer bytes were moved to reach it.
        EXPECT_LT(source->CopiedBytes(), source->BlockBytes() + source->Heap().UsedBytes());
    }
}

TEST_F(FrameTest, APoolsCopiedPartEndsAfterItsHighestLiveSlot) {
    // The bytes one more entity adds to a copy (its rows in the entity tables).
    auto probe = ctx->CreateFrame();
    const size_t empty = probe->CopiedBytes();
    probe->Create();
    // Measured and not written as a number, so the sums below stay right when the entity tables
    // change.
    const size_t row = probe->CopiedBytes() - empty;
    // 130 entities with a Position each: the pool's used part spans three words of slots.
    std::vector<EntityRef> es;
    for (int i = 0; i < 130; ++i) {
        es.push_back(f->Create());
        f->Add<Position>(es.back(), {P(i)});
    }
    const size_t full = f->CopiedBytes();
    const size_t slot = sizeof(Position);
    // A pool is copied from its first slot to its highest live one, so a hole in between saves
    // nothing.
    f->Remove<Position>(es[10]);
    EXPECT_EQ(f->CopiedBytes(), full) << "a hole below the highest live slot is still copied";
    // With slots 129 and 128 free, the highest live slot is 127 and the copied part shrinks by
    // two.
    f->Remove<Position>(es[129]);
    f->Remove<Position>(es[128]);
    EXPECT_EQ(f->CopiedBytes(), full - 2 * slot);
    // Down across a whole word of freed slots, to the live slot 60.
    for (int i = 127; i >= 61; --i)
        f->Remove<Position>(es[static_cast<size_t>(i)]);
    // Slot 60 is the highest live one now, so 61 of 130 slots are copied and 130 - 61 = 69 are
    // saved.
    EXPECT_EQ(f->CopiedBytes(), full - 69 * slot);
    f->Remove<Position>(es[60]);
    EXPECT_EQ(f->CopiedBytes(), full - 70 * slot);
    // A new component takes the lowest free slot (10), which was counted already.
    EntityRef late = f->Create();
    f->Add<Position>(late, {P(500)});
    // The pool part is unchanged at 60 slots; only the table rows of the new entity are added.
    EXPECT_EQ(f->CopiedBytes(), full - 70 * slot + row);
    // The entity once had slot 129, but it now gets the lowest free one, 60. The copied part
    // therefore grows by one slot and not by seventy.
    f->Add<Position>(es[129], {P(129)});
    EXPECT_EQ(f->CopiedBytes(), full - 69 * slot + row);
    for (EntityRef e : es)
        f->Remove<Position>(e);
    f->Remove<Position>(late);
    EXPECT_EQ(f->CopiedBytes(), full - 130 * slot + row);
    // What is left of an empty pool is what a frame that never held one has.
    auto fresh = ctx->CreateFrame();
    // f made 130 entities and the late one, so 131 are needed for equal entity tables.
    for (int i = 0; i < 131; ++i)
        fresh->Create();
    EXPECT_EQ(fresh->CopiedBytes(), f->CopiedBytes());
    auto copy = ctx->CreateFrame();
    copy->CopyFrom(*fresh);
    // The removals must have zeroed the slots in f itself: f was not copied over, and it still has
    // to match a frame that never held a Position.
    EXPECT_EQ(std::memcmp(copy->StateBlock(), f->StateBlock(), f->StateBlockSize()), 0)
        << "no trace of the freed slots";
}

}  // namespace
}  // namespace lockstep
