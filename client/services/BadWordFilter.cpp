/*
 * Turns the app's word list into folded code-point strings and scans texts against them, either
 * stopping at the first hit or masking each hit. A load runs from the asset through
 * ParseFilterAssets to SetWords, which rebuilds the folded words and the escaped pattern together
 * so that both describe the same list. Scans use the folded words alone; the pattern is only
 * handed out. This state is static and unlocked, and until words are set a scan finds nothing and
 * a text comes back unchanged.
 */
#include "client/services/BadWordFilter.h"

#include <optional>

#include "client/foundation/Utility.h"
#include "platform/bytes/Utf8.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/Event.h"
#include "platform/localization/LocalizationManager.h"

namespace client {
namespace {

// One code point of a text with where it starts and how many UTF-16 units it counts.
struct Point {
    char32_t folded;
    // Byte offsets into the scanned text, `end` exclusive. They let an unmatched point be copied
    // out with its own bytes, even if it was folded or ill-formed.
    std::size_t begin;
    std::size_t end;
    int units;
};

// The filter follows the process's localisation, whose language every client of the process shares, so
// its words are the process's; only the main thread uses them.
std::string s_checkPattern;
std::vector<std::u32string> s_words;  // folded, in list order, none empty
std::optional<engine::Delegate<void()>> s_subscription;

// ASCII capitals are shifted by 32, so 'A' (65) becomes 'a' (97) without building a string. For
// other code points only the first one of the lowered text is kept: one point in gives one point
// out, which keeps folded positions in step with the source text.
char32_t Fold(char32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    std::string one;
    bytes::Utf8::Append(one, cp);
    const std::string lower = Utility::ConvertString(one, StringConverts::Lower);
    std::size_t pos = 0;
    return bytes::Utf8::NextCodePoint(lower, pos).value_or(cp);
}

// The text's code points, each ill-formed byte standing for one U+FFFD.
std::vector<Point> Points(std::string_view text) {
    std::vector<Point> points;
    // A code point takes at least one byte, so the byte count is an upper bound.
    points.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t begin = pos;
        const std::optional<char32_t> cp = bytes::Utf8::NextCodePoint(text, pos);
        // Steps over the bad byte so that malformed input cannot stall the loop.
        if (!cp) ++pos;
        const char32_t value = cp.value_or(0xFFFD);
        // Code points above 0xFFFF need a surrogate pair in UTF-16: U+1F600 counts 2, U+FFFD
        // counts 1.
        points.push_back({Fold(value), begin, pos, value > 0xFFFF ? 2 : 1});
    }
    return points;
}

std::u32string FoldedWord(std::string_view word) {
    std::u32string folded;
    for (const Point& p : Points(word))
        folded.push_back(p.folded);
    return folded;
}

// The length in code points of the first listed word that matches at `at`, or 0.
std::size_t MatchAt(const std::vector<Point>& points, std::size_t at) {
    // List order decides, not length: with "ab" listed before "abc", the text "abcd" matches 2
    // points and is masked as "**cd".
    for (const std::u32string& word : s_words) {
        // Keeps `at + i` within the points. The subtraction cannot wrap because callers pass `at`
        // below the size.
        if (word.size() > points.size() - at) continue;
        std::size_t i = 0;
        while (i < word.size() && points[at + i].folded == word[i])
            ++i;
        if (i == word.size()) return word.size();
    }
    // No listed word is empty, so 0 can only mean that nothing matched.
    return 0;
}

std::string Trim(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string Escaped(std::string_view word) {
    static constexpr std::string_view kSpecial = "\\*+?|{}[]()^$.#";
    std::string out;
    for (char c : word) {
        // Escaping '|' as well keeps a word from being split in the joined pattern: "a|b" becomes
        // "a\|b".
        if (kSpecial.find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace

void BadWordFilter::RegistBadWordEventListener() {
    // Repeated calls reload the list but add no second subscription.
    if (!s_subscription) {
        s_subscription = engine::Delegate<void()>([] { OnChangeLocalize(); });
        localization::LocalizationManager::OnLocalizeEvent().Add(*s_subscription);
    }
    OnChangeLocalize();
}

void BadWordFilter::OnChangeLocalize() {
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    const engine::AssetHandle text =
        context ? context->Builtins().Load(FilterFilePath, engine::AssetType::TextAsset) : nullptr;
    if (!text) return;
    std::vector<std::string> words;
    ParseFilterAssets(localization::LocalizationManager::CurrentLanguageCode(), text->Text(), words);
    SetWords(words);
}

// Words that trim to nothing are appended and counted too; SetWords drops them later. The count
// also includes whatever `filters` held before the call.
int BadWordFilter::ParseFilterAssets(std::string_view languageCode, std::string_view text,
                                     std::vector<std::string>& filters) {
    const std::string code = Utility::ConvertString(languageCode, StringConverts::Lower);
    std::size_t lineStart = 0;
    // `lineStart` ends one past the size, which stops the loop: "all,x" has 5 bytes, so the next
    // start is 6. A trailing line feed yields one more, empty line, skipped for want of a comma.
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        const std::string_view languages = line.substr(0, comma);
        std::string_view word = line.substr(comma + 1);
        word = word.substr(0, word.find(','));
        // Only the whole field counts as "all"; inside a joined list such as "en|all" it is
        // compared like any other code.
        bool applies = Utility::ConvertString(languages, StringConverts::Lower) == "all";
        // For "en|ko" the codes start at 0 and 3, then `at` becomes 6 and passes the size of 5.
        // Codes are not trimmed, so blanks around one prevent a match.
        for (std::size_t at = 0; !applies && at <= languages.size();) {
            std::size_t bar = languages.find('|', at);
            if (bar == std::string_view::npos) bar = languages.size();
            applies = Utility::ConvertString(languages.substr(at, bar - at), StringConverts::Lower) == code;
            at = bar + 1;
        }
        // Trimming also removes the carriage return left by CRLF line ends.
        if (applies) filters.push_back(Trim(word));
    }
    return static_cast<int>(filters.size());
}

void BadWordFilter::SetWords(const std::vector<std::string>& words) {
    s_words.clear();
    s_checkPattern.clear();
    for (const std::string& word : words) {
        if (word.empty()) continue;
        // Tests the words kept so far rather than the position, so {"", "a", "b"} gives "a|b" with
        // no leading bar.
        if (!s_words.empty()) s_checkPattern += '|';
        s_checkPattern += Escaped(word);
        s_words.push_back(FoldedWord(word));
    }
}

bool BadWordFilter::hasBadwordContain(std::string_view text) {
    if (s_words.empty()) return false;
    const std::vector<Point> points = Points(text);
    for (std::size_t at = 0; at < points.size(); ++at)
        if (MatchAt(points, at) > 0) return true;
    return false;
}

std::string BadWordFilter::TranslateFiltered(std::string_view text) {
    if (s_words.empty()) return std::string(text);
    const std::vector<Point> points = Points(text);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < points.size()) {
        const std::size_t length = MatchAt(points, at);
        if (length == 0) {
            out.append(text.substr(points[at].begin, points[at].end - points[at].begin));
            ++at;
            continue;
        }
        for (std::size_t i = at; i < at + length; ++i)
            out.append(static_cast<std::size_t>(points[i].units), '*');
        // Matches do not overlap: with "aa" listed, "aaa" becomes "**a".
        at += length;
    }
    return out;
}

const std::string& BadWordFilter::checkPattern() {
    return s_checkPattern;
}

void BadWordFilter::Reset() {
    // The stored delegate identifies what to remove, so it has to be cleared after this call.
    // Clearing it lets a later registration subscribe again.
    if (s_subscription) localization::LocalizationManager::OnLocalizeEvent().Remove(*s_subscription);
    s_subscription.reset();
    s_words.clear();
    s_checkPattern.clear();
}

}  // namespace client
