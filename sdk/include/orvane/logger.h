#pragma once
// Writing into the application log (orvane/log2.h) under a name of one's own.
//
//   orvane::logger_t<false> log_("http", "HttpStream", this);
//   log_.write(orvane::severity::warning, "read failed: ", ec.message());
//
// gives "... [warning] [http] [HttpStream_0x55…] read failed: …". The
// arguments are streamed only when the log accepts the record.

#include "orvane/log_severity.h"

#include <boost/format.hpp>

#include <memory>
#include <ostream>
#include <string>

namespace orvane {

namespace aux {

// One record opened on the application log; empty when the log refused it.
// Destroyed without push, the record is discarded.
class log_record {
public:
    struct impl;

    log_record() noexcept;
    explicit log_record(std::unique_ptr<impl> opened) noexcept;
    log_record(log_record&&) noexcept;
    log_record& operator=(log_record&&) noexcept;
    ~log_record();

    explicit operator bool() const noexcept { return impl_ != nullptr; }
    // The record's message stream; only while the record is open.
    std::ostream& stream();
    // Hands the record to the log's sinks.
    void push();

private:
    std::unique_ptr<impl> impl_;
};

// Writes one value into a record with its stream operator. A type without one
// (QString on the Qt side) gets an explicit specialisation of this template.
template <typename T>
void print(std::ostream& record, const T& value)
{
    record << value;
}

// Feeds the arguments into a format object, in order, as `%` does.
template <typename Ch, typename Tr, typename Alloc>
void print(boost::basic_format<Ch, Tr, Alloc>&)
{
}

template <typename Ch, typename Tr, typename Alloc, typename First, typename... Rest>
void print(boost::basic_format<Ch, Tr, Alloc>& format, const First& first, const Rest&... rest)
{
    format % first;
    print(format, rest...);
}

// The text of a Boost.Format text with its arguments. Never throws: a
// malformed text or too few or too many arguments give `text` unchanged.
template <typename Ch, typename Tr, typename Alloc, typename... Args>
std::basic_string<Ch, Tr, Alloc> format(const std::basic_string<Ch, Tr, Alloc>& text, const Args&... args)
{
    try {
        boost::basic_format<Ch, Tr, Alloc> formatted(text);
        print(formatted, args...);
        return formatted.str();
    } catch (...) {
        return text;
    }
}

template <typename Ch, typename... Args>
std::basic_string<Ch> format(const Ch* text, const Args&... args)
{
    return format(std::basic_string<Ch>(text), args...);
}

// The short class name of a qualified type name: "SoftwareUpdate::Manager"
// gives "Manager", "a::Queue<b::Item>" gives "Queue<...>", a name without
// "::" gives "".
std::string class_name(std::string&& qualified);

} // namespace aux

// A channel, a class and an owner's address bound to every record written.
// logger_t<false> may be shared by threads; logger_t<true> takes no lock and
// is used from one thread at a time.
template <bool SingleThread>
class logger_t {
public:
    explicit logger_t(const std::string& channel);
    logger_t(const std::string& channel, const std::string& className);
    logger_t(const std::string& channel, const std::string& className, const void* tag);
    logger_t(logger_t&&) noexcept;
    logger_t& operator=(logger_t&&) noexcept;
    virtual ~logger_t();

    // One record whose message is the arguments streamed in order, with
    // nothing between them.
    template <typename... Args>
    void write(severity level, const Args&... args) const
    {
        aux::log_record record = open_record(level);
        if (!record)
            return;
        (aux::print(record.stream(), args), ...);
        record.push();
    }

private:
    aux::log_record open_record(severity level) const;

    struct impl;
    std::unique_ptr<impl> impl_;
};

extern template class logger_t<false>;
extern template class logger_t<true>;

} // namespace orvane
