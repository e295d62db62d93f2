// Zelvo::ApplicationLinks: the family's links.
#include "Zelvo/ApplicationLinks.h"

#include "Feedback/UrlParams.h"

namespace Zelvo {
namespace {

QString prefixed(const QString& prefix, const QString& value, const QString& tail = QString())
{
    return value.isEmpty() ? QString() : prefix + value + tail;
}

} // namespace

// The configuration is moved in and kept const, so the links an object returns stay the same for
// its whole life.
ApplicationLinks::ApplicationLinks(LinksConfiguration configuration) : configuration_(std::move(configuration)) {}

ApplicationLinks* ApplicationLinks::instance()
{
    // dynamic_cast gives null when the installed Feedback::Links provider is not one of the family
    // (or none is installed), so callers must check the result, as initSpecificSingletons does.
    return dynamic_cast<ApplicationLinks*>(Feedback::Links::instance());
}

QString ApplicationLinks::link(const char* key, const QString& path) const
{
    const QString base = configuration_.value(key);
    // The path is appended only to a configured base; with siteWww absent,
    // "/thanks-for-installing" yields "" rather than a bare path.
    return base.isEmpty() ? QString() : base + path;
}

QString ApplicationLinks::decoratedLink(const char* key, const QString& path) const
{
    // Feedback::UrlParams adds the URL parameters and the interface language to whatever link()
    // built for the same key and path.
    return Feedback::UrlParams::addParams(link(key, path), Feedback::UrlParams::LocaleOption);
}

QString ApplicationLinks::mailSupport() const
{
    // The support mail is configured without "mailto:"; it is added here, and an absent address
    // stays "".
    return prefixed(QStringLiteral("mailto:"), configuration_.value(LinksConfiguration::supportMail));
}

QString ApplicationLinks::webUrl() const
{
    return decoratedLink(LinksConfiguration::siteWww);
}

QString ApplicationLinks::webCopyrightUrl() const
{
    return link(LinksConfiguration::siteWww);
}

QString ApplicationLinks::webThanksUrl() const
{
    return decoratedLink(LinksConfiguration::siteWww, QStringLiteral("/thanks-for-installing"));
}

QString ApplicationLinks::webFeedbackUrl() const
{
    return decoratedLink(LinksConfiguration::feedback);
}

QString ApplicationLinks::webFacebookUrl() const
{
    return prefixed(QStringLiteral("https://www.facebook.com/"), configuration_.value(LinksConfiguration::facebookAccount));
}

QString ApplicationLinks::webTwitterUrl() const
{
    return prefixed(QStringLiteral("https://twitter.com/"), configuration_.value(LinksConfiguration::twitterAccount));
}

QString ApplicationLinks::webYouTubeUrl() const
{
    return prefixed(QStringLiteral("https://www.youtube.com/channel/"),
                  configuration_.value(LinksConfiguration::youTubeChannel));
}

QString ApplicationLinks::webRedditUrl() const
{
    return prefixed(QStringLiteral("https://www.reddit.com/r/"), configuration_.value(LinksConfiguration::redditCommunity),
                  QStringLiteral("/"));
}

QString ApplicationLinks::socialUrl() const
{
    return link(LinksConfiguration::siteWww, QStringLiteral("/"));
}

QString ApplicationLinks::socialReferrerUrl() const
{
    return link(LinksConfiguration::siteWww, QStringLiteral("/"));
}

QString ApplicationLinks::socialViaUrl() const
{
    // The via value is the configured name as it stands, not an address.
    return configuration_.value(LinksConfiguration::viaName);
}

QString ApplicationLinks::analyticsCollectorUrl() const
{
    return link(LinksConfiguration::analytics);
}

QString ApplicationLinks::analyticsGoogleCollectorUrl() const
{
    return link(LinksConfiguration::analyticsGoogle);
}

QString ApplicationLinks::recommendationServerUrl() const
{
    return link(LinksConfiguration::recommendation);
}

QString ApplicationLinks::webInstagramUrl() const
{
    return prefixed(QStringLiteral("https://www.instagram.com/"),
                  configuration_.value(LinksConfiguration::instagramAccount), QStringLiteral("/"));
}

QString ApplicationLinks::webDonate() const
{
    // The donate page is returned as configured, with no prefix added.
    return configuration_.value(LinksConfiguration::donatePage);
}

} // namespace Zelvo
