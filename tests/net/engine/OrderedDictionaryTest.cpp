/*
 * Pins down the ordering rules of OrderedDictionary: enumeration in insertion order, refusal of
 * repeated keys, replacement in place, removal that keeps the remaining order, and equality that
 * depends on order. Keys lists a map's keys as enumerated, so that order can be compared directly
 * with an expected vector.
 */
#include "net/engine/OrderedDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VRAX::Engine::NetworkCommon::OrderedDictionary;

std::vector<int> Keys(const OrderedDictionary<int, std::string>& map) {
    std::vector<int> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

TEST(OrderedDictionary, EnumeratesInInsertionOrderAndRefusesRepeatedKeys) {
    OrderedDictionary<int, std::string> map;
    map.Add(3, "c");
    map.Add(1, "a");
    map.Add(2, "b");
    EXPECT_EQ(Keys(map), (std::vector<int>{3, 1, 2}));
    EXPECT_THROW(map.Add(1, "again"), std::invalid_argument);
    EXPECT_FALSE(map.TryAdd(3, "again"));
    EXPECT_EQ(*map.Find(1), "a");

    map.Set(1, "A");  // an existing key keeps its place
    map.Set(4, "d");  // a new key goes to the end
    EXPECT_EQ(Keys(map), (std::vector<int>{3, 1, 2, 4}));
    EXPECT_EQ(*map.Find(1), "A");

    // Removing a middle entry closes the gap, so 3, 1, 2, 4 becomes 3, 2, 4. Removing the same key
    // again reports false.
    EXPECT_TRUE(map.Remove(1));
    EXPECT_FALSE(map.Remove(1));
    EXPECT_EQ(Keys(map), (std::vector<int>{3, 2, 4}));
    EXPECT_EQ(map.Find(1), nullptr);
    EXPECT_EQ(*map.Find(4), "d");  // lookups still find what moved
    EXPECT_TRUE(map.ContainsKey(2));
}

TEST(OrderedDictionary, EqualityFollowsOrder) {
    OrderedDictionary<int, std::string> a{{1, "a"}, {2, "b"}};
    OrderedDictionary<int, std::string> b{{2, "b"}, {1, "a"}};
    OrderedDictionary<int, std::string> c{{1, "a"}, {2, "b"}};
    EXPECT_FALSE(a == b);  // the wire order differs
    EXPECT_TRUE(a == c);
}

}  // namespace
