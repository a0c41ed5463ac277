// The demo program's options as a user types them: counts that are not whole positive numbers are
// refused with the usage, never read as 0.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;

int RunDemo(std::vector<std::string> args) {
    test_support::ChildProcess demo;
    args.insert(args.begin(), ENGINE_DEMO_EXE);
    if (!demo.Start(args)) return -2;
    return demo.Wait(std::chrono::steady_clock::now() + 60s);
}

TEST(EngineDemoOptions, CountsThatAreNoWholePositiveNumberAreRefused) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--headless", "--frames", "abc"}, 2},         {{"--headless", "--frames", "12abc"}, 2},
        {{"--headless", "--frames", "0"}, 2},           {{"--headless", "--frames", "-5"}, 2},
        {{"--headless", "--frames", "99999999999"}, 2}, {{"--headless", "--dt", "fast"}, 2},
        {{"--headless", "--frames", "8"}, 0},           {{"--headless", "--frames", "8", "--dt", "0.02"}, 0},
    };
    for (const auto& [args, code] : cases) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        EXPECT_EQ(RunDemo(args), code) << line;
    }
}

}  // namespace
