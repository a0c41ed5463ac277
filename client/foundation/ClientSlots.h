#pragma once
// The state of one client that its parts reach through static names (singletons, installed sources,
// settings). Each part keeps its own type of state; the type's first use in a client makes it there,
// and the client's end destroys it, the last made first. The names the parts call read the current
// client's state, so several clients live in one process and are stepped in turn on one thread.
// Without a current client the process has a state of its own, which tests of single parts use.

#include <cstddef>
#include <memory>
#include <vector>

namespace client {

class ClientSlots {
public:
    ClientSlots() = default;
    ~ClientSlots() { Clear(); }
    ClientSlots(const ClientSlots&) = delete;
    ClientSlots& operator=(const ClientSlots&) = delete;

    /// The client's T, made with T's parameterless constructor on first use.
    template <class T>
    [[nodiscard]] T& Get() {
        const std::size_t id = IdOf<T>();
        if (id >= m_Slots.size()) m_Slots.resize(id + 1);
        Slot& slot = m_Slots[id];
        if (!slot.Object) {
            slot.Object = std::make_unique<Held<T>>();
            m_Order.push_back(id);
        }
        return static_cast<Held<T>&>(*slot.Object).Value;
    }

    /// Destroys every part's state, the last made first. A destructor may still reach another part's
    /// state: what it makes again then goes too.
    void Clear() noexcept;

    /// The current client's state, else the process's own.
    [[nodiscard]] static ClientSlots& Current() noexcept;
    /// Makes `state` the one the parts read; null: the process's own.
    static void MakeCurrent(ClientSlots* state) noexcept;

private:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T>
    struct Held final : Base {
        T Value{};
    };
    struct Slot {
        std::unique_ptr<Base> Object;
    };

    // Each type of state gets a fixed index in every client at its first use in the process.
    [[nodiscard]] static std::size_t NextId() noexcept;
    template <class T>
    [[nodiscard]] static std::size_t IdOf() noexcept {
        static const std::size_t id = NextId();
        return id;
    }

    std::vector<Slot> m_Slots;
    std::vector<std::size_t> m_Order;
};

/// The current client's T.
template <class T>
[[nodiscard]] T& CurrentSlot() {
    return ClientSlots::Current().Get<T>();
}

/// A source of calls that a later part installs in the client, and the default it reads as until then
/// (or after null is installed).
template <class Interface, class Default = Interface>
class InstalledSource {
public:
    [[nodiscard]] static Interface& Get() {
        Slot& slot = CurrentSlot<Slot>();
        return slot.Source ? *slot.Source : slot.Fallback;
    }
    static void Set(Interface* source) { CurrentSlot<Slot>().Source = source; }

private:
    struct Slot {
        Interface* Source = nullptr;
        Default Fallback;
    };
};

}  // namespace client
