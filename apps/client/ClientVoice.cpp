/*
 * Connects the flow's voice calls to the voice session manager. Install builds the network voice
 * service from the options, gives it to the manager and registers this object with the flow
 * services. From then on Observe names the channel after the room and logs changes of state, while
 * the flow's calls are passed straight to the manager. The destructor takes the registration back.
 */
#include "apps/client/ClientVoice.h"

#include <array>

#include "client/foundation/MainThreadDispatcher.h"
#include "client/services/VoiceChatManager.h"
#include "platform/voice/NetworkVoiceService.h"

namespace client::app {

namespace {

// Indexed by the number of the manager's session state, so the order has to follow that enum:
// state 3 is logged as "voice JoinChannel".
constexpr std::array<const char*, 8> kStateNames = {
    "Initialize", "None", "Login", "JoinChannel", "Runtime", "LeaveChannel", "WatingDisconnect", "Logout"};

// Asked anew at each use and checked for null, so no pointer to the manager is kept beyond its
// life.
VoiceChatManager* Manager() {
    return VoiceChatManager::Instance_noneCreate();
}

}  // namespace

ClientVoice::ClientVoice(ClientVoiceOptions options, Log log)
    : m_options(std::move(options)), m_log(std::move(log)) {}

// m_services is set at the end of a successful Install, so an object that was not installed leaves
// the registration alone. The services must outlive this object.
ClientVoice::~ClientVoice() {
    if (!m_services) return;
    m_services->Register(static_cast<IVoiceChat*>(nullptr));
}

bool ClientVoice::Install(FlowServices& services, std::string& error) {
    voice::NetworkVoiceSettings settings;
    // The last colon splits the address, so a host with colons of its own stays whole: "::1:7000"
    // gives "::1" and 7000.
    const auto colon = m_options.Server.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "the voice service address is not HOST:PORT";
        return false;
    }
    settings.host = m_options.Server.substr(0, colon);
    settings.controlPort = static_cast<std::uint16_t>(std::stoi(m_options.Server.substr(colon + 1)));
    settings.loop = m_options.Loop;
    settings.input = voice::MakeAudioInput(m_options.Capture, error);
    if (!settings.input) return false;
    settings.output = voice::MakeAudioOutput(m_options.Playback, error);
    if (!settings.output) return false;
    m_service = std::make_shared<voice::NetworkVoiceService>(std::move(settings));

    (void)MainThreadDispatcher::Instance();
    VoiceChatManager* manager = VoiceChatManager::Instance();
    manager->SetVoiceService(m_service);
    if (m_options.MuteMicrophone) manager->SetIsMicMkuted(true);
    m_services = &services;
    services.Register(static_cast<IVoiceChat*>(this));
    return true;
}

void ClientVoice::Observe(const std::string& roomCode) {
    VoiceChatManager* manager = Manager();
    if (!manager) return;
    // The friendly ready popup's part: the room's voice channel is named by its code.
    if (!roomCode.empty() && roomCode != m_channel) {
        m_channel = roomCode;
        manager->SetupReservedChannel(roomCode);
        m_log("voice channel " + roomCode);
    }
    const int state = static_cast<int>(manager->CurrentSessionState());
    // m_lastState starts at -1, so the first state seen is logged too.
    if (state != m_lastState) {
        m_lastState = state;
        m_log(std::string("voice ") + kStateNames.at(static_cast<std::size_t>(state)));
    }
}

std::string ClientVoice::Summary() const {
    if (!m_service) return "voice off";
    return "voice frames sent " + std::to_string(m_service->FramesSent()) + " received " +
           std::to_string(m_service->FramesReceived());
}

void ClientVoice::VoiceInit() {
    if (VoiceChatManager* manager = Manager()) manager->Init();
}

bool ClientVoice::IsOptionAutoEanbleVoiceChat() const {
    return VoiceChatManager::OptionAutoEanbleVoiceChat();
}

void ClientVoice::StartVoiceChating(bool echoChannel) {
    if (VoiceChatManager* manager = Manager()) manager->StartVoiceChating(echoChannel);
}

void ClientVoice::EndVoiceChatting() {
    if (VoiceChatManager* manager = Manager()) manager->EndVoiceChatting();
}

}  // namespace client::app
