#pragma once
// Zelvo::LinksConfiguration: the configured parts of the maker's addresses
// (hosts, support mail, account names, crash project id and upload key), read
// from one ini file: "<appdir>/Resources/links.ini", or the file that the
// environment variable FRAMORY_LINKS_FILE names. An absent file or key is "":
// the links built on it are "" and nothing is opened or fetched.
//
//     [Addresses]
//     site=https://example.org          ; scheme and host, no path
//     siteWww=https://www.example.org
//     download=https://download.example.org
//     feedback=https://feedback.example.org
//     crashCollector=https://crash.example.org
//     analytics=https://collect.example.org:8018   ; scheme, host, optional port
//     analyticsGoogle=
//     recommendation=https://reco.example.org
//     [Mail]
//     support=support@example.org       ; without "mailto:"
//     [Accounts]
//     facebook= twitter= youtubeChannel= reddit= instagram= via= donate=
//     [Crash]
//     projectId=12                      ; decimal digits
//     uploadKey=<32 lower-case hexadecimal digits>
#include <QHash>
#include <QString>

namespace Zelvo {

class LinksConfiguration {
public:
    // Keys ("group/name") of the values.
    static constexpr char site[] = "Addresses/site";
    static constexpr char siteWww[] = "Addresses/siteWww";
    static constexpr char download[] = "Addresses/download";
    static constexpr char feedback[] = "Addresses/feedback";
    static constexpr char crashCollector[] = "Addresses/crashCollector";
    static constexpr char analytics[] = "Addresses/analytics";
    static constexpr char analyticsGoogle[] = "Addresses/analyticsGoogle";
    static constexpr char recommendation[] = "Addresses/recommendation";
    static constexpr char supportMail[] = "Mail/support";
    static constexpr char facebookAccount[] = "Accounts/facebook";
    static constexpr char twitterAccount[] = "Accounts/twitter";
    static constexpr char youTubeChannel[] = "Accounts/youtubeChannel";
    static constexpr char redditCommunity[] = "Accounts/reddit";
    static constexpr char instagramAccount[] = "Accounts/instagram";
    static constexpr char viaName[] = "Accounts/via";
    static constexpr char donatePage[] = "Accounts/donate";
    static constexpr char crashProjectId[] = "Crash/projectId";
    static constexpr char crashUploadKey[] = "Crash/uploadKey";

    // Nothing configured.
    LinksConfiguration() = default;
    // The application's configuration (see above).
    static LinksConfiguration load();
    static LinksConfiguration fromFile(const QString& path);
    // "<appdir>/Resources/links.ini" unless FRAMORY_LINKS_FILE is set.
    static QString filePath();

    // The value, "" when absent. Addresses come without a trailing "/";
    // a project id that is not decimal digits, or an upload key that is not
    // 32 lower-case hexadecimal digits, reads as "".
    QString value(const char* key) const;

private:
    QHash<QString, QString> values_;
};

} // namespace Zelvo
