/*
 * Keeps downloaded bundles on disk as root/key/hash, each folder holding "data" and "info.json",
 * with m_entries as the index in memory. The constructor fills the index once through Scan; after
 * that, lookups use the index, and Store and Remove change it together with the disk. Load
 * verifies size and hash before returning bytes and drops an entry that fails. Store evicts by
 * lastUsed to stay within m_maxBytes, and MarkAsUsed refreshes that time.
 */
#include "platform/content/BundleCache.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/bytes/Hex.h"
#include "platform/content/BuiltinResources.h"

namespace engine {

namespace {

// The times are saved in info.json and compared in later runs, so they need a clock whose epoch
// survives a restart, which steady_clock does not promise.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<std::uint8_t> ToBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

// If the root cannot be created, m_ready stays false and the index empty: lookups find nothing and
// Store refuses.
BundleCache::BundleCache(std::filesystem::path root, WallClock now)
    : m_root(std::move(root)), m_now(now ? std::move(now) : WallClock(WallSeconds)) {
    std::error_code error;
    std::filesystem::create_directories(m_root, error);
    m_ready = !error && std::filesystem::is_directory(m_root, error);
    if (m_ready) Scan();
}

// Rebuilds the index from the folders. An entry counts only if its folder name parses as a hash
// and the size in info.json equals that of the data file: 1200 recorded against 1000 on disk drops
// it. Content is not hashed here; Load does that.
void BundleCache::Scan() {
    std::error_code error;
    for (const auto& keyDir : std::filesystem::directory_iterator(m_root, error)) {
        if (!keyDir.is_directory()) continue;
        for (const auto& hashDir : std::filesystem::directory_iterator(keyDir.path(), error)) {
            const auto hash = Hash128::Parse(hashDir.path().filename().string());
            const auto info = ReadWholeFile(hashDir.path() / "info.json", 4096);
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(hashDir.path() / "data", sizeError);
            Entry entry{keyDir.path().filename().string(), hash.value_or(Hash128()), size, 0};
            const auto json = info ? nlohmann::json::parse(info->begin(), info->end(), nullptr, false)
                                   : nlohmann::json(nlohmann::json::value_t::discarded);
            const bool sound = hash && !sizeError && json.is_object() && json.contains("size") &&
                               json["size"].is_number_unsigned() &&
                               json["size"].get<std::uint64_t>() == size && json.contains("last_used") &&
                               json["last_used"].is_number();
            if (!sound) {
                // Half-written or foreign: nothing of it can be trusted.
                std::filesystem::remove_all(hashDir.path(), sizeError);
                continue;
            }
            entry.lastUsed = json["last_used"].get<double>();
            m_entries.push_back(std::move(entry));
        }
    }
}

// Turns the last path segment into a folder name: "a/b/icons v1.bin?p=x/y" gives "icons%20v1.bin".
// The query is cut first, so that a slash inside it is not taken for the last one. '%' is escaped
// too, which keeps different segments from giving the same key. A leading dot is escaped, so ".."
// cannot climb out of the root. A URL ending in '/' gives an empty key, which Load and Store
// refuse.
std::string BundleCache::KeyOf(std::string_view url) {
    const std::size_t cut = url.find_first_of("?#");
    if (cut != std::string_view::npos) url = url.substr(0, cut);
    const std::size_t slash = url.find_last_of('/');
    const std::string_view segment = slash == std::string_view::npos ? url : url.substr(slash + 1);
    std::string key;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const char c = segment[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || (c == '.' && i > 0);
        if (plain) {
            key.push_back(c);
        } else {
            const auto u = static_cast<uint8_t>(c);
            key.push_back('%');
            bytes::AppendHex(key, std::span(&u, 1));
        }
    }
    return key;
}

std::filesystem::path BundleCache::FolderOf(const std::string& key, const Hash128& hash) const {
    return m_root / key / hash.ToString();
}

// The pointer leads into m_entries and is valid only until an entry is added or removed.
BundleCache::Entry* BundleCache::Find(const std::string& key, const Hash128& hash) {
    for (Entry& entry : m_entries)
        if (entry.key == key && entry.hash == hash) return &entry;
    return nullptr;
}

// A lower limit evicts nothing by itself; the next Store applies it.
void BundleCache::SetMaxBytes(std::uint64_t maxBytes) {
    m_maxBytes = maxBytes;
}

// Counts the data files only, not info.json.
std::uint64_t BundleCache::UsedBytes() const noexcept {
    std::uint64_t used = 0;
    for (const Entry& entry : m_entries)
        used += entry.size;
    return used;
}

bool BundleCache::IsVersionCached(std::string_view url, const Hash128& hash) const {
    const std::string key = KeyOf(url);
    if (key.empty() || !hash.IsValid()) return false;
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& entry) { return entry.key == key && entry.hash == hash; });
}

