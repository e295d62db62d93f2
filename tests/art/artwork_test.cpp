// The project's artwork as the program sees it: every picture that a QML file
// names as "qrc:/image/…" is drawn (art/manifest) and compiled in at 1x and
// @2x, the @2x exactly twice as large; GIFs animate; the application icon is
// a Windows icon of every size; nothing warns on loading.
#include "support/qt/qt_print.h"
#include "support/run_process.h"

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace framory::test {
namespace {

// One manifest line: the bundle it belongs to, its expected 1x size and its kind.
struct Picture {
    QString bundle;
    QSize size;
    QString kind; // "png", "gif" or "ico"
};

// name -> picture, from art/manifest.
std::map<QString, Picture> readManifest()
{
    // Each non-blank line that does not start with '#' is split on whitespace into bundle, name,
    // WxH and kind, and the kind keeps only the text before any ':'. For example, "bundleA arrow
    // 24x16 png" gives name arrow, size 24x16 and kind png. A line with the wrong field count
    // fails the test and is skipped. A repeated name overwrites the earlier entry.
    std::map<QString, Picture> pictures;
    QFile file(QStringLiteral(FRAMORY_ART_MANIFEST));
    // Only an EXPECT: if the open fails, the loop finds the stream at its end and the map comes
    // back empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        EXPECT_EQ(fields.size(), 4) << line.toStdString();
        if (fields.size() != 4)
            continue;
        const QStringList size = fields.at(2).split(QLatin1Char('x'));
        pictures[fields.at(1)] = {fields.at(0), QSize(size.value(0).toInt(), size.value(1).toInt()),
                                  fields.at(3).section(QLatin1Char(':'), 0, 0)};
    }
    return pictures;
}

// Every "qrc:/image/<file>" literal of the project's QML files.
QStringList imageLiterals()
{
    // The character class stops the capture at the first character not allowed in a file name, so
    // "qrc:/image/arrow.png" followed by a quote captures arrow.png.
    const QRegularExpression literal(QStringLiteral("qrc:/image/([A-Za-z0-9_.@-]+)"));
    QStringList found;
    QDirIterator it(QStringLiteral(FRAMORY_PROJECT_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Build output and .git are skipped, so QML files found there add no names.
        if (path.contains(QLatin1String("/build/")) || path.contains(QLatin1String("/.git/")))
            continue;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        auto matches = literal.globalMatch(QString::fromUtf8(file.readAll()));
        while (matches.hasNext())
            found.append(matches.next().captured(1));
    }
    // Duplicates are removed so that each named picture is checked only once.
    found.removeDuplicates();
    return found;
}

// The list is global because the message handler is a plain function pointer and cannot capture
// anything.
QStringList warningsSeen;

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Debug and info messages are ignored; warnings, critical and fatal messages are recorded.
    if (type != QtDebugMsg && type != QtInfoMsg)
        warningsSeen.append(message);
}

// Reads a resource picture; its size and frame count, failing on any warning.
QSize readPicture(const QString& path, int* frames = nullptr)
{
    warningsSeen.clear();
    // The handler is installed only around the read and then restored, so messages logged
    // elsewhere are not counted.
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    QImageReader reader(path);
    const QImage image = reader.read();
    if (frames)
        *frames = reader.imageCount();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
    EXPECT_TRUE(warningsSeen.isEmpty()) << path.toStdString() << ": " << warningsSeen.join(QLatin1Char('\n')).toStdString();
    return image.size();
}

TEST(Artwork, EveryImageTheQmlNamesIsDrawnAndCompiledInAtBothScales)
{
    const auto manifest = readManifest();
    const QStringList literals = imageLiterals();
    ASSERT_FALSE(literals.isEmpty());
    for (const QString& file : literals) {
        SCOPED_TRACE(file.toStdString());
        // section() splits at the first dot: "arrow.png" gives name arrow and extension png, while
        // "a.b.png" gives a and b.png.
        const QString name = file.section(QLatin1Char('.'), 0, 0);
        const QString extension = file.section(QLatin1Char('.'), 1);
        ASSERT_FALSE(name.endsWith(QLatin1String("@2x"))) << "QML names the 1x picture";
        const auto picture = manifest.find(name);
        ASSERT_NE(picture, manifest.end()) << "not in art/manifest";
        EXPECT_EQ(picture->second.kind, extension);
    }
}

TEST(Artwork, EveryManifestPictureHasItsSizeAndTwiceThatAtTwoX)
{
    const auto manifest = readManifest();
    ASSERT_FALSE(manifest.empty());
    for (const auto& [name, picture] : manifest) {
        // An ico is one file holding several sizes and has no @2x; it is checked by the icon test.
        if (picture.kind == QLatin1String("ico"))
            continue;   // one file of several sizes: below
        SCOPED_TRACE(name.toStdString());
        const QString base = QStringLiteral(":/image/") + name;
        const QString extension = QLatin1Char('.') + picture.kind;
        int frames1x = 0;
        int frames2x = 0;
        const QSize size1x = readPicture(base + extension, &frames1x);
        const QSize size2x = readPicture(base + QStringLiteral("@2x") + extension, &frames2x);
        EXPECT_EQ(size1x, picture.size);
        // QSize * 2 doubles both sides, so 24x16 must become 48x32.
        EXPECT_EQ(size2x, picture.size * 2);
        if (picture.kind == QLatin1String("gif")) {
            // A GIF must have more than one frame, and both of its scales must have the same frame
            // count.
            EXPECT_GT(frames1x, 1);
            EXPECT_EQ(frames2x, frames1x);
        }
    }
}

TEST(Artwork, TheApplicationIconHoldsEverySquareSizeUpTo256)
{
    // Seven sides, matching the "7 icons" that file(1) must report.
    const std::vector<int> sides{16, 24, 32, 48, 64, 128, 256};
    // As another system's tools see the built file.
    const ProcessResult file = runProcess({"file", "-b", FRAMORY_ART_DIR "/image/application-icon.ico"});
    ASSERT_EQ(file.exitCode, 0) << file.errors;
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(file.output.rfind("MS Windows icon resource - 7 icons, 16x16 ", 0), 0u) << file.output;

    // As the program reads it (the window icon, Product's iconPath).
    warningsSeen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    QImageReader reader(QStringLiteral(":/image/application-icon.ico"));
    EXPECT_EQ(reader.imageCount(), int(sides.size()));
    std::vector<int> read;
    // The loop stops at the first image that jumpToImage cannot reach, so a short file yields
    // fewer sides and the comparison below fails.
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage image = reader.read();
        EXPECT_EQ(image.width(), image.height());
        EXPECT_TRUE(image.hasAlphaChannel());
        read.push_back(image.width());
    }
    qInstallMessageHandler(previous);
    // The sides are sorted before comparing because the order of images inside the ICO is not
    // assumed.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, sides);
    EXPECT_TRUE(warningsSeen.isEmpty()) << warningsSeen.join(QLatin1Char('\n')).toStdString();
}

TEST(Artwork, PicturesOfDifferentBundlesShareTheImageFolder)
{
    // "ZelvoImg", "MarloImg" and "appicon" all put files into ":/image/".
    const auto manifest = readManifest();
    // Collects each distinct bundle that has at least one picture present under ":/image/". Three
    // distinct bundles are required.
    QStringList bundles;
    for (const auto& [name, picture] : manifest)
        if (!bundles.contains(picture.bundle) && QFile::exists(QStringLiteral(":/image/") + name + QLatin1Char('.') + picture.kind))
            bundles.append(picture.bundle);
    EXPECT_GE(bundles.size(), 3) << bundles.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace framory::test
