/*
 * Assembles the contents of one match from a map file, an asset file and optional JSON settings,
 * and turns them into run contexts and join payloads. Load derives the room grid's width from the
 * map and hands it to UseDefaultSettings, which rebuilds the rules, bots and items from Players,
 * Bots and Tutorial. Those three must therefore be set before Load, and a settings file applied
 * after it, because the defaults replace the settings as a whole. The settings text goes through
 * FieldReader key by key. Config, MakeContext, Player and JoinPayload only read the stored state.
 */
#include "apps/simulate/match/MatchSetup.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/lockstep/PhysicsLayers.h"
#include "simulation/SimulationSetup.h"
#include "simulation/maps/GameComponentParsers.h"

namespace simulate {

namespace {

using Json = nlohmann::json;
using lockstep::FP;

// Upper bound on the settings file that ApplySettingsFile will read, 1 MiB.
constexpr size_t kMaxSettingsBytes = 1u << 20;
constexpr size_t kMaxListRows = 256;

// The room grid's width from the map's room components: the rooms form a square.
int32_t GridWidthOf(const std::string& mapText, std::string& error) {
    // With exceptions turned off, text that does not parse gives a discarded value. That is not an
    // object, so the count stays 0 and the caller gets the grid error instead of an exception.
    const Json doc = Json::parse(mapText, nullptr, false);
    int32_t rooms = 0;
    if (doc.is_object() && doc.contains("entities") && doc["entities"].is_array()) {
        for (const Json& entity : doc["entities"]) {
            // The contains checks must come before the lookups: operator[] on a const Json does
            // not insert a missing key, and using it on one is undefined behaviour.
            if (entity.is_object() && entity.contains("components") && entity["components"].is_object() &&
                entity["components"].contains("RoomInfo"))
                ++rooms;
        }
    }
    // The root is rounded and then squared again to test for a perfect square: 9 rooms give 3 and
    // pass, while 8 rooms give 2.83, round to 3 and fail because 9 is not 8. The limit of 15 keeps
    // room numbers within a uint8_t, since 15 x 15 is 225 but 16 x 16 would be 256. A width of 0
    // signals failure.
    const auto width = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(rooms))));
    if (rooms == 0 || width * width != rooms || width > 15) {
        error = "the map's " + std::to_string(rooms) + " rooms do not form a square grid";
        return 0;
    }
    return width;
}

// Reads one member of the settings file into a field, checking its kind and range.
class FieldReader {
public:
    explicit FieldReader(std::string& error) : m_error(error) {}

    // The kind check is strict: 3 is accepted, 3.0 is not, because the parser stores it as a
    // floating-point number. The range is tested in 64 bits before narrowing, so lo and hi must
    // themselves fit an int32_t for the cast to keep the value.
    bool Int(const Json& v, const std::string& key, int32_t& out, int64_t lo, int64_t hi) {
        if (!v.is_number_integer()) return Fail(key + " is not a whole number");
        const auto n = v.get<int64_t>();
        if (n < lo || n > hi) return Fail(key + " is out of range");
        out = static_cast<int32_t>(n);
        return true;
    }
    bool Byte(const Json& v, const std::string& key, uint8_t& out) {
        int32_t n = 0;
        if (!Int(v, key, n, 0, 255)) return false;
        out = static_cast<uint8_t>(n);
        return true;
    }
    bool Bool(const Json& v, const std::string& key, bool& out) {
        if (!v.is_boolean()) return Fail(key + " is not true or false");
        out = v.get<bool>();
        return true;
    }
    // A fixed-point value written as a decimal number.
    bool Fixed(const Json& v, const std::string& key, FP& out) {
        // Whole numbers are accepted here as well as decimals, and negative values too.
        if (!v.is_number()) return Fail(key + " is not a number");
        const double d = v.get<double>();
        // The bound keeps the raw value within 32 bits: 32767 x 65536 is 2147418112, just under
        // 2^31. The finite check comes first so that llround never sees an infinity or a NaN.
        if (!std::isfinite(d) || std::fabs(d) >= 32767.0) return Fail(key + " is out of range");
        // The raw form counts 65536ths, rounded to the nearest: 1.5 becomes 98304, and 0.1 becomes
        // 6554 from 6553.6.
        out = FP::FromRaw(static_cast<int64_t>(std::llround(d * 65536.0)));
        return true;
    }
    // Returns false so that a check can store its message and fail in a single return statement.
    bool Fail(const std::string& message) {
        m_error = message;
        return false;
    }

private:
    std::string& m_error;
};

