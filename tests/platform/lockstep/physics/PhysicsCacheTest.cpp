// The quick paths of the physics must answer exactly like the plain ones: a scene kept in step one
// collider at a time (with its grid over entity colliders) like a scene placed afresh, and the run's
// cached scene of a frame like a fresh gather of that frame, through ticks, held pointers, copies,
// rollbacks and loaded snapshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/PhysicsContacts3D.h"
#include "tests/platform/lockstep/physics/PhysicsWorldFixture.h"

namespace lockstep {
namespace {

using testing::F;
using testing::PhysicsWorld;
using testing::V;
using testing::YawDegrees;

// A small seeded generator for the scenes (test set-up only).
struct Rng {
    uint64_t State;
    int Next(int lo, int hi) {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + static_cast<int>((State >> 33) % static_cast<uint64_t>(hi - lo + 1));
    }
};

std::string Text(const Hit3D& h) {
    return std::to_string(h.Entity.Index) + "." + std::to_string(h.Entity.Version) + " s" +
           std::to_string(h.StaticIndex) + " l" + std::to_string(h.Layer) + " t" +
           std::to_string(h.ShapeUserTag) + (h.IsTrigger ? " T" : "") + (h.IsStatic ? " S" : "") + " d" +
           std::to_string(physics::Raw(h.Distance)) + " p" + std::to_string(physics::Raw(h.Point.X)) + "," +
           std::to_string(physics::Raw(h.Point.Y)) + "," + std::to_string(physics::Raw(h.Point.Z));
}

std::vector<std::string> Texts(const std::vector<Hit3D>& hits) {
    std::vector<std::string> out;
    for (const Hit3D& h : hits)
        out.push_back(Text(h));
    return out;
}

std::vector<std::string> PairTexts(const std::vector<ContactPair3D>& pairs) {
    std::vector<std::string> out;
    for (const ContactPair3D& p : pairs) {
        out.push_back(std::to_string(p.A.Index) + "." + std::to_string(p.A.Version) + "-" +
                      std::to_string(p.B.Index) + "." + std::to_string(p.B.Version) + " s" +
                      std::to_string(p.StaticIndex) + " " + std::to_string(p.LayerA) + "/" +
                      std::to_string(p.LayerB) + " " + std::to_string(p.TagA) + "/" + std::to_string(p.TagB) +
                      (p.IsTrigger ? " T" : ""));
    }
    return out;
}

PhysicsCollider3D RandomCollider(Rng& rng, CompoundParts3D& compounds) {
    PhysicsCollider3D c;
    const auto tag = static_cast<int16_t>(rng.Next(0, 9));
    switch (rng.Next(0, 3)) {
        case 0:
            c.SetShape(Shape3D::CreateSphere(F(rng.Next(1, 8) * 0.25), V(0, rng.Next(0, 2) * 0.5, 0), tag));
            break;
        case 1:
            c.SetShape(Shape3D::CreateBox(V(rng.Next(1, 6), rng.Next(1, 3), rng.Next(1, 6)), V(0, 1, 0),
                                          YawDegrees(rng.Next(0, 2) * 30), tag));
            break;
        case 2: {
            // Large enough to be listed apart from the grid's cells.
            c.SetShape(Shape3D::CreateBox(V(rng.Next(30, 80), 2, rng.Next(30, 80)), physics::Zero3(),
                                          physics::IdentityQ(), tag));
            break;
        }
        default: {
            Shape3D shape = Shape3D::CreateCompound(tag);
            const int parts = rng.Next(1, 5);
            for (int i = 0; i < parts; ++i) {
                if (rng.Next(0, 1) == 0) {
                    shape.AddBox(V(rng.Next(1, 4), 1, rng.Next(1, 4)),
                                 V(rng.Next(-6, 6), 1, rng.Next(-6, 6)));
                } else {
                    shape.AddSphere(F(rng.Next(1, 3)), V(rng.Next(-4, 4), 0, rng.Next(-4, 4)));
                }
            }
            c.SetShape(compounds, shape);
            break;
        }
    }
    c.Layer = rng.Next(0, 5);
    c.IsTrigger = rng.Next(0, 3) == 0;
    c.Disabled = rng.Next(0, 9) == 0;
    return c;
}

PhysicsBody3D RandomBody(Rng& rng, bool& hasBody) {
    PhysicsBody3D b;
    hasBody = rng.Next(0, 3) != 0;
    b.Status = static_cast<PhysicsBodyStatus>(rng.Next(0, 2));
    b.IsKinematic = rng.Next(0, 1) == 0;
    return b;
}

struct SceneEntity {
    bool Present = false;
    EntityRef Entity{};
    PhysicsCollider3D Collider;
    FPVector3 Position = physics::Zero3();
    FPQuaternion Rotation = physics::IdentityQ();
    bool HasBody = false;
    PhysicsBody3D Body;
};

// What a scene answers: queries around random points, rays short and long, the contact pairs and the
// colliders a box visits, in order.
std::vector<std::string> Answers(const PhysicsScene3D& scene, uint64_t seed) {
    Rng rng{seed};
    std::vector<std::string> out;
    std::vector<Hit3D> hits;
    for (int q = 0; q < 40; ++q) {
        const FPVector3 at = V(rng.Next(-110, 110), rng.Next(-2, 4), rng.Next(-110, 110));
        scene.OverlapShape(Shape3D::CreateSphere(F(rng.Next(1, 12))), at, physics::IdentityQ(), -1, HitAll,
                           hits);
        for (const std::string& t : Texts(hits))
            out.push_back("overlap " + t);
        const FPVector3 dir = V(rng.Next(-10, 10), rng.Next(-3, 1), rng.Next(-10, 10));
        scene.RaycastAll(at, dir, F(q % 3 == 0 ? 3000 : rng.Next(1, 40)), rng.Next(0, 3) == 0 ? 0x9 : -1,
                         q % 4 == 0 ? HitAll & ~HitTriggers : HitAll, hits);
        for (const std::string& t : Texts(hits))
            out.push_back("ray " + t);
        const FPVector3 half = V(rng.Next(0, 20), rng.Next(0, 3), rng.Next(0, 20));
        scene.ForEachNear(
            Aabb3D{physics::Sub(at, half), physics::Add(at, half)}, [&](const SceneCollider3D& c) {
                out.push_back("near " + std::to_string(c.StaticIndex) + " " + std::to_string(c.Entity.Index));
            });
    }
    std::vector<ContactPair3D> pairs;
    const PhysicsLayers layers = PhysicsLayers::CreateDefault();
    FindContactPairs(scene, layers, pairs);
    for (const std::string& t : PairTexts(pairs))
        out.push_back("pair " + t);
    return out;
}

// The same visits made by looking at every collider of the scene.
std::vector<std::string> NearByFullScan(const PhysicsScene3D& scene, const Aabb3D& box) {
    std::vector<std::string> out;
    for (const SceneCollider3D& c : scene.Colliders()) {
        if (c.Bounds.Overlaps(box))
            out.push_back(std::to_string(c.StaticIndex) + " " + std::to_string(c.Entity.Index));
    }
    return out;
}

TEST(PhysicsCache, AKeptSceneAnswersLikeAFreshOneOnRandomScenes) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        Rng rng{seed * 7919};
        CompoundParts3D compounds;
        std::vector<StaticCollider3D> statics;
        for (int i = 0; i < 20; ++i) {
            StaticCollider3D s;
            s.Shape = Shape3D::CreateBox(V(rng.Next(2, 20), 1, rng.Next(2, 20)));
            s.Position = V(rng.Next(-100, 100), rng.Next(-2, 0), rng.Next(-100, 100));
            s.Layer = rng.Next(0, 5);
            s.IsTrigger = rng.Next(0, 4) == 0;
            statics.push_back(s);
        }
        std::vector<SceneEntity> entities(90);
        auto randomise = [&](SceneEntity& e, int32_t index) {
            e.Present = rng.Next(0, 4) != 0;
            e.Entity = EntityRef{index, rng.Next(1, 3)};
            e.Collider = RandomCollider(rng, compounds);
            e.Position = V(rng.Next(-100, 100), rng.Next(-1, 2), rng.Next(-100, 100));
            e.Rotation = rng.Next(0, 2) == 0 ? YawDegrees(rng.Next(0, 89)) : physics::IdentityQ();
            e.Body = RandomBody(rng, e.HasBody);
        };
        for (size_t i = 0; i < entities.size(); ++i)
            randomise(entities[i], static_cast<int32_t>(i));

