#pragma once
// The project's version and the build it was made from, as `--version` prints them.

#include <string>

namespace app {

/// The project's version ("0.1.0").
[[nodiscard]] const char* ProjectVersion() noexcept;

/// The commit the build was made from (a short hash), or what the build was told to call itself;
/// "unknown" outside a checkout.
[[nodiscard]] const char* BuildId() noexcept;

/// "<program> <version> (build <id>)".
[[nodiscard]] std::string VersionLine(const std::string& program);

}  // namespace app
