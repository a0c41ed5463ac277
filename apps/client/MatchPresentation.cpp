/*
 * Creates and owns the managers that draw a match (players, effects, balls, rooms, lobby, camera)
 * and serves them to the rest of the client. Create builds the managers, then publishes small
 * adapter objects held in Bindings through service registries and hooks. Calls reach an adapter,
 * which forwards them to its manager, or falls back to a neutral answer when that manager is gone.
 * While running, Update follows the current game's events and logs changes, and a coroutine
 * measures at each frame's end how far views trail their entities. OnDestroy logs the last
 * measurement and withdraws what was published.
 */
#include "apps/client/MatchPresentation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apps/client/MatchWorldViews.h"
#include "client/flow/ClientManager.h"
#include "client/flow/FlowServices.h"
#include "client/flow/RoundManager.h"
#include "client/flow/SimulationStart.h"
#include "client/presentation/AudioManager.h"
#include "client/presentation/BallManager.h"
#include "client/presentation/BallObject.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/CharacterNeighbours.h"
#include "client/presentation/CharacterTemplates.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/InGameItem.h"
#include "client/presentation/ItemBoxObj.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/LobbyStage.h"
#include "client/presentation/MatchEntityViewUpdater.h"
#include "client/presentation/MatchViewTemplates.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RoomManager.h"
#include "client/presentation/RunPlayer.h"
#include "client/presentation/RunPlayerModel.h"
#include "client/presentation/RunPlayerNeighbours.h"
#include "client/presentation/SkillEffectHandler.h"
#include "client/presentation/WorldCameraMatchSource.h"
#include "client/presentation/WorldViewSource.h"
#include "client/screens/PanelCharacterCreationStage.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/lockstep/Runner.h"
#include "platform/lockstep/Transform3D.h"
#include "simulation/Agent.h"
#include "simulation/Frame.h"

namespace client::app {
namespace {

// Positions of a view and of its entity agree to well under a millimetre when the view stands on it.
constexpr float kSamePlace = 1e-3f;

// Converts fixed-point simulation coordinates to floats for comparison with a view's position. The
// result is rounded, so it serves measuring and must not flow back into the simulation.
engine::Vector3 ToVector3(const lockstep::FPVector3& v) {
    return {v.X.AsFloat(), v.Y.AsFloat(), v.Z.AsFloat()};
}

// Compares axis by axis, so the tolerance is a cube and not a sphere: an offset of 0.0009 on all
// three axes still matches, while 0.002 on one axis alone does not.
bool SamePlace(engine::Vector3 a, engine::Vector3 b) {
    return std::abs(a.x - b.x) <= kSamePlace && std::abs(a.y - b.y) <= kSamePlace &&
           std::abs(a.z - b.z) <= kSamePlace;
}

// Looks the runner up anew on each call and returns null both when there is none and when it has
// stopped. Callers can therefore treat a finished match like no match, and should not keep the
// pointer to dereference it later.
lockstep::Runner* RunningGame() {
    lockstep::Runner* game = ClientManager::DefaultRunner();
    return game && game->IsRunning() ? game : nullptr;
}

// Null covers three cases alike: no round, a round without an updater, and an updater of another
// type. The cast of a null pointer yields null, so no separate check is needed.
MatchEntityViewUpdater* Updater() {
    const RoundManager* round = RoundManager::Instance();
    return round ? dynamic_cast<MatchEntityViewUpdater*>(round->GetEntityViewUpdater()) : nullptr;
}

engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
    engine::GameObject* child = engine::GameObject::Create(name);
    child->GetTransform()->SetParent(parent.GetTransform(), false);
    return child;
}

// Room visibility reaches chests, dropped items and balls through this component beside the view:
// the room the view is bound to, and its object shown or hidden with the room.
template <class View>
class RoomBound final : public engine::Behaviour, public IRoomBoundView {
public:
    engine::Ref<View> view;

    // Once the view is gone this reports room 0 instead of reading through a dead reference, since
    // the component is a separate object that only refers to the view.
    [[nodiscard]] std::uint8_t BoundRoomID() const override { return view ? view->RoomID() : 0; }
    void SetRoomVisible(bool isVisible) override {
        if (!view) return;
        // A dropped item is shown and hidden through its own method, the other view types by
        // switching their object. The choice has to be made at compile time, because the discarded
        // branch is then not instantiated and those types need no two-argument SetVisible.
        if constexpr (std::is_same_v<View, InGameItem>)
            view->SetVisible(isVisible, false);
        else
            view->GetGameObject()->SetActive(isVisible);
    }

