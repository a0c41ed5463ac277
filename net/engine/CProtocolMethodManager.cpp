/*
 * Turns the declarations of the external module and the engine into a registry that maps ids to
 * names, resend flags and handler methods. The builder gathers entries in an ordered map,
 * registering ids before the handlers that refer to them, then moves them into flat tables that
 * the lookups read. Separately, a process-wide cache holds message type descriptors by full name.
 * It is shared by all registries and guarded by a reader-writer lock.
 */
#include "net/engine/CProtocolMethodManager.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolMethod.h"
#include "net/engine/NetworkEngineAssembly.h"

namespace VRAX::Engine::NetworkCommon {

namespace {

// Together with std::equal_to<>, lets the map be searched by string_view without building a
// std::string for each lookup.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

struct DescriptorCache {
    std::shared_mutex Lock;
    std::unordered_map<std::string, std::unique_ptr<CPreparedType>, TextHash, std::equal_to<>> Types;
};

// The descriptors live for the whole process and are never cleared.
DescriptorCache& m_DicPreparedType() {
    // Allocated and never deleted, so descriptor pointers stay valid even while static objects are
    // destroyed at exit.
    static DescriptorCache* cache = new DescriptorCache();
    return *cache;
}

// Gives lookups that return a reference something to refer to when there is no name.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

[[noreturn]] void Fail(const std::string& text) {
    throw std::runtime_error(text);
}

}  // namespace

// Collects the declarations in id order, then lays the finished tables out once. A fault leaves what
// was collected before it, as the registry's contract asks.
class CProtocolMethodManager::Builder {
public:
    void Build(const CProtocolAssembly* externalAssembly, const CProtocolAssembly& engineAssembly) {
        if (externalAssembly == nullptr) Fail("externalAssembly is null");

        std::vector<const CProtocolClass*> messageTypes, definers, systemHandlers, contentsHandlers;
        // The external module comes first, so when both modules define the same id, the engine's
        // constant is the one reported as the duplicate.
        for (const CProtocolAssembly* assembly : {externalAssembly, &engineAssembly}) {
            for (const CProtocolClass& cls : assembly->Classes) {
                if (cls.PrepareMessageType != nullptr) messageTypes.push_back(&cls);
                // A class marked as definer is not looked at as a handler, while being a message
                // type excludes neither role.
                if (cls.IsDefiner)
                    definers.push_back(&cls);
                else if (cls.IsContentsHandler)
                    contentsHandlers.push_back(&cls);
                else if (cls.IsSystemHandler)
                    systemHandlers.push_back(&cls);
            }
        }
        // These three checks run before anything is prepared or registered, so failing one leaves
        // the registry without entries.
        if (definers.empty()) Fail("Not Exist ProtocolDefiner");
        if (systemHandlers.empty()) Fail("Not Exist SystemProtocolHandler");
        if (contentsHandlers.empty()) Fail("Not Exist ContentsProtocolHandler");

        // Message types without a handler are prepared too, since message objects take their id
        // and send options from the descriptor.
        for (const CProtocolClass* messageType : messageTypes)
            (void)messageType->PrepareMessageType();

        for (const CProtocolClass* definer : definers) {
            for (const CProtocolConstant& constant : definer->Constants) {
                // Built before the duplicate check because the error text needs it. Constant
                // "Login" of definer "Game" becomes "Game.Login".
                std::string name = definer->Name + "." + std::string(constant.Name);
                if (m_Entries.contains(constant.Value))
                    Fail("Duplicate ProtocolID - ID : " + ToString(constant.Value) + " Name : " + name);
                Entry& entry = m_Entries[constant.Value];
                entry.ID = constant.Value;
                entry.Name = std::move(name);
                entry.UnReSendable = constant.UnReSendable;
            }
        }

        // Runs after the definers of both modules, since a handler may refer to an id that the
        // other module defines.
        RegisterHandlers(systemHandlers, true);
        RegisterHandlers(contentsHandlers, false);

        // Handler classes may exist and still list no methods, so the registered methods are
        // counted separately.
        if (m_SystemMethods == 0) Fail("Not Exist SystemProtocol");
        if (m_ContentsMethods == 0) Fail("Not Exist ContentsProtocol");
    }

