/*
 * Draws a line between the two ends of a Swap or Pull skill. SetSkillInfo turns both entities into
 * transforms once, and LateUpdate reads their positions on each call so that the line follows
 * them. OnDisable forgets both ends, so SetSkillInfo must run again before a reused object can
 * draw.
 */
#include "client/presentation/SkillLineObject.h"

#include "client/presentation/BallManager.h"
#include "client/presentation/BallObject.h"
#include "client/presentation/PlayerManager.h"

namespace client {

namespace {

RunPlayerBase* PlayerView(lockstep::EntityRef entity) {
    const PlayerManager* players = PlayerManager::Instance();
    return players ? players->GetRunPlayer(entity) : nullptr;
}

BallObject* BallView(lockstep::EntityRef entity) {
    const BallManager* balls = BallManager::Instance();
    return balls ? balls->GetBall(entity) : nullptr;
}

constexpr engine::Vector3 kRaised{0, 1, 0};

}  // namespace

void SkillLineObject::Awake() {
    // A renderer that is already set is kept; the search runs only without one.
    if (!m_LineRender) m_LineRender = GetGameObject()->GetComponentInChildren<engine::LineRenderer>(true);
}

void SkillLineObject::SetSkillInfo(sim::QSkillTypes skillType, lockstep::EntityRef target1,
                                   lockstep::EntityRef target2) {
    engine::Transform* first = nullptr;
    engine::Transform* second = nullptr;
    switch (skillType) {
        case sim::QSkillTypes::Swap: {
            RunPlayerBase* user = PlayerView(target1);
            RunPlayerBase* other = PlayerView(target2);
            if (!user || !other) return;
            first = user->GetTransform();
            second = other->GetTransform();
            break;
        }
        case sim::QSkillTypes::Pull: {
            RunPlayerBase* user = PlayerView(target1);
            BallObject* ball = BallView(target2);
            if (!user || !ball) {
                GetGameObject()->SetActive(false);
                return;
            }
            first = user->GetTransform();
            second = ball->GetTransform();
            break;
        }
        default:
            GetGameObject()->SetActive(false);
            return;
    }
    // Stored only after both ends were found, so one end is never set without the other.
    m_SkillType = skillType;
    m_Target1 = first;
    m_Target2 = second;
}

void SkillLineObject::LateUpdate() {
    if (!m_LineRender || !m_Target1 || !m_Target2) return;
    // Points 0 and 1 are written below, so at least two must exist; a larger count is kept.
    if (m_LineRender->positionCount() < 2) m_LineRender->positionCount(2);
    const engine::Vector3 from = m_Target1->Position() + kRaised;
    // For a target at (4, 0, 2), Swap ends the line at (4, 1, 2) and Pull at (4, 0, 2).
    const engine::Vector3 to =
        m_SkillType == sim::QSkillTypes::Swap ? m_Target2->Position() + kRaised : m_Target2->Position();
    m_LineRender->SetPosition(0, from);
    m_LineRender->SetPosition(1, to);
}

void SkillLineObject::OnDisable() {
    m_Target1 = nullptr;
    m_Target2 = nullptr;
}

// Passes on the enabled state only; the renderer and the targets are not handed to the copy.
std::unique_ptr<engine::Component> SkillLineObject::Clone() const {
    auto copy = std::make_unique<SkillLineObject>();
    CopyEnabledTo(*copy);
    return copy;
}

}  // namespace client
