// ViewModel::Storyboard
#include "ViewModel/Storyboard.h"

#include "Base/FileSystem.h"
#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "ViewModel/Slide.h"
#include "orvane/atomic_file.h"
#include "orvane/slideshow2/slideshow.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace ViewModel {
namespace {

const QString slidesKey = QStringLiteral("Storyboard/slides");
const QString fileExtension = QStringLiteral(".xml");
constexpr int saveDelayMs = 100;
constexpr int fileIndent = 4;
// Far above any real storyboard (a slide takes a few hundred bytes); a larger
// file is treated as damaged rather than parsed into memory.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

QString dataFolder()
{
    return Base::FileSystem::location(QStandardPaths::AppLocalDataLocation, true, true);
}

} // namespace

Storyboard::Storyboard(boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow,
                       QSharedPointer<Base::Qml::ImageProvider> imageProvider)
    : slideshow_(std::move(slideshow)),
      imageProvider_(std::move(imageProvider)),
      slideList_(QSharedPointer<Base::NotifyList>::create()),
      slidesModel_(std::make_unique<Base::NotifyListModel>(slideList_.data(), QStringList()))
{
    connect(slideList_.data(), &Base::NotifyList::listChanged, this, &Storyboard::onSlideListChanged);
    restore();
}

Storyboard::~Storyboard()
{
    save();
    for (const QSharedPointer<QObject>& slide : *slideList_)
        slide->disconnect(this);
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
    index_ = std::min(std::max(index, -1), slideList_->count() - 1);
    emit indexChanged();
    updateActions();
}

void Storyboard::clampIndex()
{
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
    std::set<QString> visitedFolders;
    addPath(path, settings, visitedFolders);
}

void Storyboard::addSlide(const QString& path)
{
    addSlide(path, QString());
}

void Storyboard::addPath(const QString& path, const QString& settings, std::set<QString>& visitedFolders)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (info.isDir()) {
        // A link back to a folder already walked (a parent, say) ends the walk.
        if (!visitedFolders.insert(info.canonicalFilePath()).second)
            return;
        const QFileInfoList entries = QDir(path).entryInfoList(
            QDir::Files | QDir::AllDirs | QDir::Readable | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo& entry : entries)
            addPath(entry.canonicalFilePath(), QString(), visitedFolders);
        return;
    }
    if (!info.isFile() || !info.isReadable() || !slideshow_)
        return;
    auto slide = slideshow_->add_slide();
    slideList_->append(makeSlide(std::move(slide), path, settings));
    setIndex(slideList_->count() - 1);
}

void Storyboard::insertSlide(const QString& path, const QString& settings)
{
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
    slideshow_->remove_slide(static_cast<std::size_t>(index_));
    slideList_->remove(index_);
    clampIndex();
}

void Storyboard::clear()
{
    if (slideList_->isEmpty())
        return;
    slideshow_->clear();
    slideList_->clear();
    setIndex(-1);
}

QString Storyboard::checkPhotos()
{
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

void Storyboard::onSlideListChanged(const Base::ListChangedSignalArgs& args)
{
    if (args.action() == Base::ListChangedSignalArgs::Insert) {
        for (const QSharedPointer<QObject>& item : args.items()) {
            connect(item.data(), SIGNAL(stateChanged()), this, SLOT(onSlideStateChanged()));
            connect(item.data(), SIGNAL(changed()), this, SLOT(save()), Qt::QueuedConnection);
        }
    }
    updateLoading();
    updateActions();
}

void Storyboard::onSlideStateChanged()
{
    auto* slide = qobject_cast<Slide*>(sender());
    if (slide && slide->state() == Slide::ErrorState) {
        const int position = slideList_->indexOf(slide);
        if (position >= 0) {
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
    bool loading = false;
    for (const QSharedPointer<QObject>& item : *slideList_) {
        const auto* slide = qobject_cast<const Slide*>(item.data());
        if (slide && slide->state() != Slide::DoneState) {
            loading = true;
            break;
        }
    }
    if (loading != loading_) {
        loading_ = loading;
        emit loadingChanged();
    }
    if (!loading_ && !savePending_) {
        savePending_ = true;
        QTimer::singleShot(saveDelayMs, this, &Storyboard::save);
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
    if (storedFileDamaged_)
        return QString();
    // Only a file of ours: a key pointing elsewhere (edited by hand or by
    // another program) must never make us overwrite a user's file.
    const QFileInfo stored(QSettings().value(slidesKey).toString());
    const QString folder = QFileInfo(dataFolder()).canonicalFilePath();
    if (folder.isEmpty() || !stored.isFile() || !stored.fileName().endsWith(fileExtension))
        return QString();
    const QFileInfo canonical(stored.canonicalFilePath());
    return canonical.absolutePath() == folder && canonical.fileName().endsWith(fileExtension)
               ? canonical.absoluteFilePath()
               : QString();
}

void Storyboard::save()
{
    savePending_ = false;
    QString path = storedFilePath();
    if (path.isEmpty()) {
        const QString folder = dataFolder();
        if (folder.isEmpty())
            return;
        path = Base::FileSystem::generateUniqueFilePath(folder, QString(), fileExtension);
        if (path.isEmpty())
            return;
    }

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Slides"));
    document.appendChild(root);
    for (const QSharedPointer<QObject>& item : *slideList_) {
        const auto* slide = qobject_cast<const Slide*>(item.data());
        if (!slide)
            continue;
        QDomElement element = document.createElement(QStringLiteral("Slide"));
        element.setAttribute(QStringLiteral("filePath"), slide->filePath());
        element.setAttribute(QStringLiteral("settings"), slide->settings());
        root.appendChild(element);
    }
    // UTF-8 whatever the locale, written whole or not at all.
    const QByteArray bytes = document.toString(fileIndent).toUtf8();
    if (!orvane::writeFileAtomically(path.toStdString(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())))
        return;
    storedFileDamaged_ = false;
    QSettings().setValue(slidesKey, path);
}

void Storyboard::restore()
{
    const QString path = storedFilePath();
    if (path.isEmpty())
        return;
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes || !document.setContent(&file)) {
        storedFileDamaged_ = true;
        return;
    }
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString filePath = element.attribute(QStringLiteral("filePath"));
        if (!filePath.isEmpty())
            addSlide(filePath, element.attribute(QStringLiteral("settings")));
    }
}

} // namespace ViewModel
