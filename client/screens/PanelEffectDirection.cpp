/*
 * Flies pooled currency icons to a destination, one routine per icon, and switches the panel off
 * when they are done. ShowEffectDirection stops the currency's earlier flights, stores the
 * callbacks through SetTarget and starts the IconRoutines; each awaits Glide, reports its landing
 * and finally empties its slot in the currency's routine list. LateUpdate polls those slots and
 * hides everything once they are empty or the target is gone. Pools, slots and callbacks are kept
 * per currency, but move time, target and panel depth are shared by all of them.
 */
#include "client/screens/PanelEffectDirection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/LobbyMenuAudio.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
constexpr float kPi = std::numbers::pi_v<float>;

// The four shapes of a family from its ease-in curve on [0, 1] (begin 0, change 1).
template <class In>
float Family(int variant, float t, In in) {
    // Only the ease-in curve is needed; the rest are mirrored or halved copies of it. With in(t) =
    // t * t at t = 0.25, the cases give 0.0625, 0.4375, 0.125 and 0.375.
    switch (variant) {
        case 0:
            return in(t);
        case 1:
            return 1 - in(1 - t);
        case 2:
            return t < 0.5f ? in(t * 2) / 2 : 1 - in(2 - t * 2) / 2;
        default:
            return t < 0.5f ? (1 - in(1 - t * 2)) / 2 : 0.5f + in(t * 2 - 1) / 2;
    }
}

// Four parabolas of equal steepness, each shifted to its own lowest point and raised by a
// constant. Neighbours meet at 1: at t = 1/2.75 the first gives 1 and the second gives 0.25 +
// 0.75. The comma expressions shift t before it is squared.
float BounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) return t -= 1.5f / 2.75f, 7.5625f * t * t + 0.75f;
    if (t < 2.5f / 2.75f) return t -= 2.25f / 2.75f, 7.5625f * t * t + 0.9375f;
    return t -= 2.625f / 2.75f, 7.5625f * t * t + 0.984375f;
}

float ElasticIn(float t, float period) {
    // The formula leaves a small remainder at t = 0, since 2^-10 is not zero, so both ends are
    // pinned to exact values.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // A quarter period of phase puts the sine at its extreme when t = 1, so the swing ends on 1.
    const float s = period / 4;
    const float u = t - 1;
    return -(std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / period));
}

void Place(const engine::Ref<engine::Transform>& t, engine::Vector3 world, bool show) {
    if (engine::Transform* transform = t.Get()) {
        // Moved before it is activated, so a hidden object does not appear at its previous
        // position first.
        transform->SetPosition(world);
        transform->GetGameObject()->SetActive(show);
    }
}

}  // namespace

// Relies on the order of the Ease values: after Linear, every four consecutive values form one
// family in the order in, out, in-out, out-in. EaseOutCubic is 6, so family (6 - 1) / 4 = 1 and
// variant 5 % 4 = 1; at t = 0.5 that gives 1 - 0.5^3 = 0.875, and from 10 by 20 the result is
// 27.5. Inserting a value in the enum shifts the mapping of those after it.
float EaseValue(Ease ease, float t, float begin, float change) {
    const int value = static_cast<int>(ease);
    // Linear and any value outside the enum's range end here as a straight line.
    if (value <= 0 || value > static_cast<int>(Ease::EaseOutInBounce)) return begin + change * t;
    const int family = (value - 1) / 4;
    const int variant = (value - 1) % 4;
    float eased = t;
    switch (family) {
        case 0:
        case 1:
        case 2:
        case 3: {
            // Families 0 to 3 are the powers 2 to 5.
            const int power = family + 2;
            eased = Family(variant, t, [power](float x) { return std::pow(x, static_cast<float>(power)); });
            break;
        }
        case 4:
            eased = Family(variant, t, [](float x) { return 1 - std::cos(x * kPi / 2); });
            break;
        case 5:
            // 2^-10 at x = 0 would make the curve start slightly above zero, hence the explicit 0.
            eased = Family(variant, t, [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * (x - 1)); });
            break;
        case 6:
            // The max keeps the square root from turning into NaN if x goes slightly past 1.
            eased = Family(variant, t, [](float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); });
            break;
        case 7: {
            // The in-out curve of this family uses a longer period, as the equations do.
            const float period = variant == 2 ? 0.45f : 0.3f;
            eased = Family(variant, t, [period](float x) { return ElasticIn(x, period); });
            break;
        }
        case 8: {
            // With 1.70158 the curve dips to about -0.1 near x = 0.42, so the icon first backs
            // away from its goal. The in-out form halves the curve, and the larger factor keeps
            // its dip at about -0.1 as well.
            const float s = variant == 2 ? 1.70158f * 1.525f : 1.70158f;
            eased = Family(variant, t, [s](float x) { return x * x * ((s + 1) * x - s); });
            break;
        }
        default:
            eased = Family(variant, t, [](float x) { return 1 - BounceOut(1 - x); });
            break;
    }
    return begin + change * eased;
}

