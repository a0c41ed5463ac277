/*
 * Forwards an agent view's requests to the client's managers, looking the manager up again on each
 * call and keeping no state between calls. When a manager is absent, a void call does nothing and
 * a query answers with an empty effect, false or null. Calls to the in-match panel use one of two
 * lookups: one accepts the panel as soon as it exists, the other only while it is in. The ball
 * position and the skill hooks at the end forward nothing, so an installed object has to override
 * them to give them an effect.
 */
#include "client/presentation/RunPlayerNeighbours.h"

#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/presentation/AudioManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/RunPlayer.h"

namespace client {

namespace {

// Asks the prefab manager for the panel by name each time, so no panel pointer is kept here that
// could outlive the panel. The result may be null and has to be tested.
IPanelInGame* InGamePanel() {
    return PrefabManager::Get<IPanelInGame>(IPanelInGame::kName);
}

// An existing panel that is not in gives null, just as a missing one does, so callers need a
// single test for both cases.
IPanelInGame* ShownInGamePanel() {
    IPanelInGame* panel = InGamePanel();
    return panel && panel->IsIn() ? panel : nullptr;
}

// Converts between two enums by number and not by enumerator, so both must give an action the same
// value. The step through uint8_t keeps the low 8 bits: 3 stays 3, but 256 would become 0.
client::EActionType HudActionType(Osvek::NetworkCommon::EActionType type) {
    return static_cast<client::EActionType>(static_cast<std::uint8_t>(type));
}

}  // namespace

RunPlayerNeighbours& RunPlayerNeighbours::Get() {
    return InstalledSource<RunPlayerNeighbours>::Get();
}

// Writes the slot that Get reads. A reference taken from Get before this call still refers to the
// earlier object, so callers should ask Get again and not hold on to its result.
void RunPlayerNeighbours::Set(RunPlayerNeighbours* neighbours) {
    InstalledSource<RunPlayerNeighbours>::Set(neighbours);
}

// ---- Effect pool.

RunPlayerNeighbours::Effect RunPlayerNeighbours::ShowEffect(sim::QEffectTypes type, engine::Transform* parent,
                                                            EntityRef entity, std::uint8_t roomID,
                                                            bool isSoundPlay) {
    // The empty Effect{} stands for "nothing shown", so callers must test the result before they
    // use it.
    EffectManager* effects = EffectManager::Instance();
    return effects ? effects->ShowEffect(type, parent, entity, roomID, isSoundPlay) : Effect{};
}

RunPlayerNeighbours::Effect RunPlayerNeighbours::ShowEffect(sim::QEffectTypes type, Vector3 pos,
                                                            EntityRef entity, std::uint8_t roomID,
                                                            bool isSoundPlay) {
    EffectManager* effects = EffectManager::Instance();
    return effects ? effects->ShowEffect(type, pos, entity, roomID, isSoundPlay) : Effect{};
}

RunPlayerNeighbours::Effect RunPlayerNeighbours::ShowEffect(sim::QEffectTypes type, Vector3 pos,
                                                            Quaternion rot, EntityRef entity,
                                                            std::uint8_t roomID) {
    // This overload has no sound flag to pass on, so the caller cannot choose about sound here.
    EffectManager* effects = EffectManager::Instance();
    return effects ? effects->ShowEffect(type, pos, rot, entity, roomID) : Effect{};
}

RunPlayerNeighbours::Effect RunPlayerNeighbours::ShowEffect(sim::QEffectTypes type, engine::Transform* parent,
                                                            Vector3 localPos, Vector3 scale,
                                                            Quaternion localRot, EntityRef entity,
                                                            std::uint8_t roomID) {
    EffectManager* effects = EffectManager::Instance();
    // localPos and scale are both Vector3 and stand side by side, so swapping them would still
    // compile. Keep this order in step with the pool's overload.
    return effects ? effects->ShowEffect(type, parent, localPos, scale, localRot, entity, roomID) : Effect{};
}

void RunPlayerNeighbours::DisableEffect(EffectLifeTime* effect) {
    // Only the manager is tested here; the effect pointer is passed on as it came, null included.
    if (EffectManager* effects = EffectManager::Instance()) effects->DisableEffect(effect);
}

void RunPlayerNeighbours::DisableEffect(sim::QEffectTypes type, EntityRef entity) {
    // Without an entity the pool would hide the first instance of anyone's.
    if (!entity.IsValid()) return;
    if (EffectManager* effects = EffectManager::Instance()) effects->DisableEffect(type, entity);
}

// ---- Audio.

void RunPlayerNeighbours::PlaySound(CommonDefine::SoundTypes type) {
    // The last two arguments are fixed for every sound that goes through here; the caller chooses
    // only the type.
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(type, false, 1);
}

// ---- Camera.

bool RunPlayerNeighbours::CameraIsTarget(EntityRef entity) const {
    const CameraManager* camera = CameraManager::Instance();
    return camera && camera->IsTarget(entity);
}

void RunPlayerNeighbours::SetCameraPause(bool isPause, bool isForcePosition) {
    // A request made while there is no camera manager is dropped, not stored for a later one. The
    // other camera setters below behave the same way.
    if (CameraManager* camera = CameraManager::Instance()) camera->SetCameraPause(isPause, isForcePosition);
}

void RunPlayerNeighbours::UpdateTargetLayerRoomID(std::uint8_t roomID) {
    if (CameraManager* camera = CameraManager::Instance()) camera->UpdateTargetLayerRoomID(roomID);
}

void RunPlayerNeighbours::UpdateLayer(RunPlayer* player) {
    if (CameraManager* camera = CameraManager::Instance()) camera->UpdateLayer(player);
}

void RunPlayerNeighbours::Shake(int level) {
    if (CameraManager* camera = CameraManager::Instance()) camera->Shake(level);
}

// ---- HUD.

void RunPlayerNeighbours::AddPlayerHpBar(RunPlayer* player) {
    if (UIPopupPanelManager* ui = UIPopupPanelManager::Instance()) ui->AddPlayerHpBar(player);
}

void RunPlayerNeighbours::SetPlayerHpBar(RunPlayer* player, bool isHit) {
    if (UIPopupPanelManager* ui = UIPopupPanelManager::Instance()) ui->SetPlayerHpBar(player, isHit);
}

void RunPlayerNeighbours::SetRoundResult(bool isSuccess, std::uint8_t currAliveCount, bool isWatch) {
    if (UIPopupPanelManager* ui = UIPopupPanelManager::Instance())
        ui->SetRoundResult(isSuccess, currAliveCount, isWatch);
}

void RunPlayerNeighbours::ShowResultView(std::int64_t pid, EActionType type, const std::string& value) {
    // The popup manager is given the client's enum, so the protocol value is converted first.
    // SendPlayerActionInfoReq passes the protocol value on unconverted.
    if (UIPopupPanelManager* ui = UIPopupPanelManager::Instance())
        ui->ShowResultView(pid, HudActionType(type), value);
}

void RunPlayerNeighbours::CloseIngameUIPopup() {
    if (UIPopupPanelManager* ui = UIPopupPanelManager::Instance()) ui->CloseIngameUIPopup();
}

bool RunPlayerNeighbours::IsInGamePanel() const {
    // True as soon as the panel exists, even if it is not in; IsInGamePanelShown is the stricter
    // test.
    return InGamePanel() != nullptr;
}

bool RunPlayerNeighbours::IsInGamePanelShown() const {
    return ShownInGamePanel() != nullptr;
}

void RunPlayerNeighbours::OnPlayerEntityDestroyed(std::int64_t pid) {
    // Reaches the panel only while it is in. A destruction reported at another time is dropped
    // here and not queued.
    if (IPanelInGame* panel = ShownInGamePanel()) panel->OnPlayerEntityDestroyed(pid);
}

void RunPlayerNeighbours::ActivatePlayerDamageUI() {
    if (IPanelInGame* panel = InGamePanel()) panel->ActivatePlayerDamageUI();
}

void RunPlayerNeighbours::SetUpdateCurrRoom(std::uint8_t roomID, RunPlayer* player) {
    // A room update that comes while the panel is not in is dropped, so the panel does not learn
    // of it from this call.
    if (IPanelInGame* panel = ShownInGamePanel()) panel->SetUpdateCurrRoom(roomID, player);
}

void RunPlayerNeighbours::SetInteraction(bool isActive) {
    // Existence is enough here, as in ActiveInteraction and OnItemChangeComplete, so these calls
    // also reach a panel that is not in.
    if (IPanelInGame* panel = InGamePanel()) panel->SetInteraction(isActive);
}

void RunPlayerNeighbours::ActiveInteraction(sim::QInteractionType type, EntityRef entity) {
    if (IPanelInGame* panel = InGamePanel()) panel->ActiveInteraction(type, entity);
}

void RunPlayerNeighbours::OnItemChangeComplete(std::int16_t uniqueIndex, RunPlayer* player,
                                               const sim::ItemEffectGroup& prev,
                                               const sim::ItemEffectGroup& next, EntityRef entity) {
    if (IPanelInGame* panel = InGamePanel())
        panel->OnItemChangeComplete(uniqueIndex, player, prev, next, entity);
}

// ---- Game flow.

void RunPlayerNeighbours::SendPlayerActionInfoReq(EntityRef entity, std::int64_t pid, std::int32_t eventNum,
                                                  EActionType actionType, const std::string& value) {
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->SendPlayerActionInfoReq(entity, pid, eventNum, actionType, value);
}

void RunPlayerNeighbours::CommandPlayerAction(std::int32_t eventIndex, EntityRef entity,
                                              const std::string& value, EActionType actionType) {
    GamePlayManager* game = GamePlayManager::Instance();
    if (!game) return;
    PlayerActionRecord action;
    action.EventIdex = eventIndex;
    action.Entity = entity;
    action.Value = value;
    // The record holds the action as a 32-bit integer, so the enum is stored by its number.
    action.ActionType = static_cast<std::int32_t>(actionType);
    game->CommandPlayerAction(action, true);
}

bool RunPlayerNeighbours::IsLocalClient() const {
    const RoundManager* round = RoundManager::Instance();
    // A missing round manager reads as "not local"; the caller cannot tell the two cases apart.
    return round && round->IsLocalClient;
}

void RunPlayerNeighbours::SetSpectate(bool isSpectate) {
    // Despite its name, IsSpectate is given the new state as an argument here.
    if (RoundManager* round = RoundManager::Instance()) round->IsSpectate(isSpectate);
}

const Osvek::NetworkCommon::CInGameItemInfo* RunPlayerNeighbours::GetIngameItem(
    std::int16_t uniqueIndex) const {
    const RoundManager* round = RoundManager::Instance();
    // Null also comes back when there is no round manager, so test the pointer before reading the
    // record.
    return round ? round->GetIngameItem(uniqueIndex) : nullptr;
}

// ---- Ball views and skill effects.

std::optional<engine::Vector3> RunPlayerNeighbours::BallViewPosition(EntityRef /*ball*/) const {
    // An empty optional is distinct from the position (0, 0, 0), which a real ball view could
    // have.
    return std::nullopt;
}

// These five hooks have empty bodies instead of being pure virtual, so the class can be used as it
// is and an override may replace just some of them.
void RunPlayerNeighbours::OnUseInGameSkill(RunPlayer& /*player*/, const sim::EventUseInGameSkill& /*e*/) {}
void RunPlayerNeighbours::OnShotInGameSkill(RunPlayer& /*player*/, const sim::EventShotInGameSkill& /*e*/) {}
void RunPlayerNeighbours::OnEndInGameSkill(RunPlayer& /*player*/, const sim::EventEndInGameSkill& /*e*/) {}
void RunPlayerNeighbours::ClearSkillEffects(RunPlayer& /*player*/) {}
void RunPlayerNeighbours::DestroySkill(RunPlayer& /*player*/) {}

}  // namespace client
