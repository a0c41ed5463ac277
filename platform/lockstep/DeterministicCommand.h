#pragma once
// Commands: occasional, reliable player actions carried as a slot's payload for one tick (flag 8 on the
// slot's input flags), at most one per slot and tick. A command type has a number given by its
// registration order (from 0); on the wire a command is that number as 16 bits, then its fields.
// An unknown number or a malformed body decodes to nothing and the command is dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/lockstep/BitStream.h"

namespace lockstep {

class DeterministicCommand {
public:
    virtual ~DeterministicCommand() = default;
    /// Writes or reads the fields in order.
    virtual void Serialize(BitStream& stream) = 0;
};

class CommandRegistry {
public:
    static constexpr size_t kMaxCommandBytes = 4096;

    /// Registers C (default-constructible) under the next number and returns it.
    template <class C>
    int Register() {
        auto it = m_numberByType.find(std::type_index(typeid(C)));
        if (it != m_numberByType.end()) return it->second;
        int number = static_cast<int>(m_factories.size());
        m_factories.push_back([] { return std::make_unique<C>(); });
        m_numberByType.emplace(std::type_index(typeid(C)), number);
        return number;
    }

    /// The registration number of the command's type, or -1.
    [[nodiscard]] int NumberOf(const DeterministicCommand& command) const;
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_factories.size()); }

    /// The wire form; empty when the type is not registered or the body is too long.
    [[nodiscard]] std::vector<uint8_t> Encode(DeterministicCommand& command) const;
    /// The command, or null for an unknown number, a truncated body or trailing bytes.
    [[nodiscard]] std::unique_ptr<DeterministicCommand> Decode(std::span<const uint8_t> bytes) const;

private:
    std::vector<std::function<std::unique_ptr<DeterministicCommand>()>> m_factories;
    std::unordered_map<std::type_index, int> m_numberByType;
};

}  // namespace lockstep
