/*
 * Checks how the attribute combines a list of names, a maximum index and a list of disabled
 * indices when it is constructed, and how IsDisableIndex then answers from what was kept.
 */
#include <gtest/gtest.h>

#include "client/foundation/ArrayElementNameAttribute.h"

namespace client {
namespace {

TEST(ArrayElementNameAttributeTest, KeepsTheEnumerationsNamesAndCapsTheCountByThem) {
    const std::vector<std::string> slots{"RHand", "LHand", "Back", "Head", "Feet"};
    struct Case {
        int maxIndex, expected;
    };
    // The count is the smaller of maxIndex and the number of names: 9 becomes 5, while 3 stays 3.
    // The names and the disabled list are kept whole even when the count is lower.
    for (const Case c : {Case{3, 3}, Case{5, 5}, Case{9, 5}, Case{0, 0}}) {
        const ArrayElementNameAttribute attribute(slots, c.maxIndex, {1, 3});
        EXPECT_EQ(attribute.arrnames, slots);
        EXPECT_EQ(attribute.maxIndex, c.expected) << c.maxIndex;
        EXPECT_EQ(attribute.arrDisable, (std::vector<int>{1, 3}));
    }
}

TEST(ArrayElementNameAttributeTest, ATypeThatIsNoEnumerationKeepsNothing) {
    // The nullopt stands for a type that is no enumeration. It also discards the disabled indices
    // passed with it.
    const ArrayElementNameAttribute attribute(std::nullopt, 4, {0, 2});
    EXPECT_TRUE(attribute.arrnames.empty());
    EXPECT_EQ(attribute.maxIndex, 0);
    EXPECT_TRUE(attribute.arrDisable.empty());
    EXPECT_FALSE(attribute.IsDisableIndex(0)) << "no list: nothing is disabled";
}

TEST(ArrayElementNameAttributeTest, OnlyListedIndicesAreDisabled) {
    const ArrayElementNameAttribute attribute(std::vector<std::string>{"A", "B", "C"}, 3, {0, 2});
    const std::pair<int, bool> cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {-1, false}};
    for (const auto& [index, disabled] : cases)
        EXPECT_EQ(attribute.IsDisableIndex(index), disabled) << index;
}

}  // namespace
}  // namespace client
