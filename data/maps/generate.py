#!/usr/bin/env python3
"""Writes the sample maps of this folder: grid-3x3.json and grid-5x5.json.

Rooms are laid on a grid with a pitch of 80 and a square floor of 60; room (X, Y) has the id
Y * width + X + 1 and sits at (X * 80, 0, Y * 80). Each room entity carries a trigger compound
(main box, then the Left, Right, Up and Down corridor boxes), four doors, eight player spawn points
(indices 0-3 arrive through Left, Right, Up, Down; 4-7 are start points only), a ball spawn point and
two chest points. Static colliders: room floors, corridor floors between neighbours, walls with door
gaps (closed towards the outside), water pools in some rooms and one out-of-range volume below all.
Run it again after changing it; the JSON files are what the game loads.
"""
import json
import sys

PITCH = 80
HALF = 30          # half of the playable floor
CORRIDOR = 5       # half length of a corridor box (from the floor edge to the room edge)
DOOR_GAP = 3       # half width of a door gap and corridor
WALL_H = 1.5

SIDES = [  # name, MoveType, dx, dz
    ("Left", 1, -1, 0),
    ("Right", 2, 1, 0),
    ("Up", 3, 0, 1),
    ("Down", 4, 0, -1),
]


def box(extents, position=None):
    shape = {"Type": "Box", "Extents": extents}
    if position is not None:
        shape["Position"] = position
    return shape


def static(name, position, extents, layer="Default", trigger=False, tag=0):
    s = {"Name": name, "Position": position, "Layer": layer}
    if trigger:
        s["IsTrigger"] = True
    if tag:
        s["UserTag"] = tag
    s["Shape"] = box(extents)
    return s


