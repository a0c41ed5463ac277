#pragma once
// Decides whether a name holds a forbidden word and hides such words behind asterisks. The words
// come from the app's own list "Data/badwordfilter", filtered for the interface language and
// reloaded when the player switches language.
//
// The list file has one entry a line, "<languages>,<word>" with anything after a second comma
// ignored: <languages> is "all" or language codes joined by "|", both matched without regard to
// case, and the word loses its surrounding blanks. Lines without a comma, and words left empty,
// add nothing (an empty word would forbid every name).
//
// A scan walks the text code point by code point; where several words start at one point, the
// one listed earliest is taken and the scan resumes after it. Letters compare by their simple
// lower-case forms: a plain loop over the words, no regular expression built from the list.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace client {

class BadWordFilter {
public:
    static constexpr const char* FilterFilePath = "Data/badwordfilter";

    /// Rebuilds the list on every language change from now on, and once at once.
    static void RegistBadWordEventListener();
    /// Loads the word list for the current language; a missing resource keeps the list as it was.
    static void OnChangeLocalize();
    /// Appends the words of the lines of `text` that apply to `languageCode`; returns the list's count.
    static int ParseFilterAssets(std::string_view languageCode, std::string_view text,
                                 std::vector<std::string>& filters);
    /// Whether any listed word occurs in the text, ignoring letter case; false while the list is empty.
    [[nodiscard]] static bool hasBadwordContain(std::string_view text);
    /// The text with every occurrence replaced by as many "*" as it has UTF-16 units.
    [[nodiscard]] static std::string TranslateFiltered(std::string_view text);

    /// The listed words as one alternation, each escaped to match literally (empty before a load).
    [[nodiscard]] static const std::string& checkPattern();
    /// Replaces the list with `words` (empty ones skipped), as a load does.
    static void SetWords(const std::vector<std::string>& words);
    /// Forgets the list and the language-change subscription (tests).
    static void Reset();
};

}  // namespace client
