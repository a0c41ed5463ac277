/*
 * Gathers asset ids from several typed tables of the database into one sorted list.
 */
#include "simulation/FrameContext.h"

#include <algorithm>

namespace sim {

std::vector<int64_t> AssetDatabase::Ids() const {
    std::vector<int64_t> ids;
    for (const auto& [id, a] : m_GamePlaySettings)
        ids.push_back(id);
    for (const auto& [id, a] : m_DynamicCreateObject)
        ids.push_back(id);
    for (const auto& [id, a] : m_InGameItemData)
        ids.push_back(id);
    for (const auto& [id, a] : m_AIConfigData)
        ids.push_back(id);
    for (const auto& [id, a] : m_CharacterControllers)
        ids.push_back(id);
    // Each map yields its own keys in order, but joined runs such as 2, 9 and 4 need this sort to
    // become 2, 4, 9.
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace sim
