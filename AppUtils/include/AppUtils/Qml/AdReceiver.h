#pragma once
// AppUtils::Qml::AdReceiver: the main window's advertisement banner. Keeps the
// latest advertisement the service delivers, serves its picture as
// "image://bannerProvider/<ad id>", opens the advertised page on a click and
// tells the service whether the banner is on screen.
//
// The advertisement service (Feedback::Advertisement) must exist before one
// is made.
#include "Feedback/Ad.h"

#include <QObject>
#include <QSharedPointer>

class QQuickImageProvider;

namespace Base::Qml {
class ImageProvider;
}

namespace AppUtils::Qml {

class AdReceiver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool advertisementEnabled READ isAdvertisementEnabled WRITE setAdvertisementEnabled NOTIFY
                   advertisementEnabledChanged)

public:
    explicit AdReceiver(QObject* parent = nullptr);
    ~AdReceiver() override;

    QQuickImageProvider* bannerProvider() const;
    Feedback::Ad advertisement() const { return advertisement_; }
    bool isAdvertisementEnabled() const { return advertisementEnabled_; }
    void setAdvertisementEnabled(bool enabled);

    // Opens the latest advertisement's page (http and https only) and records
    // the click; nothing without a valid advertisement.
    Q_INVOKABLE void showAdvertisement();

    // The link text the banner shows: the text escaped, the address quoted.
    static QString linkText(const QString& url, const QString& text);

signals:
    // `text` is rich text; `banner` the picture's id, empty without a picture.
    void advertisementReceived(const QString& url, const QString& text, const QString& banner);
    void advertisementEnabledChanged();

protected slots:
    virtual void onAdvertisementReceived(const Feedback::Ad& ad);

private:
    QSharedPointer<Base::Qml::ImageProvider> bannerProvider_;
    Feedback::Ad advertisement_;
    bool advertisementEnabled_ = false;
};

} // namespace AppUtils::Qml

Q_DECLARE_METATYPE(AppUtils::Qml::AdReceiver*)
