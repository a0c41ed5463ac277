// The generated scheme of the value types: hashes in ordinal order of the field names, pointer
// clearing, bit sets and asset references.
#include <gtest/gtest.h>

#include <array>

#include "simulation/Agent.h"
#include "simulation/AssetRefs.h"
#include "simulation/BitSet.h"
#include "simulation/GamePlay.h"
#include "simulation/ItemEffectGroup.h"
#include "simulation/QNodeChunk.h"
#include "simulation/RestrictedArea.h"
#include "simulation/RoomManager.h"
#include "simulation/StaticDelegates.h"
#include "simulation/TutorialManager.h"
#include "simulation/TypeRegistry.h"

using namespace sim;

// Pins down properties of the data types that peers and stored frames depend on: exact hash
// values, which heap references are cleared, how bit sets and asset references compare, and the
// order and width of serialized elements. Most expected numbers are literals worked out by hand,
// so renaming, reordering or resizing a field makes a test fail. Each test builds its own small
// values and needs no running match. The registry test is the one that calls serializers, writing
// single values into a bit stream and measuring how far it moved.
TEST(GeneratedHash, FieldsFoldInOrdinalOrderOfTheirNames) {
    // Upper case sorts before lower case: StateTimer, isAICreated, isGameEndedRequested.
    GamePlay play;
    play.isAICreated = true;
    play.isGameEndedRequested = false;
    // A 64-bit value folds as its low half xor its high half. Here the halves are 3 and 2, giving
    // 1; a hash that dropped the high half would fold 3 instead.
    play.StateTimer = FP::FromRaw(0x200000003);
    // ((227 * 31 + (3 ^ 2)) * 31 + 1) * 31 + 0
    EXPECT_EQ(play.GetHashCode(), 6763549);

    // The tutorial manager starts from 251 and takes CurrentTutorialState, isBallTargetSet,
    // isBlockAttackInput, isControlFree, isSetup, pauseCounter, pauseDistance.
    TutorialManager tutorial;
    // The fields are set in a different order from the one they fold in, since only the sorted
    // names decide the hash.
    tutorial.pauseCounter = 3;
    tutorial.pauseDistance = 35;
    tutorial.isBlockAttackInput = true;
    tutorial.CurrentTutorialState = QTutorialState::Practice;
    // 251 folded with 2, 0, 1, 0, 0, 3, 35, wrapping in 32 bits.
    EXPECT_EQ(tutorial.GetHashCode(), 1134660904);

    RoomManager rooms;
    // 239 is the bare start value: no field is folded in, so there is no multiplication by 31.
    EXPECT_EQ(rooms.GetHashCode(), 239);
}

TEST(GeneratedHash, FixedArraysFoldTheirElementsFromIndexZero) {
    ItemEffectGroup group;
    // The first and the last element get a value, so the hash depends on both ends of the array.
    group.groupArray[0].id = 5;
    group.groupArray[9].type = QItemTargetValueType::HP;
    // An effect folds 167 with CurrItemValue1, CurrItemValue2, Value1, Value2, id, type; the group
    // folds 173 with its ten effects from index 0.
    EXPECT_EQ(ItemEffect{}.GetHashCode(), -2110740633);  // 167 * 31^6, wrapped
    EXPECT_EQ(group.GetHashCode(), -1154762092);
    // Swapping two elements keeps the same contents but must change the hash, because each index
    // is multiplied by a different power of 31.
    ItemEffectGroup swapped = group;
    std::swap(swapped.groupArray[0], swapped.groupArray[1]);
    EXPECT_EQ(swapped.GetHashCode(), -1742507414);
}

TEST(ClearPointers, SetsEveryHeapReferenceToNoneNestedOnesToo) {
    Agent agent;
    // Any offset other than none will do: clearing only resets the reference and does not look at
    // the heap, which is why no heap is needed here.
    agent.ListInteractionItemPtr.Offset = 40;
    agent.HP = FP::_10;
    ClearPointers(agent);
    EXPECT_TRUE(agent.ListInteractionItemPtr.IsNone());
    // Plain values must survive, as only heap references are cleared.
    EXPECT_EQ(agent.HP, FP::_10);

    // This type has two references, and both must be reset; one left behind would still point at
    // its old heap offset.
    RestrictedArea area;
    area.ListPlayerInfosPtr.Offset = 8;
    area.ListRestrictionDatasPtr.Offset = 16;
    ClearPointers(area);
    EXPECT_TRUE(area.ListPlayerInfosPtr.IsNone());
    EXPECT_TRUE(area.ListRestrictionDatasPtr.IsNone());

    QNodeChunk chunk;
    chunk.ListNodesPtr.Offset = 24;
    chunk.HorizontalNodesCount = 3;
    ClearPointers(chunk);
    EXPECT_TRUE(chunk.ListNodesPtr.IsNone());
    EXPECT_EQ(chunk.HorizontalNodesCount, 3);
}

