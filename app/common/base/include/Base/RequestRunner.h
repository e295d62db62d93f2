#pragma once
// Base::RequestRunner: what the base library needs of the application's
// HTTP request pool: one GET whose answer comes back through a callback.
#include <QByteArray>
#include <QUrl>

#include <functional>

namespace Base {

class RequestRunner {
public:
    struct Response {
        int status = 0;        // HTTP status; 0 when the transfer failed
        QByteArray body;
    };

    virtual ~RequestRunner() = default;
    // Starts the GET and returns; `done` is called once when the transfer
    // has ended (after a failure too), on whichever thread the runner uses.
    virtual void get(const QUrl& url, std::function<void(const Response&)> done) = 0;
};

} // namespace Base
