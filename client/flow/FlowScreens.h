#pragma once
// The screens that the phases open and read, as the game flow sees them: the screens subsystem
// derives the real screens from these and registers its templates under the same names; until then
// RegisterTemplates gives each name a bare panel, so the flow runs headless. The title screen keeps
// the indices it was given, which the client's log and the tests read.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "client/foundation/ui/UIPopupPanel.h"
#include "net/protocol/ProtocolRecords.h"

namespace client {

// "PanelTitle": the loading progress of the title sequence and, at the last step, the start button.
class IPanelTitle : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelTitle";
    int m_maxStateData = 7;
    std::vector<int> m_shownIndices;
    virtual void UpdateData(int index) { m_shownIndices.push_back(index); }
};

// "PanelIntroVideo": the intro video; VideoType GameIntro is 1.
class IPanelIntroVideo : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelIntroVideo";
    enum class VideoType : int { None = 0, GameIntro = 1 };
    bool IsVideoPlayFinished = false;
    VideoType m_VideoType = VideoType::None;
    std::function<void()> m_Click;
    virtual void Setup(VideoType type, std::function<void()> click) {
        m_VideoType = type;
        m_Click = std::move(click);
        IsVideoPlayFinished = false;
    }
    /// The video ended or was skipped.
    void Finish() { IsVideoPlayFinished = true; }
};

// "PanelCharacterCreation": character creation; set when the session reports a created character.
class IPanelCreate : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelCharacterCreation";
    bool IsCharacterCreateSuccess = false;
};

class IPanelInGameResult : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelInGameResult";
};

class IPanelPopupInGameReady_FriendlyMatch : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupInGameReady_FriendlyMatch";
};

class IPanelPopupFriendlyMatchPlayerList : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupFriendlyMatchPlayerList";
};

// The previous daily season's own rank and reward.
class IPanelPopupDailyRankingReward : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupDailyRankingReward";
    std::optional<Osvek::NetworkCommon::CRankingPrevSeasonRecordInfo> recordInfo;
};

class FlowScreens {
public:
    /// Gives every screen the flow opens a bare template, unless one is registered already.
    static void RegisterTemplates();
};

}  // namespace client
