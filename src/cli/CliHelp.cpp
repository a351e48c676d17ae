// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliHelp.h"

#include "cli/CliOptionTable.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <string_view>

namespace velmora::cli {
namespace {

// The options of one group, as the option table describes them.
std::vector<OptionHelp> GroupOptions(OptionGroup group)
{
    // Entries keep the table's order, which is thus their order in --help and in the manual page.
    std::vector<OptionHelp> options;
    for (const OptionEntry& entry : OptionTable()) {
        if (entry.Group == group) {
            // A value that may be left out is shown in brackets, and OptionalValue wins over Value
            // when both are set. A flag, with neither, gets an empty placeholder.
            const std::string value = entry.OptionalValue.empty() ? entry.Value : "[" + entry.OptionalValue + "]";
            options.push_back({entry.Short, entry.Long, value, entry.Text, entry.Default});
        }
    }
    return options;
}

// Holds all texts plain: no line breaks, indents or roff escapes. Wrapped and CommandLines lay
// them out for the terminal and Roff escapes them for the manual page, so an escape written here
// would be shown as text.
HelpPage MakePage()
{
    HelpPage page;
    page.Synopsis = "[OPTIONS] VIDEO";
    page.Summary = "take still pictures from a video";
    page.Description = {
        "Takes still pictures from VIDEO at a steady rate (or exactly the frames that --every-frame, --frames, "
        "--times or --key-frames name, or the first frame of each shot with --scenes) and writes them as numbered files (the video's name, a "
        "zero-padded number and the format's extension, or as --name says) into the folder OutputPics inside the "
        "output folder, or writes them all into one animation (an animated GIF, an animated WebP or an APNG). With "
        "--capture it saves one frame as one picture file instead, as "
        "the window's capture button does.",
        "VIDEO \"-\" is standard input (cat clip.ts | velmora-cli -): it is read to its end into a temporary file "
        "first (in TMPDIR, else /tmp), so every format works from a pipe, and the pictures are named stdin0.jpg, "
        "stdin1.jpg, ... (an animated GIF stdin.gif). A file named \"-\" is given as ./-.",
        "A short option takes its value attached or as the next word: -r2 is -r 2, -fpng is -f png. The progress "
        "line fits the terminal's width; a terminal that cannot move its cursor (TERM=dumb) gets a plain line every "
        "five seconds and one at the end.",
    };

    // Its Title stays empty, and both renderers then leave out the heading.
    HelpSection main;
    main.Options = GroupOptions(OptionGroup::Main);

    HelpSection formats;
    formats.Title = "Format options (each applies to its own format only)";
    formats.Options = GroupOptions(OptionGroup::Format);

    HelpSection capture;
    capture.Title = "Capture (one frame as one picture, instead of a run)";
    capture.Options = GroupOptions(OptionGroup::Capture);
    capture.Note = "An existing FILE follows --overwrite: replace writes over it, skip and cancel keep it (ask: r or a "
                   "replaces it, s or c keeps it; cancel and c end with exit status 5). --output, --format, --rate, "
                   "--start, --end and the format options do not go with --capture; --json prints written and file.";

    HelpSection running;
    running.Title = "Running";
    running.Options = GroupOptions(OptionGroup::Running);
    // The sections are copied into the list, so their options and notes must be set before this
    // line. Both outputs follow this order.
    page.Sections = {main, formats, capture, running};

    page.Interruption = {
        "Ctrl-C (or SIGTERM, or SIGHUP when the terminal goes away) stops the run after the picture being written; "
        "every picture written so far stays. "
        "An animation (animated GIF, animated WebP or APNG) is written only at the end: Ctrl-C before then leaves "
        "no file of it.",
        "A signal that was ignored when velmora-cli started stays ignored: under nohup the run goes on when the "
        "terminal goes away.",
    };
    // The last three follow the shell's custom of 128 plus the signal's number: SIGHUP is 1,
    // SIGINT 2 and SIGTERM 15. HelpText pads the terms into a narrow column that leaves room for
    // three digits.
    page.ExitStatus = {
        {"0", "the run completed; pictures skipped because they exist are included, and standard error says how "
              "many were skipped"},
        {"1", "usage error: an option or a value is wrong (nothing was done)"},
        {"2", "the video could not be loaded"},
        {"3", "output folder error"},
        {"4", "the run failed, or some pictures could not be decoded or written, or the video's stream ended long "
              "before its declared end, or standard output could not be written"},
        {"5", "stopped at an existing file by --overwrite cancel or the answer c; the pictures before it were "
              "written"},
        {"129", "stopped by SIGHUP"},
        {"130", "interrupted by Ctrl-C"},
        {"143", "stopped by SIGTERM"},
    };
    // CommandLines may break a command at any space, also one inside quotes, so a quoted argument
    // such as the --name pattern should contain none.
    page.Examples = {
        {"velmora-cli holiday.mp4", "one JPEG per second of the whole video into ./OutputPics/"},
        {"velmora-cli -f png -r 0.5 --start 00:01:00 --end 00:02:00 -o ~/pictures holiday.mp4",
         "a PNG every two seconds of the second minute"},
        {"velmora-cli -f animated-gif -r 10 --size 320x180 --gif-delay 0.1 --end 5 clip.mkv",
         "the first five seconds as one animated GIF, OutputPics/clip.gif"},
        {"velmora-cli -f png --every-frame 10 --name '{base}_{frame:06}' --index csv holiday.mp4",
         "every 10th frame as holiday_000000.png, holiday_000010.png, ..., with OutputPics/holiday.frames.csv "
         "saying which frame and time each picture is"},
        {"velmora-cli --key-frames --start 00:01:00 --end 00:02:00 holiday.mp4",
         "the key frames of the second minute, without decoding the frames between them"},
        {"velmora-cli --scenes --index csv holiday.mp4",
         "a picture at the start of each shot, with the difference that started it in the index"},
        {"velmora-cli -f png -r 2 --sharpest --skip-similar holiday.mp4",
         "the sharpest frame of each half second, leaving out those that look like the picture before"},
        {"velmora-cli --capture 00:01:30 --save shot.png --size 640x360 --effect GrayScale holiday.mp4",
         "the frame at 1 min 30 s as a 640 x 360 grey PNG, shot.png"},
    };
    return page;
}

// ---- the terminal's text ----

// The width of a classic terminal: --help reads whole in one without a line broken by the terminal.
constexpr std::size_t kLineWidth = 80;

// Words broken at spaces into lines of at most kLineWidth characters: the first line continues
// `line`, each later one starts at `nextIndent`, and each broken line ends in `breakMark`.
std::string WordLines(std::string line, std::string_view words, std::size_t nextIndent, std::string_view breakMark)
{
    std::string text;
    // Reading word by word drops the text's own spacing: runs of spaces and line breaks count as
    // one gap.
    std::istringstream stream{std::string(words)};
    std::string word;
    // Tells a line that holds only its indent or prefix from one with words. The first word then
    // gets no extra space before it, and a word too long for any line is put on a line of its own
    // instead of leaving empty lines before it.
    bool lineHasWord = false;
    while (stream >> word) {
        // Counts the joining space and the mark: with " \" as the mark, 78 characters are left for
        // the text. Room for the mark is kept even before the last word, as the loop does not know
        // that it is the last.
        if (lineHasWord && line.size() + 1 + word.size() + breakMark.size() > kLineWidth) {
            text += line;
            text += breakMark;
            text += "\n";
            line.assign(nextIndent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord) {
            line += ' ';
        }
        line += word;
        lineHasWord = true;
    }
    // The last line gets no mark, so a command ends there. With no words at all, the prefix alone
    // is returned as a line.
    return text + line + "\n";
}

// A paragraph broken at spaces: the first line continues `line` (already `line.size()`
// characters long), the others start at `indent`.
std::string Wrapped(std::string line, std::string_view paragraph, std::size_t indent)
{
    return WordLines(std::move(line), paragraph, indent, "");
}

// An example's command line as the shell takes it: broken at spaces into lines that end in a
// backslash, so that it is still one command when copied.
std::string CommandLines(std::string_view command, std::size_t indent)
{
    // Continuation lines stand two deeper than the first, so with HelpText's indent of 2 they
    // start at 4.
    return WordLines(std::string(indent, ' '), command, indent + 2, " \\");
}

std::string TerminalNames(const OptionHelp& option)
{
    // Gives "-o, --output DIR", or "--output DIR" without a short name. TerminalSection measures
    // this same text to place its column.
    std::string names = option.Short.empty() ? option.Long : option.Short + ", " + option.Long;
    return option.Value.empty() ? names : names + " " + option.Value;
}

std::string WithDefault(const OptionHelp& option)
{
    // Used by both renderers, so the default reads the same in --help and in the manual page.
    return option.Default.empty() ? option.Text : option.Text + " (default: " + option.Default + ")";
}

std::string TerminalSection(const HelpSection& section)
{
    std::string text = section.Title.empty() ? "" : section.Title + ":\n";
    // The descriptions start in one column, after the section's longest names.
    std::size_t column = 0;
    for (const OptionHelp& option : section.Options) {
        // Two spaces of indent, the names and a gap of at least two: "-o, --output DIR" is 16
        // characters long and needs column 20.
        column = std::max(column, 2 + TerminalNames(option).size() + 2);
    }
    for (const OptionHelp& option : section.Options) {
        std::string line = "  " + TerminalNames(option);
        // This only pads: the column is at least two wider than any line of names, so no name is
        // cut.
        line.resize(column, ' ');
        text += Wrapped(line, WithDefault(option), column);
    }
    if (!section.Note.empty()) {
        text += "\n" + Wrapped("  ", section.Note, 2);
    }
    return text;
}

// ---- the manual page ----

// Text as the man macros read it: backslashes and hyphens escaped, and no line that starts with
// a control character.
std::string Roff(std::string_view text)
{
    // Takes plain text and must run once, before any font escapes are added: a second pass would
    // escape the backslashes of the first. Double quotes are left as they are.
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-') {
            escaped += "\\-";
        } else {
            escaped += c;
        }
    }
    // roff reads a line that starts with "." or "'" as a request and would drop it from the page;
    // the zero-width \& in front prevents that. Only the start of the text is checked, so the text
    // must hold no line breaks.
    if (!escaped.empty() && (escaped.front() == '.' || escaped.front() == '\'')) {
        escaped.insert(0, "\\&");
    }
    return escaped;
}

// Names are bold and the placeholder italic, as in \fB\-o\fR, \fB\-\-output\fR \fIDIR\fR. Each
// part is escaped on its own so that the font changes around it stay intact.
std::string ManualNames(const OptionHelp& option)
{
    std::string names = option.Short.empty() ? "" : "\\fB" + Roff(option.Short) + "\\fR, ";
    names += "\\fB" + Roff(option.Long) + "\\fR";
    return option.Value.empty() ? names : names + " \\fI" + Roff(option.Value) + "\\fR";
}

} // namespace

