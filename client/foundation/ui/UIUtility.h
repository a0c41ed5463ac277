#pragma once
// The screens' formatting toolbox: the UI culture, numbers with separators, ranks, colours from
// colour codes, durations and ages as localised phrases, checks of dates against the game server's
// clock, and list entries cloned from a template. Date texts are read strictly as
// "yyyy-MM-dd HH:mm:ss" (or "yyyy/MM/dd", a "T" between date and time, optional fractions of a
// second, or the date alone); anything else does not parse.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/foundation/Culture.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Color.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TimeSpan.h"
#include "platform/engine/World.h"
#include "platform/ui/UILabel.h"

namespace client {

class UIUtility {
public:
    // The UI culture: on first use, that of the localisation package's current language code
    // (the invariant culture for an unknown code), then kept; the formatters use it.
    static const Culture& CultureInfo();
    static void CultureInfo(Culture culture);
    // Forgets the chosen culture (tests).
    static void ResetCulture();

    static std::string GetNumberChange(int value);
    static std::string GetNumberChange(std::int64_t value);
    static std::string GetNumberChange(float value);
    static std::string GetNumberChange(double value);
    static std::string GetNumberChange(float value, std::string_view strType);
    static std::string GetNumberChange(double value, std::string_view strType);

    static std::string GetRankString(int number);
    // Opaque white when the text is no colour.
    static engine::Color HexColor(std::string_view hexCode);

    static std::string GetTimeString(engine::TimeSpan span, bool isDayCheck);
    static std::string GetTimeString(double totalSeconds, bool isDayCheck);
    static std::string GetTimeStringMS(int ms);
    static std::string GetTimeStringAgo(double totalSeconds);

    // Against the game server's current time.
    static int CheckTimeNow(engine::DateTime endTime);
    static int CheckTimeNow(std::string_view szEndtime);  // 999 when it does not parse
    static int CheckTimeNow(engine::DateTime start, engine::DateTime end);
    static int CheckTime(engine::DateTime start, engine::DateTime end, engine::DateTime time);
    static int CheckTime(std::string_view start, std::string_view end,
                         engine::DateTime time);  // -2: no parse
    static int CheckIntervalTimeMin(engine::DateTime statTime, int interval, int duration);
    static int CheckIntervalTimeMin(std::string_view szStartTime, int interval,
                                    int duration);  // 999: no parse
    static std::optional<engine::DateTime> ParseDate(std::string_view text);

    // The world position in the main camera's viewport; true when it is inside the view and in
    // front of the camera.
    static bool GetPosViewportPoint(engine::Vector3 worldPos, engine::Vector3& screenPos);
    // Where a world point appears on the 2D UI camera (z 0), going through the main camera's viewport.
    static engine::Vector3 Get3DPostoWorldPoint(engine::Vector3 worldPos);
    static bool Get3DPostoWorldPoint(engine::Vector3 worldPos, engine::Vector3& uiPos,
                                     engine::Vector3& screenPos);

    // A copy of `original` under `parent` at the local origin with scale 1, and its T; without a
    // T the copy is destroyed at once and the result is null.
    template <class T>
    static T* CreateObject(const engine::GameObject* original, engine::Transform* parent) {
        if (!original || !original->IsAlive() || !parent || !parent->IsAlive()) return nullptr;
        auto* copy = dynamic_cast<engine::GameObject*>(engine::World::Current().Clone(*original, parent));
        if (!copy) return nullptr;
        engine::Transform* t = copy->GetTransform();
        t->SetLocalPosition(engine::Vector3::Zero());
        t->SetLocalRotation(engine::Quaternion::Identity());
        t->SetLocalScale(engine::Vector3::One());
        if (T* component = copy->GetComponent<T>()) return component;
        engine::Object::DestroyImmediate(copy);
        return nullptr;
    }

    // A number in units through the widget kit's own texts: from 1e9 in billions ("NumberB"), from
    // 1e6 in millions ("NumberM"; with bBelowDecimalPoint the "_BelowDecimalPoint" forms of both),
    // from 1e4 in thousands ("NumberK"), else as it is ("Number"); the scaled value is floored when
    // floorUnderPoint. The key's text is a composite format of the value.
    static std::string NumberToString(std::int64_t number);
    static std::string NumberToString(float number, bool floorUnderPoint, bool bBelowDecimalPoint);
    // Short number texts ("1.5K", "12M") and sort keys.
    static std::string NumToString(std::int64_t num);
    static std::string NumToString(std::int64_t num, int max_digit, bool use_comma);
    static std::string GetSortName(int index, bool inverse);
    static void SendShare(std::string_view /*tag*/, std::string_view /*token*/) {}

    // Routines that animate numbers and slots; the caller starts them on a component.
    // A count-up on game time: the label (with separators) may show the first value right away,
    // starts moving after startTime and lands on endValue at endTime, when the callback runs. With
    // no label there is nothing to count and the callback runs immediately.
    static engine::Routine LabelAnim(engine::Ref<ui::UILabel> label, float startTime, float endTime,
                                     std::int64_t startValue, std::int64_t endValue, bool setFirstTime,
                                     std::function<void()> callback);
    // Plays the clip and counts the label ("{0}", halves to even) from startScore to endScore over
    // the clip's length in real time, posing the clip at the same fraction at each frame's end; a
    // looping clip ends posed at its start. Ends on endScore and runs onComplete.
    static engine::Routine ScoreLabelCoroutine(engine::Ref<engine::Animation> animation, std::string clipName,
                                               engine::Ref<ui::UILabel> label, std::int64_t startScore,
                                               std::int64_t endScore, std::function<void()> onComplete);
    // After `delay` seconds, moves the two objects to each other's local position over `time`
    // seconds, swaps them exactly and calls back with both.
    static engine::Routine MoveSlotPosChange(
        engine::Ref<engine::GameObject> first, engine::Ref<engine::GameObject> second, float delay,
        float time, std::function<void(engine::GameObject*, engine::GameObject*)> callback);
};

}  // namespace client
