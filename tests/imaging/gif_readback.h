// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading GIF streams back for the tests with decoders that are not ours: giflib's DGifSlurp, and
// Debian's Pillow in a child process (argument list, no shell).

#include "imaging/Palette.h"
#include "imaging/Picture.h"
#include "support/ChildProcess.h"
#include "support/ReadBack.h"


#include <gif_lib.h>


#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>


namespace velmora::testsupport {

using imaging::Rgb;

struct GifFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Delay = -1;          // -1: no graphic control extension
    int Transparent = -1;
    int Disposal = 0;
    int TableSize = 0;       // entries of the table the frame uses
    bool LocalTable = false;
    std::vector<Rgb> Colors; // the table the frame uses
    std::vector<std::uint8_t> Indices;
    std::vector<Rgb> Shown;  // the whole screen after this frame
};

struct GifFile {
    std::string Version;
    int Width = 0, Height = 0;
    int LoopCount = -1;       // -1: no NETSCAPE2.0 extension
    int LoopExtensionFrame = -1;
    int OtherExtensions = 0;  // comment, text and unknown application blocks
    std::vector<GifFrame> Frames;
};

inline GifFile ReadGif(const std::vector<std::uint8_t>& bytes)
{
    struct Input {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } input{&bytes};
    auto read = [](GifFileType* gif, GifByteType* out, int length) -> int {
        auto* in = static_cast<Input*>(gif->UserData);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), in->bytes->size() - in->at);
        std::memcpy(out, in->bytes->data() + in->at, n);
        in->at += n;
        return static_cast<int>(n);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&input, read, &error);
    if (!gif) {
        throw std::runtime_error(std::string("DGifOpen: ") + GifErrorString(error));
    }
    struct Closer {
        GifFileType* gif;
        ~Closer() { DGifCloseFile(gif, nullptr); }
    } closer{gif};
    if (DGifSlurp(gif) != GIF_OK) {
        throw std::runtime_error(std::string("DGifSlurp: ") + GifErrorString(gif->Error));
    }

    GifFile file;
    file.Version = bytes.size() >= 6 ? std::string(bytes.begin(), bytes.begin() + 6) : std::string();
    file.Width = gif->SWidth;
    file.Height = gif->SHeight;
    std::vector<Rgb> screen(static_cast<std::size_t>(file.Width) * static_cast<std::size_t>(file.Height));
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& image = gif->SavedImages[n];
        GifFrame frame;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == GRAPHICS_EXT_FUNC_CODE) {
                GraphicsControlBlock gcb{};
                DGifExtensionToGCB(static_cast<std::size_t>(block.ByteCount), block.Bytes, &gcb);
                frame.Delay = gcb.DelayTime;
                frame.Transparent = gcb.TransparentColor;
                frame.Disposal = gcb.DisposalMode;
            } else if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                       std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                file.LoopCount = data.Bytes[1] | (data.Bytes[2] << 8);
                file.LoopExtensionFrame = n;
                ++e;
            } else if (block.Function != CONTINUE_EXT_FUNC_CODE) {
                ++file.OtherExtensions;
            }
        }
        const GifImageDesc& desc = image.ImageDesc;
        frame.Left = desc.Left;
        frame.Top = desc.Top;
        frame.Width = desc.Width;
        frame.Height = desc.Height;
        frame.LocalTable = desc.ColorMap != nullptr;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) {
            throw std::runtime_error("frame without any colour table");
        }
        frame.TableSize = map->ColorCount;
        for (int c = 0; c < map->ColorCount; ++c) {
            frame.Colors.push_back(Rgb{map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
        }
        frame.Indices.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(desc.Width) * static_cast<std::size_t>(desc.Height));
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = frame.Indices[static_cast<std::size_t>(y * desc.Width + x)];
                if (index == frame.Transparent) {
                    continue;
                }
                if (index >= map->ColorCount) {
                    throw std::runtime_error("index outside the colour table");
                }
                screen[static_cast<std::size_t>((desc.Top + y) * file.Width + desc.Left + x)] = frame.Colors[static_cast<std::size_t>(index)];
            }
        }
        frame.Shown = screen;
        file.Frames.push_back(std::move(frame));
    }
    return file;
}

// The whole file; throws when it cannot be read, so a missing file is not taken for a bad GIF.

// A shown screen as a BGR24 picture (for FrameIndexOf and comparisons with sources).
inline imaging::Picture ShownPicture(const GifFile& file, std::size_t frame)
{
    imaging::Picture picture(file.Width, file.Height, imaging::PixelLayout::Bgr24);
    const auto& shown = file.Frames.at(frame).Shown;
    auto bytes = picture.Bytes();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        bytes[i * 3] = shown[i].B;
        bytes[i * 3 + 1] = shown[i].G;
        bytes[i * 3 + 2] = shown[i].R;
    }
    return picture;
}

// Debian's Python with Pillow (a Python from elsewhere on PATH may lack it).
inline const char* kSystemPython = "/usr/bin/python3";

} // namespace velmora::testsupport
