/*
 * Turns numbers, durations, dates and world positions into what the interface shows, and animates
 * labels and slots. Number text goes through one chosen culture, which is kept in the current
 * client's slot, filled on first use from the localization language and passed on to Utility
 * whenever it changes. Durations are split into units and handed to localized texts. Date checks
 * parse strict text, compare ticks with the server clock or a given time, and report the outcome
 * as small integer codes. The animations are coroutines that hold engine references and look their
 * objects up again after a wait, since these may be gone by then.
 */
#include "client/foundation/ui/UIUtility.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/CompositeFormat.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/PrefabManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ColorUtility.h"
#include "platform/engine/Time.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/ui/Localization.h"

namespace client {
namespace {

// The culture the current client's player chose; none: the default.
struct ChosenCultureSlot {
    std::optional<Culture> Value;
};

// Hands out the slot's own optional by reference, so the getter, setter and reset below all work
// on the same value.
std::optional<Culture>& ChosenCulture() {
    return CurrentSlot<ChosenCultureSlot>().Value;
}

// A value that cannot be formatted gives an empty text instead of an error.
std::string FormatIn(const Culture& culture, const FormatArg& value, std::string_view format) {
    return CompositeFormat::FormatValue(culture, value, format).value_or("");
}

template <class F>
std::string FloatText(F value, std::string_view strType) {
    // NaN and the infinities are shown as zero.
    if (!std::isfinite(value)) value = 0;
    return FormatIn(UIUtility::CultureInfo(), FormatArg(value), strType);
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The value must fit an int, since the cast
// is undefined beyond that range.
int Whole(double v) {
    return static_cast<int>(std::trunc(v));
}

engine::DateTime ServerNow() {
    return ClientSeams::ServerTime().ServerTime();
}

// Reads exactly `n` digits.
bool Digits(std::string_view& s, std::size_t n, int& out) {
    if (s.size() < n) return false;
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    // The view advances only once all digits have passed. A failed read leaves the text in place,
    // though out may already hold part of a number.
    s.remove_prefix(n);
    return true;
}

// Consumes the character only on a match, so a caller can try alternatives in turn, as ParseDate
// does with the space and the T.
bool Take(std::string_view& s, char c) {
    if (s.empty() || s[0] != c) return false;
    s.remove_prefix(1);
    return true;
}

// The month must already be known to lie in 1 to 12, because it indexes the table. The leap rule
// makes 2024 and 2000 leap years but not 1900.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// ---- Culture and numbers.

const Culture& UIUtility::CultureInfo() {
    std::optional<Culture>& chosen = ChosenCulture();
    // The language is read only while nothing is chosen. A later language change therefore shows
    // up only after ResetCulture or an explicit choice. The returned reference points into the
    // slot, so it must not be kept across a reset.
    if (!chosen) {
        chosen = Culture::FromLanguageCode(localization::LocalizationManager::CurrentLanguageCode())
                     .value_or(Culture::Invariant());
        Utility::SetUICulture(*chosen);
    }
    return *chosen;
}

void UIUtility::CultureInfo(Culture culture) {
    // The slot takes its copy first, because the next line moves the parameter away.
    ChosenCulture() = culture;
    Utility::SetUICulture(std::move(culture));
}

void UIUtility::ResetCulture() {
    // Empties the choice, so the next call of CultureInfo derives it from the language again.
    // Until then Utility works with the invariant culture.
    ChosenCulture().reset();
    Utility::SetUICulture(Culture::Invariant());
}

std::string UIUtility::GetNumberChange(int value) {
    return FormatIn(CultureInfo(), FormatArg(value), "n0");
}
std::string UIUtility::GetNumberChange(std::int64_t value) {
    return FormatIn(CultureInfo(), FormatArg(value), "n0");
}
std::string UIUtility::GetNumberChange(float value) {
    return FloatText(value, "");
}
std::string UIUtility::GetNumberChange(double value) {
    return FloatText(value, "");
}
std::string UIUtility::GetNumberChange(float value, std::string_view strType) {
    return FloatText(value, strType);
}
std::string UIUtility::GetNumberChange(double value, std::string_view strType) {
    return FloatText(value, strType);
}

std::string UIUtility::GetRankString(int number) {
    // Zero and negative numbers have no rank and come back without a suffix.
    if (number <= 0) return std::to_string(number);
    const char* suffix = "th";
    const int lastTwo = number % 100;
    // Numbers ending in 11, 12 or 13 keep "th" whatever their last digit: 111 gives "111th", while
    // 121 has 21 as its last two digits and gives "121st".
    if (lastTwo < 11 || lastTwo > 13) {
        switch (number % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(number) + suffix;
}

engine::Color UIUtility::HexColor(std::string_view hexCode) {
    // A code that does not parse gives white.
    return engine::ColorUtility::TryParseHtmlString(hexCode).value_or(engine::Color::White());
}

// ---- Durations.

std::string UIUtility::GetTimeString(engine::TimeSpan span, bool isDayCheck) {
    // Shows the largest unit that is not zero and the one right below it, and drops the rest. One
    // day and 59 minutes has zero hours, so it reads as one day only.
    const int days = span.Days(), hours = span.Hours(), minutes = span.Minutes(), seconds = span.Seconds();
    if (days > 0) {
        // With isDayCheck only the day count is shown, and a single day has a text of its own
        // without a number.
        if (isDayCheck)
            return days < 2 ? LocalizeUtility::Localize("PublicTime1Day")
                            : LocalizeUtility::LocalizeFormat("PublicTimeDays", days);
        return hours > 0 ? LocalizeUtility::LocalizeFormat("PublicTimeDH", days, hours)
                         : LocalizeUtility::LocalizeFormat("PublicTimeD", days);
    }
    if (hours > 0)
        return minutes > 0 ? LocalizeUtility::LocalizeFormat("PublicTimeHM", hours, minutes)
                           : LocalizeUtility::LocalizeFormat("PublicTimeH", hours);
    if (minutes > 0)
        return seconds > 0 ? LocalizeUtility::LocalizeFormat("PublicTimeMS", minutes, seconds)
                           : LocalizeUtility::LocalizeFormat("PublicTimeM", minutes);
    return LocalizeUtility::LocalizeFormat("PublicTimeS", seconds);
}

std::string UIUtility::GetTimeString(double totalSeconds, bool isDayCheck) {
    const double days = totalSeconds / 86400;
    if (days >= 1) {
        if (isDayCheck)
            return days == 1 ? LocalizeUtility::Localize("PublicTime1Day")
                             : LocalizeUtility::LocalizeFormat("PublicTimeDays", Whole(days));
        const int d = Whole(days);
        // The whole days are taken off before the hours are counted: 90000 seconds is 1 day with
        // 3600 seconds left, so 1 hour. Hours and minutes below are split the same way.
        const int h = Whole((totalSeconds - d * 86400.0) / 3600);
        return h <= 0 ? LocalizeUtility::LocalizeFormat("PublicTimeD", d)
                      : LocalizeUtility::LocalizeFormat("PublicTimeDH", d, h);
    }
    if (totalSeconds / 3600 >= 1) {
        const int h = Whole(totalSeconds / 3600);
        const int m = Whole((totalSeconds - h * 3600.0) / 60);
        return m <= 0 ? LocalizeUtility::LocalizeFormat("PublicTimeH", h)
                      : LocalizeUtility::LocalizeFormat("PublicTimeHM", h, m);
    }
    if (totalSeconds / 60 >= 1) {
        const int m = Whole(totalSeconds / 60);
        const int s = Whole(totalSeconds - m * 60.0);
        return s <= 0 ? LocalizeUtility::LocalizeFormat("PublicTimeM", m)
                      : LocalizeUtility::LocalizeFormat("PublicTimeMS", m, s);
    }
    return LocalizeUtility::LocalizeFormat("PublicTimeS", Whole(totalSeconds));
}

std::string UIUtility::GetTimeStringMS(int ms) {
    // "mm\:ss\.fff": the minutes wrap at the hour; the sign is not shown.
    const std::int64_t ticks = static_cast<std::int64_t>(ms) * engine::TimeSpan::TicksPerMillisecond;
    // Example: 3723004 ms is 1 h 2 min 3.004 s. The Minutes part is 2, as the hour is not counted
    // in it, and the text is "02:03.004".
    const engine::TimeSpan span(ticks);
    const int minutes = std::abs(span.Minutes());
    const int seconds = std::abs(span.Seconds());
    const int millis = static_cast<int>(std::llabs(ticks / engine::TimeSpan::TicksPerMillisecond % 1000));
    return Utility::SafeStringFormat("{0:00}:{1:00}.{2:000}", minutes, seconds, millis);
}

std::string UIUtility::GetTimeStringAgo(double totalSeconds) {
    const double days = totalSeconds / 86400;
    if (days >= 1) {
        if (days < 2) return LocalizeUtility::Localize("ADayAgo");
        if (days < 30) return LocalizeUtility::LocalizeFormat("FewDaysAgo", Whole(days));
        // A month counts as 30 days here and a year as 12 such months, so the year text starts at
        // day 360. 800 days make 26 months, which is shown as 2 years.
        const int months = Whole(days / 30);
        if (months < 2) return LocalizeUtility::Localize("AMonthAgo");
        if (months < 12) return LocalizeUtility::LocalizeFormat("FewMonthAgo", months);
        if (months > 23) return LocalizeUtility::LocalizeFormat("FewYearsAgo", months / 12);
        return LocalizeUtility::Localize("AYearAgo");
    }
    const double hours = totalSeconds / 3600;
    if (hours >= 1)
        return hours < 2 ? LocalizeUtility::Localize("AnHourAgo")
                         : LocalizeUtility::LocalizeFormat("FewHoursAgo", Whole(hours));
    const double minutes = totalSeconds / 60;
    if (minutes >= 1)
        return minutes == 1 ? LocalizeUtility::Localize("AMinutesAgo")
                            : LocalizeUtility::LocalizeFormat("FewMinutesAgo", Whole(minutes));
    return LocalizeUtility::Localize("FewSecondsAgo");
}

// ---- Server-clock checks.

std::optional<engine::DateTime> UIUtility::ParseDate(std::string_view s) {
    // Accepts a date alone or a date with a full time to the second, optionally with a fraction.
    // The whole text must match; there is no trimming and no partial result.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(s, 4, year)) return std::nullopt;
    // The first separator found must also be the second, so "2024-01/02" is rejected.
    const char sep = s.empty() ? '\0' : s[0];
    if (sep != '-' && sep != '/') return std::nullopt;
    s.remove_prefix(1);
    if (!Digits(s, 2, month) || !Take(s, sep) || !Digits(s, 2, day)) return std::nullopt;
    std::int64_t fraction = 0;
    if (!s.empty()) {
        if (!Take(s, ' ') && !Take(s, 'T')) return std::nullopt;
        if (!Digits(s, 2, hour) || !Take(s, ':') || !Digits(s, 2, minute) || !Take(s, ':') ||
            !Digits(s, 2, second))
            return std::nullopt;
        if (Take(s, '.')) {
            // Up to seven digits, in ticks.
            int digits = 0;
            while (!s.empty() && s[0] >= '0' && s[0] <= '9' && digits < 7) {
                fraction = fraction * 10 + (s[0] - '0');
                s.remove_prefix(1);
                ++digits;
            }
            if (digits == 0) return std::nullopt;
            // Pads the fraction to seven places, which makes it a tick count: ".5" becomes 5000000
            // ticks, half a second. An eighth digit stays unread and fails the check for leftover
            // text below.
            for (; digits < 7; ++digits)
                fraction *= 10;
        }
        if (!s.empty()) return std::nullopt;
    }
    // The month is checked before DaysInMonth is called, and the short-circuit keeps a bad month
    // from indexing outside its table.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    return engine::DateTime(year, month, day, hour, minute, second).AddTicks(fraction);
}

// Gives -1 once the end is reached, the exact moment included, and 0 while it is still ahead.
int UIUtility::CheckTimeNow(engine::DateTime endTime) {
    return endTime.Ticks() <= ServerNow().Ticks() ? -1 : 0;
}

int UIUtility::CheckTimeNow(std::string_view szEndtime) {
    const std::optional<engine::DateTime> end = ParseDate(szEndtime);
    // 999 marks a text that ParseDate rejects, well apart from the regular results.
    return end ? CheckTimeNow(*end) : 999;
}

int UIUtility::CheckTimeNow(engine::DateTime start, engine::DateTime end) {
    return CheckTime(start, end, ServerNow());
}

int UIUtility::CheckTime(engine::DateTime start, engine::DateTime end, engine::DateTime time) {
    // Both ends belong to the period: the result is -1 before it, 0 within it and 1 after it.
    if (time.Ticks() < start.Ticks()) return -1;
    if (time.Ticks() > end.Ticks()) return 1;
    return 0;
}

int UIUtility::CheckTime(std::string_view start, std::string_view end, engine::DateTime time) {
    const std::optional<engine::DateTime> s = ParseDate(start);
    const std::optional<engine::DateTime> e = ParseDate(end);
    // One unreadable date is enough for -2, which the comparison itself does not return.
    return s && e ? CheckTime(*s, *e, time) : -2;
}

int UIUtility::CheckIntervalTimeMin(engine::DateTime statTime, int interval, int duration) {
    const engine::DateTime now = ServerNow();
    // The starting instant itself still counts as not started.
    if (now.Ticks() <= statTime.Ticks()) return -1;
    // A duration that fills the whole interval leaves no gap, so the answer is 0 without looking
    // at the minutes.
    if (duration >= interval) return 0;
    // Only a negative duration gets here with an interval of 0; no minute can count then.
    if (interval == 0) return 0;
    const double minutes =
        static_cast<double>(now.Ticks() - statTime.Ticks()) / engine::TimeSpan::TicksPerMinute;
    // Finds the minutes into the current interval, rounded to whole ones. With interval 60 and
    // duration 10, 125.4 minutes after the start leaves 5.4, rounded to 5, which gives 0; after
    // 130 minutes it is 10, which gives 1. Rounding lets the change happen half a minute early, at
    // 9.5.
    return std::round(std::fmod(minutes, interval)) >= duration ? 1 : 0;
}

int UIUtility::CheckIntervalTimeMin(std::string_view szStartTime, int interval, int duration) {
    const std::optional<engine::DateTime> start = ParseDate(szStartTime);
    return start ? CheckIntervalTimeMin(*start, interval, duration) : 999;
}

// ---- Positions.

bool UIUtility::GetPosViewportPoint(engine::Vector3 worldPos, engine::Vector3& screenPos) {
    const engine::Camera* main = engine::Camera::main();
    // Without a main camera screenPos is left as the caller passed it.
    if (!main) return false;
    screenPos = main->WorldToViewportPoint(worldPos);
    // Viewport coordinates run from 0 to 1 across the view, the edges not counting as inside. A
    // positive z means the point lies in front of the camera.
    return screenPos.x > 0 && screenPos.x < 1 && screenPos.y > 0 && screenPos.y < 1 && screenPos.z > 0;
}

engine::Vector3 UIUtility::Get3DPostoWorldPoint(engine::Vector3 worldPos) {
    engine::Vector3 uiPos, screenPos;
    Get3DPostoWorldPoint(worldPos, uiPos, screenPos);
    return uiPos;
}

bool UIUtility::Get3DPostoWorldPoint(engine::Vector3 worldPos, engine::Vector3& uiPos,
                                     engine::Vector3& screenPos) {
    const bool inside = GetPosViewportPoint(worldPos, screenPos);
    const ui::UICamera* ui2d = PrefabManager::UICamera();
    if (!ui2d) {
        // Without a UI camera the position falls back to the origin, but the result still tells
        // whether the point is in view.
        uiPos = {};
        return inside;
    }
    const engine::DeviceFacts& d = engine::Application::Device();
    // Scales viewport fractions to pixels, so 0.5 on a screen 1920 wide becomes 960. This also
    // runs for points outside the view; only the return value tells them apart.
    uiPos = ui2d->ScreenToWorldPoint(
        {screenPos.x * static_cast<float>(d.screenWidth), screenPos.y * static_cast<float>(d.screenHeight)});
    // Flattens the point onto the interface plane, dropping the depth the camera gave it.
    uiPos.z = 0;
    return inside;
}

// ---- Number units and sort keys.

std::string UIUtility::NumberToString(std::int64_t number) {
    return NumberToString(static_cast<float>(number), false, false);
}

std::string UIUtility::NumberToString(float number, bool floorUnderPoint, bool bBelowDecimalPoint) {
    float value = number;
    std::string_view key = "Number";
    // Thousands are used only from 10000 on, although the divisor is 1000: 9999 stays whole and
    // 12500 becomes 12.5. The thousands text has no separate decimal variant, and negative numbers
    // are never scaled.
    if (number >= 1e9f) {
        value = number / 1e9f;
        key = bBelowDecimalPoint ? "NumberB_BelowDecimalPoint" : "NumberB";
    } else if (number >= 1e6f) {
        value = number / 1e6f;
        key = bBelowDecimalPoint ? "NumberM_BelowDecimalPoint" : "NumberM";
    } else if (number >= 1e4f) {
        value = number / 1e3f;
        key = "NumberK";
    }
    // Flooring applies to scaled values only, so 12500 becomes 12 while an unscaled number keeps
    // its fraction.
    if (floorUnderPoint && key != "Number") value = std::floor(value);
    const std::string format = ui::Localization::Get(key);
    const FormatArg args[] = {FormatArg(value)};
    // A text that is no valid format is shown as it stands.
    return CompositeFormat::Format(CultureInfo(), format, args).value_or(format);
}

std::string UIUtility::NumToString(std::int64_t num) {
    if (num < 1000) return FormatIn(CultureInfo(), FormatArg(num), "n0");
    const auto scaled = [](double v, const char* unit) {
        // Example: 1234567 becomes 1.234567, then 123 hundredths, and reads "1.23M".
        const double rounded = std::round(v * 100) / 100;  // two places, half away from zero
        return FormatIn(UIUtility::CultureInfo(), FormatArg(rounded), "#.##") + unit;
    };
    const double n = static_cast<double>(num);
    if (num > 999999999) return scaled(n / 1e9, "B");
    if (num > 999999) return scaled(n / 1e6, "M");
    return scaled(n / 1e3, "K");
}

std::string UIUtility::NumToString(std::int64_t num, int max_digit, bool use_comma) {
    // Builds the first number with too many digits, so three digits give 1000 and a limit of 999.
    // The loop stops before the multiplication could overflow, which holds the limit at 18 digits
    // however large max_digit is.
    std::int64_t cap = 1;
    for (int i = 0; i < max_digit && cap <= INT64_MAX / 10; ++i)
        cap *= 10;
    const std::int64_t value = std::min(num, cap - 1);
    return use_comma ? FormatIn(CultureInfo(), FormatArg(value), "n0") : std::to_string(value);
}

std::string UIUtility::GetSortName(int index, bool inverse) {
    // Padding to ten digits makes text order match number order for indexes from zero up: 7 gives
    // "0000000007". The inverse key for 7 is "9999999992", so higher indexes sort first. The
    // invariant culture keeps the keys independent of the player's language.
    const std::int64_t key = inverse ? 9999999999LL - index : index;
    return FormatIn(Culture::Invariant(), FormatArg(key), "0000000000");
}

// ---- Counting and swapping animations.

engine::Routine UIUtility::LabelAnim(engine::Ref<ui::UILabel> label, float startTime, float endTime,
                                     std::int64_t startValue, std::int64_t endValue, bool setFirstTime,
                                     std::function<void()> callback) {
    // The lambda refers to the coroutine's own copy of the label, which lives as long as the
    // coroutine. If the label disappears midway, the count runs on silently and the callback still
    // comes.
    const auto show = [&label](double value) {
        if (ui::UILabel* target = label.Get()) target->text(FormatIn(CultureInfo(), FormatArg(value), "n0"));
    };
    // With no label there is nothing to wait for, so the callback runs at once and a caller
    // waiting on it is not left hanging.
    if (!label.Get()) {
        if (callback) callback();
        co_return;
    }
    if (setFirstTime) show(static_cast<double>(startValue));
    co_await engine::WaitForSeconds(startTime);
    // Both times are measured from the call: a start of 0.5 and an end of 2 wait half a second,
    // then count for 1.5 seconds.
    const float duration = endTime - startTime;
    const double span = static_cast<double>(endValue) - static_cast<double>(startValue);
    // A duration of zero or less skips the loop, so the division inside never sees it.
    for (float elapsed = 0; elapsed < duration; elapsed += engine::Time::DeltaTime()) {
        show(static_cast<double>(startValue) + span * (elapsed / duration));
        co_await engine::NextFrame();
    }
    // The loop ends before the fraction reaches 1, so the exact final value is set here.
    show(static_cast<double>(endValue));
    if (callback) callback();
}

engine::Routine UIUtility::ScoreLabelCoroutine(engine::Ref<engine::Animation> animation, std::string clipName,
                                               engine::Ref<ui::UILabel> label, std::int64_t startScore,
                                               std::int64_t endScore, std::function<void()> onComplete) {
    const auto show = [&label](double value) {
        if (ui::UILabel* target = label.Get())
            target->text(std::to_string(static_cast<std::int64_t>(std::nearbyint(value))));
    };
    // Length stays 0 without an animation, which skips the loop and goes straight to the final
    // score.
    float length = 0;
    bool loop = false;
    if (engine::Animation* anim = animation.Get()) {
        (void)anim->Play(clipName);
        length = anim->ClipLength(clipName);
        if (const engine::AnimationState* state = anim->GetState(clipName)) loop = state->Clip()->loop;
    }
    // A looping clip is posed at its start again where a plain one holds its end.
    const auto pose = [&](float fraction) {
        // The fraction becomes a time in the clip, so 0.25 of a 2 second clip is posed at 0.5
        // seconds.
        if (engine::Animation* anim = animation.Get())
            (void)anim->SampleAt(clipName, (loop && fraction >= 1 ? 0 : fraction) * length);
    };
    const double span = static_cast<double>(endScore) - static_cast<double>(startScore);
    // Unscaled time keeps the count running while the game's time scale is zero.
    for (float elapsed = 0; elapsed < length; elapsed += engine::Time::UnscaledDeltaTime()) {
        const float fraction = elapsed / length;
        show(static_cast<double>(startScore) + span * fraction);
        // The pose is applied at the end of the frame, using the fraction computed before the
        // wait, so label and clip show the same moment.
        co_await engine::WaitForEndOfFrame();
        pose(fraction);
        co_await engine::NextFrame();
    }
    show(static_cast<double>(endScore));
    pose(1);
    if (onComplete) onComplete();
}

engine::Routine UIUtility::MoveSlotPosChange(
    engine::Ref<engine::GameObject> first, engine::Ref<engine::GameObject> second, float delay, float time,
    std::function<void(engine::GameObject*, engine::GameObject*)> callback) {
    co_await engine::WaitForSeconds(delay);
    // If either object is gone, the swap ends without calling back; callers cannot rely on the
    // callback for clean-up.
    if (!first.Get() || !second.Get()) co_return;
    // Positions are read after the delay, so movement during it is taken into account. They are
    // local, so the two trade places exactly only within the same parent space.
    const engine::Vector3 from = first->GetTransform()->LocalPosition();
    const engine::Vector3 to = second->GetTransform()->LocalPosition();
    for (float elapsed = 0; elapsed < time; elapsed += engine::Time::DeltaTime()) {
        if (!first.Get() || !second.Get()) co_return;
        const float t = elapsed / time;
        first->GetTransform()->SetLocalPosition(from + (to - from) * t);
        second->GetTransform()->SetLocalPosition(to + (from - to) * t);
        co_await engine::NextFrame();
    }
    if (!first.Get() || !second.Get()) co_return;
    // Sets the exact swapped positions, as the loop stops short of them. With a time of zero or
    // less this is the whole move.
    first->GetTransform()->SetLocalPosition(to);
    second->GetTransform()->SetLocalPosition(from);
    if (callback) callback(first.Get(), second.Get());
}

}  // namespace client
