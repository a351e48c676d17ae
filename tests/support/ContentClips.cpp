// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ContentClips.h"

#include "support/ChildProcess.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace velmora::testsupport {
namespace {

namespace fs = std::filesystem;

using Rgb = std::vector<std::uint8_t>;

// Photographs of Debian's wallpaper package lomiri-wallpapers, those with fine detail all over
// first (the sharpness of a picture of smooth gradients says little).
std::vector<fs::path> PhotographFiles()
{
    std::vector<fs::path> files;
    for (const char* name : {"Dragonfly_by_Bolly.jpg", "Picture_1A_by_freespace.jpg", "Kleiber_by_Lukas_Baubkus.jpg",
                             "aitzgorri_by_Aitzol_Berasategi.jpg", "Wine_by_Jakkub_Mede.jpg",
                             "picosdeeuropa_by_Aitzol_Berasategi.jpg", "Picture_0B_by_freespace.jpg",
                             "Bridge_by_Sander_Klootwijk.jpg", "friends_by_Aitzol_Berasategi.jpg",
                             "sunset_by_Aitzol_Berasategi.jpg"}) {
        // A clip's photo numbers are positions in this list, so a file that is not installed moves
        // the later ones up by one. Ten names are tried and the clips use at most eight, which
        // leaves room for two to be missing.
        const fs::path file = fs::path("/usr/share/backgrounds") / name;
        if (fs::is_regular_file(file)) {
            files.push_back(file);
        }
    }
    return files;
}

// A picture of RGB rows.
struct Frame {
    int Width = 0;
    int Height = 0;
    // Width x Height x 3 bytes, rows without padding: the pixel at (x, y) starts at (y * Width +
    // x) * 3.
    Rgb Pixels;
};

// Gives the first `count` installed photographs, in list order, scaled and cropped to width x
// height. Throws when too few are installed or when ffmpeg's output is not exactly the expected
// size.
std::vector<Frame> ReadStills(int width, int height, int count)
{
    const std::vector<fs::path> files = PhotographFiles();
    if (static_cast<int>(files.size()) < count) {
        throw std::runtime_error("the clips need " + std::to_string(count) +
                                 " wallpaper photographs in /usr/share/backgrounds; install lomiri-wallpapers "
                                 "(scripts/setup.sh does)");
    }
    // One run of the ffmpeg program cuts them all to the size, one picture after the other.
    std::vector<std::string> commandLine{"ffmpeg", "-nostdin", "-v", "error"};
    std::string graph;
    std::string joined;
    const std::string size = std::to_string(width) + ":" + std::to_string(height);
    for (int i = 0; i < count; ++i) {
        commandLine.insert(commandLine.end(), {"-i", files[static_cast<std::size_t>(i)].string()});
        const std::string label = "[p" + std::to_string(i) + "]";
        // Each input is scaled until it covers the size, keeping its proportions, and what sticks
        // out is cropped. Input i gets the time of i seconds. All leave with the same size, pixel
        // shape and format, as concat needs to join them.
        graph += "[" + std::to_string(i) + ":v]scale=" + size + ":force_original_aspect_ratio=increase,crop=" + size +
                 ",setsar=1,format=rgb24,setpts=" + std::to_string(i) + "/TB" + label + ";";
        joined += label;
    }
    graph += joined + "concat=n=" + std::to_string(count) + ":v=1:a=0";
    // With passthrough ffmpeg writes each picture once, neither repeating nor dropping any to suit
    // a frame rate; the size check below counts on that.
    commandLine.insert(commandLine.end(),
                       {"-filter_complex", graph, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const ProcessResult ffmpeg = RunProcess(commandLine);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    // Raw video has no headers, so the size alone tells whether all pictures came: three of 200 x
    // 112 are 3 x 67200 = 201600 bytes. It also keeps the slices below inside the output.
    if (ffmpeg.ExitCode != 0 || ffmpeg.Out.size() != bytes * static_cast<std::size_t>(count)) {
        throw std::runtime_error("the ffmpeg program could not read the photographs: " + ffmpeg.Err);
    }
    std::vector<Frame> stills;
    for (int i = 0; i < count; ++i) {
        const auto from = ffmpeg.Out.begin() + static_cast<std::ptrdiff_t>(bytes) * i;
        stills.push_back(Frame{width, height, Rgb(from, from + static_cast<std::ptrdiff_t>(bytes))});
    }
    return stills;
}

// The photographs at one size, read once for every clip that needs them.
const std::vector<Frame>& Stills(int width, int height, int count)
{
    static std::mutex lock;
    static std::map<std::pair<int, int>, std::vector<Frame>> read;
    // Held while ffmpeg runs too, so a second caller for the same size waits and then finds the
    // pictures instead of reading them again.
    const std::lock_guard<std::mutex> guard(lock);
    // A std::map leaves its elements in place when others are added, so a returned reference
    // outlives requests for other sizes. A request for more pictures of the same size replaces the
    // list it refers to. If reading throws, the entry stays empty and the next call tries again.
    std::vector<Frame>& stills = read[{width, height}];
    if (static_cast<int>(stills.size()) < count) {
        stills = ReadStills(width, height, count);
    }
    return stills;
}

// The width x height part of a larger still whose left edge is at x.
Frame Cropped(const Frame& still, int x, int y, int width, int height)
{
    // Nothing is checked here: x + width and y + height must stay within the still, or the copy
    // reads outside its rows.
    Frame frame{width, height, Rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)};
    for (int row = 0; row < height; ++row) {
        const auto from = still.Pixels.begin() + (static_cast<std::ptrdiff_t>(row + y) * still.Width + x) * 3;
        std::copy(from, from + static_cast<std::ptrdiff_t>(width) * 3,
                  frame.Pixels.begin() + static_cast<std::ptrdiff_t>(row) * width * 3);
    }
    return frame;
}

// Mixes two frames of equal size; share is the part of `to`, from 0 to 1. Adding 0.5 rounds to the
// nearest value: 100 and 200 at a share of 1/26 give 103.85, stored as 104.
Frame Blend(const Frame& from, const Frame& to, double share)
{
    Frame frame = from;
    for (std::size_t i = 0; i < frame.Pixels.size(); ++i) {
        frame.Pixels[i] =
            static_cast<std::uint8_t>(from.Pixels[i] * (1.0 - share) + to.Pixels[i] * share + 0.5);
    }
    return frame;
}

// Adds `add` and a random step from -noise to noise to each sample. The generator starts from the
// seed, so the same seed gives the same picture on every run.
Frame Lit(const Frame& from, int add, int noise, unsigned seed)
{
    Frame frame = from;
    unsigned state = seed;
    for (std::uint8_t& sample : frame.Pixels) {
        state = state * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. With noise 2 the remainder by 5 is 0 to 4, which becomes -2 to 2.
        const int jitter = noise == 0 ? 0 : static_cast<int>((state >> 16) % static_cast<unsigned>(2 * noise + 1)) - noise;
        sample = static_cast<std::uint8_t>(std::clamp(sample + add + jitter, 0, 255));
    }
    return frame;
}

// Three passes of a box of 2 x radius + 1 pixels across and then down: close to a Gaussian blur.
Frame Blurred(const Frame& from, int radius)
{
    Frame frame = from;
    std::vector<int> line;
    // Blurs in place along one direction. `at` gives the pixel at position i of line l, so the
    // same code serves rows and columns.
    const auto pass = [&](int length, int lines, auto at) {
        line.resize(static_cast<std::size_t>(length));
        for (int l = 0; l < lines; ++l) {
            for (int c = 0; c < 3; ++c) {
                for (int repeat = 0; repeat < 3; ++repeat) {
                    for (int i = 0; i < length; ++i) {
                        // The line is copied out before each repeat, since the sums need
                        // neighbours that the loop below has already overwritten in the frame.
                        line[static_cast<std::size_t>(i)] = at(l, i)[c];
                    }
                    for (int i = 0; i < length; ++i) {
                        int sum = 0;
                        for (int d = -radius; d <= radius; ++d) {
                            // Beyond either end the edge pixel is repeated, so the divisor stays
                            // the same and the borders do not darken.
                            sum += line[static_cast<std::size_t>(std::clamp(i + d, 0, length - 1))];
                        }
                        // Adding radius rounds to the nearest value: with radius 1 a sum of 5
                        // gives (5 + 1) / 3 = 2.
                        at(l, i)[c] = static_cast<std::uint8_t>((sum + radius) / (2 * radius + 1));
                    }
                }
            }
        }
    };
    std::uint8_t* pixels = frame.Pixels.data();
    const int width = frame.Width;
    pass(frame.Width, frame.Height, [&](int y, int x) { return pixels + (static_cast<std::ptrdiff_t>(y) * width + x) * 3; });
    // Here a line is a column, so length and count change places; it works on the result of the
    // pass across.
    pass(frame.Height, frame.Width, [&](int x, int y) { return pixels + (static_cast<std::ptrdiff_t>(y) * width + x) * 3; });
    return frame;
}

// Encodes the frames with x264 (B-frames, a key frame every two seconds at the most).
void Encode(const std::vector<Frame>& frames, const fs::path& file)
{
    // The raw frames lie beside the clip under its full name, clip.mp4.rgb for clip.mp4. The block
    // below closes the stream, so that everything is written before ffmpeg reads it.
    const fs::path raw = fs::path(file).concat(".rgb");
    {
        std::ofstream out(raw, std::ios::binary);
        for (const Frame& frame : frames) {
            out.write(reinterpret_cast<const char*>(frame.Pixels.data()), static_cast<std::streamsize>(frame.Pixels.size()));
        }
        if (!out) {
            throw std::runtime_error("cannot write " + raw.string());
        }
    }
    // Raw video carries neither size nor rate, so both stand before -i. There must be at least one
    // frame, and all must have the size of the first. The yuv420p format halves the colour planes
    // both ways, so x264 needs an even width and height.
    const ProcessResult ffmpeg = RunProcess(
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
         std::to_string(frames.front().Width) + "x" + std::to_string(frames.front().Height), "-r",
         std::to_string(kContentClipRate), "-i", raw.string(), "-c:v", "libx264", "-preset", "veryfast", "-crf", "16",
         "-bf", "3", "-g", std::to_string(2 * kContentClipRate), "-pix_fmt", "yuv420p", file.string()});
    // Removed before the exit code is looked at, so that a failed encoding leaves no raw file
    // behind either.
    fs::remove(raw);
    if (ffmpeg.ExitCode != 0) {
        throw std::runtime_error("the ffmpeg program could not encode " + file.string() + ": " + ffmpeg.Err);
    }
}

// A shot: a pan across a photograph, larger than the frame by a quarter each way.
struct Pan {
    // Not owned: it points into the list held by Stills, and must be wider than the frame, as At
    // divides by twice the difference.
    const Frame* Still = nullptr;
    int Width = 0;
    int Height = 0;
    int Speed = 1;  // pixels a frame
    int Offset = 0; // where the pan starts

