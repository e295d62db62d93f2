// SoftwareUpdate::readAppcast: the walk over the appcast's items.
#include "SoftwareUpdate/Appcast.h"

#include "Base/Version.h"
#include "orvane/xml_nesting.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>

#include <exception>

namespace SoftwareUpdate {

namespace tags {
// Names are compared as written, prefix included. setContent is called without namespace
// processing, so "sparkle:version" matches only an element literally named that, whatever
// namespace the prefix is bound to.
constexpr char channel[] = "channel";
constexpr char item[] = "item";
constexpr char conditionalVersion[] = "sparkle:conditionalVersion";
constexpr char version[] = "sparkle:version";
constexpr char beta[] = "sparkle:beta";
constexpr char enclosure[] = "enclosure";
constexpr char link[] = "link";
constexpr char title[] = "title";
constexpr char pubDate[] = "pubDate";
constexpr char description[] = "description";
constexpr char os[] = "sparkle:os";
constexpr char minimumSystemVersion[] = "sparkle:minimumSystemVersion";
constexpr char minimumApplicationVersion[] = "sparkle:minimumApplicationVersion";
constexpr char urlLzma[] = "sparkle:urlLzma";
constexpr char md5Lzma[] = "sparkle:md5Lzma";
constexpr char url[] = "url";
constexpr char md5[] = "md5";
} // namespace tags

// Holds the query by reference, so the query must outlive the reader. It is Patch's friend so it
// can fill the private fields. `chosen` is shared by walk and choose: once set, later items only
// add their notes.
struct AppcastReader {
    const AppcastQuery& query;
    AppcastResult result;
    bool chosen = false;

    // Strictly newer: an item equal to the installed version is not offered.
    bool newer(const QString& version) const { return Base::Version::isLess(query.appVersion, version); }
    bool skipped(const QString& version) const
    {
        // Only silent checks with a non-empty skip version skip anything. Any version not above
        // the skipped one counts as skipped: with "2.1" skipped, "2.1" and "2.0" are passed over,
        // "2.2" is not.
        return query.silent && !query.skipVersion.isEmpty() && !Base::Version::isLess(query.skipVersion, version);
    }

    // The version element: a conditional version only when it carries no
    // attribute but "sparkle:beta" and beta versions are wanted.
    QDomElement versionElement(const QDomElement& item) const
    {
        QDomElement conditional = item.firstChildElement(tags::conditionalVersion);
        // A conditional version with no attributes is kept even when beta access is off. Any
        // attribute other than "sparkle:beta", or any attribute at all with beta off, drops it.
        // The loop keeps reading the original attribute map after that.
        if (!conditional.isNull()) {
            const QDomNamedNodeMap attributes = conditional.attributes();
            for (int i = 0; i < attributes.count(); ++i)
                if (attributes.item(i).nodeName() != QLatin1String(tags::beta) || !query.betaAccessEnabled)
                    conditional = QDomElement();
        }
        // Without a usable conditional version, "sparkle:version" is used; with neither, the
        // result is null and walk ignores the item.
        return conditional.isNull() ? item.firstChildElement(tags::version) : conditional;
    }

    QDomElement acceptedEnclosure(const QDomElement& item, const QString& itemVersion) const
    {
        // The first enclosure in document order that passes every test wins.
        for (QDomElement enclosure = item.firstChildElement(tags::enclosure); !enclosure.isNull();
             enclosure = enclosure.nextSiblingElement(tags::enclosure)) {
            const QString os = enclosure.attribute(tags::os);
            // An enclosure without "sparkle:os" suits every platform.
            if (!os.isEmpty() && os != query.platform)
                continue;
            // An enclosure's own "sparkle:version" overrides the item's, and it is tested again
            // for newer and skipped.
            const QString version = enclosure.attribute(tags::version, itemVersion);
            if (!newer(version) || skipped(version))
                continue;
            const QString minimumApplication = enclosure.attribute(tags::minimumApplicationVersion);
            // The installed version must be at least the minimum application version.
            if (!minimumApplication.isEmpty() && Base::Version::isLess(query.appVersion, minimumApplication))
                continue;
            return enclosure;
        }
        return {};
    }

