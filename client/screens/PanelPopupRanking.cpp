/*
 * Shows the daily and the overall ranking in one popup with two tabs, and the reward of a daily
 * season in another. RankingManager owns the records and season data; the ranking popup asks it
 * for missing lists, hears the answers through two events and copies the current tab's list into
 * currentRankList. ShowRecords then redraws everything from that copy and currentRankTab, so both
 * have to be set first. The scroller creates row objects from a hidden template and calls back to
 * have them filled. A timer counts down the daily season and searches again once its end has
 * passed.
 */
#include "client/screens/PanelPopupRanking.h"

#include <algorithm>

#include "client/content/AssetLoaderImage.h"
#include "client/content/CReferenceManager.h"
#include "client/content/ResourceManager.h"
#include "client/flow/AccountManager.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/InfiniteScroller.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIScrollView.h"

namespace client {
namespace {

namespace NC = Osvek::NetworkCommon;
using GOU = GameObjectUtility;
using NC::EItemType;
using NC::ERankingSeasonState;
using NC::ERankingType;

constexpr engine::Color kSlotColor{0.2f, 0.3f, 0.55f, 1};
constexpr engine::Color kMyColor{0.9f, 0.55f, 0.1f, 1};
constexpr engine::Color kTabOn{0.3f, 0.75f, 0.95f, 1};
constexpr engine::Color kTabOff{0.3f, 0.3f, 0.35f, 1};
constexpr engine::Color kExitColor{0.85f, 0.2f, 0.2f, 1};
constexpr engine::Color kEmptyColor{0.95f, 0.85f, 0.2f, 1};
constexpr engine::Color kMedal{1.0f, 0.84f, 0.0f, 1};
constexpr float kSlotHeight = 60;

// Zero and negative values mean there is no score or rank to show: 0 gives "-", 12 gives "12".
std::string NumberOrDash(int value) {
    return value <= 0 ? std::string("-") : std::to_string(value);
}

// The player's own account id, which the popup compares with the records to find and mark the
// player's row.
std::int64_t OwnPID() {
    return AccountManager::Instance()->PID;
}

// Builds one row under the child names that UIRankingSlot::Awake looks up. Columns are measured
// from the edges: with width 640 the rank sits at -280, the flag at -230, the score at 170 and the
// reward at 270. The back is 6 lower than kSlotHeight, which leaves a gap between rows.
void BuildSlot(engine::GameObject& slot, int width) {
    auto* back =
        menu::Box(slot, "Widget", {0, 0, 0}, width, static_cast<int>(kSlotHeight) - 6, 1, kSlotColor);
    (void)back;
    engine::GameObject* mine = ui::build::Child(slot, "My");
    menu::Box(*mine, "Mark", {-width / 2.0f + 8, 0, 0}, 12, static_cast<int>(kSlotHeight) - 10, 2, kMyColor);
    // The three medals share one place with the rank label, which is one depth higher and so is
    // drawn over them. Setup leaves at most one of them active.
    for (int i = 1; i <= 3; ++i)
        menu::Box(*ui::build::Child(slot, "Rank_" + std::to_string(i)), "Medal", {-width / 2.0f + 40, 0, 0},
                  30, 30, 3, kMedal);
    ui::build::Label(slot, "Rank", {-width / 2.0f + 40, 0, 0}, 50, 30, 4);
    auto* flag = ui::build::Child(slot, "Flag", {-width / 2.0f + 90, 0, 0})->AddComponent<ui::UITexture>();
    flag->width = 36;
    flag->height = 24;
    flag->depth = 3;
    menu::PlainLabel(slot, "Name", {-20, 0, 0}, 220, 30, 4);
    ui::build::Label(slot, "Score", {width / 2.0f - 150, 0, 0}, 100, 30, 4);
    engine::GameObject* reward = ui::build::Child(slot, "Reward", {width / 2.0f - 50, 0, 0});
    ui::build::Label(*reward, "Amount", {0, 0, 0}, 80, 30, 4);
    slot.AddComponent<UIRankingSlot>();
}

}  // namespace

// Trims blanks and tabs, then accepts just two or three ASCII letters and returns them in lower
// case: " KR " becomes "kr", while "K1", "K" and an empty code give an empty string.
std::string FlagCode(std::string_view countryCode) {
    while (!countryCode.empty() && (countryCode.front() == ' ' || countryCode.front() == '\t'))
        countryCode.remove_prefix(1);
    while (!countryCode.empty() && (countryCode.back() == ' ' || countryCode.back() == '\t'))
        countryCode.remove_suffix(1);
    if (countryCode.size() < 2 || countryCode.size() > 3) return {};
    std::string code;
    for (const char c : countryCode) {
        // Done by hand on ASCII, so the result does not depend on the locale.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower < 'a' || lower > 'z') return {};
        code += lower;
    }
    return code;
}

// ---- One entry.

void UIRankingSlot::Awake() {
    engine::GameObject& go = *GetGameObject();
    widget = menu::Find<ui::UIWidget>(go, "Widget");
    labelName = menu::Find<ui::UILabel>(go, "Name");
    labelRank = menu::Find<ui::UILabel>(go, "Rank");
    labelScore = menu::Find<ui::UILabel>(go, "Score");
    textureFlag = menu::Find<ui::UITexture>(go, "Flag");
    rewardObj = menu::FindObject(go, "Reward");
    labelRewardAmount = menu::Find<ui::UILabel>(go, "Reward/Amount");
    myObj = menu::FindObject(go, "My");
    rankObj_1 = menu::FindObject(go, "Rank_1");
    rankObj_2 = menu::FindObject(go, "Rank_2");
    rankObj_3 = menu::FindObject(go, "Rank_3");
}

// The copy starts without the widget references; its own Awake finds the children of the object it
// is on. Carrying the references over would leave a row writing to the template's widgets.
std::unique_ptr<engine::Component> UIRankingSlot::Clone() const {
    return std::make_unique<UIRankingSlot>();
}

// Without a widget the slot counts as not visible.
bool UIRankingSlot::IsVisible() const {
    const ui::UIWidget* w = widget.Get();
    return w && w->GetGameObject()->ActiveInHierarchy();
}

// Rows are reused for other records, so each optional part is switched both on and off here. A
// part set in one direction only would linger from the previous record.
void UIRankingSlot::Setup(const CRankingSeasonRecordInfo& record, ERankingType type) {
    recordInfo = record;
    GOU::SafeText(labelName.Get(), record.Name);
    GOU::SafeText(labelScore.Get(), NumberOrDash(record.Score));
    GOU::SafeText(labelRank.Get(), NumberOrDash(record.Rank));
    GOU::SafeMainTexture(textureFlag.Get(),
                         VRAXAssets::AssetLoaderImage::TextureOf(
                             VRAXAssets::ResourceManager::GetFlag(FlagCode(record.CountryCode))));
    GOU::SafeSetActive(myObj, record.PID == OwnPID());
    GOU::SafeSetActive(rankObj_1, record.Rank == 1);
    GOU::SafeSetActive(rankObj_2, record.Rank == 2);
    GOU::SafeSetActive(rankObj_3, record.Rank == 3);
    bool reward = false;
    // Rewards belong to the daily ranking; for the other type the reward part is hidden.
    if (type == ERankingType::Daily) {
        for (const auto& [key, row] :
             VRAX::ReferenceTable::CReferenceManager::Instance().GetRefDailyRankingRewards()) {
            // Both bounds are inclusive: a row from 4 to 10 matches rank 10 but not 11. Empty rows
            // are skipped, and the first match in the table's order wins.
            if (!row || record.Rank < row->StartRank || record.Rank > row->EndRank) continue;
            GOU::SafeText(labelRewardAmount.Get(), "+" + std::to_string(row->ItemAmount));
            reward = true;
            break;
        }
    }
    GOU::SafeSetActive(rewardObj, reward);
}

// ---- The ranking popup.

void PanelPopupRanking::Awake() {
    engine::GameObject& go = *GetGameObject();
    btnTab_Daily = menu::FindObject(go, "BtnTabDaily");
    objTab_DailyOn = menu::FindObject(go, "BtnTabDaily/On");
    objTab_DailyOff = menu::FindObject(go, "BtnTabDaily/Off");
    btnTab_All = menu::FindObject(go, "BtnTabAll");
    objTab_AllOn = menu::FindObject(go, "BtnTabAll/On");
    objTab_AllOff = menu::FindObject(go, "BtnTabAll/Off");
    myRankSlot = menu::Find<UIRankingSlot>(go, "MySlot");
    m_btnExit = menu::FindObject(go, "BtnExit");
    objRankScollBase = menu::FindObject(go, "List");
    scroller = menu::Find<InfiniteScroller>(go, "List/Scroller");
    slotTemplate = menu::Find<UIRankingSlot>(go, "List/Scroller/Slot");
    timerBase = menu::FindObject(go, "Timer");
    labelTimer = menu::Find<ui::UILabel>(go, "Timer/Label");
    objEmpty = menu::FindObject(go, "Empty");
    labelEmpty = menu::Find<ui::UILabel>(go, "Empty/Label");
    for (engine::GameObject* button : {btnTab_Daily.Get(), btnTab_All.Get(), m_btnExit.Get()})
        GOU::SafeSetClickEvent(button, [this](engine::GameObject* b) { OnClickFunction(b); });
    if (InfiniteScroller* s = scroller.Get()) {
        // The factory captures Refs to the template and the scroller instead of the popup, and
        // returns null when either is gone.
        engine::Ref<UIRankingSlot> templ = slotTemplate;
        engine::Ref<InfiniteScroller> owner = scroller;
        s->Instantiator = [templ, owner]() -> ScrollerItem* {
            if (!templ || !owner) return nullptr;
            auto* slot =
                UIUtility::CreateObject<UIRankingSlot>(templ->GetGameObject(), owner->GetTransform());
            if (!slot) return nullptr;
            // The template itself is switched off below, so the copy is switched on explicitly.
            slot->GetGameObject()->SetActive(true);
            return slot->GetGameObject()->AddComponent<ScrollerItem>();
        };
    }
    // The template is a child of the scroller and would otherwise show up as a row of its own.
    GOU::SafeSetActive(slotTemplate.Get(), false);
    GOU::SafeSetActive(timerBase, false);
    GOU::SafeSetActive(myRankSlot.Get(), false);
    // Kept in members so that OnDisable can give Remove the same handlers that OnEnable gave Add.
    m_onSearch = [this](ERankingType type, const std::vector<CRankingSeasonRecordInfo>* records) {
        OnSearchRanking(type, records);
    };
    m_onSeason = [this] { OnNotifyRankingSeasonInfo(); };
}

// Subscribes while the popup is enabled and no longer; OnDisable undoes this in reverse order,
// with the base class last.
void PanelPopupRanking::OnEnable() {
    UIPopupPanel::OnEnable();
    RankingManager::Instance()->OnSearchRanking.Add(m_onSearch);
    RankingManager::Instance()->OnNotifyRankingSeasonInfo.Add(m_onSeason);
}

void PanelPopupRanking::OnDisable() {
    RankingManager::Instance()->OnSearchRanking.Remove(m_onSearch);
    RankingManager::Instance()->OnNotifyRankingSeasonInfo.Remove(m_onSeason);
    UIPopupPanel::OnDisable();
}

void PanelPopupRanking::OnIn(bool isFirstCall) {
    // The first opening starts on the daily tab; later ones keep the tab last chosen.
    if (isFirstCall) currentRankTab = ERankingType::Daily;
    GOU::SafeSetActive(objEmpty, true);
    // Lists the manager already holds are not requested again. The answer to a search arrives
    // through OnSearchRanking, so the refresh below draws what is there now, possibly nothing.
    for (const ERankingType type : {ERankingType::Daily, ERankingType::RankPoint})
        if (!RankingManager::Instance()->GetRankList(type)) RankingManager::Instance()->SearchRanking(type);
    SetTabButton();
    RefreshRank(currentRankTab);
}

void PanelPopupRanking::OnOut(bool /*isCloseAll*/) {
    Clear();
}

void PanelPopupRanking::OnClickFunction(engine::GameObject* button) {
    if (button == m_btnExit.Get()) {
        OutNow(false);
        return;
    }
    ERankingType tab;
    if (button == btnTab_Daily.Get())
        tab = ERankingType::Daily;
    else if (button == btnTab_All.Get())
        tab = ERankingType::RankPoint;
    else
        return;
    // Pressing the open tab again does nothing, which also keeps its scroll position.
    if (tab == currentRankTab) return;
    // The old tab's rows are emptied first. Then currentRankTab has to change before RefreshRank,
    // because the steps of ShowRecords read that field and not the argument.
    Clear();
    currentRankTab = tab;
    RefreshRank(tab);
    SetTabButton();
}

void PanelPopupRanking::SetTabButton() {
    // For another ranking type the marks stay as they are.
    if (currentRankTab != ERankingType::Daily && currentRankTab != ERankingType::RankPoint) return;
    const bool daily = currentRankTab == ERankingType::Daily;
    GOU::SafeSetActive(objTab_DailyOn, daily);
    GOU::SafeSetActive(objTab_AllOff, daily);
    GOU::SafeSetActive(objTab_DailyOff, !daily);
    GOU::SafeSetActive(objTab_AllOn, !daily);
}

// The manager may hold no list yet; ShowRecords takes the null as an empty one.
void PanelPopupRanking::RefreshRank(ERankingType type) {
    ShowRecords(RankingManager::Instance()->GetRankList(type));
}

void PanelPopupRanking::OnSearchRanking(ERankingType type,
                                        const std::vector<CRankingSeasonRecordInfo>* records) {
    // OnIn can ask for both lists, so an answer for the tab not on view may arrive. It is skipped
    // here and read from the manager when that tab is opened.
    if (type != currentRankTab) return;
    ShowRecords(records);
}

void PanelPopupRanking::ShowRecords(const std::vector<CRankingSeasonRecordInfo>* records) {
    // A copy is taken because the scroller asks for rows by index later on, when the manager's
    // list may have changed. It comes first since the four steps below work from it.
    currentRankList = records ? *records : std::vector<CRankingSeasonRecordInfo>{};
    SetBaseObj();
    SetMyRankSlot();
    SetTimer();
    SetInfinityScroll(static_cast<int>(currentRankList.size()));
}

// Leaves the popup in its blank state; a count of 0 empties the scroller through the same path
// that fills it.
void PanelPopupRanking::Clear() {
    SetInfinityScroll(0);
    GOU::SafeSetActive(myRankSlot.Get(), false);
    GOU::SafeSetActive(timerBase, false);
    GOU::SafeSetActive(objEmpty, true);
}

void PanelPopupRanking::SetInfinityScroll(int count) {
    // A negative count is ignored, while 0 goes through and is how Clear empties the list.
    if (count < 0) return;
    InfiniteScroller* s = scroller.Get();
    if (!s) return;
    s->Initialize(count, [this](ScrollerItem* item) { OnScrollItemUpdate(item); });
    s->UpdateItems();
    s->ResetPosition();
    s->SetTotalSize(count);
}

void PanelPopupRanking::OnScrollItemUpdate(ScrollerItem* item) {
    if (!item) return;
    auto* slot = item->GetGameObject()->GetComponent<UIRankingSlot>();
    if (!slot) return;
    // The scroller can hand over the same slot repeatedly as rows are reused, so it is listed
    // once. OnUpdate walks this list.
    if (std::find(rankingSlotList.begin(), rankingSlotList.end(), engine::Ref<UIRankingSlot>(slot)) ==
        rankingSlotList.end())
        rankingSlotList.emplace_back(slot);
    // An index outside the current records leaves the slot as it was. With 3 records, 0 to 2 are
    // filled.
    if (item->Index >= 0 && item->Index < static_cast<int>(currentRankList.size()))
        slot->Setup(currentRankList[static_cast<std::size_t>(item->Index)], currentRankTab);
}

void PanelPopupRanking::SetBaseObj() {
    const NC::CRankingSeasonInfo* info = RankingManager::Instance()->GetRankingSeasonInfo(currentRankTab);
    // Shows either the list or the notice, not both. Without a term the notice keeps whatever text
    // it had.
    const auto show = [this](bool list, std::optional<std::string_view> term) {
        GOU::SafeSetActive(objRankScollBase, list);
        GOU::SafeSetActive(objEmpty, !list);
        if (term) GOU::SafeText(labelEmpty.Get(), LocalizeUtility::Localize(*term));
    };
    // With no season data there is nothing to explain, so the notice appears without a new text.
    if (!info) return show(false, std::nullopt);
    if (info->RankingType != currentRankTab) return show(false, "Ranking_Empty");
    switch (info->State) {
        case ERankingSeasonState::Running:
            // A running season shows the list only if it has records; otherwise the notice says
            // that it is empty.
            if (currentRankList.empty()) return show(false, "Ranking_Empty");
            return show(true, std::nullopt);
        case ERankingSeasonState::Pause:
            return show(false, "Ranking_Pause");
        case ERankingSeasonState::Ended:
            return show(false, currentRankTab == ERankingType::RankPoint
                                   ? std::optional<std::string_view>("Ranking_Ended")
                                   : std::nullopt);
        default:
            // For the remaining states neither the list nor the notice is touched.
            return;
    }
}

void PanelPopupRanking::SetMyRankSlot() {
    UIRankingSlot* mine = myRankSlot.Get();
    if (!mine) return;
    // With no records at all there is no ranking to place the player in, so the own slot is
    // hidden.
    if (currentRankList.empty()) {
        mine->GetGameObject()->SetActive(false);
        return;
    }
    const std::int64_t pid = OwnPID();
    auto own = std::find_if(currentRankList.begin(), currentRankList.end(),
                            [pid](const auto& r) { return r.PID == pid; });
    CRankingSeasonRecordInfo record;
    if (own != currentRankList.end()) {
        record = *own;
    } else {
        record.PID = pid;
        record.Name = AccountManager::Instance()->NickName();
    }
    mine->Setup(record, currentRankTab);
    mine->GetGameObject()->SetActive(true);
}

void PanelPopupRanking::OnUpdate() {
    UIRankingSlot* mine = myRankSlot.Get();
    // With an empty list the slot stays as SetMyRankSlot left it, hidden.
    if (!mine || currentRankList.empty()) return;
    const std::int64_t pid = OwnPID();
    bool ownListed = false;
    for (const auto& slot : rankingSlotList)
        if (slot && slot->GetGameObject()->ActiveInHierarchy() && slot->Slot_OwnerPID() == pid)
            ownListed = true;
    // The separate own slot gives way while an active row of the list already shows the player, so
    // the entry does not appear twice, and returns when that row is reused or switched off.
    mine->GetGameObject()->SetActive(!ownListed);
}

void PanelPopupRanking::SetTimer() {
    // Hidden first, so the early returns below leave no timer on view; it is shown for a running
    // daily season alone.
    GOU::SafeSetActive(timerBase, false);
    if (currentRankTab != ERankingType::Daily) return;
    const NC::CRankingSeasonInfo* info =
        RankingManager::Instance()->GetRankingSeasonInfo(ERankingType::Daily);
    if (!info || info->State != ERankingSeasonState::Running) return;
    GOU::SafeSetActive(timerBase, true);
    // The fresh records of the end's search arrive while the season still reads as running: a new
    // count-down would find the end passed and search again at once, without end.
    if (m_searchedEndTicks == info->EndTime.Ticks) {
        UtilCoroutine::ClearCoroutine(timer, this);
        GOU::SafeText(labelTimer.Get(), UIUtility::GetTimeString(0.0, false));
        return;
    }
    UtilCoroutine::PlayCoroutine(timer, TimerRoutine(info->EndTime), this);
}

// The end time is taken by value, as the routine runs on after SetTimer has returned and the
// season data may be replaced meanwhile.
engine::Routine PanelPopupRanking::TimerRoutine(NC::DateTime endTime) {
    while (true) {
        const std::int64_t now = ClientSeams::ServerTime().ServerTime().Ticks();
        if (endTime.Ticks < now) {
            // Recorded before the search, so that the answer, which leads back to SetTimer, finds
            // this end already dealt with however soon it comes.
            m_searchedEndTicks = endTime.Ticks;
            RankingManager::Instance()->SearchRanking(currentRankTab);
            GOU::SafeText(labelTimer.Get(), UIUtility::GetTimeString(0.0, false));
            co_return;
        }
        // Ticks are units of 100 nanoseconds, so dividing by 1e7 gives seconds: 900,000,000 ticks
        // left are 90 seconds.
        GOU::SafeText(labelTimer.Get(),
                      UIUtility::GetTimeString(static_cast<double>(endTime.Ticks - now) / 1e7, false));
        // Half a second is shorter than the one-second step of the display, so the shown time lags
        // by little.
        co_await engine::WaitForSeconds(0.5f);
    }
}

void PanelPopupRanking::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 10);
    menu::Box(root, "Background", {0, 0, 0}, 700, 560, 0, engine::Color(0.08f, 0.08f, 0.12f, 1));
    for (const char* name : {"BtnTabDaily", "BtnTabAll"}) {
        const float x = std::string_view(name) == "BtnTabDaily" ? -200.0f : -40.0f;
        engine::GameObject* tab = menu::Button(root, name, {x, 240, 0}, 140, 50, 2, kTabOff);
        // As the child names are the same on both tabs, Awake reaches them through the tab's name,
        // as in "BtnTabAll/Off".
        menu::Box(*ui::build::Child(*tab, "On"), "Fill", {0, 0, 0}, 130, 40, 3, kTabOn);
        menu::Box(*ui::build::Child(*tab, "Off"), "Fill", {0, 0, 0}, 130, 40, 3, kTabOff);
    }
    menu::Button(root, "BtnExit", {310, 240, 0}, 60, 50, 2, kExitColor, "X");
    engine::GameObject* timerObj = ui::build::Child(root, "Timer", {220, 190, 0});
    ui::build::Label(*timerObj, "Label", {0, 0, 0}, 200, 30, 2);
    engine::GameObject* list = ui::build::Child(root, "List", {0, 0, 0});
    engine::GameObject* scrollerObj = ui::build::Child(*list, "Scroller", {0, 150, 0});
    auto* panel = ui::build::Panel(*scrollerObj, 11);
    panel->clipping = ui::UIPanel::Clipping::SoftClip;
    panel->clipSoftness = {0, 0};
    // The region is centred 150 below the scroller's origin and 360 high, so it runs from 30 down
    // to -330. A first row centred on the origin and 60 high ends flush with the top, and six rows
    // fit.
    panel->baseClipRegion = engine::Vector4{0, -150, 660, 360};
    auto* view = scrollerObj->AddComponent<ui::UIScrollView>();
    view->movement = ui::UIScrollView::Movement::Vertical;
    auto* infinite = scrollerObj->AddComponent<InfiniteScroller>();
    infinite->ItemSize = {660, kSlotHeight};
    BuildSlot(*ui::build::Child(*scrollerObj, "Slot"), 640);
    // Built exactly like a list row, so Setup serves both, but placed below the list and outside
    // its clipping.
    BuildSlot(*ui::build::Child(root, "MySlot", {0, -235, 0}), 640);
    engine::GameObject* empty = ui::build::Child(root, "Empty", {0, 0, 0});
    menu::Box(*empty, "Mark", {0, 40, 0}, 200, 60, 3, kEmptyColor);
    ui::build::Label(*empty, "Label", {0, -20, 0}, 400, 30, 3);
    root.AddComponent<PanelPopupRanking>();
}

