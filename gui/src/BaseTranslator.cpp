// Gui::BaseTranslator
#include "Gui/BaseTranslator.h"

#include "GuiChannel.h"

#include "Base/Region.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace Gui {
namespace {

// Only readable regular files; the "." and ".." entries are excluded.
constexpr QDir::Filters catalogueFiles = QDir::Files | QDir::Readable | QDir::NoDotAndDotDot;

// "x_de" -> "de", "x_zh_TW" -> "zh_tw".
QString languageCode(const QString& baseName)
{
    // A name with three underscore-separated parts ends in a language and region ("zh_TW"), so
    // five characters are taken; otherwise two, e.g. "x_de" gives "de".
    const int length = baseName.split(QLatin1Char('_')).size() == 3 ? 5 : 2;
    return baseName.right(length).toLower();
}

} // namespace

BaseTranslator::BaseTranslator(const QString& prefix, const QString& language, const QString& binDir)
    : directory_(QDir::cleanPath((binDir.isEmpty() ? QCoreApplication::applicationDirPath() : binDir)
                                 + QStringLiteral("/../Resources/translation"))),
      prefix_(prefix)
{
    // The empty code stands for the system language and is always the first entry.
    languages_.append(QString());
    const QStringList languageFiles = directory_.entryList(
        {prefix_ + QStringLiteral("_??.qm"), prefix_ + QStringLiteral("_??_??.qm")}, catalogueFiles);
    for (const QString& file : languageFiles)
        languages_.append(languageCode(QFileInfo(file).baseName()));

    // Each catalogue is known by its English file, e.g. "x_en.qm" gives "x"; setLanguage installs
    // one translator per catalogue.
    for (const QString& file : directory_.entryList({QStringLiteral("*_en.qm")}, catalogueFiles))
        catalogues_.append(QFileInfo(file).baseName().remove(QStringLiteral("_en")));
    translators_.reserve(catalogues_.size());

    // An empty argument falls back to the saved choice; force loads it even if it equals the
    // current language.
    setLanguage(language.isEmpty() ? QSettings().value(QLatin1String(localeKey)).toString() : language, true);
}

void BaseTranslator::setCurrentLanguage(const QString& language)
{
    setLanguage(language, false);
}

void BaseTranslator::setLanguage(const QString& language, bool force)
{
    if (language == currentLanguage_ && !force)
        return;
    // An unknown code switches to English when an English catalogue was found; otherwise nothing
    // changes. The recursion ends because "en" is then a listed code.
    if (!languages_.contains(language)) {
        if (languages_.contains(QStringLiteral("en")))
            setLanguage(QStringLiteral("en"), force);
        return;
    }

    // The previous translators leave the application before the choice is saved and the new set is
    // loaded.
    for (QTranslator* translator : qAsConst(translators_))
        QCoreApplication::removeTranslator(translator);
    QSettings().setValue(QLatin1String(localeKey), language);
    translators_.clear();

    QString localeName = language;
    if (language.isEmpty()) {
        const QLocale system = QLocale::system();
        // For the system language, the first UI language, else the system locale name.
        localeName = system.uiLanguages().value(0, system.name());
    }
    const QLocale locale(localeName);
    // Language and script come from the chosen locale, the country from Base::Region::country.
    QLocale::setDefault(QLocale(locale.language(), locale.script(), Base::Region::country(false)));
    guiLog("BaseTranslator").write(orvane::severity::info, "Using locale ", locale.name().toStdString());

    // Codes are lower case ("zh_tw") while files keep Qt's spelling
    // (x_zh_TW.qm); on a case-sensitive file system match the names
    // without regard to case, as the application bundle's file system does.
    const QStringList files = directory_.entryList({QStringLiteral("*.qm")}, catalogueFiles);
    const auto fileName = [&files](const QString& wanted) {
        for (const QString& file : files)
            if (QFileInfo(file).completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0)
                return QFileInfo(file).completeBaseName();
        return wanted;
    };
    const QString name = locale.name().toLower();
    const QString folder = directory_.absolutePath();
    for (const QString& catalogue : qAsConst(catalogues_)) {
        auto* translator = new QTranslator(this);
        const QString stem = catalogue + QLatin1Char('_');
        // Lookup order: full locale name, then its two-letter language, then English, e.g. "zh_tw"
        // tries x_zh_TW, x_zh, x_en. The translator is installed even when no load succeeds.
        if (!translator->load(fileName(stem + name), folder) && !translator->load(fileName(stem + name.left(2)), folder))
            translator->load(stem + QStringLiteral("en"), folder);
        QCoreApplication::installTranslator(translator);
        translators_.append(translator);
    }

    // Set only after the new translators are installed, so languageChanged listeners already see
    // them.
    currentLanguage_ = language;
    emit languageChanged();
}

} // namespace Gui