        auto fresh = [&](PhysicsScene3D& scene) {
            scene.SetStatics(statics);
            for (const SceneEntity& e : entities) {
                if (e.Present)
                    scene.AddEntityCollider(e.Entity, e.Collider, e.Position, e.Rotation,
                                            e.HasBody ? &e.Body : nullptr, e.Collider.Parts(compounds));
            }
        };
        PhysicsScene3D kept;
        fresh(kept);
        ASSERT_TRUE(kept.EntitiesInIndexOrder());

        for (int round = 0; round < 25; ++round) {
            // Moves (mostly small, sometimes far), new shapes, removals, arrivals and other versions.
            for (int change = 0; change < 12; ++change) {
                const int32_t index = rng.Next(0, static_cast<int>(entities.size()) - 1);
                SceneEntity& e = entities[static_cast<size_t>(index)];
                switch (rng.Next(0, 5)) {
                    case 0:
                    case 1:
                        e.Position = physics::Add(e.Position, V(rng.Next(-2, 2), 0, rng.Next(-2, 2)));
                        break;
                    case 2:
                        e.Position = V(rng.Next(-140, 140), 0, rng.Next(-140, 140));  // also off the map
                        break;
                    case 3:
                        e.Collider = RandomCollider(rng, compounds);
                        e.Body = RandomBody(rng, e.HasBody);
                        break;
                    case 4:
                        e.Present = false;
                        break;
                    default:
                        randomise(e, index);
                        e.Present = true;
                        break;
                }
                if (e.Present) {
                    kept.SetEntityCollider(e.Entity, e.Collider, e.Position, e.Rotation,
                                           e.HasBody ? &e.Body : nullptr, e.Collider.Parts(compounds));
                } else {
                    kept.RemoveEntityCollider(index);
                }
            }
            PhysicsScene3D plain;
            fresh(plain);
            ASSERT_EQ(Answers(kept, seed * 100 + static_cast<uint64_t>(round)),
                      Answers(plain, seed * 100 + static_cast<uint64_t>(round)))
                << "seed " << seed << " round " << round;
            // And both visit what a look at every collider finds.
            for (int q = 0; q < 20; ++q) {
                const FPVector3 at = V(rng.Next(-150, 150), 0, rng.Next(-150, 150));
                const FPVector3 half = V(rng.Next(0, 30), 3, rng.Next(0, 30));
                const Aabb3D box{physics::Sub(at, half), physics::Add(at, half)};
                std::vector<std::string> visited;
                kept.ForEachNear(box, [&](const SceneCollider3D& c) {
                    visited.push_back(std::to_string(c.StaticIndex) + " " + std::to_string(c.Entity.Index));
                });
                ASSERT_EQ(visited, NearByFullScan(plain, box)) << "seed " << seed << " round " << round;
            }
            // A character moving through either scene ends in the same place at the same speed.
            CharacterController3DConfig config;
            config.LayerMask = -1;
            CharacterController3D a;
            a.Init(config);
            CharacterController3D b = a;
            FPVector3 pa = V(rng.Next(-60, 60), 3, rng.Next(-60, 60));
            FPVector3 pb = pa;
            for (int tick = 0; tick < 30; ++tick) {
                const FPVector3 dir = V(tick % 7 - 3, 0, tick % 5 - 2);
                a.Move(kept, EntityRef{999, 1}, config, pa, dir, F(1.0 / 60), nullptr);
                b.Move(plain, EntityRef{999, 1}, config, pb, dir, F(1.0 / 60), nullptr);
            }
            ASSERT_EQ(pa, pb);
            ASSERT_EQ(a.Velocity, b.Velocity);
            ASSERT_EQ(a.Grounded, b.Grounded);
        }
    }
}

