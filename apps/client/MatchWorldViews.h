#pragma once
// The client's own views of a match's balls, chests, dropped items and restricted area, built in
// code from placeholder primitives, and their kinds for the entity view updater. The updater binds
// each view through its entity view; the view's entity link is filled from it and hears the same
// created and destroyed notifications.

#include "platform/engine/Color.h"

namespace client::app {

class MatchWorldViews {
public:
    static constexpr const char* BallPath = "Views/Ball";
    static constexpr const char* ChestPath = "Views/Chest";
    static constexpr const char* DropItemPath = "Views/DropItem";
    static constexpr const char* RestrictedAreaPath = "Views/RestrictedArea";

    static constexpr engine::Color kBallColor{0.95f, 0.1f, 0.1f, 1};
    static constexpr engine::Color kBallTargetColor{1, 0.55f, 0.1f, 1};
    static constexpr engine::Color kRingColor{0.6f, 0.1f, 0.9f, 1};
    static constexpr engine::Color kChestColor{0.45f, 0.25f, 0.1f, 1};
    // The chest's lid height when shut and when open, over the chest's base.
    static constexpr float kLidShut = 1.1f;
    static constexpr float kLidOpen = 1.5f;
    static constexpr float kLidSeconds = 0.5f;

    // Registers the four templates in the current world and adds their kinds to every updater made
    // from the updater template from now on.
    static void Register();
    // Takes the kinds back.
    static void Unregister();
};

}  // namespace client::app
