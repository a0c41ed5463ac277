#pragma once
// The two rankings in one popup with a tab each (daily, and the season by rank points): a recycling
// list of entries, the player's own entry pinned below it while it is not among the shown entries,
// the count-down to the end of the daily season, and a message in place of the list when a season
// has no entries, is paused or has ended. Also the popup that tells the previous daily rank.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/flow/FlowScreens.h"
#include "client/flow/RankingManager.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"

namespace client {

class InfiniteScroller;
class ScrollerItem;

/// The country code as a flag name: trimmed and lower-cased, and only when it is two or three
/// letters a-z; any other text gives "" (the default flag), so a server's text never becomes a path.
[[nodiscard]] std::string FlagCode(std::string_view countryCode);

class UIRankingSlot : public MonoBehaviourObject {
public:
    using ERankingType = Osvek::NetworkCommon::ERankingType;
    using CRankingSeasonRecordInfo = Osvek::NetworkCommon::CRankingSeasonRecordInfo;

    engine::Ref<ui::UIWidget> widget;
    engine::Ref<ui::UILabel> labelName;
    engine::Ref<ui::UILabel> labelRank;
    engine::Ref<ui::UILabel> labelScore;
    engine::Ref<ui::UITexture> textureFlag;
    engine::Ref<engine::GameObject> rewardObj;
    engine::Ref<ui::UILabel> labelRewardAmount;
    engine::Ref<engine::GameObject> myObj;
    engine::Ref<engine::GameObject> rankObj_1;
    engine::Ref<engine::GameObject> rankObj_2;
    engine::Ref<engine::GameObject> rankObj_3;
    std::optional<CRankingSeasonRecordInfo> recordInfo;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;
    void Setup(const CRankingSeasonRecordInfo& record, ERankingType type);
    [[nodiscard]] std::int64_t Slot_OwnerPID() const { return recordInfo ? recordInfo->PID : -1; }
    [[nodiscard]] bool IsVisible() const;
};

class PanelPopupRanking : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupRanking";
    using ERankingType = Osvek::NetworkCommon::ERankingType;
    using CRankingSeasonRecordInfo = Osvek::NetworkCommon::CRankingSeasonRecordInfo;

    engine::Ref<engine::GameObject> btnTab_Daily;
    engine::Ref<engine::GameObject> objTab_DailyOn;
    engine::Ref<engine::GameObject> objTab_DailyOff;
    engine::Ref<engine::GameObject> btnTab_All;
    engine::Ref<engine::GameObject> objTab_AllOn;
    engine::Ref<engine::GameObject> objTab_AllOff;
    engine::Ref<UIRankingSlot> myRankSlot;
    engine::Ref<engine::GameObject> m_btnExit;
    engine::Ref<InfiniteScroller> scroller;
    engine::Ref<UIRankingSlot> slotTemplate;
    engine::Ref<engine::GameObject> timerBase;
    engine::Ref<ui::UILabel> labelTimer;
    engine::Ref<engine::GameObject> objRankScollBase;
    engine::Ref<engine::GameObject> objEmpty;
    engine::Ref<ui::UILabel> labelEmpty;

    std::vector<CRankingSeasonRecordInfo> currentRankList;
    std::vector<engine::Ref<UIRankingSlot>> rankingSlotList;
    ERankingType currentRankTab = ERankingType::Daily;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override { OutNow(false); }
    void OnClickFunction(engine::GameObject* button);
    void SetTabButton();
    void RefreshRank(ERankingType type);
    void OnSearchRanking(ERankingType type, const std::vector<CRankingSeasonRecordInfo>* records);
    void OnNotifyRankingSeasonInfo() { SetBaseObj(); }
    void Clear();
    void SetInfinityScroll(int count);
    void OnScrollItemUpdate(ScrollerItem* item);
    [[nodiscard]] bool IsTimerRunning() const { return IsRoutineRunning(timer); }

    static void BuildTemplate(engine::GameObject& root);

private:
    void ShowRecords(const std::vector<CRankingSeasonRecordInfo>* records);
    void SetBaseObj();
    void SetMyRankSlot();
    void SetTimer();
    engine::Routine TimerRoutine(Osvek::NetworkCommon::DateTime endTime);

    engine::RoutineId timer{};
    // The season end that the count-down already searched for; its answer must not search again.
    std::optional<std::int64_t> m_searchedEndTicks;
    engine::Delegate<void(ERankingType, const std::vector<CRankingSeasonRecordInfo>*)> m_onSearch;
    engine::Delegate<void()> m_onSeason;
};

class PanelPopupDailyRankingReward : public IPanelPopupDailyRankingReward {
public:
    engine::Ref<engine::GameObject> btnOkay;
    engine::Ref<engine::GameObject> rankObj;
    engine::Ref<engine::GameObject> rankIconSprite_None;
    engine::Ref<engine::GameObject> rankIconSprite_1st;
    engine::Ref<engine::GameObject> rankIconSprite_2nd;
    engine::Ref<engine::GameObject> rankIconSprite_3rd;
    engine::Ref<ui::UILabel> rankLabel_top;
    engine::Ref<ui::UILabel> rankLabel_bottom;
    engine::Ref<engine::GameObject> rewardObj;
    engine::Ref<ui::UITexture> rewardIconSprite;
    engine::Ref<ui::UILabel> rewardLabel;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void SetData(const Osvek::NetworkCommon::CRankingPrevSeasonRecordInfo& record) { recordInfo = record; }

    static void BuildTemplate(engine::GameObject& root);

private:
    void Clear();
    void SetupRankSlot();
    void SetupRewardSlot();
};

}  // namespace client