// Does not touch lastUsed; that takes a call to MarkAsUsed.
std::optional<std::vector<std::uint8_t>> BundleCache::Load(std::string_view url, const Hash128& hash) {
    const std::string key = KeyOf(url);
    Entry* entry = key.empty() || !hash.IsValid() ? nullptr : Find(key, hash);
    if (!entry) return std::nullopt;
    // With the recorded size as the cap, a data file that has grown is refused before it is read.
    auto bytes = ReadWholeFile(FolderOf(key, hash) / "data", entry->size);
    if (!bytes || bytes->size() != entry->size || Hash128::Compute(*bytes) != hash) {
        Remove(key, hash);
        return std::nullopt;
    }
    return bytes;
}

bool BundleCache::WriteInfo(const Entry& entry) const {
    const nlohmann::json info{{"size", entry.size}, {"last_used", entry.lastUsed}};
    return WriteFileAtomically(FolderOf(entry.key, entry.hash) / "info.json", ToBytes(info.dump()));
}

bool BundleCache::Store(std::string_view url, const Hash128& hash, const std::vector<std::uint8_t>& bytes) {
    const std::string key = KeyOf(url);
    // Bytes larger than the whole limit are refused here, before the loop below could empty the
    // cache for them.
    if (!m_ready || key.empty() || !hash.IsValid() || bytes.size() > m_maxBytes) return false;
    // The old copy goes first, so that its size does not count against the new one.
    if (Find(key, hash)) Remove(key, hash);
    // Least recently used first; the order of the scan breaks ties.
    while (UsedBytes() + bytes.size() > m_maxBytes && !m_entries.empty()) {
        const auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
        // A copy is needed: Remove takes references and shifts m_entries while it still compares
        // against them. For the loop, with a limit of 100, entries of 40 (oldest) and 50 and 30
        // new bytes, 120 is too much; dropping the 40 leaves 80.
        const Entry victim = *oldest;
        Remove(victim.key, victim.hash);
    }
    Entry entry{key, hash, bytes.size(), m_now()};
    // info.json comes last, so a crash between the two writes leaves a folder without it, which
    // Scan removes. The index gains the entry only once both files are written.
    if (!WriteFileAtomically(FolderOf(key, hash) / "data", bytes) || !WriteInfo(entry)) {
        std::error_code error;
        std::filesystem::remove_all(FolderOf(key, hash), error);
        return false;
    }
    m_entries.push_back(std::move(entry));
    return true;
}

// The time in memory changes even when saving it fails; false then means that the new time may be
// lost at the next start.
bool BundleCache::MarkAsUsed(std::string_view url, const Hash128& hash) {
    Entry* entry = Find(KeyOf(url), hash);
    if (!entry) return false;
    entry->lastUsed = m_now();
    return WriteInfo(*entry);
}

void BundleCache::Remove(const std::string& key, const Hash128& hash) {
    std::error_code error;
    std::filesystem::remove_all(FolderOf(key, hash), error);
    // is_empty returns false on an error, so the key folder is removed only when it is known to
    // hold no other version.
    if (std::filesystem::is_empty(m_root / key, error)) std::filesystem::remove(m_root / key, error);
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.key == key && entry.hash == hash; });
}

int BundleCache::ClearOtherCachedVersions(std::string_view url, const Hash128& keep) {
    const std::string key = KeyOf(url);
    // The hashes are collected first because Remove erases from m_entries, which would break a
    // loop over it. If `keep` is not cached, every version under the key goes.
    std::vector<Hash128> others;
    for (const Entry& entry : m_entries)
        if (entry.key == key && entry.hash != keep) others.push_back(entry.hash);
    for (const Hash128& hash : others)
        Remove(key, hash);
    return static_cast<int>(others.size());
}

void BundleCache::ClearAll() {
    // This ends even if deleting files fails, since Remove erases the index entry regardless.
    while (!m_entries.empty()) {
        const Entry entry = m_entries.front();
        Remove(entry.key, entry.hash);
    }
}

}  // namespace engine
