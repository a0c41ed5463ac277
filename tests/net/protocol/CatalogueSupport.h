#pragma once
// Test support for the game protocol catalogue: a contents handler that takes every message of the
// catalogue, a registry built from the game's module, and generic fill and compare over field lists.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/engine/CProtocolMethodManager.h"
#include "net/engine/NetworkEngineAssembly.h"
#include "net/engine/S2CSystemProtocol.h"
#include "net/protocol/GameProtocolAssembly.h"

namespace catalogue_test {

using namespace VRAX::Engine::NetworkCommon;
using namespace Osvek::NetworkCommon;

/// Takes every request and server message, so that any catalogue id decodes.
class CatalogueHandler : public IContentsProtocolHandler {
public:
    std::unique_ptr<IProtocolData> Last;
    int Calls = 0;

    template <class M>
    void On(std::unique_ptr<M> message) {
        ++Calls;
        Last = std::move(message);
    }

    static std::vector<CMethodInfo> ProtocolMethods() {
        std::vector<CMethodInfo> methods;
        Add(methods, static_cast<C2GSMessageTypes*>(nullptr));
        Add(methods, static_cast<GS2CMessageTypes*>(nullptr));
        return methods;
    }

private:
    template <class... M>
    static void Add(std::vector<CMethodInfo>& methods, std::tuple<M...>*) {
        (methods.push_back(ProtocolMethod(M::ProtocolData.ProtocolID, "On", &CatalogueHandler::On<M>)), ...);
    }
};

inline const CProtocolAssembly& CatalogueAssembly() {
    static const CProtocolAssembly assembly = [] {
        CProtocolAssembly game{"Osvek.NetworkCommon", GameProtocolClasses(), {}};
        game.Classes.push_back(CProtocolClass::ContentsHandler<CatalogueHandler>("CatalogueHandler"));
        return game;
    }();
    return assembly;
}

inline const CProtocolMethodManager::Ptr& InitializeCatalogueRegistry() {
    static const CProtocolMethodManager::Ptr registry = CProtocolMethodManager::Create(CatalogueAssembly());
    return registry;
}

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V>
struct IsMap<OrderedDictionary<K, V>> : std::true_type {};

/// How much of a message to fill.
enum class FillMode {
    Full,             // every optional value and record present
    NullablesAbsent,  // nullable values absent, records present
    AllAbsent,        // nullable values and records absent, collections empty
};

/// Gives every field a distinct, non-zero value (as far as the mode allows).
template <class T>
void Fill(T& value, int& seed, FillMode mode) {
    if constexpr (std::is_same_v<T, bool>) {
        value = true;
    } else if constexpr (std::is_arithmetic_v<T>) {
        value = static_cast<T>(++seed);
    } else if constexpr (std::is_enum_v<T>) {
        const auto& members = EnumInfo<T>::Members;
        value = members[static_cast<std::size_t>(++seed) % (members.size() - 1) + 1].Value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = "text" + std::to_string(++seed);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        value.Ticks = DateTime::UnixEpochTicks + ++seed;
    } else if constexpr (IsOptional<T>::value) {
        using U = typename T::value_type;
        const bool present = mode == FillMode::Full || (mode == FillMode::NullablesAbsent && WireClass<U>);
        value.reset();
        if (present) {
            value.emplace();
            Fill(*value, seed, mode);
        }
    } else if constexpr (IsMap<T>::value) {
        using K = typename T::value_type::first_type;
        using V = typename T::value_type::second_type;
        value.clear();
        if (mode == FillMode::AllAbsent) return;
        for (std::size_t i = 1; i <= 2; ++i) {
            V item{};
            Fill(item, seed, mode);
            value.Add(EnumInfo<K>::Members[i].Value, std::move(item));
        }
    } else if constexpr (WireClass<T>) {
        std::apply([&](const auto&... field) { (Fill(value.*(field.Member), seed, mode), ...); },
                   T::Fields());
    } else {  // a list
        value.clear();
        if (mode == FillMode::AllAbsent) return;
        value.resize(2);
        for (auto& element : value)
            Fill(element, seed, mode);
    }
}

template <class T>
T Filled(FillMode mode) {
    T value;
    int seed = 0;
    Fill(value, seed, mode);
    return value;
}

/// Whether every field of the two objects is equal.
template <WireClass T>
bool SameFields(const T& a, const T& b) {
    return std::apply([&](const auto&... field) { return ((a.*(field.Member) == b.*(field.Member)) && ...); },
                      T::Fields());
}

}  // namespace catalogue_test
