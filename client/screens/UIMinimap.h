#pragma once
// The HUD's minimap: the map's rooms as icons laid out from the simulation's room positions, the
// followed player's room and the own player's visited rooms, an arrow for the followed player's
// facing over a layer that scrolls to keep the player in the middle, marks for rooms with a monster
// or a chest, and the restricted area: a clipped region of the area's size, the next safe circle
// and the time until the area starts and until it shrinks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/presentation/RunPlayerBase.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"
#include "simulation/Enums.h"
#include "simulation/Events.h"

namespace sim {
class Frame;
}

namespace client {

class UIMinimapRoom : public MonoBehaviourObject {
public:
    enum class RoomState { NotVisit = 0, Curr = 1, Visit = 2 };
    static constexpr const char* NORMAL_BG_SPR_NAME = "MinimapRoom";
    static constexpr const char* NOTVISIT_BG_SPR_NAME = "MinimapRoomSub";

    engine::Ref<ui::UISprite> sprTargetIcon;
    engine::Ref<engine::GameObject> m_objSelf;
    engine::Ref<engine::Transform> m_transSelf;
    int m_roomID = 0;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<UIMinimapRoom>(); }

    [[nodiscard]] engine::GameObject* ObjSelf();
    [[nodiscard]] engine::Transform* TransSelf();
    void SetState(RoomState state);
    void SetRoomID(int room_id);
    void Clear();
    [[nodiscard]] RoomState State() const { return m_state; }

private:
    RoomState m_state = RoomState::NotVisit;
};

// One room of the map as the minimap lays it out: its id and its position on the map plane.
struct MinimapRoomPoint {
    int RoomID = 0;
    float X = 0;
    float Z = 0;
};

class UIMinimap : public MonoBehaviourObject {
public:
    static constexpr const char* kName = "UIMinimap";
    static constexpr float kMonsterOffset = 13;
    static constexpr float kChestOffset = 15;

    engine::Ref<UIMinimapRoom> scriptRoom;
    engine::Ref<engine::Transform> transRotPointer;
    engine::Ref<engine::Transform> transMovePointer;
    engine::Ref<engine::Transform> transRoot;
    engine::Ref<engine::Transform> transUp, transRight, transBottom, transLeft;
    engine::Vector2 RoomImgSize{47, 47};
    engine::Ref<ui::UIPanel> panelRestrict;
    float MFReduceRate_BackView = 1.42f;
    float MFReduceRate_TopView = 3;
    engine::Ref<engine::GameObject> m_objSpawnTime;
    engine::Ref<ui::UILabel> m_labelSpawnTime;
    engine::Ref<engine::GameObject> m_objNextMoveTime;
    engine::Ref<ui::UILabel> m_labelNextMoveTime;
    engine::Ref<ui::UISprite> m_sprNextCircle;
    engine::Ref<engine::GameObject> objBoxIcon;
    engine::Ref<ui::UITexture> textureBoxIcon;
    engine::Ref<engine::GameObject> objMonsterIcon;
    engine::Ref<ui::UITexture> textureMonsterIcon;
    engine::Ref<engine::GameObject> objRoot;
    engine::Ref<engine::GameObject> objNotIntialized;
    std::vector<engine::Ref<UIMinimapRoom>> m_listRooms;
    bool m_isCreated = false;
    engine::Ref<UIMinimapRoom> m_ActivatedRoom;
    std::vector<int> m_listVisitedRoom;
    engine::Vector2 m_uiCenter{};
    engine::Vector2 m_mapCenter{};
    engine::Vector2 m_rate{};
    std::string m_StringBuilder;
    bool m_isRestirctedInited = false;
    engine::Ref<engine::GameObject> m_objRestrict;
    std::map<std::uint8_t, engine::Ref<engine::GameObject>> m_dicMonsterIcons;
    std::map<std::uint8_t, engine::Ref<engine::GameObject>> m_dicBoxIcons;
    engine::Vector3 m_CircleCenterPos{};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    std::unique_ptr<engine::Component> Clone() const override;

    void Initialize();
    bool Create(sim::Frame& frame);
    // The same from the rooms themselves: `roomSide` is one room's side and `calculateRate` the
    // simulation's room calculation rate.
    bool Create(const std::vector<MinimapRoomPoint>& rooms, float roomSide, float calculateRate);
    void StartIngame();
    void AddObjectIcon_Monster(std::uint8_t roomID, std::int32_t monsterID);
    void AddObjectIcon_Chest(std::uint8_t roomID, std::int32_t chestID);
    void UpdateCurrRoom(std::uint8_t roomID, RunPlayerBase* target_player);
    void ResetHistory(bool load_local);
    void Clear();
    [[nodiscard]] engine::Vector2 GetRelativePos() const;
    void OnEventInteractionObject(const sim::EventInteractionObject& interaction);
    void OnEventPlayerState(const sim::EventPlayerState& playerState);

    [[nodiscard]] engine::GameObject* ObjRestrict();
    // The map point of a world point on the map plane.
    [[nodiscard]] engine::Vector2 UIPoint(float x, float z) const;
    // The scale of restricted-area sizes for the round's view.
    [[nodiscard]] float ReduceRate() const;

    /// Builds the minimap's widgets in code under `root`.
    static void BuildTemplate(engine::GameObject& root);

private:
    void InitRestrictedArea();
    engine::Routine UpdateCharPosition();
    void UpdateFrame(sim::QRestrictedAreaState& remembered);
    UIMinimapRoom* FindRoom(int roomID) const;
    engine::GameObject* AddObjectIcon(std::uint8_t roomID, engine::GameObject* iconTemplate,
                                      ui::UITexture* texture, const std::string* iconAsset,
                                      std::map<std::uint8_t, engine::Ref<engine::GameObject>>& own,
                                      std::map<std::uint8_t, engine::Ref<engine::GameObject>>& other,
                                      float offset);

    engine::RoutineId m_updateRoutine{};
    float m_calculateRate = 1;
    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