    // The view's own, made on the first call.
    static RoomBound* Of(View& of) {
        // Repeated calls for one view return the same component, so the pointer given to the room
        // manager when a view is added is the one found again when it is removed.
        auto* bound = of.GetGameObject()->template GetComponent<RoomBound>();
        if (!bound) {
            bound = of.GetGameObject()->template AddComponent<RoomBound>();
            bound->view = &of;
        }
        return bound;
    }
};

// The skill effects of one agent view, over that view.
class AgentSkills final : public ISkillEffectUser {
public:
    // The handler receives a reference to this object, so an instance must stay at its address.
    // That is why the map holds these objects by unique_ptr.
    explicit AgentSkills(RunPlayer& player) : m_player(&player), m_handler(*this) {}

    [[nodiscard]] SkillEffectHandler& Handler() { return m_handler; }
    // Compares the object behind the reference, not just the address used as the map's key. An
    // entry left by a view that has gone thus does not pass for a new view placed at the same
    // address.
    [[nodiscard]] bool Serves(const RunPlayer& player) const { return m_player.Get() == &player; }

    [[nodiscard]] lockstep::EntityRef SkillUserEntity() const override {
        return m_player ? m_player->Entity() : lockstep::EntityRef{};
    }
    [[nodiscard]] engine::Transform* SkillUserTransform() const override {
        return m_player ? m_player->GetTransform() : nullptr;
    }
    [[nodiscard]] engine::Transform* SkillUserModel() const override {
        return m_player ? m_player->PlayerModelTransform() : nullptr;
    }
    [[nodiscard]] std::uint8_t SkillUserRoomID() const override { return m_player ? m_player->RoomID() : 0; }
    // Falls back to level 1, not 0, when the view is gone or has no player info yet.
    [[nodiscard]] std::int32_t SkillUserLevel() const override {
        return m_player && m_player->PlayerInfo() ? m_player->SkillLevel() : 1;
    }
    // A view without a current agent counts as not alive, as does one that has died or failed.
    [[nodiscard]] bool SkillUserIsAlive() const override {
        return m_player && m_player->CurrAgent() && !m_player->IsDie() && !m_player->IsFailed();
    }
    void SetSkillUserShow(bool isShow) override {
        if (!m_player) return;
        m_player->SetShow(isShow);
        m_player->SetVisibleModel();
    }
    void SkillUserAttackTrigger() override {
        if (m_player) m_player->SetAttack();
    }

private:
    engine::Ref<RunPlayer> m_player;
    // Declared after m_player so that it is constructed second: by the time the handler gets its
    // user, the user's view reference is already set.
    SkillEffectHandler m_handler;
};

}  // namespace

// What the presentation serves to the rest of the client, each over the owner's managers.
struct MatchPresentation::Bindings {
    // The adapters keep only references to the owner and to this struct. Passing *this here is
    // sound because the PlayerNeighbours constructor stores the reference and does not touch
    // skills, which is constructed later. Other parts of the client hold the adapters' addresses,
    // so the struct must not move while it is bound.
    explicit Bindings(MatchPresentation& owner)
        : views(owner),
          lobby(owner),
          creation(owner),
          neighbours(owner),
          world(owner),
          players(owner, *this) {}

    // The game flow's clean-up calls.
    class Views final : public IMatchViews {
    public:
        explicit Views(MatchPresentation& owner) : m_owner(owner) {}
        // The manager is tested here, as in the other adapters, because the managers can be
        // destroyed before the bindings are withdrawn. A late clean-up call then does nothing.
        void PlayerManagerClear() override {
            if (m_owner.m_players) m_owner.m_players->Clear();
        }
        void EffectManagerClear() override {
            if (m_owner.m_effects) m_owner.m_effects->Clear();
        }
        void BallManagerClear() override {
            if (m_owner.m_balls) m_owner.m_balls->Clear();
        }
        void RoomManagerClear() override {
            if (m_owner.m_rooms) m_owner.m_rooms->Clear();
        }

    private:
        MatchPresentation& m_owner;
    };

    // The game flow's uses of the lobby stage; the result pose is logged once it stands.
    class Lobby final : public ILobbyStage {
    public:
        explicit Lobby(MatchPresentation& owner) : m_owner(owner) {}
        void LobbySetInGameReady() override {
            if (m_owner.m_lobby) m_owner.m_lobby->SetInGameReady();
        }
        void LobbySetInGameResult() override {
            if (!m_owner.m_lobby) return;
            // The pose has to be set before it is reported, since the report reads the animation
            // state from the lobby model.
            m_owner.m_lobby->SetInGameResult();
            m_owner.ReportLobbyPose();
        }
        void LobbyClear() override {
            if (m_owner.m_lobby) m_owner.m_lobby->Clear();
        }
        bool TurnLobbyModelToReady() override {
            return m_owner.m_lobby && m_owner.m_lobby->TurnLobbyModelToReady();
        }
        // The home screen shows the own model on the stage and turns it by the player's drags.
        void OpenMainUIPopup(bool isReady) override {
            if (m_owner.m_lobby) m_owner.m_lobby->OpenMainUIPopup(isReady);
        }
        void SetRotationLobbyPlayer(float deltaX) override {
            if (m_owner.m_players) m_owner.m_players->SetRotationLobbyPlayer(deltaX);
        }