// The plain full gather of a frame, as the physics did it on every query: a filter over the colliders.
void FilterGather(Frame& f, PhysicsScene3D& scene) {
    const Map* map = f.FindAsset<Map>(f.Map().Id);
    scene.SetStatics(map->StaticColliders);
    auto filter = f.Filter<PhysicsCollider3D, Transform3D>();
    EntityRef e;
    PhysicsCollider3D* c = nullptr;
    Transform3D* t = nullptr;
    while (filter.Next(&e, &c, &t))
        scene.AddEntityCollider(e, *c, t->Position, t->Rotation, f.GetPointer<PhysicsBody3D>(e),
                                c->Parts(f.Context().Compounds()));
    f.ClearTouched();  // the filter's own look-ups are no writes
}

// Queries on the frame against queries on a fresh gather of it.
void ExpectLikeAFreshGather(Frame& f, const std::string& where) {
    PhysicsScene3D plain;
    std::vector<Hit3D> cached;
    std::vector<Hit3D> expected;
    Rng rng{static_cast<uint64_t>(f.Number()) + 17};
    for (int q = 0; q < 6; ++q) {
        const FPVector3 at = V(rng.Next(-8, 8), rng.Next(0, 3), rng.Next(-8, 8));
        const Shape3D probe = Shape3D::CreateSphere(F(rng.Next(1, 4)));
        Physics3D::OverlapShape(f, probe, at, physics::IdentityQ(), -1, HitAll, cached);
        // Gathered after the first query has seen what the frame noted, which the gather clears.
        if (q == 0) FilterGather(f, plain);
        plain.OverlapShape(probe, at, physics::IdentityQ(), -1, HitAll, expected);
        ASSERT_EQ(Texts(cached), Texts(expected)) << where << " overlap " << q;
        // Without the dynamic bodies, which tells them from kinematic ones and bodiless colliders.
        const uint32_t noDynamics = HitAll & ~HitDynamics;
        Physics3D::OverlapShape(f, probe, at, physics::IdentityQ(), -1, noDynamics, cached);
        plain.OverlapShape(probe, at, physics::IdentityQ(), -1, noDynamics, expected);
        ASSERT_EQ(Texts(cached), Texts(expected)) << where << " overlap without dynamics " << q;
        const FPVector3 dir = V(rng.Next(-5, 5), rng.Next(-5, 0), rng.Next(-5, 5));
        Physics3D::RaycastAll(f, at, dir, F(50), -1, HitAll, cached);
        plain.RaycastAll(at, dir, F(50), -1, HitAll, expected);
        ASSERT_EQ(Texts(cached), Texts(expected)) << where << " ray " << q;
    }
    // The contact pairs, which only colliders whose body takes part raise.
    const PhysicsLayers layers = PhysicsLayers::CreateDefault();
    std::vector<ContactPair3D> cachedPairs;
    std::vector<ContactPair3D> plainPairs;
    FindContactPairs(Physics3D::Scene(f), layers, cachedPairs);
    FindContactPairs(plain, layers, plainPairs);
    ASSERT_EQ(PairTexts(cachedPairs), PairTexts(plainPairs)) << where << " contacts";
}

