// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual page velmora-cli(1), rendered from the same description of the options as
// velmora-cli --help:
//
//   velmora-cli-manual OUTPUT.1
#include "cli/CliHelp.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-cli-manual OUTPUT.1\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << velmora::cli::ManualPage(VELMORA_VERSION);
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
