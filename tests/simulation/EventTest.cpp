// The event table: ids, classes, flags and hashes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "simulation/Events.h"

using namespace sim;

TEST(Events, TwentyOneIdsMapToTheirClassesWithThePrimeHashStarts) {
    // Both tables are indexed by event id: id 0 is EventBallVisible and starts at 37, id 20 is
    // EventTutorialEvent and starts at 131. Renumbering an event means moving its entry in both.
    const int32_t starts[EVENT_TYPE_COUNT] = {37, 41, 43, 47,  53,  59,  61,  67,  71,  73, 79,
                                              83, 89, 97, 101, 103, 107, 109, 113, 127, 131};
    const char* names[EVENT_TYPE_COUNT] = {
        "EventBallVisible",           "EventEffectEvent",          "EventSkillEffectEvent",
        "EventItemBoxAnimation",      "EventGamePlayStateChanged", "EventPlayerDataSet",
        "EventPlayerAnimation",       "EventPlayerState",          "EventPlayerBlink",
        "EventPlayerClientAnimation", "EventTimeOutInGameItem",    "EventPlayerClientDanceAnimation",
        "EventPlayerAttack",          "EventPlayerHitBall",        "EventPlayerAction",
        "EventInteractionObject",     "EventEquipInGameItem",      "EventUseInGameSkill",
        "EventShotInGameSkill",       "EventEndInGameSkill",       "EventTutorialEvent",
    };
    EXPECT_EQ(EVENT_TYPE_COUNT, 21);
    for (int32_t id = 0; id < EVENT_TYPE_COUNT; ++id) {
        std::unique_ptr<EventBase> e = GetEventType(id);
        ASSERT_TRUE(e) << id;
        EXPECT_EQ(e->ID(), id);
        EXPECT_EQ(e->Name(), names[id]);
        EXPECT_EQ(e->Flags(), 7);
        EXPECT_EQ(EventBase::PARENT_ID, -1);
    }
    // A zero event hashes to its start folded with zeros.
    for (int32_t id : {4, 8, 11, 20}) {
        // Of the four ids, 11 has two fields and the others one. Folding a zero just multiplies by
        // 31, so id 4 gives 53 * 31 = 1643 and id 11 gives 83 * 31 * 31 = 79763.
        int32_t fields = id == 4 || id == 8 || id == 20 ? 1 : 2;
        int32_t expected = starts[id];
        for (int i = 0; i < fields; ++i)
            expected = WrapMul31Add(expected, 0);
        EXPECT_EQ(GetEventType(id)->GetHashCode(), expected) << id;
    }
}

TEST(Events, AnIdOutsideTheTableIsAnOutOfRangeErrorNamingEventId) {
    // One below the first id, one past the last id (20), and one far outside.
    for (int32_t id : {-1, 21, 1000}) {
        try {
            (void)GetEventType(id);
            FAIL() << id;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "eventID");
        }
    }
}

TEST(Events, HashFoldsTheFieldsInTableOrder) {
    EventBallVisible ball;
    ball.Entity = EntityRef{5, 3};
    ball.IsVisible = true;
    // The entity folds as one number, 5 * 59209 + 3 = 296048, and the flag as 1. Swapping the two
    // fields would change the result.
    EXPECT_EQ(ball.GetHashCode(), 37 * 31 * 31 + (5 * 59209 + 3) * 31 + 1);

    EventPlayerState state;
    state.Entity = EntityRef{2, 1};
    state.AgentState = QAgentState::Failed;
    state.CurrAlivePlayerCount = 9;
    // QAgentState::Failed folds as 6, between the entity and the player count.
    EXPECT_EQ(state.GetHashCode(), ((67 * 31 + (2 * 59209 + 1)) * 31 + 6) * 31 + 9);

    // int16 in both halves, int64 as low XOR high, a vector as (x * 31 + y) * 31 + z.
    EventInteractionObject interaction;
    interaction.InteractionValue = -2;
    int32_t expected = 103;
    // The value -2 is 0xFFFE as an int16, and its hash repeats those bits in both halves. It is
    // the fifth of six fields. Six folds overflow an int32, so WrapMul31Add is used where plain
    // signed arithmetic would be undefined.
    for (int32_t field : {0, 0, 0, 0, static_cast<int32_t>(0xFFFEFFFEu), 0})
        expected = WrapMul31Add(expected, field);
    EXPECT_EQ(interaction.GetHashCode(), expected);

    EventPlayerAction action;
    action.PID = 0x100000002;
    action.EventScoreIndex = 4;
    action.value = "0";
    action.ActionType = QActionType::EndGame;
    expected = 101;
    // The PID has 2 in its low half and 1 in its high half, so it folds as 2 XOR 1 = 3. EndGame
    // folds as 4.
    for (int32_t field : {0, 3, 4, TextHash(std::string("0")), 4})
        expected = WrapMul31Add(expected, field);
    EXPECT_EQ(action.GetHashCode(), expected);
    // An absent text contributes zero, just as a zero number does.
    EXPECT_EQ(TextHash(std::nullopt), 0);
    EXPECT_NE(TextHash(std::string("0")), TextHash(std::string("1")));

    EventEffectEvent effect;
    effect.TargetPos = FPVector3(FP::FromRaw(1), FP::FromRaw(2), FP::FromRaw(3));
    effect.Type = QEffectTypes::None;
    // The vector is hashed first, to (1 * 31 + 2) * 31 + 3 = 1026, and then folded as a single
    // field. Folding x, y and z one by one into the start would give another result.
    expected = WrapMul31Add(41, (1 * 31 + 2) * 31 + 3);
    // QEffectTypes::None folds as 255, not as zero.
    for (int32_t field : {255, 0, 0, 0})
        expected = WrapMul31Add(expected, field);
    EXPECT_EQ(effect.GetHashCode(), expected);
}

TEST(Events, ValueTypeFieldsHashThroughTheirGeneratedHash) {
    EventUseInGameSkill use;
    use.Info.SkillID = 3;
    // Info folds as one number, its own hash, between two zero fields. The start 109 belongs to id
    // 17.
    int32_t expected = WrapMul31Add(WrapMul31Add(WrapMul31Add(109, 0), use.Info.GetHashCode()), 0);
    EXPECT_EQ(use.GetHashCode(), expected);
    EventUseInGameSkill other = use;
    // A change deep inside the nested value must still reach the event's hash.
    other.Info.Value2 = 1;
    EXPECT_NE(use.GetHashCode(), other.GetHashCode());
}