    // Moves the entries out of the builder, so it is meant to be called once. After a failed Build
    // it lays out whatever was collected.
    [[nodiscard]] Ptr Finish() {
        std::shared_ptr<CProtocolMethodManager> registry(new CProtocolMethodManager());
        registry->m_Entries.reserve(m_Entries.size());
        for (auto& [id, entry] : m_Entries) {
            const std::int32_t value = ToInt(id);
            const auto index = static_cast<std::uint32_t>(registry->m_Entries.size());
            if (value >= 0 && value < kDenseLimit) {
                // Slots hold the entry's index plus one, leaving 0 for undefined ids. If the first
                // entry has id 5, its index is 0, the table grows to six slots and slot 5 holds 1.
                if (registry->m_DenseSlots.size() <= static_cast<std::size_t>(value))
                    registry->m_DenseSlots.resize(static_cast<std::size_t>(value) + 1, 0);
                registry->m_DenseSlots[static_cast<std::size_t>(value)] =
                    static_cast<std::uint16_t>(index + 1);
            } else {
                registry->m_SparseSlots.emplace_back(value, index);  // the map's order keeps this sorted
            }
            registry->m_Entries.push_back(std::move(entry));
        }
        // A direct table from id to method. It stays null both for undefined ids and for defined
        // ids without a handler.
        registry->m_DenseMethods.assign(registry->m_DenseSlots.size(), nullptr);
        for (std::size_t id = 0; id < registry->m_DenseSlots.size(); ++id) {
            const std::uint16_t slot = registry->m_DenseSlots[id];
            if (slot != 0) registry->m_DenseMethods[id] = registry->m_Entries[slot - 1u].Method.get();
        }
        return registry;
    }

private:
    // Attaches each method to the entry its id already has. The id must be defined, must belong to
    // the range of the handler's kind, and must not have a method yet. The first breach throws,
    // and methods attached before it remain.
    void RegisterHandlers(const std::vector<const CProtocolClass*>& handlers, bool system) {
        for (const CProtocolClass* handler : handlers) {
            for (const CMethodInfo& method : handler->Methods) {
                const EProtocolID id = method.ProtocolID;
                const std::string idText = ToString(id);
                auto entry = m_Entries.find(id);
                if (entry == m_Entries.end())
                    Fail((system ? "Not Defined System ProtocolID - ID : "
                                 : "Not Defined ProtocolID - ID : ") +
                         idText);
                const std::string& name = entry->second.Name;
                if (system && !IsSystemProtocolID(id))
                    Fail(std::string("Not System ProtocolID - ID : ")
                             .append(idText)
                             .append(" Name : ")
                             .append(name));
                if (!system && IsSystemProtocolID(id))
                    Fail(std::string("Not Contents ProtocolID - ID : ")
                             .append(idText)
                             .append(" Name : ")
                             .append(name));
                if (entry->second.Method)
                    Fail(std::string(system ? "Duplicate System ProtocolID - ID : "
                                            : "Duplicate Contents ProtocolID - ID : ")
                             .append(idText)
                             .append(" Name : ")
                             .append(name));
                entry->second.Method = std::make_unique<CProtocolMethod>(id, &method);
                ++(system ? m_SystemMethods : m_ContentsMethods);
            }
        }
    }

