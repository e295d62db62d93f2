/*
 * Opens the media library's entry table, either from a given path on each call or once, beside the
 * SDK, for the rest of the process.
 */
#include "media/media_library.h"

namespace orvane::media {

namespace {

const char* const kMediaLibraryNoun = "media library";

} // namespace

const media_library& load_media_library(const std::string& path)
{
    return *static_cast<const media_library*>(open_library_entry(path, kMediaLibraryEntry, kMediaLibraryNoun));
}

const media_library& the_media_library()
{
    // A function-local static, so the load is tried once, on the first call; when it failed, table
    // throws the stored message on that and every later call.
    static const on_demand_library library(kMediaLibraryFile, kMediaLibraryEntry, kMediaLibraryNoun);
    return library.table<media_library>();
}

} // namespace orvane::media
