#pragma once
// The chat text filter: a list of words, one a line, found case-sensitively anywhere in a text and
// masked with one "*" per UTF-16 code unit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"

namespace client {

class TextFilterManager : public MonoObjectSingletonInScene<TextFilterManager> {
public:
    /// The word list's bytes (UTF-8), set before the component is made; none leaves the list empty.
    std::optional<std::string> m_FileText;

    // Its own creation step: registers no instance; reads the word list.
    void Awake() override;

    [[nodiscard]] bool CheckTextFilter(std::string_view _str) const;
    [[nodiscard]] std::string ChangeTextFilter(std::string_view _str) const;

    /// Replaces the list with the lines of `text`. Empty lines are skipped: an empty word would be
    /// found in every text and masks nothing.
    void LoadWords(std::string_view text);
    [[nodiscard]] const std::vector<std::string>& FilterList() const noexcept { return m_FilterList; }

private:
    std::vector<std::string> m_FilterList;
};

/// The length of UTF-8 text in UTF-16 code units (a code point above U+FFFF counts two).
[[nodiscard]] std::size_t Utf16Length(std::string_view utf8) noexcept;

}  // namespace client
