// Byte images of the formats that travel between the participants: input, commands, match
// configuration and join data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simulation/CommandCheat.h"
#include "simulation/CommandDance.h"
#include "simulation/CommandDebug.h"
#include "simulation/CommandEndGame.h"
#include "simulation/CommandPlayerAction.h"
#include "simulation/CommandRemovePlayer.h"
#include "simulation/CommandStartGame.h"
#include "simulation/CommandTutorial.h"
#include "simulation/Input.h"
#include "simulation/RuntimeConfig.h"
#include "simulation/RuntimePlayer.h"
#include "simulation/SimulationSetup.h"

using namespace sim;
using lockstep::FP;
using lockstep::FPVector2;
using lockstep::FPVector3;

namespace {

// Lowest byte first, with the bytes above the requested width dropped: LE(0xFFFFFFFE, 4) gives FE
// FF FF FF. A width of up to 8 keeps the shift below 64. Negative numbers are passed as their
// two's complement pattern.
std::vector<uint8_t> LE(uint64_t v, int bytes) {
    std::vector<uint8_t> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

// Joins the pieces in the order given, so an expected image reads as the list of fields on the
// wire.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a fixed-point number from its raw form, in which 65536 stands for 1.0.
FP Raw(int64_t raw) {
    return FP::FromRaw(raw);
}

}  // namespace

// --- Input -------------------------------------------------------------------------------------------

TEST(InputPacking, DecodedStepsMatchTheSinglePrecisionTable) {
    // The raw results are pinned exactly, since peers must decode a step to the same bits. They
    // fall a little short of the true fractions: step 32 of 63 gives 33281 where the exact
    // quotient is about 33288, and step 63 gives 65523 and not 65536. A more precise formula would
    // therefore change the simulation.
    struct Case {
        int step;
        float factor;
        int64_t raw;
    };
    const Case cases[] = {
        {0, InputPacking::MoveFactor, 0},      {1, InputPacking::MoveFactor, 1040},
        {32, InputPacking::MoveFactor, 33281}, {63, InputPacking::MoveFactor, 65523},
        {1, InputPacking::CameraFactor, 4368}, {15, InputPacking::CameraFactor, 65529},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputPacking::DecodeStep(c.step, c.factor).RawValue, c.raw) << "step " << c.step;
}

TEST(InputPacking, EncodingRoundsUpAnyFractionAndCapsAtFullDeflection) {
    struct Case {
        int64_t raw;
        int steps;
        int expected;
    };
    // The sign is ignored here, as the direction setters keep it in a separate bit. Raw 1 already
    // takes a whole step, so a slight push is not lost, and 5.0 is capped at 63. INT64_MIN has no
    // positive counterpart in 64 bits, so it needs its own case. Raw 65536 / 15 is 4369, and 4369
    // * 15 = 65535 is just under one step and rounds up to it.
    const Case cases[] = {
        {0, 63, 0},          {1, 63, 1},          {32768, 63, 32},  // ceil(31.5)
        {65536, 63, 63},     {-65536, 63, 63},    {65536 * 5, 63, 63},
        {INT64_MIN, 63, 63}, {65536 / 15, 15, 1}, {65536, 15, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputPacking::EncodeStep(Raw(c.raw), c.steps), c.expected) << "raw " << c.raw;
}

TEST(Input, MoveDirectionPacksStepsAndSigns) {
    Input input;
    input.Direction3D(FPVector2(FP::_0_5, -FP::_1));
    // X is 0.5, which rounds up from 31.5 to 32 steps, with the sign bit clear.
    EXPECT_EQ(input.Flags2, 32);
    // Y is -1: 63 steps in the low six bits plus 64 for the minus sign. The bit above those is
    // left for the attack button.
    EXPECT_EQ(input.Flags, 127);
    FPVector2 back = input.Direction3D();
    // Packing loses precision: 0.5 comes back as 33281, about 0.508, and -1 as slightly less than
    // full deflection.
    EXPECT_EQ(back.X.RawValue, 33281);
    EXPECT_EQ(back.Y.RawValue, -65523);
}

// The direction setter writes whole bytes, including the bits where buttons live. Code that fills
// an input must set the direction first and the buttons afterwards, as the second half of this
// test does.
TEST(Input, SettingTheDirectionClearsButtonsSetBeforeIt) {
    Input late;
    late.Attack(true);
    late.Direction3D(FPVector2(FP::_1, FP::Zero));
    EXPECT_FALSE(late.Attack());

    Input ordered;
    ordered.Direction3D(FPVector2(-FP::_1, FP::_0_5));
    ordered.Attack(true);
    ordered.Jump(true);
    EXPECT_TRUE(ordered.Attack());
    EXPECT_TRUE(ordered.Jump());
    EXPECT_EQ(ordered.Direction3D().X.RawValue, -65523);
    EXPECT_EQ(ordered.Direction3D().Y.RawValue, 33281);
}

TEST(Input, CameraDirectionPacksStepsAndSigns) {
    Input input;
    input.CamDirection(FPVector3(FP::Zero, FP::Zero, -FP::_1));
    EXPECT_EQ(input.CamDir1, 0);
    // Z is -1: 15 steps in the low four bits plus 64 for its sign.
    EXPECT_EQ(input.CamDir2, 79);

    input.CamDirection(FPVector3(-FP::_1, FP::_1, Raw(4368)));
    // X takes the low four bits and Y the high four. Both are at full deflection, and their signs
    // go into the other byte.
    EXPECT_EQ(input.CamDir1, 15 | (15 << 4));
    // Z needs one step, because raw 4368 * 15 / 65536 is just under 1 and rounds up. The 0x10 is
    // the minus sign of X. Z's sign bit from the first call is gone, so the setter replaces the
    // old direction completely.
    EXPECT_EQ(input.CamDir2, 1 | 0x10);
    FPVector3 back = input.CamDirection();
    EXPECT_EQ(back.X.RawValue, -65529);
    EXPECT_EQ(back.Y.RawValue, 65529);
    // A decoded step encodes to the same step again, so 4368 survives the round trip unchanged.
    EXPECT_EQ(back.Z.RawValue, 4368);
}

TEST(Input, ButtonsChangeOnlyTheirOwnBit) {
    Input input;
    // The bits around the skill button are set beforehand, so that a setter writing the whole byte
    // would be noticed.
    input.UseInGameSkill = 0xFE;
    input.Skill(true);
    EXPECT_EQ(input.UseInGameSkill, 0xFF);
    input.Skill(false);
    EXPECT_EQ(input.UseInGameSkill, 0xFE);
    input.Flags = 0x3F;
    input.Attack(true);
    // Attack is the top bit: 0x3F becomes 0xBF and the six step bits below it stay as they were.
    EXPECT_EQ(input.Flags, 0xBF);
    input.Interaction(0x12345);  // stored as its low 16 bits
    EXPECT_EQ(input.Interaction(), 0x2345);
    // An empty button set counts as neither held nor pressed.
    EXPECT_FALSE(input.IsDown(InputButtons{}));
    EXPECT_FALSE(input.WasPressed(InputButtons{}));
    input.Clear();
    EXPECT_EQ(input, Input{});
}

TEST(Input, WordFormPlacesEachByteAndLeavesThePadClear) {
    Input input;
    input.CamDir1 = 0x11;
    input.CamDir2 = 0x22;
    input.Flags = 0x33;
    input.Flags2 = 0x44;
    input.UseInGameSkill = 0x55;
    input.UseInGameInteraction = -1;
    // The bytes follow field order from the lowest up. Bits 40 to 47 are the pad and stay zero,
    // and the interaction fills the top 16 bits. With -1 there, a sign extension spilling over its
    // place would show up in the pad.
    EXPECT_EQ(input.ToWord(), 0xFFFF005544332211ull);
    EXPECT_EQ(Input::FromWord(0xFFFF005544332211ull), input);
    // The word is the little-endian memory image of the 8-byte input.
    uint64_t memory = 0;
    std::memcpy(&memory, &input, sizeof input);
    // This equality needs a zero pad byte in memory as well, since ToWord leaves those bits clear.
    EXPECT_EQ(memory, input.ToWord());
}

TEST(Input, StreamFormIsFiftySixBits) {
    Input input;
    input.CamDir1 = 1;
    input.CamDir2 = 2;
    input.Flags = 3;
    input.Flags2 = 4;
    input.UseInGameSkill = 5;
    input.UseInGameInteraction = -2;
    lockstep::BitStream out;
    Input::Write(out, input);
    // Five bytes and one 16-bit value make 56 bits. The pad byte of the 8-byte struct is not sent,
    // so the stream form is seven bytes long.
    EXPECT_EQ(out.BitPosition(), 56u);
    EXPECT_EQ(out.ToArray(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xFE, 0xFF}));
    lockstep::BitStream in(out.Written());
    EXPECT_EQ(Input::Read(in), input);
}

// --- RuntimeConfig and RuntimePlayer -----------------------------------------------------------------

TEST(RuntimeConfig, ByteImageIsFiftyTwoBytesInStreamOrder) {
    RuntimeConfig config;
    config.Seed = -2;
    config.Map.Id = 0x0102030405060708;
    config.SimulationConfig.Id = 11;
    config.GamePlaySettings.Id = 12;
    config.DynamicCreateObjectRef.Id = 13;
    config.InGameItemItemDataRef.Id = 14;
    // An id of -1 must come out as eight FF bytes, which shows that the full width is written.
    config.AIConfigDataRef.Id = -1;
    std::vector<uint8_t> bytes = RuntimeConfig::ToByteArray(config);
    EXPECT_EQ(bytes, Concat({LE(0xFFFFFFFE, 4), LE(0x0102030405060708, 8), LE(11, 8), LE(12, 8), LE(13, 8),
                             LE(14, 8), LE(~0ull, 8)}));
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(RuntimeConfig::FromByteArray(bytes), config);
}

TEST(RuntimeConfig, TruncatedBytesAreRefused) {
    std::vector<uint8_t> bytes = RuntimeConfig::ToByteArray(RuntimeConfig{});
    // One byte short, so the last id cannot be read whole. The reader has to refuse it rather than
    // return a configuration with a partial field.
    bytes.pop_back();
    EXPECT_FALSE(RuntimeConfig::FromByteArray(bytes));
    EXPECT_FALSE(RuntimeConfig::FromByteArray({}));
}

TEST(RuntimeConfig, DumpNamesSeedMapAndSimulationConfig) {
    RuntimeConfig config;
    config.Seed = 42;
    config.Map.Id = 7;
    config.SimulationConfig.Id = 9;
    // Set so that a dump which also printed this id would fail the exact comparison. The blank
    // before the final line break belongs to the text.
    config.GamePlaySettings.Id = 5;
    EXPECT_EQ(config.Dump(),
              "\nSeed: 42\nMap.Guid: " + AssetText(7) + "\nSimulationConfig.Guid: " + AssetText(9) + " \n");
}

namespace {

// The values differ from field to field, and some are negative, so that two swapped fields or a
// wrong width show up in the byte image.
RuntimePlayer SamplePlayer() {
    RuntimePlayer p;
    p.PID = 0x1122334455667788;
    p.HP = 150;
    p.StartRoomID = 4;
    p.CostomizeItemID = 0;
    p.IngameItemID = -3;
    p.SkillData.SkillID = 9;
    p.SkillData.SkillType = QSkillTypes::Teleport;
    p.SkillData.CoolTime = FP::FromInt(5000);
    p.SkillData.Value1 = 1200;
    p.SkillData.Value2 = -7;
    p.CharacterPrototypes.Id = 0x0A0B0C0D;
    p.IsTutorialMatch = true;
    return p;
}

}  // namespace

TEST(RuntimePlayer, ByteImageIsFortyEightBytesWithTheSkillInStreamOrder) {
    RuntimePlayer p = SamplePlayer();
    std::vector<uint8_t> bytes = RuntimePlayer::ToByteArray(p);
    // The fields before the tutorial flag fill 47 bytes, or 376 bits. The flag adds a single bit,
    // and padding takes the image to 48 bytes. CoolTime travels as its raw fixed-point value, 5000
    // shifted left by 16, and the skill type Teleport as 13.
    EXPECT_EQ(bytes, Concat({LE(0x1122334455667788, 8), LE(150, 4), LE(4, 1), LE(0, 4), LE(0xFFFFFFFD, 4),
                             LE(9, 1), LE(13, 1), LE(5000ull << 16, 8), LE(1200, 4), LE(0xFFFFFFF9, 4),
                             LE(0x0A0B0C0D, 8), LE(1, 1)}));
    ASSERT_EQ(bytes.size(), 48u);  // 377 bits
    p.IsTutorialMatch = false;
    // The last byte holds nothing but the flag and its padding, so a false flag makes it zero.
    EXPECT_EQ(RuntimePlayer::ToByteArray(p).back(), 0);
}

TEST(RuntimePlayer, RoundTripsAllTwelveFieldsAndDumpsNothing) {
    RuntimePlayer p = SamplePlayer();
    std::optional<RuntimePlayer> back = RuntimePlayer::FromByteArray(RuntimePlayer::ToByteArray(p));
    // Stops the test here if decoding failed, since the lines below dereference the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    EXPECT_TRUE(back->IsTutorialMatch);
    EXPECT_EQ(back->GetPrototype(), p.CharacterPrototypes);
    EXPECT_EQ(p.Dump(), "");
}

TEST(RuntimePlayer, TruncatedBytesAreRefused) {
    std::vector<uint8_t> bytes = RuntimePlayer::ToByteArray(SamplePlayer());
    bytes.resize(47);  // the tutorial bit is missing
    EXPECT_FALSE(RuntimePlayer::FromByteArray(bytes));
}

// --- commands ----------------------------------------------------------------------------------------

namespace {

// The command registry every peer builds.
const lockstep::CommandRegistry& Commands() {
    static const lockstep::CommandRegistry registry = [] {
        lockstep::CommandRegistry r;
        SimulationSetup::RegisterCommands(r);
        return r;
    }();
    return registry;
}

// Gives the whole envelope: a two-byte type number followed by the command's fields. A command
// type that is not registered gives an empty result.
std::vector<uint8_t> Encode(CommandBase& command) {
    return Commands().Encode(command);
}
// Returns null for bytes that do not form exactly one registered command, so callers check the
// pointer before casting it.
std::unique_ptr<lockstep::DeterministicCommand> Decode(std::span<const uint8_t> bytes) {
    return Commands().Decode(bytes);
}

}  // namespace

// These numbers are the first two bytes of each envelope. Inserting a registration ahead of others
// shifts the numbers after it, and peers built with a different order would take one command for
// another.
TEST(CommandRegistration, TypeNumbersFollowTheRegistrationOrder) {
    EXPECT_EQ(Commands().Count(), 7);
    EXPECT_EQ(Commands().NumberOf(CommandDebug{}), 0);
    EXPECT_EQ(Commands().NumberOf(CommandStartGame{}), 1);
    EXPECT_EQ(Commands().NumberOf(CommandEndGame{}), 2);
    EXPECT_EQ(Commands().NumberOf(CommandRemovePlayer{}), 3);
    EXPECT_EQ(Commands().NumberOf(CommandCheat{}), 4);
    EXPECT_EQ(Commands().NumberOf(CommandPlayerAction{}), 5);
    EXPECT_EQ(Commands().NumberOf(CommandTutorial{}), 6);
    // CommandDance exists as a class but is left out of the registry, so it has no number and
    // nothing to send.
    EXPECT_EQ(Commands().NumberOf(CommandDance{}), -1);
    CommandDance dance;
    EXPECT_TRUE(Encode(dance).empty());
}

TEST(Commands, ByteImagesOfTheByteAlignedCommands) {
    CommandStartGame start;
    start.PID = 77;
    start.GameStartCountSec = 3;
    start.EndTimeTotalSecond = 179.8;
    // The double travels as its raw eight bytes, so the expected image is built from the bit
    // pattern and not from a rounded or scaled number.
    uint64_t doubleBits = 0;
    std::memcpy(&doubleBits, &start.EndTimeTotalSecond, 8);
    EXPECT_EQ(Encode(start), Concat({LE(1, 2), LE(77, 8), LE(3, 4), LE(doubleBits, 8)}));

    CommandEndGame end;
    EXPECT_EQ(Encode(end), LE(2, 2));

    CommandRemovePlayer remove;
    remove.PID = -5;
    // The complement of 4 is the 64-bit pattern of -5.
    EXPECT_EQ(Encode(remove), Concat({LE(3, 2), LE(~uint64_t{4}, 8)}));

    CommandCheat cheat;
    cheat.cheatType = QCheatCommandType::KillOther_All;
    cheat.Entity = EntityRef{6, 2};
    // The cheat type takes four bytes, with KillOther_All as 3. The entity follows as index and
    // then version.
    EXPECT_EQ(Encode(cheat), Concat({LE(4, 2), LE(3, 4), LE(6, 4), LE(2, 4)}));

    CommandTutorial tutorial;
    tutorial.tutorialCommandType = TutorialCommandType::SetData;
    tutorial.PauseCount = 3;
    tutorial.PauseDistance = 35;
    // The two zeros in the middle are the untouched entity, which is written even though this
    // command does not use it.
    EXPECT_EQ(Encode(tutorial), Concat({LE(6, 2), LE(1, 4), LE(0, 4), LE(0, 4), LE(3, 4), LE(35, 4)}));
}

TEST(Commands, PlayerActionCarriesANullableTextAndAOneBitVerdict) {
    CommandPlayerAction action;
    action.EventIndex = 12;
    action.Entity = EntityRef{3, 1};
    action.Value = "3,7";
    action.ActionType = QActionType::GetItem;
    action.IsSuccess = true;
    std::vector<uint8_t> bytes = Encode(action);
    // 16 type + 32 index + 64 entity + (1 null flag + 16 length + 24 text) + 8 type + 1 verdict = 162 bits.
    EXPECT_EQ(bytes.size(), 21u);
    auto back = Decode(bytes);
    ASSERT_TRUE(back);
    // A cast to a reference throws if the decoded command has another type, so this line checks
    // the type too.
    auto& read = dynamic_cast<CommandPlayerAction&>(*back);
    EXPECT_EQ(read.EventIndex, 12);
    EXPECT_EQ(read.Entity, (EntityRef{3, 1}));
    EXPECT_EQ(read.Value, "3,7");
    EXPECT_EQ(read.ActionType, QActionType::GetItem);
    EXPECT_TRUE(read.IsSuccess);

    // Without a text just the null flag remains: 16 + 32 + 64 + 1 + 8 + 1 = 122 bits. The flag
    // keeps an absent text distinct from an empty one after decoding.
    action.Value.reset();
    bytes = Encode(action);
    EXPECT_EQ(bytes.size(), 16u);  // 122 bits
    back = Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_FALSE(dynamic_cast<CommandPlayerAction&>(*back).Value.has_value());
}

TEST(Commands, EveryRegisteredCommandRoundTrips) {
    CommandStartGame start;
    start.PID = 1;
    start.GameStartCountSec = 3;
    // A negative fraction that a double holds exactly, so it can be compared for equality after
    // the trip.
    start.EndTimeTotalSecond = -0.5;
    auto back = Decode(Encode(start));
    ASSERT_TRUE(back);
    auto& s = dynamic_cast<CommandStartGame&>(*back);
    EXPECT_EQ(s.PID, 1);
    EXPECT_EQ(s.GameStartCountSec, 3);
    EXPECT_EQ(s.EndTimeTotalSecond, -0.5);

    CommandTutorial tutorial;
    tutorial.tutorialCommandType = TutorialCommandType::ClickAttackBtn;
    tutorial.Entity = EntityRef{9, 4};
    back = Decode(Encode(tutorial));
    ASSERT_TRUE(back);
    EXPECT_EQ(dynamic_cast<CommandTutorial&>(*back).Entity, (EntityRef{9, 4}));
    EXPECT_EQ(dynamic_cast<CommandTutorial&>(*back).tutorialCommandType, TutorialCommandType::ClickAttackBtn);
}

TEST(Commands, MalformedEnvelopesAreDropped) {
    CommandRemovePlayer remove;
    remove.PID = 5;
    // Ten bytes: two for the type number and eight for the PID. Both nine and eleven must be
    // refused, so a decoder has to consume the envelope exactly.
    std::vector<uint8_t> bytes = Encode(remove);
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(Decode(truncated));
    EXPECT_FALSE(Decode(trailing));
    auto debug = Decode(LE(0, 2));  // the framework's debug command carries nothing and does nothing
    ASSERT_TRUE(debug);
    EXPECT_EQ(dynamic_cast<CommandBase&>(*debug).Kind(), CommandKind::Debug);
    // The registered numbers run from 0 to 6, so 7 is the first one without a class.
    EXPECT_FALSE(Decode(LE(7, 2)));  // not registered
    EXPECT_FALSE(Decode(LE(1, 1)));  // no whole type number
    EXPECT_TRUE(Decode(LE(2, 2)));   // the end command has no fields
}

TEST(CommandPlayerAction, ItemIndexIsTheFirstPieceAsASixteenBitInteger) {
    struct Case {
        const char* value;
        std::optional<int16_t> expected;
    };
    // The text up to the first comma counts, with blanks around it allowed and at most one sign.
    // Blanks inside the number, letters and hexadecimal are refused. Values outside -32768 to
    // 32767 give no result instead of wrapping: 32768 must not turn into -32768. The last case is
    // too large even for 32 bits, so the range check cannot follow a narrowing conversion.
    const Case cases[] = {
        {"12,3", 12},
        {" 12 ,3", 12},
        {"-4", -4},
        {"+4,9", 4},
        {"32767", 32767},
        {"-32768", -32768},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"", std::nullopt},
        {",5", std::nullopt},
        {"1a", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandPlayerAction::ParseItemIndex(c.value), c.expected) << c.value;
}
