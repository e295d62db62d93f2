/*
 * TestLinks overrides the accessors of Feedback::Links: six return a public field that a test
 * fills in (mail support, thanks page, feedback page, the two analytics collectors and the
 * recommendation server), and the other overrides return an empty string. A test sets only the
 * fields that the service under test reads before it hands the object over. A field left unset is
 * empty as well, so the service then sees no address there, just as it does for the fixed ones.
 */
#pragma once
// A link provider for tests: the links given as texts, every other one "".
#include "Feedback/Links.h"

#include <QString>

namespace framory::test {

struct TestLinks : Feedback::Links {
    QString mail;
    QString thanks;
    QString feedback;
    QString analytics;
    QString analyticsGoogle;
    QString recommendation;

    QString downloadXmlUrl() const override { return {}; }
    QString mailSupport() const override { return mail; }
    QString webUrl() const override { return {}; }
    QString webCopyrightUrl() const override { return {}; }
    QString webHelpUrl() const override { return {}; }
    QString webThanksUrl() const override { return thanks; }
    QString webFeedbackUrl() const override { return feedback; }
    QString webFacebookUrl() const override { return {}; }
    QString webMessagesUrl() const override { return {}; }
    QString webNewsUrl() const override { return {}; }
    QString webTwitterUrl() const override { return {}; }
    QString webYouTubeUrl() const override { return {}; }
    QString webRedditUrl() const override { return {}; }
    QString socialUrl() const override { return {}; }
    QString socialReferrerUrl() const override { return {}; }
    QString socialViaUrl() const override { return {}; }
    QString crashServerUrl() const override { return {}; }
    QString crashSettingsUrl() const override { return {}; }
    QString analyticsCollectorUrl() const override { return analytics; }
    QString analyticsGoogleCollectorUrl() const override { return analyticsGoogle; }
    QString recommendationServerUrl() const override { return recommendation; }
};

} // namespace framory::test
