#pragma once
// The localisation package of the client: the language source, the current language and the
// language-change event. One process-wide instance, used on the main thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/localization/LanguageSource.h"

namespace localization {

class LocalizationManager {
public:
    // The translation of `term` in the current language. With `fixForRtl` a right-to-left
    // language's text is turned into display order (code points reversed) for widgets that draw
    // left to right, each run of digits kept in reading order when `ignoreNumbers`;
    // `maxLineLength` 0 means no line limit. An unknown or untranslated term gives none.
    static std::optional<std::string> GetTranslation(std::string_view term, bool fixForRtl = true,
                                                     int maxLineLength = 0, bool ignoreNumbers = true);
    // The translation as above, or the term itself when there is none.
    static std::string GetTermTranslation(std::string_view term);

    static const std::string& CurrentLanguage();
    static const std::string& CurrentLanguageCode();
    // Switches the language and raises the change event; false for an unknown language. Setting
    // the current language again changes nothing and raises nothing.
    static bool SetCurrentLanguage(std::string_view name);
    static std::vector<std::string> GetAllLanguages();
    static std::vector<std::string> GetAllLanguagesCode();
    static const std::vector<Language>& Languages();

    // Replaces the terms with CSV text or rows ("Keys" header). The current language is kept when
    // the new source still has it, else the first language becomes current. Raises the change event.
    static bool ImportCsv(std::string_view csv, char separator = ',');
    static bool ImportRows(const std::vector<std::vector<std::string>>& rows);
    static LanguageSource& Source();

    static engine::Event<>& OnLocalizeEvent();
    static bool IsRightToLeft(std::string_view code);
    static std::string FixRtl(std::string_view text, bool ignoreNumbers);

    // Back to an empty source and no listeners (tests).
    static void Reset();
};

}  // namespace localization
