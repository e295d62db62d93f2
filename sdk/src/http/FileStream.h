#pragma once
// File sinks of downloads. A download that resumes at byte n opens its file
// with offset n: the first n bytes stay, anything after them goes, and the
// new bytes are appended.

#include "orvane/output_stream.h"

#include <boost/cstdint.hpp>

#include <cstdio>

namespace orvane {

// Opens (or resumes) the file at construction. Throws
// errors::invalid_operation naming the file and the failed call when the
// file cannot be opened, or when `offset` is not 0 and the file is missing
// or shorter than `offset` (the bytes before it were never written).
class FileStream : public OutputStream {
public:
    FileStream(const std::string& path, boost::uint64_t offset);
    ~FileStream() override;

    // Bytes written; 0 once closed.
    size_t write(size_t size, char* data) override;
    void close() override;
    void flush() override;

private:
    boost::shared_ptr<FILE> file_;
};

// Opens nothing until the first write, which creates the FileStream (and so
// may throw what its constructor throws). Never written, no file is made.
class FileStreamLazy : public OutputStream {
public:
    FileStreamLazy(const std::string& path, boost::uint64_t offset);
    ~FileStreamLazy() override;

    size_t write(size_t size, char* data) override;
    void close() override;
    void flush() override;

private:
    std::string path_;
    boost::uint64_t offset_;
    boost::shared_ptr<OutputStream> stream_;
};

} // namespace orvane
