#pragma once
// Feedback::MessageCenter: the remote message feed. This build fetches
// nothing: `start` starts no timer and `messageReceived` is never emitted.
#include "Feedback/Message.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace orvane::http {
class HttpRequestsPool;
}

namespace Feedback {

struct MessageCenterLaunchParams {
    QString address;     // the messages document
    QString productId;
    QString version;
    QString platform;
    qint32 runCount = 0;
};

class MessageCenter : public QObject {
    Q_OBJECT
public:
    MessageCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, MessageCenterLaunchParams&& params,
                  QObject* parent = nullptr);

    void start();
    const MessageCenterLaunchParams& launchParams() const { return params_; }

signals:
    void messageReceived(const Feedback::Message& message);

protected slots:
    void reload();

private:
    const QSharedPointer<orvane::http::HttpRequestsPool> pool_;
    const MessageCenterLaunchParams params_;
};

} // namespace Feedback
