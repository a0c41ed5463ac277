/*
 * Loads a word list once at creation, then tests or masks texts by plain byte search. The list
 * passes through the UTF-8 decoder first, and masks are sized by Utf16Length, not by bytes.
 */
#include "client/services/TextFilterManager.h"

#include "platform/bytes/Utf8.h"

namespace client {

std::size_t Utf16Length(std::string_view utf8) noexcept {
    // The bytes C3 A9 count 1; F0 9F 98 80 counts 2, both from its lead byte.
    std::size_t units = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80) ++units;  // a lead byte or ASCII
        if (c >= 0xF0) ++units;           // a four-byte sequence is a surrogate pair
    }
    return units;
}

void TextFilterManager::Awake() {
    if (m_FileText) LoadWords(*m_FileText);
}

void TextFilterManager::LoadWords(std::string_view text) {
    m_FilterList.clear();
    const std::string decoded = bytes::Utf8::Decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    std::string line;
    // Runs one step past the end, where an assumed newline closes a last line that has none.
    for (std::size_t i = 0; i <= decoded.size(); ++i) {
        const bool end = i == decoded.size();
        const char c = end ? '\n' : decoded[i];
        if (c == '\r' || c == '\n') {
            if (!line.empty()) m_FilterList.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is emptied before reuse.
            line.clear();
            if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
}

bool TextFilterManager::CheckTextFilter(std::string_view _str) const {
    for (const auto& word : m_FilterList)
        if (_str.find(word) != std::string_view::npos) return true;
    return false;
}

std::string TextFilterManager::ChangeTextFilter(std::string_view _str) const {
    // UTF-8 is self-synchronising, so a byte match of a well-formed word is a match of whole
    // characters.
    std::string t(_str);
    // Words apply in list order, so "ab" ahead of "abc" turns "abc" into "**c".
    for (const auto& word : m_FilterList) {
        const std::string mask(Utf16Length(word), '*');
        // The search resumes behind the mask, whose length can differ from the word's. Otherwise a
        // listed "*" would match its own mask forever.
        for (std::size_t at = t.find(word); at != std::string::npos; at = t.find(word, at + mask.size()))
            t.replace(at, word.size(), mask);
    }
    return t;
}

}  // namespace client
