/*
 * Takes over a pixel buffer whose length fits, 24 bytes for a 2 by 3 texture, and counts the
 * change.
 */
#include "platform/engine/Texture.h"

namespace engine {

// A refused buffer leaves pixels and version as they were.
bool Texture::SetPixels(std::vector<std::uint8_t> rgba) {
    if (!rgba.empty() &&
        rgba.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4)
        return false;
    m_pixels = std::move(rgba);
    ++m_version;
    return true;
}

}  // namespace engine
