/*
 * Unpacks the first entry of a ZIP archive held in memory, using libzip. The text overload strips
 * blanks, decodes Base64, hands the bytes to the byte overload and converts the result from UTF-16
 * little-endian to UTF-8. Nothing to unpack gives none, while an archive that cannot be read
 * throws.
 */
#include "client/foundation/Encryption.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

#include "platform/bytes/Base64.h"
#include "platform/bytes/Utf8.h"

namespace client {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> Encryption::UnzipDataOneFile(std::span<const std::uint8_t> array) {
    if (array.empty()) return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership with the caller: libzip reads the array in place, so it must outlive
    // the archive.
    zip_source_t* source = zip_source_buffer_create(array.data(), array.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw std::runtime_error("zip: cannot read the archive");
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // A failed open does not take over the source, so it is freed here; after success the
        // archive owns it.
        zip_source_free(source);
        // Copied before zip_error_fini, which releases the text.
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error("zip: damaged archive: " + message);
    }
    zip_error_fini(&error);
    if (zip_get_num_entries(archive.get(), 0) <= 0) return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw std::runtime_error("zip: unreadable first entry");
    // Checked before the buffer is allocated from the declared size; exactly 64 MiB is still
    // accepted.
    if (st.size > kMaxEntrySize) throw std::runtime_error("zip: first entry too large");
    // Declared after the archive, so it is closed first.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), 0, 0));
    if (!file) throw std::runtime_error("zip: cannot open the first entry (encrypted or damaged)");
    std::vector<std::uint8_t> out(static_cast<std::size_t>(st.size));
    std::size_t done = 0;
    // zip_fread may return fewer bytes than asked, and 0 here means the entry ends before its
    // declared size. An empty entry skips the loop and yields an empty vector, not none.
    while (done < out.size()) {
        const zip_int64_t n = zip_fread(file.get(), out.data() + done, out.size() - done);
        if (n <= 0) throw std::runtime_error("zip: damaged first entry");
        done += static_cast<std::size_t>(n);
    }
    // The declared size must be the real one: one more byte means the entry lied about its size.
    std::uint8_t extra;
    // A read error gives -1 and is refused too.
    if (zip_fread(file.get(), &extra, 1) != 0)
        throw std::runtime_error("zip: first entry larger than declared");
    return out;
}

std::optional<std::string> Encryption::UnzipDataOneFile(std::string_view data) {
    const std::vector<std::uint8_t> archive = FromBase64(data);
    auto bytes = UnzipDataOneFile(std::span<const std::uint8_t>(archive));
    if (!bytes) return std::nullopt;
    return Utf16LeToUtf8(*bytes);
}

std::vector<std::uint8_t> Encryption::FromBase64(std::string_view text) {
    // Line breaks and blanks inside the text are allowed here, as archives held as text often carry them.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    return bytes::Base64::Decode(clean);
}

std::string Encryption::Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            bytes::Utf8::Append(
                out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            bytes::Utf8::Append(out, 0xFFFD);
        } else {
            bytes::Utf8::Append(out, u);
        }
    }
    if (bytes.size() % 2) bytes::Utf8::Append(out, 0xFFFD);
    return out;
}

}  // namespace client
