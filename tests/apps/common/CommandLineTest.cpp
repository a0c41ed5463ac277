/*
 * Checks the address parser on its own and then the whole command-line parser. The parser tests go
 * through one helper, which builds a new parser with the same few options for each call and hands
 * back the exit code together with the values the options wrote. An empty exit code means the line
 * was accepted and the program would go on; a set one means it should end with that code. Tests
 * that look at printed text capture the stream around the call.
 */
#include "apps/common/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/common/BuildInfo.h"

namespace {

// Accepted rows check both parts of the address. Refused rows look for a piece of the reason, so
// the rest of the wording may change without breaking the test.
TEST(ParseHostPort, AcceptsHostsAndBracketedAddressesWithAPortInRange) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
        const char* error;  // a part of the reason, when refused
    };
    // An address with colons of its own needs brackets, because in "::1:80" nothing marks where
    // the address ends and the port begins. A bracketed text is accepted only with its closing
    // bracket, a port and something between the brackets.
    const std::vector<Case> cases{
        {"127.0.0.1:5055", true, "127.0.0.1", 5055, ""},
        {"relay.example:1", true, "relay.example", 1, ""},
        {"h:65535", true, "h", 65535, ""},
        {"h:08080", true, "h", 8080, ""},  // leading zeros stay decimal
        {"[::1]:9000", true, "::1", 9000, ""},
        {"host", false, "", 0, "port is missing"},
        {"host:", false, "", 0, "from 1 to 65535"},
        {":80", false, "", 0, "host is missing"},
        {"host:0", false, "", 0, "from 1 to 65535"},
        {"host:65536", false, "", 0, "from 1 to 65535"},
        {"host:4294967297", false, "", 0, "from 1 to 65535"},  // would wrap to 1 in 32 bits
        {"host:-1", false, "", 0, "from 1 to 65535"},
        {"host:+80", false, "", 0, "from 1 to 65535"},
        {"host:0x50", false, "", 0, "from 1 to 65535"},
        {"host:80 ", false, "", 0, "from 1 to 65535"},
        {"::1:80", false, "", 0, "[ADDRESS]:PORT"},
        {"[::1]", false, "", 0, "[ADDRESS]:PORT"},
        {"[::1:80", false, "", 0, "[ADDRESS]:PORT"},
        {"[]:80", false, "", 0, "host is missing"},
    };
    for (const Case& test : cases) {
        // Starting values that no row contains, so a refused text that still wrote to the host or
        // the port shows up below.
        app::HostPort address{"before", 7};
        std::string error;
        EXPECT_EQ(app::ParseHostPort(test.text, address, error), test.ok) << test.text;
        if (test.ok) {
            EXPECT_EQ(address.Host, test.host) << test.text;
            EXPECT_EQ(address.Port, test.port) << test.text;
        } else {
            EXPECT_NE(error.find(test.error), std::string::npos) << test.text << ": " << error;
            EXPECT_EQ(address.Host, "before") << "a refused address leaves the value alone: " << test.text;
            EXPECT_EQ(address.Port, 7) << test.text;
        }
    }
}

/// Runs a parser with one int32 option `-n/--number` (from -5 to 100), a port and an address.
struct Parsed {
    // Empty when the line was accepted, otherwise the code to end the program with.
    std::optional<int> exit;
    // Lies inside the allowed range and is typed by no test, so reading 42 back means the option
    // left the field alone.
    int32_t number = 42;
    std::uint16_t port = 0;
    app::HostPort relay;
};

// The options write straight into the fields of the result, so the result is declared before the
// parser and outlives it.
Parsed ParseLine(std::vector<const char*> args) {
    Parsed parsed;
    app::CommandLine cli("tool", "A tool of the tests.");
    app::AddNumber(cli, "-n,--number", parsed.number, -5, 100, "a number");
    cli.add_option("--port", parsed.port, "a port")->transform(app::PortNumber());
    app::AddHostPort(cli, "--relay", parsed.relay, "an address");
    // Takes the place of argv[0]; the tests list only what a user types after the program's name.
    args.insert(args.begin(), "tool");
    parsed.exit = cli.Parse(static_cast<int>(args.size()), args.data());
    return parsed;
}

