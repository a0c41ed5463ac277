/*
 * Checks the player's data folder and opens its two stores. CheckDataFolder proves by real writes
 * that the folder and its cache can hold data. OpenDataStores reads the credential file first,
 * because whether it holds an account decides if an unreadable settings store may be replaced, and
 * then checks that the settings know a player id for each account found.
 */
#include "apps/client/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "client/flow/AccountManager.h"

namespace client::app {

namespace {

namespace fs = std::filesystem;

// Writes, syncs and removes a small file: a folder that only looks writable (read-only mount, wrong
// owner, full disk) fails here instead of on the first save.
bool CanWrite(const fs::path& folder, std::string& reason) {
    // A probe left behind by a run that was cut short would make O_EXCL fail, so it is removed
    // first; finding none to remove is the usual case.
    const fs::path probe = folder / ".write-check";
    ::unlink(probe.c_str());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const bool ok = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
    // errno is read here because the close and unlink below may overwrite it.
    if (!ok) reason = std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}

// The suffixes (server groups) of the access keys in the credential file; none when it cannot be read.
std::optional<std::vector<std::string>> AccountSuffixes(const engine::CredentialStore& credentials) {
    const auto keys = credentials.Keys();
    if (!keys) return std::nullopt;
    const std::string_view prefix = client::AccountManager::PLAYERPREFS_ACCESS_KEY;
    std::vector<std::string> suffixes;
    // A key equal to the bare prefix gives an empty suffix and still counts as an account. An
    // empty list therefore means a readable file without accounts, unlike the nullopt above.
    for (const std::string& key : *keys)
        if (key.rfind(prefix, 0) == 0) suffixes.push_back(key.substr(prefix.size()));
    return suffixes;
}

}  // namespace

bool CheckDataFolder(const fs::path& data, std::string& error) {
    std::error_code made;
    fs::create_directories(data / "cache", made);
    if (made) {
        error = "cannot make the data folder " + data.string() + ": " + made.message();
        return false;
    }
    std::string reason;
    for (const fs::path& folder : {data, data / "cache"})
        if (!CanWrite(folder, reason)) {
            error = "the data folder " + folder.string() + " cannot be written: " + reason;
            return false;
        }
    return true;
}

bool OpenDataStores(const fs::path& data, DataStores& out, std::vector<std::string>& report,
                    std::string& error) {
    const fs::path credentialFile = data / "credentials";
    out.Credentials = std::make_unique<engine::CredentialStore>(credentialFile);
    std::error_code exists;
    const auto suffixes = AccountSuffixes(*out.Credentials);
    // No keys and no file is a first start and goes on. A file that is there but gives no keys
    // stops the start, since nobody can tell which accounts it holds.
    if (!suffixes && fs::exists(credentialFile, exists)) {
        error = "the credential file " + credentialFile.string() + " cannot be read";
        return false;
    }
    const bool holdsAccount = suffixes && !suffixes->empty();

    const fs::path settingsFile = data / "settings.db";
    out.Settings = std::make_unique<engine::SettingsStore>(settingsFile);
    if (!out.Settings->IsOpen()) {
        const std::string why = out.Settings->OpenError();
        // The reason has been copied out by now; the store is destroyed before its file is moved.
        out.Settings.reset();
        const auto aside = engine::SettingsStore::MoveAside(settingsFile);
        if (!aside) {
            error = "the settings store " + settingsFile.string() + " cannot be read (" + why +
                    ") nor moved aside";
            return false;
        }
        report.push_back("the settings store " + settingsFile.string() + " cannot be read (" + why +
                         "); kept as " + aside->string());
        // The file has already been moved at this point. A later start finds no old store in its
        // place, and the player id check below is what then stops it while the account remains.
        if (holdsAccount) {
            error = "the settings store was unreadable while " + credentialFile.string() +
                    " holds an account; not starting as a new player (the old store is kept as " +
                    aside->string() + ")";
            return false;
        }
        out.Settings = std::make_unique<engine::SettingsStore>(settingsFile);
        if (!out.Settings->IsOpen()) {
            error = "the settings store " + settingsFile.string() +
                    " cannot be made: " + out.Settings->OpenError();
            return false;
        }
    }

    const std::string pidKey(client::AccountManager::PLAYERPREFS_PID);
    // The access key and the player id share their suffix: an access key ending in "_a" needs the
    // id key ending in "_a". Without accounts the loop has nothing to check.
    for (const std::string& suffix : suffixes.value_or(std::vector<std::string>{})) {
        bool hasPid = false;
        try {
            hasPid = out.Settings->HasKey(pidKey + suffix);
        } catch (const engine::SettingsStoreError& e) {
            error = std::string("the settings store cannot be read: ") + e.what();
            return false;
        }
        if (!hasPid) {
            error = "the settings store " + settingsFile.string() +
                    " holds no player id for the account in " + credentialFile.string() +
                    "; not starting as a new player";
            return false;
        }
    }
    return true;
}

}  // namespace client::app
