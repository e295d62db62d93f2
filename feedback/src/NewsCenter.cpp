// Feedback::NewsCenter: download and reading of the news document.
#include "Feedback/NewsCenter.h"

#include "Base/Dispatch.h"
#include "Base/Log.h"
#include "Base/NotifyList.h"
#include "Feedback/EventTransport.h"
#include "Feedback/WebLink.h"

#include "orvane/http/address_rules.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/json.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace Feedback {
namespace {

// News is reread hourly after a readable document and after 6 hours after any failure.
constexpr int kReadMs = 60 * 60 * 1000;
constexpr int kFailedMs = 6 * 60 * 60 * 1000;
// Kept as text because the slide duration goes through std::stoi like a value read from the
// document.
constexpr char kDefaultDurationMs[] = "4000";
// Only slide items of this type become buttons; other types are ignored.
constexpr char kButtonType[] = "app-button";

void logParse(const QString& text)
{
    Base::Log::info(QStringLiteral("NewsCenter"), text);
}

QString text(const nlohmann::json& value, const char* key)
{
    // at throws when the key is missing, and get<std::string> throws when the value is not a
    // string. Callers catch both and drop the item.
    return QString::fromStdString(value.at(key).get<std::string>());
}

// Built once in the constructor and reused for every update.
orvane::http::HttpSimpleRequest makeRequest(const QString& address)
{
    orvane::http::HttpSimpleRequest request;
    request.url = address.toStdString();
    request.version = 11;
    // No address rule of its own: its redirects stay on https.
    request.redirectPolicy = orvane::http::redirectsPassing(orvane::http::httpsOnly);
    return request;
}

} // namespace

// The model shows list_; the list, the model and the timer are all children of this object.
NewsCenter::NewsCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& address)
    : pool_(pool),
      address_(address),
      request_(makeRequest(address)),
      list_(new Base::NotifyList(this)),
      model_(new Base::NotifyListModel(list_, {}, this)),
      updateTimer_(new QTimer(this))
{
    updateTimer_->setObjectName(QStringLiteral("updateTimer"));
    updateTimer_->setSingleShot(true);
    connect(updateTimer_, &QTimer::timeout, this, &NewsCenter::update);
}

// The model goes before the list it shows.
NewsCenter::~NewsCenter()
{
    delete model_;
}

void NewsCenter::update()
{
    if (address_.isEmpty()) {
        log_.write(orvane::severity::info, "no news address: nothing is fetched");
        return;
    }
    // One download at a time: the reply starts the next one's timer.
    if (pending_ || !pool_)
        return;
    pending_ = true;
    pool_->performRequest(request_, true,
                          Base::Dispatch::executableInContextThread(
                              this, Base::Dispatch::bind(&NewsCenter::processResponse, this)));
}

void NewsCenter::processResponse(const orvane::http::HttpSimpleResponse& response)
{
    // Cleared first so a later update can start even if parsing below fails.
    pending_ = false;
    const bool downloaded = EventTransport::succeeded(response);
    if (downloaded)
        log_.write(orvane::severity::info, "downloaded");
    else
        log_.write(orvane::severity::error, "failed to download");
    // A body larger than kMaxDocumentBytes is not parsed and becomes null JSON, which counts as
    // unread.
    const nlohmann::json document = response.content.size() <= std::size_t(kMaxDocumentBytes)
                                        ? orvane::json::tryParse(response.content)
                                        : nlohmann::json();
    // A failed download is not parsed even if it has a body, and the stories already in the list
    // are kept.
    const bool read = downloaded && !document.is_null() && parse(document);
    updateTimer_->start(read ? kReadMs : kFailedMs);
}

