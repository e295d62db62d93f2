// Gui::Translator
#include "Gui/Translator.h"

#include "Gui/ListModelWithIndex.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace Gui {
namespace {

QPointer<Translator>& processTranslator()
{
    // QPointer becomes null when the Translator is deleted, so instance() then returns null rather
    // than a dangling pointer.
    static QPointer<Translator> translator;
    return translator;
}

} // namespace

QString Translator::displayName(const QString& code)
{
    // Each language under its own name; not translated.
    static const QHash<QString, QString> names{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("no"), QStringLiteral("Norsk")},
        {QStringLiteral("he"), QStringLiteral("עברית")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("fi"), QStringLiteral("Suomi")},
        {QStringLiteral("el"), QStringLiteral("ελληνικά")},
        {QStringLiteral("mt"), QStringLiteral("Malti")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("hr"), QStringLiteral("Hrvatski jezik")},
        {QStringLiteral("zh"), QStringLiteral("中文（简体）")},
        {QStringLiteral("zh_tw"), QStringLiteral("中文（繁体字）")},
        {QStringLiteral("ur"), QStringLiteral("اردو")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("lt"), QStringLiteral("Lietuvių kalba")},
        {QStringLiteral("pl"), QStringLiteral("Język polski")},
        {QStringLiteral("hu"), QStringLiteral("Magyar")},
        {QStringLiteral("et"), QStringLiteral("Eesti keel")},
        {QStringLiteral("lv"), QStringLiteral("Latviešu valoda")},
        {QStringLiteral("fo"), QStringLiteral("Føroyskt")},
        {QStringLiteral("sq"), QStringLiteral("Gjuha shqipe")},
        {QStringLiteral("ro"), QStringLiteral("Limba română")},
        {QStringLiteral("cs"), QStringLiteral("Čeština")},
        {QStringLiteral("sk"), QStringLiteral("Slovenčina")},
        {QStringLiteral("sl"), QStringLiteral("Slovenščina")},
        {QStringLiteral("yi"), QStringLiteral("ייִדיש")},
        {QStringLiteral("sr"), QStringLiteral("Српски језик")},
        {QStringLiteral("mk"), QStringLiteral("Македонски јазик")},
        {QStringLiteral("bg"), QStringLiteral("Български език")},
        {QStringLiteral("uk"), QStringLiteral("Українська мова")},
        {QStringLiteral("be"), QStringLiteral("Беларуская мова")},
    };
    // An unknown code returns an empty QString.
    return names.value(code);
}

Translator::Translator(const QString& prefix, const QString& language, const QString& binDir)
    : BaseTranslator(prefix, language, binDir)
{
    // Row 0 is "System", and each non-empty code adds its name after it; onLanguageChanged and
    // languageChosen use a row number directly as an index into languages(), so rows and codes
    // line up only if languages() starts with the empty code.
    QVariantList names{tr("System", "language")};
    for (const QString& code : languages())
        if (!code.isEmpty())
            names.append(displayName(code));
    // The list has no parent; the destructor deletes it.
    languageList_ = new ListModelWithIndex(names);
    // Picking a row in the UI calls languageChosen, and a language change made anywhere else moves
    // the selection through onLanguageChanged.
    connect(languageList_, &ListModelWithIndex::indexChanged, this, &Translator::languageChosen);
    connect(this, &BaseTranslator::languageChanged, this, &Translator::onLanguageChanged);
    // This call selects the row of the starting language before any QML binds to the list.
    onLanguageChanged();
}

Translator::~Translator()
{
    delete languageList_;
}

void Translator::initialize(const QString& prefix, const QString& language)
{
    // Only the first call creates the translator, and later calls with other arguments are
    // ignored.
    if (processTranslator())
        return;
    processTranslator() = new Translator(prefix, language);
    // The post routine runs when QCoreApplication is destroyed, which deletes the translator after
    // the engines that use it.
    qAddPostRoutine(&Translator::deleter);
}

Translator* Translator::instance()
{
    return processTranslator().data();
}

void Translator::deleter()
{
    // Deleting null does nothing, so this is harmless if the translator is already gone.
    delete processTranslator().data();
}

QObject* Translator::languageList() const
{
    return languageList_;
}

void Translator::onLanguageChanged()
{
    // indexOf returns -1 when the current language is not listed, which leaves no row selected.
    languageList_->setIndex(languages().indexOf(currentLanguage()));
}

void Translator::languageChosen()
{
    const int index = languageList_->index();
    // No selection chooses nothing.
    if (index >= 0 && index < languages().size())
        setLanguage(languages().at(index), false);
}

} // namespace Gui
