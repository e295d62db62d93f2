#pragma once
// Feedback::MessageCenter: the remote message feed. `start` schedules the
// first download 30 s later; each pass downloads the messages document (a
// plain GET through the request pool), keeps the messages meant for this
// installation (platform, date window, application version, run count),
// and delivers through `messageReceived` each one not delivered before
// (flag "MessageCenter/<id>" in the settings, written before the signal) or
// marked permanent. A pass stops after its first new message unless that was
// the list's last: the next pass follows after 15 minutes, else after 6
// hours (also after a failed download). With no address nothing is fetched.
//
// GUI thread only; the reply is handled there.
#include "Base/Logger.h"
#include "Feedback/FeedbackChannel.h"
#include "Feedback/Message.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QTimer;

namespace orvane::http {
class HttpRequestsPool;
struct HttpSimpleResponse;
} // namespace orvane::http

namespace Feedback {

struct MessageCenterLaunchParams {
    QString address;     // the messages document
    QString productId;
    QString version;     // the application's, e.g. "2.0.1.1055"
    QString platform;    // Base::Platform::platform()
    qint32 runCount = 0; // 1 on the installation's first run
};

struct MessageProcessParams {
    const QByteArray& document;   // the downloaded body, UTF-8
    QDateTime now;                // local time of the reply
};

class MessageCenter : public QObject {
    Q_OBJECT
public:
    // Documents above this size are not read (no messages).
    static constexpr int kMaxDocumentBytes = 1 << 20;

    MessageCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, MessageCenterLaunchParams&& params,
                  QObject* parent = nullptr);
    ~MessageCenter() override;

    void start();
    const MessageCenterLaunchParams& launchParams() const { return params_; }

    // The messages of a document meant for this installation, in document order.
    QList<Message> extractMessages(MessageProcessParams&& params) const;
    // Delivers the messages due; false when the pass stopped early.
    bool processMessages(const QList<Message>& messages);

signals:
    void messageReceived(const Feedback::Message& message);

protected slots:
    void reload();

private:
    void processResponse(const orvane::http::HttpSimpleResponse& response);

    const QSharedPointer<orvane::http::HttpRequestsPool> pool_;
    const MessageCenterLaunchParams params_;
    const Base::Logger<FeedbackChannel, MessageCenter> log_;
    QTimer* const reloadTimer_;
};

} // namespace Feedback
