// ViewModel::Storyboard
#include "ViewModel/Storyboard.h"

#include "Base/FileSystem.h"
#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "ViewModel/Slide.h"
#include "StoryboardWriter.h"
#include "orvane/slideshow2/slideshow.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QXmlStreamReader>

#include <chrono>

namespace ViewModel {
namespace {

const QString slidesKey = QStringLiteral("Storyboard/slides");
const QString fileExtension = QStringLiteral(".xml");
// Delay in ms before the automatic save once loading has ended.
constexpr int saveDelayMs = 100;
// Far above any real storyboard (a slide takes a few hundred bytes); a larger
// file is treated as damaged rather than parsed into memory.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// The format's depth: the root and its slide elements.
constexpr int kFileDepth = 2;
// A batch of an add looks at paths (files and folder entries) for this long,
// so that it never holds the GUI thread for long, but at least at this many,
// so that a few photos go in at once.
constexpr std::chrono::milliseconds kAddBatchTime{20};
constexpr int kAddBatchMinEntries = 20;

QString dataFolder()
{
    // Saves count as ours only when they sit directly in this folder.
    return Base::FileSystem::location(QStandardPaths::AppLocalDataLocation, true, true);
}

StoryboardWriter::Entries entriesOf(Base::NotifyList& slides)
{
    StoryboardWriter::Entries entries;
    entries.reserve(static_cast<std::size_t>(slides.count()));
    // List order is kept; items that are not Slide objects are skipped, so there can be fewer
    // entries than count().
    for (const QSharedPointer<QObject>& item : slides) {
        if (const auto* slide = qobject_cast<const Slide*>(item.data()))
            entries.push_back({slide->filePath(), slide->engineSlide()});
    }
    return entries;
}

} // namespace

Storyboard::Storyboard(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow,
                       QSharedPointer<Base::Qml::ImageProvider> imageProvider)
    : slideshow_(std::move(slideshow)),
      imageProvider_(std::move(imageProvider)),
      slideList_(QSharedPointer<Base::NotifyList>::create()),
      slidesModel_(std::make_unique<Base::NotifyListModel>(slideList_.data(), QStringList())),
      writer_(std::make_unique<StoryboardWriter>(this, [this](const QString& path) { onWritten(path); }))
{
    // Connected before restore, so slides added from the stored file are connected and counted as
    // opening.
    connect(slideList_.data(), &Base::NotifyList::listChanged, this, &Storyboard::onSlideListChanged);
    restore();
}

Storyboard::~Storyboard()
{
    // Writes synchronously, after dropping what the background writer has pending, while the list
    // is still intact.
    save();
    // Every slide is disconnected from this object before the list is released.
    for (const QSharedPointer<QObject>& slide : *slideList_)
        slide->disconnect(this);
    // Released in this order: the model before the list it wraps, then the provider and the
    // slideshow.
    slidesModel_.reset();
    slideList_.reset();
    imageProvider_.reset();
    slideshow_.reset();
}

bool Storyboard::isValidPosition(int position) const
{
    return position >= 0 && position < slideList_->count();
}

bool Storyboard::rotateSlideCwEnabled() const
{
    return isValidPosition(index_);
}

bool Storyboard::rotateSlideAcwEnabled() const
{
    return isValidPosition(index_);
}

bool Storyboard::removeSlideEnabled() const
{
    return index_ != -1;
}

bool Storyboard::clearEnabled() const
{
    return slideList_->count() > 0;
}

void Storyboard::setIndex(int index)
{
    if (index == index_)
        return;
    // Clamped to between -1 and count - 1: setIndex(10) on three slides gives 2, and any index on
    // an empty list gives -1.
    index_ = std::min(std::max(index, -1), slideList_->count() - 1);
    emit indexChanged();
    updateActions();
}

void Storyboard::clampIndex()
{
    // Used after removals: an index past the end is pulled back to the last slide, or to -1 when
    // the list is empty.
    if (index_ >= slideList_->count())
        setIndex(slideList_->count() - 1);
}

QSharedPointer<QObject> Storyboard::makeSlide(boost::shared_ptr<orvane::media::slideshow2::slide> slide,
                                              const QString& path, const QString& settings)
{
    return QSharedPointer<Slide>::create(std::move(slide), path, settings, imageProvider_);
}

void Storyboard::addSlide(const QString& path, const QString& settings)
{
    // walkFolders is true here, so a folder path is walked with all its subfolders; only restore
    // queues adds without walking.
    enqueue({{path, settings, true}});
}

void Storyboard::addSlide(const QString& path)
{
    addSlide(path, QString());
}

void Storyboard::enqueue(std::vector<PendingAdd> adds)
{
    for (PendingAdd& add : adds)
        pendingAdds_.push_back(std::move(add));
    // Behind a batch still to come, the adds wait their turn; otherwise the
    // first batch goes in now.
    if (!batchScheduled_)
        addBatch();
}

void Storyboard::addBatch()
{
    // Cleared first, because this call is the batch that was scheduled.
    batchScheduled_ = false;
    QElapsedTimer elapsed;
    elapsed.start();
    Base::ObjectList batch;
    // At least 20 steps, then steps until 20 ms have passed; a step is one path or one finished
    // walk dropped, and the loop ends early when nothing is left.
    for (int entries = 0; entries < kAddBatchMinEntries || !elapsed.hasExpired(kAddBatchTime.count()); ++entries) {
        // The newest walk goes first, so a subfolder found during a walk is finished before its
        // parent folder continues.
        if (!walks_.empty()) {
            QDirIterator& walk = *walks_.back();
            if (!walk.hasNext()) {
                walks_.pop_back();
                continue;
            }
            walk.next();
            // A canonical path resolves links; an entry whose target does not exist gives an empty
            // path, which addPath rejects.
            addPath(walk.fileInfo().canonicalFilePath(), QString(), true, batch);
        } else if (!pendingAdds_.empty()) {
            const PendingAdd add = std::move(pendingAdds_.front());
            pendingAdds_.pop_front();
            // Each top-level add starts with an empty set of walked folders, so a later add can
            // walk the same folder again.
            visitedFolders_.clear();
            addPath(add.path, add.settings, add.walkFolders, batch);
        } else {
            break;
        }
    }
    if (!batch.isEmpty()) {
        // One append per batch; the selection then moves to the last slide.
        slideList_->append(batch);
        setIndex(slideList_->count() - 1);
    }
    if (!walks_.empty() || !pendingAdds_.empty()) {
        batchScheduled_ = true;
        // The next batch runs from the event loop, so the GUI gets to run between batches.
        QTimer::singleShot(0, this, &Storyboard::addBatch);
    }
}

void Storyboard::addPath(const QString& path, const QString& settings, bool walkFolders, Base::ObjectList& batch)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (info.isDir()) {
        // A link back to a folder already walked (a parent, say) ends the walk.
        if (!walkFolders || !visitedFolders_.insert(info.canonicalFilePath()).second)
            return;
        // addBatch reads the entries lazily. The filter includes subfolders, and each one comes
        // back through here and pushes its own walk.
        walks_.push_back(std::make_unique<QDirIterator>(
            path, QDir::Files | QDir::AllDirs | QDir::Readable | QDir::NoDotAndDotDot));
        return;
    }
    if (!info.isFile() || !info.isReadable() || !slideshow_)
        return;
    // The engine slide is added to the slideshow now, while the list entry joins only when
    // addBatch appends the whole batch.
    batch.append(makeSlide(slideshow_->add_slide(), path, settings));
}

