#pragma once
// Which versions the client holds: its server group, the table file with its version, the asset list's
// and the languages' versions, and the build text it reports to the servers. Stored values
// live in the settings store: "resfilename" and "builtinrefversion" under per-server keys,
// "builtinabversion" under a plain key.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/engine/EServerGroupType.h"

namespace Version {

// The build versions of the store editions; only the Android one is read.
struct CAOS {
    static constexpr std::string_view Version = "1.01.01.000010";
};
struct CIOS {
    static constexpr std::string_view Version = "1.01.01.000010";
};
struct CSteam {
    static constexpr std::string_view Version = "1.01.01.000010";
};
struct CPelta {
    static constexpr std::string_view Version = "1.00.00.000001";
};
struct COneStore {
    static constexpr std::string_view Version = "1.00.00.000001";
};
struct CWebGL {
    static constexpr std::string_view Version = "1.00.00.000001";
};

}  // namespace Version

namespace client {

class ClientVersion {
public:
    using EServerGroupType = VRAX::Engine::NetworkCommon::EServerGroupType;

    static constexpr std::string_view playerprefs_refname = "resfilename";
    static constexpr std::string_view playerprefs_builtinrefversion = "builtinrefversion";
    static constexpr std::string_view playerprefs_builtinabversion = "builtinabversion";

    static inline EServerGroupType CurrServer = EServerGroupType::Review;

    /// Reads the stored versions; `attachedAssetVersion` is the asset-list version attached to the app.
    static void Initialize(std::int32_t attachedAssetVersion);

    [[nodiscard]] static std::int32_t RefVersion() noexcept { return CurrRefVersion; }
    static void SetRefVersion(std::int32_t value);
    [[nodiscard]] static const std::string& RefFileName() noexcept { return RefVersionName; }
    static void SetRefFileName(std::string_view value);
    [[nodiscard]] static std::int32_t ABVersion() noexcept { return CurrABVersion; }
    static void SetABVersion(std::int32_t value);
    [[nodiscard]] static std::int32_t LocalizationVersion() noexcept { return CurrLocalizationVersion; }
    static void SetLocalizationVersion(std::int32_t value) noexcept { CurrLocalizationVersion = value; }
    [[nodiscard]] static constexpr std::int32_t BuiltInRefVersion() noexcept { return 0; }
    [[nodiscard]] static constexpr std::int32_t BuiltInPublicRefVersion() noexcept { return 0; }

    /// The build version text of the current server group, computed at the first read and kept.
    [[nodiscard]] static const std::string& BuildVersionDetailString();
    static void SetBuildVersionDetailString(std::string value) {
        m_BuildVersionDetailString = std::move(value);
    }
    /// The Android build version with its fourth number lowered by 3 for Release, 2 for Review and 1
    /// for QA, written with at least six digits; unchanged for Dev, None, LQA and malformed texts.
    [[nodiscard]] static std::string GetServerVersion(EServerGroupType group,
                                                      std::string_view version = Version::CAOS::Version);

    /// Back to the values at start-up (tests).
    static void Reset();

private:
    static inline EServerGroupType m_OriginalServer = EServerGroupType::Review;
    static inline std::string RefVersionName;
    static inline std::int32_t CurrRefVersion = -1;
    static inline std::int32_t CurrABVersion = -1;
    static inline std::int32_t CurrLocalizationVersion = -1;
    static inline std::string m_BuildVersionDetailString;
};

}  // namespace client
