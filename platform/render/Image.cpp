/*
 * Converts between 8-bit RGBA pixels in memory and PNG files through libpng. Both directions open
 * the file, create libpng's two structs, set a jump point and then move the pixels row by row.
 * When a libpng call fails, it jumps back to that point, where the structs are destroyed and the
 * error text is set. The file handle closes itself on every return.
 */
#include "platform/render/Image.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace render {

namespace {

// Largest width and height accepted when reading; at both limits the pixels take 1 GiB.
constexpr png_uint_32 kMaxSide = 16384;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Callers that pass no error string only learn that the call failed.
void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

}  // namespace

Rgba Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Widening before the multiplication keeps large images from overflowing int. In an image 4
    // pixels wide, (1, 2) starts at (2 * 4 + 1) * 4 = 36.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

bool Image::WritePng(const std::string& path, std::string* error) const {
    // The rows are handed to libpng straight from the buffer, so its size must match exactly: 2 x
    // 3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        SetError(error, "no image to write");
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        SetError(error, "cannot open " + path + " for writing: " + std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        SetError(error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        SetError(error, "cannot write " + path);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes may still sit in stdio's buffer; flushing here reports a full disk, which the
    // closer would ignore.
    if (std::fflush(file.get()) != 0) {
        SetError(error, "cannot write " + path);
        return false;
    }
    return true;
}

std::optional<Image> Image::ReadPng(const std::string& path, std::string* error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        SetError(error, "cannot open " + path);
        return std::nullopt;
    }
    unsigned char header[8] = {};
    if (std::fread(header, 1, 8, file.get()) != 8 || png_sig_cmp(header, 0, 8) != 0) {
        SetError(error, path + " is not a PNG file");
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        SetError(error, "out of memory");
        return std::nullopt;
    }
    Image image;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        SetError(error, path + " is damaged");
        return std::nullopt;
    }
    png_init_io(png, file.get());
    // The signature check has already consumed these 8 bytes, so libpng must not expect them
    // again.
    png_set_sig_bytes(png, 8);
    // Must precede reading the header, so that an oversized image fails there, before its pixels
    // are allocated.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    // Palette, grey and 16-bit images all become 8-bit RGBA; images without alpha get 255, while
    // existing alpha is kept.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Updates info to the converted layout, which the row size below relies on.
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // A row of any other size would not fit the buffer's stride, so it takes the same failure path
    // as a libpng error.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(image.width) * 4) longjmp(png_jmpbuf(png), 1);
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    for (int y = 0; y < image.height; ++y)
        png_read_row(
            png,
            image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4,
            nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

}  // namespace render