void Storyboard::insertSlide(const QString& path, const QString& settings)
{
    // Needs a selected slide. The new slide goes before it in both the engine and the list, and
    // the selection follows the old slide to position + 1.
    if (!isValidPosition(index_) || !slideshow_)
        return;
    const int position = index_;
    auto slide = slideshow_->insert_slide(static_cast<std::size_t>(position));
    slideList_->insert(position, makeSlide(std::move(slide), path, settings));
    setIndex(position + 1);
}

void Storyboard::insertSlide(const QString& path)
{
    insertSlide(path, QString());
}

void Storyboard::moveSlide(int fromIndex, int toIndex)
{
    if (!isValidPosition(fromIndex) || !isValidPosition(toIndex))
        return;
    if (fromIndex != toIndex) {
        // Engine and list move together, so positions in the two stay aligned.
        slideshow_->move_slide(static_cast<std::size_t>(fromIndex), static_cast<std::size_t>(toIndex));
        slideList_->move(fromIndex, toIndex);
    }
    setIndex(toIndex);
}

void Storyboard::rotateSlideCw()
{
    if (auto* slide = qobject_cast<Slide*>(slideList_->at(index_).data()))
        slide->rotateCw();
}

void Storyboard::rotateSlideAcw()
{
    if (auto* slide = qobject_cast<Slide*>(slideList_->at(index_).data()))
        slide->rotateAcw();
}

