/*
 * Builds a relay configuration from JSON text, stopping at the first problem with a message for
 * it. Parse walks the top-level keys and hands each region row to ParseRegion; both check values
 * through Number and Text, which write their target only once a value has passed. Keys left out
 * keep the defaults of the structs.
 */
#include "servers/relay/RelayConfig.h"

#include <nlohmann/json.hpp>

namespace relay::server {

namespace {

using Json = nlohmann::json;

// Both bounds are included. They must also fit T, because the cast below does not check: callers
// pass 65535 for a 16-bit port. A number written as 3.0 is refused, as it is not stored as an
// integer.
template <class T>
bool Number(const Json& v, const std::string& key, int64_t lo, int64_t hi, T& out, std::string& error) {
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi) {
        error = key + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    out = static_cast<T>(v.get<int64_t>());
    return true;
}

// Refuses an empty text, which lets ParseRegion read an empty Code as a missing one.
bool Text(const Json& v, const std::string& key, std::string& out, std::string& error) {
    if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > 64) {
        error = key + " must be a text of 1 to 64 characters";
        return false;
    }
    out = v.get<std::string>();
    return true;
}

// Expects a fresh region, whose defaults stand for the keys the row leaves out.
bool ParseRegion(const Json& doc, RegionConfig& r, std::string& error) {
    if (!doc.is_object()) {
        error = "Regions rows must be objects";
        return false;
    }
    for (const auto& [key, v] : doc.items()) {
        bool ok = true;
        if (key == "Code")
            ok = Text(v, key, r.Code, error);
        else if (key == "Port")
            ok = Number(v, key, 0, 65535, r.Port, error);
        else if (key == "PingPort")
            ok = Number(v, key, 0, 65535, r.PingPort, error);
        else if (key == "DelayMs")
            ok = Number(v, key, 0, 10000, r.DelayMs, error);
        else if (key == "JitterMs")
            ok = Number(v, key, 0, 10000, r.JitterMs, error);
        else if (key == "MaxConnections")
            ok = Number(v, key, 1, 4096, r.MaxConnections, error);
        else if (key == "Enabled") {
            // Only a JSON boolean passes; 1 or "true" in quotes is refused.
            ok = v.is_boolean();
            if (ok)
                r.Enabled = v.get<bool>();
            else
                error = "Enabled must be true or false";
        } else {
            error = "unknown key Regions." + key;
            ok = false;
        }
        if (!ok) return false;
    }
    // Checked after the loop, since only then is it known that no key gave a Code.
    if (r.Code.empty()) {
        error = "a region needs a Code";
        return false;
    }
    return true;
}

}  // namespace

// Sets only the codes, so the ports stay 0 and every other field keeps its default.
RelayConfig RelayConfig::Default() {
    RelayConfig config;
    for (const char* code : {"kr", "jp", "eu"}) {
        RegionConfig region;
        region.Code = code;
        config.Regions.push_back(region);
    }
    return config;
}

// Works on a local configuration and moves it to the caller at the end, so a failure leaves `out`
// as it was.
bool RelayConfig::Parse(std::string_view text, RelayConfig& out, std::string& error) {
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the relay configuration is not a JSON object";
        return false;
    }
    RelayConfig config;
    for (const auto& [key, v] : doc.items()) {
        bool ok = true;
        if (key == "Host")
            ok = Text(v, key, config.Host, error);
        else if (key == "NameServerPort")
            ok = Number(v, key, 0, 65535, config.NameServerPort, error);
        else if (key == "AppVersion")
            ok = Text(v, key, config.AppVersion, error);
        else if (key == "TimeoutMs")
            ok = Number(v, key, 100, 600000, config.TimeoutMs, error);
        else if (key == "JitterSeed")
            ok = Number(v, key, 0, 0xFFFFFFFF, config.JitterSeed, error);
        else if (key == "Regions") {
            if (!v.is_array() || v.empty() || v.size() > 32) {
                error = "Regions must be a list of 1 to 32 regions";
                return false;
            }
            for (const Json& row : v) {
                RegionConfig region;
                if (!ParseRegion(row, region, error)) return false;
                // Codes are compared exactly, so "kr" and "KR" count as two regions. Only the
                // regions before this row are searched, which is enough to find any pair.
                for (const RegionConfig& other : config.Regions)
                    if (other.Code == region.Code) {
                        error = "region " + region.Code + " is listed twice";
                        return false;
                    }
                config.Regions.push_back(region);
            }
        } else {
            error = "unknown key " + key;
            ok = false;
        }
        if (!ok) return false;
    }
    // An empty list was refused above, so this catches a document without the Regions key, such as
    // {}.
    if (config.Regions.empty()) {
        error = "the relay configuration lists no region";
        return false;
    }
    out = std::move(config);
    return true;
}

}  // namespace relay::server
