/*
 * Turns script text into checked steps. ParseScript cuts the text at newlines and semicolons,
 * Words splits each piece into a verb and its arguments, the verb table bounds their number, and
 * ParseHold checks the verbs that play the match. Reading stops at the first error, which names
 * its line; the steps read before it stay in the result.
 */
#include "apps/client/ClientScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace client::app {

const std::vector<ScriptVerb>& ScriptVerbs() {
    // Each row holds a verb with its least and greatest number of arguments; -1 sets no upper
    // limit. The hold verbs get their finer check in ParseHold.
    static const std::vector<ScriptVerb> verbs = {
        {"wait-phase", 1, 2},    {"wait-title", 1, 2},     {"tap", 1, 2},
        {"request", 1, -1},      {"expect-notice", 1, -1}, {"expect-no-notice", 0, 0},
        {"wait-overlay", 1, 2},  {"expect-log", 1, -1},    {"wait", 1, 1},
        {"quit", 0, 0},          {"open", 1, 1},           {"type", 1, 1},
        {"expect-label", 2, -1}, {"move", 2, -1},          {"jump", 1, -1},
        {"attack", 1, -1},       {"skill", 1, -1},         {"interact", 1, -1},
    };
    return verbs;
}

bool IsHoldVerb(const std::string& verb) {
    return verb == "move" || verb == "jump" || verb == "attack" || verb == "skill" || verb == "interact";
}

namespace {

// A whole finite number; none for anything else.
std::optional<double> Number(const std::string& text) {
    // Without this test an empty text would pass as 0, since strtod would stop at its start, which
    // is also its end.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing characters are refused ("5s"), and so are "inf", "nan" and values that overflow to
    // infinity, such as "1e999".
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Angles run clockwise from up. The named directions are tried first, then a number, with -360 and
// 360 included.
std::optional<double> Direction(const std::string& text) {
    static constexpr struct {
        const char* Name;
        double Degrees;
    } kNamed[] = {{"up", 0}, {"right", 90}, {"down", 180}, {"left", 270}};
    for (const auto& named : kNamed)
        if (text == named.Name) return named.Degrees;
    const std::optional<double> degrees = Number(text);
    if (!degrees || std::fabs(*degrees) > 360) return std::nullopt;
    return *degrees;
}

}  // namespace

// Reads the arguments from left to right, with at as the index of the next unread one. For "move
// left 2 until Round over", Degrees becomes 270 (at 1), Seconds 2 (at 2) and Until "Round over"
// (at 5, the end). error is written only on failure.
std::optional<HoldStep> ParseHold(const ScriptStep& step, std::string& error) {
    static constexpr struct {
        const char* Verb;
        HoldStep::Control What;
    } kControls[] = {{"move", HoldStep::Control::Move},
                     {"jump", HoldStep::Control::Jump},
                     {"attack", HoldStep::Control::Attack},
                     {"skill", HoldStep::Control::Skill},
                     {"interact", HoldStep::Control::Interact}};
    const auto control = std::find_if(std::begin(kControls), std::end(kControls),
                                      [&](const auto& c) { return step.Verb == c.Verb; });
    if (control == std::end(kControls)) {
        error = "\"" + step.Verb + "\" does not play the match";
        return std::nullopt;
    }
    HoldStep hold;
    hold.What = control->What;
    std::size_t at = 0;
    const std::vector<std::string>& args = step.Args;
    if (hold.What == HoldStep::Control::Move) {
        const std::optional<double> degrees = args.empty() ? std::nullopt : Direction(args[0]);
        if (!degrees) {
            error = "\"move\" takes up, down, left, right or an angle in degrees (-360 to 360), not \"" +
                    (args.empty() ? std::string() : args[0]) + "\"";
            return std::nullopt;
        }
        hold.Degrees = *degrees;
        at = 1;
    }
    const std::string usage = "\"" + step.Verb + (hold.What == HoldStep::Control::Move ? " DIR" : "") +
                              "\" takes SECONDS, until TEXT, or SECONDS until TEXT";
    if (at < args.size() && args[at] != "until") {
        const std::optional<double> seconds = Number(args[at]);
        if (!seconds || *seconds <= 0 || *seconds > 3600) {
            error = usage + " (seconds above 0 and at most 3600, not \"" + args[at] + "\")";
            return std::nullopt;
        }
        hold.Seconds = *seconds;
        ++at;
    }
    if (at < args.size() && args[at] == "until") {
        // The words are joined with single spaces, so wider gaps survive only inside quotes.
        for (std::size_t i = at + 1; i < args.size(); ++i)
            hold.Until += (i > at + 1 ? " " : "") + args[i];
        // Catches both a bare until and one followed by an empty quoted text.
        if (hold.Until.empty()) {
            error = usage + " (until needs a text)";
            return std::nullopt;
        }
        at = args.size();
    }
    // Refuses leftovers, as in "jump 2 3", and a hold with neither a time nor a text to end it.
    if (at != args.size() || (!hold.Seconds && hold.Until.empty())) {
        error = usage;
        return std::nullopt;
    }
    return hold;
}

namespace {

// hasWord is kept apart from word so that "" still yields an empty argument. Quotes may open
// inside a word: a"b c"d gives the one word ab cd.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool hasWord = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            hasWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (hasWord) words.push_back(word);
            word.clear();
            hasWord = false;
        } else {
            word += c;
            hasWord = true;
        }
    }
    if (hasWord) words.push_back(word);
    return words;
}

}  // namespace

