#include "http/FileStream.h"

#include "orvane/errors.h"
#include "orvane/file_utils.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <cerrno>

namespace orvane {

namespace fs = boost::filesystem;

namespace {

[[noreturn]] void throwCannotOpen(const std::string& path, const char* call, int code = 0)
{
    // Built and thrown in one expression: a copy of an SDK error made on the
    // way would lose the attached details.
    if (code != 0)
        BOOST_THROW_EXCEPTION(errors::invalid_operation() << boost::errinfo_file_name(path)
                                                          << boost::errinfo_api_function(call)
                                                          << boost::errinfo_errno(code));
    BOOST_THROW_EXCEPTION(errors::invalid_operation() << boost::errinfo_file_name(path)
                                                      << boost::errinfo_api_function(call));
}

// Keeps the first `offset` bytes of the file and drops the rest. A file
// shorter than that is refused: padding it with zeros would complete the
// download with a hole in it.
void keepPrefix(const std::string& path, boost::uint64_t offset)
{
    boost::system::error_code error;
    const boost::uintmax_t size = fs::file_size(path, error);
    if (error)
        throwCannotOpen(path, "boost::filesystem::resize_file", error.value());
    if (offset > size)
        throwCannotOpen(path, "boost::filesystem::resize_file");
    fs::resize_file(path, offset, error);
    if (error)
        throwCannotOpen(path, "boost::filesystem::resize_file", error.value());
}

} // namespace

FileStream::FileStream(const std::string& path, boost::uint64_t offset)
{
    if (offset != 0)
        keepPrefix(path, offset);
    file_ = orv_fopen(path, offset != 0 ? "ab" : "wb");
    if (!file_)
        throwCannotOpen(path, "orv_fopen", errno);
    // Downloads write whole reads (32 KiB): a stdio buffer would only split
    // each into two system calls and hold back bytes that write() already
    // counted as taken, so a full disk would show late.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

FileStream::~FileStream() = default;

size_t FileStream::write(size_t size, char* data)
{
    return file_ ? std::fwrite(data, 1, size, file_.get()) : 0;
}

void FileStream::close()
{
    file_.reset();
}

void FileStream::flush()
{
    if (file_)
        std::fflush(file_.get());
}

FileStreamLazy::FileStreamLazy(const std::string& path, boost::uint64_t offset)
    : path_(path), offset_(offset)
{
}

FileStreamLazy::~FileStreamLazy()
{
    if (stream_)
        stream_->close();
}

size_t FileStreamLazy::write(size_t size, char* data)
{
    if (!stream_)
        stream_ = boost::make_shared<FileStream>(path_, offset_);
    return stream_->write(size, data);
}

void FileStreamLazy::close()
{
    if (stream_)
        stream_->close();
}

void FileStreamLazy::flush()
{
    if (stream_)
        stream_->flush();
}

} // namespace orvane