    Frame At(int k) const
    {
        const int room = Still->Width - Width;
        // The position runs to the right edge and back, with a period of 2 x room. With 40 pixels
        // of room, speed 1 and offset 0, frame 50 gives 50, which is past 40 and turns into 80 -
        // 50 = 30.
        int x = (Offset + k * Speed) % (2 * room);
        if (x > room) {
            x = 2 * room - x; // back again
        }
        return Cropped(*Still, x, (Still->Height - Height) / 2, Width, Height);
    }
};

enum class Join { None, Cut, Fade };

// The shot list fills these fields by position, so their order matters; a shot that stops after
// Before has no flash.
struct Shot {
    int Photo;
    int Length; // frames, the fade into it included
    Join Before;
    int FlashAt = -1; // frame of the shot where a flash starts
    int FlashLength = 0;
    int FlashPhoto = -1; // -1: a white flash
};

} // namespace

std::vector<std::vector<std::uint8_t>> Photographs(int width, int height, int count)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const Frame& still : Stills(width, height, count)) {
        pictures.push_back(still.Pixels);
    }
    return pictures;
}

// Composes all shots in memory and notes the true frame numbers as it goes, so clip and truth come
// from the same plan. Numbers count from 0 over the whole clip.
SceneClip WriteSceneClip(const fs::path& file, int width, int height)
{
    constexpr int kPhotos = 8;
    constexpr int kFadeFrames = kContentClipRate; // one second
    const std::vector<Frame>& stills = Stills(width + width / 4, height + height / 4, kPhotos);
    // The speed grows with the width, so a pan takes about as long at any size: at 160 pixels it
    // crosses 40 pixels of room in 40 frames, at 640 it crosses 160 by fours, again in 40.
    const int speed = std::max(1, width / 160);
    // The lengths add up to 480 frames. The third shot, for instance, starts at 45 + 35 = 80, so
    // 80 is a cut and its flash of photo 6 starts at 95; the fourth starts at 125 and its fade
    // ends at 150. The first shot must not fade in, as there is no pan before it.
    const std::vector<Shot> shots = {
        {0, 45, Join::None, 20, 1, -1}, {1, 35, Join::Cut},  {2, 45, Join::Cut, 15, 2, 6},
        {3, 50, Join::Fade},            {4, 35, Join::Cut},  {5, 55, Join::Fade},
        {6, 35, Join::Cut, 12, 1, 1},   {7, 40, Join::Cut},  {0, 55, Join::Fade},
        {2, 40, Join::Cut},             {4, 45, Join::Cut, 20, 2, -1},
    };
    SceneClip clip;
    std::vector<Frame> frames;
    const Frame white{width, height, Rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255)};
    Pan previous;
    int previousFrames = 0;
    for (std::size_t s = 0; s < shots.size(); ++s) {
        const Shot& shot = shots[s];
        const Pan pan{&stills[static_cast<std::size_t>(shot.Photo)], width, height, speed,
                      static_cast<int>(s) * 7 * speed};
        const auto start = static_cast<std::int64_t>(frames.size());
        if (shot.Before == Join::Cut) {
            clip.Cuts.push_back(start);
        } else if (shot.Before == Join::Fade) {
            clip.FadeEnds.push_back(start + kFadeFrames);
        }
        if (shot.FlashAt >= 0) {
            clip.Flashes.push_back(start + shot.FlashAt);
        }
        for (int k = 0; k < shot.Length; ++k) {
            Frame frame = pan.At(k);
            if (shot.Before == Join::Fade && k < kFadeFrames) {
                // The shot before goes on panning beneath the new one as it fades in.
                frame = Blend(previous.At(previousFrames + k), frame, static_cast<double>(k + 1) / (kFadeFrames + 1));
            }
            // A flash replaces the frame while k runs on, so afterwards the pan is where it would
            // have been without it.
            if (shot.FlashAt >= 0 && k >= shot.FlashAt && k < shot.FlashAt + shot.FlashLength) {
                frame = shot.FlashPhoto < 0 ? white
                                            : Pan{&stills[static_cast<std::size_t>(shot.FlashPhoto)], width, height,
                                                  speed, 0}
                                                  .At(k);
            }
            frames.push_back(std::move(frame));
        }
        previous = pan;
        previousFrames = shot.Length;
    }
    clip.FrameCount = static_cast<std::int64_t>(frames.size());
    Encode(frames, file);
    return clip;
}

