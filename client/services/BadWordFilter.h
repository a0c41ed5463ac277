#pragma once
// The client's bad-word test: a list of words for the current interface language, read from the
// built-in text resource "Data/badwordfilter" and rebuilt whenever the language changes, matched
// ignoring letter case anywhere in a text, and able to mask every occurrence with asterisks.
//
// Word list: one UTF-8 text, read line by line. A line is split at every comma and ignored with
// fewer than two fields; field 1 names the languages ("all" in any letter case, or codes separated
// by "|", compared lower-cased with the current language code); field 2, trimmed of white space, is
// the word. A word that is empty after trimming is skipped: it would match every text.
//
// Matching scans the text from the left; at each code point the first word of the list that matches
// there wins (not the longest), and masking goes on after the end of that match. Letters are
// compared by their simple lower-case mapping, so no regular expression over the whole list runs.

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
