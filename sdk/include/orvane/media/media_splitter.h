#pragma once
// The demultiplexer: opens a media file (or a byte stream the caller
// supplies) and hands out its packets one by one, each tagged with its
// stream's media type, time base and frame rate; next to the packets it
// describes the file and each stream.
//
//     auto splitter = media_splitter_creator::create(path.c_str());
//     while (media_packet_ptr packet = splitter->read_packet()) { … }
//     splitter->seek(0);   // AV_TIME_BASE units (microseconds)

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/decoder.h"
#include "orvane/media/media_packet.h"
#include "orvane/media/types.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace orvane {
// A time stamp in some time base.
using orv_ts_t = int64_t;
} // namespace orvane

namespace orvane::media {

// A caller's byte stream, read by FFmpeg through its custom input.
class InputStream {
public:
    virtual ~InputStream() = default;
    // Bytes read, or a negative FFmpeg code at the end (AVERROR_EOF) or on failure.
    virtual int read(uint8_t* buffer, int size) = 0;
    // FFmpeg's whence (SEEK_SET, SEEK_CUR, SEEK_END); the new position or a negative value.
    virtual int64_t seek(int64_t offset, int whence) = 0;
    // Total size in bytes, negative when unknown.
    virtual int64_t get_size() = 0;
};
using InputStreamPtr = boost::shared_ptr<InputStream>;

// The file as a whole. Reads the live demuxer: not to be used after it.
class file_info_general : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual std::string get_file_name() const = 0;   // UTF-8, or the bytes given at opening
        virtual unsigned int get_streams_count() const = 0;
        virtual unsigned int get_chapters_count() const = 0;
        virtual unsigned int get_programs_count() const = 0;
        virtual std::string get_format_name() const = 0;
        virtual std::string get_format_long_name() const = 0;
        virtual int64_t get_start_time() const = 0;   // AV_TIME_BASE units
        virtual int64_t get_duration() const = 0;     // AV_TIME_BASE units
        virtual int64_t get_file_size() const = 0;    // always 0
        virtual int get_bit_rate() const = 0;
        virtual std::map<std::string, std::string> get_metadata() const = 0;   // always empty
        virtual orv_rational_t get_time_base() const = 0;                      // always 1/1000000
    };

    virtual ~file_info_general();
    file_info_general(const file_info_general&) = delete;
    file_info_general& operator=(const file_info_general&) = delete;

    // The path given at opening, or "inputstream". Bytes that are not valid
    // UTF-8 are skipped rather than losing the whole name.
    std::wstring get_file_name() const;
    unsigned int get_streams_count() const { return impl_->get_streams_count(); }
    unsigned int get_chapters_count() const { return impl_->get_chapters_count(); }
    unsigned int get_programs_count() const { return impl_->get_programs_count(); }
    std::string get_format_name() const { return impl_->get_format_name(); }
    std::string get_format_long_name() const { return impl_->get_format_long_name(); }
    int64_t get_start_time() const { return impl_->get_start_time(); }
    int64_t get_duration() const { return impl_->get_duration(); }
    int64_t get_file_size() const { return impl_->get_file_size(); }
    int get_bit_rate() const { return impl_->get_bit_rate(); }
    std::map<std::string, std::string> get_metadata() const { return impl_->get_metadata(); }
    orv_rational_t get_time_base() const { return impl_->get_time_base(); }

