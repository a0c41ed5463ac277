// Two clients in one process: each context has its own stores, registry, game-server facade and sets
// of services, hooks and seams, and the parts' facades read whichever context is current.

#include "client/context/ClientContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/flow/ClientManager.h"
#include "client/flow/RoundManager.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "tests/platform/engine/TempDir.h"

namespace client {
namespace {

using Osvek::NetworkCommon::CNetworkManager;

// Counts the calls that reach it, which tells a test whether the services it was registered with
// were the ones in use.
class RecordingAudio final : public IMatchAudio {
public:
    void StopBGM() override { ++stops; }
    int stops = 0;
};

// Gives the same ticks on each call, so the value read back shows which client's clock answered.
class FixedTime final : public IServerTimeSource {
public:
    explicit FixedTime(std::int64_t ticks) : m_Ticks(ticks) {}
    engine::DateTime ServerTime() const override { return engine::DateTime{m_Ticks}; }

private:
    std::int64_t m_Ticks;
};

// Records which context and slots were current when its object went.
class EndProbe final : public engine::Behaviour {
public:
    // Both pointers must be set before the object is destroyed, as they are written through
    // without a check.
    void OnDestroy() override {
        *context = ClientContext::Current();
        *slots = &ClientSlots::Current();
    }
    // These point at variables of the test, which must outlive the probe's object.
    ClientContext** context = nullptr;
    ClientSlots** slots = nullptr;
};

// A counter kept per client through the slots. It starts at 0 when a slot is first used.
struct Tally {
    int Value = 0;
};

// Both clients exist side by side for the whole test unless it resets one. Neither is current by
// choice: a test that depends on it calls MakeCurrent.
struct TwoClients : ::testing::Test {
    static ClientContextSettings In(const engine::testing::TempDir& dir) {
        ClientContextSettings settings;
        settings.Data = dir.Path();
        settings.AppFolder = dir.Path() / "app";
        return settings;
    }

