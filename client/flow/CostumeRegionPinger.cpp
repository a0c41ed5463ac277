/*
 * Measures the round trip to one region by sending pings in a loop and timing them with a
 * replaceable clock. Start resolves the address, creates the ping object and empties the window;
 * RegionPingCoroutine then fills the window and updates region.Ping until a send fails or
 * SetAbort(true) is noticed. Start has to come before each run, because the routine's running sum
 * begins at 0 and must match an empty window.
 */
#include "client/flow/CostumeRegionPinger.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "client/foundation/Utility.h"
#include "platform/engine/Time.h"

namespace client {

namespace {

// Only differences between two readings are used, so a replacement clock may count from any
// origin.
int64_t Milliseconds() {
    return CostumeRegionPinger::Clock() ? CostumeRegionPinger::Clock()() : relay::SteadyMilliseconds();
}

std::vector<std::string> SystemLookup(const std::string& name) {
    std::vector<std::string> out;
    addrinfo hints{};
    // Naming one socket type keeps getaddrinfo from listing the same address once per type. The
    // family stays unspecified, so both IPv4 and IPv6 addresses can come back.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return out;
    for (addrinfo* a = found; a; a = a->ai_next) {
        std::array<char, NI_MAXHOST> text{};
        if (::getnameinfo(a->ai_addr, a->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) ==
            0)
            out.emplace_back(text.data());
    }
    ::freeaddrinfo(found);
    return out;
}

}  // namespace

// The copied region may carry a ping value from elsewhere, so it is zeroed. The window and the
// ping object are left as they are until Start.
void CostumeRegionPinger::SetRegion(const relay::Region& value) {
    region = value;
    region.Ping = 0;
    Done = false;
}

void CostumeRegionPinger::DisposePing() {
    if (ping) ping->Dispose();
}

void CostumeRegionPinger::SetAbort(bool isAbort) {
    Aborted = isAbort;
    if (isAbort) DisposePing();
}

std::unique_ptr<relay::IPing> CostumeRegionPinger::GetPingImplementation() const {
    if (PingFactory()) return PingFactory()(region);
    return std::make_unique<relay::SocketPing>(region.PingPort);
}

// Strips a leading scheme, then looks the name up. A single address is returned as it is; among
// several, the first with a colon (IPv6) wins, otherwise the first that isn't empty. A lookup that
// throws or finds nothing gives an empty string.
std::string CostumeRegionPinger::ResolveHost(std::string hostName) {
    for (const char* scheme : {"wss://", "ws://"})
        if (hostName.rfind(scheme, 0) == 0) hostName.erase(0, std::char_traits<char>::length(scheme));
    std::vector<std::string> addresses;
    try {
        addresses = Lookup() ? Lookup()(hostName) : SystemLookup(hostName);
    } catch (...) {
        return {};
    }
    if (addresses.size() == 1) return addresses[0];
    std::string fallback;
    for (const std::string& address : addresses) {
        if (address.empty()) continue;
        if (address.find(':') != std::string::npos) return address;
        if (fallback.empty()) fallback = address;
    }
    return fallback;
}

bool CostumeRegionPinger::Start() {
    std::string host = region.HostAndPort;
    const size_t colon = host.rfind(':');
    // Cuts the port off at the last colon, so "host:1234" becomes "host".
    if (colon != std::string::npos && colon > 1) host = host.substr(0, colon);
    regionAddress = ResolveHost(host);
    ping = GetPingImplementation();
    Done = false;
    CurrentAttempt = 0;
    rttResults.clear();
    rttResults.reserve(static_cast<size_t>(Attempts()));
    // Start doesn't reset Aborted: after SetAbort(true) it returns false until SetAbort(false) is
    // called.
    return !Aborted;
}

std::string CostumeRegionPinger::GetResults() const {
    if (rttResults.size() <= static_cast<size_t>(Attempts())) return {};
    return Utility::SafeStringFormat("{0}: {1} Min: {2} Max: {3}", region.Code, region.Ping, MinPing,
                                     MaxPing);
}

engine::Routine CostumeRegionPinger::RegionPingCoroutine(std::function<void(const std::string&)> callback) {
    const auto finish = [&callback](const std::string& text) {
        if (callback) callback(text);
    };
    region.Ping = 0;
    int64_t sum = 0;
    MaxPing = INT32_MIN;
    MinPing = INT32_MAX;
    if (!Aborted) {
        for (;;) {
            const int64_t started = Milliseconds();
            if (!ping || !ping->StartPing(regionAddress)) {
                finish("ping to " + regionAddress + " could not be sent");
                Done = true;
                DisposePing();
                co_await engine::NextFrame();
                break;
            }
            // Waits frame by frame for at most MaxMilliseconsPerPing(), 800 by default. A ping
            // that is unfinished or unsuccessful after that is recorded as -1.
            while (!ping->Done() && Milliseconds() - started < MaxMilliseconsPerPing())
                co_await engine::NextFrame();
            const int64_t elapsed = Milliseconds() - started;
            int32_t result = -1;
            if (ping->Done() && ping->Successful()) {
                result = static_cast<int32_t>(elapsed);
                if (result > 0) {
                    MaxPing = std::max(MaxPing, result);
                    MinPing = std::min(MinPing, result);
                }
            }
            rttResults.push_back(result);
            sum += result;
            // Gives a late ping up to 0.4 seconds more before the same object is started again.
            // Its result is already stored and doesn't change.
            for (int i = 0; i < 4 && !ping->Done(); ++i)
                co_await engine::WaitForSecondsRealtime(0.1f);
            co_await engine::WaitForSecondsRealtime(0.5f);
            // Holds off until one result more than Attempts() is there, so region.Ping stays 0 at
            // first. With 90, 40, 50, 60, 70, 80 the oldest, 90, is dropped, leaving a sum of 300;
            // 300 - 80 + 40 = 260, and 260 / 5 gives 52.
            if (rttResults.size() > static_cast<size_t>(Attempts())) {
                sum -= rttResults.front();
                rttResults.erase(rttResults.begin());
                const auto [low, high] = std::minmax_element(rttResults.begin(), rttResults.end());
                region.Ping = static_cast<int32_t>((sum - *high + *low) / 5);
            }
            // Aborting is noticed only here, at the end of an attempt, so the routine can run on
            // through its waits after SetAbort.
            if (Aborted) {
                Done = true;
                DisposePing();
                co_await engine::NextFrame();
                break;
            }
        }
    }
    finish(std::string());
}

}  // namespace client
