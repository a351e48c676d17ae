// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Shell completions for velmora-cli, rendered from its option table: every option name, the
// choices of an option that has them, files for the video and --save, folders for --output.
namespace velmora::cli {

// A bash completion script, as bash-completion loads it from its completions folder.
std::string BashCompletion();

// A zsh completion function (the file _velmora-cli), as compinit finds it on the fpath.
std::string ZshCompletion();

// Fish's completions, as fish loads them from its vendor completions folder.
std::string FishCompletion();

} // namespace velmora::cli
