/*
 * Drives one bot as a state machine that picks where to walk and when to jump, attack, use a skill
 * or interact. Update runs the timers, rolls for a skill, applies a due state change and then
 * steers, in that order. ChangeState only files a request, which ApplyState carries out on a later
 * Update. Results wait in MoveDir, the IsJump, IsSkill and IsAttack flags and InteractionValue
 * until the getters collect them, and ExecutedInteraction reports back how an interaction went.
 * Chances come from the frame's generator, so adding, dropping or reordering a draw shifts the
 * draws after it.
 */
#include "simulation/AIUnit.h"

#include <vector>

#include "simulation/Agent.h"
#include "simulation/Ball.h"
#include "simulation/DropInGameItem.h"
#include "simulation/Frame.h"
#include "simulation/ItemBox.h"
#include "simulation/ItemManager.h"
#include "simulation/PlayerMove.h"
#include "simulation/RoomCheck.h"
#include "simulation/TeleportRoom.h"
#include "simulation/TutorialManager.h"

namespace sim {

namespace {

using AITypeData = AIDefine::AITypeData;

// Marks a target position as not set; IsSet compares against exactly this value.
constexpr FPVector3 kFarAway{FP::UseableMax, FP::UseableMax, FP::UseableMax};
// Within this squared distance a door or an item counts as reached.
constexpr FP kReachSquared = FP::_0_5;
// 1.03 and 4/3, as the attack-range factors of the ball checks.
constexpr FP kDeflectReach = FP::FromRaw(67502);
// CheckAttackRangeToBall adds another 0.5 to the range scaled by this factor.
constexpr FP kHitReach = FP::FromRaw(87381);
constexpr FP kForceFieldReach = FP::FromRaw(98304);  // 1.5

bool IsSet(FPVector3 p) {
    return p != kFarAway;
}

// Null when the run's table has no row for the type; callers then skip the decision or use a
// fallback.
const AITypeData* TypeOf(Frame& f, int32_t typeId) {
    return f.Run().AI.GetAITypeData(typeId);
}

// Both timers must have run out: a skill that is still active or still waiting to activate blocks
// a new decision.
bool IsSkillIdle(const Agent& agent) {
    return agent.CurrSkill.MaintainTime <= FP::Zero && agent.CurrSkill.DelayActiveTime <= FP::Zero;
}

FP DistanceOf(const AIDefine& ai, QDistantType type) {
    switch (type) {
        case QDistantType::Short:
            return ai.DistanceNear;
        case QDistantType::Long:
            return ai.DistanceFar;
        default:
            return ai.DistanceMiddle;
    }
}

// Turns a room offset into one door side. With dx = -2 and dz = 0 the answer is Left; with dx = -2
// and dz = 3 a coin toss picks Left or Up. The generator is used only in that diagonal case.
QMoveRoomType SideTowards(Frame& f, int32_t dx, int32_t dz) {
    const QMoveRoomType horizontal = dx < 0 ? QMoveRoomType::Left : QMoveRoomType::Right;
    const QMoveRoomType vertical = dz < 0 ? QMoveRoomType::Down : QMoveRoomType::Up;
    if (dx == 0 && dz == 0) return QMoveRoomType::None;
    if (dz == 0) return horizontal;
    if (dx == 0) return vertical;
    return f.RNG().Next(0, 2) == 1 ? vertical : horizontal;
}

}  // namespace

// Binds the unit to its entity and forgets its targets and decision delays. State None has no case
// in ApplyState, so the unit stands still until ChangeState names a real state.
void AIUnit::SetData(Frame& f, EntityRef entity, int32_t typeId, QAgentType agentType) {
    SelfEntity = entity;
    TypeID = typeId;
    AgentType = agentType;
    currState = AIMoveStateType::None;
    targetState = AIMoveStateType::None;
    TargetPos = TargetDoorPos = TargetItemPos = kFarAway;
    TargetNodeIndex = RoomCheck::NO_NODE;
    TargetRoomIndex = 0;
    TargetItemIndex = 0;
    HitDecisionDelay = ItemFarmingDecisionDelay = MoveRoomDecisionDelay = RandomJumpTime =
        SkillDecisionDelay = FP::Zero;
    // Only agents of type AI get a random jump timer here.
    if (agentType == QAgentType::AI) {
        IsJump = false;
        DrawRandomJumpTime(f);
    }
}

void AIUnit::DrawRandomJumpTime(Frame& f) {
    const AITypeData* type = TypeOf(f, TypeID);
    // With a maximum of zero the timer is left as it is, so once it has run out no further random
    // jump follows.
    if (!type || type->MaxRandomJumpRate == FP::Zero) return;
    RandomJumpTime = f.RNG().Next(type->MinRandomJumpRate, type->MaxRandomJumpRate);
}

// Works on SelfEntity rather than the entity passed in. An agent that is missing or not alive
// freezes all timers and the state, since nothing below runs.
void AIUnit::Update(Frame& f, EntityRef entity) {
    (void)entity;
    Agent* agent = f.TryGet<Agent>(SelfEntity);
    if (!agent || agent->AgentState != QAgentState::Alive) return;
    const FP dt = f.DeltaTime();

    if (RandomJumpTime > FP::Zero) {
        RandomJumpTime -= dt;
        if (RandomJumpTime <= FP::Zero) {
            // The flag stays up until GetAIJump clears it or SetJump overwrites it, while the next
            // wait is drawn at once.
            IsJump = true;
            DrawRandomJumpTime(f);
        }
    }
    // These delays may stop slightly below zero, which is why the decisions test them with <=
    // zero.
    for (FP* delay :
         {&HitDecisionDelay, &SkillDecisionDelay, &MoveRoomDecisionDelay, &ItemFarmingDecisionDelay})
        if (*delay > FP::Zero) *delay -= dt;

    UpdateSkillDecision(f, *agent);

    // A negative delay holds the state until an event requests another one.
    if (StateDelay >= FP::Zero) {
        // Zero means due now: subtracting dt makes it negative and ApplyState runs in this Update.
        // A delay that lands exactly on zero waits one more tick.
        StateDelay -= dt;
        if (StateDelay < FP::Zero) ApplyState(f);
    }
    // Steering comes last so that a state entered above already moves in this tick. A change
    // requested in here is applied by the next Update at the earliest.
    UpdateState(f);
}

// Overwrites an earlier request that was not applied yet, and cuts short the running state's
// delay. A caller that needs a different delay must set StateDelay after this call.
void AIUnit::ChangeState(Frame& f, AIMoveStateType state) {
    (void)f;
    targetState = state;
    StateDelay = FP::Zero;
}

// A target that differs from the current state means a change, so the new state is entered. The
// same target means that the state's own time ran out or it was requested again, so its EndState
// method decides what follows. StateDelay is already negative here, so a StartState method that
// leaves it alone holds the state.
void AIUnit::ApplyState(Frame& f) {
    if (targetState != currState) {
        currState = targetState;
        switch (currState) {
            case AIMoveStateType::Idle:
                StartState_Idle(f);
                break;
            case AIMoveStateType::Chase:
                StartState_Chase(f);
                break;
            case AIMoveStateType::RunOut:
                StartState_RunOut(f);
                break;
            case AIMoveStateType::ToNextRoom:
                StartState_ToNextRoom(f);
                break;
            case AIMoveStateType::WaitNextRoom:
                StartState_WaitNextRoom(f);
                break;
            case AIMoveStateType::ToGainItem:
                StartState_ToGainItem(f);
                break;
            case AIMoveStateType::WaitGainItem:
                StartState_WaitGainItem(f);
                break;
            case AIMoveStateType::GainItem:
                StartState_GainItem(f);
                break;
            default:
                break;
        }
        return;
    }
    switch (currState) {
        case AIMoveStateType::Idle:
            EndState_Idle(f);
            break;
        case AIMoveStateType::Chase:
            EndState_Chase(f);
            break;
        case AIMoveStateType::RunOut:
            EndState_RunOut(f);
            break;
        case AIMoveStateType::ToNextRoom:
            EndState_ToNextRoom(f);
            break;
        case AIMoveStateType::WaitNextRoom:
            EndState_WaitNextRoom(f);
            break;
        case AIMoveStateType::ToGainItem:
            EndState_ToGainItem(f);
            break;
        case AIMoveStateType::WaitGainItem:
            EndState_WaitGainItem(f);
            break;
        case AIMoveStateType::GainItem:
            EndState_GainItem(f);
            break;
        default:
            break;
    }
}

// ---- State entries ----

void AIUnit::StartState_Idle(Frame& f) {
    // Makes the bot's main decision in three steps: farm an item, change rooms, or else choose
    // between chase, run-out and staying idle. A failed roll falls through to the next step within
    // the same call.
    const AITypeData* type = TypeOf(f, TypeID);
    const Agent* agent = f.TryGet<Agent>(SelfEntity);
    if (!type || !agent) return;
    const uint8_t room = agent->RoomID;
    // Items and doors are considered only while the room's count of living agents is at most one,
    // so a bot with opponents goes straight to the last roll.
    if (AgentType == QAgentType::AI && RoomCheck::GetAliveRoomAgents(f, room, true, true) <= 1) {
        const uint8_t safe = RoomCheck::GetReststricSafeArea(f);
        ItemManager* items = f.TryGetSingleton<ItemManager>();
        // The search for an item and the draw happen only when the other conditions hold,
        // including that no item is targeted yet.
        if (safe == 0 && ItemFarmingDecisionDelay <= FP::Zero && TargetItemIndex == 0 && items &&
            items->IsExistTargetItem(f, room)) {
            const FP r = f.RNG().Next();
            // Set before the roll is judged, so a refusal also has to wait before the next try.
            ItemFarmingDecisionDelay = type->ItemFarmingDelay;
            if (type->ItemFarmingRate > FP::Zero && r <= type->ItemFarmingRate) {
                ChangeState(f, AIMoveStateType::ToGainItem);
                return;
            }
        }
        if (MoveRoomDecisionDelay <= FP::Zero) {
            const FP r = f.RNG().Next();
            // A nonzero safe area switches to the WhenRst pair of rate and delay.
            const FP rate = safe == 0 ? type->MoveRoomRate : type->MoveRoomRateWhenRst;
            MoveRoomDecisionDelay =
                safe == 0 ? type->MoveRoomDecisionDelay : type->MoveRoomDecisionDelayWhenRst;
            if (rate > FP::Zero && r <= rate) {
                ChangeState(f, AIMoveStateType::ToNextRoom);
                return;
            }
        }
    }
    // One draw is split into bands. With ChaseRate 0.2 and RunoutRate 0.4, r up to 0.2 chases, r
    // up to 0.6 runs out, and anything above stays idle.
    const FP r = f.RNG().Next();
    if (type->ChaseRate > FP::Zero && r <= type->ChaseRate) {
        ChangeState(f, AIMoveStateType::Chase);
    } else if (r > type->ChaseRate + type->RunoutRate) {
        // Staying idle only sets a timer. When it runs out, targetState still equals currState, so
        // EndState_Idle rolls the whole decision again.
        StateDelay = f.RNG().Next(type->IdleStateMinTime, type->IdleStateMaxTime);
    } else {
        ChangeState(f, AIMoveStateType::RunOut);
    }
}

void AIUnit::StartState_Chase(Frame& f) {
    const Agent* agent = f.TryGet<Agent>(SelfEntity);
    const uint8_t room = agent ? agent->RoomID : 0;
    const AIDefine& ai = f.Run().AI;
    // A target from an earlier chase is kept unless the reset roll asks for a new search; without
    // a target no reset roll is drawn.
    if (TargetEntity == EntityRef::None) {
        TargetEntity = FindTarget(f, room);
    } else if (ai.ResetTargetRate > FP::Zero && f.RNG().Next() < ai.ResetTargetRate) {
        TargetEntity = FindTarget(f, room);
    }
    // StateDelay is already negative, and UpdateState sees the empty target in this same tick and
    // requests Idle.
    if (TargetEntity == EntityRef::None) return;
    const AITypeData* type = TypeOf(f, TypeID);
    const FP c = f.RNG().Next(FP::Zero, ai.DistanceMaxRandom);
    // The random part is centred on the type's distance: with 20 and a maximum of 2, the stop
    // distance lies between 19 and 21.
    const FP stop =
        DistanceOf(ai, type ? type->DistanceType : QDistantType::Middle) + c - ai.DistanceMaxRandom / 2;
    // Kept squared, because SteerTowards returns a squared distance.
    ApproachLength = stop * stop;
    StateDelay = type ? f.RNG().Next(type->ChaseStateMinTime, type->ChaseStateMaxTime) : FP::Zero;
}

void AIUnit::StartState_RunOut(Frame& f) {
    const Agent* agent = f.TryGet<Agent>(SelfEntity);
    const uint8_t room = agent ? agent->RoomID : 0;
    const Transform3D* transform = f.TryGetConst<Transform3D>(SelfEntity);
    // Without a transform the previously chosen node stands in as the starting point.
    const FPVector3 from =
        transform ? transform->Position : RoomCheck::GetNodePos(f, room, TargetNodeIndex, false);
    const AIDefine& ai = f.Run().AI;
    TargetNodeIndex =
        RoomCheck::GetLeastRiskNodeIndex(f, room, from, ai.NodeSelectPosRiskCenterValue,
                                         ai.NodeSelectPosRiskSize, ai.NodeSelectPosRiskDecrease);
    TargetPos = RoomCheck::GetNodePos(f, room, TargetNodeIndex, true);
    // With no usable node the bot's own position becomes the goal, so UpdateState counts it as
    // reached and goes back to Idle.
    if (!IsSet(TargetPos)) TargetPos = from;
    const AITypeData* type = TypeOf(f, TypeID);
    StateDelay = type ? f.RNG().Next(type->RunoutStateMinTime, type->RunoutStateMaxTime) : FP::Zero;
}

void AIUnit::StartState_ToNextRoom(Frame& f) {
    // A door chosen earlier is kept until ExecutedInteraction or SetData clears it, so a bot that
    // fell back to Idle on the way heads for the same door again.
    if (TargetRoomIndex != 0) return;
    const Agent* agent = f.TryGet<Agent>(SelfEntity);
    if (!agent) return;
    const uint8_t room = agent->RoomID;
    const std::vector<EntityRef>* doors = RoomCheck::GetTeleportRoomEntity(f, room);
    const TeleportRoom* door = nullptr;
    const uint8_t safe = RoomCheck::GetReststricSafeArea(f);
    int32_t dx = 0;
    int32_t dz = 0;
    // With a safe area set, the first door on the side facing it is taken.
    if (safe != 0 && doors && !doors->empty() && RoomCheck::GetDiffIndex(f, room, safe, dx, dz)) {
        const QMoveRoomType side = SideTowards(f, dx, dz);
        for (EntityRef e : *doors) {
            const TeleportRoom* candidate = f.TryGet<TeleportRoom>(e);
            if (candidate && candidate->MoveType == side) {
                door = candidate;
                break;
            }
        }
    }
    // No safe area, or no door on the wanted side: any door of the room will do. The upper bound
    // of the draw is exclusive, so k is a valid index.
    if (!door) {
        if (!doors || doors->empty()) return;
        const int32_t k = f.RNG().Next(0, static_cast<int32_t>(doors->size()));
        door = f.TryGet<TeleportRoom>((*doors)[static_cast<size_t>(k)]);
        // On these early returns TargetDoorPos stays unset, and UpdateState sends the bot back to
        // Idle.
        if (!door) return;
    }
    TargetRoomIndex = door->MoveRoomID;
    TargetDoorPos = door->CurrPosition;
    // No time limit for the walk: UpdateState ends it on arrival.
    StateDelay = -FP::_1;
}

void AIUnit::StartState_WaitNextRoom(Frame& f) {
    (void)f;
    // Room changes ask with -2, item pick-ups first with -1 and then with the item's index. The
    // negative delay then waits for ExecutedInteraction.
    InteractionValue = -2;
    StateDelay = -FP::_1;
}

void AIUnit::StartState_ToGainItem(Frame& f) {
    // An item that is already targeted is kept and not searched for again.
    if (TargetItemIndex == 0) {
        const Agent* agent = f.TryGet<Agent>(SelfEntity);
        ItemManager* items = f.TryGetSingleton<ItemManager>();
        int16_t index = 0;
        FPVector3 position = kFarAway;
        if (agent && items && items->FindGainableItem(f, agent->RoomID, *agent, index, position) &&
            index != 0) {
            TargetItemIndex = index;
            TargetItemPos = position;
        } else {
            ChangeState(f, AIMoveStateType::Idle);
        }
    }
    // This also holds back the Idle request made above when nothing was found. UpdateState then
    // finds TargetItemPos unset and requests Idle again.
    StateDelay = -FP::_1;
}

void AIUnit::StartState_WaitGainItem(Frame& f) {
    InteractionValue = -1;
    ChangeState(f, AIMoveStateType::GainItem);
    // Must follow ChangeState, whose zero delay would start GainItem on the next Update. This way
    // GainItem is only noted, and ExecutedInteraction decides whether it happens.
    StateDelay = -FP::_1;
}

void AIUnit::StartState_GainItem(Frame& f) {
    (void)f;
    // The index is sent without its sign, so -7 and 7 both ask for 7; negative values stay free
    // for the -1 and -2 requests.
    InteractionValue = static_cast<int16_t>(TargetItemIndex < 0 ? -TargetItemIndex : TargetItemIndex);
    StateDelay = -FP::_1;
}

// ---- State exits ----

void AIUnit::EndState_Idle(Frame& f) {
    // The idle time is over, so the decision is rolled anew without leaving the state.
    StartState_Idle(f);
}
void AIUnit::EndState_Chase(Frame& f) {
    // A finished chase passes through Idle, where the next action is rolled. TargetEntity survives
    // for a later chase.
    ChangeState(f, AIMoveStateType::Idle);
}
void AIUnit::EndState_RunOut(Frame& f) {
    ChangeState(f, AIMoveStateType::Idle);
}
void AIUnit::EndState_ToNextRoom(Frame& f) {
    // Comes up when the state is requested while already active; the door is then looked up only
    // if none is chosen.
    StartState_ToNextRoom(f);
}
void AIUnit::EndState_WaitNextRoom(Frame& f) {
    StartState_WaitNextRoom(f);
}
void AIUnit::EndState_ToGainItem(Frame& f) {
    ChangeState(f, AIMoveStateType::Idle);
}
void AIUnit::EndState_WaitGainItem(Frame& f) {
    ChangeState(f, AIMoveStateType::Idle);
}
void AIUnit::EndState_GainItem(Frame& f) {
    ChangeState(f, AIMoveStateType::Idle);
}

// ---- Steering ----

FP AIUnit::SteerTowards(FPVector3 from, FPVector3 to) {
    // Works on the ground plane, so a height difference neither turns the bot nor counts as
    // distance. MoveDir is updated as a side effect, even when the goal is within reach.
    const FPVector2 d{to.X - from.X, to.Z - from.Z};
    MoveDir = d.Normalized();
    return d.SqrMagnitude();
}

void AIUnit::UpdateState(Frame& f) {
    const Agent* agent = f.TryGet<Agent>(SelfEntity);
    const Transform3D* transform = f.TryGetConst<Transform3D>(SelfEntity);
    switch (currState) {
        case AIMoveStateType::Chase: {
            // A target that left the room, or was never found, ends the chase and stops the bot in
            // the same tick.
            if (TargetEntity == EntityRef::None || !agent ||
                !RoomCheck::IsRoomPlayer(f, agent->RoomID, TargetEntity)) {
                MoveDir = FPVector2::Zero;
                ChangeState(f, AIMoveStateType::Idle);
                return;
            }
            const Transform3D* target = f.TryGetConst<Transform3D>(TargetEntity);
            // Without both positions the bot keeps its last direction.
            if (!transform || !target) return;
            if (SteerTowards(transform->Position, target->Position) <= ApproachLength) {
                MoveDir = FPVector2::Zero;
                ChangeState(f, AIMoveStateType::Idle);
            }
            return;
        }
        case AIMoveStateType::RunOut:
            // MoveDir is not cleared on arrival here; the default branch clears it once Idle is
            // applied.
            if (!IsSet(TargetPos)) {
                ChangeState(f, AIMoveStateType::Idle);
            } else if (transform && SteerTowards(transform->Position, TargetPos) <= FP::_1) {
                ChangeState(f, AIMoveStateType::Idle);
            }
            return;
        case AIMoveStateType::ToNextRoom:
            if (!IsSet(TargetDoorPos)) {
                ChangeState(f, AIMoveStateType::Idle);
                return;
            }
            if (!transform) return;
            {
                const FP d2 = SteerTowards(transform->Position, TargetDoorPos);
                // Having the door in view for interaction takes priority over the distance.
                // Reaching the spot without it falls back to Idle, with the door still chosen.
                if (agent && f.Has<TeleportRoom>(agent->ViewInteractionObject))
                    ChangeState(f, AIMoveStateType::WaitNextRoom);
                else if (d2 <= kReachSquared)
                    ChangeState(f, AIMoveStateType::Idle);
            }
            return;
        case AIMoveStateType::ToGainItem:
            if (!IsSet(TargetItemPos)) {
                ChangeState(f, AIMoveStateType::Idle);
                return;
            }
            if (!transform) return;
            {
                const FP d2 = SteerTowards(transform->Position, TargetItemPos);
                const EntityRef item = agent ? agent->ViewInteractionItem : EntityRef::None;
                // As with doors, an item box or dropped item that can be interacted with wins over
                // plain arrival.
                if (f.Has<ItemBox>(item) || f.Has<DropInGameItem>(item))
                    ChangeState(f, AIMoveStateType::WaitGainItem);
                else if (d2 <= kReachSquared)
                    ChangeState(f, AIMoveStateType::Idle);
            }
            return;
        default:
            // States without a walking goal, such as Idle and the waiting ones, stand still.
            MoveDir = FPVector2::Zero;
            return;
    }
}

// Releases the states that hold themselves with a negative delay. In other states the report is
// ignored.
void AIUnit::ExecutedInteraction(Frame& f, bool isSuccess) {
    switch (currState) {
        case AIMoveStateType::GainItem:
            ChangeState(f, AIMoveStateType::Idle);
            break;
        case AIMoveStateType::WaitGainItem:
            // Only a positive index goes on to the actual pick-up; a failure, zero or a negative
            // index returns to Idle.
            ChangeState(
                f, isSuccess && TargetItemIndex >= 1 ? AIMoveStateType::GainItem : AIMoveStateType::Idle);
            break;
        case AIMoveStateType::WaitNextRoom:
            // After a successful move the targeted item belongs to the room left behind, so it is
            // dropped. A failed move keeps it.
            if (isSuccess) {
                TargetItemIndex = 0;
                TargetItemPos = kFarAway;
            }
            // Cleared on failure as well, so that the next attempt picks a door afresh.
            TargetRoomIndex = 0;
            TargetDoorPos = kFarAway;
            ChangeState(f, AIMoveStateType::Idle);
            break;
        default:
            break;
    }
}

// ---- Targets ----

EntityRef AIUnit::FindTarget(Frame& f, uint8_t roomId) {
    const AITypeData* type = TypeOf(f, TypeID);
    if (!type) return EntityRef::None;
    const std::span<const EntityRef> listed = RoomCheck::GetRoomPlayers(f, roomId);
    if (listed.empty()) return EntityRef::None;
    const QFindTargetType rule = type->FindTargetType;
    // The rules ending in All admit monsters; the others filter them out below.
    const bool withMonsters = rule == QFindTargetType::RandomAll || rule == QFindTargetType::NearestAll ||
                              rule == QFindTargetType::LowestHPAll;
    std::vector<EntityRef> candidates;
    for (EntityRef e : listed) {
        if (e == SelfEntity) continue;
        const Agent* other = f.TryGet<Agent>(e);
        // An entry without an Agent component passes this filter.
        if (!withMonsters && other && other->AgentType == QAgentType::Monster) continue;
        candidates.push_back(e);
    }

    switch (rule) {
        case QFindTargetType::NearestAll:
        case QFindTargetType::Nearest: {
            const Transform3D* self = f.TryGetConst<Transform3D>(SelfEntity);
            if (!self) return EntityRef::None;
            EntityRef best = EntityRef::None;
            FP bestDistance = FP::UseableMax;
            for (EntityRef e : candidates) {
                const Transform3D* t = f.TryGetConst<Transform3D>(e);
                if (!t) continue;
                const FP dx = t->Position.X - self->Position.X;
                const FP dz = t->Position.Z - self->Position.Z;
                const FP d2 = dx * dx + dz * dz;
                // The strict comparison lets the first listed candidate win a tie. Height is
                // ignored, as in steering.
                if (d2 < bestDistance) {
                    bestDistance = d2;
                    best = e;
                }
            }
            return best;
        }
        case QFindTargetType::LowestHPAll:
        case QFindTargetType::LowestHP: {
            FP lowest = FP::UseableMax;
            std::vector<EntityRef> weakest;
            for (EntityRef e : candidates) {
                const Agent* other = f.TryGet<Agent>(e);
                // The search starts at UseableMax, so an HP at or above it could never count as
                // lower.
                if (!other || other->HP >= FP::UseableMax) continue;
                if (other->HP < lowest) {
                    lowest = other->HP;
                    weakest.clear();
                }
                // Collects ties for the draw below. For HP 50, 30, 30 the list first holds the 50,
                // is emptied at the first 30 and ends with both 30s.
                if (other->HP == lowest) weakest.push_back(e);
            }
            if (weakest.empty()) return EntityRef::None;
            return weakest[static_cast<size_t>(f.RNG().Next(0, static_cast<int32_t>(weakest.size())))];
        }
        default:
            if (candidates.empty()) return EntityRef::None;
            return candidates[static_cast<size_t>(f.RNG().Next(0, static_cast<int32_t>(candidates.size())))];
    }
}

// ---- Skills and attacks ----

bool AIUnit::ActiveSkill(Frame& f, FP chance, FP delay) {
    // The delay starts and a number is drawn whatever the outcome, even with a chance of zero. The
    // explicit test for a positive chance keeps a draw of exactly zero from succeeding then.
    SkillDecisionDelay = delay;
    const FP r = f.RNG().Next();
    if (chance > FP::Zero && r <= chance) {
        IsSkill = true;
        return true;
    }
    return false;
}

// Handles skills that do not depend on the ball's distance. It shares SkillDecisionDelay with
// CheckAttackRangeToBall, so a roll in either one blocks both until the delay has passed.
void AIUnit::UpdateSkillDecision(Frame& f, Agent& agent) {
    const AITypeData* type = TypeOf(f, TypeID);
    if (!type || !IsSkillIdle(agent) || SkillDecisionDelay > FP::Zero) return;
    FP chance = FP::Zero;
    switch (agent.CurrSkill.CurrSkillInfo.SkillType) {
        // Movement skills get a chance only while the bot is travelling; in other states the roll
        // fails but still starts the delay.
        case QSkillTypes::Dash:
        case QSkillTypes::ShadowStep:
            if (currState == AIMoveStateType::Chase || currState == AIMoveStateType::RunOut ||
                currState == AIMoveStateType::ToNextRoom)
                chance = type->SkillRate;
            break;
        case QSkillTypes::Freeze:
        case QSkillTypes::Swap:
            chance = type->SkillRate;
            break;
        case QSkillTypes::Pull: {
            const Ball* ball = RoomCheck::GetRoomBall(f, agent.RoomID);
            // Pull needs more than two living agents and a ball that is aimed at someone else and
            // has a previous entity other than this bot.
            if (RoomCheck::GetAliveRoomAgents(f, agent.RoomID, false, true) > 2 && ball &&
                ball->TargetEntity != SelfEntity && ball->PrevEntity != EntityRef::None &&
                ball->PrevEntity != SelfEntity)
                chance = type->SkillRate;
            break;
        }
        // Skills with ball checks of their own, such as SuperJump, also land here and roll at the
        // random rate.
        default:
            chance = type->SkillRandomExeRate;
            break;
    }
    ActiveSkill(f, chance, type->SkillDecisionDelay);
}

void AIUnit::CheckAttackRangeToBall(Frame& f, FPVector3 botPosition, Agent& agent, const Ball& ball,
                                    FPVector3 ballPosition, bool willCollide) {
    // Lifts the bot's position by the player radius before measuring the distance to the ball.
    const FPVector3 raised{botPosition.X, botPosition.Y + f.Run().Common.OriPlayerRadius, botPosition.Z};
    const FP d2 = FPVector3::DistanceSquared(ballPosition, raised);
    // While the move component does not allow attacks, neither a skill nor a hit is rolled.
    if (const PlayerMove* move = f.TryGet<PlayerMove>(SelfEntity); move && !move->IsControllAttack()) return;

    const AITypeData* type = TypeOf(f, TypeID);
    const FP range = agent.AttackRange;
    if (type && IsSkillIdle(agent) && SkillDecisionDelay <= FP::Zero) {
        switch (agent.CurrSkill.CurrSkillInfo.SkillType) {
            case QSkillTypes::SuperJump: {
                // With a range of 3 the ball must be within 6, that is d2 up to 36. A successful
                // roll does not return, so the hit check below still runs.
                const FP reach = range * 2;
                if (d2 <= reach * reach && agent.AttackCoolTime <= FP::Zero)
                    ActiveSkill(f, type->SkillRate, type->SkillDecisionDelay);
                break;
            }
            case QSkillTypes::ForceField: {
                // Only a ball aimed at this bot matters. With a target, the distance from that
                // target to the ball counts, within 1.5 times the range; without one, the bot's
                // own distance counts.
                if (ball.TargetEntity != SelfEntity) break;
                bool inReach = false;
                if (TargetEntity == EntityRef::None) {
                    inReach = d2 <= range * range;
                } else if (const Transform3D* target = f.TryGetConst<Transform3D>(TargetEntity)) {
                    const FP reach = range * kForceFieldReach;
                    inReach = FPVector3::DistanceSquared(target->Position, ballPosition) <= reach * reach;
                }
                // A successful skill roll ends the call, so no normal hit is rolled along with it.
                if (inReach && ActiveSkill(f, type->SkillRate, type->SkillDecisionDelay)) return;
                break;
            }
            case QSkillTypes::RagingDeflect:
            case QSkillTypes::CalmingDeflect:
            case QSkillTypes::FlashCounter: {
                const FP reach = range * kDeflectReach;
                if (d2 <= reach * reach && ActiveSkill(f, type->SkillRate, type->SkillDecisionDelay)) return;
                break;
            }
            default:
                break;
        }
    }

    if (agent.AttackCoolTime > FP::Zero || HitDecisionDelay > FP::Zero) return;
    // An expected collision skips the distance test. Otherwise a range of 3 reaches about 4.5, so
    // d2 may be up to about 20.25.
    if (!willCollide) {
        const FP reach = range * kHitReach + FP::_0_5;
        if (d2 > reach * reach) return;
    }
    if (!type) return;
    const TutorialManager* tutorial = f.TryGetSingleton<TutorialManager>();
    // In the tutorial's practice state the rate is 1 instead of the type's HitRate.
    const FP rate =
        tutorial && tutorial->CurrentTutorialState == QTutorialState::Practice ? FP::_1 : type->HitRate;
    // Set before the result is known, so a bot that fails the roll cannot try again on the very
    // next call.
    HitDecisionDelay = type->HitDecisionDelay;
    const FP r = f.RNG().Next();
    if (rate > FP::Zero && r <= rate) IsAttack = true;
}

// Overrides the jump flag from outside; the random timer keeps running unless a new time is
// requested.
void AIUnit::SetJump(Frame& f, bool jump, bool newRandomTime) {
    IsJump = jump;
    if (newRandomTime) DrawRandomJumpTime(f);
}

// With clear false the flag is only looked at and stays up for the next reader.
bool AIUnit::GetAIJump(bool clear) {
    const bool jump = IsJump;
    if (clear) IsJump = false;
    return jump;
}

// Reading consumes the decision, so one successful roll yields one skill use. Until it is read,
// the flag stays set across ticks.
bool AIUnit::GetAISkill() {
    const bool skill = IsSkill;
    IsSkill = false;
    return skill;
}

// Hands a successful hit roll out once, in the same way.
bool AIUnit::GetAIAttack() {
    const bool attack = IsAttack;
    IsAttack = false;
    return attack;
}

// Resets to 0 on reading, so a request is delivered once and the waiting states do not repeat it.
int16_t AIUnit::GetInteractionValue() {
    const int16_t value = InteractionValue;
    InteractionValue = 0;
    return value;
}

}  // namespace sim
