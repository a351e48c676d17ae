// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/GifAssembly.h"

#include "imaging/GifFrameStore.h"
#include "imaging/GifStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace velmora::imaging {

namespace {

// Builds a GIF in two stages. Each added frame is reduced to a palette, compared with the canvas
// (the colours on screen after the frames so far) and kept as a packed plan that covers only the
// changed rectangle, so frames must be added in display order. Writing comes after the frames,
// because the choice between one shared colour table and a table per frame needs the colours of
// all plans. It leaves the plans as they are and unpacks them one at a time.
constexpr int kMaxDelay = 65535;

// Packs a colour as 0xRRGGBB, so that it can serve as a map key and be unpacked again in Write:
// red 1, green 2, blue 3 gives 0x010203.
std::uint32_t Key(const Rgb& c) { return (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B; }

// The colour table a plan is written with: its colours, then the transparent slot when used.
std::vector<Rgb> TableOf(const GifFramePlan& plan)
{
    std::vector<Rgb> table = plan.Colors;
    if (plan.TransparentIndex >= 0) {
        // The slot's colour is not shown. It goes last because BuildPlan sets TransparentIndex to
        // the number of colours, which is the position this append fills.
        table.push_back(Rgb{});
    }
    return table;
}

// An empty `local` makes the image use the global colour table.
GifImageBlock BlockOf(const GifFramePlan& plan, std::span<const std::uint8_t> indices, std::span<const Rgb> local)
{
    return GifImageBlock{plan.Left, plan.Top, plan.Width, plan.Height, indices, local};
}

// What one pixel of a frame becomes in one encoding: a palette index of the reduced frame, or
// transparent (kTransparent).
constexpr int kTransparent = -1;

// Both edges are inclusive, so columns 3 to 5 have a width of 3. A default rectangle is empty, and
// testing one axis is enough because AddPlan widens both together.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = -1; // inclusive
    int Bottom = -1;
    bool Empty() const { return Right < Left; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

// Builds a plan over `rect` from a per-pixel choice, with a compact colour list ordered by use.
// Returns nothing when the frame would need 256 colours and a transparent slot.
template <typename Choose>
std::optional<GifFramePlan> BuildPlan(const Rect& rect, int screenWidth, const ReducedGifFrame& reduced, Choose choose)
{
    // Counted by index into the reduced palette, so `choose` must return kTransparent or a value
    // from 0 to 255.
    std::array<std::size_t, 256> uses{};
    bool anyTransparent = false;
    std::vector<int> chosen(static_cast<std::size_t>(rect.Width()) * static_cast<std::size_t>(rect.Height()));
    std::size_t k = 0;
    for (int y = rect.Top; y <= rect.Bottom; ++y) {
        for (int x = rect.Left; x <= rect.Right; ++x, ++k) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(screenWidth) + static_cast<std::size_t>(x);
            const int index = choose(i);
            chosen[k] = index;
            if (index == kTransparent) {
                anyTransparent = true;
            } else {
                ++uses[static_cast<std::size_t>(index)];
            }
        }
    }
    std::vector<int> order;
    for (int i = 0; i < 256; ++i) {
        if (uses[static_cast<std::size_t>(i)] > 0) {
            order.push_back(i);
        }
    }
    // The transparent slot would get index 256, which does not fit a byte. Exactly 256 colours
    // without transparency still pass.
    if (anyTransparent && order.size() >= 256) {
        return std::nullopt;
    }
    // The stable sort leaves equally used colours in palette order, so equal input gives equal
    // plans.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return uses[static_cast<std::size_t>(a)] > uses[static_cast<std::size_t>(b)];
    });
    // Maps reduced palette indices to positions in the plan's own list: if index 2 is used 40
    // times and index 7 ten times, 2 becomes 0 and 7 becomes 1.
    std::array<std::uint8_t, 256> compact{};
    GifFramePlan plan;
    plan.Left = rect.Left;
    plan.Top = rect.Top;
    plan.Width = rect.Width();
    plan.Height = rect.Height();
    for (std::size_t n = 0; n < order.size(); ++n) {
        compact[static_cast<std::size_t>(order[n])] = static_cast<std::uint8_t>(n);
        plan.Colors.push_back(reduced.Palette[static_cast<std::size_t>(order[n])]);
    }
    if (anyTransparent) {
        plan.TransparentIndex = static_cast<int>(plan.Colors.size());
    }
    plan.Indices.reserve(chosen.size());
    for (const int index : chosen) {
        plan.Indices.push_back(index == kTransparent ? static_cast<std::uint8_t>(plan.TransparentIndex)
                                                     : compact[static_cast<std::size_t>(index)]);
    }
    return plan;
}

