#pragma once
// libjpeg reports fatal errors through error_exit, which must not return.
// Unwinding a C++ exception through libjpeg's C frames is not safe, so
// error_exit jumps back to JpegErrorTrap::run, which returns false; the
// caller then throws the SDK's error from C++ code:
//
//     JpegErrorTrap trap;
//     jpeg_decompress_struct info;
//     info.err = trap.manager();
//     if (!trap.run([&] { jpeg_create_decompress(&info); jpeg_read_header(&info, TRUE); }))
//         trap.raise("jpeg_read_header");
//
// The callable given to run must hold no object with a destructor: the jump
// skips its frame.

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace orvane::image {

class JpegErrorTrap {
public:
    JpegErrorTrap();
    JpegErrorTrap(const JpegErrorTrap&) = delete;
    JpegErrorTrap& operator=(const JpegErrorTrap&) = delete;

    jpeg_error_mgr* manager() { return &manager_.base; }

    template <typename Calls>
    bool run(Calls&& calls)
    {
        if (setjmp(manager_.jump))
            return false;
        calls();
        return true;
    }

    // libjpeg's text for the last fatal error ("" when there was none).
    const std::string& message() const { return message_; }

    // Throws orvane::errors::failure with the message and the failed call.
    [[noreturn]] void raise(const char* apiFunction) const;

private:
    struct Manager {
        jpeg_error_mgr base;   // first member: libjpeg hands back this address
        std::jmp_buf jump;
        JpegErrorTrap* owner;
    };
    static void errorExit(j_common_ptr info);
    static void outputMessage(j_common_ptr info);

    Manager manager_;
    std::string message_;
};

} // namespace orvane::image
