// ViewModel::Storyboard and ViewModel::Slide over the real slideshow engine,
// with JPEG photos made at test time (cjpeg, then exiftool for orientation).
#include "ViewModel/Slide.h"
#include "ViewModel/Storyboard.h"

#include "Base/NotifyList.h"
#include "Base/Qml/ImageProvider.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slide.h"
#include "orvane/slideshow2/slideshow_create.h"
#include "support/qt/qt_print.h"
#include "support/run_process.h"
#include "support/qt/view_model_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>

#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <set>

namespace {

namespace show2 = orvane::media::slideshow2;
using ViewModel::Slide;
using ViewModel::Storyboard;

// Photos 240 × 120 as stored: the top half red, the bottom half blue.
class Photos {
public:
    Photos()
    {
        for (int orientation : {1, 6, 8})
            make(orientation);
    }
    QString path(int orientation) const
    {
        return QString::fromStdString(dir.file("o" + std::to_string(orientation) + ".jpg"));
    }

private:
    void make(int orientation)
    {
        QByteArray ppm = "P6\n240 120\n255\n";
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 240; ++x)
                ppm += y < 60 ? QByteArray("\xff\x00\x00", 3) : QByteArray("\x00\x00\xff", 3);
        const std::string raw = dir.file("raw.ppm");
        QFile file(QString::fromStdString(raw));
        if (!file.open(QIODevice::WriteOnly) || file.write(ppm) != ppm.size())
            throw std::runtime_error("cannot write the raw photo");
        file.close();
        const std::string jpeg = path(orientation).toStdString();
        auto result = framory::test::runProcess({"cjpeg", "-quality", "95", "-outfile", jpeg, raw});
        if (result.exitCode != 0)
            throw std::runtime_error("cjpeg: " + result.errors);
        result = framory::test::runProcess({"exiftool", "-q", "-n", "-overwrite_original",
                                            "-Orientation=" + std::to_string(orientation), jpeg});
        if (result.exitCode != 0)
            throw std::runtime_error("exiftool: " + result.errors);
    }

    framory::test::TempDir dir;
};

class StoryboardTest : public framory::test::ViewModelEnv {
protected:
    static void SetUpTestSuite() { photos = new Photos; }
    static void TearDownTestSuite()
    {
        delete photos;
        photos = nullptr;
    }

    void SetUp() override
    {
        ViewModelEnv::SetUp();
        auto settings = orvane::media_settings::create();
        settings->set_param("hardware-concurrency", "2")
            ->set_param("thumbnail-max-side-length", "180")
            ->set_param("correct-orientation", "1");
        show = show2::slideshow_create::create(settings);
    }

    std::unique_ptr<Storyboard> make() { return std::make_unique<Storyboard>(show, provider); }

    // A copy of a test photo at `relative` under the home folder.
    QString photo(const QString& relative, int orientation = 1)
    {
        const QString target = QString::fromStdString(home()) + "/" + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(photos->path(orientation), target));
        return target;
    }

    static Slide* slideAt(const Storyboard& storyboard, int i)
    {
        return qobject_cast<Slide*>(storyboard.slideList()->at(i).data());
    }

    static QStringList names(const Storyboard& storyboard)
    {
        QStringList list;
        for (int i = 0; i < storyboard.slideList()->count(); ++i)
            list << QFileInfo(slideAt(storyboard, i)->filePath()).baseName();
        return list;
    }

    QImage thumbnail(const Slide& slide)
    {
        QSize size;
        return provider->requestPixmap(slide.photoId(), &size, QSize()).toImage();
    }

    bool settled(const Storyboard& storyboard, int count)
    {
        return waitFor([&] { return !storyboard.loading() && storyboard.slideList()->count() == count; });
    }

    // The engine document holds the same slides in the same order as the list
    // (the very objects: their properties may still change while photos open).
    void expectEngineMatches(const Storyboard& storyboard)
    {
        ASSERT_EQ(show->get_slides_count(), static_cast<std::size_t>(storyboard.slideList()->count()));
        for (int i = 0; i < storyboard.slideList()->count(); ++i)
            EXPECT_EQ(show->get_slide(i), slideAt(storyboard, i)->engineSlide()) << "slide " << i;
    }

    static QString storedFile() { return QSettings().value("Storyboard/slides").toString(); }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Waits for the deferred save to write a storyboard of `count` slides.
    bool savedWith(int count)
    {
        return waitFor([&] {
            const QByteArray bytes = read(storedFile());
            return !bytes.isEmpty() && bytes.count("<Slide ") == count;
        });
    }

    // The application's local data folder and a folder named after the application in it.
    static QString dataFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/Framory";
    }

    static Photos* photos;
    show2::slideshow_ptr show;
    QSharedPointer<Base::Qml::ImageProvider> provider =
        QSharedPointer<Base::Qml::ImageProvider>::create(Qt::IgnoreAspectRatio);
};

