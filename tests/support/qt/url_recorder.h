#pragma once
// Takes every address of the usual schemes handed to QDesktopServices while
// it exists, so no real browser or mail program is started, and keeps them.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace framory::test {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }

private:
    static constexpr const char* kSchemes[] = {"mailto", "http", "https", "file", "javascript", "ftp"};
};

} // namespace framory::test
