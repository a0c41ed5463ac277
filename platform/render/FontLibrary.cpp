/*
 * Finds fonts by name, loads them once and hands them out with a shared chain of fallbacks. Create
 * loads the default font and records in m_fallbackPaths the fallbacks it accepted; Get later gives
 * that list to the named fonts it loads. m_default and m_named own the fonts, while m_byName holds
 * plain pointers to them, so a returned reference lives as long as the library.
 */
#include "platform/render/FontLibrary.h"

#include <optional>

#include "platform/engine/Log.h"

namespace render {

std::unique_ptr<FontLibrary> FontLibrary::Create(const std::string& defaultPath, std::string* error,
                                                 const std::vector<std::string>& fallbackNames,
                                                 const std::string& folder) {
    auto library = std::unique_ptr<FontLibrary>(new FontLibrary());
    library->m_folder = folder;
    library->m_default = Font::Load(defaultPath, error);
    if (!library->m_default) return nullptr;
    for (const std::string& name : fallbackNames) {
        std::string why;
        const std::optional<std::string> path = FindFontFile(name, &why, folder);
        if (path && *path == defaultPath) continue;
        if (path && library->m_default->AddFallback(*path, &why)) {
            library->m_fallbackPaths.push_back(*path);
            continue;
        }
        std::string message = "characters only " + name;
        message += " has are drawn as missing glyphs: ";
        message += why;
        engine::Log::Warning(message);
    }
    return library;
}

Font& FontLibrary::Get(std::string_view name) {
    if (name.empty()) return *m_default;
    if (const auto it = m_byName.find(name); it != m_byName.end()) return *it->second;
    Font* chosen = m_default.get();
    std::string error;
    if (const std::optional<std::string> path = FindFontFile(name, &error, m_folder)) {
        // A name that resolves to the default font's own file shares m_default instead of loading
        // that file again.
        if (*path != m_default->Path()) {
            if (std::unique_ptr<Font> font = Font::Load(*path, &error)) {
                std::string ignored;  // these files were read once already
                (void)font->AddFallback(m_default->Path(), &ignored);
                for (const std::string& fallback : m_fallbackPaths)
                    if (fallback != *path) (void)font->AddFallback(fallback, &ignored);
                chosen = font.get();
                m_named.push_back(std::move(font));
            }
        }
    }
    if (chosen == m_default.get() && !error.empty())
        engine::Log::Error("labels in " + std::string(name) + " are drawn in the default font: " + error);
    // Failures are kept too: a missing name maps to the default font, so the search and the log
    // message happen once per name.
    m_byName.emplace(std::string(name), chosen);
    return *chosen;
}

}  // namespace render
