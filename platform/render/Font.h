#pragma once
// A TrueType font through FreeType, rasterised on demand into one alpha atlas per pixel size.
// Glyphs that do not fit any more are drawn as nothing; the atlas is large enough for the texts of
// a screen at a few sizes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace render {

// The font the kit's labels use when nothing else is asked for.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The code points of a UTF-8 text; every ill-formed subpart becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

class Font {
public:
    struct Glyph {
        int width = 0, height = 0;    // pixels of the bitmap
        int bearingX = 0, bearingY = 0;  // from the pen to the bitmap's left and top
        float advance = 0;            // pixels to the next pen position
        int atlasX = 0, atlasY = 0;   // where the bitmap sits in the atlas
    };
    struct Atlas {
        static constexpr int kSize = 1024;
        std::vector<std::uint8_t> alpha = std::vector<std::uint8_t>(kSize * kSize, 0);
        std::map<char32_t, Glyph> glyphs;
        int penX = 1, penY = 1, rowHeight = 0;
        std::uint32_t version = 0;  // grows when a glyph is added
        float ascender = 0, lineHeight = 0;
    };

    // Null (with `error`) when the file cannot be read as a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The atlas for a pixel size (clamped to 6..160), with the glyphs of `text` in it.
    Atlas& Prepare(int pixelSize, const std::vector<char32_t>& text);
    static int ClampSize(int pixelSize);

private:
    Font() = default;
    void Add(Atlas& atlas, char32_t c);

    void* m_library = nullptr;
    void* m_face = nullptr;
    int m_faceSize = 0;
    std::map<int, Atlas> m_atlases;
};

}  // namespace render
