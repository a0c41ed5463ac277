/*
 * The path Reserve takes when room runs out: at least doubling keeps repeated appends amortised
 * constant.
 */
#include "net/engine/CBinaryWriter.h"

#include <algorithm>

namespace VRAX::Engine::NetworkCommon {

void CBinaryWriter::Grow(std::size_t count) {
    std::size_t needed = m_Size + count;
    m_Buffer.resize(std::max<std::size_t>({needed, m_Buffer.size() * 2, 64}));
}

}  // namespace VRAX::Engine::NetworkCommon