// ---- One icon.

void EffectDirectionInfo::Init() {
    // Returns the icon to its hidden resting state. It does not stop a routine that is still
    // moving the icon; HideEffect does that separately.
    IsMoveEnd = false;
    IsUseEffect = false;
    if (ui::UITexture* icon = TexIcon.Get()) {
        icon->mainTexture = nullptr;
        icon->GetGameObject()->SetActive(false);
    }
    GOU::SafeSetActive(EffectMove.Get(), false);
    GOU::SafeSetActive(EffectEnd.Get(), false);
}

void EffectDirectionInfo::StartMove(engine::Vector3 startPos) {
    IsMoveEnd = false;
    IsUseEffect = true;
    Place(EffectMove, startPos, true);
    GOU::SafeSetActive(EffectEnd.Get(), false);
    GOU::SafeSetActive(TexIcon.Get(), true);
}

void EffectDirectionInfo::MoveEnd(engine::Vector3 destPos, bool isMoveOff) {
    IsMoveEnd = true;
    Place(EffectEnd, destPos, true);
    // When isMoveOff is false, the trail and its icon stay visible beside the landing effect until
    // Init hides them.
    if (isMoveOff) GOU::SafeSetActive(EffectMove.Get(), false);
}

// Clones the trail and landing objects next to the originals, under the same parents, and leaves
// the copy hidden through Init. A missing original or parent leaves that reference null, which the
// move and landing steps tolerate.
std::shared_ptr<EffectDirectionInfo> EffectDirectionInfo::Copy() const {
    auto copy = std::make_shared<EffectDirectionInfo>();
    copy->MoveType = MoveType;
    copy->EffectType = EffectType;
    copy->EffectEndTime = EffectEndTime;
    const auto clone = [](const engine::Ref<engine::Transform>& original,
                          engine::Transform* parent) -> engine::Transform* {
        if (!original || !parent) return nullptr;
        auto* go = UIUtility::CreateObject<engine::Transform>(original->GetGameObject(), parent);
        return go;
    };
    if (EffectMove) copy->EffectMove = clone(EffectMove, EffectMove->Parent());
    if (EffectEnd) copy->EffectEnd = clone(EffectEnd, EffectEnd->Parent());
    // The icon rides on the trail: the trail's copy brought a copy of it along.
    if (copy->EffectMove && TexIcon)
        if (engine::Transform* icon = copy->EffectMove->Find(TexIcon->GetGameObject()->Name()))
            copy->TexIcon = icon->GetGameObject()->GetComponent<ui::UITexture>();
    copy->Init();
    return copy;
}

// ---- The effect.

std::unique_ptr<engine::Component> PanelEffectDirection::Clone() const {
    // The new component starts with default fields, so no reference to the source's objects is
    // carried over; Awake then binds the children of its own object by name.
    return std::make_unique<PanelEffectDirection>();
}

void PanelEffectDirection::Awake() {
    engine::GameObject& go = *GetGameObject();
    if (!m_Panel) m_Panel = go.GetComponent<ui::UIPanel>();
    // Must be read before HideEffect below, which ends by writing m_OriPanelDepth back to the
    // panel.
    m_OriPanelDepth = m_Panel ? m_Panel->depth() : 100;
    BindTemplate();
    for (const InfoPtr& info : {m_baseGoldEffect, m_baseDiamondEffect, m_baseTrophyEffect, m_baseCrownEffect})
        if (info) info->Init();
    HideEffect();
}

// Fills only the bases that are still null, so it can run from both Awake and ShowEffectDirection,
// and a base assigned beforehand is kept. A currency lacking its Move or End child stays null, and
// showing it then does nothing.
void PanelEffectDirection::BindTemplate() {
    engine::GameObject& go = *GetGameObject();
    const auto base = [&go](const char* name, Type type) -> InfoPtr {
        engine::Transform* move = go.GetTransform()->Find(std::string(name) + "/Move");
        engine::Transform* end = go.GetTransform()->Find(std::string(name) + "/End");
        if (!move || !end) return nullptr;
        auto info = std::make_shared<EffectDirectionInfo>();
        info->EffectType = type;
        info->EffectMove = move;
        info->EffectEnd = end;
        info->TexIcon = menu::Find<ui::UITexture>(*move->GetGameObject(), "Icon");
        return info;
    };
    if (!m_baseGoldEffect) m_baseGoldEffect = base("Gold", Type::Gold);
    if (!m_baseDiamondEffect) m_baseDiamondEffect = base("Diamond", Type::Diamond);
    if (!m_baseTrophyEffect) m_baseTrophyEffect = base("Trophy", Type::Trophy);
    if (!m_baseCrownEffect) m_baseCrownEffect = base("Crown", Type::Crown);
}

