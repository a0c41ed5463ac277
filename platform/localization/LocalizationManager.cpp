/*
 * Keeps one process-wide set of terms with a selected language, and serves translations from it.
 * Importing rows or choosing a language updates the selection first and then raises the change
 * event, so listeners that ask for text already get the new language. Lookups go through the
 * selected index, and text in a right-to-left language can be reversed on the way out. The shared
 * state has no locking, so calls from several threads need outside ordering.
 */
#include "platform/localization/LocalizationManager.h"

#include <algorithm>

#include "platform/bytes/Utf8.h"
#include "platform/localization/CsvReader.h"

namespace localization {

namespace {

struct State {
    LanguageSource source;
    int current = -1;
    std::string name;
    std::string code;
    engine::Event<> changed;
};

State& S() {
    static State state;
    return state;
}

// Copies the name and code out of the source, so they remain readable while an import replaces the
// language list. The index must be valid for the current list, or negative for no selection.
void Select(int index) {
    State& s = S();
    s.current = index;
    if (index >= 0) {
        s.name = s.source.Languages()[static_cast<std::size_t>(index)].name;
        s.code = s.source.Languages()[static_cast<std::size_t>(index)].code;
    } else {
        s.name.clear();
        s.code.clear();
    }
}

// UTF-8 code points of `text`, each as its byte sequence.
std::vector<std::string_view> CodePoints(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = bytes::Utf8::CharacterLength(text, i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

bool LocalizationManager::IsRightToLeft(std::string_view code) {
    // Drops a region suffix, so "ar-EG" is compared as "ar"; a code without one is kept whole. The
    // comparison is case-sensitive.
    const std::string_view base = code.substr(0, code.find_first_of("-_"));
    return base == "ar" || base == "he" || base == "fa" || base == "ur";
}

// Reverses whole code points rather than bytes, so multi-byte sequences stay valid.
std::string LocalizationManager::FixRtl(std::string_view text, bool ignoreNumbers) {
    std::vector<std::string_view> cps = CodePoints(text);
    std::reverse(cps.begin(), cps.end());
    if (ignoreNumbers) {
        auto isDigit = [](std::string_view cp) { return cp.size() == 1 && cp[0] >= '0' && cp[0] <= '9'; };
        // Each run of ASCII digits is reversed a second time to restore its reading order: "ab12"
        // becomes "21ba", then "12ba".
        for (std::size_t i = 0; i < cps.size();) {
            std::size_t j = i;
            while (j < cps.size() && isDigit(cps[j]))
                ++j;
            if (j > i)
                std::reverse(cps.begin() + static_cast<std::ptrdiff_t>(i),
                             cps.begin() + static_cast<std::ptrdiff_t>(j));
            i = j == i ? i + 1 : j;
        }
    }
    std::string out;
    out.reserve(text.size());
    for (std::string_view cp : cps)
        out += cp;
    return out;
}

std::optional<std::string> LocalizationManager::GetTranslation(std::string_view term, bool fixForRtl,
                                                               int /*maxLineLength*/, bool ignoreNumbers) {
    State& s = S();
    // With no language selected the index is -1, which Translation answers with none.
    auto t = s.source.Translation(term, s.current);
    if (t && fixForRtl && IsRightToLeft(s.code)) return FixRtl(*t, ignoreNumbers);
    return t;
}

std::string LocalizationManager::GetTermTranslation(std::string_view term) {
    // Falls back to the term itself, so a missing translation shows up as its key.
    auto t = GetTranslation(term);
    return t ? *t : std::string(term);
}

const std::string& LocalizationManager::CurrentLanguage() {
    return S().name;
}
const std::string& LocalizationManager::CurrentLanguageCode() {
    return S().code;
}

bool LocalizationManager::SetCurrentLanguage(std::string_view name) {
    State& s = S();
    const int index = s.source.LanguageIndex(name);
    if (index < 0) return false;
    // Choosing the current language again succeeds without raising the event.
    if (index == s.current) return true;
    Select(index);
    s.changed();
    return true;
}

std::vector<std::string> LocalizationManager::GetAllLanguages() {
    std::vector<std::string> out;
    for (const auto& l : S().source.Languages())
        out.push_back(l.name);
    return out;
}

std::vector<std::string> LocalizationManager::GetAllLanguagesCode() {
    std::vector<std::string> out;
    for (const auto& l : S().source.Languages())
        if (!l.code.empty() && std::find(out.begin(), out.end(), l.code) == out.end()) out.push_back(l.code);
    return out;
}

const std::vector<Language>& LocalizationManager::Languages() {
    return S().source.Languages();
}

bool LocalizationManager::ImportCsv(std::string_view csv, char separator) {
    return ImportRows(CsvReader::ReadRows(csv, separator));
}

bool LocalizationManager::ImportRows(const std::vector<std::vector<std::string>>& rows) {
    State& s = S();
    const std::string previous = s.name;
    if (!s.source.Import(rows)) return false;
    // The selection is carried over by name, since new rows may order the languages differently.
    // If the name is gone, the first language is taken, which also gives the first import a
    // selection.
    const int keep = s.source.LanguageIndex(previous);
    Select(keep >= 0 ? keep : (s.source.Languages().empty() ? -1 : 0));
    s.changed();
    return true;
}

LanguageSource& LocalizationManager::Source() {
    return S().source;
}
engine::Event<>& LocalizationManager::OnLocalizeEvent() {
    return S().changed;
}

void LocalizationManager::Reset() {
    State& s = S();
    s.source.Clear();
    s.changed.Clear();
    // Needed after clearing the source, as the old index would point into an empty list. The event
    // is not raised here.
    Select(-1);
}

}  // namespace localization
