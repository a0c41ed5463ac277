#pragma once
// One entry of the in-match death feed: a name plate shown at a place of the feed for a few seconds
// of real time, sliding to the next place when a newer entry arrives. The HUD owns the feed.

#include <cstdint>
#include <memory>
#include <string>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/ClientSeams.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace client {

class UIViewResultSlot : public MonoBehaviourObject {
public:
    static constexpr const char* kName = "UIViewResultSlot";
    // The slide covers its way at this rate per second: 0.2 s.
    static constexpr float kSlideRate = 5;

    engine::Ref<engine::GameObject> m_objCommon;
    engine::Ref<ui::UILabel> m_labelCommonName;
    engine::Ref<ui::UISprite> m_sprCommonNameBack;
    engine::Ref<engine::GameObject> m_objSuccess, m_objFailed, m_objScoreUp, m_obj1st, m_obj2nd, m_obj3rd;
    engine::Ref<engine::GameObject> m_objBGTeam1, m_objBGTeam2;
    engine::Vector3 m_OriLocalPos{};
    engine::Vector3 m_DestPos{};
    engine::Vector3 m_StartPos{};
    float m_TimeCheck = 0;
    engine::RoutineId m_MoveCoroutine{};
    engine::Color m_MyNameColor{255 / 255.0f, 132 / 255.0f, 135 / 255.0f, 1};
    engine::Color m_NameColor{2 / 255.0f, 56 / 255.0f, 117 / 255.0f, 1};

    [[nodiscard]] int MoveIndex() const { return m_MoveIndex; }
    void MoveIndex(int index) { m_MoveIndex = index; }
    [[nodiscard]] bool IsEmpty() const { return m_MoveIndex < 0; }

    void Awake() override;
    void LateUpdate() override;
    std::unique_ptr<engine::Component> Clone() const override;

    void ShowResult(std::int64_t pid, const std::string& nickName, EActionType type, int value, int teamIndex,
                    float viewTime, engine::Vector3 pos);
    void SetCommonSlot(std::int64_t pid, const std::string& nickName, EActionType type, int value,
                       int teamIndex);
    void SetDestPos(engine::Vector3 pos);
    void InitData();

    /// Builds the entry's widgets in code under `root`.
    static void BuildTemplate(engine::GameObject& root);

private:
    engine::Routine MoveRoutine();

    int m_MoveIndex = -1;
};

}  // namespace client
