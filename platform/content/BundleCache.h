#pragma once
// The bundle cache on disk. One version of a bundle is kept per content hash:
//
//   <root>/<key>/<hash>/data        the bundle's bytes
//   <root>/<key>/<hash>/info.json   {"size": bytes, "last_used": seconds}
//
// The key is the last segment of the bundle's URL, with every character outside [A-Za-z0-9._-]
// (and a leading ".") written as %XX, so that no name from a list reaches outside the root. Files
// are written through a temporary file and a rename. The cache holds at most MaxBytes; storing a
// bundle evicts the least recently used versions first, and a bundle larger than the cap is not
// stored at all (the caller delivers it uncached). A cached file whose size or hash no longer
// matches is deleted when it is read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Hash128.h"

namespace engine {

class BundleCache {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = 2147483648ull;
    using WallClock = std::function<double()>;

    // Opens (and creates) the cache at `root`; `now` gives the last-used times (seconds).
    explicit BundleCache(std::filesystem::path root, WallClock now = {});

    [[nodiscard]] bool Ready() const noexcept { return m_ready; }
    // Storage is compressed already (bundles are deflated ZIPs): the flag is kept and changes nothing.
    void SetCompressed(bool compressed) noexcept { m_compressed = compressed; }
    [[nodiscard]] bool Compressed() const noexcept { return m_compressed; }
    void SetMaxBytes(std::uint64_t maxBytes);
    [[nodiscard]] std::uint64_t MaxBytes() const noexcept { return m_maxBytes; }
    [[nodiscard]] std::uint64_t UsedBytes() const noexcept;

    // The folder name of a URL's bundle (see above); empty for a URL without a last segment.
    [[nodiscard]] static std::string KeyOf(std::string_view url);

    [[nodiscard]] bool IsVersionCached(std::string_view url, const Hash128& hash) const;
    // The cached bytes, checked against the size and the hash; none when absent or damaged.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Load(std::string_view url, const Hash128& hash);
    // Stores the bytes; false when the hash is zero, the bundle is larger than the cap or writing fails.
    bool Store(std::string_view url, const Hash128& hash, const std::vector<std::uint8_t>& bytes);
    // Sets the version's last-used time to now; false when it is not cached.
    bool MarkAsUsed(std::string_view url, const Hash128& hash);
    // Removes every cached version of the URL's bundle except `keep`; the number removed.
    int ClearOtherCachedVersions(std::string_view url, const Hash128& keep);
    void ClearAll();

    struct Entry {
        std::string key;
        Hash128 hash;
        std::uint64_t size = 0;
        double lastUsed = 0;
    };
    [[nodiscard]] const std::vector<Entry>& Entries() const noexcept { return m_entries; }

private:
    [[nodiscard]] std::filesystem::path FolderOf(const std::string& key, const Hash128& hash) const;
    [[nodiscard]] Entry* Find(const std::string& key, const Hash128& hash);
    void Remove(const std::string& key, const Hash128& hash);
    bool WriteInfo(const Entry& entry) const;
    void Scan();

    std::filesystem::path m_root;
    WallClock m_now;
    bool m_ready = false;
    bool m_compressed = false;
    std::uint64_t m_maxBytes = kDefaultMaxBytes;
    std::vector<Entry> m_entries;
};

}  // namespace engine
