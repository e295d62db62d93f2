#pragma once
// CollectorTest: a service test (support/qt/service_fixture.h) with the event
// collector and an HTTP context started once for the test program, and a
// request pool of its own per test.
#include "orvane/http/http_context.h"
#include "orvane/http/http_requests_pool.h"
#include "support/event_collector.h"
#include "support/qt/service_fixture.h"

#include <QSharedPointer>

namespace framory::test {

class CollectorTest : public ServiceTest {
protected:
    static void SetUpTestSuite()
    {
        collector = new EventCollector;
        http = new orvane::http::HttpApplicationContext;
    }
    static void TearDownTestSuite()
    {
        delete http;
        http = nullptr;
        delete collector;
        collector = nullptr;
    }
    void SetUp() override
    {
        ServiceTest::SetUp();
        pool = QSharedPointer<orvane::http::HttpRequestsPool>::create(*http, 20);
    }

    static inline EventCollector* collector = nullptr;
    static inline orvane::http::HttpApplicationContext* http = nullptr;
    QSharedPointer<orvane::http::HttpRequestsPool> pool;
};

} // namespace framory::test
