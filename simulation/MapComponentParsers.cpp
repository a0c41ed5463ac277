/*
 * Registers JSON parsers for the game's components, next to those of the framework. Create builds
 * a complete set, while Register adds the game's parsers to a set that exists already. Each
 * registration goes through Add, which wraps a small reading function in the checks they share:
 * the value must be an object and its members must be listed. A parse gives a new prototype
 * object, handed out as const.
 */
#include "simulation/MapComponentParsers.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "simulation/Prototypes.h"

namespace sim {

namespace {

using lockstep::Json;
using lockstep::PrototypeReader;

// The bounds are those of uint8_t, so a value within them survives the cast unchanged.
uint8_t ReadByte(const Json& v, PrototypeReader& r, std::string_view key) {
    return static_cast<uint8_t>(r.ReadInt(v, key, 0, 255, 0));
}

// The member name is fixed here, so a component that uses this must have MoveType among its keys.
QMoveRoomType_Prototype ReadSide(const Json& v, PrototypeReader& r) {
    return QMoveRoomType_Prototype{static_cast<QMoveRoomType>(r.ReadInt(v, "MoveType", 0, 4, 0))};
}

// A component prototype P read from an object with the listed members; read(prototype, json, reader)
// fills them.
template <class P, class Read>
void Add(lockstep::ComponentParsers& parsers, std::string_view name,
         std::initializer_list<std::string_view> keys, Read read) {
    // The keys are copied into a vector because the array behind an initializer_list ends with the
    // call, while the registered parser is used later. The views inside stay valid because the
    // names are string literals.
    parsers.Register(std::string(name),
                     [keys = std::vector<std::string_view>(keys), read](const Json& v, PrototypeReader& r) {
                         r.RequireObject(v);
                         // An unlisted name is reported and not passed over in silence: with
                         // RoomID as the one key, an object with RoomID and Room fails at Room. A
                         // member that read uses must therefore be in the keys too.
                         for (const auto& item : v.items()) {
                             bool known = false;
                             for (std::string_view key : keys)
                                 known = known || key == item.key();
                             if (!known) {
                                 PrototypeReader::Scope scope(r, item.key());
                                 r.Fail("unknown member");
                             }
                         }
                         auto prototype = std::make_shared<P>();
                         read(*prototype, v, r);
                         return std::shared_ptr<const lockstep::ComponentPrototype>(std::move(prototype));
                     });
}

// With no keys listed, any member is unknown, so such a component is written as an empty object
// and keeps the defaults of P.
template <class P>
void AddEmpty(lockstep::ComponentParsers& parsers, std::string_view name) {
    Add<P>(parsers, name, {}, [](P&, const Json&, PrototypeReader&) {});
}

}  // namespace

lockstep::ComponentParsers MapComponentParsers::Create() {
    lockstep::ComponentParsers parsers = lockstep::ComponentParsers::WithFrameworkComponents();
    Register(parsers);
    return parsers;
}

// The names and keys below are the exact spelling the JSON must use. A new field needs both a key
// and a read in the lambda.
void MapComponentParsers::Register(lockstep::ComponentParsers& parsers) {
    Add<RoomInfo_Prototype>(parsers, "RoomInfo", {"RoomID", "OneSideLength", "PlayableSideLength"},
                            [](RoomInfo_Prototype& p, const Json& v, PrototypeReader& r) {
                                p.RoomID = ReadByte(v, r, "RoomID");
                                p.OneSideLength = r.ReadFP(v, "OneSideLength", FP::Zero);
                                p.PlayableSideLength = r.ReadFP(v, "PlayableSideLength", FP::Zero);
                            });
    Add<TeleportRoom_Prototype>(parsers, "TeleportRoom", {"RoomID", "MoveType"},
                                [](TeleportRoom_Prototype& p, const Json& v, PrototypeReader& r) {
                                    p.RoomID = ReadByte(v, r, "RoomID");
                                    p.MoveType = ReadSide(v, r);
                                });
    Add<PlayerSpawnPoint_Prototype>(parsers, "PlayerSpawnPoint", {"RoomID", "SpawnIndex", "MoveType"},
                                    [](PlayerSpawnPoint_Prototype& p, const Json& v, PrototypeReader& r) {
                                        p.RoomID = ReadByte(v, r, "RoomID");
                                        p.SpawnIndex = ReadByte(v, r, "SpawnIndex");
                                        p.MoveType = ReadSide(v, r);
                                    });
    Add<BallSpawnPoint_Prototype>(parsers, "BallSpawnPoint", {"RoomID"},
                                  [](BallSpawnPoint_Prototype& p, const Json& v, PrototypeReader& r) {
                                      p.RoomID = ReadByte(v, r, "RoomID");
                                  });
    Add<ItemBoxPoint_Prototype>(parsers, "ItemBoxPoint", {"RoomID", "SpawnIndex"},
                                [](ItemBoxPoint_Prototype& p, const Json& v, PrototypeReader& r) {
                                    p.RoomID = ReadByte(v, r, "RoomID");
                                    p.SpawnIndex = ReadByte(v, r, "SpawnIndex");
                                });
    Add<PlayerMove_Prototype>(parsers, "PlayerMove", {"DefaultConfig", "DoubleJumpConfig", "MaxJumpCount"},
                              [](PlayerMove_Prototype& p, const Json& v, PrototypeReader& r) {
                                  p.DefaultConfig = r.ReadAssetRef(v, "DefaultConfig");
                                  p.DoubleJumpConfig = r.ReadAssetRef(v, "DoubleJumpConfig");
                                  p.MaxJumpCount = ReadByte(v, r, "MaxJumpCount");
                              });
    // These components take no values from the JSON. ItemManager, for one, fills ItemBox and
    // DropInGameItem after it has created their entities.
    AddEmpty<Agent_Prototype>(parsers, "Agent");
    AddEmpty<AIUnit_Prototype>(parsers, "AIUnit");
    AddEmpty<Ball_Prototype>(parsers, "Ball");
    AddEmpty<ItemBox_Prototype>(parsers, "ItemBox");
    AddEmpty<DropInGameItem_Prototype>(parsers, "DropInGameItem");
    AddEmpty<RestrictedArea_Prototype>(parsers, "RestrictedArea");
}

}  // namespace sim