    private:
        MatchPresentation& m_owner;
    };

    // Character creation's model on the lobby stage: the second lobby model.
    class Creation final : public ICreationStage, private ICreationModel {
    public:
        // Plays two roles: the stage that others call, and the model that the stage hands out. The
        // model interface is inherited privately, so outsiders can obtain it only through
        // GetLobbyTargetPlayerModel.
        explicit Creation(MatchPresentation& owner) : m_owner(owner) {}
        void SetTargetPlayerLobby(std::int64_t pid,
                                  const std::optional<std::vector<std::int32_t>>& parts) override {
            // A missing parts list becomes a null pointer, which stays distinct from a list that
            // is present but empty. The pointer refers to the caller's vector and is good for the
            // duration of this call only.
            if (m_owner.m_lobby) m_owner.m_lobby->SetTargetPlayerLobby(pid, parts ? &*parts : nullptr);
        }
        void OpenCustomizeUIPopup() override {
            if (m_owner.m_lobby) m_owner.m_lobby->OpenCustomizeUIPopup();
        }
        ICreationModel* GetLobbyTargetPlayerModel(
            std::int64_t pid, const std::optional<std::vector<std::int32_t>>& parts) override {
            if (!m_owner.m_players) return nullptr;
            // The manager's model serves only as a yes or no; the caller receives this adapter.
            // Its methods look the model up again on each use, so the returned pointer stays
            // usable for as long as the bindings live, even after the model has been cleared.
            return m_owner.m_players->GetLobbyTargetPlayerModel(pid, parts ? &*parts : nullptr) ? this
                                                                                                : nullptr;
        }
        void SetRotationLobbyTargetPlayer(float deltaX) override {
            if (m_owner.m_players) m_owner.m_players->SetRotationLobbyTargetPlayer(deltaX);
        }
        void ClearLobbyTargetPlayer() override {
            if (m_owner.m_players) m_owner.m_players->ClearLobbyTargetPlayer();
        }

    private:
        [[nodiscard]] RunPlayerModel* Model() const {
            return m_owner.m_players ? m_owner.m_players->m_LobbyPlayerTarget.Get() : nullptr;
        }
        void LoadShape(const std::vector<std::int32_t>& parts) override {
            if (RunPlayerModel* model = Model()) model->LoadShape(&parts);
        }
        void SetLobbyPlayerInfo() override {
            // Without a lobby manager the model is still given its lobby info, with a null stage
            // position.
            if (RunPlayerModel* model = Model())
                model->SetLobbyPlayerInfo(m_owner.m_lobby ? m_owner.m_lobby->TrPlayerPos() : nullptr, false,
                                          true);
        }
        [[nodiscard]] engine::Quaternion LocalRotation() const override {
            const RunPlayerModel* model = Model();
            // The identity rotation stands in when there is no model, so a caller that adds a turn
            // to the current rotation still computes with a valid value.
            return model ? model->GetTransform()->LocalRotation() : engine::Quaternion::Identity();
        }
        void SetLocalRotation(engine::Quaternion rotation) override {
            if (RunPlayerModel* model = Model()) model->GetTransform()->SetLocalRotation(rotation);
        }

        MatchPresentation& m_owner;
    };

