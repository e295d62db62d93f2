// Feedback::NewsCenter: an empty news list, nothing fetched.
#include "Feedback/NewsCenter.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Feedback/UrlParams.h"

#include <QDesktopServices>
#include <QUrl>

namespace Feedback {

NewsCenter::NewsCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& address)
    : pool_(pool),
      address_(address),
      list_(new Base::NotifyList(this)),
      model_(new Base::NotifyListModel(list_, {}, this))
{
}

// The model goes before the list it shows.
NewsCenter::~NewsCenter()
{
    delete model_;
}

void NewsCenter::update() {}

void NewsCenter::open(const QString& url)
{
    // Story addresses come from a remote document: web pages only.
    const QUrl target(UrlParams::addParams(url), QUrl::TolerantMode);
    if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(target);
}

} // namespace Feedback
