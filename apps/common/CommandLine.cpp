/*
 * Turns command-line text into checked values and parser outcomes into exit codes. ParseDecimal is
 * the base: the range validator and ParseHostPort both rest on it, and AddHostPort runs
 * ParseHostPort once to check the text and again to store it. CommandLine wraps the CLI11 parser,
 * whose exceptions end in Parse and never reach the caller as such for help, version or refused
 * input. The parsing functions write their result only on success.
 */
#include "apps/common/CommandLine.h"

#include <charconv>
#include <iostream>

#include "apps/common/BuildInfo.h"

namespace app {

bool ParseDecimal(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // from_chars takes no '+', no blanks and no base prefix; a leading zero stays decimal.
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code covers empty text and overflow, the end pointer a tail as in "12a". A refused
    // text leaves `out` untouched.
    if (ec != std::errc{} || end != text.data() + text.size() || value < lo || value > hi) return false;
    out = value;
    return true;
}

bool ParseHostPort(std::string_view text, HostPort& out, std::string& error) {
    std::string_view host;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        // The length is tested before the character after the bracket is read, so "[::1]" is
        // refused without reading past its end.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            error = "needs [ADDRESS]:PORT";
            return false;
        }
        // Drops the brackets: "[::1]:80" gives the host "::1" and the port "80".
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            error = "needs HOST:PORT, the port is missing";
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // The split was made at the last colon, so another one in the host means a bare IPv6
        // address. In "::1:80" nobody can tell whether 80 is the port or part of the address.
        if (host.find(':') != std::string_view::npos) {
            error = "needs [ADDRESS]:PORT for an IPv6 address";
            return false;
        }
    }
    if (host.empty()) {
        error = "needs HOST:PORT, the host is missing";
        return false;
    }
    std::int64_t number = 0;
    if (!ParseDecimal(port, 1, 65535, number)) {
        error = "needs a port from 1 to 65535, not \"" + std::string(port) + "\"";
        return false;
    }
    out.Host = std::string(host);
    out.Port = static_cast<std::uint16_t>(number);
    return true;
}

CLI::Validator DecimalRange(std::int64_t lo, std::int64_t hi) {
    const std::string range = "from " + std::to_string(lo) + " to " + std::to_string(hi);
    // The lambda keeps copies of the limits and the text, because the validator outlives this
    // call.
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            std::int64_t value = 0;
            if (!ParseDecimal(text, lo, hi, value))
                return "needs a whole number " + range + ", not \"" + text + "\"";
            // Changes the text that CLI11 converts next, "007" into "7". This takes effect only
            // when the validator is added with transform, as AddNumber does; check discards
            // changes.
            text = std::to_string(value);
            return {};
        },
        range, "DECIMAL");
}

CLI::Validator PortNumber() {
    CLI::Validator port = DecimalRange(1, 65535);
    port.name("PORT");
    return port;
}

CLI::Validator HostAndPort() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            HostPort address;
            std::string error;
            return ParseHostPort(text, address, error) ? std::string() : error;
        },
        "", "HOST:PORT");
}

CLI::Option* AddHostPort(CLI::App& cli, const std::string& name, HostPort& out,
                         const std::string& description) {
    // `out` is captured by reference and written during parsing, so it must live at least until
    // then.
    return cli
        .add_option_function<std::string>(
            name,
            [&out](const std::string& text) {
                std::string error;
                // The validator has accepted the text already.
                if (!ParseHostPort(text, out, error)) throw CLI::ValidationError(error);
            },
            description)
        ->check(HostAndPort())
        ->type_name("HOST:PORT");
}

CommandLine::CommandLine(const std::string& name, const std::string& description)
    : CLI::App(description, name) {
    set_version_flag("--version", VersionLine(name), "Print the version and the build, then exit");
    set_help_flag("-h,--help", "Print this help, then exit");
    // An option's value may come as `--opt value` or `--opt=value`; an unknown option is refused.
    allow_extras(false);
}

std::optional<int> CommandLine::Parse(int argc, const char* const* argv) {
    try {
        parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::Success& done) {
        exit(done, std::cout, std::cerr);
        return ExitCode::Ok;
    } catch (const CLI::ParseError& refused) {
        std::cerr << get_name() << ": " << refused.what() << "\nRun with --help for more information.\n";
        return ExitCode::Usage;
    }
}

}  // namespace app
