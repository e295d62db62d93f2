#pragma once
// The photo service's test host family. A test program that builds service
// addresses calls useTestServiceHosts() before anything reads the hosts, so
// that no address names the real service.
#include "orvane/instagram/service_hosts.h"

namespace framory::test {

inline orvane::instagram::ServiceHosts testServiceHosts()
{
    return {"www.svc.test", "svc.test", "i.svc.test"};
}

// Sets the test hosts for the process; later calls do nothing.
inline void useTestServiceHosts()
{
    static const bool configured = [] {
        orvane::instagram::ServiceHosts::configure(testServiceHosts());
        return true;
    }();
    (void)configured;
}

} // namespace framory::test