    // What the roster and the character models ask of the camera, the effect pool, the audio and
    // the ball views.
    class Neighbours final : public CharacterNeighbours {
    public:
        explicit Neighbours(MatchPresentation& owner) : m_owner(owner) {}
        [[nodiscard]] bool CameraIsTarget(lockstep::EntityRef entity) const override {
            return m_owner.m_camera && m_owner.m_camera->IsTarget(entity);
        }
        [[nodiscard]] bool CameraIsTargetPlayer() const override {
            return m_owner.m_camera && m_owner.m_camera->IsTargetPlayer();
        }
        void CameraSetTarget(RunPlayerBase* player) override {
            if (m_owner.m_camera) m_owner.m_camera->SetTarget(player);
        }
        void PlayEffectClip(const std::shared_ptr<const engine::AudioClip>& clip,
                            std::uint8_t roomID) override {
            if (AudioManager* audio = AudioManager::Instance())
                audio->PlayAudioClip(clip, AudioType::Effect, roomID);
        }
        void DisableEffect(sim::QEffectTypes type, lockstep::EntityRef entity) override {
            // Without an entity the pool would hide the first shown instance of anyone's.
            if (entity.IsValid() && m_owner.m_effects) m_owner.m_effects->DisableEffect(type, entity);
        }
        void ShowEffect(sim::QEffectTypes type, engine::Transform* parent, engine::Vector3 localPosition,
                        engine::Vector3 localEuler, lockstep::EntityRef entity,
                        std::uint8_t roomID) override {
            if (m_owner.m_effects)
                m_owner.m_effects->ShowEffect(type, parent, localPosition,
                                              engine::Quaternion::Euler(localEuler), entity, roomID);
        }
        // An empty result means that no ball view, or no ball behind the view, was found for the
        // agent. When there is a ball, its target is returned as it stands, even if that is not a
        // valid entity, so callers have to check both levels.
        [[nodiscard]] std::optional<lockstep::EntityRef> RoomBallTarget(
            lockstep::EntityRef agent) const override {
            const BallObject* ball =
                m_owner.m_balls ? m_owner.m_balls->GetCurrentBallWherePlayerExist(agent) : nullptr;
            if (!ball || !ball->CurrBall()) return std::nullopt;
            return ball->CurrBall()->TargetEntity;
        }

    private:
        MatchPresentation& m_owner;
    };

    // The running game and room visibility for the ball, chest, dropped-item and ring views.
    class World final : public WorldViewSource {
    public:
        explicit World(MatchPresentation& owner) : m_owner(owner) {}
        // Hands out the predicted frame, which a rollback can replace, so it suits drawing and not
        // decisions about the outcome. Fetch it anew for each use.
        [[nodiscard]] sim::Frame* FramePredicted() const override {
            lockstep::Runner* game = RunningGame();
            return game ? &static_cast<sim::Frame&>(game->Predicted()) : nullptr;
        }
        [[nodiscard]] lockstep::EventDispatcher* Events() const override {
            lockstep::Runner* game = RunningGame();
            return game ? &game->Events() : nullptr;
        }
        [[nodiscard]] bool IsRenderRoom(std::uint8_t roomID) const override {
            // Without a room manager every room counts as drawn: losing room visibility shows too
            // much rather than hiding the match.
            return !m_owner.m_rooms || m_owner.m_rooms->IsRenderRoom(roomID);
        }
        void AddItemBoxObject(ItemBoxObj* chest) override {
            // The room manager works with room-bound views, so the chest is wrapped in its
            // companion component, which is made here on first use.
            if (chest && m_owner.m_rooms)
                m_owner.m_rooms->AddItemBoxObject(RoomBound<ItemBoxObj>::Of(*chest));
        }
        void AddDropInGameItemObject(InGameItem* item) override {
            if (item && m_owner.m_rooms)
                m_owner.m_rooms->AddDropInGameItemObject(RoomBound<InGameItem>::Of(*item));
        }
        void RemoveDropInGameItemObject(InGameItem* item) override {
            // Looks the component up without creating it. An item that was never added has none,
            // and there is then nothing to remove.
            auto* bound = item ? item->GetGameObject()->GetComponent<RoomBound<InGameItem>>() : nullptr;
            if (bound && m_owner.m_rooms) m_owner.m_rooms->RemoveDropInGameItemObject(bound);
        }

    private:
        MatchPresentation& m_owner;
    };

    // What an agent view asks of the ball views and of its skill effects; the rest goes to the
    // client's managers as by default.
    class PlayerNeighbours final : public RunPlayerNeighbours {
    public:
        PlayerNeighbours(MatchPresentation& owner, Bindings& bindings)
            : m_owner(owner), m_bindings(bindings) {}
        // Gives the position where the ball's view stands, not the entity's position in the
        // simulation. Empty when the ball has no view.
        [[nodiscard]] std::optional<Vector3> BallViewPosition(EntityRef ball) const override {
            const BallObject* view = m_owner.m_balls ? m_owner.m_balls->GetBall(ball) : nullptr;
            if (!view) return std::nullopt;
            return view->GetTransform()->Position();
        }
        void OnUseInGameSkill(RunPlayer& player, const sim::EventUseInGameSkill& e) override {
            m_bindings.SkillsOf(player).Handler().OnEventUseInGameSkill(e);
        }
        void OnShotInGameSkill(RunPlayer& player, const sim::EventShotInGameSkill& e) override {
            m_bindings.SkillsOf(player).Handler().OnEventShotInGameSkill(e);
        }
        void OnEndInGameSkill(RunPlayer& player, const sim::EventEndInGameSkill& e) override {
            m_bindings.SkillsOf(player).Handler().OnEventEndInGameSkill(e);
        }
        void ClearSkillEffects(RunPlayer& player) override {
            // Uses find and not SkillsOf, so that clearing a player without skill effects does not
            // create a handler for it. The entry stays and serves the player's next skill.
            if (const auto it = m_bindings.skills.find(&player); it != m_bindings.skills.end())
                it->second->Handler().ClearNow();
        }
        void DestroySkill(RunPlayer& player) override {
            if (const auto it = m_bindings.skills.find(&player); it != m_bindings.skills.end()) {
                // The effects are cleared first, while the handler still exists; erasing the entry
                // destroys the handler together with the AgentSkills object that it refers to.
                it->second->Handler().ClearNow();
                m_bindings.skills.erase(it);
            }
        }

