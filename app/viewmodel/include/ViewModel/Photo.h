#pragma once
// ViewModel::Photo: one media file of the photo library as a tile shows it:
// an image id for its thumbnail in the photo provider, its caption and path,
// and the tile menu's actions (open the file, show it in its folder, open the
// post's page). QML: the uncreatable "PhotoViewModel" of "orvane.application".
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include <boost/shared_ptr.hpp>

namespace orvane::instagram2 {
class Photo;
}

namespace Base::Qml {
class ImageProvider;
}

namespace ViewModel {

class Photo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString photoId READ photoId CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)
public:
    Photo(const boost::shared_ptr<orvane::instagram2::Photo>& photo,
          const QSharedPointer<Base::Qml::ImageProvider>& provider, QObject* parent = nullptr);
    ~Photo() override;

    QString title() const;
    // The thumbnail's id in the provider, registered on the first read that
    // finds a thumbnail; "" while there is none (the next read tries again).
    QString photoId() const;
    QString fileName() const;
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // The file and its folder are reached only inside the library folder,
    // the post's page only over https on the service's own hosts: both come
    // from the service's answers.
    Q_INVOKABLE void viewPhoto();
    Q_INVOKABLE void showPhoto();
    Q_INVOKABLE void showOnInstagram();

    // The library's folder (the application's writable local data folder).
    static QString libraryFolder();
    static bool isInsideLibrary(const QString& path);
    static bool isServicePage(const QUrl& url);

signals:
    void selectedChanged();

private:
    QSharedPointer<Base::Qml::ImageProvider> provider_;
    mutable QString id_;
    bool selected_ = false;
    boost::shared_ptr<orvane::instagram2::Photo> photo_;
};

} // namespace ViewModel
