#pragma once
// Downloads of legal texts as the client asks for them: one GET of a text by address, polled once a
// frame until it is done. The client installs the HTTPS implementation; the recording layer answers
// from a table of addresses (a failure for any other) and is also the fake of the tests.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

class ILegalTextRequest {
public:
    virtual ~ILegalTextRequest() = default;
    [[nodiscard]] virtual bool IsDone() const = 0;
    /// Done without a connection error, an HTTP error or a refused address.
    [[nodiscard]] virtual bool Succeeded() const = 0;
    /// The body as received (UTF-8); empty unless it succeeded.
    [[nodiscard]] virtual const std::string& Text() const = 0;
    /// Moves the transfer on; called once a frame while it is not done.
    virtual void Poll() = 0;
};

class ILegalTextDownloads {
public:
    virtual ~ILegalTextDownloads() = default;
    [[nodiscard]] virtual std::shared_ptr<ILegalTextRequest> Get(const std::string& url) = 0;
};

class RecordingLegalTextDownloads final : public ILegalTextDownloads {
public:
    std::map<std::string, std::string> texts;  // address -> body
    // How many polls a request takes before it is done.
    int pollsUntilDone = 0;
    std::vector<std::string> requested;

    [[nodiscard]] std::shared_ptr<ILegalTextRequest> Get(const std::string& url) override;
};

// The installed layer; null puts the recording default back.
class LegalTexts {
public:
    [[nodiscard]] static ILegalTextDownloads& Get();
    static void Set(ILegalTextDownloads* downloads);
};

}  // namespace sdk
