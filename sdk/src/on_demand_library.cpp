/*
 * Loads a shared library with dlopen, calls its named entry function for a table pointer, and
 * keeps the handle open for the process. on_demand_library finds the file beside the SDK's own
 * library, catches and logs a failed load, and table throws that stored message whenever it is
 * asked.
 */
#include "orvane/on_demand_library.h"

#include "orvane/orv_log.h"

#include <dlfcn.h>

namespace orvane {

namespace {

// Only its address is used: dladdr maps it to the shared object holding this code.
const char kAnchor = 0;   // an address inside liborvane.so

std::string loader_error(const std::string& fallback)
{
    const char* text = dlerror();
    // dlerror returns null when no error is pending; then the caller's text is used.
    return text ? text : fallback;
}

} // namespace

const void* open_library_entry(const std::string& path, const char* entry, const std::string& noun)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at a later
    // call; RTLD_LOCAL keeps the library's symbols out of later lookups.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        BOOST_THROW_EXCEPTION(on_demand_library_error("cannot load the " + noun + ": " + loader_error(path)));
    const auto function = reinterpret_cast<on_demand_library_entry>(dlsym(handle, entry));
    const void* table = function ? function() : nullptr;
    if (!table) {
        // The message is read before dlclose, since dlerror reports only the latest error.
        const std::string why = loader_error(path + ": no " + entry);
        dlclose(handle);
        BOOST_THROW_EXCEPTION(on_demand_library_error("not the " + noun + ": " + why));
    }
    // The handle is kept: the table's code stays mapped for the process.
    return table;
}

std::string path_beside_sdk(const char* file)
{
    // Every layout (application folder, build tree) ships the libraries
    // beside liborvane.so.
    Dl_info info{};
    // If the SDK's own path cannot be found, the bare file name goes to dlopen, which then
    // searches its usual paths.
    if (dladdr(&kAnchor, &info) == 0 || !info.dli_fname)
        return file;
    const std::string sdk = info.dli_fname;
    const auto slash = sdk.rfind('/');
    return slash == std::string::npos ? std::string(file) : sdk.substr(0, slash + 1) + file;
}

on_demand_library::on_demand_library(const char* file, const char* entry, const std::string& noun)
{
    const std::string path = path_beside_sdk(file);
    try {
        table_ = open_library_entry(path, entry, noun);
        orv_log_record(orv_log_info, "[on_demand_library] loaded ", path);
    } catch (const on_demand_library_error& e) {
        failure_ = e.what();
        orv_log_record(orv_log_error, "[on_demand_library] ", failure_);
    }
}

const void* on_demand_library::table() const
{
    // A failed load is never retried: each call throws the same message.
    if (!table_)
        BOOST_THROW_EXCEPTION(on_demand_library_error(failure_));
    return table_;
}

} // namespace orvane
