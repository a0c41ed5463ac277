/*
 * Drives a consent popup with two pages, the list of check boxes and a detail page for a legal
 * text. Init resets the choices and stores the callback, clicks flip the flags and their marks,
 * and OnOut hands the under-16 answer to GDPRManager before it calls the callback. A detail button
 * switches the page at once and the text is filled in when GDPRManager delivers it. The labels of
 * that page are kept in m_listLabel and reused from one text to the next. BuildTemplate fills the
 * widget fields directly, so Awake does no lookup by name.
 */
#include "client/screens/PanelPopupPlayTerms.h"

#include <algorithm>

#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/StartupScreens.h"
#include "client/screens/StartupWidgets.h"
#include "client/services/GDPRManager.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIPanel.h"

namespace client {

using namespace startup;

void PanelPopupPlayTerms::Awake() {
    for (const engine::Ref<engine::GameObject>* button :
         {&buttonTitle, &buttonPersonal, &buttonPersonalDetail, &buttonTerms, &buttonTermsDetail,
          &buttonNightPush, &buttonUnder16, &buttonStart, &buttonAllStart, &buttonDetailOK})
        GameObjectUtility::SafeSetClickEvent(button->Get(),
                                             [this](engine::GameObject* go) { OnClickFunction(go); });
    // The template label takes index 0, so SettingText uses it for the first line and makes copies
    // from the second line on. Being in the list, it is also hidden and refilled with the others.
    if (labelDetail) m_listLabel.insert(m_listLabel.begin(), labelDetail);
}

void PanelPopupPlayTerms::OnIn(bool) {
    GameObjectUtility::SafeText(labelTitle.Get(), LocalizeUtility::Localize("PlayTerms_Title"));
}

// Clears what an earlier showing left behind, flags and marks alike. GDPR mode gives
// m_isCheckUnder16 the value false, meaning asked but not declared, whereas an empty value means
// there is no answer to give. RefreshButtons comes last because it reads the flags reset above.
void PanelPopupPlayTerms::Init(bool isGDPR, std::function<void()> onEnd) {
    m_onEnd = std::move(onEnd);
    SetState(State::Terms);
    m_isCheckPersonal = m_isCheckTerms = m_isCheckNightPush = false;
    GameObjectUtility::SafeSetActive(objectCheckPersonal, false);
    GameObjectUtility::SafeSetActive(objectCheckTerms, false);
    GameObjectUtility::SafeSetActive(objectCheckNightPush, false);
    if (isGDPR) {
        m_isCheckUnder16 = false;
        GameObjectUtility::SafeSetActive(objectCheckUnder16, false);
    }
    GameObjectUtility::SafeSetActive(buttonUnder16, isGDPR);
    GameObjectUtility::SafeSetActive(objectUnder16Support, isGDPR);
    RefreshButtons();
}

// Both pages follow one value, so they are not visible together. The consent flags are left alone,
// which is why the ticks survive a visit to the detail page.
void PanelPopupPlayTerms::SetState(State state) {
    m_state = state;
    GameObjectUtility::SafeSetActive(objectTerms, state == State::Terms);
    GameObjectUtility::SafeSetActive(objectDetail, state == State::Detail);
}

// Exactly one of buttonStart and objectNotStart is shown. With privacy ticked and terms not,
// canStart is false and the greyed one stands in. The night push and under-16 choices have no say,
// so their clicks do not call this.
void PanelPopupPlayTerms::RefreshButtons() {
    const bool canStart = m_isCheckPersonal && m_isCheckTerms;
    GameObjectUtility::SafeSetActive(buttonStart, canStart);
    GameObjectUtility::SafeSetActive(objectNotStart, !canStart);
    GameObjectUtility::SafeSetActive(buttonAllStart, true);
}

void PanelPopupPlayTerms::ShowDetail(bool privacyPolicy) {
    SetState(State::Detail);
    // The old lines are hidden before the request, so the previous document is not on view while
    // the new one is on its way.
    for (const engine::Ref<ui::UILabel>& label : m_listLabel)
        GameObjectUtility::SafeSetActive(label.Get(), false);
    // The callback may run later, so it holds a Ref and does nothing if that no longer yields the
    // popup.
    engine::Ref<PanelPopupPlayTerms> self(this);
    auto onEnd = [self](const std::vector<std::string>& lines) {
        if (PanelPopupPlayTerms* popup = self.Get()) popup->SettingText(lines);
    };
    GDPRManager* gdpr = GDPRManager::Instance();
    if (privacyPolicy)
        gdpr->GetPPText(onEnd);
    else
        gdpr->GetTOSText(onEnd);
}

void PanelPopupPlayTerms::OnClickFunction(engine::GameObject* go) {
    // Without this test a null argument would equal the Get of an empty Ref and trigger that
    // button's branch. buttonTitle is wired as well but has no branch, so pressing it does
    // nothing.
    if (!go) return;
    if (go == buttonPersonal.Get()) {
        m_isCheckPersonal = !m_isCheckPersonal;
        GameObjectUtility::SafeSetActive(objectCheckPersonal, m_isCheckPersonal);
        RefreshButtons();
    } else if (go == buttonTerms.Get()) {
        m_isCheckTerms = !m_isCheckTerms;
        GameObjectUtility::SafeSetActive(objectCheckTerms, m_isCheckTerms);
        RefreshButtons();
    } else if (go == buttonNightPush.Get()) {
        m_isCheckNightPush = !m_isCheckNightPush;
        GameObjectUtility::SafeSetActive(objectCheckNightPush, m_isCheckNightPush);
    } else if (go == buttonUnder16.Get()) {
        // An empty value means the question was not put, so there is nothing to flip.
        if (!m_isCheckUnder16) return;
        m_isCheckUnder16 = !*m_isCheckUnder16;
        GameObjectUtility::SafeSetActive(objectCheckUnder16, *m_isCheckUnder16);
        GameObjectUtility::SafeSetActive(objectUnder16Support, *m_isCheckUnder16);
    } else if (go == buttonPersonalDetail.Get()) {
        ShowDetail(true);
    } else if (go == buttonTermsDetail.Get()) {
        ShowDetail(false);
    } else if (go == buttonDetailOK.Get()) {
        SetState(State::Terms);
    } else if (go == buttonStart.Get()) {
        // No flags are tested here; the rule that both required consents are given rests on
        // RefreshButtons hiding this button until then.
        OutNow(false);
    } else if (go == buttonAllStart.Get()) {
        // Only the flags are set, not the marks, because the popup closes right after and OnOut
        // reads the flags. An empty under-16 value stays empty.
        m_isCheckPersonal = m_isCheckTerms = m_isCheckNightPush = true;
        if (m_isCheckUnder16) m_isCheckUnder16 = true;
        OutNow(false);
    }
}

void PanelPopupPlayTerms::SettingText(const std::vector<std::string>& lines) {
    if (!tableDetail || !scrollViewDetail || !labelDetail) return;
    if (!lines.empty()) {
        // Covers the longer of the two lists. With 3 lines and 5 labels, indices 0 to 2 are filled
        // and 3 and 4 hidden; with 5 lines and 3 labels, two labels are added.
        const std::size_t count = std::max(lines.size(), m_listLabel.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (i < lines.size()) {
                // As i rises by one, a single append is enough to make m_listLabel[i] exist.
                if (i >= m_listLabel.size())
                    m_listLabel.emplace_back(UIUtility::CreateObject<ui::UILabel>(
                        labelDetail->GetGameObject(), tableDetail->GetTransform()));
                ui::UILabel* label = m_listLabel[i].Get();
                GameObjectUtility::SafeSetActive(label, true);
                // Legal texts come from a server: shown as written, never read as markup.
                if (label) label->supportEncoding = false;
                GameObjectUtility::SafeText(label, lines[i]);
            } else {
                GameObjectUtility::SafeSetActive(m_listLabel[i].Get(), false);
            }
        }
    }
    // The table is laid out after the labels are switched and filled, so it sees the final set,
    // and then the view goes back to its start. With no lines this still runs, on the labels
    // ShowDetail has hidden.
    tableDetail->Reposition();
    scrollViewDetail->ResetPosition();
    StartupScreens::Log("terms detail " + std::to_string(lines.size()) + " lines \"" +
                        (lines.empty() ? std::string() : lines.front()) + "\"");
}

void PanelPopupPlayTerms::OnOut(bool) {
    // Stored before m_onEnd runs, so the callback can already read it. The other three choices go
    // no further than the log and the getters.
    GDPRManager::Instance()->IsUnder16 = m_isCheckUnder16;
    StartupScreens::Log(std::string("terms closed privacy ") + (m_isCheckPersonal ? "1" : "0") + " terms " +
                        (m_isCheckTerms ? "1" : "0") + " night " + (m_isCheckNightPush ? "1" : "0"));
    if (m_onEnd) m_onEnd();
}

namespace {

// A row of the consent page: a check box with its mark, a label and, for the documents, a detail button.
void ConsentRow(engine::GameObject& page, const char* name, float y, const char* term,
                engine::Ref<engine::GameObject>& button, engine::Ref<engine::GameObject>& mark,
                engine::Ref<engine::GameObject>* detail) {
    // The row is centred at -80 and 620 wide, so it ends at 230; the detail button, centred at 330
    // and 120 wide, starts at 270 and leaves a gap of 40.
    engine::GameObject* row = ColouredButton(page, std::string("Button") + name, {-80, y, 0}, 620, 56, 3,
                                             colours::kWindow, colours::kText);
    button = row;
    if (ui::UILabel* label = ButtonLabel(row)) {
        label->text(LocalizeUtility::Localize(term));
        label->GetTransform()->SetLocalPosition({30, 0, 0});
        label->width = 540;
    }
    Rect(*row, "Box", {-280, 0, 0}, 40, 40, 4, colours::kBox);
    // The mark lies one depth above the box at the same centre, and 28 against 40 leaves a rim of
    // 6 around it.
    mark = Rect(*row, std::string("Check") + name, {-280, 0, 0}, 28, 28, 5, colours::kCheck)->GetGameObject();
    // A null detail means that the row has no document to open, as for the night push and under-16
    // rows.
    if (detail) {
        engine::GameObject* button2 =
            ColouredButton(page, std::string("Button") + name + "Detail", {330, y, 0}, 120, 56, 3,
                           colours::kConfirm, colours::kLightText);
        if (ui::UILabel* label = ButtonLabel(button2))
            label->text(LocalizeUtility::Localize("PlayTerms_Detail"));
        *detail = button2;
    }
}

}  // namespace

void PanelPopupPlayTerms::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 10);
    Rect(root, "Dim", {}, kScreenWidth, kScreenHeight, 0, colours::kDim);
    Rect(root, "Window", {}, 960, 620, 1, colours::kWindow);
    // Added before the widgets so that each can be stored in its field as it is made; Awake relies
    // on these fields.
    auto* popup = root.AddComponent<PanelPopupPlayTerms>();
    popup->buttonTitle =
        ColouredButton(root, "ButtonTitle", {0, 260, 0}, 960, 80, 2, colours::kBackdrop, colours::kLightText);
    popup->labelTitle = ButtonLabel(popup->buttonTitle.Get());

    engine::GameObject* terms = ui::build::Child(root, "Terms");
    popup->objectTerms = terms;
    ConsentRow(*terms, "Personal", 160, "PlayTerms_Personal", popup->buttonPersonal,
               popup->objectCheckPersonal, &popup->buttonPersonalDetail);
    ConsentRow(*terms, "Terms", 90, "PlayTerms_Terms", popup->buttonTerms, popup->objectCheckTerms,
               &popup->buttonTermsDetail);
    ConsentRow(*terms, "NightPush", 20, "PlayTerms_NightPush", popup->buttonNightPush,
               popup->objectCheckNightPush, nullptr);
    ConsentRow(*terms, "Under16", -50, "PlayTerms_Under16", popup->buttonUnder16, popup->objectCheckUnder16,
               nullptr);
    ui::UILabel* support = Text(*terms, "Under16Support", {0, -105, 0}, 800, 36, 3, colours::kText, 20);
    support->text(LocalizeUtility::Localize("PlayTerms_Under16Support"));
    popup->objectUnder16Support = support->GetGameObject();
    popup->buttonStart = ColouredButton(*terms, "ButtonStart", {-200, -220, 0}, 320, 80, 3, colours::kConfirm,
                                        colours::kLightText);
    if (ui::UILabel* label = ButtonLabel(popup->buttonStart.Get()))
        label->text(LocalizeUtility::Localize("PlayTerms_Start"));
    // Same place and size as ButtonStart, which lets RefreshButtons swap the two without a visible
    // shift. It gets no click handler.
    ui::UISprite* notStart = Rect(*terms, "NotStart", {-200, -220, 0}, 320, 80, 3, colours::kDisabled);
    Text(*notStart->GetGameObject(), "Label", {}, 300, 60, 4, colours::kLightText, 24)
        ->text(LocalizeUtility::Localize("PlayTerms_Start"));
    popup->objectNotStart = notStart->GetGameObject();
    popup->buttonAllStart = ColouredButton(*terms, "ButtonAllStart", {200, -220, 0}, 360, 80, 3,
                                           colours::kAction, colours::kLightText);
    if (ui::UILabel* label = ButtonLabel(popup->buttonAllStart.Get()))
        label->text(LocalizeUtility::Localize("PlayTerms_AllStart"));

    engine::GameObject* detail = ui::build::Child(root, "Detail");
    popup->objectDetail = detail;
    engine::GameObject* view = ui::build::Child(*detail, "ScrollViewDetail", {0, 20, 0});
    ui::UIPanel* clip = ui::build::Panel(*view, 11);
    clip->clipping = ui::UIPanel::Clipping::SoftClip;
    // Centre and size of the window in the view's own space: 900 wide spans -450 to 450. The lines
    // start at -440 and are 880 wide, so 10 stays free on each side.
    clip->baseClipRegion = {0, -20, 900, 380};
    auto* scroll = view->AddComponent<ui::UIScrollView>();
    scroll->movement = ui::UIScrollView::Movement::Vertical;
    popup->scrollViewDetail = scroll;
    engine::GameObject* table = ui::build::Child(*view, "TableDetail", {-440, 150, 0});
    auto* layout = table->AddComponent<CustomUITable>();
    layout->columns = 1;
    popup->tableDetail = layout;
    ui::UILabel* line = Text(*table, "LabelDetail", {}, 880, 28, 3, colours::kText, 20, false);
    // With the pivot on the left, the label's position is its left edge, so the lines begin at the
    // table's x.
    line->pivot = ui::UIWidget::Pivot::Left;
    line->alignment = ui::UILabel::Alignment::Left;
    ui::build::Collider(*line->GetGameObject(), 880,
                        28);  // the table lays out the children that take touches
    popup->labelDetail = line;
    popup->buttonDetailOK = ColouredButton(*detail, "ButtonDetailOK", {0, -250, 0}, 280, 70, 3,
                                           colours::kConfirm, colours::kLightText);
    if (ui::UILabel* label = ButtonLabel(popup->buttonDetailOK.Get()))
        label->text(LocalizeUtility::Localize("PlayTerms_DetailOK"));
}

}  // namespace client
