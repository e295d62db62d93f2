#pragma once
// Framory::ApplicationLinks: this product's links on top of the family's:
// appcast, messages, news, advertisement catalogue, crash reporting, help and
// video pages. The start-up installs one with Feedback::Links::reset.
#include "Zelvo/ApplicationLinks.h"

namespace Framory {

class ApplicationLinks : public Zelvo::ApplicationLinks {
public:
    explicit ApplicationLinks(Zelvo::LinksConfiguration configuration = Zelvo::LinksConfiguration::load());

    QString downloadXmlUrl() const override;
    QString webHelpUrl() const override;
    QString webMessagesUrl() const override;
    QString webNewsUrl() const override;
    QString crashServerUrl() const override;
    QString crashSettingsUrl() const override;
    QString webVideoTutorial() const override;
    QString webAdvertisementUrl() const override;
};

} // namespace Framory
