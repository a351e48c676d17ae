// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzer's seeds into the folder given as the only argument: the bad-input corpus of the
// tests, its regular files only (a fuzzer feeds bytes; the folder, FIFO and link of the corpus
// stand for nothing there).

#include "support/BadInputs.h"
#include "support/TestClips.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 1;
    }
    const fs::path seeds = argv[1];
    fs::remove_all(seeds);
    fs::create_directories(seeds);
    const velmora::testsupport::ScratchFolder scratch;
    const fs::path corpus = scratch.File("corpus");
    fs::create_directory(corpus);
    int written = 0;
    for (const fs::path& input : velmora::testsupport::MakeBadInputs(corpus, scratch.Path())) {
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(input, error))) {
            continue;
        }
        // Numbered names: some inputs are named to trouble a program's handling of names.
        fs::copy_file(input, seeds / ("seed" + std::to_string(written++) + input.extension().string()));
    }
    std::printf("%d seeds in %s\n", written, seeds.c_str());
    return written > 0 ? 0 : 1;
}
