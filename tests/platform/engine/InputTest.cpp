/*
 * Checks how queued pointer events reach a frame. Events wait in a queue until the next Step,
 * which publishes them in the order they were queued, and the Step after that replaces them with
 * an empty list.
 */
#include <gtest/gtest.h>

#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Input.h"

namespace engine {
namespace {

// Reduces the current frame's events to their phases, so that order and count can be compared in
// one go.
std::vector<TouchPhase> Phases() {
    std::vector<TouchPhase> phases;
    for (const PointerEvent& e : Input::PointerEvents())
        phases.push_back(e.phase);
    return phases;
}

TEST(PointerEvents, EveryEventQueuedBeforeAFrameIsThereForThatFrameOnlyInOrder) {
    HeadlessDriver driver;
    driver.Step();
    EXPECT_TRUE(Input::PointerEvents().empty());
    // A press, a move and a release of one frame all arrive, none replacing another.
    Input::QueuePointerEvent({PointerEvent::kMousePointer, {10, 20}, TouchPhase::Began});
    Input::QueuePointerEvent({PointerEvent::kMousePointer, {12, 20}, TouchPhase::Moved});
    // A second pointer, id 0, begins between the mouse's move and release. It must keep its place
    // at index 2, so events are not grouped by pointer.
    Input::QueuePointerEvent({0, {300, 40}, TouchPhase::Began});
    Input::QueuePointerEvent({PointerEvent::kMousePointer, {12, 20}, TouchPhase::Ended});
    EXPECT_TRUE(Input::PointerEvents().empty()) << "queued events wait for the next frame";
    driver.Step();
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Began,
                                                 TouchPhase::Ended}));
    EXPECT_EQ(Input::PointerEvents()[2].id, 0);
    EXPECT_FLOAT_EQ(Input::PointerEvents()[2].position.x, 300);
    driver.Step();
    EXPECT_TRUE(Input::PointerEvents().empty()) << "a frame's events do not come again";
}

}  // namespace
}  // namespace engine
