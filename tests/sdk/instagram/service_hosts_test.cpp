/*
 * Checks that the service hosts are configured once per process and stay fixed afterwards.
 * Configuration happens during static initialization, so every reader sees the test host family.
 */
#include "orvane/instagram/service_hosts.h"
#include "support/test_service_hosts.h"

#include <gtest/gtest.h>

#include <stdexcept>

using orvane::instagram::ServiceHosts;

// Every case of this program builds addresses on the test host family: set
// before main, before any reader asks.
static const bool kTestHostsSet = (framory::test::useTestServiceHosts(), true);

TEST(ServiceHosts, SetOnceThenFixedForTheProcess)
{
    ASSERT_TRUE(kTestHostsSet);
    const ServiceHosts& hosts = ServiceHosts::current();
    EXPECT_EQ(hosts.webHost, "www.svc.test");
    EXPECT_EQ(hosts.domain, "svc.test");
    EXPECT_EQ(hosts.apiHost, "i.svc.test");
    EXPECT_EQ(hosts.webOrigin(), "https://www.svc.test");
    EXPECT_EQ(hosts.permalink("abc"), "https://www.svc.test/p/abc/");

    // A second configure throws logic_error and keeps both the same object and its values.
    EXPECT_THROW(ServiceHosts::configure({"www.other.test", "other.test", "i.other.test"}), std::logic_error);
    EXPECT_EQ(&ServiceHosts::current(), &hosts);
    EXPECT_EQ(ServiceHosts::current().webHost, "www.svc.test");
}

// The hosts are already set here, yet an empty webHost or apiHost is expected to give
// invalid_argument rather than logic_error, so emptiness is checked first.
TEST(ServiceHosts, EmptyHostIsRefused)
{
    EXPECT_THROW(ServiceHosts::configure({"", "svc.test", "i.svc.test"}), std::invalid_argument);
    EXPECT_THROW(ServiceHosts::configure({"www.svc.test", "svc.test", ""}), std::invalid_argument);
}
