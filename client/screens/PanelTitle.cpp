/*
 * Turns step counts into a progress text and bar, then swaps the bar for a start button that moves
 * the game to its main phase. Init has to supply the step total before the first report; OnIn
 * resets the count and UpdateData replaces it, and both redraw through RefreshProgress.
 */
#include "client/screens/PanelTitle.h"

#include "client/flow/PhaseManager.h"
#include "client/foundation/CompositeFormat.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/StartupScreens.h"
#include "client/screens/StartupWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {

using namespace startup;

void PanelTitle::Awake() {
    GameObjectUtility::SafeSetClickEvent(m_btnStart.Get(),
                                         [this](engine::GameObject* go) { OnClickFunction(go); });
    // The cache button is hidden and gets no click handler here.
    GameObjectUtility::SafeSetActive(m_btnCacheDelete, false);
}

// Undoes the finished state as well, so a panel opened again starts with the bar and without the
// button.
void PanelTitle::OnIn(bool) {
    m_currentStateData = 0;
    GameObjectUtility::SafeText(ButtonLabel(m_btnStart.Get()), LocalizeUtility::Localize(kStartTerm));
    GameObjectUtility::SafeSetActive(m_btnStart, false);
    GameObjectUtility::SafeSetActive(m_pbLoading.Get(), true);
    RefreshProgress();
}

void PanelTitle::UpdateData(int currentStataData) {
    IPanelTitle::UpdateData(currentStataData);
    m_currentStateData = currentStataData;
    RefreshProgress();
    // The text is read back from the label, so the log shows what the screen holds.
    StartupScreens::Log("title screen \"" + GameObjectUtility::SafeGetText(m_labelLoading.Get()) + "\" bar " +
                        std::to_string(m_pbLoading ? m_pbLoading->value() : 0.0f));
    // The test is for equality: with a total of 5, a report of 5 brings up the button and a report
    // of 4 does not.
    if (m_currentStateData == m_maxStateData) {
        GameObjectUtility::SafeSetActive(m_btnStart, true);
        GameObjectUtility::SafeSetActive(m_pbLoading.Get(), false);
        StartupScreens::Log("title screen start shown");
    }
}

void PanelTitle::RefreshProgress() {
    const FormatArg args[] = {FormatArg(LocalizeUtility::Localize(kLoadingTerm)),
                              FormatArg(m_currentStateData), FormatArg(m_maxStateData)};
    // With 2 of 5 steps done the label ends in "( 2/5 )"; a failed format leaves it empty.
    GameObjectUtility::SafeText(
        m_labelLoading.Get(),
        CompositeFormat::Format(UIUtility::CultureInfo(), "{0}( {1}/{2} )", args).value_or(""));
    // The casts keep the fraction, as 2 / 5 in ints would be 0 instead of 0.4. A total of 0 gives
    // an empty bar rather than a division by zero.
    const float value = m_maxStateData != 0
                            ? static_cast<float>(m_currentStateData) / static_cast<float>(m_maxStateData)
                            : 0.0f;
    GameObjectUtility::SafeValue(m_pbLoading.Get(), value);
}

void PanelTitle::OnClickFunction(engine::GameObject* go) {
    if (go != m_btnStart.Get()) return;
    if (PhaseManager* phases = PhaseManager::Instance()) phases->MovePhaseMain();
}

// The button is laid over the bar's place, which works because UpdateData hides one as it shows
// the other.
void PanelTitle::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 2);
    Rect(root, "Background", {}, kScreenWidth, kScreenHeight, 0, colours::kBackdrop);
    Text(root, "Logo", {0, 140, 0}, 700, 120, 1, colours::kLightText, 72)->text("TARVIK");
    auto* panel = root.AddComponent<PanelTitle>();
    panel->m_labelLoading = Text(root, "LabelLoading", {0, -210, 0}, 800, 40, 3, colours::kLightText, 26);
    panel->m_pbLoading = FilledBar(root, "ProgressLoading", {0, -260, 0}, 800, 24, 1);
    panel->m_btnStart =
        ColouredButton(root, "BtnStart", {0, -250, 0}, 360, 90, 4, colours::kAction, colours::kLightText);
    panel->m_btnCacheDelete =
        ColouredButton(root, "BtnCacheDelete", {560, 300, 0}, 120, 60, 4, colours::kDisabled, colours::kText);
}

}  // namespace client
