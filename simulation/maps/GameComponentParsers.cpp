/*
 * Turns the JSON value of one map component into a prototype object. The parsers share one path:
 * require an object, check its member names, then create the prototype and fill it through the
 * PrototypeReader. They have one signature, so Register can enter each as a plain function pointer
 * under its component name. All puts the game's parsers on top of the framework's. No state is
 * kept between calls.
 */
#include "simulation/maps/GameComponentParsers.h"

#include <cstdint>
#include <memory>

#include "simulation/Prototypes.h"

namespace sim {

namespace {

using lockstep::Json;
using lockstep::PrototypeReader;

// The bounds are those of uint8_t, so the cast loses nothing: 255 stays 255, whereas an unbounded
// 256 would wrap to 0.
uint8_t ReadByte(PrototypeReader& r, const Json& o, std::string_view key) {
    return static_cast<uint8_t>(r.ReadInt(o, key, 0, 255, 0));
}

// A component whose prototype carries no fields: only an empty object.
template <class P>
std::shared_ptr<const lockstep::ComponentPrototype> ParseEmpty(const Json& value, PrototypeReader& r) {
    // The empty key list makes a component with any member a refused one.
    r.CheckKeys(r.RequireObject(value), {});
    return std::make_shared<const P>();
}

std::shared_ptr<const lockstep::ComponentPrototype> ParseBallSpawnPoint(const Json& value,
                                                                        PrototypeReader& r) {
    const Json& o = r.RequireObject(value);
    // Names are checked before values are read. A field added to a parser must be added to this
    // list as well, or maps that set it are refused.
    r.CheckKeys(o, {"RoomID"});
    // Created non-const so that the fields can be filled; the return converts it to a pointer to
    // const, and the caller can no longer change it.
    auto p = std::make_shared<BallSpawnPoint_Prototype>();
    p->RoomID = ReadByte(r, o, "RoomID");
    return p;
}

std::shared_ptr<const lockstep::ComponentPrototype> ParseItemBoxPoint(const Json& value, PrototypeReader& r) {
    const Json& o = r.RequireObject(value);
    r.CheckKeys(o, {"RoomID", "SpawnIndex"});
    auto p = std::make_shared<ItemBoxPoint_Prototype>();
    p->RoomID = ReadByte(r, o, "RoomID");
    p->SpawnIndex = ReadByte(r, o, "SpawnIndex");
    return p;
}

std::shared_ptr<const lockstep::ComponentPrototype> ParseItemManager(const Json& value, PrototypeReader& r) {
    const Json& o = r.RequireObject(value);
    r.CheckKeys(o, {"ChestDelayTime", "ListInGameItemInfo"});
    auto p = std::make_shared<ItemManager_Prototype>();
    p->ChestDelayTime = r.ReadFP(o, "ChestDelayTime", FP{});
    // The member is optional: without it the vector stays empty. When it is present only its
    // length counts, so a list of three entries gives three records whatever the entries hold.
    if (auto it = o.find("ListInGameItemInfo"); it != o.end()) {
        // The scope lasts to the end of this block, so it covers the array check and ends before
        // the return.
        PrototypeReader::Scope scope(r, "ListInGameItemInfo");
        // Comes before the resize, so a size is taken only from a value accepted as an array.
        const Json& list = r.RequireArray(*it, 4096);
        p->ListInGameItemInfo.resize(list.size());  // every entry becomes an all-zero record
    }
    return p;
}

std::shared_ptr<const lockstep::ComponentPrototype> ParsePlayerMove(const Json& value, PrototypeReader& r) {
    const Json& o = r.RequireObject(value);
    r.CheckKeys(o, {"DefaultConfig", "DoubleJumpConfig", "MaxJumpCount"});
    auto p = std::make_shared<PlayerMove_Prototype>();
    p->DefaultConfig = r.ReadAssetRef(o, "DefaultConfig");
    p->DoubleJumpConfig = r.ReadAssetRef(o, "DoubleJumpConfig");
    p->MaxJumpCount = ReadByte(r, o, "MaxJumpCount");
    return p;
}

// Shared by spawn points and doors, so both accept the same sides. The bounds are written by hand:
// an enumerator above 4 cannot be used in maps until the upper one is raised.
QMoveRoomType ReadMoveType(PrototypeReader& r, const Json& o) {
    return static_cast<QMoveRoomType>(r.ReadInt(o, "MoveType", 0, 4, 0));
}

std::shared_ptr<const lockstep::ComponentPrototype> ParsePlayerSpawnPoint(const Json& value,
                                                                          PrototypeReader& r) {
    const Json& o = r.RequireObject(value);
    r.CheckKeys(o, {"RoomID", "SpawnIndex", "MoveType"});
    auto p = std::make_shared<PlayerSpawnPoint_Prototype>();
    p->RoomID = ReadByte(r, o, "RoomID");
    p->SpawnIndex = ReadByte(r, o, "SpawnIndex");
    p->MoveType = ReadMoveType(r, o);
    return p;
}

std::shared_ptr<const lockstep::ComponentPrototype> ParseRoomInfo(const Json& value, PrototypeReader& r) {
    const Json& o = r.RequireObject(value);
    r.CheckKeys(o, {"RoomID", "OneSideLength", "PlayableSideLength"});
    auto p = std::make_shared<RoomInfo_Prototype>();
    p->RoomID = ReadByte(r, o, "RoomID");
    p->OneSideLength = r.ReadFP(o, "OneSideLength", FP{});
    // Read independently of OneSideLength; the two lengths are not compared here.
    p->PlayableSideLength = r.ReadFP(o, "PlayableSideLength", FP{});
    return p;
}

std::shared_ptr<const lockstep::ComponentPrototype> ParseTeleportRoom(const Json& value, PrototypeReader& r) {
    const Json& o = r.RequireObject(value);
    // A map sets only the door's own room and side. The destination, MoveRoomID, is not accepted,
    // because TeleportRoom::CalculateRoom derives it from the map row.
    r.CheckKeys(o, {"RoomID", "MoveType"});
    auto p = std::make_shared<TeleportRoom_Prototype>();
    p->RoomID = ReadByte(r, o, "RoomID");
    p->MoveType = ReadMoveType(r, o);
    return p;
}

}  // namespace

// The strings are the component names used for lookup and are not tied to the prototype types by
// the compiler, so a name and its parser must be kept matching by hand. A component that gains map
// fields needs its own parser in place of ParseEmpty.
void GameComponentParsers::Register(lockstep::ComponentParsers& parsers) {
    parsers.Register("AIUnit", &ParseEmpty<AIUnit_Prototype>);
    parsers.Register("Agent", &ParseEmpty<Agent_Prototype>);
    parsers.Register("Ball", &ParseEmpty<Ball_Prototype>);
    parsers.Register("BallSpawnPoint", &ParseBallSpawnPoint);
    parsers.Register("DropInGameItem", &ParseEmpty<DropInGameItem_Prototype>);
    parsers.Register("GamePlay", &ParseEmpty<GamePlay_Prototype>);
    parsers.Register("InGameItemInfo", &ParseEmpty<InGameItemInfo_Prototype>);
    parsers.Register("ItemBox", &ParseEmpty<ItemBox_Prototype>);
    parsers.Register("ItemBoxPoint", &ParseItemBoxPoint);
    parsers.Register("ItemManager", &ParseItemManager);
    parsers.Register("PlayerData", &ParseEmpty<PlayerData_Prototype>);
    parsers.Register("PlayerMove", &ParsePlayerMove);
    parsers.Register("PlayerSpawnPoint", &ParsePlayerSpawnPoint);
    parsers.Register("RestrictedArea", &ParseEmpty<RestrictedArea_Prototype>);
    parsers.Register("RoomInfo", &ParseRoomInfo);
    parsers.Register("RoomManager", &ParseEmpty<RoomManager_Prototype>);
    parsers.Register("TeleportRoom", &ParseTeleportRoom);
    parsers.Register("TutorialManager", &ParseEmpty<TutorialManager_Prototype>);
}

lockstep::ComponentParsers GameComponentParsers::All() {
    // Starts from the framework's set and adds to it. The result is returned by value, so a caller
    // can register more parsers without affecting later calls of All.
    lockstep::ComponentParsers parsers = lockstep::ComponentParsers::WithFrameworkComponents();
    Register(parsers);
    return parsers;
}

}  // namespace sim
