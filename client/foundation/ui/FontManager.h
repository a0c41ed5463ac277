#pragma once
// The font and size factor of each language, and the component that applies them to a label and
// again whenever the language changes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "platform/engine/Delegate.h"
#include "platform/ui/TrueTypeFont.h"
#include "platform/ui/UILabel.h"

namespace client {

struct FontData {
    float fontSize = 1;  // factor on the label's own size
    std::shared_ptr<const ui::TrueTypeFont> font;
};

struct LanguageData {
    std::string language;  // as the localisation package names the current language
    FontData fontData;
};

class FontManager : public MonoObjectSingletonInScene<FontManager> {
public:
    std::vector<LanguageData> listLanguageData;
    std::optional<LanguageData> defaultData;

    // The data of the language's entry, else of the default entry; null when neither exists.
    const FontData* GetFontData(const std::string& language) const;

    void OnAwake() override;

private:
    std::map<std::string, FontData, std::less<>> m_dicData;
};

// Gives a new manager the fonts of the client's own scene: Korean in NanumGothic, every other
// language in DejaVu Sans, both at the label's own size (the names a drawing backend finds the
// installed fonts by). Rebuilds the manager's map as if the lists had been set before it woke.
void SetClientFonts(FontManager& manager);

class FontChanger : public MonoBehaviourObject {
public:
    // Takes the label and its current size as the original, once.
    void AddChangeFont(ui::UILabel* label);
    // Applies the current language's data unless the label ignores font changes or the language
    // is the one last applied.
    void OnChangeFontData();
    // Size = ceil(original size x factor); font = the data's font. Nothing without data, font or label.
    void ChangeFontData(const FontData* data);

    ui::UILabel* Label() const { return m_label.Get(); }
    int OriginalFontSize() const { return m_originalFontSize; }

    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<ui::UILabel> m_label;
    int m_originalFontSize = 1;
    std::string m_CurrLanguage;
    bool m_isInit = false;
    engine::Delegate<void()> m_onLocalize;
};

}  // namespace client