SharpnessClip WriteSharpnessClip(const fs::path& file, int width, int height, int interval)
{
    constexpr int kPhotos = 6;
    constexpr int kIntervals = 8;
    const std::vector<Frame>& stills = Stills(width, height, kPhotos);
    const int scale = std::max(1, width / 160);
    // The blur of the other frames, as box radii at 160 pixels across: from slight to strong.
    const int radii[] = {1, 2, 1, 3, 2};
    SharpnessClip clip;
    clip.Interval = interval;
    std::vector<Frame> frames;
    for (int j = 0; j < kIntervals; ++j) {
        const Frame& still = stills[static_cast<std::size_t>(j % kPhotos)];
        // The sharp frame moves about, so that picking a fixed place in each interval does not
        // find it: with an interval of 10 the places are 1, 4, 7, 0, 3, 6, 9, 2, which makes
        // frames 1, 14, 27, 30 and so on.
        const int sharp = (j * 3 + 1) % interval;
        clip.SharpFrames.push_back(static_cast<std::int64_t>(j) * interval + sharp);
        for (int k = 0; k < interval; ++k) {
            // The radii start one further on in each interval, and grow with the width so that the
            // blur looks alike at any size: 1 to 3 pixels at 160, 4 to 12 at 640.
            frames.push_back(k == sharp ? still : Blurred(still, radii[(j + k) % 5] * scale));
        }
    }
    clip.FrameCount = static_cast<std::int64_t>(frames.size());
    Encode(frames, file);
    return clip;
}

