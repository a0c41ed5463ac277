/*
 * Drives small pipelines of test systems through a lockstep Frame and checks what they observe:
 * start-up, updates, enable and disable hooks, component and map signals, player input, commands,
 * events and log formatting. The fixture's recording systems append "name:what" lines to one
 * shared journal, so a single vector comparison proves both which systems ran and in what order.
 * Each frame comes from a context that holds the systems, and InitializeRun comes before the first
 * Simulate. Tests that need other systems build their own context and follow the same steps.
 */
#include <gtest/gtest.h>

#include "platform/lockstep/Frame.h"
#include "tests/platform/lockstep/TestWorld.h"

namespace lockstep {
namespace {

using test::Health;
using test::Position;

// Records what happens to it into a shared journal.
class Recorder : public SystemMainThread,
                 public ISignalOnComponentRemoved<Position>,
                 public ISignalOnComponentAdded<Position>,
                 public ISignalOnMapChanged {
public:
    // The journal is borrowed and must outlive the system. With startEnabled false the system
    // still gets OnInit, but no updates or signals until it is enabled.
    Recorder(std::string name, std::vector<std::string>* journal, bool startEnabled = true)
        : SystemMainThread(std::move(name), startEnabled), m_journal(journal) {}
    void OnInit(Frame&) override { Note("init"); }
    void OnEnabled(Frame&) override { Note("enabled"); }
    void OnDisabled(Frame&) override { Note("disabled"); }
    void Update(Frame&) override { Note("update"); }
    void OnAdded(Frame&, EntityRef e, Position*) override { Note("added " + std::to_string(e.Index)); }
    void OnRemoved(Frame& f, EntityRef e, Position* p) override {
        // The component and the entity are still readable while the signal runs.
        Note("removed " + std::to_string(e.Index) + " x=" + std::to_string(p->Value.X.AsInt()) +
             (f.Exists(e) ? " alive" : " gone"));
    }
    void OnMapChanged(Frame& f, AssetRef previous) override {
        Note("map " + std::to_string(previous.Id) + "->" + std::to_string(f.Map().Id));
    }

private:
    void Note(const std::string& what) { m_journal->push_back(Name() + ":" + what); }
    std::vector<std::string>* m_journal;
};

// Fails in both the update and the map signal, so the tests can show that an exception in one
// system does not keep the call from the systems behind it. OnInit is not overridden, so start-up
// passes without a failure.
class Thrower : public SystemMainThread, public ISignalOnMapChanged {
public:
    Thrower() : SystemMainThread("thrower") {}
    void Update(Frame&) override { throw std::runtime_error("boom"); }
    void OnMapChanged(Frame&, AssetRef) override { throw std::runtime_error("boom"); }
};

// The pipeline is first, thrower, group with child inside, off. Runtime indices count depth first,
// parent before children, which gives 0, 1, 2, 3 and 4.
class SystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Filled with push_back because an initializer list copies its elements and a unique_ptr
        // cannot be copied. The children must be complete before the group is built, as the vector
        // is moved into it.
        std::vector<std::unique_ptr<SystemBase>> children;
        children.push_back(std::make_unique<Recorder>("child", &journal));
        std::vector<std::unique_ptr<SystemBase>> roots;
        roots.push_back(std::make_unique<Recorder>("first", &journal));
        roots.push_back(std::make_unique<Thrower>());
        roots.push_back(std::make_unique<SystemGroup>("group", std::move(children)));
        roots.push_back(std::make_unique<Recorder>("off", &journal, false));
        ctx = test::MakeContext(std::move(roots));
        f = ctx->CreateFrame();
        f->InitializeRun();
    }
    // Finds nested systems too, since All() also lists the children of groups. Returns null when
    // no name matches.
    SystemBase* Named(const std::string& name) {
        for (SystemBase* s : ctx->Systems().All()) {
            if (s->Name() == name) return s;
        }
        return nullptr;
    }
    // Members are destroyed in reverse order: the frame, then the context with its systems, then
    // the journal. Keep this order, because the systems point at the journal and the frame was
    // made by the context.
    std::vector<std::string> journal;
    std::unique_ptr<FrameContext> ctx;
    std::unique_ptr<Frame> f;
};