// The plan's indices, whether they are still whole or wait deflated.
std::vector<std::uint8_t> IndicesOf(const GifFramePlan& plan)
{
    // Empty indices mean that Pack has run; the deflated bytes then unfold to one byte for each
    // pixel of the plan's rectangle.
    if (!plan.Indices.empty()) {
        return plan.Indices;
    }
    return InflateBytes(plan.PackedIndices, static_cast<std::size_t>(plan.Width) * static_cast<std::size_t>(plan.Height));
}

// A plan as it waits for the write: its pixels' uses counted and its indices deflated, so that
// the frames of a long GIF do not all hold a byte a pixel.
void Pack(GifFramePlan& plan)
{
    // The extra counter is for the transparent slot, whose index equals the number of colours; it
    // stays 0 in a plan without transparency.
    plan.Uses.assign(plan.Colors.size() + 1, 0);
    for (const std::uint8_t index : plan.Indices) {
        ++plan.Uses[index];
    }
    plan.PackedIndices = DeflateBytes(plan.Indices);
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(plan.Indices);
}

// Measures the plan with its own colour table. It reads the whole indices, so it has to run before
// Pack empties them.
std::size_t PlanSize(const GifFramePlan& plan)
{
    const std::vector<Rgb> table = TableOf(plan);
    return EncodedImageSize(BlockOf(plan, plan.Indices, table), {});
}

} // namespace

// Aligns the picture to the top left corner: what reaches beyond the screen is cut off, and the
// screen outside a smaller picture is left as the new Picture was created. Only the first three
// bytes of each pixel are copied, so a fourth byte in the source is dropped.
Picture PlaceOnScreen(const Picture& picture, int width, int height)
{
    if (FitsScreen(picture, width, height)) {
        return picture;
    }
    Picture screen(width, height, PixelLayout::Bgr24);
    const int columns = std::min(width, std::max(picture.Width(), 0));
    const int rows = std::min(height, std::max(picture.Height(), 0));
    const int step = picture.BytesPerPixel();
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* source = picture.Row(y);
        std::uint8_t* target = screen.Row(y);
        for (int x = 0; x < columns; ++x, source += step, target += 3) {
            std::memcpy(target, source, 3);
        }
    }
    return screen;
}

// The canvas is filled with a default colour that no frame has drawn; canvasDrawn_ keeps the first
// frame from being compared with it.
GifAssembler::GifAssembler(int width, int height, std::unique_ptr<GifFrameReducer> reducer, GifOptimisation optimisation)
    : width_(width), height_(height), reducer_(std::move(reducer)), optimisation_(optimisation),
      tracker_(kGifUnchangedTolerance)
{
    canvas_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Rgb{});
}

// The unchanged pixels must be known before the reduction, which takes them as input. NoteChanges
// and AddReduced do the same work in two steps.
void GifAssembler::Add(const Picture& frame, int delayHundredths)
{
    const std::vector<std::uint8_t> unchanged = NoteChanges(frame);
    AddReduced(reducer_->Reduce(frame, unchanged), delayHundredths);
}

// Advances the tracker as well as reading it, so it has to be called once per frame and in display
// order. The result is empty unless the optimisation is Full.
std::vector<std::uint8_t> GifAssembler::NoteChanges(const Picture& frame)
{
    if (frame.Width() != width_ || frame.Height() != height_ || frame.Layout() != PixelLayout::Bgr24) {
        throw std::invalid_argument("GIF frame does not match the screen");
    }
    if (optimisation_ != GifOptimisation::Full) {
        return {};
    }
    std::vector<std::uint8_t> unchanged = tracker_.Unchanged(frame);
    // What the frame will be drawn with follows from its source and these pixels alone.
    tracker_.Update(frame, unchanged);
    return unchanged;
}

void GifAssembler::AddReduced(const ReducedGifFrame& reduced, int delayHundredths)
{
    if (reduced.Indices.size() != canvas_.size() || reduced.Keep.size() != canvas_.size() ||
        reduced.Palette.empty() || reduced.Palette.size() > 256) {
        throw std::logic_error("colour reduction returned a frame of the wrong shape");
    }
    // A GIF frame stores its delay in 16 bits, as hundredths of a second; a negative delay becomes
    // 0.
    AddPlan(reduced, std::clamp(delayHundredths, 0, kMaxDelay));
}