Photos* StoryboardTest::photos = nullptr;

TEST_F(StoryboardTest, FolderGivesEveryPhotoOfBothLevelsUprightAndTheWalkEnds)
{
    const QString album = QString::fromStdString(home()) + "/Album";
    photo("Album/wide.jpg", 1);
    photo("Album/right.jpg", 6);
    photo("Album/Sub/left.jpg", 8);
    QFile notes(album + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a photo");
    notes.close();
    ASSERT_TRUE(QFile::link(album, album + "/Sub/up")); // a link back to the parent

    auto storyboard = make();
    storyboard->addSlide(album);
    // The text file is a slide until its opening fails.
    EXPECT_EQ(storyboard->slideList()->count(), 4);
    EXPECT_TRUE(storyboard->loading());
    ASSERT_TRUE(settled(*storyboard, 3));
    EXPECT_EQ(storyboard->index(), 2);
    expectEngineMatches(*storyboard);

    QStringList found = names(*storyboard);
    found.sort();
    EXPECT_EQ(found, (QStringList{"left", "right", "wide"}));
    for (int i = 0; i < 3; ++i) {
        const Slide& slide = *slideAt(*storyboard, i);
        const QImage image = thumbnail(slide);
        const QString name = QFileInfo(slide.filePath()).baseName();
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(std::max(image.width(), image.height()), 180);
        // Where the stored top (red) is shown once the photo stands upright.
        const auto red = [&](int x, int y) { return qRed(image.pixel(x, y)) > 200 && qBlue(image.pixel(x, y)) < 60; };
        const int w = image.width(), h = image.height();
        if (name == "wide") {
            EXPECT_GT(w, h);
            EXPECT_TRUE(red(w / 2, h / 8));
            EXPECT_FALSE(red(w / 2, h * 7 / 8));
        } else {
            EXPECT_LT(w, h);
            EXPECT_EQ(red(w * 7 / 8, h / 2), name == "right");
            EXPECT_EQ(red(w / 8, h / 2), name == "left");
        }
    }
}

TEST_F(StoryboardTest, EditingKeepsListEngineAndSelectionInStep)
{
    const QString a = photo("a.jpg", 1), b = photo("b.jpg", 6), c = photo("c.jpg", 8), d = photo("d.jpg", 1);
    const QString notes = QString::fromStdString(dir.file("notes.txt"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a photo");
    text.close();
    auto storyboard = make();
    QSignalSpy indexChanged(storyboard.get(), &Storyboard::indexChanged);

    // Nothing selected: the selection-bound operations do nothing.
    storyboard->insertSlide(a);
    storyboard->removeSlide();
    storyboard->rotateSlideCw();
    EXPECT_EQ(storyboard->slideList()->count(), 0);
    storyboard->setIndex(3);
    EXPECT_EQ(storyboard->index(), -1);

    for (const QString& path : {a, b, c})
        storyboard->addSlide(path);
    ASSERT_TRUE(settled(*storyboard, 3));
    EXPECT_EQ(storyboard->index(), 2);

    struct Step {
        std::function<void(Storyboard&)> action;
        QStringList order;
        int index;
    };
    const Step steps[] = {
        {[](Storyboard& s) { s.setIndex(7); }, {"a", "b", "c"}, 2},
        {[](Storyboard& s) { s.setIndex(-5); }, {"a", "b", "c"}, -1},
        {[&](Storyboard& s) { s.setIndex(1), s.insertSlide(d); }, {"a", "d", "b", "c"}, 2},
        {[](Storyboard& s) { s.moveSlide(2, 2); }, {"a", "d", "b", "c"}, 2},
        {[](Storyboard& s) { s.moveSlide(0, 3); }, {"d", "b", "c", "a"}, 3},
        // Positions outside the storyboard change nothing.
        {[](Storyboard& s) { s.moveSlide(-1, 9); }, {"d", "b", "c", "a"}, 3},
        {[](Storyboard& s) { s.moveSlide(1, 4); }, {"d", "b", "c", "a"}, 3},
        // A file that is no photo is added, selected, dropped; the selection stays valid.
        {[&](Storyboard& s) { s.addSlide(notes); }, {"d", "b", "c", "a"}, 3},
        // Removing the last, selected slide keeps a valid selection.
        {[](Storyboard& s) { s.removeSlide(); }, {"d", "b", "c"}, 2},
        {[](Storyboard& s) { s.setIndex(0), s.removeSlide(); }, {"b", "c"}, 0},
    };
    for (const Step& step : steps) {
        step.action(*storyboard);
        ASSERT_TRUE(settled(*storyboard, step.order.size()));
        EXPECT_EQ(names(*storyboard), step.order);
        EXPECT_EQ(storyboard->index(), step.index);
        EXPECT_EQ(storyboard->removeSlideEnabled(), step.index != -1);
        expectEngineMatches(*storyboard);
    }
    ASSERT_TRUE(savedWith(2));

    QSignalSpy loadingChanged(storyboard.get(), &Storyboard::loadingChanged);
    storyboard->clear();
    EXPECT_EQ(storyboard->slideList()->count(), 0);
    EXPECT_EQ(show->get_slides_count(), 0u);
    EXPECT_EQ(storyboard->index(), -1);
    EXPECT_FALSE(storyboard->clearEnabled());
    ASSERT_TRUE(savedWith(0));
    EXPECT_EQ(read(storedFile()), "<Slides/>\n");

    QSignalSpy anySignal(storyboard.get(), &Storyboard::clearEnabledChanged);
    storyboard->clear();
    EXPECT_EQ(anySignal.count(), 0);
}

TEST_F(StoryboardTest, FourQuarterTurnsComeBackAndEachTurnIsSaved)
{
    auto storyboard = make();
    const QString a = photo("a.jpg", 1);
    storyboard->addSlide(a);
    storyboard->addSlide(a); // the same photo twice: two slides
    storyboard->addSlide(photo("b.jpg", 6));
    ASSERT_TRUE(settled(*storyboard, 3));
    ASSERT_TRUE(savedWith(3));
    storyboard->setIndex(0);
    Slide& slide = *slideAt(*storyboard, 0);
    const QString startSettings = slide.settings();
    const QSize startSize = thumbnail(slide).size();

    for (const bool clockwise : {true, false}) {
        QStringList ids{slide.photoId()};
        for (int turn = 1; turn <= 4; ++turn) {
            const QByteArray before = read(storedFile());
            clockwise ? storyboard->rotateSlideCw() : storyboard->rotateSlideAcw();
            EXPECT_FALSE(ids.contains(slide.photoId()));
            ids << slide.photoId();
            EXPECT_EQ(thumbnail(slide).size(), turn % 2 ? startSize.transposed() : startSize);
            // The turn reaches the file through a queued save.
            ASSERT_TRUE(waitFor([&] { return read(storedFile()) != before; }));
        }
        EXPECT_EQ(slide.settings(), startSettings);
        EXPECT_EQ(thumbnail(slide).size(), startSize);
    }
}

TEST_F(StoryboardTest, RestartRestoresSlidesSelectionAndRotations)
{
    const QString folder = QString::fromUtf8("Фото ü/");
    QStringList paths{photo(folder + "один.jpg", 1), photo(folder + "b.jpg", 6), photo(folder + "c.jpg", 8)};
    QStringList settingsBefore;
    {
        auto storyboard = make();
        for (const QString& path : paths)
            storyboard->addSlide(path);
        ASSERT_TRUE(settled(*storyboard, 3));
        storyboard->setIndex(1);
        storyboard->rotateSlideCw();
        for (int i = 0; i < 3; ++i)
            settingsBefore << slideAt(*storyboard, i)->settings();
        // Destroyed with the turn's save still queued: the last write is synchronous.
    }
    const QString file = storedFile();
    EXPECT_EQ(QFileInfo(file).absolutePath(), dataFolder());
    EXPECT_TRUE(file.endsWith(".xml"));

    const QByteArray bytes = read(file);
    EXPECT_TRUE(bytes.startsWith("<Slides>\n    <Slide ")) << bytes.toStdString();
    const auto lint = framory::test::runProcess({"xmllint", "--noout", file.toStdString()});
    EXPECT_EQ(lint.exitCode, 0) << lint.errors;
    EXPECT_TRUE(bytes.contains(paths[0].toUtf8()));

    show->clear();
    auto storyboard = make();
    EXPECT_EQ(storyboard->slideList()->count(), 3);
    ASSERT_TRUE(settled(*storyboard, 3));
    EXPECT_EQ(storyboard->index(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slideAt(*storyboard, i)->filePath(), paths[i]);
        EXPECT_EQ(slideAt(*storyboard, i)->settings(), settingsBefore[i]);
    }
    // b.jpg stands upright tall; one more quarter turn made it wide.
    const QSize turned = thumbnail(*slideAt(*storyboard, 1)).size();
    EXPECT_GT(turned.width(), turned.height());
    ASSERT_TRUE(savedWith(3));
    EXPECT_EQ(storedFile(), file);

    // A storyboard file deleted between runs: empty, and a new file next time.
    storyboard.reset();
    show->clear();
    ASSERT_TRUE(QFile::remove(file));
    storyboard = make();
    EXPECT_EQ(storyboard->slideList()->count(), 0);
    storyboard->addSlide(paths[0]);
    ASSERT_TRUE(settled(*storyboard, 1));
    ASSERT_TRUE(savedWith(1));
    EXPECT_NE(storedFile(), file);
}

TEST_F(StoryboardTest, FilesThatAreNotOursAreNeverOverwritten)
{
    const QString photoPath = photo("a.jpg");
    QDir().mkpath(dataFolder());
    const QByteArray userBytes = "<Slides><Slide filePath=\"" + photoPath.toUtf8() + "\"/></Slides>";
    // Well under the size cap, and once deep enough to overflow a recursive
    // parser's stack.
    const int levels = 50000;
    const QByteArray deep = "<Slides>" + QByteArray("<Slides>").repeated(levels) +
                            QByteArray("</Slides>").repeated(levels) + "</Slides>";
    struct Case {
        const char* name;
        QString path;
        QByteArray content;
    };
    const Case cases[] = {
        {"a user's file elsewhere", QString::fromStdString(home()) + "/Documents/mine.xml", userBytes},
        {"not an xml file of ours", dataFolder() + "/notes.txt", userBytes},
        {"through a link out of the data folder", dataFolder() + "/link.xml", userBytes},
        {"a damaged storyboard", dataFolder() + "/damaged.xml", "<Slides><Slide filePath="},
        {"a storyboard nested 50,000 deep", dataFolder() + "/deep.xml", deep},
        {"a slide element with children", dataFolder() + "/children.xml",
         "<Slides><Slide filePath=\"" + photoPath.toUtf8() + "\"><Slide/></Slide></Slides>"},
    };
    const QString linkTarget = QString::fromStdString(home()) + "/Documents/target.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().clear();
        QDir().mkpath(QFileInfo(c.path).absolutePath());
        QString written = c.path;
        if (QFileInfo(c.path).fileName() == "link.xml") {
            written = linkTarget;
            QFile::remove(c.path);
            ASSERT_TRUE(QFile::link(linkTarget, c.path));
        }
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        QSettings().setValue("Storyboard/slides", c.path);

        auto storyboard = make();
        EXPECT_EQ(storyboard->slideList()->count(), 0);
        storyboard->addSlide(photoPath);
        ASSERT_TRUE(settled(*storyboard, 1));
        ASSERT_TRUE(waitFor([&] { return storedFile() != c.path; }));
        EXPECT_EQ(QFileInfo(storedFile()).absolutePath(), dataFolder());
        storyboard.reset();
        show->clear();
        EXPECT_EQ(read(written), c.content);
        EXPECT_EQ(read(storedFile()).count("<Slide "), 1);
    }
}

// What save writes is files; a stored entry that names a folder (by hand, or
// a photo's path that became a folder) is not walked at the start.
TEST_F(StoryboardTest, RestoreAddsOnlyFiles)
{
    const QString kept = photo("a.jpg");
    photo("Album/b.jpg");
    photo("Album/c.jpg");
    const QString album = QString::fromStdString(home()) + "/Album";
    QDir().mkpath(dataFolder());
    const QString file = dataFolder() + "/stored.xml";
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("<Slides><Slide filePath=\"" + album.toUtf8() + "\"/><Slide filePath=\"" + kept.toUtf8() +
                 "\"/></Slides>");
    stored.close();
    QSettings().setValue("Storyboard/slides", file);

    auto storyboard = make();
    ASSERT_TRUE(settled(*storyboard, 1));
    EXPECT_EQ(names(*storyboard), QStringList{"a"});

    // Added by the user, the same folder is walked.
    storyboard->addSlide(album);
    ASSERT_TRUE(settled(*storyboard, 3));
}

// A dropped folder of 10,000 photos goes in batch by batch: while it does
// (photos opening meanwhile), the GUI thread keeps serving its events (a
// 10 ms heartbeat beats between batches, seeing the list part filled), and
// the slides end up in step with the engine. How long the GUI thread works
// between beats depends on the machine and its load, so it is printed, not
// bounded. Opening all of them is the engine's business, and takes minutes
// under the sanitizers: the storyboard goes with most of them still opening.
TEST_F(StoryboardTest, TenThousandPhotosKeepTheGuiThreadResponsive)
{
    const int count = 10000;
    const QString album = QString::fromStdString(home()) + "/Many";
    const QString first = album + "/p0.jpg";
    QDir().mkpath(album);
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Qt::darkCyan);
    ASSERT_TRUE(small.save(first, "JPEG"));
    for (int i = 1; i < count; ++i)
        ASSERT_EQ(::link(QFile::encodeName(first).constData(),
                         QFile::encodeName(album + "/p" + QString::number(i) + ".jpg").constData()),
                  0);

    // The thread's own (user) CPU time: kernel time of a sanitizer build on
    // a busy machine is mostly its allocator's paging, not work of ours.
    const auto cpuNow = [] {
        rusage now{};
        getrusage(RUSAGE_THREAD, &now);
        return std::chrono::seconds(now.ru_utime.tv_sec) + std::chrono::microseconds(now.ru_utime.tv_usec);
    };
    std::chrono::nanoseconds longestCpu{0};
    auto lastBeatCpu = cpuNow();
    QElapsedTimer wall;
    qint64 longestWallMs = 0, lastBeatWallMs = 0;
    std::set<int> partCounts;   // list sizes a beat saw while the add went on
    std::unique_ptr<Storyboard> storyboard;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (storyboard) {
            const int slides = storyboard->slideList()->count();
            if (slides > 0 && slides < count)
                partCounts.insert(slides);
        }
        const auto cpu = cpuNow();
        longestCpu = std::max(longestCpu, std::chrono::nanoseconds(cpu - lastBeatCpu));
        lastBeatCpu = cpu;
        longestWallMs = std::max(longestWallMs, wall.elapsed() - lastBeatWallMs);
        lastBeatWallMs = wall.elapsed();
    });

    storyboard = make();
    heartbeat.start();
    wall.start();
    lastBeatCpu = cpuNow();
    storyboard->addSlide(album);
    EXPECT_LT(storyboard->slideList()->count(), count) << "the add returned before the last batch";
    ASSERT_TRUE(waitFor([&] { return storyboard->slideList()->count() == count; }, 600000))
        << storyboard->slideList()->count() << " slides";
    // Storing all of them is measured too (as after an edit; the photos may
    // still be opening).
    QMetaObject::invokeMethod(storyboard.get(), "saveInBackground");
    ASSERT_TRUE(waitFor([&] { return read(storedFile()).count("<Slide ") == count; }, 600000));
    heartbeat.stop();

    EXPECT_GE(partCounts.size(), 2u) << "the heartbeat never beat between two batches";
    std::cout << "longest GUI-thread stretch: " << longestCpu.count() / 1000000 << " ms of CPU, " << longestWallMs
              << " ms of wall time; " << wall.elapsed() << " ms to add and store " << count << " photos\n";
    EXPECT_EQ(storyboard->index(), count - 1);
    expectEngineMatches(*storyboard);
}

TEST_F(StoryboardTest, FailedWriteKeepsTheOldFileAndKey)
{
    auto storyboard = make();
    storyboard->addSlide(photo("a.jpg"));
    ASSERT_TRUE(settled(*storyboard, 1));
    ASSERT_TRUE(savedWith(1));
    const QString file = storedFile();
    const QByteArray before = read(file);

    storyboard->addSlide(photo("b.jpg"));
    ASSERT_TRUE(settled(*storyboard, 2));
    // A file-size limit makes the write fail, also for root.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    QMetaObject::invokeMethod(storyboard.get(), "save");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(read(file), before);
    EXPECT_EQ(storedFile(), file);
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    QMetaObject::invokeMethod(storyboard.get(), "save");
    EXPECT_EQ(read(file).count("<Slide "), 2);
}

TEST_F(StoryboardTest, DestroyedWhileFiftyPhotosOpen)
{
    const QString path = photo("a.jpg", 6);
    {
        auto storyboard = make();
        for (int i = 0; i < 50; ++i)
            storyboard->addSlide(path);
        EXPECT_TRUE(storyboard->loading());
    }
    show.reset();
    // Completions still queued find their slides gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(read(storedFile()).count("<Slide "), 50);
}

} // namespace
