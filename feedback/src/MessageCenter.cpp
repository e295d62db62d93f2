// Feedback::MessageCenter: keeps its parameters, fetches nothing.
#include "Feedback/MessageCenter.h"

namespace Feedback {

MessageCenter::MessageCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                             MessageCenterLaunchParams&& params, QObject* parent)
    : QObject(parent), pool_(pool), params_(std::move(params))
{
}

void MessageCenter::start() {}

void MessageCenter::reload() {}

} // namespace Feedback
