/*
 * Answers the HUD's questions from the scene's managers, fetching the manager again on each call
 * so that a widget need not hold on to one. Where a manager is looked up and tested, its absence
 * gives null, false or an empty list, and the calls back into the match do nothing. Table and
 * configuration reads go straight to the data manager. Each method is virtual, so an installed
 * source can replace single answers and inherit the rest.
 */
#include "client/screens/HudMatchSource.h"

#include "client/content/DataManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/presentation/AudioManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/PlayerManager.h"

namespace client {
// The two view types are separate bases of the agent view, so only a runtime cast can step across
// from one to the other, and it gives null for a component that lacks the HUD interface. A player
// whose IsAlive is false also reads as null. The const is cast away because the returned interface
// pointer is not const.
IHudPlayerView* HudView(const RunPlayerBase* player) {
    return player && player->IsAlive() ? dynamic_cast<IHudPlayerView*>(const_cast<RunPlayerBase*>(player))
                                       : nullptr;
}

RunPlayerBase* IHudMatchSource::CameraTargetPlayer() const {
    const CameraManager* camera = CameraManager::Instance();
    // A camera target that is not a RunPlayerBase reads as no target, and so does a null one,
    // because dynamic_cast passes null through.
    return camera ? dynamic_cast<RunPlayerBase*>(camera->TargetPlayer()) : nullptr;
}

bool IHudMatchSource::IsViewIn(engine::Vector3 pos) const {
    const CameraManager* camera = CameraManager::Instance();
    return camera && camera->IsViewIn(pos);
}

bool IHudMatchSource::IsTarget(const RunPlayerBase* player) const {
    const CameraManager* camera = CameraManager::Instance();
    return camera && camera->IsTarget(player);
}

engine::Vector3 IHudMatchSource::Get3DPostoWorldPoint(engine::Vector3 worldPos) const {
    return UIUtility::Get3DPostoWorldPoint(worldPos);
}

RunPlayerBase* IHudMatchSource::GetRunPlayer(std::int64_t pid) const {
    const PlayerManager* players = PlayerManager::Instance();
    return players ? players->GetRunPlayer(pid) : nullptr;
}

std::vector<RunPlayerBase*> IHudMatchSource::ListPlayers() const {
    // Handles that resolve to nothing are skipped, so callers need no null test on the entries.
    // With four handles of which one is empty, the list holds three pointers.
    std::vector<RunPlayerBase*> list;
    if (const PlayerManager* players = PlayerManager::Instance())
        for (const auto& player : players->ListPlayers())
            if (RunPlayerBase* p = player.Get()) list.push_back(p);
    return list;
}

bool IHudMatchSource::IsLocalPlayer(const RunPlayerBase* player) const {
    const PlayerManager* players = PlayerManager::Instance();
    return players && players->IsLocalPlayer(player);
}

std::int64_t IHudMatchSource::OwnPID() const {
    return AccountManager::Instance()->PID;
}

bool IHudMatchSource::IsTopView() const {
    const RoundManager* round = RoundManager::Instance();
    return round && round->IsTopView;
}

const IHudMatchSource::NotifyEndGame* IHudMatchSource::EndGamePacket() const {
    const RoundManager* round = RoundManager::Instance();
    // The result points at the packet the round holds, not at a copy, so it should not be kept
    // after the round changes that packet.
    return round && round->EndGameResultPacket() ? &*round->EndGameResultPacket() : nullptr;
}

const Osvek::NetworkCommon::CInGameItemInfo* IHudMatchSource::GetIngameItem(std::int16_t itemIndex) const {
    const RoundManager* round = RoundManager::Instance();
    return round ? round->GetIngameItem(itemIndex) : nullptr;
}

const Osvek::NetworkCommon::CIngameItemData* IHudMatchSource::GetInGameItemData(std::int32_t id) const {
    return DataManager::Instance().GetInGameItemData(id);
}

int IHudMatchSource::GetInGameConfigInt(std::string_view key) const {
    return DataManager::Instance().GetInGameConfig<int>(key);
}

int IHudMatchSource::GetCommonConfigInt(std::string_view key) const {
    return DataManager::Instance().GetCommonConfig<int>(key);
}

lockstep::EventDispatcher* IHudMatchSource::Events() const {
    const ClientManager* client = ClientManager::Instance();
    lockstep::Runner* game = client ? client->GetQuantumGame() : nullptr;
    // The dispatcher is reached through the running game, so a subscriber must ask again once
    // another game has started.
    return game ? &game->Events() : nullptr;
}

void IHudMatchSource::Interaction(std::int16_t id) {
    if (GamePlayManager* play = GamePlayManager::Instance()) play->Interaction(id);
}

void IHudMatchSource::MovePhaseMain() {
    if (PhaseManager* phases = PhaseManager::Instance()) phases->MovePhaseMain();
}

void IHudMatchSource::PlaySound(CommonDefine::UISoundType type, bool isLoop) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(type, isLoop);
}

IHudMatchSource& IHudMatchSource::Get() {
    return InstalledSource<IHudMatchSource>::Get();
}

void IHudMatchSource::Set(IHudMatchSource* source) {
    InstalledSource<IHudMatchSource>::Set(source);
}

}  // namespace client