TEST(PhysicsCache, FrameQueriesMatchAFreshGatherThroughWritesCopiesRollbacksAndSnapshots) {
    PhysicsWorld world;
    auto f = world.Start();
    for (int p = 0; p < 3; ++p)
        PhysicsWorld::Spawn(*f, p, V(p * 3 - 3, 0, -3));
    Rng rng{99};
    std::vector<EntityRef> props;
    for (int i = 0; i < 20; ++i) {
        const EntityRef e = f->Create();
        Transform3D t;
        t.Position = V(rng.Next(-8, 8), 0, rng.Next(-8, 8));
        f->Add(e, t);
        f->Add(e, RandomCollider(rng, world.Context->Compounds()));
        bool hasBody = false;
        const PhysicsBody3D body = RandomBody(rng, hasBody);
        if (hasBody) f->Add(e, body);
        props.push_back(e);
    }
    auto inputAt = [](int tick) {
        return PhysicsWorld::Input(tick, {static_cast<uint64_t>(1 + (tick / 20) % 4 * 3), 4, 2});
    };
    ExpectLikeAFreshGather(*f, "start");

    auto saved = world.Context->CreateFrame();
    for (int tick = 1; tick <= 60; ++tick) {
        f->Simulate(inputAt(tick));
        ExpectLikeAFreshGather(*f, "tick " + std::to_string(tick));
        const EntityRef prop = props[static_cast<size_t>(rng.Next(0, static_cast<int>(props.size()) - 1))];
        switch (tick % 6) {
            case 0: {
                // A pointer taken, a query, then a write through the pointer held since.
                Transform3D* t = f->GetPointer<Transform3D>(prop);
                PhysicsCollider3D* c = f->GetPointer<PhysicsCollider3D>(prop);
                ExpectLikeAFreshGather(*f, "held " + std::to_string(tick));
                if (t != nullptr) t->Position = V(rng.Next(-8, 8), 0, rng.Next(-8, 8));
                if (c != nullptr) c->Shape.SphereRadius = F(rng.Next(1, 3));
                break;
            }
            case 1:
                if (PhysicsCollider3D* c = f->GetPointer<PhysicsCollider3D>(prop))
                    c->SetEnabled(!c->Enabled());
                break;
            case 2:
                f->Remove<PhysicsCollider3D>(prop);
                f->Add(prop, RandomCollider(rng, world.Context->Compounds()));
                break;
            case 3:
                if (PhysicsBody3D* b = f->GetPointer<PhysicsBody3D>(prop)) {
                    b->Status = b->TakesPart() ? PhysicsBodyStatus::None : PhysicsBodyStatus::Active;
                } else {
                    PhysicsBody3D body;
                    body.Status = PhysicsBodyStatus::Active;
                    f->Add(prop, body);
                }
                break;
            case 4: {
                // A prop dies at the end of the next tick and another takes its slot.
                f->Destroy(prop);
                f->CommitDestroys();
                const EntityRef e = f->Create();
                Transform3D t;
                t.Position = V(rng.Next(-8, 8), 0, rng.Next(-8, 8));
                f->Add(e, t);
                f->Add(e, RandomCollider(rng, world.Context->Compounds()));
                std::replace(props.begin(), props.end(), prop, e);
                break;
            }
            default:
                f->Set(prop,
                       Transform3D{V(rng.Next(-8, 8), 1, rng.Next(-8, 8)), YawDegrees(rng.Next(0, 90))});
                break;
        }
        ExpectLikeAFreshGather(*f, "changed " + std::to_string(tick));

        if (tick == 20) saved->CopyFrom(*f);
        if (tick == 40) {
            // A rollback: the frame becomes the saved one, whose colliders stand elsewhere.
            f->CopyFrom(*saved);
            ExpectLikeAFreshGather(*f, "rolled back");
            ExpectLikeAFreshGather(*saved, "saved");
        }
        if (tick == 50) {
            BitStream out;
            saved->Serialize(out);
            const std::vector<uint8_t> bytes = out.ToArray();
            BitStream in(bytes);
            ASSERT_TRUE(f->Deserialize(in));
            ExpectLikeAFreshGather(*f, "loaded");
        }
    }
}

