// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/GifStream.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace velmora::imaging {

namespace {

// A sink gets the stream in pieces of this size.
constexpr std::size_t kSinkPiece = 64 * 1024;

// giflib allocates a colour map and its entries itself, so both must go back through
// GifFreeMapObject and not through delete.
struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMapPtr = std::unique_ptr<ColorMapObject, ColorMapDeleter>;

// giflib wants tables of 2, 4, ..., 256 entries; the unused tail is black.
ColorMapPtr MakeColorMap(std::span<const Rgb> colors)
{
    // A null map is how giflib is told to write no table, so "no colours" is passed on as null and
    // is not an error.
    if (colors.empty()) {
        return nullptr;
    }
    if (colors.size() > 256) {
        throw std::invalid_argument("a GIF colour table holds at most 256 colours");
    }
    // The size doubles until the colours fit: 1 or 2 colours give 2 entries, 5 give 8, and 129 or
    // more give 256. The check above keeps the loop from passing the 256 entries of the array.
    int size = 2;
    while (static_cast<std::size_t>(size) < colors.size()) {
        size *= 2;
    }
    std::array<GifColorType, 256> entries{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        entries[i] = GifColorType{colors[i].R, colors[i].G, colors[i].B};
    }
    // GifMakeMapObject copies the entries, so the array may go out of scope. It returns null when
    // it cannot allocate.
    ColorMapPtr map(GifMakeMapObject(size, entries.data()));
    if (!map) {
        throw std::bad_alloc();
    }
    return map;
}

// The code comes from giflib, which has no text for codes it doesn't know; the null it then
// returns must not reach the string.
std::string GifError(const char* what, int code)
{
    const char* reason = GifErrorString(code);
    return std::string("GIF ") + what + " failed: " + (reason ? reason : "unknown giflib error");
}

} // namespace

// What giflib's callback and the writer's methods share. giflib holds a raw pointer to it as
// UserData, so it must stay at one address while the stream is open. Write gathers the output
// here; a failure inside Write is stored and thrown later by Check or End, once the C code has
// returned.
struct GifStreamWriter::State {
    struct Closer {
        void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
    };

    std::vector<std::uint8_t> bytes;
    // With a sink, `bytes` holds only what has not been handed to it yet.
    GifByteSink sink;
    // Bytes already given to the sink and dropped from `bytes`. BytesSoFar adds the two, so its
    // result doesn't depend on whether there is a sink.
    std::size_t handedOver = 0;
    std::exception_ptr sinkFailure;
    bool sinkFailed = false;
    // Declared after the buffer, the sink and the failure flag, and so destroyed before them:
    // closing an open stream still calls Write, which reads them.
    std::unique_ptr<GifFileType, Closer> gif;
    std::vector<GifPixelType> row; // giflib masks the pixels of a line in place, so it gets a copy
    std::size_t globalTableSize = 0;

    // giflib's output callback: C code above it, so nothing may be thrown through it.
    static int Write(GifFileType* gif, const GifByteType* data, int length)
    {
        auto* self = static_cast<State*>(gif->UserData);
        // After a failure nothing more is stored or handed over, so the sink never sees bytes that
        // follow a gap.
        if (self->sinkFailed) {
            return 0;
        }
        try {
            self->bytes.insert(self->bytes.end(), data, data + length);
            // A piece is handed over whole once it reaches the limit and may be a little longer:
            // 65,530 bytes held plus 256 new ones go out as 65,786.
            if (self->sink && self->bytes.size() >= kSinkPiece) {
                self->HandOver();
            }
            return length;
        } catch (...) {
            // The exception is kept for the C++ side, and the short count of 0 tells giflib that
            // the write failed.
            self->sinkFailure = std::current_exception();
            self->sinkFailed = true;
            return 0;
        }
    }