void GifAssembler::AddPlan(const ReducedGifFrame& reduced, int delayHundredths)
{
    const bool merge = optimisation_ == GifOptimisation::Full && canvasDrawn_;
    const std::size_t count = canvas_.size();

    // Per pixel: draws a colour the canvas does not show, shows the same colour, or keeps the canvas.
    enum : std::uint8_t { kDraw, kSame, kKeep };
    std::vector<std::uint8_t> kind(count, kDraw);
    // Starts inside out, so the first changed pixel sets all four edges and an untouched rectangle
    // counts as empty.
    Rect changed{width_, height_, -1, -1};
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            if (merge) {
                // Tested before the colour, since a kept pixel shows the canvas whatever its index
                // says. Without merging, every pixel is drawn and the rectangle becomes the full
                // screen.
                if (reduced.Keep[i]) {
                    kind[i] = kKeep;
                    continue;
                }
                if (reduced.Palette[reduced.Indices[i]] == canvas_[i]) {
                    kind[i] = kSame;
                    continue;
                }
            }
            changed.Left = std::min(changed.Left, x);
            changed.Right = std::max(changed.Right, x);
            changed.Top = std::min(changed.Top, y);
            changed.Bottom = std::max(changed.Bottom, y);
        }
    }

    // On a screen that has pixels this needs merging, and merging needs a frame already drawn, so
    // there is a plan before this one.
    if (changed.Empty()) {
        // Nothing to draw: the frame before simply stays up longer.
        GifFramePlan& before = plans_.back();
        // A delay of 65000 takes 500 more and becomes 65500; another 1000 would pass 65535 and
        // goes into a new plan.
        if (before.DelayHundredths + delayHundredths <= kMaxDelay) {
            before.DelayHundredths += delayHundredths;
            return;
        }
        // The delays no longer fit one frame: repeat one pixel of the canvas to carry the rest.
        GifFramePlan carrier;
        carrier.Width = 1;
        carrier.Height = 1;
        // The top left pixel is redrawn in the colour it already shows, so the picture does not
        // change.
        carrier.Colors = {canvas_[0]};
        carrier.Indices = {0};
        carrier.DelayHundredths = delayHundredths;
        Pack(carrier);
        plans_.push_back(std::move(carrier));
        return;
    }

    // The most transparent encoding: only the changed pixels carry colour.
    auto mostTransparent = [&](std::size_t i) {
        return kind[i] == kDraw ? static_cast<int>(reduced.Indices[i]) : kTransparent;
    };
    // The least transparent encoding: every pixel carries a colour the frame's palette has.
    std::unordered_map<std::uint32_t, int> paletteIndex;
    // emplace keeps the first entry, so a colour that occurs twice in the palette resolves to its
    // lower index.
    for (std::size_t n = 0; n < reduced.Palette.size(); ++n) {
        paletteIndex.emplace(Key(reduced.Palette[n]), static_cast<int>(n));
    }
    // A kept pixel is looked up by its canvas colour and stays transparent when the frame's
    // palette lacks it. Either way the screen ends up the same as with the other encoding, which
    // lets size alone decide.
    auto leastTransparent = [&](std::size_t i) {
        if (kind[i] != kKeep) {
            return static_cast<int>(reduced.Indices[i]);
        }
        const auto found = paletteIndex.find(Key(canvas_[i]));
        return found == paletteIndex.end() ? kTransparent : found->second;
    };

    std::optional<GifFramePlan> plan = BuildPlan(changed, width_, reduced, mostTransparent);
    // When both encodings choose alike for every pixel, building and measuring the second would
    // give the same plan again.
    bool differs = false;
    for (int y = changed.Top; y <= changed.Bottom && !differs; ++y) {
        for (int x = changed.Left; x <= changed.Right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            if (mostTransparent(i) != leastTransparent(i)) {
                differs = true;
                break;
            }
        }
    }
    if (differs) {
        std::optional<GifFramePlan> opaque = BuildPlan(changed, width_, reduced, leastTransparent);
        if (opaque) {
            // Sizes are measured only where there is an opaque plan to weigh; Write measures a
            // plan whose EncodedBytes is 0. On a tie the more transparent plan stays.
            opaque->EncodedBytes = PlanSize(*opaque);
            if (plan) {
                plan->EncodedBytes = PlanSize(*plan);
            }
            if (!plan || opaque->EncodedBytes < plan->EncodedBytes) {
                plan = std::move(opaque);
            }
        }
    }
    // Reached when neither encoding fits: the changed pixels use all 256 colours and some pixel
    // still has to be transparent.
    if (!plan) {
        throw std::logic_error("GIF frame needs more than 256 colours");
    }
    plan->DelayHundredths = delayHundredths;

    // Must follow the choice of plan, because leastTransparent reads the canvas as it was before
    // this frame. Pixels of the other two kinds already show the right colour.
    for (std::size_t i = 0; i < count; ++i) {
        if (kind[i] == kDraw) {
            canvas_[i] = reduced.Palette[reduced.Indices[i]];
        }
    }
    canvasDrawn_ = true;
    Pack(*plan);
    plans_.push_back(std::move(*plan));
}

std::vector<std::uint8_t> GifAssembler::Write(const std::function<void(int percent)>& progress) const
{
    GifStreamWriter stream;
    Write(stream, progress);
    return stream.End();
}

