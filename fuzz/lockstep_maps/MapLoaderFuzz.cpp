// Feeds arbitrary bytes to the map and asset loaders: every input is either loaded or refused with a
// message, never a crash, a hang or an unbounded allocation.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/lockstep/maps/MapLoader.h"

namespace {

// Game components stand in as empty prototypes taking any object.
class Any final : public lockstep::ComponentPrototype {
public:
    [[nodiscard]] std::string_view ComponentName() const noexcept override { return "Any"; }
    bool AddToEntity(lockstep::Frame&, lockstep::EntityRef,
                     const lockstep::MaterializeContext&) const override {
        return false;
    }
};

const lockstep::ComponentParsers& Parsers() {
    static const lockstep::ComponentParsers parsers = [] {
        lockstep::ComponentParsers p = lockstep::ComponentParsers::WithFrameworkComponents();
        for (const char* name :
             {"RoomInfo", "TeleportRoom", "PlayerSpawnPoint", "BallSpawnPoint", "ItemBoxPoint", "Agent",
              "PlayerMove", "Ball", "ItemBox", "DropInGameItem", "RestrictedArea"}) {
            p.Register(
                name,
                [](const lockstep::Json& v,
                   lockstep::PrototypeReader& r) -> std::shared_ptr<const lockstep::ComponentPrototype> {
                    r.RequireObject(v);
                    return std::make_shared<Any>();
                });
        }
        return p;
    }();
    return parsers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
    const lockstep::MapLoader loader(Parsers(), layers);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const lockstep::MapLoadResult map = loader.LoadMap(text);
    if (map.Ok() != map.Error.empty()) __builtin_trap();
    const lockstep::AssetLoadResult assets = loader.LoadAssets(text);
    if (!assets.Ok() && !assets.Assets.EntityPrototypes.empty()) __builtin_trap();
    return 0;
}
