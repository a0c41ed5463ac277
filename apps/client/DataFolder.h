#pragma once
// The player's data folder at start: a folder that cannot be written, a settings store that cannot be
// read, and a settings store that lost the account whose key the credential file still holds are
// reported, and none of them is ever taken for the first start of a new player, whose login would
// replace the old account's key.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/CredentialStore.h"
#include "platform/engine/SettingsStore.h"

namespace client::app {

struct DataStores {
    std::unique_ptr<engine::SettingsStore> Settings;
    std::unique_ptr<engine::CredentialStore> Credentials;
};

// Makes the data folder and its "cache" and checks that both can be written; false with `error`.
bool CheckDataFolder(const std::filesystem::path& data, std::string& error);

// Opens "settings.db" and "credentials" in `data`. Lines worth logging go to `report`; false with
// `error` when the client must not start. A store that cannot be read is moved aside, and replaced by
// a new one only when the credential file holds no account.
bool OpenDataStores(const std::filesystem::path& data, DataStores& out, std::vector<std::string>& report,
                    std::string& error);

}  // namespace client::app