bool NewsCenter::parse(const nlohmann::json& document)
{
    // A missing "news" key throws from at. The error is logged, false is returned and the list is
    // left unchanged.
    try {
        return parseNewsNode(document);
    } catch (const std::exception& e) {
        logParse(QStringLiteral("parse: Error parse news: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool NewsCenter::parseNewsNode(const nlohmann::json& document)
{
    const nlohmann::json& news = document.at("news");
    // A "news" value that is not an array returns false without touching the list.
    if (!news.is_array())
        return false;
    Base::ObjectList stories;
    // Each story is read on its own: a bad one is logged and dropped, and the others are kept.
    for (const nlohmann::json& item : news) {
        try {
            const QString title = text(item, "title");
            const QString previewImage = text(item, "preview_image");
            const nlohmann::json& timestamp = item.at("timestamp");
            if (!timestamp.is_number())
                throw std::invalid_argument("timestamp is not a number");
            // Beyond the range of a JavaScript date the cast to whole milliseconds would overflow.
            constexpr double kLatestMilliseconds = 8.64e15;
            const double milliseconds = timestamp.get<double>();
            // A NaN fails this comparison too. 8.64e15 ms is 100 million days on either side of
            // the epoch.
            if (!(std::fabs(milliseconds) <= kLatestMilliseconds))
                throw std::invalid_argument("timestamp out of range");
            // Text that is no UUID gives a null QUuid; the story is still kept.
            const QUuid id = QUuid::fromString(text(item, "id"));
            const QString url = QString::fromStdString(orvane::json::tryGet(item, "url", ""));
            QList<QSharedPointer<NewsSlideItem>> slides;
            // parseSlideNode returns false only when "slides" is not an array. Such a story is
            // dropped unless it has a url.
            if (orvane::json::exists(item, "slides") && !parseSlideNode(item.at("slides"), slides) && url.isEmpty())
                throw std::invalid_argument(
                    "parseNewsNode: Error parse news: news item does not contain url or slides.");
            stories << QSharedPointer<NewsFragment>::create(
                title, previewImage, url,
                QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds)), id, slides);
        } catch (const std::exception& e) {
            logParse(QStringLiteral("parseNewsNode: Parse news item error: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // The list is replaced only after all stories are read, so a document in which every story
    // fails leaves the list empty.
    list_->clear();
    list_->append(stories);
    return true;
}

bool NewsCenter::parseSlideNode(const nlohmann::json& value, QList<QSharedPointer<NewsSlideItem>>& slides)
{
    if (!value.is_array())
        return false;
    // A bad slide is logged and dropped while the rest are kept; any array, even an empty one,
    // returns true.
    for (const nlohmann::json& slide : value) {
        try {
            const QString background = text(slide, "background");
            // Read from the text's start, as std::stoi does: a sign and leading
            // blanks pass, trailing characters are ignored.
            const int duration = std::stoi(orvane::json::tryGet(slide, "duration", kDefaultDurationMs));
            const QString caption = QString::fromStdString(orvane::json::tryGet(slide, "text", ""));
            QList<QSharedPointer<NewsContentAbstractItem>> items;
            if (orvane::json::exists(slide, "items"))
                parseSlideItemNode(slide.at("items"), items);
            slides << QSharedPointer<NewsSlideItem>::create(background, caption, duration, items);
        } catch (const std::exception& e) {
            logParse(QStringLiteral("parseSlideNode: Parse slide node error: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    return true;
}

bool NewsCenter::parseSlideItemNode(const nlohmann::json& value, QList<QSharedPointer<NewsContentAbstractItem>>& items)
{
    if (!value.is_array())
        return false;
    for (const nlohmann::json& element : value) {
        try {
            // A missing or non-string "type" throws and is logged; any type other than the button
            // type is skipped quietly.
            if (element.at("type").get<std::string>() == kButtonType)
                parseNewsContentButtonItem(element, items);
        } catch (const std::exception& e) {
            logParse(QStringLiteral("parseSlideItemNode: Parse item error: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    return true;
}

void NewsCenter::parseNewsContentButtonItem(const nlohmann::json& value,
                                            QList<QSharedPointer<NewsContentAbstractItem>>& items)
{
    // "undefined" stays in the log message when reading the type itself fails.
    QString type = QStringLiteral("undefined");
    try {
        type = text(value, "type");
        const QString url = text(value, "url");
        items << QSharedPointer<NewsContentButtonItem>::create(text(value, "text"), url);
    } catch (const std::exception& e) {
        logParse(QStringLiteral("parseNewsContentButtonItem: Parse item %1 error: %2")
                     .arg(type, QString::fromUtf8(e.what())));
    }
}

void NewsCenter::open(const QString& url)
{
    // Opens the address with no extra options.
    WebLink::openDecorated(url, {});
}

} // namespace Feedback
