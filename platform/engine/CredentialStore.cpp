/*
 * Keeps string values in a JSON file that is read whole for each lookup and rewritten whole for
 * each change, with nothing cached in between. Load gives an empty map for an absent file but none
 * for one it cannot read or accept. Get, Keys, Set and Delete stop on none, so content that was
 * not understood is not overwritten by a partial map.
 */
#include "platform/engine/CredentialStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Not owned: null until SetCurrent is called, and the store must outlive its use through this
// pointer.
std::atomic<CredentialStore*> g_current{nullptr};
constexpr std::size_t kMaxFileSize = 1 << 20;

// One write may take fewer bytes than asked, so the loop goes on from what is done.
bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

CredentialStore::CredentialStore(std::filesystem::path file) : m_file(std::move(file)) {}

CredentialStore* CredentialStore::Current() {
    return g_current.load();
}
void CredentialStore::SetCurrent(CredentialStore* store) {
    g_current.store(store);
}

std::optional<std::map<std::string, std::string, std::less<>>> CredentialStore::Load() const {
    std::map<std::string, std::string, std::less<>> values;
    const int fd = ::open(m_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // No file yet means an empty store, which lets the first Set create it.
        if (errno == ENOENT) return values;
        return std::nullopt;
    }
    struct stat st {};
    std::string data;
    // The checks look at the open descriptor, not the path, so they apply to the very file that is
    // read. It must be a regular file of the effective user, at most 1 MiB.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              static_cast<std::size_t>(st.st_size) <= kMaxFileSize;
    // A file that others could read is tightened rather than trusted as it is.
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (ok) {
        data.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        // If the file shrank after fstat, the loop ends early and the resize below drops the
        // unfilled tail.
        while (done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        data.resize(done);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    if (data.empty()) return values;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so ends as none.
    const auto json = nlohmann::json::parse(data, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    for (const auto& [k, v] : json.items()) {
        if (!v.is_string()) return std::nullopt;
        values.emplace(k, v.get<std::string>());
    }
    return values;
}

bool CredentialStore::Store(const std::map<std::string, std::string, std::less<>>& values) {
    std::error_code ec;
    // The error is left unchecked here because a missing directory makes the open below fail.
    if (m_file.has_parent_path()) std::filesystem::create_directories(m_file.parent_path(), ec);
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [k, v] : values)
        json[k] = v;
    std::string data;
    try {
        data = json.dump();
    } catch (const nlohmann::json::exception&) {
        return false;  // a value that is not valid UTF-8
    }
    // The temporary file sits beside the target so that the rename stays in one directory and can
    // replace it atomically. A leftover from an interrupted write is removed first, since O_EXCL
    // refuses an existing file.
    const std::filesystem::path temp = m_file.string() + ".tmp";
    ::unlink(temp.c_str());
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // The data is synced before the rename, so the final name does not come to stand for content
    // still unwritten.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), m_file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> CredentialStore::Get(std::string_view key) const {
    auto values = Load();
    if (!values) return std::nullopt;
    auto it = values->find(key);
    if (it == values->end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::string>> CredentialStore::Keys() const {
    auto values = Load();
    if (!values) return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& entry : *values)
        keys.push_back(entry.first);
    return keys;
}

bool CredentialStore::Set(std::string_view key, std::string_view value) {
    auto values = Load();
    if (!values) return false;
    (*values)[std::string(key)] = std::string(value);
    return Store(*values);
}

bool CredentialStore::Delete(std::string_view key) {
    auto values = Load();
    if (!values) return false;
    auto it = values->find(key);
    // A missing key already meets the request, so this succeeds without rewriting the file.
    if (it == values->end()) return true;
    values->erase(it);
    return Store(*values);
}

// Skips Load, so it also works when the present content cannot be parsed. The file stays, holding
// an empty object.
bool CredentialStore::DeleteAll() {
    return Store({});
}

}  // namespace engine