// Fills one row from its JSON object. Keys that are absent leave the field as the caller set it,
// and an unknown key fails the whole row, so a misspelt name cannot pass unnoticed. After a false
// return the row may be partly filled and must be dropped.
bool ReadRestriction(const Json& row, sim::RestrictionData& out, FieldReader& r) {
    if (!row.is_object()) return r.Fail("ListRestrictionDatas rows must be objects");
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    for (const auto& [key, v] : row.items()) {
        bool ok = false;
        if (key == "DoTDamageAmount")
            ok = r.Int(v, key, out.DoTDamageAmount, 0, kMax);
        else if (key == "DoTIntervalMS")
            ok = r.Int(v, key, out.DoTIntervalMS, 0, kMax);
        else if (key == "RestrictionIntervalTimeMS")
            ok = r.Int(v, key, out.RestrictionIntervalTimeMS, 0, kMax);
        else if (key == "RestrictionStartTimeMS")
            ok = r.Int(v, key, out.RestrictionStartTimeMS, 0, kMax);
        else if (key == "SafeAreaStartRadius")
            ok = r.Int(v, key, out.SafeAreaStartRadius, 0, 32767);
        else
            return r.Fail("unknown key ListRestrictionDatas." + key);
        if (!ok) return false;
    }
    return true;
}

bool ReadAITable(const Json& row, sim::AITableData& out, FieldReader& r) {
    if (!row.is_object()) return r.Fail("ListAITables rows must be objects");
    constexpr int64_t kMax = 1000000;
    struct Member {
        const char* Name;
        // A pointer to member lets one loop serve all the plain int32_t fields. A new field of
        // that type needs just a row in the table below.
        int32_t sim::AITableData::*Field;
    };
    static constexpr Member kMembers[] = {
        {"ID", &sim::AITableData::ID},
        {"RunoutRate", &sim::AITableData::RunoutRate},
        {"ChaseRate", &sim::AITableData::ChaseRate},
        {"HitRate", &sim::AITableData::HitRate},
        {"HitDecisionDelay", &sim::AITableData::HitDecisionDelay},
        {"SkillRate", &sim::AITableData::SkillRate},
        {"SkillRandomExeRate", &sim::AITableData::SkillRandomExeRate},
        {"SkillDecisionDelay", &sim::AITableData::SkillDecisionDelay},
        {"ComboDecreaseRate", &sim::AITableData::ComboDecreaseRate},
        {"ComboDecreaseMax", &sim::AITableData::ComboDecreaseMax},
        {"IdleStateMinTime", &sim::AITableData::IdleStateMinTime},
        {"IdleStateMaxTime", &sim::AITableData::IdleStateMaxTime},
        {"ChaseStateMinTime", &sim::AITableData::ChaseStateMinTime},
        {"ChaseStateMaxTime", &sim::AITableData::ChaseStateMaxTime},
        {"RunoutStateMinTime", &sim::AITableData::RunoutStateMinTime},
        {"RunoutStateMaxTime", &sim::AITableData::RunoutStateMaxTime},
        {"MoveRoomRateWhenRst", &sim::AITableData::MoveRoomRateWhenRst},
        {"MoveRoomDesicionDelayWhenRst", &sim::AITableData::MoveRoomDesicionDelayWhenRst},
        {"MoveRoomRate", &sim::AITableData::MoveRoomRate},
        {"MoveRoomDecisionDelay", &sim::AITableData::MoveRoomDecisionDelay},
        {"ItemFarmingRate", &sim::AITableData::ItemFarmingRate},
        {"ItemFarmingDelay", &sim::AITableData::ItemFarmingDelay},
        {"MinRandomJumpRate", &sim::AITableData::MinRandomJumpRate},
        {"MaxRandomJumpRate", &sim::AITableData::MaxRandomJumpRate},
    };
    for (const auto& [key, v] : row.items()) {
        bool found = false;
        for (const Member& m : kMembers) {
            if (key != m.Name) continue;
            found = true;
            if (!r.Int(v, key, out.*m.Field, 0, kMax)) return false;
        }
        // These two keys are enums and so cannot sit in the int32_t member table. Their numbers
        // are range-checked before the cast, and the limits 5 and 2 have to follow the enums if
        // those change. The test for an unknown key comes last, because found is false for both of
        // them.
        if (key == "FindType") {
            int32_t n = 0;
            if (!r.Int(v, key, n, 0, 5)) return false;
            out.FindType = static_cast<sim::QFindTargetType>(n);
        } else if (key == "DistantType") {
            int32_t n = 0;
            if (!r.Int(v, key, n, 0, 2)) return false;
            out.DistantType = static_cast<sim::QDistantType>(n);
        } else if (!found) {
            return r.Fail("unknown key ListAITables." + key);
        }
    }
    return true;
}

}  // namespace

