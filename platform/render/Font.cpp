/*
 * Decodes UTF-8, finds font files by stem, and rasterises glyphs through FreeType into one atlas
 * per clamped pixel size. Prepare gets or makes the atlas, then has Add render each character not
 * yet in it, using the face FaceFor picks. The atlases share the faces, and a face holds one pixel
 * size at a time, so each records the size last set on it.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/bytes/Utf8.h"

namespace render {

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (const auto c = bytes::Utf8::NextCodePoint(text, pos)) {
            out.push_back(*c);
            continue;
        }
        std::size_t subpart = 1;
        (void)bytes::Utf8::SequenceLength({data + pos, text.size() - pos}, subpart);
        out.push_back(0xFFFD);
        // At least one byte is skipped, so the loop ends even if the length comes back as 0.
        pos += std::max<std::size_t>(subpart, 1);
    }
    return out;
}

std::optional<std::string> FindFontFile(std::string_view name, std::string* error,
                                        const std::string& folder) {
    const auto fail = [error](std::string message) -> std::optional<std::string> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
        name.find("..") != std::string_view::npos)
        return fail("\"" + std::string(name) + "\" is not a font name");
    std::optional<std::filesystem::path> found;
    std::error_code ec;
    // The error_code overloads report failures without throwing: a missing folder or a failed step
    // ends the walk, and a match found before that still counts.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        const std::string extension = path.extension().string();
        if (path.stem() != name || (extension != ".ttf" && extension != ".otf" && extension != ".ttc"))
            continue;
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        // Directory order is unspecified; keeping the smallest path makes the choice repeatable.
        if (!found || path < *found) found = path;
    }
    if (!found) return fail("the font " + std::string(name) + " is not installed below " + folder);
    return found->string();
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    auto font = std::unique_ptr<Font>(new Font());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        if (error) *error = "FreeType cannot start";
        return nullptr;
    }
    // Handed over before Open, so that the destructor shuts the library down when the face cannot
    // be read.
    font->m_library = library;
    if (!font->Open(path, error)) return nullptr;
    font->m_path = path;
    return font;
}

bool Font::Open(const std::string& path, std::string* error) {
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_library), path.c_str(), 0, &face) != 0) {
        if (error) *error = "cannot read the font " + path;
        return false;
    }
    // Size 0 means none set yet; as clamped sizes start at 6, the first use always sets one.
    m_faces.push_back({face, 0});
    return true;
}

bool Font::AddFallback(const std::string& path, std::string* error) {
    return Open(path, error);
}

Font::~Font() {
    // Faces go before their library: FT_Done_FreeType destroys the faces it still owns, so the
    // reverse order would release them twice.
    for (const Face& f : m_faces)
        FT_Done_Face(static_cast<FT_Face>(f.face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

int Font::ClampSize(int pixelSize) {
    return std::clamp(pixelSize, 6, 160);
}

bool Font::HasGlyph(char32_t c) const {
    return std::any_of(m_faces.begin(), m_faces.end(), [c](const Face& f) {
        return FT_Get_Char_Index(static_cast<FT_Face>(f.face), c) != 0;
    });
}

Font::Face& Font::FaceFor(char32_t c) {
    for (Face& f : m_faces)
        if (FT_Get_Char_Index(static_cast<FT_Face>(f.face), c) != 0) return f;
    // Load returns only a font whose own face opened, so there is a front. Rendering a character
    // it lacks gives its missing-glyph shape.
    return m_faces.front();
}

Font::Atlas& Font::Prepare(int pixelSize, const std::vector<char32_t>& text) {
    const int size = ClampSize(pixelSize);
    // Map elements stay in place, so a returned reference survives later calls for other sizes.
    Atlas& atlas = m_atlases[size];
    // A line height of 0 marks a new atlas. FreeType's metrics are in 1/64 pixel, so a height of
    // 1216 becomes 19.0.
    if (atlas.lineHeight == 0) {
        Face& own = m_faces.front();
        auto* face = static_cast<FT_Face>(own.face);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        own.size = size;
        atlas.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        atlas.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    }
    for (const char32_t c : text)
        if (!atlas.glyphs.contains(c)) Add(atlas, size, c);
    return atlas;
}

void Font::Add(Atlas& atlas, int size, char32_t c) {
    Face& chosen = FaceFor(c);
    auto* face = static_cast<FT_Face>(chosen.face);
    if (chosen.size != size) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        chosen.size = size;
    }
    Glyph g;
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        // One pixel is kept free between glyphs. With the pen at x 1010, a width of 20 gives 1031,
        // past 1024, so the pen returns to x 1; from y 1 with a row height of 18 it moves down to
        // y 20.
        if (atlas.penX + g.width + 1 > Atlas::kSize) {
            atlas.penX = 1;
            atlas.penY += atlas.rowHeight + 1;
            atlas.rowHeight = 0;
        }
        if (atlas.penY + g.height + 1 > Atlas::kSize) {
            g.width = g.height = 0;  // the atlas is full: the glyph takes its space but shows nothing
        } else {
            g.atlasX = atlas.penX;
            g.atlasY = atlas.penY;
            // Source rows are pitch bytes apart, which may be more than the width because of
            // padding.
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    atlas.alpha[(static_cast<std::size_t>(g.atlasY + y) * Atlas::kSize) +
                                static_cast<std::size_t>(g.atlasX + x)] =
                        slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            atlas.penX += g.width + 1;
            atlas.rowHeight = std::max(atlas.rowHeight, g.height);
        }
    }
    // Stored even when loading failed, as an empty glyph without advance, so the next Prepare does
    // not try it again.
    atlas.glyphs.emplace(c, g);
    ++atlas.version;
}

}  // namespace render
