#include "net/engine/CProtocolMethodManager.h"

#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolMethod.h"
#include "net/engine/NetworkEngineAssembly.h"

namespace VRAX::Engine::NetworkCommon {

namespace {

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
    static DescriptorCache* cache = new DescriptorCache();
    return *cache;
}

struct Tables {
    std::unordered_map<EProtocolID, CProtocolMethod> SystemMethods;
    std::unordered_map<EProtocolID, CProtocolMethod> ContentsMethods;
    std::unordered_map<EProtocolID, std::string> Names;
    std::unordered_set<EProtocolID> UnReSendable;

    void Clear() {
        SystemMethods.clear();
        ContentsMethods.clear();
        Names.clear();
        UnReSendable.clear();
    }
};

Tables& Registry() {
    static Tables* tables = new Tables();
    return *tables;
}

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

[[noreturn]] void Fail(const std::string& text) {
    throw std::runtime_error(text);
}

void RegisterHandlers(const std::vector<const CProtocolClass*>& handlers, bool system, Tables& tables) {
    auto& methods = system ? tables.SystemMethods : tables.ContentsMethods;
    for (const CProtocolClass* handler : handlers) {
        for (const CMethodInfo& method : handler->Methods) {
            const EProtocolID id = method.ProtocolID;
            const std::string idText = ToString(id);
            auto name = tables.Names.find(id);
            if (name == tables.Names.end())
                Fail((system ? "Not Defined System ProtocolID - ID : " : "Not Defined ProtocolID - ID : ") +
                     idText);
            if (system && !IsSystemProtocolID(id))
                Fail("Not System ProtocolID - ID : " + idText + " Name : " + name->second);
            if (!system && IsSystemProtocolID(id))
                Fail("Not Contents ProtocolID - ID : " + idText + " Name : " + name->second);
            if (methods.contains(id))
                Fail((system ? "Duplicate System ProtocolID - ID : "
                             : "Duplicate Contents ProtocolID - ID : ") +
                     idText + " Name : " + name->second);
            methods.emplace(id, CProtocolMethod(id, &method));
        }
    }
}

void Build(const CProtocolAssembly* externalAssembly, const CProtocolAssembly& engineAssembly,
           Tables& tables) {
    if (externalAssembly == nullptr) Fail("externalAssembly is null");

    std::vector<const CProtocolClass*> messageTypes, definers, systemHandlers, contentsHandlers;
    for (const CProtocolAssembly* assembly : {externalAssembly, &engineAssembly}) {
        for (const CProtocolClass& cls : assembly->Classes) {
            if (cls.PrepareMessageType != nullptr) messageTypes.push_back(&cls);
            if (cls.IsDefiner)
                definers.push_back(&cls);
            else if (cls.IsContentsHandler)
                contentsHandlers.push_back(&cls);
            else if (cls.IsSystemHandler)
                systemHandlers.push_back(&cls);
        }
    }
    if (definers.empty()) Fail("Not Exist ProtocolDefiner");
    if (systemHandlers.empty()) Fail("Not Exist SystemProtocolHandler");
    if (contentsHandlers.empty()) Fail("Not Exist ContentsProtocolHandler");

    for (const CProtocolClass* messageType : messageTypes)
        (void)messageType->PrepareMessageType();

    for (const CProtocolClass* definer : definers) {
        for (const CProtocolConstant& constant : definer->Constants) {
            std::string name = definer->Name + "." + std::string(constant.Name);
            if (tables.Names.contains(constant.Value))
                Fail("Duplicate ProtocolID - ID : " + ToString(constant.Value) + " Name : " + name);
            if (constant.UnReSendable) tables.UnReSendable.insert(constant.Value);
            tables.Names.emplace(constant.Value, std::move(name));
        }
    }

    RegisterHandlers(systemHandlers, true, tables);
    RegisterHandlers(contentsHandlers, false, tables);

    if (tables.SystemMethods.empty()) Fail("Not Exist SystemProtocol");
    if (tables.ContentsMethods.empty()) Fail("Not Exist ContentsProtocol");
}

}  // namespace

bool CProtocolMethodManager::Initialize(const CProtocolAssembly* externalAssembly, std::string& errorString) {
    return Initialize(externalAssembly, NetworkEngineAssembly(), errorString);
}

bool CProtocolMethodManager::Initialize(const CProtocolAssembly* externalAssembly,
                                        const CProtocolAssembly& engineAssembly, std::string& errorString) {
    errorString.clear();
    Tables& tables = Registry();
    tables.Clear();
    for (const CProtocolAssembly* assembly : {externalAssembly, &engineAssembly}) {
        if (assembly == nullptr || assembly->LoaderExceptions.empty()) continue;
        for (const std::string& failure : assembly->LoaderExceptions)
            errorString += failure;
        return false;
    }
    try {
        Build(externalAssembly, engineAssembly, tables);
    } catch (const std::exception& e) {
        errorString = e.what();
        return false;
    }
    return true;
}

const CProtocolMethod* CProtocolMethodManager::FindProtocolMethod(EProtocolID protocolID) {
    Tables& tables = Registry();
    auto& methods = IsSystemProtocolID(protocolID) ? tables.SystemMethods : tables.ContentsMethods;
    auto it = methods.find(protocolID);
    return it == methods.end() ? nullptr : &it->second;
}

const std::string& CProtocolMethodManager::FindProtocolName(EProtocolID protocolID) {
    Tables& tables = Registry();
    auto it = tables.Names.find(protocolID);
    return it == tables.Names.end() ? EmptyText() : it->second;
}

bool CProtocolMethodManager::IsUnReSendableProtocol(EProtocolID protocolID) {
    return IsSystemProtocolID(protocolID) || Registry().UnReSendable.contains(protocolID);
}

bool CProtocolMethodManager::IsDefinedProtocol(EProtocolID protocolID) {
    return Registry().Names.contains(protocolID);
}

const CPreparedType* CProtocolMethodManager::FindPreparedType(std::string_view fullName) {
    if (fullName.empty()) return nullptr;
    DescriptorCache& cache = m_DicPreparedType();
    std::shared_lock lock(cache.Lock);
    auto it = cache.Types.find(fullName);
    return it == cache.Types.end() ? nullptr : it->second.get();
}

bool CProtocolMethodManager::AddPreparedType(std::unique_ptr<CPreparedType>&& preparedType) {
    if (!preparedType) return false;
    DescriptorCache& cache = m_DicPreparedType();
    std::unique_lock lock(cache.Lock);
    if (!cache.Types.contains(preparedType->FullName())) {
        std::string name = preparedType->FullName();
        cache.Types.emplace(std::move(name), std::move(preparedType));
    }
    return true;
}

}  // namespace VRAX::Engine::NetworkCommon
