/*
 * logger_t holds a Boost.Log severity logger, single- or multi-threaded depending on its template
 * flag. The logger carries a constant Channel attribute and, optionally, Class and Tag attributes.
 * open_record asks it for a record and wraps it, and the caller writes into the returned
 * log_record and pushes it.
 */
#include "orvane/logger.h"

#include "log/app_log_record.h"

#include <boost/log/attributes/constant.hpp>
#include <boost/log/sources/severity_logger.hpp>

#include <type_traits>

namespace orvane {

namespace aux {

std::string class_name(std::string&& qualified)
{
    std::string name = std::move(qualified);
    // Template arguments are cut first so that a "::" inside them cannot count as the last scope.
    // For example, "a::b::Client<std::string>" becomes "a::b::Client<...>" and then "Client<...>".
    const size_t templateStart = name.find('<');
    if (templateStart != std::string::npos)
        name.replace(templateStart, std::string::npos, "<...>");
    const size_t lastScope = name.rfind("::");
    // A name with no scope gives an empty string.
    if (lastScope == std::string::npos)
        return {};
    return name.substr(lastScope + 2);
}

} // namespace aux

template <bool SingleThread>
struct logger_t<SingleThread>::impl {
    using severity_level = boost::log::trivial::severity_level;
    std::conditional_t<SingleThread, boost::log::sources::severity_logger<severity_level>,
                       boost::log::sources::severity_logger_mt<severity_level>>
        logger;
};

template <bool SingleThread>
logger_t<SingleThread>::logger_t(const std::string& channel) : impl_(std::make_unique<impl>())
{
    // Attributes added here ride on every record this logger opens, which is how formatRecord
    // finds the channel and class.
    impl_->logger.add_attribute("Channel", boost::log::attributes::constant<std::string>(channel));
}

template <bool SingleThread>
logger_t<SingleThread>::logger_t(const std::string& channel, const std::string& className)
    : logger_t(channel)
{
    impl_->logger.add_attribute("Class", boost::log::attributes::constant<std::string>(className));
}

template <bool SingleThread>
logger_t<SingleThread>::logger_t(const std::string& channel, const std::string& className, const void* tag)
    : logger_t(channel, className)
{
    impl_->logger.add_attribute("Tag", boost::log::attributes::constant<const void*>(tag));
}

template <bool SingleThread>
logger_t<SingleThread>::logger_t(logger_t&&) noexcept = default;
template <bool SingleThread>
logger_t<SingleThread>& logger_t<SingleThread>::operator=(logger_t&&) noexcept = default;
template <bool SingleThread>
logger_t<SingleThread>::~logger_t() = default;

template <bool SingleThread>
aux::log_record logger_t<SingleThread>::open_record(severity level) const
{
    // A moved-from logger has no impl_, so it yields an empty record, which push ignores.
    if (!impl_)
        return {};
    return app_log::wrap(impl_->logger.open_record(boost::log::keywords::severity = app_log::toBoost(level)));
}

// The members are defined in this file, so both flavours are instantiated here for other sources
// to link against.
template class logger_t<false>;
template class logger_t<true>;

} // namespace orvane
