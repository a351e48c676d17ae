// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FilterLibrary.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace velmora::media {

namespace {

// Binds libavfilter at run time through a table of function pointers. Get builds the one shared
// table on first use; Load opens the library by its versioned file name, so a major version of 10
// gives "libavfilter.so.10", and has Resolve look up each symbol. A failure at either step becomes
// an exception carrying the loader's own message, so callers get a complete table or none.
const std::string kLibraryName = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);

std::string LoaderReason()
{
    // Reading the message also clears it, so it is fetched once and kept; a second call could
    // return null.
    const char* reason = dlerror();
    // A std::string must not be built from a null pointer, hence the fallback text.
    return reason != nullptr ? reason : "no reason given";
}

// Points `function` at the library's `name`; Declared is the function's type in FFmpeg's headers
// (taken unevaluated, so that nothing here links against the library), which must be the pointer's.
template <typename Declared, typename Function>
void Resolve(void* library, const char* name, Function& function)
{
    // dlsym knows nothing of types, so a signature that differs from the header's has to stop the
    // build here.
    static_assert(std::is_same_v<Function, Declared>, "declared unlike FFmpeg's header");
    // Drops any older error, so that a reason reported below belongs to this lookup.
    dlerror();
    void* found = dlsym(library, name);
    if (found == nullptr) {
        throw std::runtime_error(kLibraryName + " has no " + name + ": " + LoaderReason());
    }
    function = reinterpret_cast<Function>(found);
}

} // namespace

// Initialising a local static is thread-safe: threads arriving during the first load wait for it
// and then share its table.
const FilterLibrary& FilterLibrary::Get()
{
    // A load that failed is tried again on the next call.
    static const FilterLibrary library = Load();
    return library;
}

// RTLD_NOW makes unresolved dependencies fail here, not at some later call; RTLD_LOCAL keeps the
// library's symbols out of global lookup, so they are reached through this handle.
FilterLibrary FilterLibrary::Load()
{
    // Never closed: what the library made may live as long as the process.
    void* library = dlopen(kLibraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        throw std::runtime_error("cannot load " + kLibraryName + ": " + LoaderReason());
    }
    // Filled locally, so a throw partway discards the incomplete table.
    FilterLibrary functions;
    Resolve<decltype(&avfilter_version)>(library, "avfilter_version", functions.Version);
    Resolve<decltype(&avfilter_get_by_name)>(library, "avfilter_get_by_name", functions.GetByName);
    Resolve<decltype(&avfilter_graph_alloc)>(library, "avfilter_graph_alloc", functions.GraphAlloc);
    Resolve<decltype(&avfilter_graph_free)>(library, "avfilter_graph_free", functions.GraphFree);
    Resolve<decltype(&avfilter_graph_create_filter)>(library, "avfilter_graph_create_filter",
                                                     functions.GraphCreateFilter);
    Resolve<decltype(&avfilter_graph_parse_ptr)>(library, "avfilter_graph_parse_ptr", functions.GraphParse);
    Resolve<decltype(&avfilter_graph_config)>(library, "avfilter_graph_config", functions.GraphConfig);
    Resolve<decltype(&avfilter_inout_alloc)>(library, "avfilter_inout_alloc", functions.InOutAlloc);
    Resolve<decltype(&avfilter_inout_free)>(library, "avfilter_inout_free", functions.InOutFree);
    Resolve<decltype(&av_buffersrc_add_frame_flags)>(library, "av_buffersrc_add_frame_flags", functions.SourceAddFrame);
    Resolve<decltype(&av_buffersrc_close)>(library, "av_buffersrc_close", functions.SourceClose);
    Resolve<decltype(&av_buffersink_get_frame)>(library, "av_buffersink_get_frame", functions.SinkGetFrame);
    // Width, height and format getters share one signature, so the type check cannot catch a
    // swapped name among them.
    Resolve<decltype(&av_buffersink_get_w)>(library, "av_buffersink_get_w", functions.SinkWidth);
    Resolve<decltype(&av_buffersink_get_h)>(library, "av_buffersink_get_h", functions.SinkHeight);
    Resolve<decltype(&av_buffersink_get_format)>(library, "av_buffersink_get_format", functions.SinkFormat);
    Resolve<decltype(&av_buffersink_get_time_base)>(library, "av_buffersink_get_time_base", functions.SinkTimeBase);
    Resolve<decltype(&av_buffersink_get_frame_rate)>(library, "av_buffersink_get_frame_rate", functions.SinkFrameRate);
    Resolve<decltype(&av_buffersink_get_sample_aspect_ratio)>(library, "av_buffersink_get_sample_aspect_ratio",
                                                              functions.SinkAspect);
    return functions;
}

} // namespace velmora::media
