/*
 * Checks how dotted version text becomes four numbers and how those numbers turn back into text or
 * pack into integers. One table drives parsing and both text forms together, so each row fixes a
 * full round of results. Other tests cover rejected text, the state a failed Create leaves behind,
 * integer packing and the named values.
 */
#include "net/engine/CBuildVersion.h"

#include <gtest/gtest.h>

namespace {

using VRAX::Engine::NetworkCommon::CBuildVersion;

TEST(BuildVersion, ParsesAndWritesItsTextForms) {
    struct Case {
        const char* Text;
        int Pre, Major, Minor, Build;
        const char* Short;
        const char* Detail;
    };
    // A missing fourth part reads as 1 and a fifth is ignored. Padding counts the minus sign, so
    // -4 at width six prints as -00004.
    const Case cases[] = {
        {"1.02.03.000004", 1, 2, 3, 4, "1.02.03", "1.02.03.000004"},
        {"1.2.3", 1, 2, 3, 1, "1.02.03", "1.02.03.000001"},
        {"1.2.3.4.5", 1, 2, 3, 4, "1.02.03", "1.02.03.000004"},
        {"12.34.567.1234567", 12, 34, 567, 1234567, "12.34.567", "12.34.567.1234567"},
        {" 1 .+2.-3.-4", 1, 2, -3, -4, "1.02.-3", "1.02.-3.-00004"},
        {"255.255.32767.2147483647", 255, 255, 32767, 2147483647, "255.255.32767",
         "255.255.32767.2147483647"},
        {"0.0.0.0", 0, 0, 0, 0, "0.00.00", "0.00.00.000000"},
    };
    for (const Case& c : cases) {
        auto version = CBuildVersion::FromString(c.Text);
        ASSERT_TRUE(version) << c.Text;
        EXPECT_EQ(version->PreVersion(), c.Pre) << c.Text;
        EXPECT_EQ(version->MajorVersion(), c.Major) << c.Text;
        EXPECT_EQ(version->MinorVersion(), c.Minor) << c.Text;
        EXPECT_EQ(version->BuildNum(), c.Build) << c.Text;
        EXPECT_EQ(version->ToString(), c.Short) << c.Text;
        EXPECT_EQ(version->ToDetailString(), c.Detail) << c.Text;
    }
}

TEST(BuildVersion, InvalidTextFailsTheConversion) {
    for (const char* text :
         {"1.2", "300.1.1", "1.2.x", "1..2", "-1.2.3", "1.2.3.x", "1.2.40000", "a", "1.2.3.99999999999"}) {
        // Declared inside the loop because a failed Create can still change the object.
        CBuildVersion version;
        EXPECT_FALSE(version.Create(text)) << text;
        try {
            (void)CBuildVersion::FromString(text);
            ADD_FAILURE() << text << " converted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid BuildVersion : ") + text);
        }
    }
    EXPECT_FALSE(CBuildVersion::FromString(""));
    EXPECT_FALSE(CBuildVersion().Create(""));
}

TEST(BuildVersion, BadFourthPartKeepsTheFirstThree) {
    CBuildVersion version;
    // The build number ends up as 1, the same value that three-part text gets.
    EXPECT_FALSE(version.Create("1.2.3.x"));
    EXPECT_EQ(version.PreVersion(), 1);
    EXPECT_EQ(version.MajorVersion(), 2);
    EXPECT_EQ(version.MinorVersion(), 3);
    EXPECT_EQ(version.BuildNum(), 1);
}

TEST(BuildVersion, PackedForms) {
    EXPECT_EQ(CBuildVersion::FromString("1.02.03")->ToInt32(), 16908291);
    EXPECT_EQ(CBuildVersion::FromString("1.02.03.000004")->ToInt64(), 72620556876251140LL);
    // The parts are added, not OR-ed: 0x01000000 + (-1) = 0x00FFFFFF, so a negative minor borrows
    // from the parts above it.
    EXPECT_EQ(CBuildVersion::FromString("1.0.-1.0")->ToInt32(), 0x00FFFFFF);
    // The 32-bit form fills the upper half, and build -1 borrows from it: 0xFF00000000000000 - 1.
    EXPECT_EQ(CBuildVersion::FromString("255.0.0.-1")->ToInt64(),
              static_cast<int64_t>(0xFEFFFFFFFFFFFFFFull));
}

TEST(BuildVersion, NamedValues) {
    EXPECT_EQ(CBuildVersion::MinValue().ToDetailString(), "1.01.01.000001");
    EXPECT_EQ(CBuildVersion::MaxValue().ToDetailString(), "99.99.99.999999");
    EXPECT_EQ(CBuildVersion::LQABuildVersion(), CBuildVersion::FromString("0.0.0.0").value());
    // A default object has build 0, unlike parsed text without a fourth part.
    CBuildVersion fresh;
    EXPECT_EQ(fresh.ToDetailString(), "0.00.00.000000");
}

}  // namespace