// The page is built on the first call and kept until the program ends, so callers may hold the
// reference. The initialization of a local static is safe when several threads make the first
// call.
const HelpPage& CommandLineHelp()
{
    static const HelpPage page = MakePage();
    return page;
}

std::string HelpText()
{
    const HelpPage& page = CommandLineHelp();
    std::string text = "Usage: velmora-cli " + page.Synopsis + "\n\n";
    for (const std::string& paragraph : page.Description) {
        // Wrapped already ends the line, so this second line break leaves a blank line after the
        // paragraph.
        text += Wrapped("", paragraph, 0) + "\n";
    }
    for (const HelpSection& section : page.Sections) {
        text += TerminalSection(section) + "\n";
    }
    for (const std::string& paragraph : page.Interruption) {
        text += Wrapped("", paragraph, 0);
    }
    text += "\nExit status:\n";
    for (const HelpEntry& status : page.ExitStatus) {
        std::string line = "  " + status.Term;
        // Two spaces, up to three digits and a gap of two: "  129" is padded from 5 to 7. resize
        // would cut a term of more than five characters.
        line.resize(7, ' ');
        text += Wrapped(line, status.Text, 7);
    }
    text += "\nExamples:\n";
    for (const HelpEntry& example : page.Examples) {
        // The explanation starts at 6, deeper than the command at 2 and its continuation lines at
        // 4, so the two can be told apart.
        text += CommandLines(example.Term, 2) + Wrapped("      ", example.Text, 6);
    }
    return text;
}

