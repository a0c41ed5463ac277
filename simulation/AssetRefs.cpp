/*
 * Formats asset ids as zero-padded hex text, so 255 becomes [Id:00000000000000FF].
 */
#include "simulation/AssetRefs.h"

#include <cstdio>

namespace sim {

std::string AssetText(int64_t id) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "[Id:%016llX]", static_cast<unsigned long long>(id));
    return buffer;
}

}  // namespace sim