    void HandOver()
    {
        // The sink comes first: if it throws, the bytes are neither counted as handed over nor
        // cleared.
        sink(bytes);
        handedOver += bytes.size();
        bytes.clear();
    }

    void Check(int result, const char* what) const
    {
        // A stored sink failure goes before giflib's result, so the caller gets the sink's own
        // exception and not giflib's general write error.
        if (sinkFailure) {
            std::rethrow_exception(sinkFailure);
        }
        if (sinkFailed) {
            throw std::bad_alloc();
        }
        if (result != GIF_OK) {
            throw std::runtime_error(GifError(what, gif->Error));
        }
    }
};

GifStreamWriter::GifStreamWriter() : state_(std::make_unique<State>()) {}

GifStreamWriter::GifStreamWriter(GifByteSink sink) : state_(std::make_unique<State>())
{
    state_->sink = std::move(sink);
}

GifStreamWriter::~GifStreamWriter()
{
    // A stream given up before its End hands nothing more to its sink (giflib still closes it
    // with a trailer).
    state_->sinkFailed = true;
}

void GifStreamWriter::Begin(int screenWidth, int screenHeight, std::span<const Rgb> globalColors)
{
    if (state_->gif) {
        throw std::logic_error("GIF stream already begun");
    }
    if (screenWidth < 1 || screenHeight < 1 || screenWidth > kGifMaxSide || screenHeight > kGifMaxSide) {
        throw std::invalid_argument("GIF screen size outside 1..65535");
    }
    int error = 0;
    // The state becomes the UserData that Write casts back.
    state_->gif.reset(EGifOpen(state_.get(), &State::Write, &error));
    if (!state_->gif) {
        throw std::runtime_error(GifError("open", error));
    }
    // The version is part of the header, which goes out with the screen descriptor, so it must be
    // set before that call.
    EGifSetGifVersion(state_->gif.get(), true);
    const ColorMapPtr global = MakeColorMap(globalColors);
    // This is the padded size: 5 global colours count as 8. PutImage checks indices against it
    // when a block has no table of its own.
    state_->globalTableSize = global ? static_cast<std::size_t>(global->ColorCount) : 0;
    state_->Check(EGifPutScreenDesc(state_->gif.get(), screenWidth, screenHeight, 8, 0, global.get()),
                  "screen descriptor");
}

