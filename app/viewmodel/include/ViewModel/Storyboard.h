#pragma once
// ViewModel::Storyboard: the ordered photos the slideshow is made of. Every
// change goes to the engine's document first and then to the slide list the
// views show, so both always hold the same slides in the same order. The
// storyboard keeps itself in an XML file in the application's data folder
// (its path under "Storyboard/slides") and restores it at construction:
//
//     <Slides>
//         <Slide filePath="/photos/a.jpg" settings="…"/>
//     </Slides>
//
// Paths are added in batches: the first batch at once, the rest from the
// event loop, so a folder of thousands of photos (or a long stored
// storyboard) never holds the GUI thread; the loading state and the
// selection are updated once per batch.
#include "Base/ListChangedSignalArgs.h"
#include "Base/NotifyListModel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <deque>
#include <memory>
#include <set>
#include <vector>

class QDirIterator;

namespace Base {
class NotifyList;
}
namespace Base::Qml {
class ImageProvider;
}
namespace orvane::media::slideshow2 {
class slide;
class slideshow;
} // namespace orvane::media::slideshow2

namespace ViewModel {

class StoryboardWriter;

class Storyboard : public QObject {
    Q_OBJECT
    Q_PROPERTY(Base::NotifyListModel* slides READ slides CONSTANT)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool rotateSlideCwEnabled READ rotateSlideCwEnabled NOTIFY rotateSlideCwEnabledChanged)
    Q_PROPERTY(bool rotateSlideAcwEnabled READ rotateSlideAcwEnabled NOTIFY rotateSlideAcwEnabledChanged)
    Q_PROPERTY(bool removeSlideEnabled READ removeSlideEnabled NOTIFY removeSlideEnabledChanged)
    Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY clearEnabledChanged)
public:
    // Restores the stored storyboard.
    Storyboard(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow,
               QSharedPointer<Base::Qml::ImageProvider> imageProvider);
    // Writes the storyboard one last time.
    ~Storyboard() override;

    Base::NotifyListModel* slides() const { return slidesModel_.get(); }
    QSharedPointer<Base::NotifyList> slideList() const { return slideList_; }

    // -1: nothing selected.
    int index() const { return index_; }
    // Clamped to -1 … count - 1.
    void setIndex(int index);
    // True while a slide's photo is still opening.
    bool loading() const { return loading_; }
    bool rotateSlideCwEnabled() const;
    bool rotateSlideAcwEnabled() const;
    bool removeSlideEnabled() const;
    bool clearEnabled() const;

    // A file becomes a slide at the end; a folder adds what it holds, its
    // subfolders included (a folder already walked in this add is not walked
    // again). Missing and unreadable paths are ignored. Adds queue behind
    // a folder still being walked, so slides keep the order of the calls.
    Q_INVOKABLE void addSlide(const QString& path, const QString& settings);
    Q_INVOKABLE void addSlide(const QString& path);
    // Before the selected slide, which stays selected.
    Q_INVOKABLE void insertSlide(const QString& path, const QString& settings);
    Q_INVOKABLE void insertSlide(const QString& path);
    // Positions outside the storyboard change nothing.
    Q_INVOKABLE void moveSlide(int fromIndex, int toIndex);
    Q_INVOKABLE void rotateSlideCw();
    Q_INVOKABLE void rotateSlideAcw();
    Q_INVOKABLE void removeSlide();
    // Also drops the adds still queued.
    Q_INVOKABLE void clear();
    // Looks whether every slide's photo file is still there and readable and
    // marks the slides whose file is not (Slide::missing); the first such
    // path, "" when every photo is there.
    Q_INVOKABLE QString checkPhotos();

signals:
    void indexChanged();
    void loadingChanged();
    void rotateSlideCwEnabledChanged();
    void rotateSlideAcwEnabledChanged();
    void removeSlideEnabledChanged();
    void clearEnabledChanged();

protected slots:
    // Writes the storyboard now, after any write still in progress.
    void save();
    // Writes it on the writer's thread (after an edit, or once loading ended).
    void saveInBackground();
    void restore();
    void updateLoading();
    void updateActions();
    void onSlideListChanged(const Base::ListChangedSignalArgs& args);
    void onSlideStateChanged();

private:
    struct PendingAdd {
        QString path;
        QString settings;
        // Folders are walked for what the user adds; a restored entry is a
        // file or nothing.
        bool walkFolders;
    };

    void enqueue(std::vector<PendingAdd> adds);
    // Adds the next batch of queued paths, then schedules the next batch
    // while any are left.
    void addBatch();
    // A slide for `path` into `batch`, or a walk of the folder.
    void addPath(const QString& path, const QString& settings, bool walkFolders, Base::ObjectList& batch);
    QSharedPointer<QObject> makeSlide(boost::shared_ptr<orvane::media::slideshow2::slide> slide,
                                      const QString& path, const QString& settings);
    bool isValidPosition(int position) const;
    // After a removal the selection stays inside the storyboard.
    void clampIndex();
    // The stored storyboard file when it is ours to write; "" otherwise.
    QString storedFilePath() const;
    // Where the next write goes: the stored file, else the new file an
    // earlier write was sent to; "" when there is nowhere to write.
    QString savePath();
    void onWritten(const QString& path);

    boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow_;
    QSharedPointer<Base::Qml::ImageProvider> imageProvider_;
    QSharedPointer<Base::NotifyList> slideList_;
    std::unique_ptr<Base::NotifyListModel> slidesModel_;
    std::deque<PendingAdd> pendingAdds_;
    // The folders being walked, innermost last, and the ones walked in the
    // current add.
    std::vector<std::unique_ptr<QDirIterator>> walks_;
    std::set<QString> visitedFolders_;
    bool batchScheduled_ = false;
    // Slides in the list whose photo is still opening.
    int openingSlides_ = 0;
    int index_ = -1;
    bool loading_ = false;
    bool savePending_ = false;
    // The stored file did not parse: it is kept, and saves go to a new file.
    bool storedFileDamaged_ = false;
    // The new file that writes go to until one of them has been stored.
    QString newFilePath_;
    std::unique_ptr<StoryboardWriter> writer_;
};

} // namespace ViewModel
