/*
 * Feeds hand-placed spheres and two statics through the contact pipeline one step at a time, with
 * no frame or simulation around it. FindContactPairs lists what touches now, DiffContacts compares
 * that list with the one kept from the previous step, and the resulting signals are turned into
 * text so that a test can state them as literals, in order. The kept pair list is what links one
 * step to the next, so the order of the Step calls in a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/lockstep/PhysicsContacts3D.h"
#include "tests/platform/lockstep/physics/PhysicsTestUtil.h"

namespace lockstep {
namespace {

using testing::F;
using testing::V;

// The version is fixed, so the same index in two steps means the same entity to the diff.
EntityRef Entity(int32_t index) {
    EntityRef e{};
    e.Index = index;
    e.Version = 1;
    return e;
}

// There is no default case, so a compiler with switch warnings can point at a signal added later;
// a value outside the enum comes out as "?".
std::string Name(ContactSignal3D s) {
    switch (s) {
        case ContactSignal3D::CollisionEnter:
            return "CollisionEnter";
        case ContactSignal3D::CollisionExit:
            return "CollisionExit";
        case ContactSignal3D::TriggerEnter:
            return "TriggerEnter";
        case ContactSignal3D::TriggerStay:
            return "TriggerStay";
        case ContactSignal3D::TriggerExit:
            return "TriggerExit";
    }
    return "?";
}

// "TriggerEnter 1<-s0": entity 1 hears static 0; "CollisionEnter 2<-3": entity 2 hears entity 3.
std::vector<std::string> Describe(const std::vector<ContactEvent3D>& events) {
    std::vector<std::string> out;
    for (const ContactEvent3D& e : events) {
        // A static has no entity to name, so its position in the list given to SetStatics is
        // printed instead, with an s to keep s1 apart from entity 1.
        std::string other =
            e.Info.IsStatic ? "s" + std::to_string(e.Info.StaticIndex) : std::to_string(e.Info.Other.Index);
        out.push_back(Name(e.Signal) + " " + std::to_string(e.Info.Entity.Index) + "<-" + other);
    }
    return out;
}

// The tests fill this by position, so reordering the fields would silently change what their
// literals mean. The defaults give a solid, enabled sphere on layer 0 with an active body.
struct Body {
    int32_t index;
    FPVector3 position;
    double radius;
    bool trigger = false;
    int layer = 0;
    PhysicsBodyStatus status = PhysicsBodyStatus::Active;
    bool enabled = true;
    int16_t tag = 0;
};

// A world of entity spheres over two statics: a floor (solid) and a water volume (trigger).
class ContactWorld {
public:
    ContactWorld() {
        StaticCollider3D floor;
        // Box sizes are half extents: 0.5 around y = -0.5 puts the top of the floor at y = 0,
        // where a sphere of radius 0.5 rests with its centre at y = 0.5.
        floor.Shape = Shape3D::CreateBox(V(20, 0.5, 20));
        floor.Position = V(0, -0.5, 0);
        StaticCollider3D water;
        // The water spans x 8 to 12, y 0 to 2 and z -2 to 2. Its tag 4 and layer 5 differ from the
        // values the test bodies use, so a mix-up of the two sides shows.
        water.Shape = Shape3D::CreateBox(V(2, 1, 2), physics::Zero3(), physics::IdentityQ(), 4);
        water.Position = V(10, 1, 0);
        water.IsTrigger = true;
        water.Layer = 5;
        // This order fixes the names in the expected texts: the floor is s0 and the water s1.
        m_statics = {floor, water};
        layers = PhysicsLayers::CreateDefault();
    }

    // One physics step: gathers the bodies, finds pairs, diffs them against the kept set.
    std::vector<std::string> Step(const std::vector<Body>& bodies) {
        // The scene is rebuilt from the arguments each time, so nothing but the kept pairs and the
        // layer table carries over from one step to the next.
        PhysicsScene3D scene;
        scene.SetStatics(m_statics);
        std::set<int32_t> alive;
        for (const Body& b : bodies) {
            PhysicsCollider3D c;
            // The radius goes to fixed point with 16 fraction bits: 0.5 * 65536 gives the raw
            // value 32768.
            c.SetShape(Shape3D::CreateSphere(physics::FromRaw(static_cast<int64_t>(b.radius * 65536)),
                                             physics::Zero3(), b.tag));
            c.IsTrigger = b.trigger;
            c.Layer = b.layer;
            c.SetEnabled(b.enabled);
            PhysicsBody3D body;
            body.Status = b.status;
            // A body is passed even when its status is None, so it is the status and not a missing
            // body that decides in these tests.
            scene.AddEntityCollider(Entity(b.index), c, b.position, physics::IdentityQ(), &body);
            alive.insert(b.index);
        }
        std::vector<ContactPair3D> now;
        FindContactPairs(scene, layers, now);
        std::vector<ContactEvent3D> events;
        // An entity left out of this step's list counts as destroyed, and the diff must not
        // address an exit to it. The lookup goes by index alone, which is enough with fixed
        // versions.
        DiffContacts(
            pairs, now, [&](EntityRef e) { return alive.count(e.Index) != 0; }, events);
        // Replaced only after the diff: done earlier, the new set would be compared with itself
        // and no enter or exit could appear.
        pairs = now;
        lastEvents = events;
        return Describe(events);
    }

    PhysicsLayers layers;
    std::vector<ContactPair3D> pairs;
    std::vector<ContactEvent3D> lastEvents;

private:
    std::vector<StaticCollider3D> m_statics;
};

using Events = std::vector<std::string>;

TEST(PhysicsContacts, TriggerEntersStaysAndExits) {
    ContactWorld w;
    // The radii add up to 1, so the distances 3, 0.8 and 1.2 used below mean apart, overlapping
    // and apart again. At y = 5 both are clear of the floor and the water.
    Body ball{1, V(0, 5, 0), 0.5, true, 0, PhysicsBodyStatus::Active, true, 2};
    Body player{2, V(3, 5, 0), 0.5, false, 1, PhysicsBodyStatus::Active, true, 7};
    EXPECT_EQ(w.Step({ball, player}), Events{});
    player.position = V(0.8, 5, 0);
    EXPECT_EQ(w.Step({ball, player}), (Events{"TriggerEnter 1<-2", "TriggerEnter 2<-1"}));
    // Event 1 is the one entity 2 hears, so its own tag is 7 and the other's is 2. The reference
    // points into lastEvents, which the next Step overwrites, so it must be read before that.
    const ContactEvent3D& heard = w.lastEvents[1];
    EXPECT_EQ(heard.Info.ShapeUserTag, 7);
    EXPECT_EQ(heard.Info.OtherShapeUserTag, 2);
    EXPECT_FALSE(heard.Info.IsStatic);
    EXPECT_EQ(w.Step({ball, player}), (Events{"TriggerStay 1<-2", "TriggerStay 2<-1"}));
    player.position = V(1.2, 5, 0);
    EXPECT_EQ(w.Step({ball, player}), (Events{"TriggerExit 1<-2", "TriggerExit 2<-1"}));
    EXPECT_EQ(w.Step({ball, player}), Events{});
}

TEST(PhysicsContacts, CollisionsEnterAndExitWithoutStay) {
    ContactWorld w;
    Body a{4, V(0, 0.5, 0), 0.5};  // resting on the floor
    Body b{9, V(5, 3, 0), 0.5};
    EXPECT_EQ(w.Step({a, b}), (Events{"CollisionEnter 4<-s0"}));
    // An unchanged solid contact is silent, unlike a trigger, which would report a stay here.
    EXPECT_EQ(w.Step({a, b}), Events{});
    b.position = V(0.9, 0.5, 0);
    // The 4-s0 contact is already in the kept set and says nothing. The new ones follow pair
    // order: 4-9, told to both sides, then 9-s0.
    EXPECT_EQ(w.Step({a, b}), (Events{"CollisionEnter 4<-9", "CollisionEnter 9<-4", "CollisionEnter 9<-s0"}));
    a.position = V(0, 3, 0);
    // For entity 4 the pair with the static sorts before the pair with entity 9, so the floor's
    // exit comes first.
    EXPECT_EQ(w.Step({a, b}), (Events{"CollisionExit 4<-s0", "CollisionExit 4<-9", "CollisionExit 9<-4"}));
}

TEST(PhysicsContacts, StaticTriggerReportsItsLayerAndTagToTheEntityOnly) {
    ContactWorld w;
    // The sphere's lowest point is at y = 0.5, so it touches the water and not the floor.
    Body p{3, V(10, 1, 0), 0.5, false, 1};
    EXPECT_EQ(w.Step({p}), (Events{"TriggerEnter 3<-s1"}));
    const ContactInfo3D& info = w.lastEvents[0].Info;
    EXPECT_TRUE(info.IsStatic);
    // A static has no entity, so this field keeps its default value.
    EXPECT_EQ(info.Other, EntityRef{});
    EXPECT_EQ(info.OtherLayer, 5);
    EXPECT_EQ(info.OtherShapeUserTag, 4);
}

TEST(PhysicsContacts, DisabledRemovedOrDestroyedCollidersEndTheirContacts) {
    ContactWorld w;
    Body a{1, V(0, 3, 0), 0.5, true};
    Body b{2, V(0.5, 3, 0), 0.5};
    Body c{3, V(-0.5, 3, 0), 0.5};
    // Three pairs, each heard by both sides. Bodies 2 and 3 are exactly 1 apart with radii adding
    // up to 1, so bare touching counts as contact.
    EXPECT_EQ(w.Step({a, b, c}).size(), 6u);
    a.enabled = false;
    // The disabled collider's entity still exists and hears its exits; the b-c collision goes on.
    EXPECT_EQ(w.Step({a, b, c}),
              (Events{"TriggerExit 1<-2", "TriggerExit 2<-1", "TriggerExit 1<-3", "TriggerExit 3<-1"}));
    ContactWorld w2;
    a.enabled = true;
    w2.Step({a, b});
    a.enabled = false;
    EXPECT_EQ(w2.Step({a, b}), (Events{"TriggerExit 1<-2", "TriggerExit 2<-1"}));
    a.enabled = true;
    // The pair left the kept set while the collider was off, so its return is a new enter and not
    // a stay.
    EXPECT_EQ(w2.Step({a, b}), (Events{"TriggerEnter 1<-2", "TriggerEnter 2<-1"}));
    // Entity 2 destroyed: only the survivor hears the exit.
    EXPECT_EQ(w2.Step({a}), (Events{"TriggerExit 1<-2"}));
    // A body whose status turns None stops raising contacts with the map.
    ContactWorld w3;
    Body resting{5, V(0, 0.4, 0), 0.5};
    EXPECT_EQ(w3.Step({resting}), (Events{"CollisionEnter 5<-s0"}));
    resting.status = PhysicsBodyStatus::None;
    EXPECT_EQ(w3.Step({resting}), (Events{"CollisionExit 5<-s0"}));
}

TEST(PhysicsContacts, PairsNeedAnActiveBodyAndMeetingLayers) {
    ContactWorld w;
    // The two spheres overlap, 0.5 apart with radii adding up to 2, so the missing active body is
    // what keeps the first step empty.
    Body marker{1, V(0, 3, 0), 1, true, 0, PhysicsBodyStatus::None};
    Body other{2, V(0, 3.5, 0), 1, false, 0, PhysicsBodyStatus::None};
    EXPECT_EQ(w.Step({marker, other}), Events{});
    other.status = PhysicsBodyStatus::Asleep;  // asleep still takes part
    EXPECT_EQ(w.Step({marker, other}), (Events{"TriggerEnter 1<-2", "TriggerEnter 2<-1"}));
    // The bodies have not moved: a pair that the layer table stops allowing ends like one that
    // separated.
    w.layers.SetLayersCollide(0, 0, false);
    EXPECT_EQ(w.Step({marker, other}), (Events{"TriggerExit 1<-2", "TriggerExit 2<-1"}));
}

// The pairs come out in pair order whatever order the scene lists its entities in: a scene in index
// order hands them over as found, one in any other order has them sorted.
TEST(PhysicsContacts, PairsComeOutInPairOrderWhateverTheSceneOrder) {
    const std::vector<Body> bodies = {
        {1, V(0, 0.5, 0), 1},                                      // on the floor, touching 2
        {2, V(1, 0.5, 0), 1},                                      // on the floor
        {3, V(10, 1, 0), 0.5, false, 0, PhysicsBodyStatus::None},  // in the water, without a body
        {4, V(10.5, 1, 0), 0.5},                                   // in the water, touching 3
        {6, V(0.5, 1.2, 0), 0.5, true},                            // a trigger over 1 and 2
    };
    std::vector<Body> reversed(bodies.rbegin(), bodies.rend());
    std::vector<Body> shuffled = {bodies[3], bodies[0], bodies[4], bodies[2], bodies[1]};
    ContactWorld inOrder;
    inOrder.Step(bodies);
    // Makes sure there is enough to sort; an empty or tiny list would pass the checks below
    // whatever the order.
    ASSERT_GE(inOrder.pairs.size(), 6u);
    // The search looks for neighbours that are not strictly ascending, so it catches a duplicate
    // pair as well as a wrong order.
    EXPECT_TRUE(std::adjacent_find(inOrder.pairs.begin(), inOrder.pairs.end(),
                                   [](const ContactPair3D& a, const ContactPair3D& b) {
                                       return !ContactPairLess(a, b);
                                   }) == inOrder.pairs.end());
    for (const std::vector<Body>* order : {&reversed, &shuffled}) {
        ContactWorld other;
        other.Step(*order);
        ASSERT_EQ(other.pairs.size(), inOrder.pairs.size());
        for (size_t i = 0; i < inOrder.pairs.size(); ++i) {
            const ContactPair3D& a = inOrder.pairs[i];
            const ContactPair3D& b = other.pairs[i];
            // Tags and layers are compared beside the pair itself, because a pair found from its
            // other side could carry them swapped.
            EXPECT_TRUE(SameContactPair(a, b)) << "pair " << i;
            EXPECT_EQ(a.TagA, b.TagA);
            EXPECT_EQ(a.TagB, b.TagB);
            EXPECT_EQ(a.LayerA, b.LayerA);
            EXPECT_EQ(a.LayerB, b.LayerB);
            EXPECT_EQ(a.IsTrigger, b.IsTrigger);
        }
    }
}

TEST(PhysicsContacts, ACopiedContactSetReplaysTheSameSignals) {
    // What a rollback does: the frame, with its contact set, returns to an earlier tick and the
    // same ticks are simulated again.
    ContactWorld w;
    Body p{2, V(6, 1, 0), 0.5};
    std::vector<Events> first;
    std::vector<ContactPair3D> saved;
    for (int tick = 0; tick < 8; ++tick) {
        // Taken before tick 3 is stepped, so it holds the contacts as tick 2 left them.
        if (tick == 3) saved = w.pairs;
        p.position = V(6 + tick, 1, 0);
        first.push_back(w.Step({p}));
    }
    // Without this the replay would start from the empty set left by tick 7, and tick 3 would
    // report an enter where the first run had a stay.
    w.pairs = saved;
    for (int tick = 3; tick < 8; ++tick) {
        p.position = V(6 + tick, 1, 0);
        EXPECT_EQ(w.Step({p}), first[static_cast<size_t>(tick)]) << "tick " << tick;
    }
    // The walk through the water: enter at x = 7.5 (tick 2), stays, leaves after x = 12.5.
    EXPECT_EQ(first[2], (Events{"TriggerEnter 2<-s1"}));
    EXPECT_EQ(first[3], (Events{"TriggerStay 2<-s1"}));
    EXPECT_EQ(first[7], (Events{"TriggerExit 2<-s1"}));
}

TEST(PhysicsContacts, TurningIntoATriggerEndsTheCollisionAndEntersTheTrigger) {
    ContactWorld w;
    Body a{1, V(0, 3, 0), 0.5};
    Body b{2, V(0.5, 3, 0), 0.5};
    w.Step({a, b});
    // The same two entities still touch, but the kind of contact changed, so the diff ends the old
    // one and starts a new one, exits first.
    a.trigger = true;
    EXPECT_EQ(w.Step({a, b}),
              (Events{"CollisionExit 1<-2", "CollisionExit 2<-1", "TriggerEnter 1<-2", "TriggerEnter 2<-1"}));
}

}  // namespace
}  // namespace lockstep
