/*
 * Finds each service through the current seam set and answers with a default object where the
 * entry is null. Getters and setters both go through Current, so a setter changes only the set
 * that is current at that moment. That set is held by plain pointer and has to outlive its time as
 * the current one.
 */
#include "client/foundation/ui/ClientSeams.h"

#include <charconv>

namespace client {
namespace {

ClientSeamSet* g_current = nullptr;

ClientSeamSet& Current() {
    static ClientSeamSet own;
    return g_current ? *g_current : own;
}

template <class T>
T& OrDefault(T* installed) {
    // T may be const, so const is stripped to get one plain default object per interface.
    static std::remove_const_t<T> fallback;
    return installed ? *installed : fallback;
}

}  // namespace

const IServerTimeSource& ClientSeams::ServerTime() {
    return OrDefault(Current().serverTime);
}
const ICommonConfigSource& ClientSeams::CommonConfig() {
    return OrDefault(Current().commonConfig);
}
IGameFlowSource& ClientSeams::GameFlow() {
    return OrDefault(Current().gameFlow);
}
IAudioSink& ClientSeams::Audio() {
    return OrDefault(Current().audio);
}

void ClientSeams::SetServerTime(const IServerTimeSource* source) {
    Current().serverTime = source;
}
void ClientSeams::SetCommonConfig(const ICommonConfigSource* source) {
    Current().commonConfig = source;
}
void ClientSeams::SetGameFlow(IGameFlowSource* source) {
    Current().gameFlow = source;
}
void ClientSeams::SetAudio(IAudioSink* sink) {
    Current().audio = sink;
}
void ClientSeams::Reset() {
    Current() = ClientSeamSet{};
}

void ClientSeams::MakeCurrent(ClientSeamSet* set) noexcept {
    g_current = set;
}

int ClientSeams::GetCommonConfigInt(std::string_view key) {
    const std::optional<std::string> text = CommonConfig().GetCommonConfig(key);
    if (!text) return 0;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // The whole text must be consumed: "12" gives 12, while "12a", " 12", an empty text and a
    // number too large for int give 0.
    return ec == std::errc() && ptr == end ? value : 0;
}

std::string ClientSeams::GetCommonConfigString(std::string_view key) {
    return CommonConfig().GetCommonConfig(key).value_or("");
}

}  // namespace client