// ---- The previous daily season's reward.

void PanelPopupDailyRankingReward::Awake() {
    engine::GameObject& go = *GetGameObject();
    btnOkay = menu::FindObject(go, "BtnOkay");
    rankObj = menu::FindObject(go, "Rank");
    rankIconSprite_None = menu::FindObject(go, "Rank/None");
    rankIconSprite_1st = menu::FindObject(go, "Rank/First");
    rankIconSprite_2nd = menu::FindObject(go, "Rank/Second");
    rankIconSprite_3rd = menu::FindObject(go, "Rank/Third");
    rankLabel_top = menu::Find<ui::UILabel>(go, "Rank/Top");
    rankLabel_bottom = menu::Find<ui::UILabel>(go, "Rank/Bottom");
    rewardObj = menu::FindObject(go, "Reward");
    rewardIconSprite = menu::Find<ui::UITexture>(go, "Reward/Icon");
    rewardLabel = menu::Find<ui::UILabel>(go, "Reward/Label");
    GOU::SafeSetClickEvent(btnOkay.Get(), [this](engine::GameObject*) { Out(false); });
}

// The record has to be in recordInfo before the popup comes in, since nothing here fetches it.
// Clear runs first because SetupRankSlot switches on the one icon that applies.
void PanelPopupDailyRankingReward::OnIn(bool /*isFirstCall*/) {
    Clear();
    SetupRankSlot();
    SetupRewardSlot();
}

