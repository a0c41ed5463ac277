/*
 * Supplies the lock that serialises descriptor preparation, and the name look-ups on a descriptor.
 */
#include "net/engine/CPreparedType.h"

namespace VRAX::Engine::NetworkCommon {

// Recursive, as Prepare calls itself for field and element types while holding it.
std::recursive_mutex& CPreparedType::PreparationLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::string_view CPreparedType::Name() const noexcept {
    std::string_view name = m_FullName;
    // Cut first, since the arguments may hold dots: A.B[[C.D]] gives B, not D]].
    name = name.substr(0, name.find("[["));  // generic arguments are not part of the own name
    std::size_t start = name.find_last_of(".+");
    return start == std::string_view::npos ? name : name.substr(start + 1);
}

const CPreparedField* CPreparedType::FindField(std::string_view fieldName) const noexcept {
    if (fieldName.empty()) return nullptr;
    // The result points into the vector, so adding fields could invalidate it.
    for (const CPreparedField& field : m_PreparedFields)
        if (field.Name() == fieldName) return &field;
    return nullptr;
}

}  // namespace VRAX::Engine::NetworkCommon