TEST(PhysicsCache, AMapChangePlacesTheNewMapsStaticsAndEntities) {
    PhysicsWorld world;
    auto other = testing::MakeMap();
    other->Id = AssetRef{testing::kOtherMapId};
    other->StaticColliders.resize(1);
    other->StaticColliders[0].Position = V(0, 3, 0);  // a raised floor, and no wall or water
    world.Context->Assets().Add<Map>(testing::kOtherMapId, other);
    auto f = world.Start();
    PhysicsWorld::Spawn(*f, 0, V(2, 0, 0));
    ExpectLikeAFreshGather(*f, "first map");
    f->SetMap(AssetRef{testing::kOtherMapId});
    f->CommitDestroys();
    ExpectLikeAFreshGather(*f, "second map");
    std::vector<Hit3D> hits;
    Physics3D::RaycastAll(*f, V(4, 10, 0), V(0, -1, 0), F(20), -1, HitAll & ~HitKinematics, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(physics::Raw(hits[0].Point.Y), physics::Raw(F(3.5)));
}

TEST(PhysicsCache, ControllerMovesMatchMovesInAFreshGather) {
    PhysicsWorld world;
    auto f = world.Start();
    std::vector<EntityRef> characters;
    for (int p = 0; p < 4; ++p)
        characters.push_back(PhysicsWorld::Spawn(*f, p, V(p * 2 - 3, 2, -3)));
    const auto* config = f->FindAsset<CharacterController3DConfig>(testing::kConfigId);
    for (int tick = 1; tick <= 120; ++tick) {
        f->SetNumber(tick);
        for (size_t i = 0; i < characters.size(); ++i) {
            const EntityRef e = characters[i];
            const FPVector3 dir = V((tick / 30 + static_cast<int>(i)) % 3 - 1, 0, (tick / 20) % 3 - 1);
            (void)Physics3D::Scene(*f);  // sees what the frame noted before the gather clears it
            PhysicsScene3D plain;
            FilterGather(*f, plain);
            CharacterController3D expected = f->Get<CharacterController3D>(e);
            FPVector3 position = f->Get<Transform3D>(e).Position;
            expected.Move(plain, e, *config, position, dir, f->DeltaTime(), nullptr);
            f->GetPointer<CharacterController3D>(e)->Move(*f, e, dir);
            ASSERT_EQ(f->Get<Transform3D>(e).Position, position) << "tick " << tick;
            ASSERT_EQ(f->Get<CharacterController3D>(e).Velocity, expected.Velocity) << "tick " << tick;
            ASSERT_EQ(f->Get<CharacterController3D>(e).Grounded, expected.Grounded) << "tick " << tick;
        }
    }
}

// A write through a pointer held since before a query, for each tracked type, seen by the next query
// of the tick and by the first of the next, whatever the entity was touched for before: the cache
// compares only the types touched in the tick, so each type's write must reach it.
TEST(PhysicsCache, AWriteThroughAHeldPointerOfAnyTrackedTypeIsSeenByTheNextQuery) {
    struct Case {
        const char* Name;
        void (*Write)(Frame& f, EntityRef e, Rng& rng);
    };
    const Case cases[] = {
        {"transform",
         [](Frame& f, EntityRef e, Rng& rng) {
             Transform3D* t = f.GetPointer<Transform3D>(e);
             ExpectLikeAFreshGather(f, "held transform");
             t->Position = V(rng.Next(-8, 8), 0, rng.Next(-8, 8));
         }},
        {"rotation",
         [](Frame& f, EntityRef e, Rng& rng) {
             Transform3D* t = f.GetPointer<Transform3D>(e);
             ExpectLikeAFreshGather(f, "held rotation");
             t->Rotation = YawDegrees(rng.Next(1, 89));
         }},
        {"collider shape",
         [](Frame& f, EntityRef e, Rng& rng) {
             PhysicsCollider3D* c = f.GetPointer<PhysicsCollider3D>(e);
             ExpectLikeAFreshGather(f, "held collider");
             c->SetShape(Shape3D::CreateBox(V(rng.Next(1, 4), 1, rng.Next(1, 4))));
         }},
        {"collider disabled",
         [](Frame& f, EntityRef e, Rng&) {
             PhysicsCollider3D* c = f.GetPointer<PhysicsCollider3D>(e);
             ExpectLikeAFreshGather(f, "held collider");
             c->SetEnabled(!c->Enabled());
         }},
        {"collider layer",
         [](Frame& f, EntityRef e, Rng&) {
             PhysicsCollider3D* c = f.GetPointer<PhysicsCollider3D>(e);
             ExpectLikeAFreshGather(f, "held collider");
             c->Layer = (c->Layer + 1) % 5;
         }},
        {"body status",
         [](Frame& f, EntityRef e, Rng&) {
             PhysicsBody3D* b = f.GetPointer<PhysicsBody3D>(e);
             ExpectLikeAFreshGather(f, "held body");
             b->Status = b->TakesPart() ? PhysicsBodyStatus::None : PhysicsBodyStatus::Active;
         }},
        {"body kinematic",
         [](Frame& f, EntityRef e, Rng&) {
             PhysicsBody3D* b = f.GetPointer<PhysicsBody3D>(e);
             ExpectLikeAFreshGather(f, "held body");
             b->IsKinematic = !b->IsKinematic;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PhysicsWorld world;
        auto f = world.Start();
        Rng rng{7};
        std::vector<EntityRef> props;
        for (int i = 0; i < 6; ++i) {
            const EntityRef e = f->Create();
            f->Add(e, Transform3D{V(i * 3 - 8, 0, i % 3 - 1), physics::IdentityQ()});
            PhysicsCollider3D collider;
            collider.SetShape(Shape3D::CreateSphere(F(1)));
            f->Add(e, collider);
            PhysicsBody3D body;
            body.Status = PhysicsBodyStatus::Active;
            f->Add(e, body);
            props.push_back(e);
        }
        for (int tick = 1; tick <= 6; ++tick) {
            f->SetNumber(tick);
            // Every prop is handed out for its transform first, as a filter over them would; then
            // one is written through a pointer of the case's type held across a query.
            for (EntityRef e : props)
                (void)f->GetPointer<Transform3D>(e);
            ExpectLikeAFreshGather(*f, "transforms handed out");
            const EntityRef e = props[static_cast<size_t>(tick % static_cast<int>(props.size()))];
            c.Write(*f, e, rng);
            ExpectLikeAFreshGather(*f, "written");
            // Written again after the tick's last query: the next tick's first query sees it.
            c.Write(*f, e, rng);
        }
    }
}

// Pointers released by game code: what was written through them after the last query is seen by the
// next one, in the same tick or the next; an entity handed out again after the release, even before
// that query, stays watched for writes through the new pointer across later queries.
TEST(PhysicsCache, WritesBeforeAReleaseAndThroughPointersTakenAfterItAreSeen) {
    PhysicsWorld world;
    auto f = world.Start();
    Rng rng{11};
    std::vector<EntityRef> props;
    for (int i = 0; i < 5; ++i) {
        const EntityRef e = f->Create();
        f->Add(e, Transform3D{V(i * 3 - 6, 0, 0), physics::IdentityQ()});
        PhysicsCollider3D collider;
        collider.SetShape(Shape3D::CreateSphere(F(1)));
        f->Add(e, collider);
        props.push_back(e);
    }
    auto move = [&](Transform3D* t) { t->Position = V(rng.Next(-8, 8), 0, rng.Next(-8, 8)); };
    for (int tick = 1; tick <= 8; ++tick) {
        f->SetNumber(tick);
        if (tick % 2 == 0) Physics3D::PointersReleased(*f);  // before the tick's first query
        const EntityRef a = props[static_cast<size_t>(tick % 5)];
        const EntityRef b = props[static_cast<size_t>((tick + 2) % 5)];
        // Written after a query, then released: the next query sees the write.
        Transform3D* held = f->GetPointer<Transform3D>(a);
        ExpectLikeAFreshGather(*f, "handed out " + std::to_string(tick));
        move(held);
        Physics3D::PointersReleased(*f);
        ExpectLikeAFreshGather(*f, "released " + std::to_string(tick));
        // Handed out again after a release: a write through the new pointer across queries is seen.
        Transform3D* again = f->GetPointer<Transform3D>(a);
        ExpectLikeAFreshGather(*f, "taken again " + std::to_string(tick));
        move(again);
        ExpectLikeAFreshGather(*f, "written again " + std::to_string(tick));
        // Taken before a release and again after it, before any query: still watched.
        (void)f->GetPointer<Transform3D>(b);
        Physics3D::PointersReleased(*f);
        Transform3D* retaken = f->GetPointer<Transform3D>(b);
        ExpectLikeAFreshGather(*f, "retaken " + std::to_string(tick));
        move(retaken);
        ExpectLikeAFreshGather(*f, "retaken written " + std::to_string(tick));
        // Written after the tick's last query and released: the next tick's first query sees it.
        move(retaken);
        Physics3D::PointersReleased(*f);
    }
}

// A release while a scene is held (a character move's callbacks) changes nothing: the held scene's
// queries gather afresh, and the cached scene still watches every pointer handed out.
TEST(PhysicsCache, AReleaseWhileASceneIsHeldLeavesTheWatchedEntities) {
    PhysicsWorld world;
    auto f = world.Start();
    const EntityRef e = f->Create();
    f->Add(e, Transform3D{V(0, 0, 0), physics::IdentityQ()});
    PhysicsCollider3D collider;
    collider.SetShape(Shape3D::CreateSphere(F(1)));
    f->Add(e, collider);
    f->SetNumber(1);
    Transform3D* held = f->GetPointer<Transform3D>(e);
    ExpectLikeAFreshGather(*f, "before");
    {
        const Physics3D::SceneLease lease(*f);
        Physics3D::PointersReleased(*f);
    }
    held->Position = V(5, 0, 5);
    ExpectLikeAFreshGather(*f, "after the lease");
    held->Position = V(-5, 0, 2);
    ExpectLikeAFreshGather(*f, "written again");
}

// Components removed and added again within a tick land in other pool slots: a suspect the cache
// found settled must look its components up again, or it would read the slot another entity took.
// Each case runs after every entity was handed out for its transform and queried, as in a tick.
TEST(PhysicsCache, ComponentsThatMoveToOtherSlotsInATickAreLookedUpAgain) {
    struct Case {
        const char* Name;
        void (*Change)(Frame& f, EntityRef a, EntityRef b);
    };
    const Case cases[] = {
        {"colliders swap slots",
         [](Frame& f, EntityRef a, EntityRef b) {
             PhysicsCollider3D big;
             big.SetShape(Shape3D::CreateBox(V(3, 1, 3)));
             PhysicsCollider3D small;
             small.SetShape(Shape3D::CreateSphere(F(1)));
             ASSERT_TRUE(f.Remove<PhysicsCollider3D>(a));
             ASSERT_TRUE(f.Remove<PhysicsCollider3D>(b));
             ASSERT_TRUE(f.Add(b, big));  // into a's old slot, the lowest free one
             ASSERT_TRUE(f.Add(a, small));
         }},
        {"transforms swap slots",
         [](Frame& f, EntityRef a, EntityRef b) {
             const Transform3D at = f.Get<Transform3D>(a);
             const Transform3D bt = f.Get<Transform3D>(b);
             ASSERT_TRUE(f.Remove<Transform3D>(a));
             ASSERT_TRUE(f.Remove<Transform3D>(b));
             ASSERT_TRUE(f.Add(b, Transform3D{V(5, 0, 5), bt.Rotation}));
             ASSERT_TRUE(f.Add(a, at));
         }},
        {"body gone and back",
         [](Frame& f, EntityRef a, EntityRef b) {
             ASSERT_TRUE(f.Remove<PhysicsBody3D>(a));
             PhysicsBody3D kinematic;
             kinematic.Status = PhysicsBodyStatus::Active;
             kinematic.IsKinematic = true;
             ASSERT_TRUE(f.Add(b, kinematic));
         }},
        {"entity destroyed, its index taken again",
         [](Frame& f, EntityRef a, EntityRef) {
             f.Destroy(a);
             f.CommitDestroys();
             const EntityRef again = f.Create();
             ASSERT_TRUE(f.Add(again, Transform3D{V(-4, 0, 4), physics::IdentityQ()}));
             PhysicsCollider3D collider;
             collider.SetShape(Shape3D::CreateBox(V(2, 2, 2)));
             ASSERT_TRUE(f.Add(again, collider));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PhysicsWorld world;
        auto f = world.Start();
        std::vector<EntityRef> props;
        for (int i = 0; i < 4; ++i) {
            const EntityRef e = f->Create();
            f->Add(e, Transform3D{V(i * 4 - 6, 0, 0), physics::IdentityQ()});
            PhysicsCollider3D collider;
            collider.SetShape(Shape3D::CreateSphere(F(1 + i)));
            f->Add(e, collider);
            if (i != 1) {
                PhysicsBody3D body;
                body.Status = PhysicsBodyStatus::Active;
                f->Add(e, body);
            }
            props.push_back(e);
        }
        f->SetNumber(1);
        ExpectLikeAFreshGather(*f, "placed");
        f->SetNumber(2);
        for (EntityRef e : props)
            (void)f->GetPointer<Transform3D>(e);
        ExpectLikeAFreshGather(*f, "transforms handed out");
        c.Change(*f, props[0], props[1]);
        ExpectLikeAFreshGather(*f, "changed");
        // Handed out for the transform once more, then moved: the pointers looked up again are used.
        for (EntityRef e : props)
            if (Transform3D* t = f->GetPointer<Transform3D>(e)) t->Position.Z = t->Position.Z + F(1);
        ExpectLikeAFreshGather(*f, "moved after the change");
    }
}

// Frames of one run that the cache does not hold take over a scene of another state, which must end
// as a fresh gather of the frame: states copied back and forth, more of them than the cache keeps,
// with colliders come, gone, moved, reshaped, disabled and given bodies in between.
TEST(PhysicsCache, AFrameTakingOverTheSceneOfAnotherStateAnswersLikeAFreshGather) {
    PhysicsWorld world;
    std::vector<std::unique_ptr<Frame>> states;
    states.push_back(world.Start());
    Frame& first = *states[0];
    for (int p = 0; p < 2; ++p)
        PhysicsWorld::Spawn(first, p, V(p * 3 - 3, 0, -3));
    Rng rng{41};
    for (int i = 0; i < 30; ++i) {
        const EntityRef e = first.Create();
        first.Add(e, Transform3D{V(rng.Next(-8, 8), 0, rng.Next(-8, 8)), physics::IdentityQ()});
        first.Add(e, RandomCollider(rng, world.Context->Compounds()));
    }
    ExpectLikeAFreshGather(first, "first");
    // Six states, each the one before changed a little.
    for (int s = 1; s < 6; ++s) {
        states.push_back(world.Context->CreateFrame());
        Frame& f = *states.back();
        f.CopyFrom(*states[static_cast<size_t>(s - 1)]);
        f.SetNumber(s);
        for (int change = 0; change < 6; ++change) {
            const EntityRef e = f.EntityAt(rng.Next(0, 40));
            if (!f.Exists(e)) continue;
            switch (rng.Next(0, 4)) {
                case 0:
                    if (Transform3D* t = f.GetPointer<Transform3D>(e)) t->Position = V(rng.Next(-8, 8), 0, 2);
                    break;
                case 1:
                    f.Remove<PhysicsCollider3D>(e);
                    break;
                case 2:
                    f.Set(e, RandomCollider(rng, world.Context->Compounds()));
                    break;
                case 3: {
                    PhysicsBody3D body;
                    body.Status = PhysicsBodyStatus::Active;
                    f.Set(e, body);
                    break;
                }
                default:
                    f.Destroy(e);
                    f.CommitDestroys();
                    break;
            }
        }
        ExpectLikeAFreshGather(f, "state " + std::to_string(s));
    }
    auto work = world.Context->CreateFrame();
    for (int round = 0; round < 24; ++round) {
        const auto from = static_cast<size_t>(rng.Next(0, static_cast<int>(states.size()) - 1));
        work->CopyFrom(*states[from]);
        ExpectLikeAFreshGather(*work, "round " + std::to_string(round) + " from " + std::to_string(from));
        // And a state queried again after others took the cache's scenes.
        ExpectLikeAFreshGather(*states[(from + 3) % states.size()], "round " + std::to_string(round));
    }
}

// The frame notes writes of tracked components only, each entity once, and forgets them on a copy.
TEST(PhysicsCache, TheFrameNotesWritesOfTrackedComponents) {
    PhysicsWorld world;
    auto f = world.Start();
    const EntityRef a = f->Create();
    const EntityRef b = f->Create();
    f->ClearTouched();
    f->Add(a, testing::Driven{0});  // not tracked
    (void)f->Get<Transform3D>(a);   // a copy hands out nothing
    EXPECT_TRUE(f->TouchedEntities().empty());
    f->Add(b, Transform3D{});
    (void)f->GetPointer<Transform3D>(b);
    f->Add(a, PhysicsCollider3D{});
    EXPECT_EQ(std::vector<int32_t>(f->TouchedEntities().begin(), f->TouchedEntities().end()),
              (std::vector<int32_t>{b.Index, a.Index}));
    // With the types touched: b's transform (added, then handed out), a's collider; a's untracked
    // component is not among them.
    EXPECT_EQ(f->TouchedTypes(b.Index), Frame::TypeBit(f->IdOf<Transform3D>()));
    EXPECT_EQ(f->TouchedTypes(a.Index), Frame::TypeBit(f->IdOf<PhysicsCollider3D>()));
    // Both had a tracked component added, which moves what a cache found.
    EXPECT_TRUE(f->TouchedLayout(a.Index));
    EXPECT_TRUE(f->TouchedLayout(b.Index));
    (void)f->GetPointer<PhysicsBody3D>(a);  // none to hand out
    (void)f->GetPointer<Transform3D>(a);    // none either
    EXPECT_EQ(f->TouchedTypes(a.Index), Frame::TypeBit(f->IdOf<PhysicsCollider3D>()));
    f->Add(a, PhysicsBody3D{});
    EXPECT_EQ(f->TouchedTypes(a.Index),
              Frame::TypeBit(f->IdOf<PhysicsCollider3D>()) | Frame::TypeBit(f->IdOf<PhysicsBody3D>()));
    EXPECT_EQ(f->TouchedEntities().size(), 2u);
    const uint64_t serial = f->StateSerial();
    auto copy = world.Context->CreateFrame();
    EXPECT_NE(copy->StateSerial(), serial);
    f->CopyFrom(*copy);
    EXPECT_NE(f->StateSerial(), serial);
    EXPECT_TRUE(f->TouchedEntities().empty());
    EXPECT_EQ(f->TouchedTypes(a.Index), 0u);
    EXPECT_FALSE(f->TouchedLayout(a.Index));
    EXPECT_EQ(f->EntityAt(b.Index), EntityRef{});

    // Handed out only, an entity's components stay where they were; a removal or a destruction
    // moves them.
    const EntityRef c = f->Create();
    const EntityRef d = f->Create();
    f->Add(c, Transform3D{});
    f->Add(d, PhysicsCollider3D{});
    f->ClearTouched();
    (void)f->GetPointer<Transform3D>(c);
    (void)f->GetPointer<PhysicsCollider3D>(d);
    EXPECT_EQ(f->TouchedEntities().size(), 2u);
    EXPECT_FALSE(f->TouchedLayout(c.Index));
    EXPECT_FALSE(f->TouchedLayout(d.Index));
    ASSERT_TRUE(f->Remove<Transform3D>(c));
    f->Destroy(d);
    f->CommitDestroys();
    EXPECT_TRUE(f->TouchedLayout(c.Index));
    EXPECT_TRUE(f->TouchedLayout(d.Index));
    f->ClearTouched();
    EXPECT_FALSE(f->TouchedLayout(c.Index));
}

}  // namespace
}  // namespace lockstep