bool MatchSetup::Load(const std::filesystem::path& mapFile, const std::filesystem::path& assetFile,
                      std::string& error) {
    std::string mapText;
    // The text is kept in memory because it is used twice: by the loader and then by GridWidthOf.
    if (!lockstep::ReadFileAtMost(mapFile, lockstep::MapLoader::kMaxFileBytes, mapText, error)) return false;
    const lockstep::ComponentParsers parsers = sim::GameComponentParsers::All();
    const lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
    const lockstep::MapLoader loader(parsers, layers);
    // The loader's verdict first: a truncated or garbage file is reported as such, not as a grid.
    lockstep::MapLoadResult map = loader.LoadMap(mapText);
    if (!map.Ok()) {
        error = mapFile.string() + ": " + map.Error;
        return false;
    }
    const int32_t width = GridWidthOf(mapText, error);
    if (width == 0) {
        error = mapFile.string() + ": " + error;
        return false;
    }
    lockstep::AssetLoadResult assets = loader.LoadAssetFile(assetFile);
    if (!assets.Ok()) {
        error = assetFile.string() + ": " + assets.Error;
        return false;
    }
    // Members change only from here on, after both files have passed, so a failed Load leaves the
    // earlier map, files and settings in place.
    Map = std::move(map.Map);
    Files = std::move(assets.Assets);
    UseDefaultSettings(width);
    return true;
}