void PanelPopupDailyRankingReward::Clear() {
    for (const auto& icon : {rankIconSprite_None, rankIconSprite_1st, rankIconSprite_2nd, rankIconSprite_3rd})
        GOU::SafeSetActive(icon, false);
}

void PanelPopupDailyRankingReward::SetupRankSlot() {
    // Without a record the labels stay as they are, and the icons stay hidden from Clear.
    if (!recordInfo) return;
    const int rank = recordInfo->Rank;
    GOU::SafeText(rankLabel_bottom.Get(), UIUtility::GetRankString(rank));
    // From rank 4 on the plain icon carries the number; ranks 1 to 3 get their own icon, so rank 2
    // shows rankIconSprite_2nd. A rank below 1 shows no icon.
    if (rank > 3) {
        GOU::SafeSetActive(rankIconSprite_None, true);
        GOU::SafeText(rankLabel_top.Get(), std::to_string(rank));
    } else if (rank >= 1) {
        GOU::SafeSetActive(rankIconSprite_None, false);
        GOU::SafeSetActive(rank == 1   ? rankIconSprite_1st
                           : rank == 2 ? rankIconSprite_2nd
                                       : rankIconSprite_3rd,
                           true);
    }
}

void PanelPopupDailyRankingReward::SetupRewardSlot() {
    if (!recordInfo || !recordInfo->RewardInfo) return;
    const NC::CItemInfo& reward = *recordInfo->RewardInfo;
    GOU::SafeText(rewardLabel.Get(), UIUtility::GetNumberChange(reward.ItemAmount));
    const char* icon = reward.ItemType == EItemType::Diamond ? "IconDiamond"
                       : reward.ItemType == EItemType::Gold  ? "IconGold"
                                                             : nullptr;
    // The amount is already written by now; an item that is neither diamond nor gold keeps the
    // icon as it was.
    if (!icon) return;
    // The icon may arrive after the popup is gone, so the callback captures a Ref to the texture
    // widget and not the popup itself.
    engine::Ref<ui::UITexture> target = rewardIconSprite;
    VRAXAssets::ResourceManager::GetRewardIcon(
        icon,
        VRAXAssets::MakeCallback<bool, const std::string&, VRAXAssets::AssetEnum, engine::AssetHandle>(
            [target](bool, const std::string&, VRAXAssets::AssetEnum, const engine::AssetHandle& asset) {
                // The success flag is not looked at: what counts is whether the asset yields a
                // texture, and without one the icon is left alone.
                if (auto texture = VRAXAssets::AssetLoaderImage::TextureOf(asset))
                    GOU::SafeMainTexture(target.Get(), std::move(texture));
            }));
}

