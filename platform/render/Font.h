#pragma once
// A TrueType font through FreeType, rasterised on demand into one alpha atlas per pixel size.
// A font may carry fallback faces: a character its own face has no glyph for is drawn from the first
// fallback that has one, so one text can mix scripts that no single face covers. Glyphs that do not
// fit the atlas any more are drawn as nothing; the atlas is large enough for the texts of a screen at
// a few sizes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace render {

// The font the kit's labels use when nothing else is asked for.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Where Debian installs font files; labels name their fonts by file stem below it.
inline constexpr const char* kSystemFontFolder = "/usr/share/fonts";
// The font that draws Korean (Debian's fonts-nanum).
inline constexpr const char* kKoreanFontName = "NanumGothic";

// The code points of a UTF-8 text; every ill-formed subpart becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

// The font file named by its stem ("NanumGothic" finds ".../nanum/NanumGothic.ttf"), a .ttf, .otf or
// .ttc anywhere below `folder`; the first path in name order when several match. Names come from
// content, so anything but a plain stem (empty, a path separator, "..") is refused.
std::optional<std::string> FindFontFile(std::string_view name, std::string* error,
                                        const std::string& folder = kSystemFontFolder);

class Font {
public:
    struct Glyph {
        int width = 0, height = 0;       // pixels of the bitmap
        int bearingX = 0, bearingY = 0;  // from the pen to the bitmap's left and top
        float advance = 0;               // pixels to the next pen position
        int atlasX = 0, atlasY = 0;      // where the bitmap sits in the atlas
    };
    struct Atlas {
        static constexpr int kSize = 1024;
        std::vector<std::uint8_t> alpha = std::vector<std::uint8_t>(kSize * kSize, 0);
        std::map<char32_t, Glyph> glyphs;
        int penX = 1, penY = 1, rowHeight = 0;
        std::uint32_t version = 0;           // grows when a glyph is added
        float ascender = 0, lineHeight = 0;  // of the font's own face
    };

    // Null (with `error`) when the file cannot be read as a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Adds a face consulted, after the ones before it, for characters the font lacks. False (with
    // `error`) when the file cannot be read as a font; the font is then unchanged. Call before the
    // first `Prepare`: glyphs already in an atlas keep the face they were drawn from.
    bool AddFallback(const std::string& path, std::string* error);
    // Whether the font's face or one of its fallbacks has a glyph of its own for `c`.
    [[nodiscard]] bool HasGlyph(char32_t c) const;
    [[nodiscard]] const std::string& Path() const { return m_path; }

    // The atlas for a pixel size (clamped to 6..160), with the glyphs of `text` in it. A character
    // that no face has shows the font's own missing-glyph shape.
    Atlas& Prepare(int pixelSize, const std::vector<char32_t>& text);
    static int ClampSize(int pixelSize);

private:
    struct Face {
        void* face = nullptr;
        int size = 0;  // the pixel size last set on the face
    };
    Font() = default;
    bool Open(const std::string& path, std::string* error);
    void Add(Atlas& atlas, int size, char32_t c);
    // The face that draws `c`: the first that has a glyph for it, else the font's own.
    Face& FaceFor(char32_t c);

    void* m_library = nullptr;
    std::vector<Face> m_faces;  // the font's own face first, then the fallbacks in order
    std::string m_path;
    std::map<int, Atlas> m_atlases;
};

}  // namespace render