    private:
        MatchPresentation& m_owner;
        Bindings& m_bindings;
    };

    Views views;
    Lobby lobby;
    Creation creation;
    Neighbours neighbours;
    World world;
    PlayerNeighbours players;
    // This pointer and the roster below are kept for comparison when unbinding. They may outlast
    // the objects they name, so they must not be dereferenced at that point.
    IMatchCamera* camera = nullptr;
    IPlayerRoster* roster = nullptr;
    engine::Ref<RoundManager> round;
    // Keyed by the view's address, which can be reused once a view is gone. Go through SkillsOf to
    // get a handler to act with, as it checks that the entry still belongs to the view.
    std::unordered_map<const RunPlayer*, std::unique_ptr<AgentSkills>> skills;

    AgentSkills& SkillsOf(RunPlayer& player) {
        // The lookup inserts an empty entry for an unknown player, which the next step fills. The
        // bound reference lets the same slot be replaced when it belongs to an earlier view at
        // this address.
        std::unique_ptr<AgentSkills>& held = skills[&player];
        // A view that went without a word may have left its entry to a new view in its place.
        if (!held || !held->Serves(player)) held = std::make_unique<AgentSkills>(player);
        return *held;
    }
};

MatchPresentation* MatchPresentation::Create(LogLine log) {
    CharacterTemplates::Register();
    MatchViewTemplates::Register();
    MatchWorldViews::Register();
    engine::GameObject* object = engine::GameObject::Create("MatchPresentation");
    // The object stays inactive while its children are made and bound, so that the managers wake
    // only after the references and callbacks they use are in place.
    object->SetActive(false);
    auto* presentation = object->AddComponent<MatchPresentation>();
    presentation->m_log = std::move(log);
    presentation->Build();
    presentation->Bind();
    object->SetActive(true);
    presentation->StartCoroutine(presentation->MeasureAtFrameEnd());
    return presentation;
}

MatchPresentation* MatchPresentation::Find() {
    engine::World* world = engine::World::CurrentOrNull();
    // Asks for the world without requiring one, so the search may also run when no world exists
    // and then finds nothing.
    return world ? world->FindObjectOfType<MatchPresentation>() : nullptr;
}

void MatchPresentation::Build() {
    // The managers go with this object.
    engine::GameObject& self = *GetGameObject();
    // Build has to run before Bind, which copies these references into its adapters and callbacks;
    // an empty reference copied there would not be filled in later.
    m_players = Child(self, "PlayerManager")->AddComponent<PlayerManager>();
    m_effects = Child(self, "EffectManager")->AddComponent<EffectManager>();
    m_balls = Child(self, "BallManager")->AddComponent<BallManager>();
    m_rooms = Child(self, "RoomManager")->AddComponent<RoomManager>();
    m_lobby = Child(self, "LobbyManager")->AddComponent<LobbyManager>();
    m_lobby->m_objLobby = LobbyStage::Create(self.GetTransform());

    // The rig is put together before it wakes: the camera manager finds its camera, clip player and
    // shake controller then.
    engine::GameObject* rig = Child(self, "CameraRig");
    rig->SetActive(false);
    // Keeps the camera's clip player from starting a clip by itself when the rig wakes.
    rig->AddComponent<engine::Animation>()->playAutomatically = false;
    rig->AddComponent<CameraShakeController>()->m_ShakeLevels = {{0.5f, 0.1f}, {0.5f, 0.4f}};
    engine::GameObject* lens = Child(*rig, "Main Camera");
    lens->SetTag("MainCamera");
    lens->AddComponent<engine::Camera>();
    engine::GameObject* light = Child(self, "InGameLight");
    light->SetActive(false);
    m_camera = rig->AddComponent<CameraManager>();
    m_camera->m_InGameLight = light;
    m_cameraSource = std::make_shared<WorldCameraMatchSource>();
    // The match source is set before the rig is switched on, so the camera manager does not wake
    // without it. Bind fills in the source's layer callbacks afterwards through the shared
    // pointer.
    m_camera->matchSource = m_cameraSource;
    // This sets only the rig's own switch. Its parent is still inactive when called from Create,
    // so the rig wakes together with the other managers, after Bind.
    rig->SetActive(true);
}