void GifAssembler::Write(const GifByteSink& sink, const std::function<void(int percent)>& progress) const
{
    GifStreamWriter stream(sink);
    Write(stream, progress);
    stream.End();
}

// Begins the stream but does not end it: the two public overloads do that, one returning the bytes
// and the other having passed a sink.
void GifAssembler::Write(GifStreamWriter& stream, const std::function<void(int percent)>& progress) const
{
    if (plans_.empty()) {
        throw std::logic_error("a GIF needs at least one frame");
    }

    // One shared table when every colour of the animation fits beside a transparent slot.
    std::unordered_map<std::uint32_t, std::size_t> uses;
    bool anyTransparent = false;
    for (const GifFramePlan& plan : plans_) {
        anyTransparent = anyTransparent || plan.TransparentIndex >= 0;
        for (std::size_t n = 0; n < plan.Colors.size(); ++n) {
            // Uses and Colors run in parallel; the count of the transparent slot lies past the
            // last colour and is left out.
            uses[Key(plan.Colors[n])] += plan.Uses[n];
        }
    }
    // 255 colours and a transparent slot fill the table exactly; 256 colours fit only if no plan
    // is transparent.
    const bool shared = uses.size() + (anyTransparent ? 1 : 0) <= 256;

    std::vector<Rgb> global;
    std::unordered_map<std::uint32_t, std::uint8_t> globalIndex;
    int globalTransparent = -1;
    if (shared) {
        std::vector<std::pair<std::uint32_t, std::size_t>> byUse(uses.begin(), uses.end());
        // Ties are settled by the colour itself, since the map's iteration order is unspecified
        // and would otherwise reach the file.
        std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        for (const auto& [key, n] : byUse) {
            globalIndex.emplace(key, static_cast<std::uint8_t>(global.size()));
            global.push_back(Rgb{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                                 static_cast<std::uint8_t>(key)});
        }
        if (anyTransparent) {
            globalTransparent = static_cast<int>(global.size());
            global.push_back(Rgb{});
        }
    } else {
        // The first frame's table serves as the global one, which is why that frame is written
        // without a local table below.
        global = TableOf(plans_.front());
    }

    stream.Begin(width_, height_, global);
    for (std::size_t n = 0; n < plans_.size(); ++n) {
        const GifFramePlan& plan = plans_[n];
        const std::vector<std::uint8_t> indices = IndicesOf(plan);
        // A loop count of 0 repeats the animation without end; a single frame needs no loop. The
        // extension belongs between the global table and the first image.
        if (n == 0 && plans_.size() > 1) {
            stream.PutLoopExtension(0);
        }
        const std::vector<Rgb> local = TableOf(plan);
        GifFrameControl control{plan.DelayHundredths, plan.TransparentIndex};
        if (shared) {
            std::vector<std::uint8_t> remapped(indices.size());
            std::array<std::uint8_t, 256> toGlobal{};
            for (std::size_t c = 0; c < plan.Colors.size(); ++c) {
                // The lookup finds every colour, because the table was built from these same
                // plans.
                toGlobal[c] = globalIndex.at(Key(plan.Colors[c]));
            }
            if (plan.TransparentIndex >= 0) {
                toGlobal[static_cast<std::size_t>(plan.TransparentIndex)] = static_cast<std::uint8_t>(globalTransparent);
            }
            for (std::size_t i = 0; i < remapped.size(); ++i) {
                remapped[i] = toGlobal[indices[i]];
            }
            // The global table saves the local one, but its wider codes may cost more than that
            // on a frame of few colours: keep whichever is smaller.
            const GifImageBlock withGlobal = BlockOf(plan, remapped, {});
            const GifImageBlock withLocal = BlockOf(plan, indices, local);
            const std::size_t localBytes = plan.EncodedBytes != 0 ? plan.EncodedBytes : EncodedImageSize(withLocal, {});
            if (EncodedImageSize(withGlobal, global) <= localBytes) {
                // The transparent index must match the table the image is written with: the shared
                // slot for remapped indices, the plan's own slot otherwise.
                control.TransparentIndex = plan.TransparentIndex >= 0 ? globalTransparent : -1;
                stream.PutControl(control);
                stream.PutImage(withGlobal);
            } else {
                stream.PutControl(control);
                stream.PutImage(withLocal);
            }
        } else {
            stream.PutControl(control);
            stream.PutImage(BlockOf(plan, indices, n == 0 ? std::span<const Rgb>{} : std::span<const Rgb>(local)));
        }
        if (progress) {
            // Multiplying before dividing keeps the fraction: the third of 4 frames reports 75,
            // and the last one 100.
            progress(static_cast<int>((n + 1) * 100 / plans_.size()));
        }
    }
}

} // namespace velmora::imaging
