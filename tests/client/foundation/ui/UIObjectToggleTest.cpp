/*
 * Exercises a toggle group in which the controller keeps at most one reachable toggle selected and
 * reports selections through a callback. Build makes three toggles, registers them with the
 * controller and then activates the group. Tests change the selection by simulated clicks or by
 * controller calls, then compare a compact text of all toggles and the list of reported indices.
 * Locked and inactive toggles are covered because a change of selection passes them by.
 */
#include <gtest/gtest.h>

#include "client/foundation/ui/UIObjectToggle.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;

class UIObjectToggleTest : public ::testing::Test, public test::PopupFixture {
protected:
    // A group of three toggles with ids 0, 1, 2, each with an on, an off and a lock object.
    template <class T = UIObjectToggle>
    void Build() {
        group = ui::build::Child(*camera, "Group");
        // The group stays inactive until the indices, object lists and callback are in place, so
        // nothing that runs on activation meets a half-built group.
        group->SetActive(false);
        controller = group->AddComponent<UIObjectToggleController>();
        for (int i = 0; i < 3; ++i) {
            GameObject* go = ui::build::Child(*group, "Toggle" + std::to_string(i));
            ui::build::Collider(*go, 100, 50);
            T* t = go->AddComponent<T>();
            t->m_ToggleIndex = i;
            t->m_listOnObjects = {ui::build::Child(*go, "On")};
            t->m_listOffObjects = {ui::build::Child(*go, "Off")};
            t->m_listLockObjects = {ui::build::Child(*go, "Lock")};
            controller->m_listToggles.emplace_back(t);
            toggles.push_back(t);
        }
        controller->SetCallback([this](UIObjectToggle* t) { reported.push_back(t->ToggleIndex()); });
        group->SetActive(true);
    }
    // The click is sent as an OnClick message to the toggle's object, so it takes the toggle's own
    // click path and not a controller call.
    void Click(int i) {
        ui::UICamera::Notify(toggles[static_cast<std::size_t>(i)]->GetGameObject(), "OnClick");
    }
    // Each toggle gives four characters and a space: S or - for selected, then 1 or 0 for its on,
    // off and lock objects. A selected, unlocked toggle reads "S100 ", an unselected one "-010 "
    // and a locked one "-001 ".
    std::string State() const {
        std::string s;
        for (const UIObjectToggle* t : toggles) {
            const auto on = [](const engine::Ref<GameObject>& g) { return g->ActiveSelf() ? '1' : '0'; };
            s += std::string(t->IsToggle() ? "S" : "-") + on(t->m_listOnObjects[0]) +
                 on(t->m_listOffObjects[0]) + on(t->m_listLockObjects[0]) + " ";
        }
        return s;
    }
    GameObject* group = nullptr;
    UIObjectToggleController* controller = nullptr;
    std::vector<UIObjectToggle*> toggles;
    std::vector<int> reported;
};

TEST_F(UIObjectToggleTest, AClickSelectsOneToggleAndReportsIt) {
    Build();
    // An index of -1 selects the first toggle, and false keeps the callback silent.
    controller->ResetToggle(-1, false);
    EXPECT_EQ(State(), "S100 -010 -010 ");
    EXPECT_TRUE(reported.empty()) << "ResetToggle(-1, false) reports nothing";
    Click(2);
    EXPECT_EQ(State(), "-010 -010 S100 ");
    Click(2);
    EXPECT_EQ(reported, (std::vector<int>{2})) << "clicking the selected toggle does nothing";
    // With this flag set, a click on the toggle that is already selected reports again, so 2
    // appears a second time.
    controller->SetSelectIgnore(2, true);
    Click(2);
    EXPECT_EQ(reported, (std::vector<int>{2, 2}));
    controller->ResetToggle(1, true);
    EXPECT_EQ(State(), "-010 S100 -010 ");
    EXPECT_EQ(reported, (std::vector<int>{2, 2, 1}));
    // No toggle has index 7, so every toggle ends up off and the report list keeps its three
    // entries.
    controller->OnToggleCallback(7, true);
    EXPECT_EQ(State(), "-010 -010 -010 ") << "no match: the others are still switched off";
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(UIObjectToggleTest, LockedAndHiddenTogglesKeepTheirState) {
    Build();
    controller->ResetToggle(0, false);
    // Locking replaces both the on and off objects with the lock object.
    controller->SetLockToggle(1, true);
    EXPECT_EQ(State(), "S100 -001 -010 ");
    Click(1);
    EXPECT_TRUE(reported.empty()) << "a locked toggle ignores clicks";
    // The target is locked, so toggle 0 is switched off and nothing takes its place: the group is
    // left with no selection.
    controller->ResetToggle(1, true);
    EXPECT_EQ(State(), "-010 -001 -010 ") << "the others go off; the locked one stays as it is";
    controller->SetLockToggle(1, false);
    EXPECT_EQ(State(), "-010 -010 -010 ");

    controller->ResetToggle(2, false);
    // Hiding toggle 2 while it is selected takes it out of the next reset, so it still counts as
    // selected after the selection has moved to toggle 0.
    controller->SetVisibleToggle(false, 2);
    controller->ResetToggle(0, false);
    EXPECT_TRUE(toggles[2]->IsToggle()) << "an inactive toggle keeps its selection";
    EXPECT_EQ(controller->GetToggle(5), nullptr);
    // An unknown index gives the group's own position here, whereas GetToggle gives null.
    EXPECT_EQ(controller->GetPosToggle(9), group->GetTransform()->Position());
}

TEST_F(UIObjectToggleTest, VariantsShowTheirCountAndName) {
    Build<UINewObjectToggle>();
    // The cast is valid because Build added exactly this type to each object.
    auto* t = static_cast<UINewObjectToggle*>(toggles[0]);
    t->m_objNew = ui::build::Child(*t->GetGameObject(), "New");
    t->m_labelNewCount = ui::build::Label(*t->GetGameObject(), "Count", {}, 10, 10, 0, "old");
    // An empty list carries no count, so the label keeps its old text.
    t->SetData({});
    EXPECT_EQ(t->m_labelNewCount->text(), "old");
    controller->SetDataIndex(0, {3});
    EXPECT_TRUE(t->m_objNew->ActiveSelf());
    EXPECT_EQ(t->m_labelNewCount->text(), "3");
    // A count of 0 hides the marker but is still written to the label. The list has one entry for
    // three toggles, so only the first gets data.
    controller->SetData({0});
    EXPECT_FALSE(t->m_objNew->ActiveSelf());
    EXPECT_EQ(t->m_labelNewCount->text(), "0");

    GameObject* go = ui::build::Child(*camera, "Named");
    auto* named = go->AddComponent<UIObjectToggleLabel>();
    // With no labels assigned the name is empty; afterwards SetName has to reach the second label
    // as well as the first.
    EXPECT_EQ(named->GetName(), "");
    named->labelName = {ui::build::Label(*go, "A", {}, 10, 10, 0), ui::build::Label(*go, "B", {}, 10, 10, 0)};
    named->SetName("Hair");
    EXPECT_EQ(named->labelName[1]->text(), "Hair");
    EXPECT_EQ(named->GetName(), "Hair");
    named->SetToggleIndex(4);
    EXPECT_EQ(named->ToggleIndex(), 4);
}

}  // namespace
}  // namespace client
