/*
 * Answers text requests from a table in memory. Get looks the address up at once, and the request
 * it returns carries the outcome but hides it until enough polls have passed.
 */
#include "platform/sdk/LegalTextDownloads.h"

namespace sdk {
namespace {

ILegalTextDownloads* g_downloads = nullptr;

class RecordedRequest final : public ILegalTextRequest {
public:
    RecordedRequest(bool found, std::string text, int polls)
        : m_found(found), m_text(std::move(text)), m_left(polls) {}
    // With 2 polls the request is done after the second Poll; with 0 it is done from the start.
    [[nodiscard]] bool IsDone() const override { return m_left <= 0; }
    [[nodiscard]] bool Succeeded() const override { return IsDone() && m_found; }
    [[nodiscard]] const std::string& Text() const override { return Succeeded() ? m_text : m_empty; }
    void Poll() override {
        if (m_left > 0) --m_left;
    }

private:
    bool m_found;
    std::string m_text;
    // Text returns a reference, so the empty answer has to be a member that lives as long as the
    // request.
    std::string m_empty;
    int m_left;
};

}  // namespace

std::shared_ptr<ILegalTextRequest> RecordingLegalTextDownloads::Get(const std::string& url) {
    requested.push_back(url);
    const auto it = texts.find(url);
    return std::make_shared<RecordedRequest>(it != texts.end(),
                                             it != texts.end() ? it->second : std::string(), pollsUntilDone);
}

ILegalTextDownloads& LegalTexts::Get() {
    static RecordingLegalTextDownloads fallback;
    return g_downloads ? *g_downloads : fallback;
}

void LegalTexts::Set(ILegalTextDownloads* downloads) {
    g_downloads = downloads;
}

}  // namespace sdk
