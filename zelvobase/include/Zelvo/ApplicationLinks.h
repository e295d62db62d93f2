#pragma once
// Zelvo::ApplicationLinks: the links every product of the maker's family
// shares (site, feedback, support mail, social pages). Abstract: the product
// adds its own links (appcast, feeds, crash reporting, help pages) and the two
// declared here. Values come from the links configuration; a link whose
// configured part is missing is "".
#include "Feedback/Links.h"
#include "Zelvo/LinksConfiguration.h"

namespace Zelvo {

class ApplicationLinks : public virtual Feedback::Links {
public:
    // The installed provider when it is one of the family; else null.
    static ApplicationLinks* instance();

    QString mailSupport() const override;
    QString webUrl() const override;
    QString webCopyrightUrl() const override;
    QString webThanksUrl() const override;
    QString webFeedbackUrl() const override;
    QString webFacebookUrl() const override;
    QString webTwitterUrl() const override;
    QString webYouTubeUrl() const override;
    QString webRedditUrl() const override;
    QString socialUrl() const override;
    QString socialReferrerUrl() const override;
    QString socialViaUrl() const override;
    QString analyticsCollectorUrl() const override;
    QString analyticsGoogleCollectorUrl() const override;
    QString recommendationServerUrl() const override;

    virtual QString webVideoTutorial() const = 0;
    virtual QString webAdvertisementUrl() const = 0;

    QString webInstagramUrl() const;
    QString webDonate() const;

protected:
    explicit ApplicationLinks(LinksConfiguration configuration);

    // The configured value of `key` + `path`; "" when the value is not
    // configured.
    QString link(const char* key, const QString& path = QString()) const;
    // The same, with the URL parameters and the interface language.
    QString decoratedLink(const char* key, const QString& path = QString()) const;

private:
    const LinksConfiguration configuration_;
};

} // namespace Zelvo
