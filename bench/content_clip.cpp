// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the tests' clip of shots (hard cuts, one-second fades and flashes over panning
// photographs) at a size of one's choice, and prints where its shots start, for
// bench/scene_choice.sh:
//   bench_content_clip FILE WIDTH HEIGHT
// prints one JSON object: {"frames": N, "rate": 25, "cuts": [...], "fades": [...], "flashes": [...]}.
#include "support/ContentClips.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

std::string List(const std::vector<std::int64_t>& frames)
{
    std::string text = "[";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(frames[i]);
    }
    return text + "]";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_content_clip FILE WIDTH HEIGHT\n");
        return 2;
    }
    try {
        const velmora::testsupport::SceneClip clip =
            velmora::testsupport::WriteSceneClip(argv[1], std::stoi(argv[2]), std::stoi(argv[3]));
        std::printf("{\"frames\": %lld, \"rate\": %d, \"cuts\": %s, \"fades\": %s, \"flashes\": %s}\n",
                    static_cast<long long>(clip.FrameCount), velmora::testsupport::kContentClipRate,
                    List(clip.Cuts).c_str(), List(clip.FadeEnds).c_str(), List(clip.Flashes).c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_content_clip: %s\n", error.what());
        return 1;
    }
    return 0;
}
