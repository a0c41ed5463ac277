#pragma once
// The command line shared by every program and tool of the tree: one parser (CLI11) with generated
// help, `--version`, `--opt=value`, numbers and ports checked before they are stored, and one set of
// exit codes.
//
//   app::CommandLine cli("simulate", "Runs a match headless ...");
//   app::AddNumber(cli, "--seed", seed, 0, INT32_MAX, "the match's seed");
//   if (const auto exit = cli.Parse(argc, argv)) return *exit;

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace app {

/// The exit codes every program shares; a program may add its own above `Usage`.
enum ExitCode : int {
    Ok = 0,       // done, or the help or the version was printed
    Failure = 1,  // the work itself failed (a file that does not load, a match that does not end)
    Usage = 2,    // the command line was refused
};

/// An address of the form HOST:PORT with a port from 1 to 65535.
struct HostPort {
    std::string Host;
    std::uint16_t Port = 0;

    [[nodiscard]] std::string ToString() const { return Host + ":" + std::to_string(Port); }
};

/// Reads HOST:PORT, or [IPV6]:PORT; the reason in `error` when the text is no such address.
[[nodiscard]] bool ParseHostPort(std::string_view text, HostPort& out, std::string& error);

/// Reads a whole decimal number from `lo` to `hi`: no sign other than a leading '-', no base
/// prefix, no leading or trailing blanks.
[[nodiscard]] bool ParseDecimal(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& out);

/// A parser named after the program with `--help` and `--version` ("<name> <version> (build <id>)").
class CommandLine : public CLI::App {
public:
    CommandLine(const std::string& name, const std::string& description);

    /// Parses the arguments; the exit code when the program should stop at once (Ok after the help
    /// or the version, Usage after a refused command line, with the reason on stderr), else none.
    [[nodiscard]] std::optional<int> Parse(int argc, const char* const* argv);
};

/// Validators that check the text before CLI11 converts it, and leave it in plain decimal so that
/// the conversion cannot read it as octal or hexadecimal.
[[nodiscard]] CLI::Validator DecimalRange(std::int64_t lo, std::int64_t hi);
[[nodiscard]] CLI::Validator PortNumber();
[[nodiscard]] CLI::Validator HostAndPort();

/// An integer option checked against [lo, hi]; the type of `out` bounds the range as well.
template <class T>
CLI::Option* AddNumber(CLI::App& cli, const std::string& name, T& out, std::int64_t lo, std::int64_t hi,
                       const std::string& description) {
    return cli.add_option(name, out, description)->transform(DecimalRange(lo, hi))->type_name("N");
}

/// A HOST:PORT option.
CLI::Option* AddHostPort(CLI::App& cli, const std::string& name, HostPort& out,
                         const std::string& description);

}  // namespace app
