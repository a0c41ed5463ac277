#pragma once
// An RGBA image in memory, rows from the top: what a screenshot reads back from the drawing and
// what PNG files hold.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Rgba, Rgba) = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    // The pixel at column x, row y counted from the top; transparent black outside.
    Rgba At(int x, int y) const;

    // Writes a PNG file; false (with `error` set) when the file cannot be written.
    bool WritePng(const std::string& path, std::string* error = nullptr) const;
    // Reads a PNG file as RGBA; none when it is missing or not a PNG. Images larger than
    // 16384 x 16384 are refused.
    static std::optional<Image> ReadPng(const std::string& path, std::string* error = nullptr);
};

}  // namespace render
