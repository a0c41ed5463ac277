#pragma once
// A texture asset: its name and size in pixels. The pixels belong to the drawing backend.

#include <string>

namespace engine {

class Texture {
public:
    Texture(std::string name, int width, int height)
        : m_name(std::move(name)), m_width(width), m_height(height) {}

    const std::string& Name() const { return m_name; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::string m_name;
    int m_width;
    int m_height;
};

}  // namespace engine
