/*
 * Keeps the roster of a match and ties each PID to a character model and, later, to an agent view.
 * AddRoomPlayers fills the roster, SetInGameInfo then makes or reuses one model per entry, and
 * views join through AddRunPlayer and SetLocalPlayer. Infos are owned here, while models and views
 * are engine objects held through Ref, which can become null on their own, so lookups test them.
 * Views can be cleared without the models, which lets a new round keep its characters.
 */
#include "client/presentation/PlayerManager.h"

#include <algorithm>

#include "client/content/DataManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/presentation/CharacterNeighbours.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"

namespace client {

using Osvek::NetworkCommon::CInGameItemInfo;
using Osvek::NetworkCommon::EPlayerType;
using VRAX::ReferenceTable::CReferenceManager;

namespace {

// Absent items are dropped, so positions in the result need not match the slots; a null list gives
// an empty one.
std::vector<CInGameItemInfo> Present(const std::vector<std::optional<CInGameItemInfo>>* items) {
    std::vector<CInGameItemInfo> out;
    if (items)
        for (const auto& item : *items)
            if (item) out.push_back(*item);
    return out;
}

bool IsDeadState(sim::QAgentState state) {
    return state == sim::QAgentState::Die || state == sim::QAgentState::Failed;
}

}  // namespace

// ---- Roster ------------------------------------------------------------------------------------

void PlayerManager::AddRoomPlayers(const PlayerList& players, const BotList& bots,
                                   const MonsterList& monsters) {
    m_listPlayerInfos.reset();
    m_listPlayerInfos.emplace();
    for (const auto& record : players)
        if (record) m_listPlayerInfos->push_back(ClientPlayerInfo::GetNewPlayerInfo(*record));
    for (const auto& record : bots)
        if (record) m_listPlayerInfos->push_back(ClientPlayerInfo::GetNewPlayerInfo(*record));
    // Taken before the monsters are added, so it counts users and bots only: 2 users, 1 bot and 4
    // monsters give 5 - 2 = 3 here and a list of 7.
    m_RoomMaxUser = static_cast<std::int32_t>(m_listPlayerInfos->size());
    for (const auto& record : monsters)
        if (record) m_listPlayerInfos->push_back(ClientPlayerInfo::GetNewPlayerInfo(*record));
    RebuildEntries();
}

// The entries are copies of the infos, so they must be rebuilt after every change to the list.
// AITypeID and MonsterID stay 0 for the other kinds of participant.
void PlayerManager::RebuildEntries() {
    m_entries.clear();
    if (!m_listPlayerInfos) return;
    for (const auto& info : *m_listPlayerInfos) {
        RosterEntry entry{info->PlayerType(),
                          info->PID(),
                          info->StartRoomID(),
                          info->SkillInfo(),
                          0,
                          0,
                          Present(info->GetPlayerItemInfo())};
        if (const auto* ai = dynamic_cast<const ClientAIPlayerInfo*>(info.get()); ai && ai->Info)
            entry.AITypeID = ai->Info->AITypeID;
        if (const auto* monster = dynamic_cast<const ClientMonsterPlayerInfo*>(info.get());
            monster && monster->Info)
            entry.MonsterID = monster->Info->MonsterID;
        m_entries.push_back(std::move(entry));
    }
}

void PlayerManager::SetInGameInfo() {
    const AccountManager* account = AccountManager::Instance();
    (void)SetInGameInfo(account ? account->PID : 0);
}

bool PlayerManager::SetInGameInfo(std::int64_t ownPid) {
    InitModelParent();
    // False keeps the models, which the loop below finds again by PID instead of building them
    // anew.
    ClearQuantum(false);
    bool ownFound = false;
    if (m_listPlayerInfos)
        for (const auto& info : *m_listPlayerInfos) {
            if (!info) continue;
            (void)GetorAddRunPlayerModel(info->PID());
            ownFound = ownFound || info->PID() == ownPid;
        }
    // Without a roster, or with a PID that is not in it, the client becomes a spectator.
    // AddRunPlayer relies on this flag to pick a camera target.
    if (RoundManager* round = RoundManager::Instance()) round->IsSpectate(!ownFound);
    return ownFound;
}

void PlayerManager::RemoveRoomPlayer(std::int64_t pid) {
    if (m_listPlayerInfos) {
        const auto it = std::find_if(m_listPlayerInfos->begin(), m_listPlayerInfos->end(),
                                     [pid](const auto& info) { return info && info->PID() == pid; });
        // Erasing destroys the info, so pointers to it from GetPlayers or GetPlayerInfo must not
        // be used afterwards. The view and the model stay; RemoveInGamePlayer handles those.
        if (it != m_listPlayerInfos->end()) m_listPlayerInfos->erase(it);
        RebuildEntries();
    }
    const PhaseManager* phases = PhaseManager::Instance();
    if (phases && phases->IsInGamePhase(true, true, false))
        if (GamePlayManager* game = GamePlayManager::Instance()) game->CommandRemovePlayer(pid);
}

// The pointers are borrowed from the roster and last only until the entry is removed or the roster
// is replaced. A roster without that type gives an empty list, not none.
std::optional<std::vector<ClientPlayerInfo*>> PlayerManager::GetPlayers(EPlayerType type) const {
    if (!m_listPlayerInfos) return std::nullopt;
    std::vector<ClientPlayerInfo*> out;
    for (const auto& info : *m_listPlayerInfos)
        if (info && info->PlayerType() == type) out.push_back(info.get());
    return out;
}

ClientPlayerInfo* PlayerManager::GetPlayerInfo(std::int64_t pid) const {
    if (!m_listPlayerInfos) return nullptr;
    for (const auto& info : *m_listPlayerInfos)
        if (info && info->PID() == pid) return info.get();
    return nullptr;
}

// Counts users and bots that have a view whose state is neither Die nor Failed. With 5 of them,
// one Failed and one still without a view, the result is 3.
std::int32_t PlayerManager::RoomCurrUser() const {
    if (!m_listPlayerInfos) return 0;
    std::int32_t count = 0;
    for (const auto& info : *m_listPlayerInfos) {
        if (!info || info->PlayerType() == EPlayerType::None || info->PlayerType() == EPlayerType::Monster)
            continue;
        const RunPlayerBase* view = GetRunPlayer(info->PID());
        if (view && !IsDeadState(view->AgentState())) ++count;
    }
    return count;
}

// An unknown PID, or an info without a skill, yields a value-initialised SkillInfo.
sim::SkillInfo PlayerManager::GetSkillInfo(std::int64_t pid) const {
    sim::SkillInfo skill{};
    const ClientPlayerInfo* info = GetPlayerInfo(pid);
    if (info && info->SkillInfo()) DataManager::Instance().GetQuantumSkillInfo(&*info->SkillInfo(), skill);
    return skill;
}

void PlayerManager::Clear() {
    m_listPlayerInfos.reset();
    m_entries.clear();
    RemovePlayerModel();
    ClearLobbyPlayer();
    ClearQuantum(false);
}

// ---- Models -------------------------------------------------------------------------------------

RunPlayerModel* PlayerManager::GetorAddRunPlayerModel(std::int64_t pid) {
    // A live model for the PID is reused; otherwise one is built from the roster info, so a PID
    // outside the roster gets none.
    RunPlayerModel* model = GetRunPlayerModel(pid);
    if (!model) {
        const ClientPlayerInfo* info = GetPlayerInfo(pid);
        if (!info) return nullptr;
        switch (info->PlayerType()) {
            case EPlayerType::User:
            case EPlayerType::AI: {
                const auto* user = dynamic_cast<const ClientUserPlayerInfo*>(info);
                const auto* ai = dynamic_cast<const ClientAIPlayerInfo*>(info);
                if (!user && !ai) break;
                const auto& slots = user ? user->arrIngameItemID : ai->arrIngameItemID;
                const std::vector<IngameItemRow> items(slots.begin(), slots.end());
                // Without customised parts the character wears the single item configured as
                // GameStartCustomizeItemID.
                const bool hasParts = user ? !user->Info->InGameCustomizePartsInfos.empty()
                                           : !ai->Info->InGameCustomizePartsInfos.empty();
                const std::vector<std::int32_t> parts =
                    hasParts
                        ? (user ? user->arrCustomizePartsID : ai->arrCustomizePartsID)
                        : std::vector<std::int32_t>{DataManager::Instance().GetCommonConfig<std::int32_t>(
                              "GameStartCustomizeItemID")};
                // Both lists are locals passed by pointer, so they are valid only during this
                // call.
                model = CreateRunPlayerModel(pid, true, 0, &items, &parts);
                break;
            }
            case EPlayerType::Monster:
                if (const auto* monster = dynamic_cast<const ClientMonsterPlayerInfo*>(info);
                    monster && monster->Info)
                    model = CreateMonsterModel(pid, true, monster->Info->MonsterID);
                break;
            default:
                break;
        }
        // Only a model that was really made is stored, so a failed creation is tried again on the
        // next call.
        if (model) m_dicPlayerModels.emplace_back(pid, model);
    }
    if (!model) return nullptr;
    // Hidden particles are included, so that a model made hidden draws its particles in front too.
    for (auto* particles :
         model->GetGameObject()->GetComponentsInChildren<engine::ParticleSystemRenderer>(true))
        particles->sortingOrder = 1;
    return model;
}

// Instantiates the base character and parents it to this manager. The model is not registered
// here; the caller decides whether it belongs in the map.
RunPlayerModel* PlayerManager::NewModel(std::int64_t pid) {
    const ModelTemplatePtr base = ModelAssets::Get().GetBaseCharacter();
    if (!base) return nullptr;
    engine::GameObject* instance = base->Instantiate(nullptr);
    if (!instance) return nullptr;
    auto* model = instance->GetComponent<RunPlayerModel>();
    if (!model) {
        // An instance without the component is useless to the caller and would stay in the scene,
        // since nothing else holds it.
        engine::Object::DestroyImmediate(instance);
        return nullptr;
    }
    instance->SetName(base->Name());
    model->SetPID(pid);
    model->SetParent(TransSelf());
    return model;
}

RunPlayerModel* PlayerManager::CreateRunPlayerModel(std::int64_t pid, bool isShadow, std::int32_t bone_index,
                                                    const std::vector<IngameItemRow>* ingameItems,
                                                    const std::vector<std::int32_t>* equippedItems) {
    RunPlayerModel* model = NewModel(pid);
    if (!model) return nullptr;
    // The Ref shows whether the model survived InitShape; the raw pointer would stay non-null even
    // after the object was destroyed.
    engine::Ref<RunPlayerModel> held(model);
    model->InitShape(bone_index, equippedItems, ingameItems);
    if (!held) return nullptr;
    model->SetAnimatorController(isShadow);
    // Models are handed over hidden, and whoever uses one has to show it.
    model->SetActive(false);
    return model;
}

RunPlayerModel* PlayerManager::CreateMonsterModel(std::int64_t pid, bool isShadow, std::int32_t MonsterID) {
    RunPlayerModel* model = NewModel(pid);
    if (!model) return nullptr;
    engine::Ref<RunPlayerModel> held(model);
    // A MonsterID without a table row still yields a model: it gets the animator controller but no
    // shape.
    const auto row = CReferenceManager::Instance().FindRefMonster(MonsterID);
    if (row)
        model->InitShape(row->Asset.value_or(std::string()), isShadow);
    else
        model->SetAnimatorController(isShadow);
    if (!held) return nullptr;
    model->SetActive(false);
    return model;
}

// Stops at the first entry with the PID, so a null result means either no entry or one whose model
// is gone.
RunPlayerModel* PlayerManager::GetRunPlayerModel(std::int64_t pid) const {
    for (const auto& [key, model] : m_dicPlayerModels)
        if (key == pid) return model.Get();
    return nullptr;
}

void PlayerManager::HideModels() {
    for (const auto& [pid, model] : m_dicPlayerModels)
        if (model) model->SetActive(false);
}

void PlayerManager::RemovePlayerModel() {
    for (const auto& [pid, model] : m_dicPlayerModels)
        if (model) model->SetDestroy();
    m_dicPlayerModels.clear();
}

void PlayerManager::InitModelParent() {
    // Dead entries go first: the loop below dereferences without a test, and a new model appended
    // behind a dead entry of the same PID would not be found by GetRunPlayerModel.
    std::erase_if(m_dicPlayerModels, [](const auto& entry) { return !entry.second; });
    for (const auto& [pid, model] : m_dicPlayerModels)
        model->ClearTarget();
}

// Drops the local player and destroys all agent views; the models go too only when asked.
void PlayerManager::ClearQuantum(bool isDeleteModel) {
    m_LocalPlayer = nullptr;
    for (const auto& view : m_listPlayers)
        if (view) engine::Object::Destroy(view->GetGameObject());
    m_listPlayers.clear();
    if (isDeleteModel) RemovePlayerModel();
}

void PlayerManager::AddRunPlayer(RunPlayerBase* player) {
    // Adding the same view twice keeps one entry, though the camera check below still runs.
    if (std::find(m_listPlayers.begin(), m_listPlayers.end(), engine::Ref<RunPlayerBase>(player)) ==
        m_listPlayers.end())
        m_listPlayers.emplace_back(player);
    // A spectator has no local view to follow, so the camera takes the added view if it has no
    // target player yet.
    const RoundManager* round = RoundManager::Instance();
    CharacterNeighbours& neighbours = CharacterNeighbours::Get();
    if (round && round->IsSpectate() && !neighbours.CameraIsTargetPlayer())
        neighbours.CameraSetTarget(player);
}

void PlayerManager::RemoveInGamePlayer(std::int64_t pid) {
    const auto view = std::find_if(m_listPlayers.begin(), m_listPlayers.end(),
                                   [pid](const auto& v) { return v && v->PID() == pid; });
    // A PID without a live view changes nothing here, its model included.
    if (view == m_listPlayers.end()) return;
    if (*view) engine::Object::Destroy((*view)->GetGameObject());
    m_listPlayers.erase(view);
    if (const auto model = std::find_if(m_dicPlayerModels.begin(), m_dicPlayerModels.end(),
                                        [pid](const auto& entry) { return entry.first == pid; });
        model != m_dicPlayerModels.end()) {
        if (model->second) model->second->SetDestroy();
        m_dicPlayerModels.erase(model);
    }
    if (m_LocalPlayer && m_LocalPlayer->PID() == pid) m_LocalPlayer = nullptr;
}

RunPlayerBase* PlayerManager::GetRunPlayer(lockstep::EntityRef entity) const {
    // Refused up front, so a view whose Entity() is None is not returned as a match.
    if (entity == lockstep::EntityRef::None) return nullptr;
    for (const auto& view : m_listPlayers)
        if (view && view->Entity() == entity) return view.Get();
    return nullptr;
}

RunPlayerBase* PlayerManager::GetRunPlayer(std::int64_t pid) const {
    const AccountManager* account = AccountManager::Instance();
    // The own PID is answered from m_LocalPlayer alone, so the result is null until SetLocalPlayer
    // has been given the view, even if it is already in the list.
    if (account && account->IsMyPID(pid)) return m_LocalPlayer.Get();
    for (const auto& view : m_listPlayers)
        if (view && view->PID() == pid) return view.Get();
    return nullptr;
}

engine::Transform* PlayerManager::TransSelf() {
    if (!m_transSelf) m_transSelf = _transform();
    return m_transSelf.Get();
}

// Sets the view only; m_LocalPlayerID belongs to the other overload and has to be set separately.
void PlayerManager::SetLocalPlayer(RunPlayerBase* player) {
    m_LocalPlayer = player;
    CharacterNeighbours::Get().CameraSetTarget(player);
}

lockstep::EntityRef PlayerManager::LocalPlayerEntity() const {
    return m_LocalPlayer ? m_LocalPlayer->Entity() : lockstep::EntityRef::None;
}

// Forgetting the model after destroying it lets GetLobbyMyPlayerModel build a new one on its next
// call.
void PlayerManager::ClearLobbyPlayer() {
    if (m_LobbyPlayerMy) m_LobbyPlayerMy->SetDestroy();
    m_LobbyPlayerMy = nullptr;
}

}  // namespace client
