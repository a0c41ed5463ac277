// The state of several clients in one process: each set of slots keeps its own parts' state, the
// names the parts call read the current set, and a set ends its parts the last made first.

#include "client/foundation/ClientSlots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/foundation/MonoSingleton.h"
#include "client/foundation/Singleton.h"
#include "platform/engine/HeadlessDriver.h"

namespace client {
namespace {

struct Counter {
    int Value = 0;
};

// The destructors below write through this pointer, so it must point to a live vector whenever a
// First or Second ends.
std::vector<std::string>* g_ended = nullptr;

// Parts whose ends are recorded; the second reaches the first as it goes.
struct First {
    ~First() { g_ended->push_back("first"); }
};
// Reaching First through CurrentSlot creates it again if it has already ended, so the set being
// cleared must also be the current one.
struct Second {
    ~Second() {
        g_ended->push_back("second");
        (void)CurrentSlot<First>();
    }
};

// The base class serves as the default source: its own Name is what a client reads when nothing is
// installed.
class Sound {
public:
    virtual ~Sound() = default;
    [[nodiscard]] virtual std::string Name() const { return "silence"; }
};
class Music final : public Sound {
public:
    [[nodiscard]] std::string Name() const override { return "music"; }
};

class Account {
public:
    int Gold = 0;
};

class Lobby : public MonoSingleton<Lobby> {};

// TearDown runs before the members are destroyed, so neither set is still current when it goes
// away.
struct ClientSlotsTest : ::testing::Test {
    void TearDown() override { ClientSlots::MakeCurrent(nullptr); }
    ClientSlots a, b;
};

TEST_F(ClientSlotsTest, EachClientReadsItsOwnStateAndNoneReadsTheProcesssOwn) {
    ClientSlots::MakeCurrent(&a);
    CurrentSlot<Counter>().Value = 1;
    Singleton<Account>::Instance()->Gold = 10;
    ClientSlots::MakeCurrent(&b);
    EXPECT_EQ(CurrentSlot<Counter>().Value, 0);
    // Instance_noneCreate looks without creating. It must find nothing here, although the other
    // client already has an Account.
    EXPECT_EQ(Singleton<Account>::Instance_noneCreate(), nullptr);
    CurrentSlot<Counter>().Value = 2;
    Singleton<Account>::Instance()->Gold = 20;
    ClientSlots::MakeCurrent(nullptr);
    // With no set made current, Current still returns one stable set, which is neither of the two
    // clients'.
    EXPECT_EQ(&ClientSlots::Current(), &ClientSlots::Current());
    EXPECT_NE(&ClientSlots::Current(), &a);
    EXPECT_NE(&ClientSlots::Current(), &b);

    // Get reads a set directly, whether or not it is the current one.
    EXPECT_EQ(a.Get<Counter>().Value, 1);
    EXPECT_EQ(b.Get<Counter>().Value, 2);
    ClientSlots::MakeCurrent(&a);
    EXPECT_EQ(Singleton<Account>::Instance()->Gold, 10);
    ClientSlots::MakeCurrent(&b);
    EXPECT_EQ(Singleton<Account>::Instance()->Gold, 20);
}

TEST_F(ClientSlotsTest, TheEndGoesLastMadeFirstAndTakesWhatADestructorMadeAgain) {
    std::vector<std::string> ended;
    g_ended = &ended;
    ClientSlots::MakeCurrent(&a);
    (void)a.Get<First>();
    (void)a.Get<Second>();
    a.Clear();
    // Second goes first and finds First still alive, so nothing is made again and each name
    // appears once.
    EXPECT_EQ(ended, (std::vector<std::string>{"second", "first"}));
    ended.clear();
    (void)a.Get<Second>();
    (void)a.Get<First>();
    // First was made last and ends first. Second then ends and makes First again, so Clear has to
    // go on until the set is empty.
    a.Clear();
    // The second part's end made the first again; that one went too.
    EXPECT_EQ(ended, (std::vector<std::string>{"first", "second", "first"}));
    ended.clear();
    a.Clear();
    EXPECT_TRUE(ended.empty()) << "nothing is left to end";
    g_ended = nullptr;
}

TEST_F(ClientSlotsTest, AnInstalledSourceIsTheClientsOwnAndNullPutsTheDefaultBack) {
    using Installed = InstalledSource<Sound>;
    // The source lives on the stack, so the slot must not own it, and it is uninstalled before the
    // test ends.
    Music music;
    ClientSlots::MakeCurrent(&a);
    Installed::Set(&music);
    EXPECT_EQ(Installed::Get().Name(), "music");
    ClientSlots::MakeCurrent(&b);
    EXPECT_EQ(Installed::Get().Name(), "silence");
    ClientSlots::MakeCurrent(&a);
    Installed::Set(nullptr);
    EXPECT_EQ(Installed::Get().Name(), "silence");
}

// The slots and the world are switched separately, so each change of client needs both calls.
// Otherwise the singleton of one client would be sought in the other's world.
TEST_F(ClientSlotsTest, ASceneSingletonIsFoundInItsOwnClientsWorld) {
    engine::HeadlessDriver first, second;
    ClientSlots::MakeCurrent(&a);
    engine::World::MakeCurrent(&first.GetWorld());
    Lobby* inFirst = Lobby::Instance();
    ClientSlots::MakeCurrent(&b);
    engine::World::MakeCurrent(&second.GetWorld());
    Lobby* inSecond = Lobby::Instance();
    EXPECT_NE(inFirst, inSecond);
    EXPECT_EQ(second.GetWorld().FindObjectOfType<Lobby>(), inSecond);
    ClientSlots::MakeCurrent(&a);
    engine::World::MakeCurrent(&first.GetWorld());
    EXPECT_EQ(Lobby::Instance(), inFirst);
    EXPECT_EQ(first.GetWorld().FindObjectOfType<Lobby>(), inFirst);
}

}  // namespace
}  // namespace client
