/*
 * Keeps one process-wide table of texts, where setting a key again replaces its text.
 */
#include "platform/ui/Localization.h"

namespace ui {

// The transparent comparator std::less<> lets lookups take a string_view without building a string
// first.
std::map<std::string, std::string, std::less<>>& Localization::Table() {
    static std::map<std::string, std::string, std::less<>> table;
    return table;
}

void Localization::Set(std::string key, std::string value) {
    Table().insert_or_assign(std::move(key), std::move(value));
}

bool Localization::Exists(std::string_view key) {
    return Table().contains(key);
}

std::string Localization::Get(std::string_view key) {
    const auto& table = Table();
    const auto it = table.find(key);
    return it == table.end() ? std::string(key) : it->second;
}

void Localization::Clear() {
    Table().clear();
}

}  // namespace ui