TEST_F(SystemsTest, InitRunsOnceForEverySystemAndUpdateOnlyForEnabledOnesInOrder) {
    // OnInit reaches the child through its group and also reaches "off", which starts disabled.
    // Starting enabled does not count as a change, so no "enabled" line appears.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:init", "child:init", "off:init"}));
    EXPECT_TRUE(f->IsVerified());
    // Raw units are 1/65536, so 1092 is about 0.01666, which is 1/60 rounded down.
    EXPECT_EQ(f->DeltaTime().RawValue, 1092);
    journal.clear();
    TickInput tick{1, {}};
    f->Simulate(tick);  // the thrower's failure is logged and the tick goes on
    EXPECT_EQ(journal, (std::vector<std::string>{"first:update", "child:update"}));
    EXPECT_EQ(f->Number(), 1);
}

TEST_F(SystemsTest, EnableBitsAndHooksFollowTheHierarchy) {
    SystemBase* group = Named("group");
    SystemBase* child = Named("child");
    EXPECT_EQ(group->RuntimeIndex(), 2);
    EXPECT_EQ(child->RuntimeIndex(), 3);
    EXPECT_EQ(child->Parent(), group);
    journal.clear();
    // Disabling the group leaves the child's own bit set and calls no hook on the child; the
    // journal is still empty at the check below.
    f->SystemDisable(group);
    EXPECT_FALSE(f->SystemIsEnabledInHierarchy(child));
    EXPECT_TRUE(f->SystemIsEnabledSelf(child));
    f->SystemDisable(child);  // parent disabled: bit cleared, no hook
    f->SystemEnable(child);   // same
    f->SystemEnable(child);   // already set: nothing
    EXPECT_TRUE(journal.empty());
    // Here the state does change in the hierarchy, so the hook runs, but the repeated call adds no
    // second line.
    f->SystemEnable(Named("off"));
    f->SystemEnable(Named("off"));
    f->SystemDisable(Named("first"));
    f->SystemDisable(Named("first"));
    EXPECT_EQ(journal, (std::vector<std::string>{"off:enabled", "first:disabled"}));
    journal.clear();
    // "first" is now disabled and "child" sits under a disabled group. The thrower, still enabled,
    // fails again before "off" gets its update.
    f->Simulate(TickInput{1, {}});
    EXPECT_EQ(journal, (std::vector<std::string>{"off:update"}));
    EXPECT_EQ(f->FindSystem<Thrower>(), Named("thrower"));
    // A type that is not in the pipeline: the lookup gives null, and the typed calls accept that
    // instead of failing.
    struct Missing : SystemMainThread {
        Missing() : SystemMainThread("missing") {}
    };
    EXPECT_EQ(f->FindSystem<Missing>(), nullptr);
    EXPECT_FALSE(f->SystemIsEnabledSelf<Missing>());
    f->SystemEnable<Missing>();  // does nothing
}

TEST_F(SystemsTest, ComponentSignalsGoToEnabledSystemsInPipelineOrder) {
    // With the group off and "off" not enabled, "first" is the one recorder left to receive
    // signals.
    f->SystemDisable(Named("group"));
    journal.clear();
    EntityRef a = f->Create();
    EntityRef b = f->Create();
    f->Add<Position>(a, {{FP::_1, FP::Zero, FP::Zero}});
    f->Add<Position>(b, {{FP::_2, FP::Zero, FP::Zero}});
    // Destroy only queues the entity. The journal checked next holds the two additions and no
    // removal.
    f->Destroy(b);
    f->Destroy(a);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:added 0", "first:added 1"}));
    journal.clear();
    f->CommitDestroys();  // in destroy order, each while the entity still exists
    EXPECT_EQ(journal, (std::vector<std::string>{"first:removed 1 x=2 alive", "first:removed 0 x=1 alive"}));
}

