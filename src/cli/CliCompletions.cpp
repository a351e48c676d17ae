// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCompletions.h"

#include "cli/CliOptionTable.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace velmora::cli {
namespace {

// Renders the completion scripts for bash, zsh and fish as plain strings from the entries that
// OptionTable() returns. Each of the three public functions walks the table in its order, switches
// on an entry's Kind to decide what the shell offers for its value, and appends the result to the
// script. Descriptions and choices pass through a quoting helper for that shell, while option
// names are in places written bare, so they must hold no characters special to a shell. Nothing is
// kept between calls. A new ValueKind needs a case in all three switches.
constexpr std::string_view kMadeByTheBuild =
    "# Made by the build from velmora-cli's option table; edit src/cli/CliOptionTable.cpp instead.\n";

// The first clause of a description, short enough for a shell's list of choices.
std::string Summary(const OptionEntry& entry)
{
    // The full stop counts only with a space after it, so "0.5" does not end a clause and a stop
    // at the very end of the text is kept.
    constexpr std::array<std::string_view, 5> kClauseEnds{"; ", ": ", " (", ", e.g.", ". "};
    std::size_t end = entry.Text.size();
    for (const std::string_view clauseEnd : kClauseEnds) {
        // find gives npos, the largest value, for an end that does not occur, so min keeps the
        // earliest one found: "a (b; c" is cut at 1, not at 4, and gives "a". A text with none of
        // them is returned whole.
        end = std::min(end, entry.Text.find(clauseEnd));
    }
    return entry.Text.substr(0, end);
}

std::string Joined(const std::vector<std::string>& words, std::string_view separator)
{
    std::string text;
    for (const std::string& word : words) {
        // The separator goes before every word but the first: "-o" and "--output" with "|" give
        // "-o|--output".
        text += (text.empty() ? "" : std::string(separator)) + word;
    }
    return text;
}

// The option's names as a shell's pattern or word list: "-o" and "--output".
std::vector<std::string> Names(const OptionEntry& entry)
{
    return entry.Short.empty() ? std::vector<std::string>{entry.Long} : std::vector<std::string>{entry.Short, entry.Long};
}

// Text inside single quotes for bash and zsh: a quote ends the quoting, is escaped and reopens it.
std::string PosixQuoted(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        // Nothing can be escaped within these quotes, so "it's" becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Text inside single quotes for fish, which escapes a quote and a backslash within them.
std::string FishQuoted(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

// A zsh _arguments description in brackets: brackets and backslashes in it are escaped.
std::string ZshExplanation(std::string_view text)
{
    std::string escaped = "[";
    for (const char c : text) {
        // A bare "]" would end the description early. This is zsh's own escaping within a spec;
        // quoting for the command line comes after it, with PosixQuoted.
        if (c == '[' || c == ']' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped + "]";
}

} // namespace

// Sorts each option by what can follow it: an arm of the script's "case $prev" for values that can
// be completed, one shared arm for values that cannot, and no arm for a flag.
std::string BashCompletion()
{
    std::vector<std::string> everyName;
    std::string valueCases;
    std::vector<std::string> nothingToOffer;
    for (const OptionEntry& entry : OptionTable()) {
        const std::vector<std::string> names = Names(entry);
        everyName.push_back(entry.Long);
        if (!entry.Short.empty()) {
            everyName.push_back(entry.Short);
        }
        const std::string pattern = Joined(names, "|");
        switch (entry.Kind) {
        case ValueKind::None:
            break;
        case ValueKind::Text:
            // These options still need an arm: without it, the word after them would fall through
            // to the file names offered for the video.
            nothingToOffer.push_back(pattern);
            break;
        case ValueKind::Choice:
            // The choices become one list that compgen -W splits at spaces, so a choice must not
            // contain a space itself.
            valueCases += "    " + pattern + ")\n        _velmora_cli_words " + PosixQuoted(Joined(entry.Choices, " ")) +
                          "\n        return\n        ;;\n";
            break;
        case ValueKind::File:
            valueCases += "    " + pattern + ")\n        _velmora_cli_files -f\n        return\n        ;;\n";
            break;
        case ValueKind::Folder:
            valueCases += "    " + pattern + ")\n        _velmora_cli_files -d\n        return\n        ;;\n";
            break;
        }
    }
    // With no such option the arm would have an empty pattern, which bash rejects as a syntax
    // error.
    if (!nothingToOffer.empty()) {
        valueCases += "    " + Joined(nothingToOffer, "|") +
                      ")\n        # a number, a time, a size or a colour: nothing to offer\n        return\n        ;;\n";
    }

    std::string script = "# bash completion for velmora-cli\n";
    script += kMadeByTheBuild;
    script += R"(
# The words of a list that start with the word being completed.
_velmora_cli_words()
{
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")
}

# File (-f) or folder (-d) names that start with the word being completed, quoted as names are.
_velmora_cli_files()
{
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen "$1" -- "$cur")
}

_velmora_cli()
{
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    if (( COMP_CWORD > 0 )); then
        prev=${COMP_WORDS[COMP_CWORD-1]}
    fi
    # bash splits "--name=value" into "--name", "=" and the value so far.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    # After "--" every word is the video.
    local i
    for (( i = 1; i < COMP_CWORD; i++ )); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            _velmora_cli_files -f
            return
        fi
    done

    case $prev in
)";
    script += valueCases;
    // The fixed text above ends inside "case $prev in", so the arms come first and "esac" closes
    // them here. Past it the word is no option's value: it is an option name if it starts with
    // "-", else a file.
    script += "    esac\n\n    if [[ $cur == -* ]]; then\n        _velmora_cli_words " +
              PosixQuoted(Joined(everyName, " ")) + "\n        return\n    fi\n";
    script += "    _velmora_cli_files -f\n}\n\ncomplete -F _velmora_cli velmora-cli\n";
    return script;
}

std::string ZshCompletion()
{
    // compinit reads the #compdef tag from the first line, so nothing may be written before it.
    std::string script = "#compdef velmora-cli\n";
    script += kMadeByTheBuild;
    // -S: "--" ends the options; the parser reads no bundled flags, so there is no -s.
    script += "\n_arguments -S \\\n";
    for (const OptionEntry& entry : OptionTable()) {
        const std::string explanation = PosixQuoted(ZshExplanation(Summary(entry)));
        std::string value;
        switch (entry.Kind) {
        case ValueKind::None:
            break;
        case ValueKind::Text:
            // A single space as the action makes zsh show the placeholder as a message and offer
            // no matches.
            value = ":" + entry.Value + ": ";
            break;
        case ValueKind::Choice:
            value = ":" + entry.Value + ":(" + Joined(entry.Choices, " ") + ")";
            break;
        case ValueKind::File:
            value = ":" + entry.Value + ":_files";
            break;
        case ValueKind::Folder:
            value = ":" + entry.Value + ":_files -/";
            break;
        }
        // A long option takes its value after "=" or as the next word; a short one attached ("-r2")
        // or as the next word.
        const std::string longSpec = entry.Long + (entry.Kind == ValueKind::None ? "" : "=");
        const std::string shortSpec = entry.Short + (entry.Kind == ValueKind::None ? "" : "+");
        std::string line;
        if (entry.Short.empty()) {
            line = PosixQuoted(longSpec) + explanation;
        } else {
            // For a folder option this gives '(-o --output)'{-o+,--output=}'[...]'':DIR:_files
            // -/'. The braces stay outside the quotes so that zsh expands them into one spec for
            // each name, and the list in parentheses stops both names from being offered once one
            // is given.
            line = PosixQuoted("(" + entry.Short + " " + entry.Long + ")") + "{" + shortSpec + "," + longSpec + "}" +
                   explanation;
        }
        if (!value.empty()) {
            line += PosixQuoted(value);
        }
        // The backslash continues the _arguments command, so the video's line, which has none,
        // must come last.
        script += "  " + line + " \\\n";
    }
    script += "  ':VIDEO:_files'\n";
    return script;
}

std::string FishCompletion()
{
    std::string script = "# fish completions for velmora-cli\n";
    script += kMadeByTheBuild;
    script += "\n";
    for (const OptionEntry& entry : OptionTable()) {
        std::string line = "complete -c velmora-cli";
        if (!entry.Short.empty()) {
            // fish wants names without their hyphens: "-o" gives "o" and, below, "--output" gives
            // "output".
            line += " -s " + entry.Short.substr(1);
        }
        line += " -l " + entry.Long.substr(2);
        switch (entry.Kind) {
        case ValueKind::None:
            break;
        case ValueKind::Text:
            line += " -x"; // a value is needed, and no file name is one
            break;
        case ValueKind::Choice:
            line += " -x -a " + FishQuoted(Joined(entry.Choices, " "));
            break;
        case ValueKind::File:
            line += " -r -F";
            break;
        case ValueKind::Folder:
            // The substitution is in single quotes so that fish runs it at each completion, not
            // when it loads the script.
            line += " -x -a '(__fish_complete_directories (commandline -ct))'";
            break;
        }
        script += line + " -d " + FishQuoted(Summary(entry)) + "\n";
    }
    return script;
}

} // namespace velmora::cli
