// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Messages.h"

namespace velmora::cli {

std::string MessageLines(std::string_view text)
{
    const std::string prefix = std::string(kProgramName) + ": ";
    std::string lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines += prefix;
        lines += text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A newline at the very end opens no further line: "a\nb\n" gives two prefixed lines and
        // no closing newline. Empty text still gives the bare prefix, which TerminalLine measures
        // and prints before its plain lines.
        if (end == std::string_view::npos || end + 1 == text.size()) {
            break;
        }
        lines += '\n';
        start = end + 1;
    }
    return lines;
}

void PrintLine(std::FILE* messages, const std::string& text)
{
    std::fprintf(messages, "%s\n", MessageLines(text).c_str());
    std::fflush(messages);
}

} // namespace velmora::cli
