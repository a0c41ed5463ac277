#pragma once
// The currency fly effect: a handful of gold, diamond, trophy or crown icons fly from a start point
// to a destination with a trail, land with a landing effect and a sound, and call back as they
// arrive. A component on the UI camera, fetched once from its template and kept.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "client/content/CommonDefine.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UITexture.h"

namespace client {

// The easing of the horizontal flight: Linear, then In, Out, InOut and OutIn of each family.
enum class Ease : int {
    Linear = 0,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseOutInQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseOutInCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseOutInQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseOutInQuint,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseOutInSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
    EaseOutInExpo,
    EaseInCirc,
    EaseOutCirc,
    EaseInOutCirc,
    EaseOutInCirc,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic,
    EaseOutInElastic,
    EaseInBack,
    EaseOutBack,
    EaseInOutBack,
    EaseOutInBack,
    EaseInBounce,
    EaseOutBounce,
    EaseInOutBounce,
    EaseOutInBounce,
};

/// The easing curve at t (0..1) from `begin` by `change`, as Penner's equations with duration 1.
[[nodiscard]] float EaseValue(Ease ease, float t, float begin, float change);

// One flying icon with its trail and landing effects.
struct EffectDirectionInfo {
    using Type = CommonDefine::EffectDirectionType;
    Ease MoveType = Ease::EaseOutCubic;
    Type EffectType = Type::None;
    engine::Ref<engine::Transform> EffectMove;
    engine::Ref<engine::Transform> EffectEnd;
    float EffectEndTime = 1;
    engine::Ref<ui::UITexture> TexIcon;
    bool IsMoveEnd = false;
    bool IsUseEffect = false;

    void Init();
    void StartMove(engine::Vector3 startPos);
    void MoveEnd(engine::Vector3 destPos, bool isMoveOff);
    [[nodiscard]] std::shared_ptr<EffectDirectionInfo> Copy() const;
};

// A type with a start and a destination; nothing of the effect reads it.
struct EffectDirectionTargetInfo {
    CommonDefine::EffectDirectionType EffectType = CommonDefine::EffectDirectionType::None;
    engine::Vector3 StartPos{};
    engine::Vector3 DestPos{};
};

class PanelEffectDirection : public IPanelEffectDirection {
public:
    using Type = CommonDefine::EffectDirectionType;
    using InfoPtr = std::shared_ptr<EffectDirectionInfo>;

    engine::Ref<ui::UIPanel> m_Panel;
    std::vector<InfoPtr> m_listEffectDirections;
    InfoPtr m_baseGoldEffect, m_baseDiamondEffect, m_baseTrophyEffect, m_baseCrownEffect;
    int m_GoldEffectCount = 10, m_DiamondEffectCount = 10, m_TrophyEffectCount = 10, m_CrownEffectCount = 10;
    std::vector<InfoPtr> m_listGoldEffects, m_listDiamondEffects, m_listTrophyffects, m_listCrownEffects;
    engine::Ref<engine::Transform> m_Target;
    std::map<Type, Callback> m_dicCompleteCallback;
    std::map<Type, Callback> m_dicMoveEndCallback;
    float m_EffectMoveTime = 0;
    int m_OriPanelDepth = 100;
    engine::RoutineId m_EffectMoveCoroutine{};
    std::vector<engine::RoutineId> m_listGoldEffectMoveCoroutine, m_listDiamondEffectMoveCoroutine,
        m_listTrophyEffectMoveCoroutine, m_listCrownEffectMoveCoroutine;

    void Awake() override;
    void LateUpdate() override;
    std::unique_ptr<engine::Component> Clone() const override;

    void ShowEffectDirection(int type, engine::Transform* target, engine::Vector3 startPos,
                             engine::Vector3 destPos, const Callback& onComplete, float time,
                             const Callback& onMoveEnd, int effectCount) override;
    void SetTarget(Type type, engine::Transform* target, const Callback& onComplete, float moveTime,
                   const Callback& onMoveEnd);
    void HideEffect();
    void Clear();
    [[nodiscard]] bool IsCheckCoroutine() const;
    void OnCompeteCallback(Type type);
    void OnMoveEndCallback(Type type);
    void EndMoveCoroutine(Type type, int index);
    engine::Routine EffectMoveCoroutine(InfoPtr info, engine::Vector3 startPos, engine::Vector3 destPos);
    engine::Routine Glide(InfoPtr info, engine::Vector3 start, engine::Vector3 dest);

    static void BuildTemplate(engine::GameObject& root);

private:
    struct Currency {
        InfoPtr* base;
        int* count;
        std::vector<InfoPtr>* pool;
        std::vector<engine::RoutineId>* routines;
    };
    [[nodiscard]] std::optional<Currency> CurrencyOf(Type type);
    void BindTemplate();
    engine::Routine IconRoutine(Type type, int index, InfoPtr info, engine::Vector3 startPos,
                                engine::Vector3 destPos);
};

}  // namespace client
