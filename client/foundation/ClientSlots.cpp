#include "client/foundation/ClientSlots.h"

#include <atomic>

namespace client {
namespace {

ClientSlots* g_current = nullptr;

}  // namespace

void ClientSlots::Clear() noexcept {
    while (!m_Order.empty()) {
        const std::size_t id = m_Order.back();
        m_Order.pop_back();
        // Moved out first: the destructor may reach the slot's own state again.
        std::unique_ptr<Base> object = std::move(m_Slots[id].Object);
        object.reset();
    }
}

ClientSlots& ClientSlots::Current() noexcept {
    static ClientSlots own;
    return g_current ? *g_current : own;
}

void ClientSlots::MakeCurrent(ClientSlots* state) noexcept {
    g_current = state;
}

std::size_t ClientSlots::NextId() noexcept {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace client
