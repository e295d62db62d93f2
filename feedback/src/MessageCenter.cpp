// Feedback::MessageCenter: download, filters and delivery of the message feed.
#include "Feedback/MessageCenter.h"

#include "Base/Dispatch.h"
#include "Base/Version.h"
#include "Feedback/EventTransport.h"

#include "orvane/http/address_rules.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/xml_nesting.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSettings>
#include <QTimer>

namespace Feedback {
namespace {

// First fetch 30 s after start.
constexpr int kStartMs = 30 * 1000;
// Gap before the next pass while new messages are still waiting to be delivered.
constexpr int kNextMessageMs = 15 * 60 * 1000;
// Gap between full passes, also used after a failed download.
constexpr int kNextPassMs = 6 * 60 * 60 * 1000;

// Per-message settings key, e.g. id "spring" gives "MessageCenter/spring". A true value there
// marks the message as delivered.
QString deliveredKey(const QString& id)
{
    return QStringLiteral("MessageCenter/%1").arg(id);
}

// An attribute read as a decimal integer; text that is none counts as 0.
int number(const QDomElement& element, const QString& attribute)
{
    return element.attribute(attribute).toInt();
}

// The "name" of each "platform" child: the message is meant for those only.
bool platformAllows(const QDomElement& message, const QString& platform)
{
    // A missing "platforms" element yields null elements, so names stays empty and every platform
    // passes. The match ignores case, so "Windows" matches "windows".
    const QDomElement platforms = message.firstChildElement(QStringLiteral("platforms"));
    QStringList names;
    for (QDomElement p = platforms.firstChildElement(QStringLiteral("platform")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("platform")))
        names << p.attribute(QStringLiteral("name"));
    return names.isEmpty() || names.contains(platform, Qt::CaseInsensitive);
}

// Both bounds inclusive; a bound that is no RFC 2822 date-time restricts nothing.
bool dateAllows(const QDomElement& message, const QDateTime& now)
{
    // A message without a "date" element passes this filter.
    const QDomElement date = message.firstChildElement(QStringLiteral("date"));
    if (date.isNull())
        return true;
    const QDateTime from = QDateTime::fromString(date.attribute(QStringLiteral("from")), Qt::RFC2822Date);
    const QDateTime to = QDateTime::fromString(date.attribute(QStringLiteral("to")), Qt::RFC2822Date);
    // A message is rejected only when now is before a valid "from" or after a valid "to". A time
    // equal to either bound passes.
    return !(from.isValid() && now < from) && !(to.isValid() && to < now);
}

// "exact" compared as text; "minimum" and "maximum" (inclusive) as versions.
bool versionAllows(const QDomElement& message, const QString& version)
{
    // A missing "version" element passes. For example, minimum "2.0" rejects version "1.9", and
    // exact "2.0" rejects "2.0.0" because they differ as text.
    const QDomElement range = message.firstChildElement(QStringLiteral("version"));
    if (range.isNull())
        return true;
    const QString exact = range.attribute(QStringLiteral("exact"));
    const QString minimum = range.attribute(QStringLiteral("minimum"));
    const QString maximum = range.attribute(QStringLiteral("maximum"));
    return !(!exact.isEmpty() && exact != version) && !(!minimum.isEmpty() && Base::Version::isLess(version, minimum)) &&
           !(!maximum.isEmpty() && Base::Version::isLess(maximum, version));
}

// "maximum" is exclusive here; an "each" that is no positive number
// restricts nothing (it would divide by zero).
bool launchAllows(const QDomElement& message, qint32 runCount)
{
    // Each bound applies only when its attribute text is non-empty. For example, minimum 3,
    // maximum 10, each 2: runCount 4 passes, 10 fails (maximum exclusive) and 5 fails.
    const QDomElement launch = message.firstChildElement(QStringLiteral("launch"));
    if (launch.isNull())
        return true;
    const auto given = [&](const char* name) { return !launch.attribute(QLatin1String(name)).isEmpty(); };
    if (given("exact") && runCount != number(launch, QStringLiteral("exact")))
        return false;
    if (given("minimum") && runCount < number(launch, QStringLiteral("minimum")))
        return false;
    if (given("maximum") && runCount >= number(launch, QStringLiteral("maximum")))
        return false;
    const int each = number(launch, QStringLiteral("each"));
    return !(each > 0 && runCount % each != 0);
}

// Text of the first child with that name, or empty when there is none.
QString childText(const QDomElement& message, const char* name)
{
    return message.firstChildElement(QLatin1String(name)).text();
}

} // namespace

// The owned single-shot timer drives reload; each pass restarts it from processResponse.
MessageCenter::MessageCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool,
                             MessageCenterLaunchParams&& params, QObject* parent)
    : QObject(parent), pool_(pool), params_(std::move(params)), reloadTimer_(new QTimer(this))
{
    reloadTimer_->setObjectName(QStringLiteral("reloadTimer"));
    reloadTimer_->setSingleShot(true);
    connect(reloadTimer_, &QTimer::timeout, this, &MessageCenter::reload);
}

MessageCenter::~MessageCenter() = default;

