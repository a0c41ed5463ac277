#pragma once
// The sizes in bytes of the game's frame types, for the framework's memory bookkeeping: every type
// in ordinal order of its name, the globals block last. A type already present keeps its first size.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class TypeRegistry {
public:
    TypeRegistry();

    // The sizes by type name.
    const std::map<std::string, size_t, std::less<>>& Types() const { return m_Sizes; }
    // The names in the order they were entered.
    const std::vector<std::string>& Order() const { return m_Order; }

private:
    void Add(std::string_view name, size_t size);

    std::map<std::string, size_t, std::less<>> m_Sizes;
    std::vector<std::string> m_Order;
};

}  // namespace sim