// Starts the settings, objects, items and AI config afresh, so a repeated call does not pile up
// rows but does discard applied settings. The width must be 1 to 15: the room numbers are narrowed
// to uint8_t, and the bots' rooms are taken modulo the room count.
void MatchSetup::UseDefaultSettings(int32_t gridWidth) {
    GridWidth = gridWidth;
    Settings = sim::GamePlaySettings{};
    Settings.Id = kSettingsId;
    Settings.GamePlayerMax = kSlots;
    Settings.RoundPlayerCount = kSlots;
    Settings.IsBallSpawnOnDeath = true;
    Settings.DefaultConfig = sim::AssetId{kDefaultConfig};
    Settings.DoubleJumpConfig = sim::AssetId{kDoubleJumpConfig};

    // Rooms are numbered from 1, row by row, and 0 means that there is no room there. With a width
    // of 3, (1, 1) is room 5 and (2, 2) is room 9.
    const auto roomId = [gridWidth](int32_t x, int32_t y) -> uint8_t {
        if (x < 0 || y < 0 || x >= gridWidth || y >= gridWidth) return 0;
        return static_cast<uint8_t>(y * gridWidth + x + 1);
    };
    for (int32_t y = 0; y < gridWidth; ++y) {
        for (int32_t x = 0; x < gridWidth; ++x) {
            // The last four values are the neighbours at x - 1, x + 1, y + 1 and y - 1. In a grid
            // of width 3, room 1 at (0, 0) gets 0, 2, 4 and 0.
            Settings.ListMapInfo.push_back(
                sim::MapInfo{roomId(x, y), static_cast<uint8_t>(x), static_cast<uint8_t>(y), roomId(x - 1, y),
                             roomId(x + 1, y), roomId(x, y + 1), roomId(x, y - 1)});
            sim::RoomGroupData group{};
            group.RoomIndex = roomId(x, y);
            group.X = static_cast<uint8_t>(x);
            group.Y = static_cast<uint8_t>(y);
            group.PlayerSpawn = true;
            group.DropItemSpawn = true;
            // Exactly one room is marked. Integer division picks the centre of an odd grid; a
            // width of 4 has no centre and gives (2, 2), which is room 11.
            group.RestrictionStartPoint = x == gridWidth / 2 && y == gridWidth / 2;
            Settings.ListRoomGroupData.push_back(group);
        }
    }

    // The area closes over three minutes to the middle room.
    const int32_t side = Settings.RoomSideLength * gridWidth;
    // The first three radii scale with the grid, while the last two do not depend on its width.
    const int32_t radii[] = {side, side / 2, side / 4, Settings.PlayabelAreaSideLength / 2, 4};
    int32_t start = 20000;
    for (int32_t radius : radii) {
        sim::RestrictionData phase{};
        phase.DoTDamageAmount = 10;
        phase.DoTIntervalMS = 1000;
        phase.RestrictionStartTimeMS = start;
        phase.RestrictionIntervalTimeMS = 20000;
        phase.SafeAreaStartRadius = radius;
        Settings.ListRestrictionDatas.push_back(phase);
        // Only the first phase carries a start time of 20000 ms; the four after it carry 10000.
        start = 10000;
    }

    sim::AITableData table{};
    // The bots below carry the same number as their AITypeID.
    table.ID = 1;
    table.MinRandomJumpRate = 300;
    table.MaxRandomJumpRate = 900;
    Settings.ListAITables.push_back(table);
    Settings.ListAI.clear();
    const int32_t rooms = gridWidth * gridWidth;
    for (int32_t i = 0; i < Bots; ++i) {
        sim::AIData bot{};
        // Bot PIDs start at 100, clear of the human ones, which Player numbers from 1.
        bot.PID = 100 + i;
        bot.AgentType = sim::QAgentType::AI;
        bot.AITypeID = 1;
        // The tutorial's bot plays in the player's room.
        bot.RoomStartIndex = Tutorial ? uint8_t{1} : static_cast<uint8_t>((Players + i) % rooms + 1);
        bot.HP = 100;
        bot.ATK = 10;
        bot.DefaultDefenseRange = FP::FromInt(4);
        Settings.ListAI.push_back(bot);
    }

    Objects = sim::DynamicCreateObject{};
    Objects.Id = kObjectsId;
    Objects.BallPrototype = sim::AssetId{kBallPrototype};
    Objects.ItemBoxPrototype = sim::AssetId{kItemBoxPrototype};
    Objects.InGameItemPrototype = sim::AssetId{kDropItemPrototype};
    Objects.RestrictedAreaPrototype = sim::AssetId{kRestrictedAreaPrototype};
    // A chest with an item in every room, of the four kinds of effect in turn, and a second one with a
    // head item that heals in every other room, so that bots farm and use items.
    Items = sim::InGameItemData{};
    Items.Id = kItemsId;
    Items.ItemBoxOpenDelayTime = FP::_1 / 2;
    constexpr sim::QItemTargetValueType kEffects[] = {
        sim::QItemTargetValueType::AttackDamage, sim::QItemTargetValueType::ShockWaveDamage,
        sim::QItemTargetValueType::AttackWaitingDuration, sim::QItemTargetValueType::HP};
    int16_t index = 1;
    // Captures index by reference and advances it, so the numbering runs on from the first loop
    // below into the second and no UniqueIndex occurs twice.
    const auto addItem = [&](uint8_t room, sim::QInGameItemType type, sim::QItemTargetValueType effect,
                             int32_t value) {
        sim::InGameItemInfo item;
        item.UniqueIndex = index;
        item.ChestIndex = static_cast<uint8_t>(index);
        item.RoomIndex = room;
        item.ItemType = type;
        item.ItemID = 100 + index;
        sim::ItemEffect& first = item.itemEffectGroup.groupArray[0];
        first.type = effect;
        first.Value1 = value;
        first.CurrItemValue1 = value;
        first.id = 1;
        Items.ListInGameItemData.push_back(item);
        ++index;
    };
    // The effect repeats every four rooms, so room 5 has the same kind as room 1. The value varies
    // from 5 to 11: room 1 gets 6, room 6 gets 11 and room 7 gets 5.
    for (int32_t room = 1; room <= rooms; ++room)
        addItem(static_cast<uint8_t>(room), sim::QInGameItemType::RHand, kEffects[(room - 1) % 4],
                5 + room % 7);
    // Odd rooms only, so a grid of 9 rooms gets 5 of these and 14 items in total.
    for (int32_t room = 1; room <= rooms; room += 2)
        addItem(static_cast<uint8_t>(room), sim::QInGameItemType::Head, sim::QItemTargetValueType::HP, 20);
    AIConfig = sim::AIConfigData{};
    AIConfig.Id = kAIConfigId;
}

