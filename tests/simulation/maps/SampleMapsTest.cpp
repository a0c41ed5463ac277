// Every sample map in data/maps is playable as laid out: no player spawn, chest or ball point stands
// over water or outside the floor (a character placed there would drown or fall before the match
// starts), and from every spawn point of a room a player walking straight towards each open door,
// held by the room's movement clamp, reaches it without crossing water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/lockstep/Physics3D.h"
#include "platform/lockstep/maps/MapLoader.h"
#include "simulation/ComponentTypes.h"
#include "simulation/Frame.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/RoomCheck.h"
#include "simulation/SimulationSetup.h"
#include "simulation/maps/GameComponentParsers.h"

using namespace sim;

namespace {

std::filesystem::path DataDir() {
    const char* root = std::getenv("GAME_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "data" / "maps";
}

// The map files of data/maps (the asset file is not a map).
std::vector<std::filesystem::path> SampleMaps() {
    std::vector<std::filesystem::path> maps;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir()))
        if (entry.path().extension() == ".json" && entry.path().filename() != "assets.json")
            maps.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes the maps run, and fail, in the
    // same order everywhere.
    std::sort(maps.begin(), maps.end());
    return maps;
}

// A run of the whole map: every room on its authored cell of the square grid.
class MapRun {
public:
    // Each failure fills Error and returns before the frame exists, so Ok() stays false; callers
    // must check it before F(), which dereferences the frame.
    explicit MapRun(const std::filesystem::path& file) {
        const lockstep::ComponentParsers parsers = GameComponentParsers::All();
        const lockstep::PhysicsLayers layers = lockstep::PhysicsLayers::CreateDefault();
        const lockstep::MapLoader loader(parsers, layers);
        lockstep::MapLoadResult map = loader.LoadMapFile(file);
        if (!map.Ok()) {
            Error = map.Error;
            return;
        }
        lockstep::AssetLoadResult assets = loader.LoadAssetFile(DataDir() / "assets.json");
        if (!assets.Ok()) {
            Error = assets.Error;
            return;
        }
        int rooms = 0;
        for (const lockstep::MapEntity& e : map.Map->Entities)
            if (e.Find("RoomInfo")) ++rooms;
        // The width is the rounded square root, proved by squaring it again: 25 rooms give 5,
        // while 12 give 3 and are refused because 9 is not 12. Zero rooms would pass the squaring,
        // so they are tested apart.
        Width = static_cast<int>(std::lround(std::sqrt(rooms)));
        if (rooms == 0 || Width * Width != rooms) {
            Error = std::to_string(rooms) + " rooms do not form a square grid";
            return;
        }

        RuntimeConfig config;
        config.Seed = 1;
        config.Map = map.Map->Id;
        config.GamePlaySettings.Id = 9001;
        m_context = SimulationSetup::CreateContext(config);
        auto settings = std::make_shared<GamePlaySettings>();
        settings->Id = 9001;
        settings->DefaultConfig = AssetId{3001};
        settings->DoubleJumpConfig = AssetId{3002};
        // Row by row numbering from 1, with 0 beyond the edge. In a grid 5 wide, cell (4, 1) is
        // room 10, with 9 at x - 1, 0 at x + 1, 15 at y + 1 and 5 at y - 1. The number has eight
        // bits, which holds grids up to 15 wide.
        const auto at = [w = Width](int x, int y) -> uint8_t {
            return x < 0 || y < 0 || x >= w || y >= w ? 0 : static_cast<uint8_t>(y * w + x + 1);
        };
        for (int y = 0; y < Width; ++y)
            for (int x = 0; x < Width; ++x)
                settings->ListMapInfo.push_back(MapInfo{at(x, y), static_cast<uint8_t>(x),
                                                        static_cast<uint8_t>(y), at(x - 1, y), at(x + 1, y),
                                                        at(x, y + 1), at(x, y - 1)});
        SimulationSetup::AddAsset<GamePlaySettings>(*m_context, 9001, settings);
        if (!lockstep::AddMap(m_context->Assets(), map.Map, &Error) ||
            !lockstep::AddAssets(m_context->Assets(), assets.Assets, &Error))
            return;
        // Ownership passes from the base pointer to one of the game's frame type, so F() needs no
        // cast.
        m_frame.reset(static_cast<Frame*>(m_context->CreateFrame().release()));
        m_frame->InitializeRun();
    }

    Frame& F() { return *m_frame; }
    bool Ok() const { return m_frame != nullptr; }

    std::string Error;
    int Width = 0;

private:
    // Members are destroyed in reverse order, so the frame goes before the context that made it;
    // keep this order.
    std::unique_ptr<lockstep::FrameContext> m_context;
    std::unique_ptr<Frame> m_frame;
};

// The transform is dereferenced unchecked, so the entity must have one.
FPVector3 PositionOf(Frame& f, EntityRef e) {
    return f.TryGet<Transform3D>(e)->Position;
}