void PanelPopupDailyRankingReward::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 20);
    menu::Box(root, "Background", {0, 0, 0}, 420, 360, 0, engine::Color(0.08f, 0.08f, 0.12f, 1));
    engine::GameObject* rank = ui::build::Child(root, "Rank", {0, 70, 0});
    // The four icons lie on top of each other, which works because Clear hides them all and at
    // most one is switched on afterwards.
    for (const char* name : {"None", "First", "Second", "Third"})
        menu::Box(*ui::build::Child(*rank, name), "Icon", {0, 0, 0}, 90, 90, 2,
                  std::string_view(name) == "None" ? kSlotColor : kMedal);
    ui::build::Label(*rank, "Top", {0, 0, 0}, 90, 40, 3);
    ui::build::Label(*rank, "Bottom", {0, -70, 0}, 200, 30, 3);
    engine::GameObject* reward = ui::build::Child(root, "Reward", {0, -60, 0});
    auto* icon = ui::build::Child(*reward, "Icon", {-50, 0, 0})->AddComponent<ui::UITexture>();
    icon->width = 50;
    icon->height = 50;
    icon->depth = 2;
    ui::build::Label(*reward, "Label", {40, 0, 0}, 120, 30, 3);
    menu::Button(root, "BtnOkay", {0, -140, 0}, 160, 50, 2, engine::Color(0.25f, 0.8f, 0.3f, 1), "OK");
    root.AddComponent<PanelPopupDailyRankingReward>();
}

}  // namespace client
