#pragma once
// Feedback::Links: the process-wide provider of the maker's web addresses,
// mail address and service endpoints. The product implements it and installs
// its provider at start-up; every component asks Links::instance().
//
// An operation returns "" when its address is not configured: the caller then
// opens or fetches nothing.
#include <QString>

#include <memory>

namespace Feedback {

class Links {
public:
    // The installed provider; null before reset installs one. The provider
    // lives until reset replaces it or the process ends.
    static Links* instance();
    // Installs `links` (null uninstalls), then deletes the provider installed
    // before.
    static void reset(std::unique_ptr<Links> links);

    virtual QString downloadXmlUrl() const = 0;
    virtual QString mailSupport() const = 0;
    virtual QString webUrl() const = 0;
    virtual QString webCopyrightUrl() const = 0;
    virtual QString webHelpUrl() const = 0;
    virtual QString webThanksUrl() const = 0;
    virtual QString webFeedbackUrl() const = 0;
    virtual QString webFacebookUrl() const = 0;
    virtual QString webMessagesUrl() const = 0;
    virtual QString webNewsUrl() const = 0;
    virtual QString webTwitterUrl() const = 0;
    virtual QString webYouTubeUrl() const = 0;
    virtual QString webRedditUrl() const = 0;
    virtual QString socialUrl() const = 0;
    virtual QString socialReferrerUrl() const = 0;
    virtual QString socialViaUrl() const = 0;
    virtual QString crashServerUrl() const = 0;
    virtual QString crashSettingsUrl() const = 0;
    virtual ~Links() = default;

    // Base addresses (scheme, host, optional port) of the usage-event
    // collectors and the recommendation server; "" when not configured, and
    // then nothing is sent. The services append their paths ("/collect",
    // "/vdr").
    virtual QString analyticsCollectorUrl() const;
    virtual QString analyticsGoogleCollectorUrl() const;
    virtual QString recommendationServerUrl() const;
};

} // namespace Feedback
