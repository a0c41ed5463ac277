/*
 * Collects named entries in memory and turns them into a ZIP archive on demand. Add only stores
 * the bytes; Finish builds the archive in a libzip memory source and copies the result out. Finish
 * changes no entry, so more can be added afterwards and the archive built again.
 */
#include "platform/content/ZipWriter.h"

#include <zip.h>

#include <stdexcept>

namespace engine {

void ZipWriter::Add(std::string name, std::vector<std::uint8_t> bytes) {
    for (auto& entry : m_entries)
        if (entry.first == name) {
            // The replaced entry keeps its place in the order: adding a, b and then a again still
            // writes a first.
            entry.second = std::move(bytes);
            return;
        }
    m_entries.emplace_back(std::move(name), std::move(bytes));
}

void ZipWriter::Add(std::string name, const std::string& text) {
    Add(std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ZipWriter::Finish() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) throw std::runtime_error(std::string("zip: ") + zip_error_strerror(&error));
    // Closing or discarding the archive drops one reference to the target. This extra one keeps
    // the written bytes readable after zip_close.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(target);
        throw std::runtime_error(std::string("zip: ") + zip_error_strerror(&error));
    }
    zip_error_fini(&error);
    auto fail = [&](const std::string& what) {
        // The message is taken first because zip_discard frees the archive that holds it.
        const std::string message = "zip: " + what + ": " + zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(target);
        throw std::runtime_error(message);
    };
    for (const auto& [name, bytes] : m_entries) {
        // libzip reads these bytes without copying them, so m_entries must not change before
        // zip_close.
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!data) fail("cannot add " + name);
        const zip_int64_t index =
            zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive owns the data source only after a successful add.
            zip_source_free(data);
            fail("cannot add " + name);
        }
        // A fixed time keeps archives of the same content byte-identical, so their hash is stable.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 315532800, 0);
    }
    // The entries are read and compressed here, so problems with them can first show at this
    // point. On failure the archive stays open, and the lambda discards it.
    if (zip_close(archive) != 0) fail("cannot write the archive");

    std::vector<std::uint8_t> out;
    if (zip_source_open(target) != 0) {
        zip_source_free(target);
        throw std::runtime_error("zip: cannot read the written archive");
    }
    std::uint8_t buffer[16384];
    zip_int64_t got = 0;
    // A result of 40000 bytes arrives as at most 16384 at a time, for example 16384, 16384 and
    // 7232. 0 ends the loop normally; a negative value is an error, reported after the source is
    // released.
    while ((got = zip_source_read(target, buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    zip_source_close(target);
    zip_source_free(target);
    if (got < 0) throw std::runtime_error("zip: cannot read the written archive");
    return out;
}

}  // namespace engine