void Storyboard::removeSlide()
{
    if (!isValidPosition(index_))
        return;
    // Removed from the engine first and then from the list, by the same position.
    slideshow_->remove_slide(static_cast<std::size_t>(index_));
    slideList_->remove(index_);
    clampIndex();
}

void Storyboard::clear()
{
    // Queued adds and walks in progress are dropped even when the list is already empty.
    pendingAdds_.clear();
    walks_.clear();
    if (slideList_->isEmpty())
        return;
    slideshow_->clear();
    slideList_->clear();
    setIndex(-1);
}

QString Storyboard::checkPhotos()
{
    // Marks each slide as missing or not and returns the path of the first missing one, or an
    // empty string when every file can be read.
    QString firstMissing;
    for (const QSharedPointer<QObject>& item : *slideList_) {
        auto* slide = qobject_cast<Slide*>(item.data());
        if (!slide)
            continue;
        const QFileInfo file(slide->filePath());
        const bool missing = !file.isFile() || !file.isReadable();
        slide->setMissing(missing);
        if (missing && firstMissing.isEmpty())
            firstMissing = slide->filePath();
    }
    return firstMissing;
}

namespace {

bool isOpening(const QSharedPointer<QObject>& item)
{
    const auto* slide = qobject_cast<const Slide*>(item.data());
    return slide && slide->state() == Slide::InitState;
}

} // namespace

void Storyboard::onSlideListChanged(const Base::ListChangedSignalArgs& args)
{
    using Action = Base::ListChangedSignalArgs::Action;
    // A move or a swap keeps the same slides.
    if (args.action() != Action::Move && args.action() != Action::Swap) {
        for (const QSharedPointer<QObject>& item : args.oldItems()) {
            item->disconnect(this);
            // A bool counts as 0 or 1, so only slides that were still opening are taken off the
            // count.
            openingSlides_ -= isOpening(item);
        }
        for (const QSharedPointer<QObject>& item : args.items()) {
            connect(item.data(), SIGNAL(stateChanged()), this, SLOT(onSlideStateChanged()));
            // Queued, so the save after a rotation runs later from the event loop rather than
            // inside the rotation call.
            connect(item.data(), SIGNAL(changed()), this, SLOT(saveInBackground()), Qt::QueuedConnection);
            openingSlides_ += isOpening(item);
        }
    }
    updateLoading();
    updateActions();
}

void Storyboard::onSlideStateChanged()
{
    auto* slide = qobject_cast<Slide*>(sender());
    // Only slides of the list are connected, and a slide leaves InitState
    // once.
    --openingSlides_;
    if (slide && slide->state() == Slide::ErrorState) {
        const int position = slideList_->indexOf(slide);
        if (position >= 0) {
            // A slide that failed to open is removed from the engine and the list; that removal
            // comes back through onSlideListChanged, which disconnects it.
            slideshow_->remove_slide(static_cast<std::size_t>(position));
            slideList_->remove(position);
            clampIndex();
        }
    }
    updateLoading();
    updateActions();
}

void Storyboard::updateLoading()
{
    const bool loading = openingSlides_ > 0;
    if (loading != loading_) {
        loading_ = loading;
        emit loadingChanged();
    }
    // Whenever nothing is loading, one delayed background save is scheduled; savePending_ stops
    // repeated calls from stacking up timers.
    if (!loading_ && !savePending_) {
        savePending_ = true;
        QTimer::singleShot(saveDelayMs, this, &Storyboard::saveInBackground);
    }
}