TEST(DestroyTest, AComponentAddedBackByARemovedHandlerDoesNotOutliveItsEntity) {
    // Position has a lower type id than Health, so it was already removed when Health goes.
    struct Stubborn : SystemSignalsOnly, ISignalOnComponentRemoved<Health> {
        Stubborn() : SystemSignalsOnly("stubborn") {}
        // Runs in the middle of the entity's removal, after the pass over Position, so a single
        // pass over the component types would leave this new Position behind.
        void OnRemoved(Frame& f, EntityRef e, Health*) override { f.Add<Position>(e, {}); }
    };
    std::vector<std::unique_ptr<SystemBase>> roots;
    roots.push_back(std::make_unique<Stubborn>());
    auto ctx = test::MakeContext(std::move(roots));
    auto f = ctx->CreateFrame();
    f->InitializeRun();
    EntityRef e = f->Create();
    f->Add<Position>(e, {});
    f->Add<Health>(e, {});
    f->Destroy(e);
    f->CommitDestroys();
    EXPECT_FALSE(f->Exists(e));
    EXPECT_EQ(f->ComponentCount<Position>(), 0);
    // The freed index is handed out again, so a Position left in the old slot would show up on
    // this new entity.
    EntityRef next = f->Create();
    EXPECT_EQ(next.Index, e.Index);
    EXPECT_FALSE(f->Has<Position>(next));
}

// The run starts with map id 0, so the first call is a change and the second is not. The thrower
// fails between "first" and "child", yet "child" still gets its signal.
TEST_F(SystemsTest, MapChangeSignalsOnlyOnAChange) {
    journal.clear();
    f->SetMap(AssetRef{5});
    f->SetMap(AssetRef{5});
    EXPECT_EQ(journal, (std::vector<std::string>{"first:map 0->5", "child:map 0->5"}));
}

TEST_F(SystemsTest, InputGoesIntoTheGlobalsAndNotPresentSlotsReadZero) {
    TickInput tick{3, std::vector<PlayerTickInput>(3)};
    // The bytes all differ, so the probe can tell byte order: little-endian storage puts 0x08 in
    // byte 0 and 0x01 in byte 7. Player 1 sends 0xFFFF but is marked not present, so its slot must
    // read 0.
    tick.Players[0] = {0x0102030405060708ULL, InputFlags::Repeatable, {}};
    tick.Players[1] = {0xFFFFULL, InputFlags::PlayerNotPresent, {}};
    tick.Players[2] = {0x42ULL, 0, {1, 2}};
    struct Probe : SystemMainThread {
        Probe() : SystemMainThread("probe") {}
        void Update(Frame& fr) override {
            auto* slots = static_cast<uint8_t*>(fr.PlayerInputSlot(0));
            Slot0 = slots[0];
            Slot0High = slots[7];
            Slot1 = *static_cast<uint64_t*>(fr.PlayerInputSlot(1));
            Flags0 = fr.GetPlayerInputFlags(0);
            Payload2 = fr.GetRawPlayerPayload(2).size();
            Outside = fr.PlayerInputSlot(48) == nullptr && fr.PlayerInputSlot(-1) == nullptr;
            Command2 = fr.GetPlayerCommand(2) != nullptr;  // no command flag
        }
        // Slot1 starts at 1 and Command2 at true, so the 0 and false expected below prove that
        // Update ran and stored them. The values are copied here because the flags read 0 once the
        // tick is over.
        uint8_t Slot0 = 0, Slot0High = 0, Flags0 = 0;
        uint64_t Slot1 = 1;
        size_t Payload2 = 0;
        bool Outside = false, Command2 = true;
    };
    std::vector<std::unique_ptr<SystemBase>> roots;
    roots.push_back(std::make_unique<Probe>());
    auto c = test::MakeContext(std::move(roots));
    auto fr = c->CreateFrame();
    fr->InitializeRun();
    fr->Simulate(tick);
    auto* probe = c->Systems().Find<Probe>();
    EXPECT_EQ(probe->Slot0, 0x08);
    EXPECT_EQ(probe->Slot0High, 0x01);
    EXPECT_EQ(probe->Slot1, 0u);
    EXPECT_EQ(probe->Flags0, InputFlags::Repeatable);
    EXPECT_EQ(probe->Payload2, 2u);
    EXPECT_TRUE(probe->Outside);
    EXPECT_FALSE(probe->Command2);
    EXPECT_EQ(fr->GetPlayerInputFlags(0), 0);  // outside a tick
}

