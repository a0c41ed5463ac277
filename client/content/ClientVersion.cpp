/*
 * Keeps the client's versions in static fields and mirrors the table and asset ones to the
 * settings store, where a later Initialize finds them. CurrServer must be set before Initialize,
 * because it selects the per-server keys that are read. The build text is derived separately, from
 * the server group and a dotted version.
 */
#include "client/content/ClientVersion.h"

#include <vector>

#include "client/content/TableText.h"
#include "client/foundation/Utility.h"

namespace client {

void ClientVersion::Initialize(std::int32_t attachedAssetVersion) {
    // The per-server settings keys follow the group held here.
    Utility::SetServerGroupSource([] { return static_cast<int>(CurrServer); });
    m_OriginalServer = CurrServer;
    RefVersionName = Utility::TryGetString_perServer(playerprefs_refname, "");
    CurrLocalizationVersion = -1;
    CurrRefVersion = Utility::TryGetInt_perServer(playerprefs_builtinrefversion, -1);
    // With nothing stored the read gives -1, which is raised to 0 and written back; a stored 7 is
    // kept.
    if (CurrRefVersion <= BuiltInRefVersion()) SetRefVersion(0);
    CurrABVersion = Utility::TryGetInt(playerprefs_builtinabversion, -1);
    // The higher version wins: a stored 5 with an attached 8 becomes 8, while a stored 9 stays.
    if (CurrABVersion <= 0 || CurrABVersion < attachedAssetVersion) SetABVersion(attachedAssetVersion);
}

void ClientVersion::SetRefVersion(std::int32_t value) {
    CurrRefVersion = value;
    Utility::TrySetInt_perServer(playerprefs_builtinrefversion, value);
}

void ClientVersion::SetRefFileName(std::string_view value) {
    RefVersionName = std::string(value);
    Utility::TrySetString_perServer(playerprefs_refname, value);
}

void ClientVersion::SetABVersion(std::int32_t value) {
    CurrABVersion = value;
    Utility::TrySetInt(playerprefs_builtinabversion, value);
}

const std::string& ClientVersion::BuildVersionDetailString() {
    // Empty means not yet computed, so a text set beforehand is returned as it is, and a later
    // change of CurrServer does not alter a kept one.
    if (m_BuildVersionDetailString.empty()) m_BuildVersionDetailString = GetServerVersion(CurrServer);
    return m_BuildVersionDetailString;
}

std::string ClientVersion::GetServerVersion(EServerGroupType group, std::string_view version) {
    if (group == EServerGroupType::Dev) return std::string(version);
    std::vector<std::string_view> pieces;
    for (const std::string_view piece : VRAX::ReferenceTable::SplitText(version, "."))
        if (!piece.empty()) pieces.push_back(piece);
    std::int32_t build = 0;
    if (pieces.size() < 4 ||
        VRAX::ReferenceTable::ParseInt32(pieces[3], build) != VRAX::ReferenceTable::ECellError::None)
        return std::string(version);
    // For 1.01.01.000010 and Release, 10 becomes 7 and the result is 1.01.01.000007; the first
    // three pieces are copied as text, which keeps their zeros.
    switch (group) {
        case EServerGroupType::Release:
            build -= 3;
            break;
        case EServerGroupType::Review:
            build -= 2;
            break;
        case EServerGroupType::QA:
            build -= 1;
            break;
        default:
            break;
    }
    // The sign is left off until the digits are padded: a build of 1 for Release becomes -2, then
    // 000002 and finally -000002.
    std::string number = std::to_string(build < 0 ? -static_cast<std::int64_t>(build) : build);
    if (number.size() < 6) number.insert(0, 6 - number.size(), '0');
    if (build < 0) number.insert(0, 1, '-');
    return std::string(pieces[0]) + "." + std::string(pieces[1]) + "." + std::string(pieces[2]) + "." +
           number;
}

// Touches memory only; the stored settings remain, so a following Initialize reads them again.
void ClientVersion::Reset() {
    CurrServer = EServerGroupType::Review;
    m_OriginalServer = EServerGroupType::Review;
    RefVersionName.clear();
    CurrRefVersion = -1;
    CurrABVersion = -1;
    CurrLocalizationVersion = -1;
    m_BuildVersionDetailString.clear();
}

}  // namespace client