// Returns pointers to the panel's own members, so one piece of code can serve four currencies and
// still change their pools and routine lists. Other types, None included, give no value.
std::optional<PanelEffectDirection::Currency> PanelEffectDirection::CurrencyOf(Type type) {
    switch (type) {
        case Type::Gold:
            return Currency{&m_baseGoldEffect, &m_GoldEffectCount, &m_listGoldEffects,
                            &m_listGoldEffectMoveCoroutine};
        case Type::Diamond:
            return Currency{&m_baseDiamondEffect, &m_DiamondEffectCount, &m_listDiamondEffects,
                            &m_listDiamondEffectMoveCoroutine};
        case Type::Trophy:
            return Currency{&m_baseTrophyEffect, &m_TrophyEffectCount, &m_listTrophyffects,
                            &m_listTrophyEffectMoveCoroutine};
        case Type::Crown:
            return Currency{&m_baseCrownEffect, &m_CrownEffectCount, &m_listCrownEffects,
                            &m_listCrownEffectMoveCoroutine};
        default:
            return std::nullopt;
    }
}

void PanelEffectDirection::ShowEffectDirection(int typeValue, engine::Transform* target,
                                               engine::Vector3 startPos, engine::Vector3 destPos,
                                               const Callback& onComplete, float time,
                                               const Callback& onMoveEnd, int effectCount) {
    const auto type = static_cast<Type>(typeValue);
    auto currency = CurrencyOf(type);
    // Rejected before anything is stopped, so a call with no target or an unknown type leaves
    // running flights alone.
    if (!target || !currency) return;
    // Only this currency is restarted; icons of the others keep flying. The list must be empty
    // here because an icon's index is also its slot number.
    for (const engine::RoutineId id : *currency->routines)
        StopCoroutine(id);
    currency->routines->clear();
    // The template's icons are found on first use, before the object has ever been active.
    if (!*currency->base) BindTemplate();
    if (!*currency->base) return;
    // Has to come before SetTarget: if this activation runs Awake, its HideEffect would clear the
    // target and callbacks just stored.
    if (!GetGameObject()->ActiveSelf()) GetGameObject()->SetActive(true);
    SetTarget(type, target, onComplete, time, onMoveEnd);
    const int full = *currency->count;
    // The currency's own count is both default and upper limit: with 10, a request for 3 gives 3,
    // while 0 or 25 gives 10.
    const int n = effectCount > 0 && effectCount < full ? effectCount : full;
    for (int i = 0; i < n; ++i) {
        // The pool grows on demand and is reused: after a call for 3 icons, one for 10 adds 7
        // copies.
        if (i >= static_cast<int>(currency->pool->size()))
            currency->pool->push_back((*currency->base)->Copy());
        const InfoPtr info = (*currency->pool)[static_cast<std::size_t>(i)];
        // The entry goes in before the routine starts: its first step may already empty it.
        currency->routines->push_back(engine::RoutineId{});
        currency->routines->back() = StartCoroutine(IconRoutine(type, i, info, startPos, destPos));
    }
}

// A null callback leaves one stored earlier for the type in place, while Type::None drops the
// callbacks of all types. The move time is shared, so the latest call sets it for every flight
// that has not yet begun gliding.
void PanelEffectDirection::SetTarget(Type type, engine::Transform* target, const Callback& onComplete,
                                     float moveTime, const Callback& onMoveEnd) {
    m_EffectMoveTime = moveTime;
    if (type == Type::None) {
        m_dicCompleteCallback.clear();
        m_dicMoveEndCallback.clear();
    } else {
        if (onComplete) m_dicCompleteCallback[type] = onComplete;
        if (onMoveEnd) m_dicMoveEndCallback[type] = onMoveEnd;
    }
    if (!target) {
        m_Target = nullptr;
        if (m_Panel) m_Panel->depth(m_OriPanelDepth);
    } else if (!m_Target) {
        m_Target = target;
        if (auto* popup = target->GetGameObject()->GetComponent<UIPopupPanel>())
            if (m_Panel) m_Panel->depth(popup->CalculatePanelDepth() + m_OriPanelDepth);
    }
    GetTransform()->SetLocalPosition(engine::Vector3::Zero());
    GetTransform()->SetLocalScale(engine::Vector3::One());
}

