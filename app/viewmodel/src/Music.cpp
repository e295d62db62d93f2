// ViewModel::Music
#include "ViewModel/Music.h"

#include "Base/Dispatch.h"
#include "orvane/media/audio_track.h"
#include "orvane/slideshow2/slideshow.h"

#include <QFileInfo>
#include <QSettings>

namespace ViewModel {
namespace {
// QSettings key for the last music path; the constructor restores it, so a stored track is
// reopened at start.
const QString filePathKey = QStringLiteral("Music/filePath");
}

Music::Music(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow) : slideshow_(std::move(slideshow))
{
    setFilePath(QSettings().value(filePathKey, QString()).toString());
}

Music::~Music() = default;

QString Music::fileName() const
{
    return QFileInfo(filePath_).fileName();
}

void Music::setFilePath(const QString& path)
{
    // The same path again does not reopen the track.
    if (path == filePath_)
        return;
    // The old track is detached first, so the engine never keeps it while a new one opens or after
    // clearing.
    if (slideshow_)
        slideshow_->set_audio({});
    filePath_ = path;
    // Each call gets a new number, and onTrackOpened drops any completion with an older one.
    // Example: choose A (1), then B (2); A's late completion carrying 1 is ignored.
    const quint64 opening = ++opening_;
    if (!path.isEmpty()) {
        auto opened = [this, opening](boost::shared_ptr<orvane::media::audio_track> track) {
            onTrackOpened(opening, std::move(track));
        };
        // The completion is dispatched to this object's thread before onTrackOpened runs.
        orvane::media::audio_track_create::open_audio(path.toUtf8().constData(), nullptr, true,
                                                      Base::Dispatch::executableInContextThread(this, opened));
        setLoading(true);
    } else {
        QSettings().setValue(filePathKey, QString());
        // Nothing is being opened for an empty path; an earlier opening's
        // completion will be dropped as stale.
        setLoading(false);
    }
    emit filePathChanged();
    emit fileNameChanged();
    emit clearEnabledChanged();
}

void Music::onTrackOpened(quint64 opening, boost::shared_ptr<orvane::media::audio_track> track)
{
    if (opening != opening_)
        return;
    if (track) {
        if (slideshow_)
            slideshow_->set_audio(track);
    } else {
        setFilePath(QString());
    }
    // The path is persisted only once an open completes, so a path that never opened is not saved.
    QSettings().setValue(filePathKey, filePath_);
    setLoading(false);
}

void Music::clear()
{
    setFilePath(QString());
}

void Music::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    emit loadingChanged();
}

} // namespace ViewModel
