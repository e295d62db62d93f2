#pragma once
// ViewModel::Music: the slideshow's background music, one audio file opened
// in the background and installed as the slideshow's soundtrack; remembered
// under "Music/filePath" and reopened at the next start. A file that does not
// open as audio is dropped silently.
#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace orvane::media {
class audio_track;
}
namespace orvane::media::slideshow2 {
class slideshow;
}

namespace ViewModel {

class Music : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY clearEnabledChanged)
public:
    // Reopens the stored file.
    explicit Music(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow);
    ~Music() override;

    QString filePath() const { return filePath_; }
    // Removes the soundtrack at once and, for a non-empty path, opens it.
    void setFilePath(const QString& path);
    QString fileName() const;
    // True from a path's opening until its completion has been handled.
    bool loading() const { return loading_; }
    bool clearEnabled() const { return !filePath_.isEmpty(); }

    Q_INVOKABLE void clear();

signals:
    void filePathChanged();
    void fileNameChanged();
    void loadingChanged();
    void clearEnabledChanged();

private:
    // `opening` numbers the opening the track comes from: the completion of
    // an opening that a later choice replaced is dropped.
    void onTrackOpened(quint64 opening, boost::shared_ptr<orvane::media::audio_track> track);
    void setLoading(bool loading);

    boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow_;
    QString filePath_;
    bool loading_ = false;
    quint64 opening_ = 0; // the current opening; bumped by every new path
};

} // namespace ViewModel