// Ends everything at once: icons are hidden, routines stopped, and pending callbacks dropped
// without being called. The object itself stays active; Clear and LateUpdate switch it off.
void PanelEffectDirection::HideEffect() {
    for (auto* pool : {&m_listGoldEffects, &m_listDiamondEffects, &m_listTrophyffects, &m_listCrownEffects,
                       &m_listEffectDirections})
        for (const InfoPtr& info : *pool)
            if (info) info->Init();
    for (auto* routines : {&m_listGoldEffectMoveCoroutine, &m_listDiamondEffectMoveCoroutine,
                           &m_listTrophyEffectMoveCoroutine, &m_listCrownEffectMoveCoroutine}) {
        for (const engine::RoutineId id : *routines)
            StopCoroutine(id);
        routines->clear();
    }
    m_dicCompleteCallback.clear();
    m_dicMoveEndCallback.clear();
    // Passing the current move time back keeps it unchanged while the target is released and the
    // panel depth restored.
    SetTarget(Type::None, nullptr, nullptr, m_EffectMoveTime, nullptr);
    // Also reaches the routine held in m_EffectMoveCoroutine, which is in none of the currency
    // lists.
    StopAllCoroutines();
    m_EffectMoveCoroutine = {};
}

void PanelEffectDirection::Clear() {
    HideEffect();
    GetGameObject()->SetActive(false);
}

// Returns true when nothing is running. Finished icons leave an empty id behind, so the lists are
// judged by their contents and not by their size.
bool PanelEffectDirection::IsCheckCoroutine() const {
    if (m_EffectMoveCoroutine != engine::RoutineId{}) return false;
    for (const auto* routines : {&m_listGoldEffectMoveCoroutine, &m_listDiamondEffectMoveCoroutine,
                                 &m_listTrophyEffectMoveCoroutine, &m_listCrownEffectMoveCoroutine})
        for (const engine::RoutineId id : *routines)
            if (id != engine::RoutineId{}) return false;
    return true;
}

void PanelEffectDirection::OnCompeteCallback(Type type) {
    if (type == Type::None) {
        m_dicCompleteCallback.clear();
        return;
    }
    auto it = m_dicCompleteCallback.find(type);
    if (it == m_dicCompleteCallback.end()) return;
    // Copied and erased before the call, so it runs once per registration and may itself start the
    // same currency again without its new callback being erased afterwards.
    const Callback callback = it->second;
    m_dicCompleteCallback.erase(it);
    if (callback) callback(static_cast<int>(type));
}

void PanelEffectDirection::OnMoveEndCallback(Type type) {
    if (type == Type::None) {
        m_dicMoveEndCallback.clear();
        return;
    }
    auto it = m_dicMoveEndCallback.find(type);
    if (it != m_dicMoveEndCallback.end() && it->second) {
        // Unlike the completion callback this one stays registered and runs for each landing, ten
        // times for ten icons. The copy keeps it alive if the call replaces or clears the map
        // entry.
        const Callback callback = it->second;
        callback(static_cast<int>(type));
    }
}

// Empties the slot without erasing it, because erasing would shift the indices the other icons
// still hold. The range check covers a list that has been cleared meanwhile.
void PanelEffectDirection::EndMoveCoroutine(Type type, int index) {
    auto currency = CurrencyOf(type);
    if (currency && index >= 0 && index < static_cast<int>(currency->routines->size()))
        (*currency->routines)[static_cast<std::size_t>(index)] = {};
}

// The icon's flight from start to dest over the move time, eased across, straight up and in.
engine::Routine PanelEffectDirection::Glide(InfoPtr info, engine::Vector3 start, engine::Vector3 dest) {
    // The parameters are taken by value because the routine outlives the call that started it; the
    // shared pointer keeps the icon's data alive across the waits.
    info->StartMove(start);
    co_await engine::WaitForSeconds(0.1f);
    if (info->EffectMove && m_EffectMoveTime > 0) {
        // Progress runs from 0 to 1: with a move time of 0.5, a frame of 0.02 seconds adds 0.04. A
        // time of zero or less skips the flight and waits a single frame instead.
        const float speed = 1 / m_EffectMoveTime;
        for (float t = 0; t <= 1;) {
            if (engine::Transform* move = info->EffectMove.Get())
                move->SetPosition({EaseValue(info->MoveType, t, start.x, dest.x - start.x),
                                   start.y + t * (dest.y - start.y), start.z + t * (dest.z - start.z)});
            co_await engine::NextFrame();
            t += TimeHelper::CheckDeltaTime() * speed;
        }
    } else {
        co_await engine::NextFrame();
    }
}

