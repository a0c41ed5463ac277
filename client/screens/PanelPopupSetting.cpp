/*
 * Runs the settings popup: sound, vibration, gyro, nickname display, language, region, legal
 * pages, inquiry mail and version text. BuildTemplate creates the object tree, and Awake finds its
 * parts by path and sends the button clicks to OnClickFunction. Current values are read when the
 * popup is enabled and opened; changes go straight to the audio, gyro, vibration and nickname
 * settings. Language and region choices instead pass through an entry's callback and a
 * confirmation notice before they take effect. Both selection lists are filled by the same helper,
 * which reuses entries between openings.
 */
#include "client/screens/PanelPopupSetting.h"

#include <algorithm>

#include "client/content/ClientVersion.h"
#include "client/content/DataManager.h"
#include "client/content/VersionManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/PhaseManager.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "client/services/ShareAndDeepLinkManager.h"
#include "client/services/VibrationManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

using GOU = GameObjectUtility;
using localization::LocalizationManager;

constexpr engine::Color kPanel{0.08f, 0.08f, 0.12f, 1};
constexpr engine::Color kButton{0.3f, 0.45f, 0.7f, 1};
constexpr engine::Color kOn{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kOff{0.55f, 0.55f, 0.55f, 1};
constexpr engine::Color kEntry{0.2f, 0.3f, 0.55f, 1};
constexpr engine::Color kSelected{0.95f, 0.85f, 0.2f, 1};
constexpr engine::Color kClose{0.85f, 0.2f, 0.2f, 1};
// A pseudo region code: it has a translated text like a real region, but the confirmation in
// OnRegionSelected does not write it to ClientManager as a fixed region.
constexpr std::string_view kBestRegion = "BestRegion";

// Fetched at each use instead of being kept in the popup, so the popup holds no pointer of its own
// to what SetGyro installed.
ISettingsGyro& Gyro() {
    return InstalledSource<ISettingsGyro>::Get();
}

ILobbyMenuAudio& Audio() {
    return ILobbyMenuAudio::Get();
}

// The region's own term ("Region_eu"), translated.
std::string RegionText(const std::string& code) {
    return LocalizeUtility::Localize(Utility::SafeStringFormat("Region_{0}", code));
}

// Reuses the entries of `list` (entry 0 is the template) for `names`, cloning more under the grid
// when needed and hiding the rest; `init` fills entry i with name i.
template <class Entry, class Init>
void FillEntries(std::vector<engine::Ref<Entry>>& list, MenuGrid* grid, const std::vector<std::string>& names,
                 Init&& init) {
    // Without a template in entry 0 there is nothing to clone, so the call leaves everything as it
    // is.
    if (list.empty() || !list.front() || !grid) return;
    // The larger of the two sizes covers both directions. With 2 entries and 5 names the loop runs
    // 5 times and clones 3; a later call with 3 names again runs 5 times, refills entries 0 to 2
    // and hides 3 and 4. The value is taken once, before the list grows.
    const std::size_t count = std::max(names.size(), list.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i < names.size()) {
            // Entry 0 has already been activated and filled when the first clone is made, so a
            // clone starts from a filled template. It must still go through init below to get its
            // own name, selection and callback.
            if (i >= list.size()) {
                Entry* copy =
                    UIUtility::CreateObject<Entry>(list.front()->GetGameObject(), grid->GetTransform());
                if (!copy) continue;
                list.emplace_back(copy);
            }
            if (Entry* entry = list[i].Get()) {
                entry->GetGameObject()->SetActive(true);
                init(*entry, names[i]);
            }
        } else if (i < list.size() && list[i]) {
            // Surplus entries are hidden, not destroyed, so a longer list can use them again. With
            // no names at all this hides the template too, and the next non-empty fill switches it
            // back on.
            list[i]->GetGameObject()->SetActive(false);
        }
    }
    // Runs after the loop, once all clones are under the grid and each entry's visibility is
    // settled.
    grid->Reposition();
}