// One Serialize serves both encoding and decoding, so the order of its calls is the byte layout:
// Height, then Who.
struct Jump : DeterministicCommand {
    int32_t Height = 0;
    std::string Who;
    void Serialize(BitStream& s) override {
        s.Serialize(Height);
        s.Serialize(Who);
    }
};
struct Wave : DeterministicCommand {
    void Serialize(BitStream&) override {}
};

TEST(CommandRegistryTest, NumbersByRegistrationAndDropsBadBodies) {
    CommandRegistry reg;
    EXPECT_EQ(reg.Register<Wave>(), 0);
    EXPECT_EQ(reg.Register<Jump>(), 1);
    // Registering a type again returns the number it already has and uses up no new one.
    EXPECT_EQ(reg.Register<Wave>(), 0);
    Jump j;
    j.Height = -7;
    j.Who = "me";
    auto bytes = reg.Encode(j);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 1);  // 16-bit number first, little-endian
    EXPECT_EQ(bytes[1], 0);
    auto decoded = reg.Decode(bytes);
    auto* dj = dynamic_cast<Jump*>(decoded.get());
    ASSERT_NE(dj, nullptr);
    EXPECT_EQ(dj->Height, -7);
    EXPECT_EQ(dj->Who, "me");

    // Without a number there is nothing to write at the front, so Encode reports failure as an
    // empty result.
    struct Unregistered : DeterministicCommand {
        void Serialize(BitStream&) override {}
    } u;
    EXPECT_TRUE(reg.Encode(u).empty());
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                                    // empty
        {9, 0},                                                // unknown number
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),  // truncated
    };
    for (const auto& b : bad)
        EXPECT_EQ(reg.Decode(b), nullptr);
    // A complete body followed by one extra byte is refused too: decoding must use up the input
    // exactly.
    auto trailing = bytes;
    trailing.push_back(0);
    EXPECT_EQ(reg.Decode(trailing), nullptr);
}

TEST(FrameCommandTest, CommandIsDecodedOncePerSlotAndTick) {
    struct Reader : SystemMainThread {
        Reader() : SystemMainThread("reader") {}
        void Update(Frame& fr) override {
            First = fr.GetPlayerCommand(1);
            Second = fr.GetPlayerCommand(1);
            None = fr.GetPlayerCommand(0);
            auto* jump = dynamic_cast<Jump*>(First);
            // Three outcomes stay apart: 0 means Update did not run, -1 means no Jump was found,
            // and 3 means the command was decoded.
            Height = jump ? jump->Height : -1;
        }
        int32_t Height = 0;
        DeterministicCommand* First = nullptr;
        DeterministicCommand* Second = nullptr;
        DeterministicCommand* None = nullptr;
    };
    std::vector<std::unique_ptr<SystemBase>> roots;
    roots.push_back(std::make_unique<Reader>());
    auto ctx = test::MakeContext(std::move(roots));
    // Registration has to precede the Encode call below, which yields no bytes for an unknown
    // type.
    ctx->Commands().Register<Jump>();
    Jump j;
    j.Height = 3;
    TickInput tick{1, std::vector<PlayerTickInput>(2)};
    tick.Players[1] = {0, InputFlags::Command, ctx->Commands().Encode(j)};
    auto f = ctx->CreateFrame();
    f->InitializeRun();
    f->Simulate(tick);
    auto* r = ctx->Systems().Find<Reader>();  // the command pointers live only during the tick
    ASSERT_NE(r->First, nullptr);
    // Compares the addresses without following them. Equal pointers show that the second request
    // reused the first decoded object.
    EXPECT_EQ(r->First, r->Second);
    EXPECT_EQ(r->Height, 3);
    EXPECT_EQ(r->None, nullptr);
}

