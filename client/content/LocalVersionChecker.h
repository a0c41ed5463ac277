#pragma once
// Keeps the player's languages current. The resource server names a ZIP of UTF-8 CSV files; a copy sits
// in the temporary cache so an unchanged archive is reused, and its rows are imported into the language
// source, replacing what was there. Whatever happens, a check finishes in Close, which answers the
// caller's callback once.
//
// The URL rules: "https://" is put in front only of a URL without a scheme, and the random query
// that defeats caches in between is appended with "&" when the URL already has a query. The cache
// file is named by the URL's last segment without its query, only when that is a plain file name.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/MonoSingleton.h"
#include "platform/content/HttpClient.h"

namespace client {

class LocalVersionChecker : public MonoSingleton<LocalVersionChecker> {
public:
    using Rows = std::vector<std::vector<std::string>>;

    void CheckLocalizationVersion(std::string_view url, std::function<void()> callback);
    void DownloadLocalFile(std::string_view url);
    void Update() override;
    void Close();

    /// Reads the cached file of that name into the archive bytes; false when it is missing or empty.
    static bool LoadFile(std::string_view fileName);
    /// Creates or overwrites the cached file (through a temporary file); false on any error.
    static bool WriteFile(std::string_view fileName, const std::vector<std::uint8_t>& bytes);
    /// The cached file's name stem as a number; 0 for an empty URL, no cached file or no number.
    [[nodiscard]] static std::int32_t GetLocalVersion(std::string_view url);
    static void Processing();
    /// The rows of the archive: every "Default" entry's rows (header included) first, then the rows
    /// of the other entries with their keys prefixed by the entry's category and "/", their "Keys"
    /// rows dropped. A damaged archive, or an entry whose name has no blank before its extension,
    /// gives no rows at all.
    [[nodiscard]] static Rows UnzipDataFile(const std::vector<std::uint8_t>& bytes, char separator);
    static void ProcessData(const Rows& rows);
    /// The category of an entry: the text between its last blank and its last ".", trimmed; none
    /// when the name has no blank before its last ".".
    [[nodiscard]] static std::optional<std::string> CategoryOf(std::string_view entryName);
    /// The URL that is fetched for `url` with the random number `random`.
    [[nodiscard]] static std::string RequestUrl(std::string_view url, std::uint32_t random);
    /// The cache file name of a URL, or none when its last segment is not a plain file name.
    [[nodiscard]] static std::optional<std::string> CacheFileName(std::string_view url);

    /// The archive bytes being processed.
    static inline std::optional<std::vector<std::uint8_t>> m_srcData;

private:
    std::function<void()> m_Callback;
    engine::HttpRequestHandle m_Request;
    std::string m_Url;
};

}  // namespace client
