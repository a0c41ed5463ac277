#pragma once
// Which handler serves each protocol id, the id's name, and whether it may be resent; filled at start-up
// from what the game's protocol module and the network engine declare. It also caches every wire type's
// descriptor.
//
// Initialize runs on the main thread before any connection exists; afterwards the tables are only read
// (from the main, socket and timer threads) and take no lock. The descriptor cache is never cleared and
// is guarded, so that a type prepared late cannot corrupt it.

#include <memory>
#include <string>
#include <string_view>

#include "net/engine/EProtocolID.h"

namespace VRAX::Engine::NetworkCommon {

class CPreparedType;
class CProtocolMethod;
struct CProtocolAssembly;

class CProtocolMethodManager {
public:
    CProtocolMethodManager() = delete;

    /// Builds the registry from the game's module and the network engine's own declarations. On a
    /// declaration fault, returns false with the fault's text; what was registered before it stays.
    static bool Initialize(const CProtocolAssembly* externalAssembly, std::string& errorString);
    /// As above, with the network engine's declarations given (tests, tools).
    static bool Initialize(const CProtocolAssembly* externalAssembly, const CProtocolAssembly& engineAssembly,
                           std::string& errorString);

    /// The handler of an id: ids above 998 from the contents table, the others from the system table.
    [[nodiscard]] static const CProtocolMethod* FindProtocolMethod(EProtocolID protocolID);
    /// The registered name ("Definer.Field"), or the empty text.
    [[nodiscard]] static const std::string& FindProtocolName(EProtocolID protocolID);
    /// True for every id below 999, else whether the id was declared UnReSendable.
    [[nodiscard]] static bool IsUnReSendableProtocol(EProtocolID protocolID);
    [[nodiscard]] static bool IsDefinedProtocol(EProtocolID protocolID);

    /// The cached descriptor of that full type name, or null (null for an empty name).
    [[nodiscard]] static const CPreparedType* FindPreparedType(std::string_view fullName);
    /// Hands a descriptor to the cache under its full name, unless the name is present already (the
    /// descriptor then stays with the caller). False for no descriptor.
    static bool AddPreparedType(std::unique_ptr<CPreparedType>&& preparedType);
};

}  // namespace VRAX::Engine::NetworkCommon
