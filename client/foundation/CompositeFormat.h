#pragma once
// Composite formatting as the client's texts are written: "{index[,alignment][:format]}" items with
// "{{" and "}}" for braces, numbers in the standard forms (D, X, N, F, E, G, P, C, R, each with an
// optional precision) and custom forms ("00", "0.0", "#,##0.##", literals, sections), in a culture.
// Floating-point values print as the shortest text that reads back to the same value, unless a form
// says otherwise. A format that does not fit its arguments gives none, never an exception.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/foundation/Culture.h"
#include "client/foundation/FormatArg.h"

namespace client {

class CompositeFormat {
public:
    static std::optional<std::string> Format(const Culture& culture, std::string_view format,
                                             std::span<const FormatArg> args);
    // One value in one format (the part after ':' of a format item); none for a bad format.
    static std::optional<std::string> FormatValue(const Culture& culture, const FormatArg& value,
                                                  std::string_view format);
};

}  // namespace client
