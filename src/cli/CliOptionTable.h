// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// velmora-cli's options, each described once: the parser reads the command line by this table,
// and --help, the manual page and the shell completions are all rendered from it.
namespace velmora::cli {

// What an option's value is, as far as a shell can offer one.
enum class ValueKind {
    None,   // a flag: it takes no value
    Text,   // a number, a time, a size or a colour: nothing to offer
    Choice, // one of the entry's Choices
    File,   // a file name
    Folder, // a folder name
};

// The group of --help an option is listed in, in the order they are shown.
enum class OptionGroup { Main, Format, Capture, Running };

struct OptionEntry {
    std::string Long;  // "--output"
    std::string Short; // "-o", or empty
    std::string Value; // the value's placeholder ("DIR"); empty for a flag
    ValueKind Kind = ValueKind::None;
    std::vector<std::string> Choices; // the names a Choice takes, in the order they are shown
    std::string Text;    // what it does, one paragraph
    std::string Default; // the default as shown; empty when none is shown
    OptionGroup Group = OptionGroup::Main;
    bool RunOnly = false; // of use to a run only: it does not go with --capture
    // A flag that may take a value all the same: its placeholder ("THRESHOLD"), shown in brackets.
    // The value is given as "--scenes=12", or as the next argument when that is a number.
    std::string OptionalValue;
    // Checks the value and stores it in the options (a flag is given an empty value); a wrong
    // value throws UsageError.
    std::function<void(CliOptions&, const std::string&)> Store;
};

// Every option, in the order --help lists them.
const std::vector<OptionEntry>& OptionTable();

// The entry named by a long ("--output") or short ("-o") name; nullptr for no option.
const OptionEntry* FindOption(std::string_view name);

} // namespace velmora::cli
