// SPDX-License-Identifier: GPL-3.0-or-later
// Writes velmora-cli's shell completions into a folder, rendered from the same option table as
// velmora-cli parses its command line with: velmora-cli (bash), _velmora-cli (zsh) and
// velmora-cli.fish (fish).
//
//   velmora-cli-completions FOLDER
#include "cli/CliCompletions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool Written(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-cli-completions FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const bool written = Written(folder / "velmora-cli", velmora::cli::BashCompletion()) &&
                         Written(folder / "_velmora-cli", velmora::cli::ZshCompletion()) &&
                         Written(folder / "velmora-cli.fish", velmora::cli::FishCompletion());
    return written ? 0 : 1;
}
