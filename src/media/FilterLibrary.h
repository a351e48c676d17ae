// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct AVFilter;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFilterInOut;
struct AVFrame;
struct AVRational;

namespace velmora::media {

// libavfilter, loaded the first time a filter graph is wanted rather than when the program starts.
// Only the animated GIF of the ffmpeg kind filters its frames, yet the library and the many
// libraries it brings (speech, audio effects, GPU rendering) cost every start of the program as
// much time as linking the rest of FFmpeg: a program that writes still pictures never loads it.
// The library loaded is the one of the major version the program was built against, whose binary
// interface the declarations here follow (checked against FFmpeg's own headers when this is
// built). It stays loaded for the life of the process, as a linked library does.
class FilterLibrary {
public:
    // The library's functions; loads it on the first call. Throws std::runtime_error, naming the
    // library and the loader's reason, when it cannot be loaded or lacks one of them.
    static const FilterLibrary& Get();

    unsigned (*Version)() = nullptr;
    const AVFilter* (*GetByName)(const char* name) = nullptr;
    AVFilterGraph* (*GraphAlloc)() = nullptr;
    void (*GraphFree)(AVFilterGraph** graph) = nullptr;
    int (*GraphCreateFilter)(AVFilterContext** context, const AVFilter* filter, const char* name, const char* args,
                             void* opaque, AVFilterGraph* graph) = nullptr;
    int (*GraphParse)(AVFilterGraph* graph, const char* filters, AVFilterInOut** inputs, AVFilterInOut** outputs,
                      void* logContext) = nullptr;
    int (*GraphConfig)(AVFilterGraph* graph, void* logContext) = nullptr;
    AVFilterInOut* (*InOutAlloc)() = nullptr;
    void (*InOutFree)(AVFilterInOut** ends) = nullptr;
    int (*SourceAddFrame)(AVFilterContext* source, AVFrame* frame, int flags) = nullptr;
    int (*SourceClose)(AVFilterContext* source, std::int64_t pts, unsigned flags) = nullptr;
    int (*SinkGetFrame)(AVFilterContext* sink, AVFrame* frame) = nullptr;
    int (*SinkWidth)(const AVFilterContext* sink) = nullptr;
    int (*SinkHeight)(const AVFilterContext* sink) = nullptr;
    int (*SinkFormat)(const AVFilterContext* sink) = nullptr;
    AVRational (*SinkTimeBase)(const AVFilterContext* sink) = nullptr;
    AVRational (*SinkFrameRate)(const AVFilterContext* sink) = nullptr;
    AVRational (*SinkAspect)(const AVFilterContext* sink) = nullptr;

private:
    FilterLibrary() = default;
    static FilterLibrary Load();
};

} // namespace velmora::media