ScriptParse ParseScript(const std::string& text) {
    ScriptParse parse;
    int line = 1;
    std::string current;
    bool quoted = false;
    bool comment = false;
    auto finish = [&]() -> bool {
        std::string step = current;
        current.clear();
        const auto first = step.find_first_not_of(" \t\r");
        // Blank lines, lines with only a comment and a trailing semicolon add no step.
        if (first == std::string::npos) return true;
        step = step.substr(first, step.find_last_not_of(" \t\r") + 1 - first);
        std::vector<std::string> words = Words(step);
        const auto& verbs = ScriptVerbs();
        // words.front() is valid here: the trimmed step has at least one visible character, and
        // even "" counts as a word.
        const auto verb = std::find_if(verbs.begin(), verbs.end(),
                                       [&](const ScriptVerb& v) { return words.front() == v.Name; });
        const std::string where = "line " + std::to_string(line) + ": ";
        if (verb == verbs.end()) {
            parse.Error = where + "unknown step \"" + words.front() + "\"";
            return false;
        }
        const int args = static_cast<int>(words.size()) - 1;
        if (args < verb->MinArgs || (verb->MaxArgs >= 0 && args > verb->MaxArgs)) {
            parse.Error = where + "wrong number of arguments for \"" + words.front() + "\"";
            return false;
        }
        ScriptStep parsed;
        parsed.Verb = words.front();
        parsed.Args.assign(words.begin() + 1, words.end());
        parsed.Line = line;
        parsed.Text = step;
        // The parsed hold is dropped; the call only makes a bad hold fail while the script is
        // read. The step keeps its plain words.
        if (std::string error; IsHoldVerb(parsed.Verb) && !ParseHold(parsed, error)) {
            parse.Error = where + error;
            return false;
        }
        parse.Steps.push_back(std::move(parsed));
        return true;
    };
    for (const char c : text) {
        if (c == '\n') {
            // A quote may not run over a line end.
            if (quoted) {
                parse.Error = "line " + std::to_string(line) + ": unterminated quote";
                return parse;
            }
            // The step is finished before line goes up, so its error and its Line name the line it
            // stands on.
            if (!finish()) return parse;
            ++line;
            quoted = false;
            comment = false;
        } else if (comment) {
        } else if (c == '"') {
            quoted = !quoted;
            // The quote stays in current because Words needs it to group the argument; this loop
            // only tracks it to let ; and # stand inside quotes.
            current += c;
        } else if (!quoted && c == '#') {
            // The rest of the line is skipped, semicolons included.
            comment = true;
        } else if (!quoted && c == ';') {
            if (!finish()) return parse;
        } else {
            current += c;
        }
    }
    // The last line may lack a newline, so its open quote and its step are handled here. A failure
    // of that step is already in parse.Error.
    if (quoted) {
        parse.Error = "line " + std::to_string(line) + ": unterminated quote";
        return parse;
    }
    (void)finish();
    return parse;
}

}  // namespace client::app
