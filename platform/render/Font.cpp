#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace render {

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t c = b;
        if (b >= 0x80) {
            if ((b >> 5) == 0x6) {
                extra = 1;
                c = b & 0x1F;
            } else if ((b >> 4) == 0xE) {
                extra = 2;
                c = b & 0x0F;
            } else if ((b >> 3) == 0x1E) {
                extra = 3;
                c = b & 0x07;
            } else {
                out.push_back(0xFFFD);
                ++i;
                continue;
            }
        }
        bool ok = i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            ok = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok || c > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    auto font = std::unique_ptr<Font>(new Font());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        if (error) *error = "FreeType cannot start";
        return nullptr;
    }
    font->m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        if (error) *error = "cannot read the font " + path;
        return nullptr;
    }
    font->m_face = face;
    return font;
}

Font::~Font() {
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

int Font::ClampSize(int pixelSize) {
    return std::clamp(pixelSize, 6, 160);
}

Font::Atlas& Font::Prepare(int pixelSize, const std::vector<char32_t>& text) {
    const int size = ClampSize(pixelSize);
    Atlas& atlas = m_atlases[size];
    auto* face = static_cast<FT_Face>(m_face);
    if (m_faceSize != size) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        m_faceSize = size;
    }
    if (atlas.lineHeight == 0) {
        atlas.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        atlas.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    }
    for (const char32_t c : text)
        if (!atlas.glyphs.contains(c)) Add(atlas, c);
    return atlas;
}

void Font::Add(Atlas& atlas, char32_t c) {
    auto* face = static_cast<FT_Face>(m_face);
    Glyph g;
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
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
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    atlas.alpha[static_cast<std::size_t>((g.atlasY + y) * Atlas::kSize + g.atlasX + x)] =
                        slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            atlas.penX += g.width + 1;
            atlas.rowHeight = std::max(atlas.rowHeight, g.height);
        }
    }
    atlas.glyphs.emplace(c, g);
    ++atlas.version;
}

}  // namespace render
