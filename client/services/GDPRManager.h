#pragma once
// Fetches the privacy policy, privacy notice and terms of service for the device language and
// turns them into lines for display; knows their page addresses; holds what the player declared
// about being under 16 and the stored consent-country flag.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/MonoSingleton.h"
#include "platform/engine/Routine.h"

namespace client {

// Where the legal documents are served and how their texts are wrapped. The base addresses are
// settings of the client (no trailing slash); both hosts are reached over HTTPS only.
struct GDPRSettings {
    std::string ContentHost;  // every document but the privacy-notice text
    std::string NoticeHost;   // the privacy-notice text
    // The wrapping width in pixels and the font size of the detail labels; glyphs are estimated at
    // half the font size, as the widget kit measures an undrawn label.
    int WrapWidth = 880;
    int FontSize = 20;
};

class GDPRManager : public MonoSingleton<GDPRManager> {
public:
    using TextCallback = std::function<void(const std::vector<std::string>&)>;

    static constexpr const char* PP_TEXT_FORMAT = "/eula_page/privacy_policy_{0}.txt";
    static constexpr const char* PP_HTML_FORMAT = "/eula_page/privacy_policy_{0}.html";
    static constexpr const char* PN_TEXT_FORMAT = "/eula_page/PrivacyNotice_{0}.txt";
    static constexpr const char* PN_HTML = "/eula_page/PrivacyNotice.html";
    static constexpr const char* TOS_TEXT_FORMAT = "/eula_page/terms_of_service_{0}.txt";
    static constexpr const char* TOS_HTML_FORMAT = "/eula_page/terms_of_service_{0}.html";
    static constexpr const char* kPrevGDPRCountryKey = "IsPrevInGDPRCCountry";

    struct SettingsSlot {
        GDPRSettings Value{};
    };

    [[nodiscard]] static GDPRSettings& Settings() noexcept {
        return CurrentSlot<SettingsSlot>().Value;
    }  /// The under-16 answer of the terms popup; nothing until the popup has closed once.
    std::optional<bool> IsUnder16;

    void GetPPText(TextCallback onEnd);
    void GetPNText(TextCallback onEnd);
    void GetTOSText(TextCallback onEnd);
    /// Fetches the text at `url` and calls `onEnd` with its display lines (empty after a failure).
    void GetText(const std::string& url, TextCallback onEnd);

    [[nodiscard]] std::string GetPPHtml() const;
    [[nodiscard]] std::string GetTOSHtml() const;
    [[nodiscard]] std::string GetPNHtml() const;

    /// The code of the device's system language ("KR", "PT-PT", ...; "EN" for any other).
    [[nodiscard]] static std::string GetLanguageCode();
    [[nodiscard]] bool IsPrevGDPRContry() const;
    /// Stores 0 under the consent-country key.
    void SetPrevGDPRContry();
    [[nodiscard]] bool IsEnable() const { return false; }
    void Clear() { IsUnder16.reset(); }

    /// The display lines of a received text: trimmed, wrapped at the settings' width, carriage
    /// returns dropped, split at line feeds with empty lines kept.
    [[nodiscard]] static std::vector<std::string> ToLines(const std::string& text);

private:
    engine::Routine GetTextRoutine(std::string url, TextCallback onEnd);
};

}  // namespace client
