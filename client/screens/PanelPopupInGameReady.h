#pragma once
// The two popups of the ready phase: the matchmaking wait of an ordinary room and the waiting room
// of a friendly match, with its room code, start button for the room master, player list toggle and
// invite by clipboard.

#include <string>

#include "client/flow/FlowScreens.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "client/screens/FriendlyRoomFollow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"

namespace client {

namespace ready {

/// "{count}[75c5fd]/{max}[-]": the slash and the maximum in the kit's inline colour.
[[nodiscard]] std::string PlayerCountText(int count, int maxCount);
/// The room code of the current room's options, empty without one.
[[nodiscard]] std::string CurrentRoomCode();
/// The term's text followed by "", ".", "..", "..." in turn, every half second, forever.
engine::Routine LoadingTextRoutine(engine::Ref<ui::UILabel> label, std::string term);
/// Shows one usable game tip, drawn at random; the label keeps its text without one.
void ShowRandomTip(ui::UILabel* label);

}  // namespace ready

class PanelPopupInGameReady_Normal : public IPanelPopupInGameReady_Normal {
public:
    static constexpr const char* kLoadingTerm = "Matching_SearchingDesc";

    engine::Ref<ui::UILabel> m_labelNickName;
    engine::Ref<engine::GameObject> m_btnCacel;
    engine::Ref<ui::UILabel> m_labelPlayerCount;
    engine::Ref<ui::UILabel> m_labelLoading;
    engine::Ref<ui::UILabel> m_labelLoadingTip;
    engine::Ref<engine::GameObject> m_btnStart;

    void Awake() override;
    void OnIn(bool isFirstCall) override;

    void SetPlayerCount(int count, int maxCount) override;
    void SetVisibleCancel(bool isVisible);
    /// The start button belongs to friendly rooms only: it stays hidden whatever is asked.
    void SetVisibleStartButton(bool isVisible);
    void OnClickFunction(engine::GameObject* button);
};

class PanelPopupInGameReady_FriendlyMatch : public IPanelPopupInGameReady_FriendlyMatch {
public:
    static constexpr const char* kLoadingTerm = "FriendlyMatchRoom_WaitingDesc";
    static constexpr const char* kCodeCopiedTerm = "FriendlyMatchRoom_CodeCopied";

    engine::Ref<engine::GameObject> btnCancel;
    engine::Ref<engine::GameObject> btnStart;
    engine::Ref<engine::GameObject> btnPlayerList;
    engine::Ref<engine::GameObject> btnInvite;
    engine::Ref<ui::UILabel> labelPlayerCount;
    engine::Ref<ui::UILabel> labelLoading;
    engine::Ref<ui::UILabel> labelLoadingTip;
    engine::Ref<ui::UILabel> labelFriendlyMatchCode;
    engine::Ref<engine::GameObject> waitObj;
    bool isStartGame = false;
    engine::RoutineId onLoadingText = 0;
    engine::RoutineId onLoadingTip = 0;

    void Awake() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;

    void SetPlayerCount(int count, int maxCount);
    void SetVisibleCancel(bool isVisible);
    void SetVisibleStartButton(bool isVisible);
    void Clear();
    void OnClickFunction(engine::GameObject* button);
    void OnFriendlyPlayerListUpdated(int userCount);
    void OnFriendlyRoomPropertyChanged();

private:
    void ShowMasterControls();

    FriendlyRoomFollow m_room;
};

}  // namespace client