// The child names are a contract with the Awake of both entry types, which look up "Select",
// "Selected" and "Label". Renaming one here means changing it there as well.
void BuildEntry(engine::GameObject& entry) {
    engine::GameObject* button = menu::Button(entry, "Select", {0, 0, 0}, 240, 44, 21, kEntry);
    (void)button;
    menu::Box(*ui::build::Child(entry, "Selected"), "Mark", {-105, 0, 0}, 20, 30, 22, kSelected);
    ui::build::Label(entry, "Label", {10, 0, 0}, 200, 30, 23);
}

// A switch: a button with an "On" and an "Off" mark over it.
void BuildSwitch(engine::GameObject& root, const std::string& name, engine::Vector3 at, const char* on = "On",
                 const char* off = "Off") {
    engine::GameObject* button = menu::Button(root, name, at, 100, 40, 2, kButton);
    // The marks sit side by side: 40 wide and centred at -25 and 25, they span -45 to -5 and 5 to
    // 45 within the 100 wide button. Both are created here; the popup's code later shows one and
    // hides the other.
    menu::Box(*ui::build::Child(*button, on), "Mark", {-25, 0, 0}, 40, 30, 3, kOn);
    menu::Box(*ui::build::Child(*button, off), "Mark", {25, 0, 0}, 40, 30, 3, kOff);
}

}  // namespace

std::string EscapeURL(std::string_view text) {
    return PercentEncode(text);
}

void PanelPopupSetting::SetGyro(ISettingsGyro* gyro) {
    InstalledSource<ISettingsGyro>::Set(gyro);
}

// ---- Entries.

void PanelPopupSetting_Language::Awake() {
    buttonSelect = menu::FindObject(*GetGameObject(), "Select");
    objectSelected = menu::FindObject(*GetGameObject(), "Selected");
    labelLanguages = {menu::Find<ui::UILabel>(*GetGameObject(), "Label")};
    GOU::SafeSetClickEvent(buttonSelect.Get(), [this](engine::GameObject*) { OnClickFunction(); });
}

// Returns a fresh component and copies no fields. The references must come from the clone's own
// Awake, which searches the clone's children; copied ones would still point at the template's
// label and mark.
std::unique_ptr<engine::Component> PanelPopupSetting_Language::Clone() const {
    return std::make_unique<PanelPopupSetting_Language>();
}

// Called again whenever the list is refilled, so it must overwrite everything left from the
// entry's previous use: name, selection, callback and text. The language name itself serves as the
// localization term.
void PanelPopupSetting_Language::Init(const std::string& language, bool isSelected,
                                      std::function<void(const std::string&)> onSelect) {
    m_language = language;
    m_isSelected = isSelected;
    m_onSelect = std::move(onSelect);
    for (const auto& label : labelLanguages)
        GOU::SafeText(label.Get(), LocalizeUtility::Localize(language));
    GOU::SafeSetActive(objectSelected, isSelected);
}

void PanelPopupSetting_Language::OnClickFunction() {
    // A click on the language already in use is ignored, so no confirmation appears for a change
    // that changes nothing.
    if (!m_isSelected && m_onSelect) m_onSelect(m_language);
}

void PanelPopupSetting_Region::Awake() {
    buttonSelect = menu::FindObject(*GetGameObject(), "Select");
    objectSelected = menu::FindObject(*GetGameObject(), "Selected");
    labelRegion = {menu::Find<ui::UILabel>(*GetGameObject(), "Label")};
    GOU::SafeSetClickEvent(buttonSelect.Get(), [this](engine::GameObject*) { OnClickFunction(); });
}

// As with the language entry, only the type is cloned; the object references are found by the
// clone's own Awake and the region arrives through Init.
std::unique_ptr<engine::Component> PanelPopupSetting_Region::Clone() const {
    return std::make_unique<PanelPopupSetting_Region>();
}

