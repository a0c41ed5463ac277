#pragma once
// The terms of the game in every language, imported from CSV rows: a header row whose first cell is
// "Keys", then one row per term with the key in the first cell. Header cells after the first name
// the columns: "Type" and "Desc" are notes about the term; every other cell is a language, written
// "Name" or "Name [code]" ("Korean [ko]").

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace localization {

struct Language {
    std::string name;
    std::string code;  // may be empty
};

class LanguageSource {
public:
    // Replaces the whole content with the rows (the first row is the header). Returns false, leaving
    // the content as it was, when the first row is not a "Keys" header.
    bool Import(const std::vector<std::vector<std::string>>& rows);
    void Clear();

    const std::vector<Language>& Languages() const { return m_languages; }
    int LanguageIndex(std::string_view name) const;  // -1 when unknown
    // The translation of `term` in the language at `languageIndex`; none when the term is unknown
    // or has no translation in that language.
    std::optional<std::string> Translation(std::string_view term, int languageIndex) const;
    bool HasTerm(std::string_view term) const { return m_terms.contains(term); }
    std::size_t TermCount() const { return m_terms.size(); }

private:
    std::vector<Language> m_languages;
    std::map<std::string, std::vector<std::string>, std::less<>> m_terms;
};

}  // namespace localization
