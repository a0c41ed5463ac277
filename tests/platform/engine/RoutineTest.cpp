/*
 * Checks when coroutines and delayed calls resume, and what ends them. The fixture's routines
 * append to a shared log at each stage, so the log's contents after a number of driver steps show
 * the order and frame of each resumption. StartCoroutine runs a routine up to its first wait
 * before it returns; after that, progress comes from stepping the driver. Further tests cover
 * scaled and real time, nesting, stopping, exceptions and cancelling by name.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/HeadlessDriver.h"

namespace engine {
namespace {

class Host : public Behaviour {};

class RoutineTest : public ::testing::Test {
protected:
    HeadlessDriver driver;
    // Declared after driver because members are initialised in order, and creating an object needs
    // the driver to exist already.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> log;

    Routine Steps() {
        log.push_back("first");
        co_await NextFrame();
        log.push_back("second");
        co_await WaitForEndOfFrame();
        log.push_back("end-of-frame");
        co_await NextFrame();
        log.push_back("third");
    }
    Routine Wait(float seconds, bool real) {
        // The same duration is awaited on one of two clocks: real seconds ignore the time scale,
        // the others follow it.
        if (real)
            co_await WaitForSecondsRealtime(seconds);
        else
            co_await WaitForSeconds(seconds);
        log.push_back("waited");
    }
    Routine Inner() {
        log.push_back("inner-1");
        co_await NextFrame();
        log.push_back("inner-2");
    }
    Routine Outer() {
        log.push_back("outer-1");
        // Awaiting a routine starts it at once and suspends this one until the inner routine has
        // finished.
        co_await Inner();
        log.push_back("outer-2");
    }
    Routine Throws() {
        // Suspending first moves the throw out of StartCoroutine() and into a later driver step.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndEachWaitResumesInItsPhase) {
    host->StartCoroutine(Steps());
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    driver.Step();
    // One step covers both phases of a frame: the routine resumes for "second", then waits for the
    // end of that same frame. The NextFrame() after it belongs to the following step.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "end-of-frame"}));
    driver.Step();
    EXPECT_EQ(log.back(), "third");
    EXPECT_EQ(driver.GetWorld().RunningRoutineCount(), 0u);
}

struct TimeCase {
    float timeScale;
    bool real;
    int framesUntilResumed;  // -1: never within the horizon
};

class RoutineTimeScale : public RoutineTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(RoutineTimeScale, SecondsFollowTheirClock) {
    const TimeCase c = GetParam();
    Time::SetTimeScale(c.timeScale);
    host->StartCoroutine(Wait(0.5f, c.real));
    int resumedAt = -1;
    // The horizon is 60 frames of 0.1 s, or 6 s, far beyond the longest finite case of 10 frames.
    // A wait that never ends leaves resumedAt at -1.
    for (int frame = 1; frame <= 60 && resumedAt < 0; ++frame) {
        driver.Step(0.1f);
        if (!log.empty()) resumedAt = frame;
    }
    EXPECT_EQ(resumedAt, c.framesUntilResumed);
}

// The wait is 0.5 s with steps of 0.1 s. At scale 1 that takes 5 frames; at scale 0.5 each frame
// adds 0.05 s, so it takes 10; at scale 0 the scaled clock stands still while the real one still
// needs 5.
INSTANTIATE_TEST_SUITE_P(Cases, RoutineTimeScale,
                         ::testing::Values(TimeCase{1, false, 5}, TimeCase{0, false, -1},
                                           TimeCase{0.5f, false, 10}, TimeCase{0, true, 5},
                                           TimeCase{1, true, 5}));

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
    host->StartCoroutine(Outer());
    EXPECT_EQ(log, (std::vector<std::string>{"outer-1", "inner-1"}));
    driver.Step();
    // The end of the inner routine resumes the outer one within the same step, so nesting costs no
    // extra frame.
    EXPECT_EQ(log, (std::vector<std::string>{"outer-1", "inner-1", "inner-2", "outer-2"}));
}

TEST_F(RoutineTest, WaitWhileChecksFromTheNextFrame) {
    bool hold = true;
    int checks = 0;
    // The captures live in the lambda object, not in the coroutine's frame, so r has to stay alive
    // for as long as the routine can resume.
    auto r = [&]() -> Routine {
        co_await WaitWhile([&] {
            ++checks;
            return hold;
        });
        log.push_back("released");
    };
    host->StartCoroutine(r());
    // Starting the routine does not evaluate the condition. It is then evaluated once per frame,
    // hence 3 checks after 3 frames.
    EXPECT_EQ(checks, 0);
    driver.StepFrames(3);
    EXPECT_EQ(checks, 3);
    hold = false;
    driver.Step();
    EXPECT_EQ(log, std::vector<std::string>{"released"});
}

TEST_F(RoutineTest, StoppedByDeactivationAndDestroyButNotByDisable) {
    const RoutineId id = host->StartCoroutine(Wait(1, false));
    host->SetEnabled(false);
    EXPECT_TRUE(host->IsRoutineRunning(id));
    host->GetGameObject()->SetActive(false);
    EXPECT_FALSE(host->IsRoutineRunning(id));
    // Two seconds are twice the wait, so a routine that was still alive would have written to the
    // log by now.
    driver.RunFor(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, NotStartedOnInactiveObject) {
    host->GetGameObject()->SetActive(false);
    // An inactive object refuses the routine: the id is 0, not even the first step runs, and an
    // error is logged.
    EXPECT_EQ(host->StartCoroutine(Steps()), 0u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(driver.GetWorld().GetLog().m_entries.back().type, LogType::Error);
}

TEST_F(RoutineTest, StoppingAStaleIdIsHarmlessAndFailuresAreLogged) {
    const RoutineId id = host->StartCoroutine(Throws());
    driver.Step();
    // The exception ends the routine and goes to the log as an Exception entry instead of leaving
    // driver.Step().
    EXPECT_FALSE(host->IsRoutineRunning(id));
    EXPECT_EQ(driver.GetWorld().GetLog().m_entries.back().type, LogType::Exception);
    host->StopCoroutine(id);
    host->StopCoroutine(12345);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnerEnds) {
    auto r = [&]() -> Routine {
        co_await NextFrame();
        // The owner is destroyed while its routine is executing. The routine carries on to its
        // next wait and is then dropped, so "after" is not reached and no routine is left running.
        Object::DestroyImmediate(host->GetGameObject());
        co_await NextFrame();
        log.push_back("after");
    };
    host->StartCoroutine(r());
    driver.StepFrames(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(driver.GetWorld().RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, NamedCallsRunOnScaledTimeAndCancelByName) {
    host->Invoke("A", 0.25f, [&] { log.push_back("A"); });
    host->Invoke("B", 0.25f, [&] { log.push_back("B"); });
    EXPECT_TRUE(host->IsInvoking("A"));
    // Both calls have the same delay, so the later log shows that cancelling "A" left "B" in
    // place.
    host->CancelInvoke("A");
    EXPECT_FALSE(host->IsInvoking("A"));
    Time::SetTimeScale(0);
    driver.RunFor(1, 0.1f);
    EXPECT_TRUE(log.empty());
    Time::SetTimeScale(1);
    // After two steps 0.2 s have passed, short of the 0.25 s delay; the third step reaches 0.3 s
    // and makes the call.
    driver.StepFrames(2, 0.1f);
    EXPECT_TRUE(log.empty());
    driver.Step(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace engine