    // Ordered by id, so Finish meets the ids in ascending order.
    std::map<EProtocolID, Entry> m_Entries;
    int m_SystemMethods = 0;
    int m_ContentsMethods = 0;
};

CProtocolMethodManager::~CProtocolMethodManager() = default;

bool CProtocolMethodManager::Initialize(const CProtocolAssembly* externalAssembly, std::string& errorString,
                                        Ptr& registry) {
    return Initialize(externalAssembly, NetworkEngineAssembly(), errorString, registry);
}

bool CProtocolMethodManager::Initialize(const CProtocolAssembly* externalAssembly,
                                        const CProtocolAssembly& engineAssembly, std::string& errorString,
                                        Ptr& registry) {
    errorString.clear();
    Builder builder;
    // Load failures end the work before Build. Only the first module that has any is reported, its
    // texts joined without separator, and the caller gets an empty registry. A null external
    // module is skipped here and reported by Build.
    for (const CProtocolAssembly* assembly : {externalAssembly, &engineAssembly}) {
        if (assembly == nullptr || assembly->LoaderExceptions.empty()) continue;
        for (const std::string& failure : assembly->LoaderExceptions)
            errorString += failure;
        registry = builder.Finish();
        return false;
    }
    try {
        builder.Build(externalAssembly, engineAssembly);
    } catch (const std::exception& e) {
        errorString = e.what();
    }
    // Set after a failure as well, with the entries collected up to the fault, so the caller must
    // check the result and not the pointer.
    registry = builder.Finish();
    return errorString.empty();
}

// The throwing form: a partly filled registry is dropped and the error text becomes the exception.
CProtocolMethodManager::Ptr CProtocolMethodManager::Create(const CProtocolAssembly& externalAssembly) {
    std::string error;
    Ptr registry;
    if (!Initialize(&externalAssembly, error, registry)) throw std::runtime_error(error);
    return registry;
}

const CProtocolMethodManager::Entry* CProtocolMethodManager::FindEntry(
    EProtocolID protocolID) const noexcept {
    const std::int32_t value = ToInt(protocolID);
    if (value >= 0 && value < kDenseLimit) {
        // The table ends at the highest defined dense id, so larger ids must be turned away before
        // indexing.
        if (static_cast<std::size_t>(value) >= m_DenseSlots.size()) return nullptr;
        const std::uint16_t slot = m_DenseSlots[static_cast<std::size_t>(value)];
        return slot == 0 ? nullptr : &m_Entries[slot - 1u];
    }
    // Finds the first id not below the wanted one, which still has to be compared. With ids -7 and
    // -2 stored, a search for -5 stops at -2 and gives null.
    auto it = std::lower_bound(m_SparseSlots.begin(), m_SparseSlots.end(), value,
                               [](const auto& slot, std::int32_t id) { return slot.first < id; });
    return it == m_SparseSlots.end() || it->first != value ? nullptr : &m_Entries[it->second];
}

const CProtocolMethod* CProtocolMethodManager::FindSparseProtocolMethod(
    EProtocolID protocolID) const noexcept {
    const Entry* entry = FindEntry(protocolID);
    // Null means either that the id is undefined or that it has no handler. IsDefinedProtocol
    // tells the two apart.
    return entry == nullptr ? nullptr : entry->Method.get();
}

const std::string& CProtocolMethodManager::FindProtocolName(EProtocolID protocolID) const noexcept {
    const Entry* entry = FindEntry(protocolID);
    return entry == nullptr ? EmptyText() : entry->Name;
}

bool CProtocolMethodManager::IsUnReSendableProtocol(EProtocolID protocolID) const noexcept {
    // System ids count as unresendable whatever their entry says, even when undefined. An
    // undefined id outside that range gives false.
    if (IsSystemProtocolID(protocolID)) return true;
    const Entry* entry = FindEntry(protocolID);
    return entry != nullptr && entry->UnReSendable;
}

bool CProtocolMethodManager::IsDefinedProtocol(EProtocolID protocolID) const noexcept {
    return FindEntry(protocolID) != nullptr;
}

const CPreparedType* CProtocolMethodManager::FindPreparedType(std::string_view fullName) {
    if (fullName.empty()) return nullptr;
    DescriptorCache& cache = m_DicPreparedType();
    std::shared_lock lock(cache.Lock);
    auto it = cache.Types.find(fullName);
    // The pointer outlives the lock because descriptors are never removed or replaced, and growth
    // of the map does not move them.
    return it == cache.Types.end() ? nullptr : it->second.get();
}

bool CProtocolMethodManager::AddPreparedType(std::unique_ptr<CPreparedType>&& preparedType) {
    if (!preparedType) return false;
    DescriptorCache& cache = m_DicPreparedType();
    std::unique_lock lock(cache.Lock);
    // The first descriptor under a name wins, since others may already hold its pointer. A later
    // one is not moved from and stays with the caller, yet the result is still true.
    if (!cache.Types.contains(preparedType->FullName())) {
        std::string name = preparedType->FullName();
        cache.Types.emplace(std::move(name), std::move(preparedType));
    }
    return true;
}

}  // namespace VRAX::Engine::NetworkCommon
