#pragma once
// The protocol registry of one end of a connection: made from a protocol module together with the
// network engine's own declarations, it maps an id to its handler method and its "Definer.Field"
// name and tells numbered ids from the others. The client and the servers each build their own, as
// their handlers differ. An instance never changes once made, so any thread may read it, lock-free.
//
// The descriptor cache of the wire types is one per process: a descriptor depends only on its type,
// is prepared once, never cleared, and guarded, so that a type prepared late cannot corrupt it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/engine/EProtocolID.h"

namespace VRAX::Engine::NetworkCommon {

class CPreparedType;
class CProtocolMethod;
struct CProtocolAssembly;

class CProtocolMethodManager {
public:
    using Ptr = std::shared_ptr<const CProtocolMethodManager>;

    ~CProtocolMethodManager();
    CProtocolMethodManager(const CProtocolMethodManager&) = delete;
    CProtocolMethodManager& operator=(const CProtocolMethodManager&) = delete;

    /// Builds a registry from the game's module and the network engine's own declarations. On a
    /// declaration fault, returns false with the fault's text, and `registry` holds what was
    /// registered before the fault.
    static bool Initialize(const CProtocolAssembly* externalAssembly, std::string& errorString,
                           Ptr& registry);
    /// As above, with the network engine's declarations given (tests, tools).
    static bool Initialize(const CProtocolAssembly* externalAssembly, const CProtocolAssembly& engineAssembly,
                           std::string& errorString, Ptr& registry);
    /// The registry of that module and the engine's declarations; a declaration fault throws
    /// std::runtime_error with its text.
    [[nodiscard]] static Ptr Create(const CProtocolAssembly& externalAssembly);

    /// The handler of an id: ids above 998 from the contents handlers, the others from the system ones.
    /// A dense id costs one indexed load: every received frame asks.
    [[nodiscard]] const CProtocolMethod* FindProtocolMethod(EProtocolID protocolID) const noexcept {
        const auto value = static_cast<std::uint32_t>(ToInt(protocolID));
        if (value < m_DenseMethods.size()) return m_DenseMethods[value];
        return FindSparseProtocolMethod(protocolID);
    }
    /// The registered name ("Definer.Field"), or the empty text.
    [[nodiscard]] const std::string& FindProtocolName(EProtocolID protocolID) const noexcept;
    /// True for every id below 999, else whether the id was declared UnReSendable.
    [[nodiscard]] bool IsUnReSendableProtocol(EProtocolID protocolID) const noexcept;
    [[nodiscard]] bool IsDefinedProtocol(EProtocolID protocolID) const noexcept;

    /// The cached descriptor of that full type name, or null (null for an empty name).
    [[nodiscard]] static const CPreparedType* FindPreparedType(std::string_view fullName);
    /// Hands a descriptor to the cache under its full name, unless the name is present already (the
    /// descriptor then stays with the caller). False for no descriptor.
    static bool AddPreparedType(std::unique_ptr<CPreparedType>&& preparedType);

private:
    struct Entry {
        EProtocolID ID{};
        std::string Name;
        bool UnReSendable = false;
        std::unique_ptr<CProtocolMethod> Method;
    };

    class Builder;

    CProtocolMethodManager() = default;
    [[nodiscard]] const Entry* FindEntry(EProtocolID protocolID) const noexcept;
    [[nodiscard]] const CProtocolMethod* FindSparseProtocolMethod(EProtocolID protocolID) const noexcept;

    // Ids are dense below 2^16 (system ids and the game's): a slot per id there, holding the entry's
    // index plus one; the few ids above (the bulk message) sit in a short sorted list.
    static constexpr std::int32_t kDenseLimit = 1 << 16;
    std::vector<Entry> m_Entries;
    std::vector<std::uint16_t> m_DenseSlots;
    // The handler of each dense id (null for none), by id.
    std::vector<const CProtocolMethod*> m_DenseMethods;
    std::vector<std::pair<std::int32_t, std::uint32_t>> m_SparseSlots;
};

}  // namespace VRAX::Engine::NetworkCommon
