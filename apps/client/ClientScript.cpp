#include "apps/client/ClientScript.h"

#include <algorithm>

namespace client::app {

const std::vector<ScriptVerb>& ScriptVerbs() {
    static const std::vector<ScriptVerb> verbs = {
        {"wait-phase", 1, 2},    {"wait-title", 1, 2},     {"tap", 1, 2},
        {"request", 1, -1},      {"expect-notice", 1, -1}, {"expect-no-notice", 0, 0},
        {"wait-overlay", 1, 2},  {"expect-log", 1, -1},    {"wait", 1, 1},
        {"quit", 0, 0},          {"open", 1, 1},           {"type", 1, 1},
        {"expect-label", 2, -1},
    };
    return verbs;
}

namespace {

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
        if (first == std::string::npos) return true;
        step = step.substr(first, step.find_last_not_of(" \t\r") + 1 - first);
        std::vector<std::string> words = Words(step);
        const auto& verbs = ScriptVerbs();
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
        parse.Steps.push_back(std::move(parsed));
        return true;
    };
    for (const char c : text) {
        if (c == '\n') {
            if (quoted) {
                parse.Error = "line " + std::to_string(line) + ": unterminated quote";
                return parse;
            }
            if (!finish()) return parse;
            ++line;
            quoted = false;
            comment = false;
        } else if (comment) {
        } else if (c == '"') {
            quoted = !quoted;
            current += c;
        } else if (!quoted && c == '#') {
            comment = true;
        } else if (!quoted && c == ';') {
            if (!finish()) return parse;
        } else {
            current += c;
        }
    }
    if (quoted) {
        parse.Error = "line " + std::to_string(line) + ": unterminated quote";
        return parse;
    }
    (void)finish();
    return parse;
}

}  // namespace client::app
