// Feedback::Links: the installed provider.
#include "Feedback/Links.h"

namespace Feedback {
namespace {

// Destroyed at process exit.
std::unique_ptr<Links>& installed()
{
    // Function-local static, created on first call, so instance() returns null instead of failing
    // before any reset.
    static std::unique_ptr<Links> links;
    return links;
}

} // namespace

Links* Links::instance()
{
    return installed().get();
}

void Links::reset(std::unique_ptr<Links> links)
{
    // The new provider is installed before the old one is destroyed, so instance() called from the
    // old provider's destructor already returns the new one.
    std::unique_ptr<Links> previous = std::move(installed());
    installed() = std::move(links);
    previous.reset();
}

QString Links::analyticsCollectorUrl() const
{
    // Base default: no address, which callers treat as "nothing to contact".
    return {};
}

QString Links::analyticsGoogleCollectorUrl() const
{
    return {};
}

QString Links::recommendationServerUrl() const
{
    return {};
}

} // namespace Feedback