void MatchPresentation::Bind() {
    m_bindings = std::make_unique<Bindings>(*this);
    Bindings& b = *m_bindings;

    // Held as they were served: the managers may go before this object hears of it.
    b.camera = m_camera.Get();
    b.roster = m_players.Get();
    FlowServices& services = FlowServices::Current();
    // The casts choose which Register overload is meant, as each adapter is published under its
    // interface type. The camera below already has its interface type and needs none.
    services.Register(static_cast<IMatchViews*>(&b.views));
    services.Register(static_cast<ILobbyStage*>(&b.lobby));
    services.Register(b.camera);
    // The roster is handed over only if a round exists at this moment; a round created later does
    // not get it from here. The round is remembered so that Unbind withdraws the roster from the
    // same one.
    if (RoundManager* round = RoundManager::Instance()) {
        round->SetRoster(b.roster);
        b.round = round;
    }
    CharacterNeighbours::Set(&b.neighbours);
    WorldViewSource::Set(&b.world);
    CreationStage::Set(&b.creation);

    // Room visibility gates the effects and the positional sounds of rooms that are not drawn.
    const auto isRenderRoom = [rooms = m_rooms](std::uint8_t roomID) {
        return !rooms || rooms->IsRenderRoom(roomID);
    };
    m_effects->isRenderRoom = isRenderRoom;
    if (AudioManager* audio = AudioManager::Instance()) audio->isRenderRoom = isRenderRoom;
    m_effects->findRunPlayer =
        [players = m_players](lockstep::EntityRef entity) -> std::optional<EffectManager::EffectOwner> {
        // A roster entry that is not a RunPlayer, such as one of another base type, yields no
        // effect owner, just like an unknown entity.
        auto* player = players ? dynamic_cast<RunPlayer*>(players->GetRunPlayer(entity)) : nullptr;
        if (!player) return std::nullopt;
        return player->AsEffectOwner();
    };
    // The list is rebuilt on each call, so new and vanished balls are picked up without
    // registration. Asking for it also gives each listed ball its room component when it has none
    // yet.
    m_rooms->ballViews = [balls = m_balls] {
        std::vector<engine::Component*> views;
        if (balls)
            for (const auto& ball : balls->ListBalls())
                if (ball) views.push_back(RoomBound<BallObject>::Of(*ball.Get()));
        return views;
    };

    // The camera puts the player views of the followed room on the highlighted layer.
    const auto applyLayer = [](engine::Component* view, std::uint8_t roomID) {
        auto* player = dynamic_cast<RunPlayer*>(view);
        if (!player) return;
        if (player->RoomID() == roomID)
            player->SetTargetPlayer();
        else
            player->ResetLayer();
    };
    m_cameraSource->applyPlayerLayer = applyLayer;
    m_cameraSource->applyPlayerLayers = [players = m_players, applyLayer](std::uint8_t roomID) {
        if (!players) return;
        for (const auto& view : players->ListPlayers())
            if (view) applyLayer(view.Get(), roomID);
    };

    RunPlayerNeighbours::Set(&b.players);

    // Assigns single hooks and not a whole Hooks value, because the same structure carries hooks
    // that the match host sets, such as PID and MovePhaseInGame, and those must survive.
    SimulationStart::Hooks& start = SimulationStart::hooks();
    start.SetRoomMap = [rooms = m_rooms](const std::vector<sim::MapInfo>& map, bool isTopView) {
        if (rooms) rooms->SetRoomMap(map, isTopView);
    };
    start.SetInGameCameraType = [camera = m_camera](bool lockOn) {
        if (camera)
            camera->CurrentThirdPersionCamType(lockOn ? ThirdPersionCameraType::Lockin
                                                      : ThirdPersionCameraType::Default);
    };
    start.SetInGameCamera = [camera = m_camera] {
        if (camera) (void)camera->SetInGame();
    };
}