DuplicatesClip WriteDuplicatesClip(const fs::path& file, int width, int height, int stretch)
{
    constexpr int kPhotos = 8;
    const std::vector<Frame>& stills = Stills(width, height, kPhotos);
    // A photograph's number, or a repeat of the stretch before: exact (-1) or nearly (-2).
    const int plan[] = {0, 1, -1, 2, -2, 3, 4, -1, -2, 5, 6, -2, 7, 0};
    DuplicatesClip clip;
    clip.Stretch = stretch;
    std::vector<Frame> frames;
    Frame last;
    unsigned seed = 1;
    for (const int item : plan) {
        const auto start = static_cast<std::int64_t>(frames.size());
        Frame picture;
        if (item >= 0) {
            picture = stills[static_cast<std::size_t>(item)];
        } else {
            clip.Duplicates.push_back(start);
            // Lit adds 2 and a step of -2 to 2, so a sample rises by 0 to 4. The picture is made
            // once for the stretch: its frames share the same noise and are identical before
            // encoding.
            picture = item == -1 ? last : Lit(last, 2, 2, seed++);
        }
        for (int k = 0; k < stretch; ++k) {
            frames.push_back(picture);
        }
        last = std::move(picture);
    }
    clip.FrameCount = static_cast<std::int64_t>(frames.size());
    Encode(frames, file);
    return clip;
}

// Goes through the true frames in order and gives each the nearest found frame still free. With
// truth 10 and 20, found 11, 12 and 30 and a tolerance of 2, frame 10 takes 11 and 20 gets none:
// precision 1/3, recall 1/2.
Detection Match(const std::vector<std::int64_t>& found, const std::vector<std::int64_t>& truth, std::int64_t tolerance)
{
    Detection detection;
    detection.Found = static_cast<int>(found.size());
    detection.Truth = static_cast<int>(truth.size());
    std::vector<bool> used(found.size(), false);
    for (const std::int64_t frame : truth) {
        std::size_t best = found.size();
        for (std::size_t i = 0; i < found.size(); ++i) {
            // found.size() stands for no match yet. Of two equally near frames the one listed
            // first wins, and a used one is passed over, so no found frame counts twice.
            if (!used[i] && std::llabs(found[i] - frame) <= tolerance &&
                (best == found.size() || std::llabs(found[i] - frame) < std::llabs(found[best] - frame))) {
                best = i;
            }
        }
        if (best != found.size()) {
            used[best] = true;
            ++detection.TruePositives;
        }
    }
    return detection;
}

} // namespace velmora::testsupport