def build(width, height, pools, map_id, name):
    entities = []
    statics = []
    next_id = [1]

    def entity(ename, components):
        e = {"id": next_id[0], "name": ename, "components": components}
        next_id[0] += 1
        entities.append(e)
        return e

    def room_id(x, y):
        return y * width + x + 1

    for y in range(height):
        for x in range(width):
            rid = room_id(x, y)
            cx, cz = x * PITCH, y * PITCH
            parts = [box([HALF, 5, HALF], [0, 5, 0])]
            for _, _, dx, dz in SIDES:
                along = HALF + CORRIDOR
                ext = [CORRIDOR, 5, DOOR_GAP] if dx else [DOOR_GAP, 5, CORRIDOR]
                parts.append(box(ext, [dx * along, 5, dz * along]))
            entity(f"Room{rid}", {
                "Transform3D": {"Position": [cx, 0, cz]},
                "PhysicsCollider3D": {"Shape": {"Type": "Compound", "Parts": parts}, "Layer": "Default",
                                      "IsTrigger": True},
                "RoomInfo": {"RoomID": rid, "OneSideLength": PITCH, "PlayableSideLength": 2 * HALF},
            })
            for side, move, dx, dz in SIDES:
                entity(f"Room{rid}.Door{side}", {
                    "Transform3D": {"Position": [cx + dx * (HALF - 1), 0, cz + dz * (HALF - 1)]},
                    "PhysicsCollider3D": {"Shape": {"Type": "Sphere", "Radius": 1.5, "Center": [0, 1, 0]},
                                          "Layer": "Default", "IsTrigger": True, "UserTag": 8},
                    "TeleportRoom": {"RoomID": rid, "MoveType": move},
                })
            for index, (side, move, dx, dz) in enumerate(SIDES):
                entity(f"Room{rid}.Spawn{index}", {
                    "Transform3D": {"Position": [cx + dx * (HALF - 5), 0, cz + dz * (HALF - 5)]},
                    "PlayerSpawnPoint": {"RoomID": rid, "SpawnIndex": index, "MoveType": move},
                })
            for index, (sx, sz) in enumerate([(-12, -12), (12, -12), (-12, 12), (12, 12)], start=4):
                entity(f"Room{rid}.Spawn{index}", {
                    "Transform3D": {"Position": [cx + sx, 0, cz + sz]},
                    "PlayerSpawnPoint": {"RoomID": rid, "SpawnIndex": index, "MoveType": 0},
                })
            entity(f"Room{rid}.BallSpawn", {
                "Transform3D": {"Position": [cx, 3, cz]},
                "BallSpawnPoint": {"RoomID": rid},
            })
            for index, (sx, sz) in enumerate([(-15, 15), (15, -15)]):
                entity(f"Room{rid}.Chest{index}", {
                    "Transform3D": {"Position": [cx + sx, 0, cz + sz]},
                    "ItemBoxPoint": {"RoomID": rid, "SpawnIndex": index},
                })

            # Floor, with a water pool cut out of it in the pool rooms.
            if rid in pools:
                # In the corner between the Right and Up doors, clear of every spawn, chest and ball point
                # and of the straight walks from the spawn points to the doors.
                lo, hi = 16, 24
                mid = (lo + hi) / 2
                statics += [
                    static(f"Room{rid}.Floor.South", [cx, -0.5, cz + (lo - HALF) / 2], [HALF, 0.5, (lo + HALF) / 2]),
                    static(f"Room{rid}.Floor.North", [cx, -0.5, cz + (hi + HALF) / 2], [HALF, 0.5, (HALF - hi) / 2]),
                    static(f"Room{rid}.Floor.West", [cx + (lo - HALF) / 2, -0.5, cz + mid],
                           [(lo + HALF) / 2, 0.5, (hi - lo) / 2]),
                    static(f"Room{rid}.Floor.East", [cx + (hi + HALF) / 2, -0.5, cz + mid],
                           [(HALF - hi) / 2, 0.5, (hi - lo) / 2]),
                    static(f"Room{rid}.Pool.Water", [cx + mid, -3, cz + mid], [(hi - lo) / 2, 2.5, (hi - lo) / 2],
                           "Water", True, 4),
                    static(f"Room{rid}.Pool.Bed", [cx + mid, -6, cz + mid], [(hi - lo) / 2, 0.5, (hi - lo) / 2]),
                ]
            else:
                statics.append(static(f"Room{rid}.Floor", [cx, -0.5, cz], [HALF, 0.5, HALF]))

            # Walls: two segments around a door gap towards a neighbour, one whole wall otherwise.
            for side, _, dx, dz in SIDES:
                nx, ny = x + dx, y + dz
                open_side = 0 <= nx < width and 0 <= ny < height
                wx, wz = cx + dx * (HALF + 0.5), cz + dz * (HALF + 0.5)
                if open_side:
                    seg = (HALF - DOOR_GAP) / 2
                    off = DOOR_GAP + seg
                    for sign, label in ((-1, "A"), (1, "B")):
                        if dx:
                            statics.append(static(f"Room{rid}.Wall{side}{label}", [wx, WALL_H, cz + sign * off],
                                                  [0.5, WALL_H, seg], "Obstacle"))
                        else:
                            statics.append(static(f"Room{rid}.Wall{side}{label}", [cx + sign * off, WALL_H, wz],
                                                  [seg, WALL_H, 0.5], "Obstacle"))
                    # Corridor floor from the floor edge to the room edge.
                    along = HALF + CORRIDOR
                    ext = [CORRIDOR, 0.5, DOOR_GAP] if dx else [DOOR_GAP, 0.5, CORRIDOR]
                    statics.append(static(f"Room{rid}.Corridor{side}", [cx + dx * along, -0.5, cz + dz * along], ext))
                else:
                    ext = [0.5, WALL_H, HALF + 1] if dx else [HALF + 1, WALL_H, 0.5]
                    statics.append(static(f"Room{rid}.Wall{side}", [wx, WALL_H, wz], ext, "Obstacle"))

    span_x = (width - 1) * PITCH
    span_z = (height - 1) * PITCH
    statics.append(static("OutOfRange.Below", [span_x / 2, -40, span_z / 2],
                          [span_x / 2 + PITCH, 10, span_z / 2 + PITCH], "OutRange", True, 6))
    return {"format": "lockstep-map", "version": 1, "id": map_id, "name": name, "entities": entities,
            "staticColliders": statics}


def write(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write(f"{folder}/grid-3x3.json", build(3, 3, {5}, 1001, "grid-3x3"))
    write(f"{folder}/grid-5x5.json", build(5, 5, {7, 13, 19}, 1002, "grid-5x5"))
