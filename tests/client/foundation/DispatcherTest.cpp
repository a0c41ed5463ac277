/*
 * Tests the queue that carries actions from any thread to the main thread, and the hook of
 * EventManager. Posts go through the static DispatchMethod, and the queue is drained when the
 * driver steps a frame, so a test posts, steps and then looks at what ran. A dispatcher must exist
 * before a post is kept, which is why most of the tests call Instance first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/foundation/EventManager.h"
#include "client/foundation/MainThreadDispatcher.h"
#include "platform/engine/HeadlessDriver.h"
#include "tests/client/foundation/DispatcherTestAccess.h"

namespace client {

namespace {

class DispatcherTest : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
};

TEST_F(DispatcherTest, PostsBeforeTheDispatcherExistsAreDropped) {
    MainThreadDispatcher::DispatchMethod([] { FAIL() << "dropped posts never run"; });
    EXPECT_EQ(MainThreadDispatcherTestAccess::PendingCount(), 0u);
    // Creating the dispatcher and stepping a frame afterwards shows that the earlier post was not
    // held back for it.
    MainThreadDispatcher::Instance();
    driver.Step();
}

TEST_F(DispatcherTest, ActionsFromSeveralThreadsRunOnTheMainThreadInQueueOrder) {
    MainThreadDispatcher::Instance();
    constexpr int kThreads = 4, kPerThread = 500;
    const std::thread::id mainThread = std::this_thread::get_id();
    // The outer vector gets its full size up front, so the actions only append to the inner ones.
    std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
    // Atomic because an action run on the wrong thread would increment it there.
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                MainThreadDispatcher::DispatchMethod([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
            // A null action is posted among the real ones and must not upset the drain or lose the
            // actions behind it.
            MainThreadDispatcher::DispatchMethod(nullptr);
        });
    // Frames drain while the posters run.
    for (int frame = 0; frame < 5; ++frame)
        driver.Step();
    for (auto& th : threads)
        th.join();
    // With all posters joined, one more frame drains whatever the five earlier frames left.
    driver.Step();
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kPerThread));
        // Order is checked for each thread by itself, since the interleaving between threads is
        // not fixed.
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)], i);
    }
}

TEST_F(DispatcherTest, QueuedDuringTheDrainRunsInTheSameFrame) {
    MainThreadDispatcher::Instance();
    std::vector<std::string> log;
    MainThreadDispatcher::DispatchMethod([&] {
        log.push_back("a");
        // This post goes behind the one already waiting, which gives a, b, c. The drain goes on
        // until the queue is empty instead of stopping at the count it began with.
        MainThreadDispatcher::DispatchMethod([&] { log.push_back("c"); });
    });
    MainThreadDispatcher::DispatchMethod([&] { log.push_back("b"); });
    EXPECT_TRUE(log.empty()) << "nothing runs before the frame";
    driver.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DispatcherTest, AFailureStopsTheDrainUntilTheNextFrame) {
    MainThreadDispatcher::Instance();
    std::vector<std::string> log;
    MainThreadDispatcher::DispatchMethod([] { throw std::runtime_error("voice"); });
    MainThreadDispatcher::DispatchMethod([&] { log.push_back("behind"); });
    // The throwing action ends this frame's drain and is logged as an exception. It has already
    // left the queue, so the next frame starts with the action behind it and does not throw again.
    driver.Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(driver.GetWorld().GetLog().m_entries.back().type, engine::LogType::Exception);
    driver.Step();
    EXPECT_EQ(log, std::vector<std::string>{"behind"});
}

TEST_F(DispatcherTest, LosingFocusDropsTheQueue) {
    MainThreadDispatcher::Instance();
    int runs = 0;
    for (int i = 0; i < 3; ++i)
        MainThreadDispatcher::DispatchMethod([&] { ++runs; });
    driver.GetWorld().SetApplicationFocus(false);
    // Getting the focus back does not restore the dropped actions, but later posts are accepted as
    // usual.
    driver.GetWorld().SetApplicationFocus(true);
    driver.Step();
    EXPECT_EQ(runs, 0);
    MainThreadDispatcher::DispatchMethod([&] { ++runs; });
    driver.Step();
    EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, DestroyedDispatcherDropsLaterPosts) {
    MainThreadDispatcher* d = MainThreadDispatcher::Instance();
    // Immediate destruction means that the dispatcher is gone before the next post, with no frame
    // in between.
    engine::Object::DestroyImmediate(d->GetGameObject());
    MainThreadDispatcher::DispatchMethod([] {});
    EXPECT_EQ(MainThreadDispatcherTestAccess::PendingCount(), 0u);
}

TEST(EventManager, HookAddsRemovesAndClears) {
    int calls = 0;
    // Running the hook with nothing added must do nothing.
    EventManager::ExcuteEvent_MovePhaseIngame();
    // The handler is kept in one named object so that the same one can be given for removal. Of
    // the four runs in this test, only the one between adding and removing reaches it.
    const EventManager::Action a([&] { ++calls; });
    EventManager::SetEventMovePhaseIngame(a, true);
    EventManager::ExcuteEvent_MovePhaseIngame();
    EventManager::SetEventMovePhaseIngame(a, false);
    EventManager::ExcuteEvent_MovePhaseIngame();
    EXPECT_EQ(calls, 1);
    EventManager::SetEventMovePhaseIngame(a, true);
    EventManager::Clear();
    EventManager::ExcuteEvent_MovePhaseIngame();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace client
