#pragma once
// What the relay serves: its regions (each with a master port, an echo port, an artificial delay and
// jitter, a switch and a connection cap), the application version it accepts and its time-out.
// Ports of 0 are chosen by the system when the relay starts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace relay::server {

struct RegionConfig {
    std::string Code;
    uint16_t Port = 0;
    uint16_t PingPort = 0;
    /// Added to every round trip (half each way; the echo answers after all of it).
    int32_t DelayMs = 0;
    /// Up to this much more on each message the relay sends, drawn per message; order is kept.
    int32_t JitterMs = 0;
    bool Enabled = true;
    int32_t MaxConnections = 256;
    /// Open connections from one address at most, and live rooms that one connection created.
    int32_t MaxConnectionsPerAddress = 32;
    int32_t MaxRoomsPerConnection = 4;
};

struct RelayConfig {
    std::string Host = "127.0.0.1";
    uint16_t NameServerPort = 0;
    std::string AppVersion = "1.0";
    /// A connection that sends nothing for this long is closed (the client's keep-alive is 250 ms).
    int32_t TimeoutMs = 5000;
    uint32_t JitterSeed = 1;
    std::vector<RegionConfig> Regions;

    /// Three regions without delay: "kr", "jp" and "eu".
    static RelayConfig Default();
    /// Reads a configuration file of ours (JSON with the fields above); false with a message on an
    /// unknown key, a value of the wrong kind or out of range.
    static bool Parse(std::string_view text, RelayConfig& out, std::string& error);
};

}  // namespace relay::server
