/*
 * Turns commands into bytes and back, using the registration number to pick the factory on
 * decoding.
 */
#include "platform/lockstep/DeterministicCommand.h"

namespace lockstep {

int CommandRegistry::NumberOf(const DeterministicCommand& command) const {
    // typeid on a polymorphic reference gives the derived type, the key that Register stored.
    auto it = m_numberByType.find(std::type_index(typeid(command)));
    return it == m_numberByType.end() ? -1 : it->second;
}

std::vector<uint8_t> CommandRegistry::Encode(DeterministicCommand& command) const {
    int number = NumberOf(command);
    if (number < 0) return {};
    // The limit includes the two bytes of the number.
    BitStream out(kMaxCommandBytes);
    auto id = static_cast<uint16_t>(number);
    out.Serialize(id);
    command.Serialize(out);
    if (out.Error()) return {};
    return out.ToArray();
}

std::unique_ptr<DeterministicCommand> CommandRegistry::Decode(std::span<const uint8_t> bytes) const {
    if (bytes.empty() || bytes.size() > kMaxCommandBytes) return nullptr;
    BitStream in(bytes);
    uint16_t id = 0;
    in.Serialize(id);
    // The number must be checked before it indexes the factories, as it comes from the input.
    if (in.Error() || id >= m_factories.size()) return nullptr;
    auto command = m_factories[id]();
    command->Serialize(in);
    // The writer rounds up to whole bytes, so only padding bits of the last byte may remain.
    if (in.Error() || in.BitsRemaining() >= 8) return nullptr;
    return command;
}

}  // namespace lockstep