TEST(BitSets, BitsWordsAndHashes) {
    BitSet48 small;
    // 47 is the highest bit of a 48-bit set, so this checks the upper limit.
    small.Set(47);
    EXPECT_TRUE(small.IsSet(47));
    EXPECT_FALSE(small.IsSet(46));
    EXPECT_EQ(BitSet48::Length(), 48);
    EXPECT_EQ(Print(small), "[47]");
    // A negative index changes nothing when set and reads as not set, so callers get no error for
    // it.
    small.Set(-1);  // outside: ignored
    EXPECT_FALSE(small.IsSet(-1));

    // 16 words of 64 bits make 1024. Bit 0 of the first word is index 0, and bit 63 of the last is
    // 15 * 64 + 63 = 1023, so the two ends of the set are covered.
    const std::array<uint64_t, 16> words{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint64_t{1} << 63};
    BitSet1024 large;
    // The number of words must match exactly: 15 are refused instead of being filled up with
    // zeros.
    EXPECT_FALSE(large.FromArray(std::span(words).first(15)));
    EXPECT_TRUE(large.FromArray(words));
    EXPECT_TRUE(large.IsSet(0));
    EXPECT_TRUE(large.IsSet(1023));
    BitSet48 one;
    // 48 bits still take a whole 64-bit word, so one word is accepted and two are refused.
    EXPECT_TRUE(one.FromArray(std::span(words).first(1)));
    EXPECT_FALSE(one.FromArray(std::span(words).first(2)));
    // The per-size constant tells an empty BitSet48 from an empty BitSet128.
    EXPECT_NE(FieldHash(BitSet48{}), FieldHash(BitSet128{}));
}

TEST(AssetRefs, EqualOnlyForTheSameTypeAndId) {
    AssetRefGamePlaySettings a{7};
    AssetRefGamePlaySettings b{7};
    AssetRefAIConfigData c{7};
    // All three hold id 7, so only the type can tell c from the others, in the comparison as well
    // as in the hash.
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(AssetRefEquals(a, b));
    EXPECT_FALSE(AssetRefEquals(a, c));
    EXPECT_NE(a.GetHashCode(), c.GetHashCode());
    EXPECT_TRUE(AssetRefGamePlaySettings{}.IsNone());
    EXPECT_EQ(a.ToString(), AssetText(7));
}

TEST(Registries, ElementSerializersInTheirOrderWithTheirWidths) {
    const char* names[] = {
        "SerializeInt16",           "SerializeItemEffect", "SerializeInGameItemInfo",
        "SerializeEntityRef",       "SerializeQNodeData",  "SerializeRestrictedAreaPlayerInfo",
        "SerializeRestrictionData", "SerializeByte",       "SerializeQListEntity",
        "SerializeQNodeChunk",      "SerializeInt32",      "SerializeInput"};
    // The position in the table matters, not just the name: the width checks below pick
    // serializers by these same indices.
    for (size_t i = 0; i < StaticDelegates::Registered.size(); ++i)
        EXPECT_EQ(StaticDelegates::Registered[i].Name, names[i]);
    lockstep::FrameHeap heap(4096);
    // Returns how many bits one value takes. Every call writes to a new stream, so the end
    // position is the width of that value alone.
    auto bits = [&](size_t index, void* value) {
        BitStream stream;
        lockstep::FrameSerializer s(stream, heap);
        StaticDelegates::Registered[index].Serialize(value, s);
        return stream.BitPosition();
    };
    int16_t i16 = 0;
    uint8_t u8 = 0;
    int32_t i32 = 0;
    EntityRef e;
    Input input;
    ItemEffect effect;
    RestrictionData restriction;
    EXPECT_EQ(bits(0, &i16), 16u);
    // One field of 8 bits and five of 32 make 168 bits; fields are written back to back without
    // the padding they may have in memory.
    EXPECT_EQ(bits(1, &effect), 8u + 5 * 32);
    EXPECT_EQ(bits(3, &e), 64u);
    // Five 32-bit and three 64-bit fields make 352 bits.
    EXPECT_EQ(bits(6, &restriction), 5 * 32u + 3 * 64);
    EXPECT_EQ(bits(7, &u8), 8u);
    EXPECT_EQ(bits(10, &i32), 32u);
    // The input is sent as 7 bytes, although the type registry lists it with 8.
    EXPECT_EQ(bits(11, &input), 56u);
}

TEST(Registries, TypeSizesKeepTheFirstEntryAndEndWithTheGlobals) {
    TypeRegistry registry;
    // Sizes are in bytes, so BitSet1024 has 1024 / 8 = 128.
    EXPECT_EQ(registry.Types().at("Input"), 8u);
    EXPECT_EQ(registry.Types().at("QGameplayState"), 1u);
    EXPECT_EQ(registry.Types().at("BallEffectType"), 4u);
    EXPECT_EQ(registry.Types().at("BitSet1024"), 128u);
    EXPECT_EQ(registry.Order().front(), "EntityRef");
    EXPECT_EQ(registry.Order().back(), "_globals_");
    // Equal counts mean that a type registered twice appears once in the order, not once per
    // registration.
    EXPECT_EQ(registry.Order().size(), registry.Types().size());
}

TEST(EnumNames, MembersPrintTheirNamesOtherValuesTheirNumbers) {
    // The names are turned into strings up front because every enum is a type of its own, and one
    // table could not hold the values themselves.
    const struct {
        std::string name, expected;
    } cases[] = {
        {EnumName(QAgentState::None), "None"},
        {EnumName(QAgentState::Failed), "Failed"},
        {EnumName(QSkillTypes::PurpleZoneResistance), "PurpleZoneResistance"},
        {EnumName(QEffectTypes::StepOn), "StepOn"},
        {EnumName(QEffectTypes::Max), "Max"},
        {EnumName(QEffectTypes::None), "None"},  // 255, outside the run from 0
        {EnumName(static_cast<QEffectTypes>(200)), "200"},
        {EnumName(static_cast<QAgentState>(7)), "7"},
        {EnumName(static_cast<QTutorialEventType>(-1)), "-1"},
        {EnumName(TutorialCommandType::ClickAttackBtn), "ClickAttackBtn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, c.expected);
}
