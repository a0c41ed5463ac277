#pragma once
// The client build number in four parts (pre, major, minor, build) with its text and packed forms:
// "1.02.03" (ToString) and "1.02.03.000004" (ToDetailString, the form the servers are sent).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VRAX::Engine::NetworkCommon {

class CBuildVersion {
public:
    CBuildVersion() = default;

    /// The explicit conversion from text: none for empty text; text that does not parse is an error
    /// "Invalid BuildVersion : {0}".
    [[nodiscard]] static std::optional<CBuildVersion> FromString(std::string_view text);

    /// Parses "pre.major.minor[.build]" into this object (a missing build is 1); false when it does not
    /// parse. Parts after the fourth are ignored.
    bool Create(std::string_view strBuildVersion);

    [[nodiscard]] std::string ToString() const;
    [[nodiscard]] std::string ToDetailString() const;
    [[nodiscard]] int32_t ToInt32() const noexcept;
    [[nodiscard]] int64_t ToInt64() const noexcept;

    [[nodiscard]] static CBuildVersion MinValue();
    [[nodiscard]] static CBuildVersion MaxValue();
    [[nodiscard]] static CBuildVersion LQABuildVersion();

    [[nodiscard]] uint8_t PreVersion() const noexcept { return m_PreVersion; }
    [[nodiscard]] uint8_t MajorVersion() const noexcept { return m_MajorVersion; }
    [[nodiscard]] int16_t MinorVersion() const noexcept { return m_MinorVersion; }
    [[nodiscard]] int32_t BuildNum() const noexcept { return m_BuildNum; }
    void SetPreVersion(uint8_t value) noexcept { m_PreVersion = value; }
    void SetMajorVersion(uint8_t value) noexcept { m_MajorVersion = value; }
    void SetMinorVersion(int16_t value) noexcept { m_MinorVersion = value; }
    void SetBuildNum(int32_t value) noexcept { m_BuildNum = value; }

    bool operator==(const CBuildVersion&) const = default;

private:
    uint8_t m_PreVersion = 0;
    uint8_t m_MajorVersion = 0;
    int16_t m_MinorVersion = 0;
    int32_t m_BuildNum = 0;
};

}  // namespace VRAX::Engine::NetworkCommon