void GifStreamWriter::PutLoopExtension(int loopCount)
{
    GifFileType* gif = state_->gif.get();
    const std::array<GifByteType, 11> name{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // A sub-block id of 1, then the count with its low byte first: 300 is 0x012C and gives 1,
    // 0x2C, 0x01.
    const std::array<GifByteType, 3> loop{1, static_cast<GifByteType>(loopCount & 0xFF),
                                          static_cast<GifByteType>((loopCount >> 8) & 0xFF)};
    state_->Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop extension");
    state_->Check(EGifPutExtensionBlock(gif, static_cast<int>(name.size()), name.data()), "loop extension");
    state_->Check(EGifPutExtensionBlock(gif, static_cast<int>(loop.size()), loop.data()), "loop extension");
    state_->Check(EGifPutExtensionTrailer(gif), "loop extension");
}

void GifStreamWriter::PutControl(const GifFrameControl& control)
{
    GraphicsControlBlock block{};
    block.DisposalMode = DISPOSE_DO_NOT;
    block.UserInputFlag = false;
    // The delay field has 16 bits, so a value outside them is limited: -5 becomes 0 and 70000
    // becomes 65535.
    block.DelayTime = std::clamp(control.DelayHundredths, 0, 65535);
    block.TransparentColor = control.TransparentIndex < 0 ? NO_TRANSPARENT_COLOR : control.TransparentIndex;
    std::array<GifByteType, 4> bytes{};
    const int length = static_cast<int>(EGifGCBToExtension(&block, bytes.data()));
    state_->Check(EGifPutExtension(state_->gif.get(), GRAPHICS_EXT_FUNC_CODE, length, bytes.data()),
                  "graphic control extension");
}

void GifStreamWriter::PutImage(const GifImageBlock& image)
{
    // Rejecting empty sizes here also means that max_element below has at least one index to look
    // at. A 3 x 2 block needs exactly 6 indices.
    if (image.Width < 1 || image.Height < 1 ||
        image.Indices.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) {
        throw std::invalid_argument("GIF image block without matching pixels");
    }
    GifFileType* gif = state_->gif.get();
    const ColorMapPtr local = MakeColorMap(image.LocalColors);
    if (!local && gif->Image.ColorMap) {
        // giflib drops the previous frame's local table without freeing it when the next frame
        // has none.
        GifFreeMapObject(gif->Image.ColorMap);
        // Cleared so that giflib doesn't free the same table again when it closes the stream.
        gif->Image.ColorMap = nullptr;
    }
    // giflib would silently mask an index beyond the table into a wrong colour.
    const std::size_t tableSize = local ? static_cast<std::size_t>(local->ColorCount) : state_->globalTableSize;
    // The limit is the padded table: with 5 colours, index 7 passes and shows the black filling,
    // while 8 throws. No local and no global table gives a size of 0, which fails for every index.
    // Nothing of the block has been written yet at this point.
    if (tableSize == 0 || *std::max_element(image.Indices.begin(), image.Indices.end()) >= tableSize) {
        throw std::invalid_argument("GIF image block with an index outside its colour table");
    }
    state_->Check(EGifPutImageDesc(gif, image.Left, image.Top, image.Width, image.Height, false, local.get()),
                  "image descriptor");
    state_->row.resize(static_cast<std::size_t>(image.Width));
    for (int y = 0; y < image.Height; ++y) {
        const auto source = image.Indices.subspan(static_cast<std::size_t>(y) * state_->row.size(), state_->row.size());
        std::copy(source.begin(), source.end(), state_->row.begin());
        // giflib counts the pixels down from Width x Height and ends the LZW data after the last
        // one, so every row must be put before the next block can start.
        state_->Check(EGifPutLine(gif, state_->row.data(), image.Width), "image data");
    }
}

std::vector<std::uint8_t> GifStreamWriter::End()
{
    int error = 0;
    // EGifCloseFile frees the handle, so ownership is released first; otherwise the Closer would
    // close it a second time. Closing writes the trailer through Write, so failures are looked at
    // only afterwards, and without Check, which reads the handle.
    const int result = EGifCloseFile(state_->gif.release(), &error);
    if (state_->sinkFailure) {
        std::rethrow_exception(state_->sinkFailure);
    }
    if (state_->sinkFailed) {
        throw std::bad_alloc();
    }
    if (result != GIF_OK) {
        throw std::runtime_error(GifError("trailer", error));
    }
    if (state_->sink) {
        // The rest, of whatever length, goes out here. This call is not below giflib, so a sink
        // that throws reaches the caller directly.
        state_->HandOver();
        return {};
    }
    return std::move(state_->bytes);
}

std::size_t GifStreamWriter::BytesSoFar() const { return state_->handedOver + state_->bytes.size(); }

// Encodes the block into a scratch stream in memory and takes the growth in bytes, which leaves
// out the header and the global table. The position is set to 0, 0 to fit a screen of the block's
// own size; its fields have a fixed width, so the result stays the same. Invalid blocks throw as
// they do in PutImage.
std::size_t EncodedImageSize(const GifImageBlock& image, std::span<const Rgb> globalColors)
{
    GifStreamWriter scratch;
    GifImageBlock atOrigin = image;
    atOrigin.Left = 0;
    atOrigin.Top = 0;
    scratch.Begin(image.Width, image.Height, globalColors);
    const std::size_t before = scratch.BytesSoFar();
    scratch.PutImage(atOrigin);
    return scratch.BytesSoFar() - before;
}

} // namespace velmora::imaging
