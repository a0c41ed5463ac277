#pragma once
// The scripted player of the client: a list of steps read from a file or an inline text, run one at
// a time against the live client. A step that waits has a deadline; a step that cannot be done or
// whose wait runs out fails the script. The language is described in README.md.

#include <optional>
#include <string>
#include <vector>

namespace client::app {

struct ScriptStep {
    std::string Verb;
    std::vector<std::string> Args;
    int Line = 0;
    /// The step as written, for the log.
    std::string Text;
};

struct ScriptParse {
    std::vector<ScriptStep> Steps;
    std::string Error;  // empty when the script was read whole
};

/// Reads a script: one step per line or per ';', '#' starts a comment. Unknown verbs and wrong
/// argument counts are refused with their line.
[[nodiscard]] ScriptParse ParseScript(const std::string& text);

/// The verbs with their argument counts (min, max; -1 for any number).
struct ScriptVerb {
    const char* Name;
    int MinArgs;
    int MaxArgs;
};
[[nodiscard]] const std::vector<ScriptVerb>& ScriptVerbs();

/// A step that plays the match: it holds the movement pad in a direction, or keeps tapping a HUD
/// button, for a number of seconds, until a log line written after its start contains a text, or
/// both (at most that long, ending early at the text).
struct HoldStep {
    enum class Control { Move, Jump, Attack, Skill, Interact };
    Control What = Control::Move;
    /// The pad's direction in degrees clockwise from up (0 up, 90 right, 180 down, 270 left).
    double Degrees = 0;
    std::optional<double> Seconds;
    /// Empty: the step lasts its seconds.
    std::string Until;
};

/// Whether the verb is one of the steps that play the match.
[[nodiscard]] bool IsHoldVerb(const std::string& verb);
/// Reads a playing step's arguments; none with `error` set when they cannot be used.
[[nodiscard]] std::optional<HoldStep> ParseHold(const ScriptStep& step, std::string& error);

}  // namespace client::app
