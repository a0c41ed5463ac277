#include "apps/common/BuildInfo.h"

namespace app {

// Written by the build into BuildId.cpp, so that a new commit rebuilds one small file.
extern const char* const kBuildId;

const char* ProjectVersion() noexcept {
    return GAME_PROJECT_VERSION;
}

const char* BuildId() noexcept {
    return kBuildId;
}

std::string VersionLine(const std::string& program) {
    return program + " " + ProjectVersion() + " (build " + BuildId() + ")";
}

}  // namespace app
