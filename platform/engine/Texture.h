#pragma once
// A texture asset: its name, its size in pixels and, for textures made in code (atlases of
// placeholder art), its pixels as RGBA bytes, row by row from the top. A texture without pixels is
// drawn by the backend as it knows it (a render texture) or as white.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture(std::string name, int width, int height)
        : m_name(std::move(name)), m_width(width), m_height(height) {}
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& Name() const { return m_name; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // width * height * 4 bytes, or empty; a buffer of any other size is refused.
    bool SetPixels(std::vector<std::uint8_t> rgba);
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }
    // Grows each time the pixels change, so that a backend knows when to upload them again.
    std::uint32_t Version() const { return m_version; }

private:
    std::string m_name;
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    std::uint32_t m_version = 0;
};

// A texture that a camera draws into (Camera::targetTexture); its pixels live in the backend.
class RenderTexture final : public Texture {
public:
    // Sizes below 1 are taken as 1.
    RenderTexture(int width, int height, int depthBits = 24)
        : Texture("RenderTexture", width < 1 ? 1 : width, height < 1 ? 1 : height), depth(depthBits) {}
    int depth;
};

}  // namespace engine