bool MatchSetup::ApplySettingsFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!lockstep::ReadFileAtMost(file, kMaxSettingsBytes, text, error)) return false;
    if (!ApplySettingsText(text, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

// Works on a copy and stores it at the end, so a text that fails at its last key changes nothing.
// Keys that are not named keep their current values, which lets several texts be applied one after
// the other.
bool MatchSetup::ApplySettingsText(std::string_view text, std::string& error) {
    const Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        error = "the settings are not a JSON object";
        return false;
    }
    FieldReader r(error);
    sim::GamePlaySettings s = Settings;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    for (const auto& [key, v] : doc.items()) {
        bool ok = false;
        if (key == "RoundPlayerCount")
            ok = r.Byte(v, key, s.RoundPlayerCount);
        else if (key == "GamePlayerMax")
            ok = r.Byte(v, key, s.GamePlayerMax);
        else if (key == "PlayerRoomInTime")
            ok = r.Int(v, key, s.PlayerRoomInTime, 0, kMax);
        else if (key == "PlayerRoomOutTime")
            ok = r.Int(v, key, s.PlayerRoomOutTime, 0, kMax);
        else if (key == "DoorOpenTimeMS")
            ok = r.Int(v, key, s.DoorOpenTimeMS, 0, kMax);
        else if (key == "BallSpawnTimeMS")
            ok = r.Int(v, key, s.BallSpawnTimeMS, 0, kMax);
        else if (key == "BallDefaultDamage")
            ok = r.Int(v, key, s.BallDefaultDamage, 0, kMax);
        else if (key == "IsBallSpawnOnDeath")
            ok = r.Bool(v, key, s.IsBallSpawnOnDeath);
        else if (key == "RespawnGhostPlayer")
            ok = r.Fixed(v, key, s.RespawnGhostPlayer);
        else if (key == "DefenseWatingDuration")
            ok = r.Fixed(v, key, s.DefenseWatingDuration);
        else if (key == "DefenseCoolTime")
            ok = r.Fixed(v, key, s.DefenseCoolTime);
        else if (key == "DefenseRange")
            ok = r.Fixed(v, key, s.DefenseRange);
        else if (key == "BallRadius")
            ok = r.Fixed(v, key, s.BallRadius);
        else if (key == "BallBaseSpeed")
            ok = r.Fixed(v, key, s.BallBaseSpeed);
        else if (key == "BallAddSpeed")
            ok = r.Fixed(v, key, s.BallAddSpeed);
        else if (key == "BallTimeAddSpeed")
            ok = r.Fixed(v, key, s.BallTimeAddSpeed);
        else if (key == "BallMaxSpeed")
            ok = r.Fixed(v, key, s.BallMaxSpeed);
        else if (key == "BallMinSpeed")
            ok = r.Fixed(v, key, s.BallMinSpeed);
        else if (key == "ListRestrictionDatas" || key == "ListAITables") {
            if (!v.is_array() || v.size() > kMaxListRows)
                return r.Fail(key + " must be a list of at most " + std::to_string(kMaxListRows) + " rows");
            if (key == "ListRestrictionDatas") {
                // A list in the file replaces the current rows instead of adding to them, and an
                // empty list leaves none. Each row starts from a fresh struct, so a key left out
                // takes the struct's own default, not the value that UseDefaultSettings gave.
                s.ListRestrictionDatas.clear();
                for (const Json& row : v) {
                    sim::RestrictionData phase{};
                    if (!ReadRestriction(row, phase, r)) return false;
                    s.ListRestrictionDatas.push_back(phase);
                }
            } else {
                s.ListAITables.clear();
                for (const Json& row : v) {
                    sim::AITableData table{};
                    if (!ReadAITable(row, table, r)) return false;
                    s.ListAITables.push_back(table);
                }
            }
            ok = true;
        } else {
            return r.Fail("unknown key " + key);
        }
        if (!ok) return false;
    }
    Settings = std::move(s);
    return true;
}

sim::RuntimeConfig MatchSetup::Config() const {
    sim::RuntimeConfig config;
    config.Seed = Seed;
    // Before a successful Load there is no map, and the reference stays a default AssetId.
    config.Map = Map ? Map->Id : sim::AssetId{};
    config.GamePlaySettings.Id = Settings.Id;
    config.DynamicCreateObjectRef.Id = Objects.Id;
    config.InGameItemItemDataRef.Id = Items.Id;
    config.AIConfigDataRef.Id = AIConfig.Id;
    return config;
}

// Each asset is added under the id that Config names, so the two must be changed together. The
// four settings assets are copied into the context: later edits to this MatchSetup do not reach
// contexts already made, and peers do not share these objects.
std::unique_ptr<lockstep::FrameContext> MatchSetup::MakeContext() const {
    auto context = sim::SimulationSetup::CreateContext(Config(), sim::SessionConfig{kSlots, kUpdateRate});
    lockstep::AddMap(context->Assets(), Map);
    lockstep::AddAssets(context->Assets(), Files);
    using sim::SimulationSetup;
    SimulationSetup::AddAsset<sim::GamePlaySettings>(*context, Settings.Id,
                                                     std::make_shared<const sim::GamePlaySettings>(Settings));
    SimulationSetup::AddAsset<sim::DynamicCreateObject>(
        *context, Objects.Id, std::make_shared<const sim::DynamicCreateObject>(Objects));
    SimulationSetup::AddAsset<sim::InGameItemData>(*context, Items.Id,
                                                   std::make_shared<const sim::InGameItemData>(Items));
    SimulationSetup::AddAsset<sim::AIConfigData>(*context, AIConfig.Id,
                                                 std::make_shared<const sim::AIConfigData>(AIConfig));
    return context;
}

sim::RuntimePlayer MatchSetup::Player(int32_t slot) const {
    sim::RuntimePlayer p;
    p.PID = 1 + slot;
    p.HP = 100;
    // The lower bound of 1 avoids a division by zero while GridWidth is still 0. With 9 rooms,
    // slot 0 starts in room 1, slot 8 in room 9 and slot 9 in room 1 again.
    const int32_t rooms = std::max(1, GridWidth * GridWidth);
    p.StartRoomID = static_cast<uint8_t>(slot % rooms + 1);
    p.CharacterPrototypes = sim::AssetId{kCharacterPrototype};
    p.IsTutorialMatch = Tutorial;
    return p;
}

std::vector<uint8_t> MatchSetup::JoinPayload(int32_t slot) const {
    std::vector<uint8_t> bytes = sim::RuntimePlayer::ToByteArray(Player(slot));
    // The actor number is the slot plus one, appended as four bytes with the lowest first,
    // whatever the byte order of the host. Slot 2 ends in 3, 0, 0, 0.
    const int32_t actor = slot + 1;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(actor) >> (8 * i)));
    return bytes;
}

}  // namespace simulate
