// Feedback::MetaTypeInit: meta-types of the feedback value types.
#include "Feedback/MetaTypeInit.h"

#include "Feedback/Ad.h"
#include "Feedback/Analytics.h"
#include "Feedback/Message.h"

#include <QCoreApplication>

#include <limits>

namespace Feedback {
namespace {

void registerTypes()
{
    qRegisterMetaType<Feedback::Ad>("Feedback::Ad");
    qRegisterMetaType<Feedback::MessageAction>("Feedback::MessageAction");
    qRegisterMetaType<Feedback::Message>("Feedback::Message");

    // QML passes the event value of Analytics.addEvent as a number.
    qRegisterMetaType<boost::optional<int>>("boost::optional<int>");
    QMetaType::registerConverter<int, boost::optional<int>>([](int v) { return boost::optional<int>(v); });
    QMetaType::registerConverter<double, boost::optional<int>>([](double v) {
        // Out of the int range (or NaN) there is no value to send.
        if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
            return boost::optional<int>();
        return boost::optional<int>(static_cast<int>(v));
    });
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerTypes) {}

} // namespace Feedback
