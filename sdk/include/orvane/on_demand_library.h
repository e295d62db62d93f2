#pragma once
// Libraries of the program that it does not link: each ships beside
// liborvane.so and is loaded the first time it is needed, so that starting the
// program maps neither it nor what it links (FFmpeg and OpenCV behind the
// media library, PortAudio and Qt Multimedia behind the sound library, the
// archive libraries behind the updater's extractors). Each exports one
// function, its entry, which returns the table its users call through:
//
//     extern "C" __attribute__((visibility("default"))) const void* orvane_x_library();
//
// (exactly that type: it is called through on_demand_library_entry).
//
//     static const orvane::on_demand_library library("liborvane_x.so", "orvane_x_library", "x library");
//     const x_table& table = library.table<x_table>();   // throws when it failed

#include "orvane/errors.h"

#include <string>

namespace orvane {

// The library could not be loaded (missing, unreadable, not a library or
// without its entry); the message says which file and why.
class on_demand_library_error : public errors::failure {
public:
    explicit on_demand_library_error(const std::string& message) : errors::failure(message) {}
    ORVANE_COPY_DERIVED_ERROR_MESSAGE(on_demand_library_error, errors::failure)
};

using on_demand_library_entry = const void* (*)();

// Opens `path` and returns what its function `entry` returns; `noun` names the
// library in the errors ("cannot load the <noun>: …"). Every symbol is bound
// now, so a library whose own dependencies are missing fails here, not at its
// first call. The handle is kept; each call opens the file anew (the loader
// counts references). Throws on_demand_library_error.
const void* open_library_entry(const std::string& path, const char* entry, const std::string& noun);

// `file` in the folder liborvane.so was loaded from.
std::string path_beside_sdk(const char* file);

// One library beside liborvane.so, loaded when this object is made (a
// function's static, made on the first use) and kept: the load or why it
// failed is logged once; table() returns the entry's table or throws that
// failure, on every call.
class on_demand_library {
public:
    on_demand_library(const char* file, const char* entry, const std::string& noun);
    const void* table() const;
    // The table as the type its entry returned it as.
    template <typename Table>
    const Table& table() const
    {
        return *static_cast<const Table*>(table());
    }

private:
    const void* table_ = nullptr;
    std::string failure_;
};

} // namespace orvane
