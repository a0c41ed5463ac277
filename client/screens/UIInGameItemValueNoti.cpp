/*
 * Shows a short notice of one stat gain or loss in two steps. SetData, called first, picks the
 * gain or loss part and writes its text; enabling the object then starts a routine that shows the
 * part, waits and switches the whole object off. Disabling discards the prepared part, so each
 * showing needs its own SetData call.
 */
#include "client/screens/UIInGameItemValueNoti.h"

#include <string_view>
#include <utility>

#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using Type = sim::QItemTargetValueType;

// Localization keys for the two directions of a change. The views point at string literals, which
// live as long as the program, so they can be returned by value.
struct NoticeTerms {
    std::string_view gain;
    std::string_view loss;
};

// Terms of the stats that have a description; other stats show the gain or loss without text.
std::optional<NoticeTerms> TermsOf(Type type) {
    switch (type) {
        case Type::AttackDamage:
            return NoticeTerms{"AKTUp_Desc", "AKTDown_Desc"};
        case Type::HP:
            return NoticeTerms{"HPUp_Desc", "HPDown_Desc"};
        case Type::AttackWaitingDuration:
            return NoticeTerms{"AttackWaitDurationOn_Desc", "AttackWaitDurationOff_Desc"};
        case Type::ShockWaveDamage:
            return NoticeTerms{"ShockWaveOn_Desc", "ShockWaveOff_Desc"};
        default:
            return std::nullopt;
    }
}

}  // namespace

void UIInGameItemValueNoti::Awake() {
    engine::GameObject& root = *GetGameObject();
    m_ObjAddUpValue = menu::FindObject(root, "AddUp");
    m_ObjAddDownValue = menu::FindObject(root, "AddDown");
    m_labelAddUpInfo = menu::Find<ui::UILabel>(root, "AddUp/Info");
    m_labelAddDownInfo = menu::Find<ui::UILabel>(root, "AddDown/Info");
}

void UIInGameItemValueNoti::SetData(const ChangedItemData* data) {
    if (!data) return;
    UtilCoroutine::ClearCoroutine(m_ItemEquipChangeCoroutine, this);
    if (data->type == Type::None) return;
    // A difference of 0 counts as a loss: HP with +50 takes HPUp_Desc, while -50 or 0 takes
    // HPDown_Desc.
    const bool isGain = data->difference > 0;
    if (const auto terms = TermsOf(data->type)) {
        if (isGain)
            GOU::SafeText(m_labelAddUpInfo.Get(), LocalizeUtility::Localize(std::string(terms->gain)));
        else
            GOU::SafeText(m_labelAddDownInfo.Get(), LocalizeUtility::Localize(std::string(terms->loss)));
    }
    m_prepared.reset();
    // Both parts go off first, because a showing that was cut short by disabling leaves its part
    // switched on.
    GOU::SafeSetActive(m_ObjAddUpValue.Get(), false);
    GOU::SafeSetActive(m_ObjAddDownValue.Get(), false);
    m_prepared = isGain ? m_ObjAddUpValue : m_ObjAddDownValue;
}

void UIInGameItemValueNoti::OnEnable() {
    // Enabling without prepared data switches the object straight off again, so no empty notice
    // stays on screen.
    if (!m_prepared) {
        GetGameObject()->SetActive(false);
        return;
    }
    UtilCoroutine::PlayCoroutine(m_ItemEquipChangeCoroutine, ShowChange(*m_prepared), this);
}

void UIInGameItemValueNoti::OnDisable() {
    UtilCoroutine::ClearCoroutine(m_ItemEquipChangeCoroutine, this);
    m_prepared.reset();
}

// The target is taken by value, so the routine holds its own reference and does not depend on
// m_prepared, which OnDisable resets.
engine::Routine UIInGameItemValueNoti::ShowChange(engine::Ref<engine::GameObject> target) {
    GOU::SafeSetActive(target.Get(), true);
    co_await engine::WaitForSeconds(kShowTime);
    GOU::SafeSetActive(target.Get(), false);
    // The handle must be emptied before the object goes off: that triggers OnDisable, which would
    // otherwise clear the very routine that is still running here.
    m_ItemEquipChangeCoroutine = {};
    GetGameObject()->SetActive(false);
}

void UIInGameItemValueNoti::BuildTemplate(engine::GameObject& root) {
    for (const auto& [name, color] : {std::pair{"AddUp", engine::Color(0.15f, 0.6f, 0.25f, 1)},
                                      std::pair{"AddDown", engine::Color(0.7f, 0.15f, 0.15f, 1)}}) {
        // Awake finds the labels by the paths AddUp/Info and AddDown/Info, so these names must
        // stay in step with it.
        engine::GameObject* part = ui::build::Child(root, name);
        menu::Box(*part, "Back", {0, 0, 0}, 320, 40, 1, color);
        ui::build::Label(*part, "Info", {0, 0, 0}, 300, 30, 2);
        part->SetActive(false);
    }
    root.AddComponent<UIInGameItemValueNoti>();
}

}  // namespace client
