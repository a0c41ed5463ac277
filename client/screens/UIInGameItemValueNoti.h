#pragma once
// One stat-change notice after the own player's equipment changed: the gain or the loss object with
// the stat's description, shown for 1.5 s once the HUD enables the notice, then hidden with it.

#include <cstdint>
#include <memory>
#include <optional>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UILabel.h"
#include "simulation/Enums.h"

namespace client {

// One stat change of an equipment change: the stat and the difference (positive is a gain). The
// HUD's ChangedItemData is this type.
struct ChangedItemData {
    sim::QItemTargetValueType type = sim::QItemTargetValueType::None;
    std::int32_t difference = 0;
    friend bool operator==(const ChangedItemData&, const ChangedItemData&) = default;
};

class UIInGameItemValueNoti : public MonoBehaviourObject {
public:
    static constexpr const char* kName = "UIInGameItemValueNoti";
    static constexpr float kShowTime = 1.5f;

    engine::Ref<engine::GameObject> m_ObjAddUpValue;
    engine::Ref<engine::GameObject> m_ObjAddDownValue;
    engine::Ref<ui::UILabel> m_labelAddUpInfo;
    engine::Ref<ui::UILabel> m_labelAddDownInfo;
    engine::RoutineId m_ItemEquipChangeCoroutine{};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<UIInGameItemValueNoti>();
    }

    void SetData(const ChangedItemData* data);
    // The object the prepared display shows; none when nothing is prepared.
    [[nodiscard]] engine::GameObject* PreparedObject() const {
        return m_prepared ? m_prepared->Get() : nullptr;
    }

    /// Builds the notice's widgets in code under `root`.
    static void BuildTemplate(engine::GameObject& root);

private:
    engine::Routine ShowChange(engine::Ref<engine::GameObject> target);

    std::optional<engine::Ref<engine::GameObject>> m_prepared;
};

}  // namespace client
