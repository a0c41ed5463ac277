/*
 * Turns rows of cells into a list of languages and a map from each term to its translations, and
 * answers lookups in them. The translations of a term are stored in the order of the language
 * list, so an index from LanguageIndex selects the same language in both. That index holds only
 * until the next Import or Clear.
 */
#include "platform/localization/LanguageSource.h"

namespace localization {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// For "Korean [ko]" the bracket is at 7 of 11 characters, so the code is the 2 characters from 8
// and the name is "Korean" after trimming. Without a closing bracket at the end, the whole cell is
// the name.
Language ParseLanguage(std::string_view cell) {
    cell = Trim(cell);
    const std::size_t open = cell.rfind('[');
    if (open != std::string_view::npos && cell.back() == ']')
        return {std::string(Trim(cell.substr(0, open))),
                std::string(Trim(cell.substr(open + 1, cell.size() - open - 2)))};
    return {std::string(cell), {}};
}

}  // namespace

bool LanguageSource::Import(const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty() || rows[0].empty() || Trim(rows[0][0]) != "Keys") return false;
    std::vector<Language> languages;
    std::vector<int> columnLanguage;  // per column: the language index, or -1
    for (std::size_t c = 1; c < rows[0].size(); ++c) {
        const std::string_view cell = Trim(rows[0][c]);
        // A header of Keys, Type, English, Korean gives -1, 0, 1.
        if (cell == "Type" || cell == "Desc" || cell.empty()) {
            columnLanguage.push_back(-1);
            continue;
        }
        columnLanguage.push_back(static_cast<int>(languages.size()));
        languages.push_back(ParseLanguage(cell));
    }
    std::map<std::string, std::vector<std::string>, std::less<>> terms;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.empty() || row[0].empty()) continue;
        // Sized by language, so cells missing from a short row stay empty and count as
        // untranslated.
        std::vector<std::string> translations(languages.size());
        for (std::size_t c = 1; c < row.size() && c - 1 < columnLanguage.size(); ++c)
            if (const int l = columnLanguage[c - 1]; l >= 0)
                translations[static_cast<std::size_t>(l)] = row[c];
        // When a key repeats, the last row wins.
        terms[row[0]] = std::move(translations);
    }
    m_languages = std::move(languages);
    m_terms = std::move(terms);
    return true;
}

void LanguageSource::Clear() {
    m_languages.clear();
    m_terms.clear();
}

int LanguageSource::LanguageIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_languages.size(); ++i)
        if (m_languages[i].name == name) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> LanguageSource::Translation(std::string_view term, int languageIndex) const {
    auto it = m_terms.find(term);
    if (it == m_terms.end() || languageIndex < 0 ||
        static_cast<std::size_t>(languageIndex) >= it->second.size())
        return std::nullopt;
    const std::string& t = it->second[static_cast<std::size_t>(languageIndex)];
    if (t.empty()) return std::nullopt;
    return t;
}

}  // namespace localization
