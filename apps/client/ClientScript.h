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

}  // namespace client::app
