#pragma once
// Voice chat in the client: the session machine on the voice service of the local peers or of a
// devserver, serving the flow's voice calls, with capture and playback from the options (a tone or a
// file in place of the microphone, a file beside or in place of the speaker). The friendly room's
// code names the channel as soon as the room is known.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/flow/FlowServices.h"

namespace voice {
class NetworkVoiceService;
}

namespace boost::asio {
class io_context;
}

namespace client::app {

struct ClientVoiceOptions {
    /// The voice service's control address, HOST:PORT.
    std::string Server;
    /// The I/O loop the voice service runs on when the caller runs one; none: a thread of its own.
    boost::asio::io_context* Loop = nullptr;
    /// "device", "silence", "tone:HZ" or "file:PATH"; the client has no window, so no device by default.
    std::string Capture = "silence";
    /// "device", "none" or "file:PATH", several joined with ",".
    std::string Playback = "none";
    /// Starts with the microphone option muted.
    bool MuteMicrophone = false;
};

// The flow reaches voice chat through it. A manager that is gone by then is skipped.
class ClientVoice final : public IVoiceChat {
public:
    using Log = std::function<void(const std::string&)>;
    ClientVoice(ClientVoiceOptions options, Log log);
    ~ClientVoice() override;
    ClientVoice(const ClientVoice&) = delete;
    ClientVoice& operator=(const ClientVoice&) = delete;

    /// Makes the voice manager with its service and registers this object with the client's flow
    /// services; false with `error` set when the audio options cannot be used.
    bool Install(FlowServices& services, std::string& error);
    /// Logs the machine's state and names the channel after a friendly room's code; once a frame.
    void Observe(const std::string& roomCode);
    /// "voice frames sent N received M".
    [[nodiscard]] std::string Summary() const;

    void VoiceInit() override;
    bool IsOptionAutoEanbleVoiceChat() const override;
    void StartVoiceChating(bool echoChannel) override;
    void EndVoiceChatting() override;

private:
    ClientVoiceOptions m_options;
    Log m_log;
    std::shared_ptr<voice::NetworkVoiceService> m_service;
    FlowServices* m_services = nullptr;
    std::string m_channel;
    int m_lastState = -1;
};

}  // namespace client::app
