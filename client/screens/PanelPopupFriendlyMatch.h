#pragma once
// The screens around a friendly room besides its waiting popup: joining by room code (with the
// server's refusals shown inline or in an error popup), the room's player list with each player's
// voice state and the own microphone and speaker buttons, one player's line in it, and the settings
// of one other player (local volume and, for the room master before the match, the kick).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/flow/FlowScreens.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/screens/FriendlyRoomFollow.h"
#include "client/services/VoiceChatManager.h"
#include "client/services/VoiceChatRoster.h"
#include "platform/engine/Delegate.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EventBase.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"

namespace client {

using CRoomUserInfo = Osvek::NetworkCommon::CRoomUserInfo;

namespace friendly {

inline constexpr std::size_t kRoomCodeMaxLength = 16;

/// The code as the player typed it, trimmed and upper-cased; none unless it is then 1 to 16
/// characters of A-Z and 0-9. Nothing else is sent to the server or names a voice channel.
[[nodiscard]] std::optional<std::string> NormaliseRoomCode(std::string_view typed);
/// The invariant upper case of the ASCII letters; other bytes stay as they are.
[[nodiscard]] std::string UpperInvariant(std::string_view text);

}  // namespace friendly

class PanelPopupFriendlyMatchJoin : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupFriendlyMatchJoin";
    static constexpr const char* kHintKey = "FriendlyMatchJoin_Hint";
    static constexpr float kInlineErrorTime = 2.0f;

    engine::Ref<engine::GameObject> btnJoin;
    engine::Ref<engine::GameObject> btnClose;
    engine::Ref<ui::UIInput> inputRoomCode;
    engine::Ref<engine::GameObject> noti_inputCode;
    engine::Ref<ui::UILabel> noti_nonValidCode;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;

    void OnClickFunction(engine::GameObject* button);
    void OnInputValueChanged();
    void OnSearchRoomAckAction(const GS::SearchRoomAck& packet);
    void OnJoinRoomAckAction(const GS::JoinRoomAck& packet);

private:
    void ShowInlineError(std::string_view term);
    void ShowHint();

    engine::Delegate<void()> m_inputHandler;
};

class PanelPopupFriendlyMatchError : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupFriendlyMatchError";

    engine::Ref<ui::UILabel> labelTitle;
    engine::Ref<ui::UILabel> labelDesc;
    engine::Ref<engine::GameObject> confirmBtn;
    engine::Ref<engine::GameObject> exitBtn;

    void Awake() override;
    void OnBackButton() override;
    void Setup(const std::string& title, const std::string& desc);
    void OnClickFunction(engine::GameObject* button);
};

class UIFriendlyMatchPlayerInfoSlot : public MonoBehaviourObject {
public:
    static constexpr const char* kName = "UIFriendlyMatchPlayerInfoSlot";

    engine::Ref<engine::GameObject> objProfileBase;
    engine::Ref<engine::GameObject> objMy;
    engine::Ref<engine::GameObject> objOther;
    engine::Ref<engine::GameObject> objNone;
    engine::Ref<ui::UILabel> labelName;
    engine::Ref<engine::GameObject> objIconMaster;
    engine::Ref<engine::GameObject> btnMicBase;
    engine::Ref<engine::GameObject> objIconMicOn;
    engine::Ref<engine::GameObject> objIconMicOff;
    engine::Ref<engine::GameObject> objDie;
    engine::Ref<engine::GameObject> objOut;

    std::optional<CRoomUserInfo> playerInfo;
    std::shared_ptr<VoiceChatRoster> currentRosterItem;

    void Awake() override;
    void OnDisable() override;

    void Setup(const std::optional<CRoomUserInfo>& info);
    void UpdateIngameRelatedInfos();
    void SetOut();
    void OnClickFunction(engine::GameObject* button);
    void OnJoinVoiceChat(bool joined);
    void OnMuteStateChange(bool mute);

    [[nodiscard]] std::int64_t CurrentSlotPID() const { return playerInfo ? playerInfo->PID : -1; }
    [[nodiscard]] bool IsMe() const;
    [[nodiscard]] bool MicOn() const;
    void MicOn(bool on);
    [[nodiscard]] bool IsJoinVoiceChat() const;

private:
    void ReleaseRoster();

    engine::Delegate<void(bool)> m_joinHandler;
    engine::Delegate<void(bool)> m_muteHandler;
};

class PanelPopupFriendlyMatchPlayerList : public IPanelPopupFriendlyMatchPlayerList {
public:
    using ConnectingState = VoiceChatManager::VoiceChatConnectingState;

    engine::Ref<ui::UILabel> labelPlayerCount;
    engine::Ref<engine::GameObject> btnClosePlayerList;
    engine::Ref<engine::GameObject> playerListBase;
    engine::Ref<engine::GameObject> playerListGrid;
    engine::Ref<UIFriendlyMatchPlayerInfoSlot> slotTemplate;
    engine::Ref<engine::GameObject> btnVoiceChatEnable;
    engine::Ref<engine::GameObject> objVoiceChatOn;
    engine::Ref<engine::GameObject> objVoiceChatOff;
    engine::Ref<engine::GameObject> btnMic;
    engine::Ref<engine::GameObject> objMicOn;
    engine::Ref<engine::GameObject> objMicOff;
    engine::Ref<engine::GameObject> btnSound;
    engine::Ref<engine::GameObject> objSoundOn;
    engine::Ref<engine::GameObject> objSoundOff;
    engine::Ref<engine::GameObject> objConnecting;
    std::vector<engine::Ref<UIFriendlyMatchPlayerInfoSlot>> slotList;

    [[nodiscard]] const std::vector<engine::Ref<UIFriendlyMatchPlayerInfoSlot>>& SlotList() const {
        return slotList;
    }
    /// Marks the slot of a player who left during the match, when the list exists (the game flow's
    /// hook for a friendly player's leaving).
    static void MarkSlotOut(std::int64_t pid);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;

    void OnClickFunction(engine::GameObject* button);
    void OnFriendlyPlayerListUpdated(int userCount);
    void OnFriendlyRoomPropertyChanged();
    void OnChangeConnectingState(ConnectingState state);
    void OnMicMuted(bool muted);
    void OnSpkMuted(bool muted);
    void OnEventPlayerState();

private:
    void Clear();
    void SetupSlots();
    void SetPlayerCount(std::optional<int> readyCount);
    void ShowVoiceChatSwitch();
    void FollowVoice(bool follow);

    FriendlyRoomFollow m_room;
    engine::Delegate<void(ConnectingState)> m_connectingHandler;
    engine::Delegate<void(bool)> m_micHandler;
    engine::Delegate<void(bool)> m_spkHandler;
    lockstep::EventDispatcher* m_events = nullptr;
};

class PanelPopupFriendlyMatchSetting : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupFriendlyMatchSetting";

    engine::Ref<engine::GameObject> btnKickOut;
    engine::Ref<engine::GameObject> btnClose;
    engine::Ref<ui::UILabel> labelNickname;
    engine::Ref<ui::UISlider> sldVolume;
    engine::Ref<ui::UILabel> labelVolume;

    std::optional<CRoomUserInfo> playerInfo;
    std::shared_ptr<VoiceChatRoster> rosterItem;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;

    void Setup(const CRoomUserInfo& info);
    void OnClickFunction(engine::GameObject* button);
    void OnSliderChange();
    void OnFriendlyPlayerListUpdated(int userCount);
    void OnEventPlayerState();

private:
    [[nodiscard]] bool CanKick() const;
    void ShowVolume();

    engine::Delegate<void()> m_sliderHandler;
    FriendlyRoomFollow m_room;
    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
