// The agent's interactions with chests, dropped items and doors. The reach test and the cancel that
// the agent's own rules rely on are here; starting, timing and completing an interaction and the
// offered item list belong to the interaction rules, which fill in the rest.
#include "simulation/AIUnit.h"
#include "simulation/Agent.h"
#include "simulation/Frame.h"
#include "simulation/PlayerMove.h"

namespace sim {

bool Agent::IsAbleInteraction() const {
    return InteractionType == QInteractionType::None && InteractionEntity == EntityRef{} &&
           InteractionTimer <= FP::Zero;
}

void Agent::CancelInteraction(Frame& f, EntityRef entity) {
    if (InteractionType != QInteractionType::None) {
        f.Events.InteractionObject(SelfEntity, InteractionType, QInteractionState::None, EntityRef{}, 0,
                                   RoomID);
        if (AIUnit* unit = f.TryGet<AIUnit>(entity)) unit->ExecutedInteraction(f, false);
    }
    if (PlayerMove* move = f.TryGet<PlayerMove>(entity)) move->SetInteraction(f, FP::Zero);
    ViewInteractionItem = EntityRef{};
    ViewInteractionObject = EntityRef{};
    ViewInteractionItemList = false;
    InteractionType = QInteractionType::None;
    InteractionEntity = EntityRef{};
    InteractionTimer = -FP::_1;
}

void Agent::OnInteraction(Frame& f, AgentFilter& filter, int16_t choice) {
    (void)f, (void)filter, (void)choice;
}

void Agent::UpdateInteraction(Frame& f, AgentFilter& filter) {
    (void)f, (void)filter;
}

void Agent::OnInGameItemChange(Frame& f, EntityRef entity, int16_t uniqueIndex) {
    (void)f, (void)entity, (void)uniqueIndex;
}

void Agent::OnTriggerExit3D(Frame& f, const lockstep::ContactInfo3D& info) {
    (void)f, (void)info;
}

}  // namespace sim
