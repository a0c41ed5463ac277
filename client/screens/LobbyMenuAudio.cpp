#include "client/screens/LobbyMenuAudio.h"

namespace client {
namespace {
ILobbyMenuAudio s_default;
ILobbyMenuAudio* s_audio = &s_default;
}  // namespace

ILobbyMenuAudio& ILobbyMenuAudio::Get() {
    return *s_audio;
}

void ILobbyMenuAudio::Set(ILobbyMenuAudio* audio) {
    s_audio = audio ? audio : &s_default;
}

}  // namespace client
