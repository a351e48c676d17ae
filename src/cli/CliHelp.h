// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The one description of velmora-cli's usage: its options as the option table gives them, with
// the groups' titles and notes, the exit statuses and examples. The terminal's --help text and the
// manual page are both rendered from it, so they cannot disagree.
namespace velmora::cli {

struct OptionHelp {
    std::string Short; // "-o", or empty
    std::string Long;  // "--output"
    std::string Value; // the value's placeholder ("DIR"); empty for an option without a value
    std::string Text;  // what it does, one paragraph
    std::string Default; // empty when nothing is shown
};

struct HelpSection {
    std::string Title; // empty for the first, untitled group
    std::vector<OptionHelp> Options;
    std::string Note; // a paragraph after the options, or empty
};

struct HelpEntry {
    std::string Term; // an exit status, or an example's command line
    std::string Text;
};

struct HelpPage {
    std::string Synopsis;                 // after the program's name
    std::string Summary;                  // what the program is, in a few words
    std::vector<std::string> Description; // paragraphs
    std::vector<HelpSection> Sections;
    std::vector<std::string> Interruption; // paragraphs on Ctrl-C
    std::vector<HelpEntry> ExitStatus;
    std::vector<HelpEntry> Examples;
};

const HelpPage& CommandLineHelp();

// The text of --help, for a terminal.
std::string HelpText();

// The manual page velmora-cli(1) in the man macros, for the given version.
std::string ManualPage(const std::string& version);

} // namespace velmora::cli