// Passes the entry itself to the callback, unlike the language entry, which passes its name. The
// receiver reads the code through Region().
void PanelPopupSetting_Region::Init(const std::string& region, bool isSelected,
                                    std::function<void(PanelPopupSetting_Region*)> onSelect) {
    m_region = region;
    m_onSelect = std::move(onSelect);
    for (const auto& label : labelRegion)
        GOU::SafeText(label.Get(), RegionText(region));
    SetSelect(isSelected);
}

// Keeps the flag and the mark in step. OnClickFunction relies on the flag, so changing the mark
// alone would leave a selected-looking entry clickable.
void PanelPopupSetting_Region::SetSelect(bool isSelected) {
    m_isSelected = isSelected;
    GOU::SafeSetActive(objectSelected, isSelected);
}

void PanelPopupSetting_Region::OnClickFunction() {
    if (!m_isSelected && m_onSelect) m_onSelect(this);
}

// ---- The popup.

void PanelPopupSetting::Awake() {
    // The paths below must match the names given in BuildTemplate, with "/" between parent and
    // child.
    engine::GameObject& go = *GetGameObject();
    const auto obj = [&go](std::string_view path) {
        return engine::Ref<engine::GameObject>(menu::FindObject(go, path));
    };
    sliderBGM = menu::Find<ui::UISlider>(go, "Setting/SliderBGM");
    sliderEffectSound = menu::Find<ui::UISlider>(go, "Setting/SliderSFX");
    btnSFX = obj("Setting/BtnSFX"), objSFXOn = obj("Setting/BtnSFX/On"),
    objSFXOff = obj("Setting/BtnSFX/Off");
    btnBGM = obj("Setting/BtnBGM"), objBGMOn = obj("Setting/BtnBGM/On"),
    objBGMOff = obj("Setting/BtnBGM/Off");
    btnPlayerNick = obj("Setting/BtnNick"), objNickOn = obj("Setting/BtnNick/On"),
    objNickOff = obj("Setting/BtnNick/Off");
    buttonVibrationOn = obj("Setting/BtnVibrationOn"),
    objectCheckVibrationOn = obj("Setting/BtnVibrationOn/On");
    buttonVibrationOff = obj("Setting/BtnVibrationOff"),
    objectCheckVibrationOff = obj("Setting/BtnVibrationOff/On");
    buttonGyroOn = obj("Setting/BtnGyro"), objGyroOn = obj("Setting/BtnGyro/On"),
    objGyroOff = obj("Setting/BtnGyro/Off");
    sliderGyroSensitivty = menu::Find<ui::UISlider>(go, "Setting/SliderGyro");
    buttonLanguage = obj("Setting/BtnLanguage");
    labelLanguage = menu::Find<ui::UILabel>(go, "Setting/BtnLanguage/Label");
    buttonRegion = obj("Setting/BtnRegion");
    labelRegion = menu::Find<ui::UILabel>(go, "Setting/BtnRegion/Label");
    sprRegionBack = menu::Find<ui::UISprite>(go, "Setting/BtnRegion");
    buttonPolicy = obj("Setting/BtnPolicy"), buttonTerms = obj("Setting/BtnTerms");
    buttonServiceCenter = obj("Setting/BtnServiceCenter"), buttonCommunity = obj("Setting/BtnCommunity");
    m_btnInquire = obj("Setting/BtnInquire");
    labelVersion = menu::Find<ui::UILabel>(go, "Setting/Version");
    objectSetting = obj("Setting");
    buttonClose = obj("BtnClose");
    objectLanguage = obj("Language");
    buttonLanguageClose = obj("Language/BtnClose");
    gridLanguage = menu::Find<MenuGrid>(go, "Language/Grid");
    languageOriginal = menu::Find<PanelPopupSetting_Language>(go, "Language/Grid/Entry");
    objectRegion = obj("Region");
    buttonRegionClose = obj("Region/BtnClose");
    gridRegion = menu::Find<MenuGrid>(go, "Region/Grid");
    regionOriginal = menu::Find<PanelPopupSetting_Region>(go, "Region/Grid/Entry");

    // One handler serves all these buttons and tells them apart by object identity, so a new
    // button needs both a place in this list and a branch in OnClickFunction.
    for (const auto& button :
         {btnSFX, btnBGM, btnPlayerNick, buttonLanguage, buttonLanguageClose, buttonRegion, buttonRegionClose,
          buttonVibrationOn, buttonVibrationOff, buttonGyroOn, buttonServiceCenter, buttonPolicy, buttonTerms,
          buttonCommunity, buttonClose, m_btnInquire})
        GOU::SafeSetClickEvent(button.Get(), [this](engine::GameObject* b) { OnClickFunction(b); });
    if (ui::UISlider* s = sliderGyroSensitivty.Get())
        s->onChange.Add([this, s] { OnChangeGyroSensitivity(s->value()); });
    if (ui::UISlider* s = sliderBGM.Get()) s->onChange.Add([this, s] { OnChangeBGMVolume(s->value()); });
    if (ui::UISlider* s = sliderEffectSound.Get())
        s->onChange.Add([this, s] { OnChangeEffectSoundVolume(s->value()); });
    // The template becomes entry 0 of its list, which FillEntries needs both as the source for
    // clones and as the first visible row.
    if (languageOriginal) m_listLanguage.push_back(languageOriginal);
    if (regionOriginal) m_listRegion.push_back(regionOriginal);
}

