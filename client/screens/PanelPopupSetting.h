#pragma once
// The lobby's settings popup: sound switches and volumes, nickname display, vibration, the gyroscope
// camera with its sensitivity, the interface language, the relay region, the policy and terms pages,
// a support inquiry by mail and the version. Each setting belongs to its owner, which stores it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/content/CommonDefine.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "client/screens/LobbyMenuAudio.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISprite.h"

namespace client {

class MenuGrid;

// What the settings need of the gyroscope camera control.
class ISettingsGyro {
public:
    virtual ~ISettingsGyro() = default;
    [[nodiscard]] virtual bool OptEnabled() const { return false; }
    virtual void OptEnabled(bool /*value*/) {}
    [[nodiscard]] virtual float OptSensitivityValue() const { return 0.3f; }
    virtual void OptSensitivityValue(float /*value*/) {}
};

class PanelPopupSetting_Language : public MonoBehaviourObject {
public:
    engine::Ref<engine::GameObject> buttonSelect;
    engine::Ref<engine::GameObject> objectSelected;
    std::vector<engine::Ref<ui::UILabel>> labelLanguages;
    std::string m_language;
    bool m_isSelected = false;
    std::function<void(const std::string&)> m_onSelect;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;
    void Init(const std::string& language, bool isSelected, std::function<void(const std::string&)> onSelect);
    void OnClickFunction();
};

class PanelPopupSetting_Region : public MonoBehaviourObject {
public:
    engine::Ref<engine::GameObject> buttonSelect;
    engine::Ref<engine::GameObject> objectSelected;
    std::vector<engine::Ref<ui::UILabel>> labelRegion;
    bool m_isSelected = false;
    std::function<void(PanelPopupSetting_Region*)> m_onSelect;

    void Awake() override;
    std::unique_ptr<engine::Component> Clone() const override;
    [[nodiscard]] const std::string& Region() const noexcept { return m_region; }
    void Init(const std::string& region, bool isSelected,
              std::function<void(PanelPopupSetting_Region*)> onSelect);
    void SetSelect(bool isSelected);
    void OnClickFunction();

private:
    std::string m_region;
};

class PanelPopupSetting : public UIPopupPanel {
public:
    static constexpr const char* kName = "PanelPopupSetting";
    enum class ViewType : int { None = 0, Setting = 1, Language = 2 };

    /// The gyroscope control the settings are read from and written to; none: an inert default.
    /// The audio manager is reached through ILobbyMenuAudio.
    static void SetGyro(ISettingsGyro* gyro);
    /// The support address of the inquiry mail.
    struct SupportMailAddressSlot {
        std::string Value = "support@localhost";
    };
    [[nodiscard]] static std::string& SupportMailAddress() noexcept {
        return CurrentSlot<SupportMailAddressSlot>().Value;
    }
    engine::Ref<ui::UISlider> sliderBGM;
    engine::Ref<ui::UISlider> sliderEffectSound;
    engine::Ref<engine::GameObject> btnSFX, objSFXOn, objSFXOff;
    engine::Ref<engine::GameObject> btnBGM, objBGMOn, objBGMOff;
    engine::Ref<engine::GameObject> btnPlayerNick, objNickOn, objNickOff;
    engine::Ref<engine::GameObject> buttonLanguage, buttonLanguageClose, objectLanguage;
    engine::Ref<MenuGrid> gridLanguage;
    engine::Ref<ui::UILabel> labelLanguage;
    engine::Ref<PanelPopupSetting_Language> languageOriginal;
    engine::Ref<engine::GameObject> buttonRegion, buttonRegionClose, objectRegion;
    engine::Ref<MenuGrid> gridRegion;
    engine::Ref<ui::UILabel> labelRegion;
    engine::Ref<ui::UISprite> sprRegionBack;
    engine::Ref<PanelPopupSetting_Region> regionOriginal;
    engine::Ref<engine::GameObject> buttonVibrationOn, objectCheckVibrationOn, buttonVibrationOff,
        objectCheckVibrationOff;
    engine::Ref<engine::GameObject> buttonGyroOn, objGyroOn, objGyroOff;
    engine::Ref<ui::UISlider> sliderGyroSensitivty;
    engine::Ref<engine::GameObject> objectSetting;
    engine::Ref<engine::GameObject> buttonServiceCenter, buttonPolicy, buttonTerms, buttonCommunity,
        buttonClose, m_btnInquire;
    engine::Ref<ui::UILabel> labelVersion;

    std::vector<engine::Ref<PanelPopupSetting_Language>> m_listLanguage;
    std::vector<engine::Ref<PanelPopupSetting_Region>> m_listRegion;
    ViewType m_viewType = ViewType::None;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnIn(bool isFirstCall) override;
    void OnOut(bool isCloseAll) override;
    void OnBackButton() override;
    void OnClickFunction(engine::GameObject* button);

    void SetViewType(ViewType viewType);
    void SetVibrationOn(bool isOn);
    void SetLocal();
    void SetVersion();
    void SetSoundVolume();
    void InitLanguage(const std::vector<std::string>& languages);
    void InitRegion();
    void SetInquire();
    void OnChangeBGMVolume(float value);
    void OnChangeEffectSoundVolume(float value);
    void OnChangeGyroSensitivity(float value);

    /// The mail address as opened: subject and body percent-encoded, spaces as "%20".
    [[nodiscard]] static std::string InquireMailUrl();
    /// Opens a page of the table only over https; anything else is refused and logged.
    static bool OpenPageUrl(const std::string& url);

    static void BuildTemplate(engine::GameObject& root);

private:
    void OnLanguageSelected(const std::string& language);
    void OnRegionSelected(PanelPopupSetting_Region* entry);
    void SetGyroMarks(bool on);
};

/// The text percent-encoded as UTF-8 for a URL, every space as "%20".
[[nodiscard]] std::string EscapeURL(std::string_view text);

}  // namespace client
