/*
 * Tests the arena that gives out blocks by offset, and the list and dictionary that live in it.
 * Offset 0 means no block, both as the answer of a failed allocation and in an unset Ptr. A
 * collection works through a reference to its owner's Ptr and rewrites it when growth moves the
 * block, so a Ptr copied earlier goes stale. Because links are offsets and not addresses, a frame
 * copy carries the collections along and the same Ptr works in both frames.
 */
#include <gtest/gtest.h>

#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/QDictionary.h"
#include "platform/lockstep/QList.h"
#include "tests/platform/lockstep/TestWorld.h"

namespace lockstep {
namespace {

TEST(FrameHeapTest, OffsetsAreNonZeroAlignedAndReusedAfterFree) {
    FrameHeap heap(4096);
    uint32_t a = heap.Allocate(10);
    uint32_t b = heap.Allocate(100);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(a % FrameHeap::kAlignment, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(heap.LiveBlocks(), 2u);
    // A freed offset resolves to null until an allocation takes the block again.
    heap.Free(a);
    EXPECT_EQ(heap.Resolve(a), nullptr);
    EXPECT_EQ(heap.Allocate(12), a);  // same size class, lowest free block
    heap.Free(12345);                 // not a block: ignored
    heap.Free(0);
    EXPECT_EQ(heap.LiveBlocks(), 2u);
}

TEST(FrameHeapTest, FullHeapAnswersNoneAndKeepsWorking) {
    FrameHeap heap(1024);
    std::vector<uint32_t> blocks;
    // The loop ends only when the heap answers 0, so a full heap must neither grow nor hand out a
    // block twice.
    for (uint32_t b = heap.Allocate(64); b != 0; b = heap.Allocate(64))
        blocks.push_back(b);
    EXPECT_FALSE(blocks.empty());
    // A request far beyond the arena must fail like a full heap and leave the existing blocks
    // usable.
    EXPECT_EQ(heap.Allocate(size_t{1} << 40), 0u);
    heap.Free(blocks.back());
    EXPECT_NE(heap.Allocate(64), 0u);
}

TEST(FrameHeapTest, CopyFromASourceLargerThanTheArenaIsRefused) {
    FrameHeap big(8192);
    // 40 blocks of 100 bytes are at least 4000 bytes in use, more than the 1024 the small heap can
    // hold.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(big.Allocate(100), 0u);
    ASSERT_GT(big.UsedBytes(), 1024u);

    FrameHeap small(1024);
    const uint32_t kept = small.Allocate(40);
    ASSERT_NE(kept, 0u);
    // A refused copy leaves the destination as it was: its own block still resolves and the count
    // stays at 1.
    small.CopyFrom(big);
    EXPECT_EQ(small.LiveBlocks(), 1u);
    EXPECT_LE(small.UsedBytes(), small.Capacity());
    EXPECT_NE(small.Resolve(kept), nullptr);
    // Allocation still stays inside the arena.
    uint32_t block = 0;
    while ((block = small.Allocate(16)) != 0)
        EXPECT_LE(block + 16u, small.Capacity());

    FrameHeap fits(1024);
    FrameHeap source(8192);
    const uint32_t one = source.Allocate(40);
    // What counts is the used part and not the capacity: a source of 8192 bytes with one small
    // block fits into 1024.
    fits.CopyFrom(source);
    EXPECT_EQ(fits.UsedBytes(), source.UsedBytes());
    EXPECT_NE(fits.Resolve(one), nullptr);
}

TEST(QListTest, GrowsKeepsOrderAndUpdatesItsOwner) {
    FrameHeap heap(1 << 16);
    Ptr owner = QList<int32_t>::Allocate(heap, 2);
    // A copy taken before the growth keeps the old offset, whose block is freed once the contents
    // have moved.
    Ptr first = owner;
    QList<int32_t> list(heap, owner);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(list.Add(i * 10));
    EXPECT_NE(owner, first);  // moved on growth, owner rewritten
    EXPECT_EQ(heap.Resolve(first.Offset), nullptr);
    EXPECT_EQ(list.Count(), 100);
    EXPECT_GE(list.Capacity(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list.Get(i), i * 10);

    // Removal closes the gap and keeps the order. Without 0 and 500 the list is 10 to 490 at
    // indices 0 to 48 and 510 to 990 at 49 to 97, so index 98 is already out of range.
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_TRUE(list.Remove(500));
    EXPECT_FALSE(list.Remove(7));
    EXPECT_FALSE(list.RemoveAt(98));
    EXPECT_EQ(list.Count(), 98);
    EXPECT_EQ(list[0], 10);
    EXPECT_EQ(list[48], 490);
    EXPECT_EQ(list[49], 510);
    EXPECT_TRUE(list.Contains(990));
    EXPECT_FALSE(list.Contains(0));
    // Clear empties the list but keeps its block; Free gives the block back and resets the owner's
    // Ptr.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.IsNone());
    list.Free();
    EXPECT_TRUE(owner.IsNone());
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(QListTest, NoneListReadsEmptyAndAllocatesOnAdd) {
    FrameHeap heap(1 << 12);
    Ptr owner;
    QList<EntityRef> list(heap, owner);
    EXPECT_TRUE(list.IsNone());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetPointer(0), nullptr);
    EXPECT_EQ(list.Get(3), EntityRef::None);
    int visited = 0;
    for (auto& e : list)
        visited += e.Index;
    EXPECT_EQ(visited, 0);
    // The first Add allocates the block and writes its offset into the owner, so a list needs no
    // explicit allocation.
    EXPECT_TRUE(list.Add(EntityRef{3, 1}));
    EXPECT_FALSE(owner.IsNone());
    EXPECT_EQ(list.Count(), 1);
}

TEST(QListTest, OutOfRangeIndexWritesStopADeveloperBuildAndAreDiscardedInRelease) {
    FrameHeap heap(1 << 12);
    Ptr owner;
    QList<int32_t> list(heap, owner);
    list.Add(1);
#if LOCKSTEP_STRICT_CHECKS
    // A death test runs its statement in a child process, so the list here stays untouched and the
    // checks after the #endif hold in both builds.
    EXPECT_DEATH(list[5] = 99, "QList index 5 out of range \\(count 1\\)");
    EXPECT_DEATH(list[-1] = 98, "QList index -1 out of range");
#else
    list[5] = 99;  // logged, lands in a scratch value
    list[-1] = 98;
#endif
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], 1);
    // Unlike the index operator, Get may be asked out of range and answers a zero value.
    EXPECT_EQ(list.Get(5), 0);
}

TEST(QDictionaryTest, KeepsInsertionOrderThroughGrowthAndRemoval) {
    FrameHeap heap(1 << 14);
    // Capacity 1 forces growth while the six keys go in. They are deliberately unsorted, so an
    // order by key or by hash would show in the walk below.
    Ptr owner = QDictionary<uint8_t, int32_t>::Allocate(heap, 1);
    QDictionary<uint8_t, int32_t> dict(heap, owner);
    const uint8_t keys[] = {9, 3, 200, 0, 7, 42};
    for (uint8_t k : keys)
        EXPECT_TRUE(dict.Add(k, k * 2));
    EXPECT_FALSE(dict.Add(3, 1000));  // present: kept
    EXPECT_EQ(*dict.GetPointer(3), 6);
    EXPECT_TRUE(dict.Set(3, 1000));
    EXPECT_EQ(*dict.GetPointer(3), 1000);
    EXPECT_TRUE(dict.Remove(200));
    EXPECT_FALSE(dict.Remove(201));
    // The new key goes to the end and not into the place that 200 left, so the order depends only
    // on the sequence of calls.
    EXPECT_TRUE(dict.Set(1, 1));  // new key at the end
    std::vector<uint8_t> order;
    for (auto& e : dict)
        order.push_back(e.Key);
    EXPECT_EQ(order, (std::vector<uint8_t>{9, 3, 0, 7, 42, 1}));
    int32_t v = 0;
    EXPECT_TRUE(dict.TryGetValue(42, &v));
    EXPECT_EQ(v, 84);
    EXPECT_FALSE(dict.TryGetValue(200, &v));
    EXPECT_FALSE(dict.ContainsKey(200));
    EXPECT_EQ(dict.Count(), 6);
}

TEST(QListTest, FrameCopyCarriesListsAndTheCopiesDivergeIndependently) {
    auto ctx = test::MakeContext();
    auto a = ctx->CreateFrame();
    auto b = ctx->CreateFrame();
    auto* g = a->Global<test::TestGlobals>();
    g->ListPtr = a->AllocateList<int32_t>(1);
    auto list = a->ResolveList<int32_t>(g->ListPtr);
    for (int i = 0; i < 20; ++i)
        list.Add(i);
    Ptr dict = a->AllocateDictionary<uint8_t, EntityRef>();
    a->ResolveDictionary<uint8_t, EntityRef>(dict).Add(4, EntityRef{1, 1});

    b->CopyFrom(*a);
    auto* gb = b->Global<test::TestGlobals>();
    auto copy = b->ResolveList<int32_t>(gb->ListPtr);
    ASSERT_EQ(copy.Count(), 20);
    // The list needs more room here. Its new block and new Ptr belong to b alone, so the list
    // resolved from a keeps its 20 items.
    copy.Add(100);  // grows in b only
    copy[0] = -1;
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(copy.Count(), 21);
    // The Ptr came from a, but as an offset it names the copied block in b too.
    auto copiedDict = b->ResolveDictionary<uint8_t, EntityRef>(dict);
    EXPECT_EQ(copiedDict.GetPointer(4)->Index, 1);
    EXPECT_NE(a->CalculateChecksum(), b->CalculateChecksum());
}

}  // namespace
}  // namespace lockstep
