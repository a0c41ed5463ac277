/*
 * Finds a font and size factor by language and puts them on labels. FontManager turns its list
 * into a map on waking, and that map answers the lookups. FontChanger keeps a label's unscaled
 * size, then applies the current language's data on Start and at each localisation event until it
 * is destroyed.
 */
#include "client/foundation/ui/FontManager.h"

#include <cmath>

#include "platform/localization/LocalizationManager.h"

namespace client {

void FontManager::OnAwake() {
    for (const LanguageData& data : listLanguageData)
        m_dicData.try_emplace(data.language, data.fontData);  // the first entry of a language wins
}

// The result points into the map or into defaultData, so it holds only while those are left
// unchanged.
const FontData* FontManager::GetFontData(const std::string& language) const {
    if (auto it = m_dicData.find(language); it != m_dicData.end()) return &it->second;
    return defaultData ? &defaultData->fontData : nullptr;
}

void SetClientFonts(FontManager& manager) {
    const auto font = [](const char* name) {
        return std::make_shared<const ui::TrueTypeFont>(ui::TrueTypeFont{name});
    };
    manager.listLanguageData = {{"Korean", {1.0f, font("NanumGothic")}}};
    manager.defaultData = LanguageData{"", {1.0f, font("DejaVuSans")}};
    manager.OnAwake();
}

void FontChanger::AddChangeFont(ui::UILabel* label) {
    if (m_isInit) return;
    m_label = label;
    // ChangeFontData overwrites the label's size, so the unscaled one is kept here; scaling the
    // current size would compound at each language change.
    m_originalFontSize = label ? label->fontSize : 1;
    m_isInit = true;
}

void FontChanger::Start() {
    if (!m_isInit) {
        if (!m_label) m_label = GetComponent<ui::UILabel>();
        if (ui::UILabel* label = m_label.Get()) m_originalFontSize = label->fontSize;
        m_isInit = true;
    }
    OnChangeFontData();
    // Kept in a member so that OnDestroy can remove the same delegate, which captures this.
    m_onLocalize = [this] { OnChangeFontData(); };
    localization::LocalizationManager::OnLocalizeEvent().Add(m_onLocalize);
}

void FontChanger::OnDestroy() {
    if (m_onLocalize) localization::LocalizationManager::OnLocalizeEvent().Remove(m_onLocalize);
}

void FontChanger::OnChangeFontData() {
    const ui::UILabel* label = m_label.Get();
    if (!label || label->ignoreFontChange) return;
    const std::string& language = localization::LocalizationManager::CurrentLanguage();
    if (language == m_CurrLanguage) return;
    // Recorded before the lookup, so a language without data is not looked up again until the
    // language changes.
    m_CurrLanguage = language;
    const FontManager* manager = FontManager::Instance();
    ChangeFontData(manager ? manager->GetFontData(language) : nullptr);
}

void FontChanger::ChangeFontData(const FontData* data) {
    ui::UILabel* label = m_label.Get();
    if (!data || !data->font || !label) return;
    // Rounds up: 21 at a factor of 0.5 is 10.5 and becomes 11.
    label->fontSize = static_cast<int>(std::ceil(static_cast<float>(m_originalFontSize) * data->fontSize));
    label->trueTypeFont = data->font;
}

}  // namespace client
