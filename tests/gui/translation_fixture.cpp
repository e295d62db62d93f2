// The translation folder of the Gui tests, built with the real lrelease.
#include "translation_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace framory::test {
namespace {

// One message, written as its own <context> block. An empty comment leaves out the <comment>
// element; a non-empty one, like "language" below, becomes the disambiguation that the lookup must
// match.
struct Message {
    const char* context;
    const char* source;
    const char* comment;
    const char* translation;
};

// Writes NAME.ts into FOLDER as TS 2.1 XML and compiles it with lrelease into NAME.qm beside it.
// It then deletes the .ts, so only the compiled catalogue stays. The ASSERTs return from this
// helper only, so a failed write or compile marks the test failed while the constructor goes on to
// the next catalogue.
void writeCatalogue(const QString& folder, const QString& name, const QString& language,
                    std::initializer_list<Message> messages)
{
    QString ts = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                "<TS version=\"2.1\" language=\"%1\">\n")
                     .arg(language);
    // Fields are inserted without XML escaping, so sources, comments and translations must stay
    // free of markup characters such as < and &.
    for (const Message& m : messages)
        ts += QStringLiteral("<context><name>%1</name><message><source>%2</source>%3"
                             "<translation>%4</translation></message></context>\n")
                  .arg(QString::fromUtf8(m.context), QString::fromUtf8(m.source),
                       *m.comment ? QStringLiteral("<comment>%1</comment>").arg(QString::fromUtf8(m.comment)) : QString(),
                       QString::fromUtf8(m.translation));
    ts += QStringLiteral("</TS>\n");
    const QString tsPath = folder + QLatin1Char('/') + name + QStringLiteral(".ts");
    QFile file(tsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ts.toUtf8());
    file.close();
    QProcess lrelease;
    lrelease.start(QStringLiteral(FRAMORY_LRELEASE),
                   {QStringLiteral("-silent"), tsPath, QStringLiteral("-qm"),
                    folder + QLatin1Char('/') + name + QStringLiteral(".qm")});
    // Waits at most 60 seconds, so a stuck lrelease fails the test instead of hanging it.
    ASSERT_TRUE(lrelease.waitForFinished(60000));
    // lrelease's stderr is attached to the failure message.
    ASSERT_EQ(lrelease.exitCode(), 0) << lrelease.readAllStandardError().toStdString();
    QFile::remove(tsPath);
}

} // namespace

// The application names and the native user-scope settings path must be set before any QSettings
// is constructed. Only then do the default QSettings() used by the fixture and by the translator
// read and write the file in the temporary folder.
TranslationFixture::TranslationFixture(bool withCatalogues)
{
    QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
    QCoreApplication::setApplicationName(QStringLiteral("gui"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(folder_.file("settings")));
    // Both folders exist even with withCatalogues false, so the translation folder is there but
    // empty.
    QDir().mkpath(binDir());
    QDir().mkpath(translationDir());
    if (!withCatalogues)
        return;
    const QString dir = translationDir();
    // Files are named prefix_code. Only x_de carries the translated Gui::Translator "System"
    // entry, and x_zh declares zh_CN although its name says zh.
    writeCatalogue(dir, "x_en", "en", {{"Probe", "Hello", "", "Hello (en)"}});
    writeCatalogue(dir, "x_de", "de",
                   {{"Probe", "Hello", "", "Hallo"}, {"Gui::Translator", "System", "language", "Systemsprache"}});
    writeCatalogue(dir, "x_eo", "eo", {{"Probe", "Hello", "", "Saluton"}});
    writeCatalogue(dir, "x_zh", "zh_CN", {{"Probe", "Hello", "", "你好"}});
    writeCatalogue(dir, "x_zh_TW", "zh_TW", {{"Probe", "Hello", "", "你好 (TW)"}});
    writeCatalogue(dir, "y_en", "en", {{"Second", "Bye", "", "Bye (en)"}});
    writeCatalogue(dir, "y_de", "de", {{"Second", "Bye", "", "Tschüss"}});
}

// Clears every key in the redirected settings; the TempDir member is destroyed only after this
// body runs.
TranslationFixture::~TranslationFixture()
{
    QSettings().clear();
}

QString TranslationFixture::binDir() const
{
    return QString::fromStdString(folder_.file("bin"));
}

QString TranslationFixture::translationDir() const
{
    return QString::fromStdString(folder_.file("Resources/translation"));
}

void TranslationFixture::saveLocale(const QString& language) const
{
    if (language.isNull())
        QSettings().remove(QStringLiteral("locale"));
    else
        QSettings().setValue(QStringLiteral("locale"), language);
}

// A missing key and a saved "" both read as an empty string here; hasSavedLocale tells them apart.
QString TranslationFixture::savedLocale() const
{
    return QSettings().value(QStringLiteral("locale")).toString();
}

bool TranslationFixture::hasSavedLocale() const
{
    return QSettings().contains(QStringLiteral("locale"));
}

// Resolved through whatever QTranslators are installed on the application at the moment of the
// call. It falls back to the source text "Hello" when none translates it.
QString hello()
{
    return QCoreApplication::translate("Probe", "Hello");
}

QString bye()
{
    return QCoreApplication::translate("Second", "Bye");
}

} // namespace framory::test
