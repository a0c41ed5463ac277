// The lobby models of PlayerManager: the own character on the lobby stage and the character being
// created.

#include "client/flow/AccountManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/presentation/PlayerManager.h"

namespace client {

// The model is built once and then returned unchanged, so a new outfit shows only after
// ClearLobbyPlayer or a direct change to the model.
RunPlayerModel* PlayerManager::GetLobbyMyPlayerModel() {
    if (!m_LobbyPlayerMy) {
        const AccountManager* account = AccountManager::Instance();
        EquipItemManager* equip = EquipItemManager::Instance();
        const std::vector<std::int32_t>* parts = equip ? equip->GetActivatedCustomizeParts(0) : nullptr;
        // This goes straight to CreateRunPlayerModel, so the model stays out of the PID map and
        // RemovePlayerModel does not touch it. Without an account the PID is 0.
        m_LobbyPlayerMy = CreateRunPlayerModel(account ? account->PID : 0, false, 0, nullptr, parts);
    }
    return m_LobbyPlayerMy.Get();
}

RunPlayerModel* PlayerManager::GetLobbyTargetPlayerModel(std::int64_t pid,
                                                         const std::vector<std::int32_t>* arrPartsID) {
    if (!m_LobbyPlayerTarget) {
        // Runs only when a new model is needed; returning an existing one leaves the own model's
        // visibility alone.
        if (m_LobbyPlayerMy) m_LobbyPlayerMy->Deactive();
        m_LobbyPlayerTarget = CreateRunPlayerModel(pid, false, 0, nullptr, arrPartsID);
    }
    return m_LobbyPlayerTarget.Get();
}

void PlayerManager::ClearLobbyTargetPlayer() {
    if (!m_LobbyPlayerTarget) return;
    if (m_LobbyPlayerMy) m_LobbyPlayerMy->Deactive();
    m_LobbyPlayerTarget->SetDestroy();
    // Cleared so that the next request builds a model from its own PID and parts.
    m_LobbyPlayerTarget = nullptr;
}

void PlayerManager::SetRotationLobbyPlayer(float value) {
    if (m_LobbyPlayerMy) m_LobbyPlayerMy->SetRotation(value);
}

void PlayerManager::SetRotationLobbyTargetPlayer(float value) {
    if (m_LobbyPlayerTarget) m_LobbyPlayerTarget->SetRotation(value);
}

}  // namespace client