void PanelPopupSetting::OnEnable() {
    UIPopupPanel::OnEnable();
    SetSoundVolume();
}

void PanelPopupSetting::OnDisable() {
    // The callback registered in OnIn holds a raw pointer to this popup, so the registration is
    // withdrawn when the popup is disabled.
    LocalizeUtility::ObserveLocalizeEvent(this, false, nullptr);
    UIPopupPanel::OnDisable();
}

void PanelPopupSetting::OnIn(bool /*isFirstCall*/) {
    const bool nick = CommonDefine::IsPlayerNickActive();
    GOU::SafeSetActive(objNickOn, nick);
    GOU::SafeSetActive(objNickOff, !nick);
    GOU::SafeColor(sprRegionBack.Get(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    // Both texts depend on the language: the language name and the region name are translated
    // again when it changes, for instance after OnLanguageSelected.
    LocalizeUtility::ObserveLocalizeEvent(this, true, [this] {
        GOU::SafeText(labelLanguage.Get(), LocalizeUtility::Localize(LocalizationManager::CurrentLanguage()));
        SetLocal();
    });
    // Every opening starts on the settings view, even if the language list was showing when the
    // popup last closed.
    SetViewType(ViewType::Setting);
    // Writes back the value just read. That changes nothing in the setting but lets the same
    // method place the two check marks.
    SetVibrationOn(VibrationManager::Instance()->IsOn());
    SetVersion();
    SetGyroMarks(Gyro().OptEnabled());
    GOU::SafeValue(sliderGyroSensitivty.Get(), Gyro().OptSensitivityValue());
}

void PanelPopupSetting::OnOut(bool /*isCloseAll*/) {
    // Slider and switch changes reach the audio as they happen; saving is requested once, when the
    // popup goes out.
    Audio().SaveVolume();
}

void PanelPopupSetting::OnBackButton() {
    // In the language list, back returns to the settings view; otherwise it closes the popup. The
    // close button takes the same route.
    if (m_viewType == ViewType::Language)
        SetViewType(ViewType::Setting);
    else
        Out(false);
}

void PanelPopupSetting::OnClickFunction(engine::GameObject* button) {
    // The check of b keeps an unset reference from matching a null button.
    const auto is = [button](const engine::Ref<engine::GameObject>& b) { return b && b.Get() == button; };
    if (is(btnSFX)) {
        // A volume of exactly 0 means off, so the click reverses it: at 0.4 switchOn is false and
        // the effects go off, at 0 it is true and they come back on.
        const bool switchOn = Audio().GetEffectVolume() == 0;
        GOU::SafeSetActive(objSFXOn, switchOn);
        GOU::SafeSetActive(objSFXOff, !switchOn);
        Audio().EffectOnOff(switchOn);
        // Played only after the effects are on again, so that the click that restores them can be
        // heard; switching off stays silent.
        if (switchOn) Audio().PlaySound(CommonDefine::UISoundType::UI_OK, false);
    } else if (is(btnBGM)) {
        const bool switchOn = Audio().GetBGMVolume() == 0;
        GOU::SafeSetActive(objBGMOn, switchOn);
        GOU::SafeSetActive(objBGMOff, !switchOn);
        Audio().BGMOnOff(switchOn);
        // Besides the volume switch, the music itself is stopped or started again through the
        // phase manager, which knows the last track. Without one, only the volume switch applies.
        if (PhaseManager* phases = PhaseManager::Instance()) {
            if (switchOn)
                phases->PlayLastBGM();
            else
                phases->StopLastBGM();
        }
    } else if (is(btnPlayerNick)) {
        const bool shown = !CommonDefine::IsPlayerNickActive();
        GOU::SafeSetActive(objNickOn, shown);
        GOU::SafeSetActive(objNickOff, !shown);
        CommonDefine::SetPlayerNickActive(shown);
    } else if (is(buttonLanguage)) {
        SetViewType(ViewType::Language);
    } else if (is(buttonLanguageClose)) {
        SetViewType(ViewType::Setting);
    } else if (is(buttonRegion)) {
        InitRegion();
    } else if (is(buttonRegionClose)) {
        GOU::SafeSetActive(objectRegion, false);
    } else if (is(buttonVibrationOn) || is(buttonVibrationOff)) {
        // Two separate buttons, not a toggle: the On button gives true, the Off button false.
        // Pressing the active one again just sets the same state.
        SetVibrationOn(is(buttonVibrationOn));
    } else if (is(buttonPolicy) || is(buttonTerms)) {
        // Three things may be absent: the row for the current language code, the address in it, or
        // its text. In each case the click opens nothing.
        if (auto row = DataManager::Instance().GetAgreePopUpURL(LocalizationManager::CurrentLanguageCode())) {
            const auto& url = is(buttonPolicy) ? row->PrivacyPolicyURL : row->TermsOfServiceURL;
            if (url && !url->empty()) OpenPageUrl(*url);
        }
    } else if (is(buttonClose)) {
        OnBackButton();
    } else if (is(m_btnInquire)) {
        SetInquire();
    } else if (is(buttonGyroOn)) {
        const bool on = !Gyro().OptEnabled();
        Gyro().OptEnabled(on);
        // The marks follow the value read back after the write, so they show what the gyro setting
        // holds, not what was requested.
        SetGyroMarks(Gyro().OptEnabled());
    }
}

void PanelPopupSetting::SetGyroMarks(bool on) {
    GOU::SafeSetActive(objGyroOn, on);
    GOU::SafeSetActive(objGyroOff, !on);
}

// Switches between the settings and language views, of which one is visible at a time. The region
// window is not a view type: InitRegion lays it over the settings view, and this method leaves it
// alone.
void PanelPopupSetting::SetViewType(ViewType viewType) {
    m_viewType = viewType;
    GOU::SafeSetActive(objectLanguage, viewType == ViewType::Language);
    GOU::SafeSetActive(objectSetting, viewType == ViewType::Setting);
    // The language list is rebuilt each time its view is entered, so the selected mark follows the
    // language in use at that moment.
    if (viewType != ViewType::Language) return;
    std::vector<std::string> names;
    // Languages without a code are skipped and a repeated name is listed once, at its first
    // position. Two rows named "English" with different codes give one entry, since selection
    // works by name.
    for (const auto& language : LocalizationManager::Languages())
        if (!language.code.empty() && std::find(names.begin(), names.end(), language.name) == names.end())
            names.push_back(language.name);
    InitLanguage(names);
}

// The common path for opening the popup and for clicks; it sets the manager and both check marks
// together so that they cannot disagree.
void PanelPopupSetting::SetVibrationOn(bool isOn) {
    VibrationManager::Instance()->IsOn(isOn);
    GOU::SafeSetActive(objectCheckVibrationOn, isOn);
    GOU::SafeSetActive(objectCheckVibrationOff, !isOn);
}

void PanelPopupSetting::SetLocal() {
    std::string region;
    if (ClientManager* relay = ClientManager::Instance()) region = relay->FixedRegion();
    // An empty fixed region means that none has been chosen, and is shown as the text for
    // "BestRegion".
    GOU::SafeText(labelRegion.Get(), RegionText(region.empty() ? std::string(kBestRegion) : region));
}

void PanelPopupSetting::SetVersion() {
    std::string quantum, revision;
    // Without a version manager both strings stay empty, and the P and M fields of the second line
    // appear blank.
    if (auto* versions = VRAXAssets::VersionManager::Instance()) {
        quantum = versions->QuantumVersion();
        revision = versions->QuantumSvnVersion();
    }
    const std::string text =
        Utility::SafeStringFormat("R : {0}  A : {1}  L : {2}", ClientVersion::RefVersion(),
                                  ClientVersion::ABVersion(), ClientVersion::LocalizationVersion()) +
        "\n" +
        Utility::SafeStringFormat("S : {0} P : {1} M : {2}",
                                  Utility::ServerGroupName(static_cast<int>(ClientVersion::CurrServer)),
                                  quantum, revision) +
        "\n" + Utility::SafeStringFormat("C : {0} ", ClientVersion::BuildVersionDetailString());
    GOU::SafeText(labelVersion.Get(), text);
}

void PanelPopupSetting::SetSoundVolume() {
    // Both volumes are read before either slider is written. The sliders already have their change
    // handlers from Awake, so the marks below rest on the values read first, whatever a slider
    // write sets off.
    const float bgm = Audio().GetBGMVolume();
    const float effect = Audio().GetEffectVolume();
    GOU::SafeValue(sliderBGM.Get(), bgm);
    GOU::SafeValue(sliderEffectSound.Get(), effect);
    GOU::SafeSetActive(objSFXOn, effect != 0);
    GOU::SafeSetActive(objSFXOff, effect == 0);
    GOU::SafeSetActive(objBGMOn, bgm != 0);
    GOU::SafeSetActive(objBGMOff, bgm == 0);
}

void PanelPopupSetting::InitLanguage(const std::vector<std::string>& languages) {
    const std::string& current = LocalizationManager::CurrentLanguage();
    // The name and the current language are captured by reference because FillEntries runs this
    // function before it returns. The inner callback is kept by the entry and therefore captures
    // only the popup.
    FillEntries(m_listLanguage, gridLanguage.Get(), languages,
                [this, &current](PanelPopupSetting_Language& entry, const std::string& name) {
                    entry.Init(name, name == current,
                               [this](const std::string& chosen) { OnLanguageSelected(chosen); });
                });
}

void PanelPopupSetting::OnLanguageSelected(const std::string& language) {
    // The answer to the notice comes later, when the popup may be gone. The language is therefore
    // captured by value and the popup through a reference that is checked before use.
    engine::Ref<PanelPopupSetting> self(this);
    UIPopupPanelManager::Instance()->SetNoticePopup(
        LocalizeUtility::LocalizeFormat("Setting_ChangeLanguage_Confirm",
                                        LocalizeUtility::Localize(language)),
        NoticeType::None, NoticeButtonType::CancelOk,
        [self, language] {
            // The language changes even if the popup no longer exists; only the return to the
            // settings view depends on it. Cancelling has no callback, so the language list stays
            // open.
            LocalizationManager::SetCurrentLanguage(language);
            if (PanelPopupSetting* popup = self.Get()) popup->SetViewType(ViewType::Setting);
        },
        nullptr, UIPopupLevel::Top);
}

void PanelPopupSetting::InitRegion() {
    GOU::SafeSetActive(objectRegion, true);
    const std::string fixed =
        ClientManager::Instance() ? ClientManager::Instance()->FixedRegion() : std::string();
    // When no region table is available the list is empty, and FillEntries hides every entry.
    const std::vector<std::string> codes =
        DataManager::Instance().GetQuantumRegion().value_or(std::vector<std::string>{});
    FillEntries(m_listRegion, gridRegion.Get(), codes,
                [this, &fixed](PanelPopupSetting_Region& entry, const std::string& code) {
                    entry.Init(code, code == fixed,
                               [this](PanelPopupSetting_Region* chosen) { OnRegionSelected(chosen); });
                });
}

void PanelPopupSetting::OnRegionSelected(PanelPopupSetting_Region* entry) {
    if (!entry) return;
    // The code is copied out now because entries are reused: by the time the player confirms, this
    // one may have been filled with another region.
    const std::string code = entry->Region();
    engine::Ref<PanelPopupSetting> self(this);
    UIPopupPanelManager::Instance()->SetNoticePopup(
        LocalizeUtility::LocalizeFormat("Setting_ChangeLocation_Confirm", RegionText(code)), NoticeType::None,
        NoticeButtonType::CancelOk,
        [self, code] {
            // "BestRegion" keeps the region in use until the home screen's best-region pick replaces it.
            if (ClientManager* relay = ClientManager::Instance())
                if (code != kBestRegion && code != relay->FixedRegion()) relay->FixedRegion(code);
            // The label is updated here directly, since a change of region does not trigger the
            // language event that runs SetLocal. The window closes only on confirmation;
            // cancelling leaves it open.
            if (PanelPopupSetting* popup = self.Get()) {
                GOU::SafeText(popup->labelRegion.Get(), RegionText(code));
                GOU::SafeSetActive(popup->objectRegion, false);
            }
        },
        nullptr, UIPopupLevel::Top);
}

// Builds a mailto address whose body leaves room for the player's message and then lists player
// ID, nickname, device model and system between two lines of 52 dashes.
std::string PanelPopupSetting::InquireMailUrl() {
    const std::string rule(52, '-');
    const AccountManager* account = AccountManager::Instance();
    const engine::DeviceFacts& device = engine::Application::Device();
    const std::string body =
        "내용을 작성해주세요. \n\n\n\n" + rule + "\nPID : " + std::to_string(account->PID) +
        "\n\nNickName : " + account->NickName() + "\n\nDevice Model : " + device.deviceModel +
        "\n\nDevice OS : " + device.operatingSystem + "\n\n" + rule;
    // Subject and body are escaped separately, before they are joined. In a mailto address "&"
    // separates fields, so a nickname such as "A&B" would otherwise end the body after the "A",
    // and the line breaks need encoding as well.
    return "mailto:" + SupportMailAddress() + "?subject=" + EscapeURL("문의사항") +
           "&body=" + EscapeURL(body);
}

void PanelPopupSetting::SetInquire() {
    // Goes to the application directly, because OpenPageUrl would refuse the mailto scheme.
    engine::Application::OpenURL(InquireMailUrl());
}

bool PanelPopupSetting::OpenPageUrl(const std::string& url) {
    // The address comes from downloaded tables: only a web page over TLS is opened.
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size() || url.compare(0, kScheme.size(), kScheme) != 0) {
        engine::Log::Warning("settings: refused to open a page that is not https");
        return false;
    }
    engine::Application::OpenURL(url);
    return true;
}

// Passes each slider step on at once, so the player hears the new level while dragging; OnOut asks
// for the save.
void PanelPopupSetting::OnChangeBGMVolume(float value) {
    Audio().SetBGMVolume(value);
}
void PanelPopupSetting::OnChangeEffectSoundVolume(float value) {
    Audio().SetEffectVolume(value);
}
void PanelPopupSetting::OnChangeGyroSensitivity(float value) {
    Gyro().OptSensitivityValue(value);
}

// Child names and nesting here are what Awake searches for, so the two methods must change
// together.
void PanelPopupSetting::BuildTemplate(engine::GameObject& root) {
    ui::build::Panel(root, 10);
    menu::Box(root, "Background", {0, 0, 0}, 760, 560, 0, kPanel);
    menu::Button(root, "BtnClose", {350, 250, 0}, 50, 40, 2, kClose, "X");
    engine::GameObject* setting = ui::build::Child(root, "Setting");
    BuildSwitch(*setting, "BtnSFX", {-280, 200, 0});
    BuildSwitch(*setting, "BtnBGM", {-280, 140, 0});
    BuildSwitch(*setting, "BtnNick", {-280, 80, 0});
    BuildSwitch(*setting, "BtnGyro", {-280, 20, 0});
    for (const char* name : {"SliderSFX", "SliderBGM", "SliderGyro"}) {
        // Each slider shares the height of its switch: 200 for effects, 140 for music and 20 for
        // gyro. The nickname switch at 80 has no slider.
        const float y = std::string_view(name) == "SliderSFX"   ? 200.0f
                        : std::string_view(name) == "SliderBGM" ? 140.0f
                                                                : 20.0f;
        engine::GameObject* slider = ui::build::Child(*setting, name, {-80, y, 0});
        menu::Box(*slider, "Track", {0, 0, 0}, 200, 16, 2, kOff);
        ui::build::Collider(*slider, 200, 30);
        slider->AddComponent<ui::UISlider>();
    }
    for (const char* name : {"BtnVibrationOn", "BtnVibrationOff"}) {
        const float x = std::string_view(name) == "BtnVibrationOn" ? -300.0f : -190.0f;
        engine::GameObject* button = menu::Button(*setting, name, {x, -40, 0}, 100, 40, 2, kButton);
        // Each vibration button has only an "On" mark, since the pair works as a choice of two and
        // SetVibrationOn lights one of them.
        menu::Box(*ui::build::Child(*button, "On"), "Mark", {0, 0, 0}, 30, 30, 3, kOn);
    }
    for (const char* name : {"BtnLanguage", "BtnRegion"}) {
        const float y = std::string_view(name) == "BtnLanguage" ? 200.0f : 140.0f;
        menu::Button(*setting, name, {220, y, 0}, 220, 44, 2, kButton);
    }
    const char* links[] = {"BtnPolicy", "BtnTerms", "BtnInquire", "BtnServiceCenter", "BtnCommunity"};
    // The five buttons are spaced 55 apart, at heights 60, 5, -50, -105 and -160; with a height of
    // 44 that leaves a gap of 11.
    for (int i = 0; i < 5; ++i)
        menu::Button(*setting, links[i], {220, 60.0f - 55.0f * static_cast<float>(i), 0}, 220, 44, 2,
                     kButton);
    ui::build::Label(*setting, "Version", {-150, -200, 0}, 420, 90, 2);
    for (const char* view : {"Language", "Region"}) {
        engine::GameObject* window = ui::build::Child(root, view);
        ui::build::Panel(*window, 20);
        menu::Box(*window, "Background", {0, 0, 0}, 320, 460, 20, engine::Color(0.12f, 0.12f, 0.18f, 1));
        menu::Button(*window, "BtnClose", {130, 200, 0}, 50, 40, 21, kClose, "X");
        engine::GameObject* grid = ui::build::Child(*window, "Grid", {0, 150, 0});
        grid->AddComponent<MenuGrid>()->cellHeight = 52;
        engine::GameObject* entry = ui::build::Child(*grid, "Entry");
        // The entry's children are built before its component is added, because the component's
        // Awake looks them up.
        BuildEntry(*entry);
        if (std::string_view(view) == "Language")
            entry->AddComponent<PanelPopupSetting_Language>();
        else
            entry->AddComponent<PanelPopupSetting_Region>();
        // Both windows start hidden. SetViewType shows the language window and InitRegion the
        // region window.
        window->SetActive(false);
    }
    // Added last, when every child that Awake looks up by path is already in place.
    root.AddComponent<PanelPopupSetting>();
}

}  // namespace client
