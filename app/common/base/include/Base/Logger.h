#pragma once
// Base::Logger: a class's logger on a channel of the application log. The
// channel is a tag type naming itself; the class name is the logging class's
// short name as the SDK reduces it (template arguments shown as "<...>").
//
//     namespace SoftwareUpdate {
//     struct SoftwareUpdateChannel { static constexpr char name[] = "SoftwareUpdate"; };
//     }
//     Base::Logger<SoftwareUpdate::SoftwareUpdateChannel, SoftwareUpdate::Manager> log_;
//     log_.write(orvane::severity::warning, QStringLiteral("appcast failed: "), error);
//
// gives "... [warning] [SoftwareUpdate] [Manager] appcast failed: ...". Texts
// may be QString (written as UTF-8) or anything with a stream operator; a
// record the log refuses formats nothing. May be shared by threads.
#include "orvane/logger.h"

#include <QString>

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace orvane::aux {
template <>
void print<QString>(std::ostream& record, const QString& value);
} // namespace orvane::aux

namespace Base {

// The short name of a class, "Feedback::Analytics" giving "Analytics".
template <typename Class>
std::string loggerClassName()
{
    return orvane::aux::class_name(boost::core::demangle(typeid(Class).name()));
}

template <typename Channel, typename Class>
class Logger : public orvane::logger_t<false> {
public:
    Logger() : orvane::logger_t<false>(Channel::name, loggerClassName<Class>()) {}
};

} // namespace Base
