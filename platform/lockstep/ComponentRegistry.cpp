#include "platform/lockstep/ComponentRegistry.h"

#include <algorithm>

#include "platform/lockstep/Log.h"

namespace lockstep {

namespace {
size_t AlignUp(size_t v, size_t a) {
    return (v + a - 1) / a * a;
}
}  // namespace

int ComponentRegistry::AddType(ComponentTypeInfo info) {
    if (m_sealed) {
        Log::Error("Component type '{0}' registered after the frame layout was fixed", info.Name);
        return -1;
    }
    if (info.TypeKey < m_idByKey.size() && m_idByKey[info.TypeKey] >= 0) return m_idByKey[info.TypeKey];
    if (m_idByKey.size() <= info.TypeKey) m_idByKey.resize(info.TypeKey + 1, -1);
    int id = static_cast<int>(m_types.size());
    m_idByKey[info.TypeKey] = id;
    m_types.push_back(std::move(info));
    return id;
}

bool ComponentRegistry::SetCapacity(int id, int32_t capacity) {
    if (m_sealed || id < 0 || id >= Count()) return false;
    m_types[static_cast<size_t>(id)].Options.Capacity = capacity;
    return true;
}

// The block: the globals, the entity counts and alive bits, the pools' headers and bits, the entity
// headers, the entity map, then each pool's slots. Everything up to the entity headers is small and
// copied whole; the entity rows and the pools are copied only as far as they are used.
void ComponentRegistry::Seal(int32_t entityCapacity) {
    if (m_sealed) return;
    m_sealed = true;
    m_entityCapacity = std::max(1, entityCapacity);
    m_entityWords = (m_entityCapacity + 63) / 64;
    size_t offset = AlignUp(std::max<uint32_t>(m_globals.Size, 8), 64);
    m_entityMetaOffset = offset;
    offset += 64;
    m_entityAliveOffset = offset;
    offset += sizeof(uint64_t) * static_cast<size_t>(m_entityWords);
    m_mapColumns = 0;
    for (auto& t : m_types) {
        int32_t cap =
            t.Options.Capacity > 0 ? t.Options.Capacity : (t.Options.Singleton ? 1 : m_entityCapacity);
        cap = std::min({cap, m_entityCapacity, kMaxPoolSlots});
        t.Capacity = cap;
        t.MapColumn = cap > 1 ? m_mapColumns++ : -1;
        t.SlotWords = (cap + 63) / 64;
        t.HeaderOffset = offset;
        offset += sizeof(PoolHeader);
        t.EntityBitsOffset = offset;
        offset += sizeof(uint64_t) * static_cast<size_t>(m_entityWords);
        t.SlotBitsOffset = offset;
        offset += sizeof(uint64_t) * static_cast<size_t>(t.SlotWords);
    }
    offset = AlignUp(offset, 64);
    m_entityHeadersOffset = offset;
    offset += sizeof(int32_t) * 2 * static_cast<size_t>(m_entityCapacity);
    offset = AlignUp(offset, 64);
    m_entityMapOffset = offset;
    offset += sizeof(uint16_t) * static_cast<size_t>(m_mapColumns) * static_cast<size_t>(m_entityCapacity);
    for (auto& t : m_types) {
        offset = AlignUp(offset, std::max<size_t>(t.Alignment, 64));
        t.DataOffset = offset;
        offset += static_cast<size_t>(t.Size) * static_cast<size_t>(t.Capacity);
    }
    m_blockSize = AlignUp(offset, 64);
}

}  // namespace lockstep
