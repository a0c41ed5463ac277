#pragma once
// Dense process-wide numbers for C++ types, used to index per-type tables (component ids of a registry,
// event pools, signal lists) without hashing. A key says nothing about registration order; component
// ids come from the registry.

#include <atomic>
#include <cstdint>

namespace lockstep {

namespace detail {
inline std::atomic<uint32_t> g_nextTypeKey{0};
}

template <class T>
[[nodiscard]] uint32_t TypeKey() noexcept {
    static const uint32_t key = detail::g_nextTypeKey.fetch_add(1);
    return key;
}

}  // namespace lockstep