// The row with "-n" and "-5" makes sure that a value starting with a dash is read as the option's
// number and not as another option.
TEST(CommandLine, NumbersAreWholeDecimalsInTheirRange) {
    struct Case {
        std::vector<const char*> args;
        std::optional<int> exit;
        // Compared only for accepted lines; the 42 in the refused rows is a filler.
        int32_t number;
    };
    const std::vector<Case> cases{
        {{}, std::nullopt, 42},
        {{"--number", "7"}, std::nullopt, 7},
        {{"--number=7"}, std::nullopt, 7},
        {{"-n", "-5"}, std::nullopt, -5},
        {{"--number", "010"}, std::nullopt, 10},  // never octal
        {{"--number", "100"}, std::nullopt, 100},
        {{"--number", "101"}, app::ExitCode::Usage, 42},
        {{"--number", "-6"}, app::ExitCode::Usage, 42},
        {{"--number", "0x10"}, app::ExitCode::Usage, 42},
        {{"--number", "12x"}, app::ExitCode::Usage, 42},
        {{"--number", ""}, app::ExitCode::Usage, 42},
        {{"--number", "4294967303"}, app::ExitCode::Usage, 42},  // 7 after a 32-bit truncation
        {{"--number"}, app::ExitCode::Usage, 42},
        {{"--nope"}, app::ExitCode::Usage, 42},
        {{"stray"}, app::ExitCode::Usage, 42},
    };
    for (const Case& test : cases) {
        std::string line;
        for (const char* arg : test.args)
            line += std::string(arg) + " ";
        const Parsed parsed = ParseLine(test.args);
        EXPECT_EQ(parsed.exit, test.exit) << line;
        // After a refusal the program ends, so the value left in the field is not checked.
        if (!test.exit) {
            EXPECT_EQ(parsed.number, test.number) << line;
        }
    }
}

// In 16 bits 65536 would wrap to 0 and 70000 to 4464, which is a valid port, so the range has to
// be checked before the value is narrowed.
TEST(CommandLine, PortsAndAddressesOutOfRangeAreUsageErrors) {
    EXPECT_EQ(ParseLine({"--port", "65535"}).port, 65535);
    EXPECT_EQ(ParseLine({"--port", "65536"}).exit, app::ExitCode::Usage);
    EXPECT_EQ(ParseLine({"--port", "0"}).exit, app::ExitCode::Usage);
    EXPECT_EQ(ParseLine({"--port", "70000"}).exit, app::ExitCode::Usage);

    const Parsed relay = ParseLine({"--relay=relay.example:5055"});
    EXPECT_EQ(relay.exit, std::nullopt);
    EXPECT_EQ(relay.relay.ToString(), "relay.example:5055");
    EXPECT_EQ(ParseLine({"--relay", "relay.example"}).exit, app::ExitCode::Usage);
    EXPECT_EQ(ParseLine({"--relay", "relay.example:65536"}).exit, app::ExitCode::Usage);
}

TEST(CommandLine, HelpAndVersionEndTheProgramWithSuccess) {
    // The capture has to start before the parser runs, and it must be collected before the next
    // one starts, since only one capture of a stream can be open at a time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseLine({"--help"}).exit, app::ExitCode::Ok);
    const std::string help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("Usage: tool"), std::string::npos) << help;
    EXPECT_NE(help.find("--number"), std::string::npos) << help;

    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseLine({"--version"}).exit, app::ExitCode::Ok);
    const std::string version = testing::internal::GetCapturedStdout();
    // Compares the whole output, so any extra line beside the version fails too.
    EXPECT_EQ(version, app::VersionLine("tool") + "\n");
    EXPECT_EQ(app::VersionLine("tool"),
              std::string("tool ") + app::ProjectVersion() + " (build " + app::BuildId() + ")");
    EXPECT_STRNE(app::BuildId(), "");
}

// The message has to reach standard error and carry the program, the option, the allowed range and
// the refused text, here 500 against an upper limit of 100.
TEST(CommandLine, ARefusedLineNamesTheProgramAndTheOption) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParseLine({"--number", "500"}).exit, app::ExitCode::Usage);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("tool: --number: needs a whole number from -5 to 100, not \"500\""),
              std::string::npos)
        << error;
}

}  // namespace