void MatchPresentation::Unbind() {
    // The bindings double as the marker that something is published, so a second call, or a call
    // before Bind, does nothing.
    if (!m_bindings) return;
    Bindings& b = *m_bindings;
    FlowServices& services = FlowServices::Current();
    // A registration is withdrawn only if it is still this object's own. If a newer presentation
    // has registered in the meantime, its services stay in place.
    if (&services.Views() == &b.views) services.Register(static_cast<IMatchViews*>(nullptr));
    if (&services.LobbyStage() == &b.lobby) services.Register(static_cast<ILobbyStage*>(nullptr));
    if (&services.Camera() == b.camera) services.Register(static_cast<IMatchCamera*>(nullptr));
    // The reference is empty if the round has been destroyed, and the comparison leaves a roster
    // alone that someone else has set since.
    if (RoundManager* round = b.round.Get(); round && &round->Roster() == b.roster) round->SetRoster(nullptr);
    if (&CharacterNeighbours::Get() == &b.neighbours) CharacterNeighbours::Set(nullptr);
    if (&WorldViewSource::Get() == &b.world) WorldViewSource::Set(nullptr);
    if (&CreationStage::Get() == &b.creation) CreationStage::Set(nullptr);
    if (AudioManager* audio = AudioManager::Instance()) audio->isRenderRoom = nullptr;
    MatchWorldViews::Unregister();
    if (&RunPlayerNeighbours::Get() == &b.players) RunPlayerNeighbours::Set(nullptr);
    SimulationStart::Hooks& start = SimulationStart::hooks();
    start.SetRoomMap = nullptr;
    start.SetInGameCameraType = nullptr;
    start.SetInGameCamera = nullptr;
    ListenToGame(nullptr);
    // Skill effects are ended while their handlers and users still exist, because the reset below
    // destroys them.
    for (auto& [player, skills] : b.skills)
        skills->Handler().ClearNow();
    // Comes last: until the registrations above are withdrawn, other parts of the client may still
    // call into the adapters that this destroys.
    m_bindings.reset();
}

void MatchPresentation::ListenToGame(lockstep::Runner* game) {
    // Called each frame, so an unchanged game must return here; otherwise each frame would add
    // another pair of subscriptions.
    if (game == m_subscribedGame) return;
    // A game that is no longer the client's may be gone already, and its dispatcher with it.
    if (m_subscribedGame && ClientManager::DefaultRunner() == m_subscribedGame)
        m_subscribedGame->Events().Unsubscribe(this);
    // Recorded even when null, so that the next running game is seen as a change and gets
    // subscribed.
    m_subscribedGame = game;
    if (!game) return;
    // The effect pool hears the game through this object, which unsubscribes while the game is
    // still there: the pool's own subscription would outlive the game.
    game->Events().Subscribe<sim::EventEffectEvent>(this,
                                                    [effects = m_effects](const sim::EventEffectEvent& e) {
                                                        if (effects) effects->OnEffectEvent(e);
                                                    });
    game->Events().Subscribe<sim::EventSkillEffectEvent>(
        this, [effects = m_effects](const sim::EventSkillEffectEvent& e) {
            if (effects) effects->OnSkillEffect(e);
        });
}

void MatchPresentation::Update() {
    // Polling replaces a start and stop notice. When the game stops running this passes null,
    // which unsubscribes as long as the stopped runner is still the client's.
    ListenToGame(RunningGame());
    ReportBound();
    ReportFollow();
}

void MatchPresentation::OnDestroy() {
    // Measured figures are logged first, which also covers a presentation destroyed in mid-match,
    // before the coroutine could notice the end of the game.
    EndMeasure();
    Unbind();
}

void MatchPresentation::ReportBound() {
    int bound = 0;
    if (m_players)
        for (const auto& view : m_players->ListPlayers())
            if (const auto* player = dynamic_cast<const RunPlayer*>(view.Get()); player && player->IsBound())
                ++bound;
    // Logs changes only. With 3 bound views, then 3, then 5 on successive frames, the second frame
    // is silent and the third logs 5.
    if (bound == m_reportedBound) return;
    m_reportedBound = bound;
    if (m_log) m_log("views " + std::to_string(bound) + " bound");
}

void MatchPresentation::ReportLobbyPose() {
    const RunPlayerModel* model = m_players ? m_players->LobbyPlayerMy() : nullptr;
    // An inactive lobby model has no visible pose to report, so nothing is logged for it. The rank
    // is added further down only if the result packet has arrived.
    if (!model || !model->GetGameObject()->ActiveInHierarchy() || !m_log) return;
    std::string line = "lobby pose " + sim::EnumName(model->AniState());
    const RoundManager* round = RoundManager::Instance();
    if (round && round->EndGameResultPacket())
        line += " rank " + std::to_string(round->EndGameResultPacket()->Rank);
    m_log(line);
}

