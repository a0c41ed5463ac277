/*
 * Opens a ZIP archive held in memory and hands out its entries as byte vectors. Open moves the
 * bytes into the reader, lets libzip work directly on them and lists the file names once. Contains
 * answers from that list, while Read asks libzip for the entry, checks its size and inflates it.
 * Failures come back as an empty result with the error text set.
 */
#include "platform/content/ZipReader.h"

#include <zip.h>

#include <algorithm>

namespace engine {

std::unique_ptr<ZipReader> ZipReader::Open(std::vector<std::uint8_t> bytes, std::string& error) {
    std::unique_ptr<ZipReader> reader(new ZipReader());
    // The bytes must reach their final place before libzip gets a pointer to them. The 0 passed
    // below means libzip does not free the buffer, so m_bytes has to stay unchanged as long as the
    // archive is open.
    reader->m_bytes = std::move(bytes);
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source =
        zip_source_buffer_create(reader->m_bytes.data(), reader->m_bytes.size(), 0, &zipError);
    if (!source) {
        error = std::string("zip: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    reader->m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!reader->m_archive) {
        error = std::string("zip: ") + zip_error_strerror(&zipError);
        // The archive takes over the source only when opening succeeds; after a failure it still
        // has to be released here.
        zip_source_free(source);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    const zip_int64_t count = zip_get_num_entries(reader->m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(reader->m_archive, static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        std::string entry(name);
        if (!entry.empty() && entry.back() == '/') continue;
        reader->m_names.push_back(std::move(entry));
    }
    return reader;
}

// The body runs before the members are destroyed, so the archive is closed while m_bytes still
// exists.
ZipReader::~ZipReader() {
    if (m_archive) zip_discard(m_archive);
}

// Compares exactly, including case, and scans the whole list. A directory entry such as "maps/" is
// not found, as Open left it out.
bool ZipReader::Contains(std::string_view name) const {
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::optional<std::vector<std::uint8_t>> ZipReader::Read(std::string_view name, std::string& error,
                                                         std::uint64_t cap) const {
    // libzip needs a terminated string, which a string_view does not promise.
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(m_archive, key.c_str(), 0);
    if (index < 0) {
        error = "zip: no entry " + key;
        return std::nullopt;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE)) {
        error = "zip: cannot read the size of " + key;
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so a huge declared size costs no memory. An entry of
    // exactly `cap` bytes is allowed.
    if (stat.size > cap) {
        error = "zip: entry " + key + " is larger than " + std::to_string(cap) + " bytes";
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        error = "zip: cannot open " + key + ": " + zip_strerror(m_archive);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stat.size));
    std::size_t done = 0;
    bool failed = false;
    while (done < out.size()) {
        // One call may return fewer bytes than asked for, hence the loop. Getting 0 here means
        // that the data ended before the declared size.
        const zip_int64_t got = zip_fread(file, out.data() + done, out.size() - done);
        if (got <= 0) {
            failed = true;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // Reading past the declared size must give nothing: a damaged entry fails its CRC here.
    std::uint8_t extra = 0;
    if (!failed && zip_fread(file, &extra, 1) != 0) failed = true;
    // The text belongs to the open file, so it is copied before zip_fclose.
    if (failed) error = "zip: entry " + key + " is damaged: " + zip_file_strerror(file);
    zip_fclose(file);
    if (failed) return std::nullopt;
    return out;
}

}  // namespace engine