// Walks the same page as HelpText but writes roff source, in which each macro needs a line of its
// own. Lines are not wrapped here, since the man viewer fills them to its own width.
std::string ManualPage(const std::string& version)
{
    const HelpPage& page = CommandLineHelp();
    std::string man = ".\\\" SPDX-License-Identifier: GPL-3.0-or-later\n"
                      ".\\\" Made by the build from velmora-cli's own help; edit src/cli/CliOptionTable.cpp (the options)\n"
                      ".\\\" or src/cli/CliHelp.cpp (the rest) instead.\n";
    man += ".TH VELMORA\\-CLI 1 \"\" \"Velmora " + Roff(version) + "\" \"User Commands\"\n";
    // No hyphenation: option names and values in the text stay whole, as they are typed.
    man += ".nh\n";
    man += ".SH NAME\nvelmora\\-cli \\- " + Roff(page.Summary) + "\n";
    // The synopsis is written out here to give its words their fonts and is not taken from
    // page.Synopsis, so a change to one must be made in the other too.
    man += ".SH SYNOPSIS\n.B velmora\\-cli\n[\\fIOPTIONS\\fR] \\fIVIDEO\\fR\n";
    man += ".SH DESCRIPTION\n";
    for (const std::string& paragraph : page.Description) {
        man += ".PP\n" + Roff(paragraph) + "\n";
    }
    man += ".SH OPTIONS\n";
    for (const HelpSection& section : page.Sections) {
        if (!section.Title.empty()) {
            // The title is a single quoted argument, and Roff does not escape double quotes, so a
            // title must hold none.
            man += ".SS \"" + Roff(section.Title) + "\"\n";
        }
        for (const OptionHelp& option : section.Options) {
            // .TP takes the next line as the hanging tag and what follows as its indented text, so
            // the names must stay on one line.
            man += ".TP\n" + ManualNames(option) + "\n" + Roff(WithDefault(option)) + "\n";
        }
        if (!section.Note.empty()) {
            // .PP ends the indent of the last .TP, so that the note reads as a paragraph on the
            // whole section and not as part of the last option.
            man += ".PP\n" + Roff(section.Note) + "\n";
        }
    }
    man += ".SH SIGNALS\n";
    for (const std::string& paragraph : page.Interruption) {
        man += ".PP\n" + Roff(paragraph) + "\n";
    }
    man += ".SH \"EXIT STATUS\"\n";
    for (const HelpEntry& status : page.ExitStatus) {
        man += ".TP\n.B " + Roff(status.Term) + "\n" + Roff(status.Text) + "\n";
    }
    man += ".SH EXAMPLES\n";
    for (const HelpEntry& example : page.Examples) {
        man += ".TP\n.B " + Roff(example.Term) + "\n" + Roff(example.Text) + "\n";
    }
    // .BR sets its arguments in bold and roman by turns and joins them without a space, which
    // gives velmora(1).
    man += ".SH \"SEE ALSO\"\n.BR velmora (1)\n";
    return man;
}

} // namespace velmora::cli
