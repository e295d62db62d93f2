#include "media/media_library.h"

#include "orvane/orv_log.h"

#include <boost/throw_exception.hpp>

#include <dlfcn.h>

namespace orvane::media {

namespace {

const char kAnchor = 0;   // an address inside liborvane.so

// The folder liborvane.so was loaded from, with its final "/"; the media
// library ships beside it in every layout (application folder, build tree).
std::string sdk_folder()
{
    Dl_info info{};
    if (dladdr(&kAnchor, &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string loader_error(const std::string& fallback)
{
    const char* text = dlerror();
    return text ? text : fallback;
}

struct loaded_library {
    const media_library* table = nullptr;
    std::string failure;
};

loaded_library load_beside_sdk()
{
    loaded_library loaded;
    const std::string path = sdk_folder() + kMediaLibraryFile;
    try {
        loaded.table = &load_media_library(path);
        orv_log_record(orv_log_info, "[media_library] loaded ", path);
    } catch (const media_library_error& e) {
        loaded.failure = e.what();
        orv_log_record(orv_log_error, "[media_library] ", loaded.failure);
    }
    return loaded;
}

} // namespace

const media_library& load_media_library(const std::string& path)
{
    // Every symbol resolved now: a library whose FFmpeg is missing or too
    // old fails here, not at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        BOOST_THROW_EXCEPTION(media_library_error("cannot load the media library: " + loader_error(path)));
    const auto entry = reinterpret_cast<orvane_media_library_entry>(dlsym(handle, kMediaLibraryEntry));
    const media_library* table = entry ? entry() : nullptr;
    if (!table) {
        const std::string why = loader_error(path + ": no media table");
        dlclose(handle);
        BOOST_THROW_EXCEPTION(media_library_error("not a media library: " + why));
    }
    // The handle is kept: the table's code stays mapped for the process.
    return *table;
}

const media_library& the_media_library()
{
    static const loaded_library loaded = load_beside_sdk();
    if (!loaded.table)
        BOOST_THROW_EXCEPTION(media_library_error(loaded.failure));
    return *loaded.table;
}

} // namespace orvane::media
