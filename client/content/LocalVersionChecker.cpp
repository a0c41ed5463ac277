/*
 * Gets a language archive from the cache or the network and imports its rows.
 * CheckLocalizationVersion stores the callback and starts the work: a cache hit is finished inside
 * that call, otherwise Update polls the request until it is done. Both routes put the bytes into
 * the static m_srcData before Processing reads them. Close then drops them and destroys the game
 * object, so each check needs a live instance.
 */
#include "client/content/LocalVersionChecker.h"

#include <random>

#include "client/content/ClientVersion.h"
#include "client/content/TableText.h"
#include "platform/content/BuiltinResources.h"
#include "platform/content/ContentContext.h"
#include "platform/content/ContentPath.h"
#include "platform/content/ZipReader.h"
#include "platform/localization/CsvReader.h"
#include "platform/localization/LocalizationManager.h"

namespace client {

namespace {

// 64 MiB, that is 64 * 1,048,576 = 67,108,864 bytes; the limit given to the read of a cached
// archive.
constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t{64} << 20;

std::filesystem::path CacheFolder() {
    return engine::ContentContext::Current().TemporaryCacheFolder();
}

// Only the view is narrowed until the final copy; a text of nothing but blanks gives an empty
// string.
std::string Trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Turns "\r\n" and a lone "\r" into "\n": "a\r\nb\rc" becomes "a\nb\nc".
std::string NormaliseLineEnds(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Without this skip a "\r\n" pair would give two line ends.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

void LocalVersionChecker::CheckLocalizationVersion(std::string_view url, std::function<void()> callback) {
    m_Callback = std::move(callback);
    if (url.empty()) {
        // With nothing to fetch, the callback runs before this call returns.
        Close();
        return;
    }
    DownloadLocalFile(url);
}

void LocalVersionChecker::DownloadLocalFile(std::string_view url) {
    // A request still under way is dropped, so its late answer cannot be imported over the new
    // one.
    if (m_Request) m_Request->Abort();
    m_Request.reset();
    m_Url = std::string(url);
    const std::optional<std::string> name = CacheFileName(url);
    // A usable cached file is taken without asking the server. The file name stands for the
    // version, so changed content has to come under a new name.
    if (name && LoadFile(*name)) {
        ClientVersion::SetLocalizationVersion(GetLocalVersion(url));
        Processing();
        Close();
        return;
    }
    // Seeded once per run. The mask keeps 31 bits, so the number lies between 0 and 2147483647.
    static std::mt19937 random{std::random_device{}()};
    m_Request = engine::HttpRequest::Get(RequestUrl(url, static_cast<std::uint32_t>(random() & 0x7FFFFFFF)));
    engine::ContentContext::Current().Http().Send(m_Request);
}

void LocalVersionChecker::Update() {
    if (!m_Request || !m_Request->IsDone()) return;
    // Taken out of the member, so that Close finds no request to abort.
    const engine::HttpRequestHandle request = std::move(m_Request);
    m_Request.reset();
    std::string error;
    // Only a body that opens as an archive is cached and counted as this version.
    if (request->Succeeded() && engine::ZipReader::Open(request->Body(), error)) {
        m_srcData = request->Body();
        const std::optional<std::string> name = CacheFileName(m_Url);
        // The file must be written first, since GetLocalVersion gives 0 without it. If the write
        // fails, the rows are still imported but the version is left as it was.
        if (name && WriteFile(*name, *m_srcData))
            ClientVersion::SetLocalizationVersion(GetLocalVersion(m_Url));
        Processing();
    }
    // Reached on failure too; the callback is not told which way it went.
    Close();
}

void LocalVersionChecker::Close() {
    m_srcData.reset();
    // The member is emptied before the call, so a callback that leads back into Close is not run
    // twice. A moved-from std::function has no defined content, hence the explicit null.
    const std::function<void()> callback = std::move(m_Callback);
    m_Callback = nullptr;
    if (m_Request) m_Request->Abort();
    m_Request.reset();
    if (callback) callback();
    engine::Object::Destroy(GetGameObject());
}

bool LocalVersionChecker::LoadFile(std::string_view fileName) {
    // Cleared first, so a false result leaves no earlier archive behind for Processing.
    m_srcData.reset();
    if (!engine::ContentPath::IsSafeFileName(fileName)) return false;
    auto bytes = engine::ReadWholeFile(CacheFolder() / std::string(fileName), kMaxArchiveBytes);
    if (!bytes || bytes->empty()) return false;
    // A cached archive that does not open is fetched again (and then overwritten).
    std::string error;
    if (!engine::ZipReader::Open(*bytes, error)) return false;
    m_srcData = std::move(bytes);
    return true;
}

bool LocalVersionChecker::WriteFile(std::string_view fileName, const std::vector<std::uint8_t>& bytes) {
    if (!engine::ContentPath::IsSafeFileName(fileName)) return false;
    std::error_code ec;
    // The error code only keeps this from throwing; a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(CacheFolder(), ec);
    return engine::WriteFileAtomically(CacheFolder() / std::string(fileName), bytes);
}

std::int32_t LocalVersionChecker::GetLocalVersion(std::string_view url) {
    if (url.empty()) return 0;
    const std::optional<std::string> name = CacheFileName(url);
    std::error_code ec;
    if (!name || !std::filesystem::exists(CacheFolder() / *name, ec)) return 0;
    std::int32_t version = 0;
    // A cached "12.zip" gives 12, while "texts.zip" is no number and gives 0.
    return VRAX::ReferenceTable::ParseInt32(engine::ContentPath::FileNameWithoutExtension(*name), version) ==
                   VRAX::ReferenceTable::ECellError::None
               ? version
               : 0;
}

void LocalVersionChecker::Processing() {
    if (!m_srcData) return;
    const Rows rows = UnzipDataFile(*m_srcData, ',');
    // An import replaces the present texts, so an archive without rows must not get that far.
    if (!rows.empty()) ProcessData(rows);
}

std::optional<std::string> LocalVersionChecker::CategoryOf(std::string_view entryName) {
    const std::size_t dot = entryName.rfind('.');
    const std::size_t blank = entryName.rfind(' ');
    // In "Texts Quest.csv" the blank is at 5 and the dot at 11, so six characters are cut out and
    // trimmed to "Quest".
    if (dot == std::string_view::npos || blank == std::string_view::npos || blank > dot) return std::nullopt;
    return Trim(entryName.substr(blank, dot - blank));
}

LocalVersionChecker::Rows LocalVersionChecker::UnzipDataFile(const std::vector<std::uint8_t>& bytes,
                                                             char separator) {
    if (bytes.empty()) return {};
    std::string error;
    const std::unique_ptr<engine::ZipReader> archive = engine::ZipReader::Open(bytes, error);
    if (!archive) return {};
    Rows result;
    // Collected apart, so that the "Default" rows with their header lead the result whatever the
    // order of the entries.
    Rows categoryRows;
    for (const std::string& name : archive->EntryNames()) {
        const auto entry = archive->Read(name, error);
        if (!entry) return {};
        const std::optional<std::string> category =
            name.empty() ? std::optional<std::string>("") : CategoryOf(name);
        if (!category) return {};
        const std::string text = NormaliseLineEnds(VRAX::ReferenceTable::DecodeTableText(*entry));
        Rows rows = localization::CsvReader::ReadRows(text, separator);
        if (rows.empty()) continue;
        // Matched anywhere in the category, so "Default2" counts as well.
        if (category->find("Default") != std::string::npos) {
            result.insert(result.end(), rows.begin(), rows.end());
            continue;
        }
        for (auto& row : rows) {
            // The test for an empty row has to come first, as row[0] would not exist. Under
            // category "Quest" the key "Title" becomes "Quest/Title".
            if (row.empty() || row[0] == "Keys") continue;
            row[0] = *category + "/" + row[0];
            categoryRows.push_back(std::move(row));
        }
    }
    result.insert(result.end(), categoryRows.begin(), categoryRows.end());
    return result;
}

void LocalVersionChecker::ProcessData(const Rows& rows) {
    (void)localization::LocalizationManager::ImportRows(rows);
}

std::string LocalVersionChecker::RequestUrl(std::string_view url, std::uint32_t random) {
    std::string full(url);
    if (!full.empty() && full.find("://") == std::string::npos) full = "https://" + full;
    // With the number 7 a URL ends in "?t=7", or in "&t=7" when it already has a query.
    full += full.find('?') == std::string::npos ? "?t=" : "&t=";
    return full + std::to_string(random);
}

std::optional<std::string> LocalVersionChecker::CacheFileName(std::string_view url) {
    return engine::ContentPath::SafeLastSegment(url);
}

}  // namespace client