// What stands under a point: the first solid collider straight down means floor; a water or
// out-of-range volume met before any floor means the point is over a hazard (or over nothing).
std::string Hazard(Frame& f, FPVector3 at) {
    const CommonDefine& common = f.Run().Common;
    std::vector<lockstep::Hit3D> hits;
    // The ray starts one unit above the point, so that a floor level with the point is still met.
    // The loop below settles on the first deciding hit, which relies on the hits being ordered
    // from near to far.
    lockstep::Physics3D::RaycastAll(f, at + FPVector3{FP::Zero, FP::_1, FP::Zero}, FPVector3::Down,
                                    FP::FromInt(200), -1, lockstep::HitAll, hits);
    for (const lockstep::Hit3D& hit : hits) {
        // The hazard layers are tested before the trigger flag, so such a volume counts whether it
        // is solid or not. Other triggers are passed through, and an empty text means floor.
        if (hit.Layer == common.Layer_Water) return "water";
        if (hit.Layer == common.Layer_OutRange) return "out of range";
        if (!hit.IsTrigger) return {};
    }
    return "no floor";
}

std::string Where(FPVector3 p) {
    return "(" + std::to_string(p.X.AsDouble()) + ", " + std::to_string(p.Y.AsDouble()) + ", " +
           std::to_string(p.Z.AsDouble()) + ")";
}

}  // namespace

TEST(SampleMaps, NoSpawnChestOrBallPointStandsOverWaterOrOutOfRange) {
    const auto maps = SampleMaps();
    // Without this, an empty or misplaced data directory would leave nothing to loop over and the
    // test would pass.
    ASSERT_GE(maps.size(), 2u);
    for (const auto& file : maps) {
        SCOPED_TRACE(file.filename().string());
        MapRun run(file);
        ASSERT_TRUE(run.Ok()) << run.Error;
        Frame& f = run.F();
        int checked = 0;
        const auto check = [&](const char* kind, EntityRef e, uint8_t room) {
            const FPVector3 at = PositionOf(f, e);
            const std::string hazard = Hazard(f, at);
            EXPECT_TRUE(hazard.empty())
                << kind << " of room " << int{room} << " at " << Where(at) << ": " << hazard;
            ++checked;
        };
        f.ForEach<PlayerSpawnPoint>(
            [&](EntityRef e, PlayerSpawnPoint& p) { check("spawn point", e, p.RoomID); });
        f.ForEach<ItemBoxPoint>([&](EntityRef e, ItemBoxPoint& p) { check("chest point", e, p.RoomID); });
        f.ForEach<BallSpawnPoint>([&](EntityRef e, BallSpawnPoint& p) { check("ball point", e, p.RoomID); });
        const int rooms = run.Width * run.Width;
        // Each room is authored with 8 spawn points, 2 chest points and 1 ball point, so a 3x3 map
        // checks 99 points and a 5x5 map 275. The exact count also catches points that were never
        // made.
        EXPECT_EQ(checked, rooms * (8 + 2 + 1));
    }
}

// Pairs every door with the spawn points of its room and simulates a straight walk in small steps.
// A walk ends on reaching the door, on a hazard, when the clamp stops it, or after 2000 steps;
// only the first passes.
TEST(SampleMaps, EveryOpenDoorIsReachedFromEverySpawnPointOfItsRoom) {
    for (const auto& file : SampleMaps()) {
        SCOPED_TRACE(file.filename().string());
        MapRun run(file);
        ASSERT_TRUE(run.Ok()) << run.Error;
        Frame& f = run.F();
        const FP step = FP::FromRaw(65536 / 4);
        const FP reach = FP::FromRaw(65536 * 3 / 2) + f.Run().Common.OriPlayerRadius;
        int walks = 0;
        f.ForEach<TeleportRoom>([&](EntityRef doorEntity, TeleportRoom& door) {
            // A fatal assertion inside a callback leaves only that callback: the remaining doors
            // are still visited.
            const RoomInfo* room = RoomCheck::GetRoomInfo(f, door.RoomID);
            ASSERT_NE(room, nullptr) << "door of room " << int{door.RoomID};
            const FPVector3 target = PositionOf(f, doorEntity);
            f.ForEach<PlayerSpawnPoint>([&](EntityRef spawnEntity, PlayerSpawnPoint& spawn) {
                if (spawn.RoomID != door.RoomID) return;
                FPVector3 pos = PositionOf(f, spawnEntity);
                bool reached = false;
                std::string hazard;
                for (int i = 0; i < 2000 && !reached && hazard.empty(); ++i) {
                    FPVector3 towards = target - pos;
                    // Height is dropped, so a door set higher or lower than the spawn changes
                    // neither the distance nor the direction.
                    towards.Y = FP::Zero;
                    // Testing before the step lets a spawn already near the door count as arrived,
                    // and keeps a zero vector from being normalized below.
                    if (towards.Magnitude() <= reach) {
                        reached = true;
                        break;
                    }
                    FPVector3 next = pos + towards.Normalized() * step;
                    // The clamp may pull next back or along a wall. The walk goes on from the
                    // clamped point, so sliding is allowed as long as it still moves.
                    room->GetAbleMovePos(f, next, pos);
                    // 64 raw units are 1/256 of the 16384-unit step; less movement than that
                    // counts as standing still.
                    if ((next - pos).Magnitude() < FP::FromRaw(64)) break;  // held by the clamp
                    pos = next;
                    // Checked after each move, so a walk that touches water fails even if the door
                    // is then within reach.
                    hazard = Hazard(f, pos);
                }
                EXPECT_TRUE(reached) << "room " << int{door.RoomID} << " spawn " << int{spawn.SpawnIndex}
                                     << " towards door " << Where(target) << " stopped at " << Where(pos)
                                     << (hazard.empty() ? "" : " over ") << hazard;
                ++walks;
            });
        });
        // Guards against a map without doors or matching spawns, where no walk would be tested.
        EXPECT_GT(walks, 0);
    }
}
