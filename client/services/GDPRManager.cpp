/*
 * Builds the addresses of the legal documents from a host, a path format and the device's language
 * code, and downloads the text versions for display. A text request passes from its getter through
 * GetText to a coroutine, which polls the download once a frame, has ToLines wrap the body and
 * then calls back. The page getters only return an address. The consent-country flag lives in the
 * settings store and has no part in the downloads.
 */
#include "client/services/GDPRManager.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/SettingsStore.h"
#include "platform/sdk/LegalTextDownloads.h"

namespace client {
namespace {

// Replaces the first "{0}" only: "KR" turns "privacy_policy_{0}.txt" into "privacy_policy_KR.txt".
// A path without the mark is returned as it is.
std::string Format(const char* path, const std::string& code) {
    std::string out(path);
    const std::size_t at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, code);
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts 1.
// The text is not validated.
int CodePoints(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Wraps one paragraph at word boundaries to at most `perLine` code points a line; a word longer
// than a line is cut.
void WrapParagraph(std::string_view paragraph, int perLine, std::string& out) {
    // Finished lines end in a line feed, while the last one is appended without it, leaving the
    // separator between paragraphs to the caller.
    std::string line;
    int lineLength = 0;
    auto flush = [&] {
        out += line;
        out += '\n';
        line.clear();
        lineLength = 0;
    };
    std::size_t at = 0;
    while (at < paragraph.size()) {
        // Splitting at each single space makes empty words out of runs of spaces. Inside a line
        // they keep the run's width; at the start of a line they add nothing.
        std::size_t end = paragraph.find(' ', at);
        if (end == std::string_view::npos) end = paragraph.size();
        std::string_view word = paragraph.substr(at, end - at);
        at = end + 1;
        // At 10 a line, a word of 25 code points gives two full lines and leaves 5 to begin the
        // next. `perLine` must be at least 1, or nothing would be cut and the loop would not end.
        while (CodePoints(word) > perLine) {
            if (lineLength > 0) flush();
            std::size_t cut = 0;
            for (int n = 0; n < perLine && cut < word.size();) {
                ++cut;
                // Takes the continuation bytes along, so a cut never splits a character.
                while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                    ++cut;
                ++n;
            }
            line.assign(word.substr(0, cut));
            flush();
            word.remove_prefix(cut);
        }
        const int length = CodePoints(word);
        // The 1 is the joining space: at 10 a line, 6 + 1 + 3 still fits, while 6 + 1 + 4 starts a
        // new line.
        if (lineLength > 0 && lineLength + 1 + length > perLine) flush();
        if (lineLength > 0) {
            line += ' ';
            ++lineLength;
        }
        line += word;
        lineLength += length;
    }
    out += line;
}

}  // namespace

void GDPRManager::GetPPText(TextCallback onEnd) {
    GetText(Settings().ContentHost + Format(PP_TEXT_FORMAT, GetLanguageCode()), std::move(onEnd));
}

void GDPRManager::GetPNText(TextCallback onEnd) {
    GetText(Settings().NoticeHost + Format(PN_TEXT_FORMAT, GetLanguageCode()), std::move(onEnd));
}

void GDPRManager::GetTOSText(TextCallback onEnd) {
    GetText(Settings().ContentHost + Format(TOS_TEXT_FORMAT, GetLanguageCode()), std::move(onEnd));
}

void GDPRManager::GetText(const std::string& url, TextCallback onEnd) {
    StartCoroutine(GetTextRoutine(url, std::move(onEnd)));
}

// Both parameters are taken by value because the coroutine uses them after its caller has
// returned.
engine::Routine GDPRManager::GetTextRoutine(std::string url, TextCallback onEnd) {
    std::vector<std::string> lines;
    std::shared_ptr<sdk::ILegalTextRequest> request = sdk::LegalTexts::Get().Get(url);
    while (request && !request->IsDone()) {
        co_await engine::NextFrame();
        request->Poll();
    }
    if (request && request->Succeeded()) lines = ToLines(request->Text());
    // Lets go of the download before the callback runs, which may itself start another fetch.
    request.reset();
    // Runs after a failure or a null request too, so a caller waiting for the text is always
    // released.
    if (onEnd) onEnd(lines);
}

// An empty body still gives one empty line, whereas a failed download gives no lines at all.
std::vector<std::string> GDPRManager::ToLines(const std::string& text) {
    // With the defaults this is 880 / (20 / 2) = 88 code points. The inner max prevents a division
    // by zero for a font size below 2, the outer one upholds WrapParagraph's minimum of 1.
    const int perLine = std::max(1, Settings().WrapWidth / std::max(1, Settings().FontSize / 2));
    const std::string trimmed = Trim(text);
    std::string wrapped;
    std::size_t at = 0;
    while (at <= trimmed.size()) {
        std::size_t end = trimmed.find('\n', at);
        if (end == std::string::npos) end = trimmed.size();
        std::string paragraph = trimmed.substr(at, end - at);
        std::erase(paragraph, '\r');
        // Restores the line feed between paragraphs, so "A\n\nB" becomes "A", "" and "B".
        if (at > 0) wrapped += '\n';
        WrapParagraph(paragraph, perLine, wrapped);
        at = end + 1;
    }
    std::vector<std::string> lines;
    at = 0;
    while (at <= wrapped.size()) {
        std::size_t end = wrapped.find('\n', at);
        if (end == std::string::npos) end = wrapped.size();
        lines.push_back(wrapped.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string GDPRManager::GetPPHtml() const {
    return Settings().ContentHost + Format(PP_HTML_FORMAT, GetLanguageCode());
}
std::string GDPRManager::GetTOSHtml() const {
    return Settings().ContentHost + Format(TOS_HTML_FORMAT, GetLanguageCode());
}
// This page has no language in its path and sits on the content host, unlike the notice's text.
std::string GDPRManager::GetPNHtml() const {
    return Settings().ContentHost + PN_HTML;
}

std::string GDPRManager::GetLanguageCode() {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kCodes{{
        {"Arabic", "AR"},
        {"French", "FR"},
        {"German", "DE"},
        {"Indonesian", "ID"},
        {"Italian", "IT"},
        {"Japanese", "JA"},
        {"Korean", "KR"},
        {"Portuguese", "PT-PT"},
        {"Russian", "RU"},
        {"Spanish", "ES-ES"},
        {"Thai", "TH"},
        {"Turkish", "TR"},
        {"ChineseSimplified", "ZH-CN"},
        {"ChineseTraditional", "ZH-TW"},
    }};
    const std::string& language = engine::Application::Device().systemLanguage;
    // Names must match exactly; a plain "Chinese" is not in the table and gets "EN".
    for (const auto& [name, code] : kCodes)
        if (language == name) return std::string(code);
    return "EN";
}

// Only a stored 1 counts as true; a missing store or key reads as false.
bool GDPRManager::IsPrevGDPRContry() const {
    engine::SettingsStore* store = engine::SettingsStore::Current();
    return store && store->GetInt(kPrevGDPRCountryKey).value_or(0) == 1;
}

void GDPRManager::SetPrevGDPRContry() {
    if (engine::SettingsStore* store = engine::SettingsStore::Current())
        store->SetInt(kPrevGDPRCountryKey, 0);
}

}  // namespace client
