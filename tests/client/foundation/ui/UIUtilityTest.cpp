/*
 * Checks the helpers of UIUtility that format numbers, durations and dates, read colours, clone
 * list entries, map world points to the UI and run small label and movement animations. Most tests
 * walk a table of inputs and expected results. Number texts depend on a culture that UIUtility
 * keeps between calls, so tests that rely on separators choose one first. In the expected time
 * texts, a key followed by numbers is a formatted text with its arguments, while an "en:" prefix
 * marks a fixed term. The animation helpers are coroutines: a label hosts them and driver advances
 * their time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/foundation/LocalizeUtility.h"
#include "platform/ui/Localization.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::DateTime;
using engine::TimeSpan;

class UIUtilityTest : public ::testing::Test, public test::PopupFixture {
protected:
    // Formats in the culture of `code` ("" for the invariant culture).
    void UseCulture(const std::string& code) {
        // The code must be one that FromLanguageCode knows. For an unknown code such as "xx" it
        // returns an empty optional, which must not be dereferenced.
        UIUtility::CultureInfo(code.empty() ? Culture::Invariant() : *Culture::FromLanguageCode(code));
    }
};

TEST_F(UIUtilityTest, NumbersInEnglishAndInTheInvariantCulture) {
    struct Case {
        const char* culture;
        // A lambda without captures converts to this plain function pointer, so one table can hold
        // calls to different overloads of GetNumberChange. The call is made in the loop, after
        // UseCulture, and not while the table is built.
        std::string (*format)();
        const char* expected;
    };
    // The rows cover grouping and decimal marks by culture: German swaps the roles of dot and
    // comma. Infinity and NaN have no digits to show and come out as "0", and an empty format
    // behaves like the default one, turning 7.0 into "7".
    const Case cases[] = {
        {"en", [] { return UIUtility::GetNumberChange(1234567); }, "1,234,567"},
        {"", [] { return UIUtility::GetNumberChange(1234567); }, "1,234,567"},
        {"en", [] { return UIUtility::GetNumberChange(std::int64_t{-9876543210}); }, "-9,876,543,210"},
        {"de", [] { return UIUtility::GetNumberChange(1234567); }, "1.234.567"},
        {"en", [] { return UIUtility::GetNumberChange(2.5f); }, "2.5"},
        {"de", [] { return UIUtility::GetNumberChange(2.5); }, "2,5"},
        {"en", [] { return UIUtility::GetNumberChange(std::numeric_limits<float>::infinity()); }, "0"},
        {"", [] { return UIUtility::GetNumberChange(std::nan("")); }, "0"},
        {"en", [] { return UIUtility::GetNumberChange(3.14159f, "F2"); }, "3.14"},
        {"en", [] { return UIUtility::GetNumberChange(1234.5, "N1"); }, "1,234.5"},
        {"en", [] { return UIUtility::GetNumberChange(7.0, ""); }, "7"},
    };
    for (const Case& c : cases) {
        UseCulture(c.culture);
        EXPECT_EQ(c.format(), c.expected) << c.culture;
    }
}

TEST_F(UIUtilityTest, TheCultureIsChosenOnFirstUseAndKept) {
    localization::LocalizationManager::SetCurrentLanguage("Korean");
    // Dropping the stored culture makes the next CultureInfo call choose again from the current
    // language. Without this, a culture chosen earlier would still answer and the Korean setting
    // would have no effect.
    UIUtility::ResetCulture();
    EXPECT_EQ(UIUtility::CultureInfo().name, "ko-KR");
    localization::LocalizationManager::SetCurrentLanguage("English");
    EXPECT_EQ(UIUtility::CultureInfo().name, "ko-KR") << "a later language change keeps the first culture";
    // Arguments of localised texts are inserted without group separators: 1234 stays "1234",
    // unlike the output of GetNumberChange.
    EXPECT_EQ(LocalizeUtility::LocalizeFormat("PublicTimeH", 1234), "PublicTimeH 1234");
    EXPECT_FALSE(Culture::FromLanguageCode("xx").has_value());
    // A code with a region is accepted too and here brings the German decimal comma.
    EXPECT_EQ(Culture::FromLanguageCode("de-AT")->decimalSeparator, ",");
}

TEST_F(UIUtilityTest, RanksTakeTheirEnglishSuffix) {
    // The last digit picks the suffix, except that 11, 12 and 13 take "th", and so do 111, 112 and
    // 113. Thus 21 becomes "21st" but 111 becomes "111th". Zero and negative numbers get no
    // suffix.
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {11, "11th"},
        {12, "12th"},   {13, "13th"},   {21, "21st"},   {101, "101st"}, {102, "102nd"},
        {111, "111th"}, {112, "112th"}, {113, "113th"}, {0, "0"},       {-3, "-3"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(UIUtility::GetRankString(n), text) << n;
}

TEST_F(UIUtilityTest, ColourCodesWithTheWhiteFallback) {
    // Short codes double each digit, so the final 8 in "#0F08" becomes 0x88, an alpha of 136 /
    // 255. A code without alpha digits is opaque. White is the answer to input that cannot be
    // read: a missing '#', five digits, a letter outside the hex range or an empty text.
    const struct {
        const char* code;
        engine::Color color;
    } cases[] = {
        {"#FF0000", {1, 0, 0, 1}}, {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"#00F", {0, 0, 1, 1}},    {"#0F08", {0, 1, 0, 0x88 / 255.0f}},
        {"red", {1, 0, 0, 1}},     {"75c5fd", {1, 1, 1, 1}},  // no '#'
        {"#12345", {1, 1, 1, 1}},  {"#GG0000", {1, 1, 1, 1}},
        {"", {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const engine::Color got = UIUtility::HexColor(c.code);
        EXPECT_FLOAT_EQ(got.r, c.color.r) << c.code;
        EXPECT_FLOAT_EQ(got.g, c.color.g) << c.code;
        EXPECT_FLOAT_EQ(got.b, c.color.b) << c.code;
        EXPECT_FLOAT_EQ(got.a, c.color.a) << c.code;
    }
}

TEST_F(UIUtilityTest, DurationsFromSecondsAndFromSpans) {
    // A text shows at most the two largest units and cuts off the rest: 3661 s is 1 hour and 1
    // minute with the last second dropped, and 59.9 s is 59. With dayCheck, whole days alone are
    // reported, so 100000 s becomes 1 day.
    const struct {
        double seconds;
        bool dayCheck;
        const char* expected;
    } seconds[] = {
        {3600, false, "PublicTimeH 1"},
        {3661, false, "PublicTimeHM 1 1"},
        {59.9, false, "PublicTimeS 59"},
        {60, false, "PublicTimeM 1"},
        {125, false, "PublicTimeMS 2 5"},
        {86400, true, "en:PublicTime1Day"},
        {100000, true, "PublicTimeDays 1"},  // 1.16 days: only exactly one day is the plain term
        {2 * 86400, true, "PublicTimeDays 2"},
        {86400, false, "PublicTimeD 1"},
        {86400 + 5 * 3600 + 30, false, "PublicTimeDH 1 5"},
        {0, false, "PublicTimeS 0"},
    };
    for (const auto& c : seconds)
        EXPECT_EQ(UIUtility::GetTimeString(c.seconds, c.dayCheck), c.expected) << c.seconds;

    // The TimeSpan overload differs from the one for seconds at one day. With dayCheck, 1 day and
    // 5 hours already gives the plain one-day term here, while 100000 s above gives the counted
    // text. Without dayCheck both follow the same two-unit pattern.
    const struct {
        TimeSpan span;
        bool dayCheck;
        const char* expected;
    } spans[] = {
        {TimeSpan(TimeSpan::FromDays(1).Ticks() + 5 * TimeSpan::TicksPerHour), true, "en:PublicTime1Day"},
        {TimeSpan::FromDays(2), true, "PublicTimeDays 2"},
        {TimeSpan(TimeSpan::FromDays(3).Ticks() + 2 * TimeSpan::TicksPerHour), false, "PublicTimeDH 3 2"},
        {TimeSpan::FromDays(3), false, "PublicTimeD 3"},
        {TimeSpan(2 * TimeSpan::TicksPerHour + 3 * TimeSpan::TicksPerMinute), false, "PublicTimeHM 2 3"},
        {TimeSpan(2 * TimeSpan::TicksPerHour), false, "PublicTimeH 2"},
        {TimeSpan::FromSeconds(61), false, "PublicTimeMS 1 1"},
        {TimeSpan::FromSeconds(120), false, "PublicTimeM 2"},
        {TimeSpan::FromSeconds(9), false, "PublicTimeS 9"},
    };
    for (const auto& c : spans)
        EXPECT_EQ(UIUtility::GetTimeString(c.span, c.dayCheck), c.expected) << c.span.Ticks();
}

TEST_F(UIUtilityTest, MinutesSecondsAndMillisecondsWrapAtTheHour) {
    // 65250 ms splits into 1 minute, 5 seconds and 250 ms. Hours are dropped, so 3601000 ms shows
    // just its last second, and the sign is dropped as well, so -1500 reads like 1500.
    const std::pair<int, const char*> cases[] = {{65250, "01:05.250"},
                                                 {0, "00:00.000"},
                                                 {3600000 + 1000, "00:01.000"},
                                                 {59999, "00:59.999"},
                                                 {-1500, "00:01.500"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(UIUtility::GetTimeStringMS(ms), text) << ms;
}

TEST_F(UIUtilityTest, AgoTexts) {
    // The singular terms do not all cover the same kind of range. Exactly 60 s is "a minute", but
    // 90 s uses the counted text with 1. For months and years the singular also covers inexact
    // values: 45 days is still a month and 400 days still a year. Counts are cut to whole units,
    // so 7300 s is 2 hours.
    const std::pair<double, const char*> cases[] = {
        {30, "en:FewSecondsAgo"},       {60, "en:AMinutesAgo"},       {90, "FewMinutesAgo 1"},
        {600, "FewMinutesAgo 10"},      {3600, "en:AnHourAgo"},       {7300, "FewHoursAgo 2"},
        {86400, "en:ADayAgo"},          {3 * 86400, "FewDaysAgo 3"},  {45 * 86400, "en:AMonthAgo"},
        {100 * 86400, "FewMonthAgo 3"}, {400 * 86400, "en:AYearAgo"}, {730 * 86400, "FewYearsAgo 2"},
    };
    for (const auto& [s, text] : cases)
        EXPECT_EQ(UIUtility::GetTimeStringAgo(s), text) << s;
}

TEST_F(UIUtilityTest, TimeChecksAgainstTheServerClock) {
    // With one time, -1 means that the clock has reached it and 0 that it is still ahead; a text
    // that cannot be read gives 999. The two strings below lie on either side of the fixture's
    // clock.
    const DateTime now = clock.now;
    EXPECT_EQ(UIUtility::CheckTimeNow(now), -1) << "the time has come";
    EXPECT_EQ(UIUtility::CheckTimeNow(now.AddTicks(1)), 0);
    EXPECT_EQ(UIUtility::CheckTimeNow(std::string_view("2026-01-01 11:59:59")), -1);
    EXPECT_EQ(UIUtility::CheckTimeNow(std::string_view("2026-01-01T12:00:01")), 0);
    EXPECT_EQ(UIUtility::CheckTimeNow(std::string_view("not a date")), 999);
    // With a start and an end, the codes mean something else: -1 is before the start, 0 inside the
    // range and 1 after the end. Both ends belong to the range, as the call with now for both
    // shows.
    EXPECT_EQ(UIUtility::CheckTimeNow(now.AddTicks(1), now.AddTicks(5)), -1);
    EXPECT_EQ(UIUtility::CheckTimeNow(now.AddTicks(-5), now.AddTicks(-1)), 1);
    EXPECT_EQ(UIUtility::CheckTimeNow(now, now), 0);
    // CheckTime takes the moment to test as an argument and reports an unreadable start or end,
    // such as month 13 or an empty text, as -2 instead of 999.
    EXPECT_EQ(UIUtility::CheckTime("2026-01-01", "2026-01-02", now), 0);
    EXPECT_EQ(UIUtility::CheckTime("2026-01-01", "2026-13-02", now), -2);
    EXPECT_EQ(UIUtility::CheckTime("", "2026-01-02", now), -2);

    const DateTime start = now.AddTicks(-95 * TimeSpan::TicksPerMinute);  // 95 minutes ago
    // The result is 1 once the minutes elapsed in the current interval reach the duration. The
    // last row is the boundary: 95 % 100 = 95, which just meets a duration of 95.
    const struct {
        int interval, duration, expected;
    } intervals[] = {
        {60, 30, 1},  // 95 % 60 = 35 >= 30
        {60, 40, 0},  // 35 < 40
        {30, 30, 0},  // the duration is not below the interval
        {0, -1, 0},   // no interval
        {100, 95, 1},
    };
    for (const auto& c : intervals)
        EXPECT_EQ(UIUtility::CheckIntervalTimeMin(start, c.interval, c.duration), c.expected)
            << c.interval << "/" << c.duration;
    EXPECT_EQ(UIUtility::CheckIntervalTimeMin(now, 60, 30), -1) << "not yet after the start";
    EXPECT_EQ(UIUtility::CheckIntervalTimeMin(std::string_view("garbage"), 60, 30), 999);
}

TEST_F(UIUtilityTest, DateTextsAreReadStrictly) {
    // A date may stand alone, but a time needs its seconds. Dashes or slashes both work as long as
    // they are not mixed, and 'T' may replace the space. Days are checked against the calendar, so
    // 29 February passes in 2024 and fails in 2025. Single-digit months, hour 24 and a trailing
    // 'Z' are refused.
    const std::pair<const char*, bool> cases[] = {
        {"2026-02-28 23:59:59", true},
        {"2024-02-29", true},
        {"2026/03/01 00:00:00", true},
        {"2026-03-01T10:20:30.5", true},
        {"2025-02-29", false},
        {"2026-3-1", false},
        {"2026-03-01 24:00:00", false},
        {"2026-03-01 10:20", false},
        {"2026-03-01 10:20:30Z", false},
        {"2026-03/01", false},
        {"", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(UIUtility::ParseDate(text).has_value(), ok) << text;
    // The digits after the dot are a fraction of a second, not a count of milliseconds: ".5" is
    // 500 ms.
    EXPECT_EQ(UIUtility::ParseDate("2026-03-01T10:20:30.5")->Millisecond(), 500);
}

TEST_F(UIUtilityTest, ListEntriesAreClonedFromATemplate) {
    engine::GameObject* list = ui::build::Child(*camera, "List");
    // The template sits away from the origin so that a copy at zero shows that its position was
    // reset and not carried over.
    engine::GameObject* row = ui::build::Child(*list, "Row", {30, 40, 0});
    row->AddComponent<ui::UILabel>()->text("row");
    auto* copy = UIUtility::CreateObject<ui::UILabel>(row, list->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetGameObject(), row);
    EXPECT_EQ(copy->text(), "row");
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), engine::Vector3::Zero());
    EXPECT_EQ(copy->GetTransform()->Parent(), list->GetTransform());
    // Counted after the first successful copy. Asking for a component that the template lacks must
    // return null and leave the parent with the same number of children.
    const int before = list->GetTransform()->ChildCount();
    EXPECT_EQ(UIUtility::CreateObject<ui::UISprite>(row, list->GetTransform()), nullptr);
    EXPECT_EQ(list->GetTransform()->ChildCount(), before) << "no stray copy";
    EXPECT_EQ(UIUtility::CreateObject<ui::UILabel>(nullptr, list->GetTransform()), nullptr);
}

TEST_F(UIUtilityTest, ShortNumbersAndSortKeys) {
    UseCulture("en");
    const std::pair<std::int64_t, const char*> cases[] = {
        {999, "999"}, {1500, "1.5K"}, {1234567, "1.23M"}, {2500000000, "2.5B"}, {1000000, "1M"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(UIUtility::NumToString(n), text) << n;
    // The second argument limits the number of digits: 123456 does not fit in three and is capped
    // at 999, while 1234 fits in five. The third switches the group separator on or off for a
    // number that fits.
    EXPECT_EQ(UIUtility::NumToString(123456, 3, true), "999");
    EXPECT_EQ(UIUtility::NumToString(1234, 5, true), "1,234");
    EXPECT_EQ(UIUtility::NumToString(1234, 5, false), "1234");
    // Padding to ten digits makes text order agree with number order. The reversed key is
    // 9999999999 - 42 = 9999999957, so larger numbers get smaller keys and sort first.
    EXPECT_EQ(UIUtility::GetSortName(42, false), "0000000042");
    EXPECT_EQ(UIUtility::GetSortName(42, true), "9999999957");
}

TEST_F(UIUtilityTest, NumbersInUnitsUseTheKitsTextsAndFloorOnlyScaledValues) {
    UseCulture("en");
    // The kit's texts are shared static state. They are cleared before the test fills in its own
    // and again at the end, so that none reach another test.
    ui::Localization::Clear();
    ui::Localization::Set("Number", "{0:N0}");
    ui::Localization::Set("NumberK", "{0}K");
    ui::Localization::Set("NumberM", "{0}M");
    ui::Localization::Set("NumberM_BelowDecimalPoint", "{0:0.0}M");
    ui::Localization::Set("NumberB", "{0}B");
    ui::Localization::Set("NumberB_BelowDecimalPoint", "{0:0.0}B");
    struct Case {
        float number;
        bool floorUnderPoint, below;
        const char* text;
    };
    // The value is divided by its unit first, then floored if asked, and formatted last:
    // 3500000000 becomes 3.5, then 3, and the decimal-point text shows "3.0B". Without flooring,
    // the format rounds, so 2.56 million becomes "2.6M".
    const Case cases[] = {
        {9999, false, false, "9,999"},     // below 1e4: as it is
        {9999.5f, true, false, "10,000"},  // "Number" is never floored, only rounded by its format
        {10000, false, false, "10K"},      // from 1e4 in thousands
        {12500, false, false, "12.5K"},      {12500, true, false, "12K"},
        {12500, true, true, "12K"},  // thousands have no decimal-point form
        {2500000, false, false, "2.5M"},     {2500000, true, false, "2M"},
        {2560000, false, true, "2.6M"},      {3000000000.0f, false, false, "3B"},
        {3500000000.0f, true, true, "3.0B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIUtility::NumberToString(c.number, c.floorUnderPoint, c.below), c.text) << c.number;
    EXPECT_EQ(UIUtility::NumberToString(std::int64_t{15000}), "15K");

    // Without the kit's texts the key stands for its text; a broken format is shown as it stands.
    ui::Localization::Clear();
    EXPECT_EQ(UIUtility::NumberToString(std::int64_t{15000}), "NumberK");
    ui::Localization::Set("NumberK", "{0");
    EXPECT_EQ(UIUtility::NumberToString(std::int64_t{15000}), "{0");
    ui::Localization::Clear();
}

}  // namespace
}  // namespace client

namespace client {
namespace {

class UIPositionTest : public ::testing::Test, public test::PopupFixture {};

TEST_F(UIPositionTest, AWorldPointLandsOnTheUIThroughTheMainCamera) {
    engine::GameObject* eye = engine::GameObject::Create("Main Camera");
    // The position helpers take no camera argument, so the test supplies one that carries the main
    // camera's tag.
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    // From z = -10 the origin lies straight ahead, so it maps to the viewport's middle, 0.5 by
    // 0.5. A point at z = -20 is behind the camera, and the helper returns false for it.
    eye->GetTransform()->SetPosition({0, 0, -10});
    engine::Vector3 viewport;
    EXPECT_TRUE(UIUtility::GetPosViewportPoint({0, 0, 0}, viewport));
    EXPECT_NEAR(viewport.x, 0.5f, 1e-4);
    EXPECT_NEAR(viewport.y, 0.5f, 1e-4);
    EXPECT_FALSE(UIUtility::GetPosViewportPoint({0, 0, -20}, viewport)) << "behind the camera";
    const engine::Vector3 ui = UIUtility::Get3DPostoWorldPoint({0, 0, 0});
    EXPECT_NEAR(ui.x, 0, 0.01);
    EXPECT_NEAR(ui.y, 0, 0.01);
    EXPECT_EQ(ui.z, 0);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

class UIUtilityRoutineTest : public ::testing::Test, public test::PopupFixture {
protected:
    // The expected "1,000" needs English grouping. The chosen culture outlives the test object,
    // which is why TearDown resets it.
    void SetUp() override { UIUtility::CultureInfo(*Culture::FromLanguageCode("en")); }
    void TearDown() override { UIUtility::ResetCulture(); }
    ui::UILabel* NewLabel() { return engine::GameObject::Create("Score")->AddComponent<ui::UILabel>(); }
};

TEST_F(UIUtilityRoutineTest, LabelAnimCountsAfterItsStartAndEndsOnTheLastValue) {
    ui::UILabel* label = NewLabel();
    label->text("-");
    int done = 0;
    // Counting runs from 0.5 s to 1.5 s. After four frames 0.4 s have passed and the label still
    // shows the start value; after ten it is 1.0 s, halfway, so about 500 is expected. The limits
    // of 300 and 700 leave room for frame timing.
    label->StartCoroutine(UIUtility::LabelAnim(label, 0.5f, 1.5f, 0, 1000, true, [&] { ++done; }));
    EXPECT_EQ(label->text(), "0") << "shown at once";
    driver.StepFrames(4, 0.1f);
    EXPECT_EQ(label->text(), "0") << "still waiting for its start";
    driver.StepFrames(6, 0.1f);
    // stoi stops at a group separator, so this reading is right only for a value below 1000, as it
    // is midway.
    const int mid = std::stoi(label->text());
    EXPECT_GT(mid, 300);
    EXPECT_LT(mid, 700);
    EXPECT_EQ(done, 0);
    driver.StepFrames(10, 0.1f);
    EXPECT_EQ(label->text(), "1,000");
    EXPECT_EQ(done, 1);

    // Without setFirstTime the old text stays until counting starts; without a label the callback
    // runs at once.
    label->text("-");
    label->StartCoroutine(UIUtility::LabelAnim(label, 0.5f, 1.5f, 0, 1000, false, {}));
    EXPECT_EQ(label->text(), "-");
    // No frame is stepped between this call and the check, so the callback must run while the
    // coroutine is being started.
    label->StartCoroutine(UIUtility::LabelAnim(nullptr, 0.5f, 1.5f, 0, 1000, true, [&] { ++done; }));
    EXPECT_EQ(done, 2);
}

TEST_F(UIUtilityRoutineTest, ScoreLabelCountsOverTheClipRoundingHalvesToEvenAndPosesTheClipAlongside) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "plain");
        ui::UILabel* label = NewLabel();
        engine::GameObject* model = engine::GameObject::Create("Model");
        auto* anim = model->AddComponent<engine::Animation>();
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = "count";
        clip->length = 1;
        clip->loop = loop;
        // The pose writes the clip time into x, so the model's position reveals which moment of
        // the clip was last shown.
        clip->pose = [](engine::GameObject& go, float t) { go.GetTransform()->SetLocalPosition({t, 0, 0}); };
        anim->AddClip(clip, "count");
        int done = 0;
        std::vector<std::string> shown;
        std::vector<float> posed;
        label->StartCoroutine(UIUtility::ScoreLabelCoroutine(anim, "count", label, 0, 6, [&] { ++done; }));
        for (int frame = 0; frame < 12; ++frame) {
            // The text is read before each step and kept only when it changed, so the list holds
            // the distinct values in order. Twelve frames of 0.25 s cover 3 s, well past the 1 s
            // clip, and would expose a second run or a second callback.
            if (shown.empty() || shown.back() != label->text()) shown.push_back(label->text());
            posed.push_back(model->GetTransform()->LocalPosition().x);
            driver.Step(0.25f);
        }
        // 0, 1.5, 3, 4.5 of the way, then the end: the halves go to the even neighbour.
        EXPECT_EQ(shown, (std::vector<std::string>{"0", "2", "3", "4", "6"}));
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(std::find(posed.begin(), posed.end(), 0.5f) != posed.end()) << "posed mid-way";
        // At the end, time 1 of a looping clip wraps round to 0, while a plain clip stays on its
        // last pose.
        EXPECT_FLOAT_EQ(model->GetTransform()->LocalPosition().x, loop ? 0.0f : 1.0f);
    }
}

TEST_F(UIUtilityRoutineTest, MoveSlotPosChangeSwapsTheTwoExactlyAfterMovingThemTowardsEachOther) {
    ui::UILabel* host = NewLabel();
    engine::GameObject* a = engine::GameObject::Create("A");
    engine::GameObject* b = engine::GameObject::Create("B");
    a->GetTransform()->SetLocalPosition({0, 0, 0});
    b->GetTransform()->SetLocalPosition({100, 30, 0});
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> calls;
    host->StartCoroutine(UIUtility::MoveSlotPosChange(
        a, b, 0.2f, 1.0f, [&](engine::GameObject* x, engine::GameObject* y) { calls.emplace_back(x, y); }));
    // Two frames of 0.1 s use up the 0.2 s delay, and neither object has moved yet.
    driver.StepFrames(2, 0.1f);
    EXPECT_EQ(a->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0)) << "the delay first";
    driver.StepFrames(6, 0.1f);
    const engine::Vector3 midA = a->GetTransform()->LocalPosition();
    const engine::Vector3 midB = b->GetTransform()->LocalPosition();
    EXPECT_GT(midA.x, 10);
    EXPECT_LT(midA.x, 90);
    // Both cover the same share of the way at any moment, so their x values add up to 100: with A
    // at 60, B is at 40.
    EXPECT_NEAR(midA.x + midB.x, 100, 1e-3f) << "they move towards each other at one pace";
    EXPECT_TRUE(calls.empty());
    driver.StepFrames(10, 0.1f);
    // These compare exactly, not within a tolerance: the final positions must be the original ones
    // exchanged, with no remainder from interpolation.
    EXPECT_EQ(a->GetTransform()->LocalPosition(), engine::Vector3(100, 30, 0));
    EXPECT_EQ(b->GetTransform()->LocalPosition(), engine::Vector3(0, 0, 0));
    ASSERT_EQ(calls.size(), 1U);
    // The callback receives the objects in the order they were passed in, not in the order of
    // their new places.
    EXPECT_EQ(calls[0].first, a);
    EXPECT_EQ(calls[0].second, b);
}

}  // namespace
}  // namespace client
