/*
 * Checks which calls the vibration manager sends to the Android vibrator and how its on/off switch
 * is stored. The tests drive the manager's single instance and read the calls recorded by the
 * Android bridge, reduced to those made on the vibrator.
 */
#include "client/services/VibrationManager.h"

#include "client/foundation/Utility.h"
#include "platform/engine/AndroidBridge.h"
#include "tests/client/services/ServicesFixture.h"

namespace client::testing {
namespace {

using engine::AndroidBridge;
using engine::AndroidValue;

class VibrationManagerTest : public ServicesTest {
protected:
    // The vibrator calls after the service look-up, as "method ms".
    std::vector<std::string> VibratorCalls() const {
        std::vector<std::string> out;
        for (const auto& call : AndroidBridge::Calls()) {
            // The service look-up goes through the same log under other targets and is left out.
            if (call.target != "vibrator") continue;
            std::string line = call.method;
            if (!call.arguments.empty())
                if (const auto* ms = std::get_if<std::int64_t>(&call.arguments[0]))
                    line += " " + std::to_string(*ms);
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(VibrationManagerTest, FixedLengthsWhileOnAndNothingWhileOff) {
    VibrationManager* vibration = VibrationManager::Instance();
    EXPECT_TRUE(vibration->IsOn()) << "on without a stored value";
    vibration->PlayVibrateLight();
    vibration->PlayVibrateMedium();
    vibration->PlayVibrateHeavy();
    vibration->Revibrate(50);
    vibration->Stop();
    // Revibrate(50) accounts for the pair cancel, vibrate 50; the last cancel comes from Stop.
    EXPECT_EQ(VibratorCalls(), (std::vector<std::string>{"vibrate 300", "vibrate 600", "vibrate 900",
                                                         "cancel", "vibrate 50", "cancel"}));
    vibration->Vibrate(1000);
    vibration->IsOn(false);
    // The default of -1 tells a stored 0 apart from a missing value.
    EXPECT_EQ(Utility::TryGetInt(VibrationManager::VIBRATION_ONOFF, -1), 0);
    const auto before = VibratorCalls();
    vibration->PlayVibrateHeavy();
    vibration->Revibrate(10);
    vibration->Stop();
    EXPECT_EQ(VibratorCalls(), before) << "off: no call at all, so a running vibration is not stopped either";
}

TEST_F(VibrationManagerTest, TheSwitchSurvivesANewStart) {
    VibrationManager::Instance()->IsOn(false);
    // With the old object gone, Instance() has to build a new manager, which can know the switch
    // only from the reopened store and not from memory.
    engine::GameObject::DestroyImmediate(VibrationManager::Instance()->GetGameObject());
    OpenStore();
    EXPECT_FALSE(VibrationManager::Instance()->IsOn());
    VibrationManager::Instance()->IsOn(true);
    EXPECT_EQ(Utility::TryGetInt(VibrationManager::VIBRATION_ONOFF, -1), 1);
}

}  // namespace
}  // namespace client::testing