void MatchPresentation::ReportFollow() {
    const auto* followed = m_camera ? dynamic_cast<const RunPlayerBase*>(m_camera->TargetPlayer()) : nullptr;
    // PID 0 stands for following nobody. It is remembered but not logged, so a camera that goes
    // from player 7 to nobody and back to 7 logs player 7 twice.
    const std::int64_t pid = followed ? followed->PID() : 0;
    if (pid == m_reportedFollow) return;
    m_reportedFollow = pid;
    if (pid != 0 && m_log) m_log("follow pid " + std::to_string(pid));
}

engine::Routine MatchPresentation::MeasureAtFrameEnd() {
    // At the end of the frame the views stand where the frame drew them.
    for (;;) {
        // Waiting comes before measuring in each round; the loop has no exit of its own and runs
        // for as long as the coroutine does.
        co_await engine::WaitForEndOfFrame();
        Measure();
    }
}

// For each agent, keeps its recent predicted positions, newest first, and finds the latest one
// that matches where its view stands. The index of that entry is the view's lag in frames; the
// largest lag over all agents and frames is kept for the closing log line.
void MatchPresentation::Measure() {
    lockstep::Runner* game = RunningGame();
    // A change to null counts too: the finished match is logged at the first frame end without a
    // running game, and later idle frames compare equal and pass. Counters are reset only when a
    // new game begins.
    if (game != m_measuredGame) {
        EndMeasure();
        m_measuredGame = game;
        if (game) {
            m_worstLag = 0;
            m_framesMeasured = 0;
            m_rollbacks = 0;
        }
    }
    const MatchEntityViewUpdater* updater = Updater();
    if (!game || !updater) return;
    // Copied each measured frame because EndMeasure may run when the runner no longer exists, so
    // it must not ask the game itself.
    m_rollbacks = game->Stats().Rollbacks;

    auto& frame = static_cast<sim::Frame&>(game->Predicted());
    // The histories are rebuilt from the agents found in this frame, so those of entities that
    // have left the match are dropped and the map cannot grow with the match.
    std::map<lockstep::EntityRef, std::deque<engine::Vector3>> seen;
    // Stays at -1 when no agent with a transform is found. Such a frame is not counted, as 0 would
    // pass for a perfect result.
    int worst = -1;
    auto agents = frame.Filter<sim::Agent>();
    lockstep::EntityRef entity;
    sim::Agent* agent = nullptr;
    while (agents.Next(&entity, &agent)) {
        // The const frame selects read-only access, since measuring must not alter the
        // simulation's state.
        const auto* transform = std::as_const(frame).GetPointer<lockstep::Transform3D>(entity);
        if (!transform) continue;
        std::deque<engine::Vector3> history = std::move(m_history[entity]);
        history.push_front(ToVector3(transform->Position));
        // Keeps one entry more than the window, so that indices 0 to kLagWindow are valid and a
        // lag of exactly kLagWindow can still be recognised.
        if (history.size() > static_cast<std::size_t>(kLagWindow) + 1) history.pop_back();
        // How many drawn frames ago the entity stood where its view stands now.
        int lag = kLagWindow + 1;
        if (const EntityView* view = updater->GetView(entity)) {
            const engine::Vector3 shown = view->GetTransform()->Position();
            // Searches from the newest position and stops at the first match. With x positions 3,
            // 2, 1 and the view at 2 the lag is 1; an agent standing still matches at index 0, so
            // resting never counts as lag.
            for (std::size_t k = 0; k < history.size(); ++k)
                if (SamePlace(shown, history[k])) {
                    lag = static_cast<int>(k);
                    break;
                }
        }
        worst = std::max(worst, lag);
        seen.emplace(entity, std::move(history));
    }
    // Replaces the old map whole, which is needed since its histories were moved out above and are
    // left without meaningful contents.
    m_history = std::move(seen);
    if (worst < 0) return;
    ++m_framesMeasured;
    m_worstLag = std::max(m_worstLag, worst);
}

void MatchPresentation::EndMeasure() {
    // Reads only stored figures and uses the game pointer just as a flag. A game in which no frame
    // was measured logs nothing, and a repeated call finds the pointer cleared and stays silent.
    if (m_measuredGame && m_framesMeasured > 0 && m_log)
        m_log("views worst lag " + std::to_string(m_worstLag) + " frames over " +
              std::to_string(m_framesMeasured) + " frames with " + std::to_string(m_rollbacks) +
              " rollbacks");
    m_measuredGame = nullptr;
    // Entity references may recur in the next game, so positions from this one must not remain to
    // be matched against its views.
    m_history.clear();
}

}  // namespace client::app