engine::Routine PanelEffectDirection::IconRoutine(Type type, int index, InfoPtr info, engine::Vector3 start,
                                                  engine::Vector3 dest) {
    if (!info) {
        EndMoveCoroutine(type, index);
        co_return;
    }
    // Icon 0 starts at once on the exact path, and the others follow with a short delay and
    // scattered ends. With a move time of 0.5 it lands after about 0.6 seconds, counting the 0.1
    // hold in Glide, and the rest between about 0.65 and 0.8.
    if (index != 0) {
        co_await engine::WaitForSeconds(Utility::RandomRange(0.05f, 0.2f));
        // Drawn one at a time: the order of the three draws is part of the effect.
        const float dx = Utility::GetRandomDonut(-0.1f, 0.1f, true);
        const float dy = Utility::GetRandomDonut(-0.1f, 0.1f, true);
        const float ddx = Utility::GetRandomDonut(-0.1f, 0.1f, true);
        start.x += dx;
        start.y += dy;
        dest.x += ddx;
    }
    ILobbyMenuAudio& audio = ILobbyMenuAudio::Get();
    // Each icon passes here, so the check keeps a group from stacking the same sound.
    if (!audio.IsPlayingSound(CommonDefine::UISoundType::EffectMoveCurrency))
        audio.PlaySound(CommonDefine::UISoundType::EffectMoveCurrency, false);
    co_await Glide(info, start, dest);
    info->MoveEnd(dest, false);
    OnMoveEndCallback(type);
    // Completion is tied to the undelayed first icon, so it is reported while others may still be
    // in the air.
    if (index == 0) OnCompeteCallback(type);
    if (info->EffectEndTime > 0) co_await engine::WaitForSeconds(info->EffectEndTime);
    // The slot is emptied only after the landing effect has had its time; doing it earlier would
    // let LateUpdate hide the panel while the effect is showing.
    EndMoveCoroutine(type, index);
}

engine::Routine PanelEffectDirection::EffectMoveCoroutine(InfoPtr info, engine::Vector3 start,
                                                          engine::Vector3 dest) {
    if (!info) {
        m_EffectMoveCoroutine = {};
        co_return;
    }
    co_await Glide(info, start, dest);
    // This single flight has no delay or scatter, and switches its trail off on landing. Its own
    // id, cleared at each exit, is what IsCheckCoroutine tests first.
    info->MoveEnd(dest, true);
    OnMoveEndCallback(info->EffectType);
    OnCompeteCallback(info->EffectType);
    if (info->EffectEndTime > 0) co_await engine::WaitForSeconds(info->EffectEndTime);
    m_EffectMoveCoroutine = {};
}

// Keeps the panel up only while the target is active in the hierarchy and some routine is running.
// If the target disappears mid-flight, the icons are cut off and the remaining callbacks are never
// called.
void PanelEffectDirection::LateUpdate() {
    engine::Transform* target = m_Target.Get();
    if (target && target->GetGameObject()->ActiveInHierarchy()) {
        if (!IsCheckCoroutine()) return;
        OnCompeteCallback(Type::None);
    }
    HideEffect();
    GetGameObject()->SetActive(false);
}

void PanelEffectDirection::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 100);
    // These names, with Move, End and Icon below them, are the paths BindTemplate looks up, so
    // both places must change together.
    const std::pair<const char*, engine::Color> currencies[] = {{"Gold", {1.0f, 0.8f, 0.1f, 1}},
                                                                {"Diamond", {0.3f, 0.8f, 1.0f, 1}},
                                                                {"Trophy", {0.9f, 0.5f, 0.2f, 1}},
                                                                {"Crown", {0.8f, 0.3f, 0.9f, 1}}};
    for (const auto& [name, color] : currencies) {
        engine::GameObject* currency = ui::build::Child(root, name);
        engine::GameObject* move = ui::build::Child(*currency, "Move");
        menu::Box(*move, "Trail", {0, 0, 0}, 24, 24, 1, color);
        auto* icon = ui::build::Child(*move, "Icon")->AddComponent<ui::UITexture>();
        icon->width = icon->height = 20;
        icon->depth = 2;
        engine::GameObject* end = ui::build::Child(*currency, "End");
        menu::Box(*end, "Burst", {0, 0, 0}, 40, 40, 1, color);
    }
    // Added last, so that the children and the panel already exist whenever the component's Awake
    // runs.
    root.AddComponent<PanelEffectDirection>();
}

}  // namespace client