    // Declared before the contexts because they use these folders. Members are destroyed in
    // reverse order, so the contexts end before their folders do.
    engine::testing::TempDir dirA, dirB;
    std::unique_ptr<ClientContext> a = std::make_unique<ClientContext>(In(dirA));
    std::unique_ptr<ClientContext> b = std::make_unique<ClientContext>(In(dirB));
};

TEST_F(TwoClients, TheFacadesReadTheCurrentContext) {
    // The context made last is current.
    EXPECT_EQ(ClientContext::Current(), b.get());
    // Since b is current at the start, each of the three passes is a real switch, and the last one
    // returns to a client that was current before.
    for (ClientContext* context : {a.get(), b.get(), a.get()}) {
        context->MakeCurrent();
        EXPECT_EQ(ClientContext::Current(), context);
        EXPECT_EQ(&CNetworkManager::Instance(), &context->Network());
        EXPECT_EQ(&FlowServices::Current(), &context->Services());
        EXPECT_EQ(&FlowHooks::Current(), &context->Hooks());
        EXPECT_EQ(&ClientManager::hooks(), &context->Hooks().Relay);
        EXPECT_EQ(&RoundManager::hooks(), &context->Hooks().Round);
        EXPECT_EQ(engine::SettingsStore::Current(), &context->Settings());
        EXPECT_EQ(engine::CredentialStore::Current(), &context->Credentials());
        EXPECT_EQ(&CNetworkManager::Instance().NetClient().Registry(), &context->Registry());
    }
    EXPECT_NE(&a->Registry(), &b->Registry());
}

// Everything is registered directly on a or b while the current context is left alone, then read
// back through the facades after each switch.
TEST_F(TwoClients, WhatOneClientRegistersTheOtherDoesNotSee) {
    RecordingAudio audio;
    a->Services().Register(&audio);
    FixedTime early(100), late(200);
    a->Seams().serverTime = &early;
    b->Seams().serverTime = &late;
    int aLeaves = 0;
    a->Hooks().Relay.SendNotifyLeaveRoom = [&](float, bool, const std::string&) { ++aLeaves; };

    a->MakeCurrent();
    FlowServices::Current().Audio().StopBGM();
    EXPECT_EQ(ClientSeams::ServerTime().ServerTime().Ticks(), 100);
    ASSERT_TRUE(ClientManager::hooks().SendNotifyLeaveRoom);
    ClientManager::hooks().SendNotifyLeaveRoom(0, false, "");

    b->MakeCurrent();
    FlowServices::Current().Audio().StopBGM();  // b's default: nothing
    EXPECT_EQ(ClientSeams::ServerTime().ServerTime().Ticks(), 200);
    EXPECT_FALSE(ClientManager::hooks().SendNotifyLeaveRoom);

    // StopBGM was called twice in all, once under each client, but only a's call reached the
    // recorder.
    EXPECT_EQ(audio.stops, 1);
    EXPECT_EQ(aLeaves, 1);

    // Each client's settings land in its own data folder.
    a->MakeCurrent();
    engine::SettingsStore::Current()->SetInt("client", 1);
    b->MakeCurrent();
    engine::SettingsStore::Current()->SetInt("client", 2);
    EXPECT_EQ(a->Settings().GetInt("client"), 1);
    EXPECT_EQ(b->Settings().GetInt("client"), 2);
}

TEST_F(TwoClients, EachContextHasItsOwnWorldAndPartsState) {
    for (ClientContext* context : {a.get(), b.get()}) {
        context->MakeCurrent();
        EXPECT_EQ(engine::World::CurrentOrNull(), &context->Driver().GetWorld());
        EXPECT_EQ(&ClientSlots::Current(), &context->Slots());
        // Were the slot shared, the counter would reach 0 + 1 + 2 = 3. Separate slots leave 1 for
        // a and 2 for b.
        CurrentSlot<Tally>().Value += context == a.get() ? 1 : 2;
        context->Step();
    }
    EXPECT_EQ(a->Slots().Get<Tally>().Value, 1);
    EXPECT_EQ(b->Slots().Get<Tally>().Value, 2);
    // A frame leaves its own world current, whichever was before.
    a->MakeCurrent();
    b->Step();
    EXPECT_EQ(engine::World::CurrentOrNull(), &b->Driver().GetWorld());
}

TEST_F(TwoClients, AContextEndsWithItsOwnStateCurrentAndPutsTheOtherBack) {
    ClientContext* endedIn = nullptr;
    ClientSlots* endedWith = nullptr;
    // The probe is created in the current world, so a has to be current for the probe to end
    // together with it.
    a->MakeCurrent();
    auto* probe = engine::GameObject::Create("probe")->AddComponent<EndProbe>();
    probe->context = &endedIn;
    probe->slots = &endedWith;
    // Taken before the reset so there is something to compare with. Afterwards these two may only
    // be compared, not dereferenced.
    ClientContext* const gone = a.get();
    ClientSlots* const goneSlots = &a->Slots();
    b->MakeCurrent();
    // Ending a destroys its world and with it the probe, whose OnDestroy must see a's state
    // although b was current just before. Once a is gone, b has to be current again.
    a.reset();
    EXPECT_EQ(endedIn, gone);
    EXPECT_EQ(endedWith, goneSlots);
    EXPECT_EQ(ClientContext::Current(), b.get());
    EXPECT_EQ(&ClientSlots::Current(), &b->Slots());
    EXPECT_EQ(engine::World::CurrentOrNull(), &b->Driver().GetWorld());
}

TEST_F(TwoClients, DestroyingTheCurrentContextPutsTheProcessDefaultsBack) {
    RecordingAudio audio;
    b->Services().Register(&audio);
    b->MakeCurrent();
    b.reset();
    // The other client is still alive but is not put in the place of the destroyed one.
    EXPECT_EQ(ClientContext::Current(), nullptr);
    // Services can still be reached without a context. The call goes to the process defaults, so
    // the recorder registered with b stays at 0.
    FlowServices::Current().Audio().StopBGM();
    EXPECT_EQ(audio.stops, 0);
    // Unlike the services, the settings store and the world have no process default, so both are
    // null.
    EXPECT_EQ(engine::SettingsStore::Current(), nullptr);
    EXPECT_EQ(engine::World::CurrentOrNull(), nullptr);
    EXPECT_NE(&CNetworkManager::Instance(), &a->Network());

    // Destroying a context that is not current leaves the current one alone.
    engine::testing::TempDir dirC;
    // Creating a context makes it current, so a is not the current one when it is destroyed next.
    auto c = std::make_unique<ClientContext>(In(dirC));
    a.reset();
    EXPECT_EQ(ClientContext::Current(), c.get());
    EXPECT_EQ(&CNetworkManager::Instance(), &c->Network());
}

}  // namespace
}  // namespace client