    // False when the item cannot be offered and the next one is tried.
    bool choose(const QDomElement& item, const QDomElement& enclosure, const QString& itemVersion)
    {
        Patch& patch = result.patch;
        // The lzma address is preferred. The hash is taken from the attribute paired with the
        // chosen address.
        QString url = enclosure.attribute(tags::urlLzma);
        if (!url.isEmpty()) {
            patch.hash_ = enclosure.attribute(tags::md5Lzma);
            patch.compression_ = QStringLiteral("lzma");
        } else {
            url = enclosure.attribute(tags::url);
            patch.hash_ = enclosure.attribute(tags::md5);
            patch.compression_ = QStringLiteral("zip");
        }
        // `&&` keeps an empty function from being called and treats it as "no". The function runs
        // only when an archive address exists, once per choose call.
        const bool manual = url.isEmpty() || (query.installsByHandOnly && query.installsByHandOnly());
        const QDomElement link = item.firstChildElement(tags::link);
        // A manual release needs a link. Hash and compression were already written, so the patch
        // is cleared before the next item is tried.
        if (manual && link.isNull()) {
            patch = Patch();
            return false;
        }
        patch.version_ = enclosure.attribute(tags::version, itemVersion);
        patch.minimumSystemVersion_ = enclosure.attribute(tags::minimumSystemVersion);
        patch.autoUrl_ = url;
        patch.manual_ = manual;
        patch.manualUrl_ = link.text();
        patch.title_ = item.firstChildElement(tags::title).text();
        // Null when "pubDate" is absent or not RFC 2822.
        patch.date_ = QDateTime::fromString(item.firstChildElement(tags::pubDate).text(), Qt::RFC2822Date);
        return true;
    }

    void walk(const QDomElement& channel)
    {
        for (QDomElement item = channel.firstChildElement(tags::item); !item.isNull();
             item = item.nextSiblingElement(tags::item)) {
            const QDomElement versionElement = this->versionElement(item);
            // An item without a version is skipped, but it does not end the walk.
            if (versionElement.isNull())
                continue;
            // Items are listed newest first: the first one not newer ends
            // the walk.
            const QString version = versionElement.text();
            if (version.isEmpty() || !newer(version) || skipped(version))
                break;
            const QDomElement enclosure = acceptedEnclosure(item, version);
            // Items with no accepted enclosure, and items whose choose failed, add no notes. Only
            // items after the chosen one (and the chosen one itself) add theirs.
            if (enclosure.isNull())
                continue;
            if (!chosen && !(chosen = choose(item, enclosure, version)))
                continue;
            result.patch.descriptions_.append(item.firstChildElement(tags::description).text());
        }
        result.outcome = chosen ? AppcastResult::Found : AppcastResult::NothingNewer;
    }
};

AppcastResult readAppcast(const QByteArray& data, const AppcastQuery& query)
{
    // Aggregate initialisation leaves `result` at NothingNewer with an empty patch.
    AppcastReader reader{query, {}};
    AppcastResult& result = reader.result;
    try {
        QDomDocument document;
        // Nesting is bounded before the parser sees the text (its stack is not).
        if (data.size() > kMaxAppcastBytes ||
            !orvane::xmlNestingWithin(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))) ||
            !document.setContent(data)) {
            // Size is checked first, so neither the nesting scan nor the parser sees a body over
            // kMaxAppcastBytes. All three failures give the same outcome.
            result.outcome = AppcastResult::NotWellFormed;
            result.error = QStringLiteral("can't read xml data");
            return result;
        }
        // The channel must be a direct child of the root element. The root's name is not checked.
        const QDomElement channel = document.documentElement().firstChildElement(tags::channel);
        if (channel.isNull()) {
            result.outcome = AppcastResult::NoChannel;
            result.error = QStringLiteral("invalid xml data");
            return result;
        }
        reader.walk(channel);
    } catch (const std::exception&) {
        // Resets the result so a half-filled patch is never returned.
        result = AppcastResult();
        result.outcome = AppcastResult::Exception;
        result.error = QStringLiteral("xml parse exception");
    }
    return result;
}

} // namespace SoftwareUpdate