struct Boom : EventBase {
    int32_t Power = 0;
    int32_t ID() const override { return 3; }
};
struct Fizz : EventBase {
    int32_t ID() const override { return 4; }
};

TEST(EventsTest, RaisedOnlyOnVerifiedFramesAndDispatchedOnceInOrder) {
    auto ctx = test::MakeContext();
    auto f = ctx->CreateFrame();
    f->SetVerified(false);
    // Callers must expect null on an unverified frame. The calls further down follow the pointer
    // directly because the frame is verified by then.
    EXPECT_EQ(f->RaiseEvent<Boom>(), nullptr);
    EXPECT_TRUE(ctx->Events().Raised().empty());

    EventDispatcher dispatcher;
    std::vector<std::string> got;
    // Its address is the key for both subscriptions, and Unsubscribe takes the same address; the
    // value is not used.
    int listener = 0;
    dispatcher.Subscribe<Boom>(&listener, [&](const Boom& b) {
        got.push_back("boom " + std::to_string(b.Tick) + " " + std::to_string(b.Power));
    });
    dispatcher.Subscribe<Fizz>(&listener,
                               [&](const Fizz& z) { got.push_back("fizz " + std::to_string(z.Tick)); });

    f->SetVerified(true);
    // An event takes its Tick from the frame number at the time it is raised.
    f->SetNumber(5);
    f->RaiseEvent<Boom>()->Power = 1;
    f->RaiseEvent<Fizz>();
    f->RaiseEvent<Boom>()->Power = 2;
    dispatcher.Dispatch(ctx->Events());
    EXPECT_EQ(got, (std::vector<std::string>{"boom 5 1", "fizz 5", "boom 5 2"}));
    EXPECT_EQ(dispatcher.HighWaterMark(), 5);

    // A replay of tick 5 is dropped; tick 6 goes through with a recycled, reset event object.
    got.clear();
    f->RaiseEvent<Boom>()->Power = 9;
    f->SetNumber(6);
    Boom* b = f->RaiseEvent<Boom>();
    EXPECT_EQ(b->Power, 0);
    dispatcher.Dispatch(ctx->Events());
    EXPECT_EQ(got, (std::vector<std::string>{"boom 6 0"}));

    dispatcher.Unsubscribe(&listener);
    // Tick 7 lies above the high-water mark, so an empty result can only come from the
    // unsubscription.
    f->SetNumber(7);
    f->RaiseEvent<Boom>();
    got.clear();
    dispatcher.Dispatch(ctx->Events());
    EXPECT_TRUE(got.empty());
}

TEST(LogTest, FormatsPositionalArgumentsAndReachesTheSink) {
    // There is no third argument, so {2} stays in the text as written. The next case shows the
    // same for {x} and {}.
    EXPECT_EQ(Log::Format("{1}-{0}-{2}", {"a", "b"}), "b-a-{2}");
    EXPECT_EQ(Log::Format("{x} {} {0}", {"v"}), "{x} {} v");
    std::vector<std::string> lines;
    // The sink is global and this one refers to a local vector, so it must be taken out again
    // before the test ends.
    Log::SetSink([&](LogLevel level, std::string_view text) {
        lines.push_back((level == LogLevel::Error ? "E " : "? ") + std::string(text));
    });
    Log::Error("SetState : {0} {1}", 4, true);
    Log::SetSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"E SetState : 4 True"}));
}

}  // namespace
}  // namespace lockstep