void Storyboard::updateActions()
{
    emit rotateSlideCwEnabledChanged();
    emit rotateSlideAcwEnabledChanged();
    emit removeSlideEnabledChanged();
    emit clearEnabledChanged();
}

QString Storyboard::storedFilePath() const
{
    // After a damaged read, the stored key is ignored, so the damaged file is left as it is.
    if (storedFileDamaged_)
        return QString();
    // Only a file of ours: a key pointing elsewhere (edited by hand or by
    // another program) must never make us overwrite a user's file.
    const QFileInfo stored(QSettings().value(slidesKey).toString());
    const QString folder = QFileInfo(dataFolder()).canonicalFilePath();
    // Checked twice, once for the name as stored and once after resolving links, so a .xml link to
    // a file outside the data folder, or to a file without the extension, is refused.
    if (folder.isEmpty() || !stored.isFile() || !stored.fileName().endsWith(fileExtension))
        return QString();
    const QFileInfo canonical(stored.canonicalFilePath());
    return canonical.absolutePath() == folder && canonical.fileName().endsWith(fileExtension)
               ? canonical.absoluteFilePath()
               : QString();
}

QString Storyboard::savePath()
{
    const QString stored = storedFilePath();
    if (!stored.isEmpty())
        return stored;
    // A unique name is made once and reused until a write succeeds; onWritten then clears it and
    // points the key at that file.
    if (newFilePath_.isEmpty()) {
        const QString folder = dataFolder();
        if (!folder.isEmpty())
            newFilePath_ = Base::FileSystem::generateUniqueFilePath(folder, QString(), fileExtension);
    }
    return newFilePath_;
}

void Storyboard::save()
{
    savePending_ = false;
    // Drops what the background writer has pending before writing synchronously here.
    writer_->discardPending();
    const QString path = savePath();
    // The key is updated only when the write succeeds.
    if (!path.isEmpty() && StoryboardWriter::write(path, entriesOf(*slideList_)))
        onWritten(path);
}

void Storyboard::saveInBackground()
{
    savePending_ = false;
    const QString path = savePath();
    if (!path.isEmpty())
        writer_->writeInBackground(path, entriesOf(*slideList_));
}

void Storyboard::onWritten(const QString& path)
{
    storedFileDamaged_ = false;
    newFilePath_.clear();
    QSettings().setValue(slidesKey, path);
}

void Storyboard::restore()
{
    const QString path = storedFilePath();
    if (path.isEmpty())
        return;
    // Read as a stream, never as a tree: nesting costs no stack, and a file
    // deeper than the format is refused whole.
    QFile file(path);
    QString damage;
    std::vector<PendingAdd> entries;
    if (!file.open(QIODevice::ReadOnly)) {
        damage = file.errorString();
    } else if (file.size() > maxFileBytes) {
        damage = QStringLiteral("over %1 bytes").arg(maxFileBytes);
    } else {
        QXmlStreamReader reader(&file);
        // Counts the open elements: the root is at 1, slides are at 2, and any element at 3 stops
        // the read as damage.
        int depth = 0;
        while (damage.isEmpty() && !reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::StartElement && ++depth > kFileDepth) {
                damage = QStringLiteral("elements nested deeper than %1 levels").arg(kFileDepth);
            } else if (token == QXmlStreamReader::StartElement && depth == kFileDepth) {
                const QXmlStreamAttributes attributes = reader.attributes();
                const QString filePath = attributes.value(QStringLiteral("filePath")).toString();
                if (!filePath.isEmpty())
                    entries.push_back({filePath, attributes.value(QStringLiteral("settings")).toString(), false});
            }
        }
        // A stream error, such as malformed or cut-off XML, also counts as damage, and then no
        // entry from the file is used.
        if (damage.isEmpty() && reader.hasError())
            damage = reader.errorString();
    }
    if (!damage.isEmpty()) {
        // Left in place for the user; saves go to a new file.
        qWarning("The storyboard file %s is damaged (%s): starting with an empty storyboard",
                 qUtf8Printable(path), qUtf8Printable(damage));
        storedFileDamaged_ = true;
        return;
    }
    // Only files, as save writes them: an entry that names a folder now is
    // not walked.
    enqueue(std::move(entries));
}

} // namespace ViewModel
