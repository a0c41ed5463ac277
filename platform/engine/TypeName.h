#pragma once
// The unqualified name of a type as its declaration spells it ("AccountManager"), taken from the
// compiler's function signature; the mangled typeid name is useless for object names.

#include <string_view>

namespace engine {

template <class T>
constexpr std::string_view TypeName() {
    std::string_view s = __PRETTY_FUNCTION__;
    const std::string_view key = "T = ";
    s.remove_prefix(s.find(key) + key.size());
    s = s.substr(0, s.find_first_of(";]"));
    // Drop namespaces and enclosing classes, but not inside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') ++depth;
        if (s[i] == '>') --depth;
        if (depth == 0 && s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') start = i + 2;
    }
    return s.substr(start);
}

}  // namespace engine
