/*
 * Hashes optional text with 32-bit FNV-1a and creates a default-constructed event from its numeric
 * id. The id is compared with the types in EventTypes, and a static_assert keeps ids equal to list
 * positions, so they are unique.
 */
#include "simulation/Events.h"

#include <stdexcept>
#include <utility>

namespace sim {

int32_t TextHash(const std::optional<std::string>& text) {
    if (!text) return 0;
    uint32_t hash = 2166136261u;
    // Reading bytes as unsigned keeps values above 127 from being sign-extended into the upper
    // hash bits.
    for (unsigned char ch : *text) {
        hash ^= ch;
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

namespace {

template <size_t... I>
std::unique_ptr<EventBase> MakeEvent(int32_t eventID, std::index_sequence<I...>) {
    // Stays null when no id matches, which GetEventType turns into an exception.
    std::unique_ptr<EventBase> event;
    ((eventID == std::tuple_element_t<I, EventTypes>::ID_VALUE
          ? (void)(event = std::make_unique<std::tuple_element_t<I, EventTypes>>())
          : (void)0),
     ...);
    return event;
}

template <size_t... I>
constexpr bool IdsArePositions(std::index_sequence<I...>) {
    return ((std::tuple_element_t<I, EventTypes>::ID_VALUE == static_cast<int32_t>(I)) && ...);
}
static_assert(IdsArePositions(std::make_index_sequence<EVENT_TYPE_COUNT>{}), "event ids follow EventTypes");

}  // namespace

std::unique_ptr<EventBase> GetEventType(int32_t eventID) {
    std::unique_ptr<EventBase> event = MakeEvent(eventID, std::make_index_sequence<EVENT_TYPE_COUNT>{});
    if (!event) throw std::out_of_range("eventID");
    return event;
}

}  // namespace sim