// Without an address the timer is never started, so no fetch happens. Otherwise the first reload
// runs after kStartMs.
void MessageCenter::start()
{
    if (params_.address.isEmpty()) {
        log_.write(orvane::severity::info, "no messages address: nothing is fetched");
        return;
    }
    reloadTimer_->start(kStartMs);
}

void MessageCenter::reload()
{
    // Checked again because reload is a slot that can also run outside start.
    if (!pool_ || params_.address.isEmpty())
        return;
    orvane::http::HttpSimpleRequest request;
    request.url = params_.address.toStdString();
    request.version = 11;
    // No address rule of its own: its redirects stay on https.
    request.redirectPolicy = orvane::http::redirectsPassing(orvane::http::httpsOnly);
    // The reply callback is dispatched into this object's thread context, where processResponse
    // restarts the timer and writes settings.
    pool_->performRequest(request, true,
                          Base::Dispatch::executableInContextThread(
                              this, Base::Dispatch::bind(&MessageCenter::processResponse, this)));
}

void MessageCenter::processResponse(const orvane::http::HttpSimpleResponse& response)
{
    // On failure nothing is emitted and the next try comes after kNextPassMs.
    if (!EventTransport::succeeded(response)) {
        log_.write(orvane::severity::error, "failed to download");
        reloadTimer_->start(kNextPassMs);
        return;
    }
    log_.write(orvane::severity::info, "downloaded");
    const QByteArray body = QByteArray::fromStdString(response.content);
    // The date filter uses the time the reply arrived, not the time of the request.
    const bool complete = processMessages(extractMessages({body, QDateTime::currentDateTime()}));
    // An incomplete pass (a new message emitted while more remain) brings the next pass after 15
    // minutes, so new messages arrive one per pass. Otherwise the next pass comes after 6 hours.
    reloadTimer_->start(complete ? kNextPassMs : kNextMessageMs);
}

// Keeps messages in document order and skips any that fail a filter or lack an id or content. An
// oversized, too deeply nested or unparsable document gives an empty list.
QList<Message> MessageCenter::extractMessages(MessageProcessParams&& params) const
{
    log_.write(orvane::severity::info, "extracting messages");
    QList<Message> messages;
    QDomDocument document;
    const std::string_view text(params.document.constData(), static_cast<std::size_t>(params.document.size()));
    // Nesting is bounded before the parser sees the text (its stack is not).
    if (params.document.size() <= kMaxDocumentBytes && orvane::xmlNestingWithin(text) &&
        document.setContent(QString::fromUtf8(params.document), false)) {
        const QDomElement root = document.documentElement();
        for (QDomElement element = root.firstChildElement(QStringLiteral("message")); !element.isNull();
             element = element.nextSiblingElement(QStringLiteral("message"))) {
            if (!platformAllows(element, params_.platform) || !dateAllows(element, params.now) ||
                !versionAllows(element, params_.version) || !launchAllows(element, params_.runCount))
                continue;
            Message message;
            message.id = childText(element, "id");
            if (message.id.isEmpty())
                continue;
            // "TRUE" and "True" also count as permanent; any other text, or none, means not
            // permanent.
            message.permanent = childText(element, "permanent").toLower() == QLatin1String("true");
            message.title = childText(element, "title");
            message.content = childText(element, "content");
            if (message.content.isEmpty())
                continue;
            const QDomElement actions = element.firstChildElement(QStringLiteral("actions"));
            for (QDomElement a = actions.firstChildElement(QStringLiteral("action")); !a.isNull();
                 a = a.nextSiblingElement(QStringLiteral("action")))
                message.actions.append({a.attribute(QStringLiteral("title")), a.attribute(QStringLiteral("url"))});
            const QDomElement attributes = element.firstChildElement(QStringLiteral("attributes"));
            for (QDomElement a = attributes.firstChildElement(QStringLiteral("attribute")); !a.isNull();
                 a = a.nextSiblingElement(QStringLiteral("attribute")))
                message.attributes.insert(a.attribute(QStringLiteral("name")), a.attribute(QStringLiteral("value")));
            messages.append(message);
        }
    }
    log_.write(orvane::severity::info, "extracted ", messages.size(), " messages");
    return messages;
}

// Permanent messages are emitted on every pass and others only once. After emitting a new message,
// the pass returns false if any message follows, so later ones wait for the next pass.
bool MessageCenter::processMessages(const QList<Message>& messages)
{
    QSettings settings;
    for (int i = 0; i < messages.size(); ++i) {
        const Message& message = messages[i];
        const bool delivered = settings.value(deliveredKey(message.id), false).toBool();
        if (message.permanent || !delivered) {
            // Written first: a slot that reads the flag sees the message as delivered.
            settings.setValue(deliveredKey(message.id), true);
            emit messageReceived(message);
            // Example: [A new, B new] emits A and returns false. The next pass skips A (already
            // delivered), emits B and, as B is last, continues to return true.
            if (!delivered && i + 1 < messages.size())
                return false;
            continue;
        }
        log_.write(orvane::severity::info,
                   QStringLiteral("Filtered message \"%1\" (shown=1 && !message.permanent=1)").arg(message.title));
    }
    return true;
}

} // namespace Feedback