protected:
    // Takes ownership of `impl`.
    explicit file_info_general(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

// One stream, copied when the object is made.
class stream_info : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual int get_index() const = 0;
        virtual int get_id() const = 0;
        virtual orv_rational_t get_frame_rate() const = 0;
        virtual orv_ts_t get_first_dts() const = 0;
        virtual orv_rational_t get_time_base() const = 0;
        virtual orv_ts_t get_start_time() const = 0;
        virtual orv_ts_t get_duration() const = 0;
        virtual std::string get_language() const = 0;
        virtual int64_t get_frames_count() const = 0;
        virtual orv_rational_t get_sample_aspect_ratio() const = 0;
        virtual boost::shared_ptr<const std::map<std::string, std::string>> get_metadata() const = 0;
        virtual orv_rational_t get_avg_frame_rate() const = 0;
        virtual decoder_info_ptr get_decoder_info() const = 0;
    };

    virtual ~stream_info();
    stream_info(const stream_info&) = delete;
    stream_info& operator=(const stream_info&) = delete;

    int get_index() const { return impl_->get_index(); }
    int get_id() const { return impl_->get_id(); }
    orv_rational_t get_frame_rate() const { return impl_->get_frame_rate(); }
    // 0: FFmpeg 5.1 no longer tells.
    orv_ts_t get_first_dts() const { return impl_->get_first_dts(); }
    orv_rational_t get_time_base() const { return impl_->get_time_base(); }
    orv_ts_t get_start_time() const { return impl_->get_start_time(); }
    // In the stream's time base; from the file's duration when FFmpeg does not know it.
    orv_ts_t get_duration() const { return impl_->get_duration(); }
    std::string get_language() const { return impl_->get_language(); }
    int64_t get_frames_count() const { return impl_->get_frames_count(); }
    orv_rational_t get_sample_aspect_ratio() const { return impl_->get_sample_aspect_ratio(); }
    boost::shared_ptr<const std::map<std::string, std::string>> get_metadata() const { return impl_->get_metadata(); }
    orv_rational_t get_avg_frame_rate() const { return impl_->get_avg_frame_rate(); }
    // The same object on every call.
    decoder_info_ptr get_decoder_info() const { return impl_->get_decoder_info(); }

protected:
    explicit stream_info(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};
using stream_info_ptr = boost::shared_ptr<stream_info>;

class media_splitter : private interface_base {
public:
    // Read and seek failures; errno and the FFmpeg call are attached.
    class error : public virtual errors::media::error {
    public:
        error() { message_ = "orvane sdk error"; }
        ORVANE_COPY_DERIVED_ERROR_MESSAGE(error, errors::media::error)
    };

    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual media_packet_ptr read_packet() = 0;
        virtual void seek(long long timestamp) = 0;
        virtual boost::shared_ptr<file_info_general> get_file_info() const = 0;
        virtual stream_info_ptr get_stream_info(unsigned int index) const = 0;
        virtual bool is_eof() const = 0;
    };

    virtual ~media_splitter();
    media_splitter(const media_splitter&) = delete;
    media_splitter& operator=(const media_splitter&) = delete;

    // The next packet of any stream; empty at the end of the file. A read
    // failure throws error and leaves the demuxer usable.
    media_packet_ptr read_packet() { return impl_->read_packet(); }
    // All streams to a time stamp in AV_TIME_BASE units; the end flag stays
    // until the next read.
    void seek(long long timestamp) { impl_->seek(timestamp); }
    // The same object on every call.
    boost::shared_ptr<file_info_general> get_file_info() const { return impl_->get_file_info(); }
    // A new object; errors::invalid_argument for an index not below the count.
    stream_info_ptr get_stream_info(unsigned int index) const { return impl_->get_stream_info(index); }
    bool is_eof() const { return impl_->is_eof(); }

protected:
    // Takes ownership of `impl`.
    explicit media_splitter(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};
using media_splitter_ptr = boost::shared_ptr<media_splitter>;

class media_splitter_creator {
public:
    // Opens a local file (FFmpeg's file protocol only; the file may not make
    // FFmpeg open anything else). Throws errors::failure "could't open file"
    // or "could't receive stream info".
    static media_splitter_ptr create(const char* path);
    // An empty format name lets FFmpeg detect the format. Throws
    // errors::failure "could't open stream".
    static media_splitter_ptr create(const InputStreamPtr& stream, const std::string& format);
};

} // namespace orvane::media
