// Gui::Translator over lrelease-built catalogues: language codes and their
// order, display names, the start language (option, then saved "locale",
// then the system's), forcing, choosing from the list and from QML. The
// installed file is proven by a string it translates.
#include "Gui/ListModelWithIndex.h"
#include "Gui/Translator.h"
#include "support/qt/qt_print.h"
#include "translation_fixture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using framory::test::bye;
using framory::test::hello;
using framory::test::TranslationFixture;
using Gui::ListModelWithIndex;
using Gui::Translator;

// The tests dereference the result unchecked, so it must really be a ListModelWithIndex.
ListModelWithIndex* languageList(const Translator& translator)
{
    return qobject_cast<ListModelWithIndex*>(translator.languageList());
}

TEST(GuiTranslator, ListsCodesInFileOrderUnderTheirOwnNames)
{
    TranslationFixture fixture;
    Translator translator(QStringLiteral("x"), QString(), fixture.binDir());
    // The empty code for the system language leads, and zh_TW is reported lowercased as zh_tw.
    EXPECT_EQ(translator.languages(), (QStringList{"", "de", "en", "eo", "zh", "zh_tw"}));
    // Catalogues are the distinct file prefixes found in the translation folder, x and y.
    EXPECT_EQ(translator.catalogues(), (QStringList{"x", "y"}));
    // The code without a display name keeps its place, so positions match.
    EXPECT_EQ(languageList(translator)->list(),
              (QStringList{"System", "Deutsch", "English", "", "中文（简体）", "中文（繁体字）"}));
}

TEST(GuiTranslator, StartLanguageComesFromTheOptionThenTheSettingsThenTheSystem)
{
    // One start scenario: what the constructor gets, what the settings hold beforehand, and what
    // must hold afterwards.
    struct Case {
        const char* name;
        QString option;
        QString saved;  // null: nothing saved
        // Expected both as the current language and as the value written back to the settings.
        QString current;
        // Position in the language list, the same as the code's position in languages().
        int selected;
        QString hello, bye;
    };
    // These rows make the bye column read "Bye (en)" whenever y has no file for the language. For
    // example, option zh beats saved de, giving index 4 and "你好", while y falls back to y_en. An
    // unknown option xx ignores the saved de and lands on en.
    const Case cases[] = {
        {"nothing saved: the system's", "", QString(), "", 0, "Hello (en)", "Bye (en)"},
        {"saved German", "", "de", "de", 1, "Hallo", "Tschüss"},
        {"the option wins over the settings", "zh", "de", "zh", 4, "你好", "Bye (en)"},
        {"a region code finds its file in Qt's spelling", "zh_tw", "", "zh_tw", 5, "你好 (TW)", "Bye (en)"},
        {"an unknown code falls back to English", "xx", "de", "en", 2, "Hello (en)", "Bye (en)"},
        {"a code without a display name", "", "eo", "eo", 3, "Saluton", "Bye (en)"},
    };
    // A fresh fixture and Translator per case, so settings and installed translators do not leak
    // between cases.
    for (const Case& c : cases) {
        TranslationFixture fixture;
        fixture.saveLocale(c.saved);
        Translator translator(QStringLiteral("x"), c.option, fixture.binDir());
        EXPECT_EQ(translator.currentLanguage(), c.current) << c.name;
        EXPECT_EQ(fixture.savedLocale(), c.current) << c.name;
        // The key exists after every start, even when the language came from the option or the
        // system.
        EXPECT_TRUE(fixture.hasSavedLocale()) << c.name;
        EXPECT_EQ(languageList(translator)->index(), c.selected) << c.name;
        EXPECT_EQ(hello(), c.hello) << c.name;
        EXPECT_EQ(bye(), c.bye) << c.name;
    }
    // No Translator is alive here, so an untranslated "Hello" shows the QTranslators were removed
    // with their owner.
    EXPECT_EQ(hello(), "Hello") << "the translators go with the translator";
}

TEST(GuiTranslator, TheSystemEntryIsTranslated)
{
    TranslationFixture fixture;
    fixture.saveLocale(QStringLiteral("de"));
    Translator translator(QStringLiteral("x"), QString(), fixture.binDir());
    // Under German the system entry's own text comes from x_de's Gui::Translator message.
    EXPECT_EQ(languageList(translator)->list().value(0), "Systemsprache");
}

TEST(GuiTranslator, OnlyAForcedRequestReappliesTheCurrentLanguage)
{
    TranslationFixture fixture;
    Translator translator(QStringLiteral("x"), QStringLiteral("de"), fixture.binDir());
    QSignalSpy changed(&translator, &Translator::languageChanged);
    // QTranslators are counted as children of the Translator, to measure what a reapply adds.
    const int translatorsBefore = translator.findChildren<QTranslator*>().size();

    // Same language, not forced: nothing is reloaded and nothing is signalled.
    translator.setLanguage(QStringLiteral("de"), false);
    EXPECT_EQ(changed.count(), 0);
    translator.setLanguage(QStringLiteral("de"), true);
    EXPECT_EQ(changed.count(), 1);
    // With catalogues x and y, a forced reapply adds exactly two translators.
    EXPECT_EQ(translator.findChildren<QTranslator*>().size(), translatorsBefore + 2) << "one new per catalogue";
    EXPECT_EQ(hello(), "Hallo");
}

TEST(GuiTranslator, ChoosingInTheListAppliesAndSavesTheLanguage)
{
    TranslationFixture fixture;
    Translator translator(QStringLiteral("x"), QStringLiteral("en"), fixture.binDir());
    QSignalSpy changed(&translator, &Translator::languageChanged);
    ListModelWithIndex* list = languageList(translator);

    // Index 1 is de in languages() order; selecting it applies, saves and signals once.
    list->setIndex(1);
    EXPECT_EQ(translator.currentLanguage(), "de");
    EXPECT_EQ(fixture.savedLocale(), "de");
    EXPECT_EQ(hello(), "Hallo");
    EXPECT_EQ(changed.count(), 1);

    list->setIndex(-1);
    EXPECT_EQ(translator.currentLanguage(), "de") << "no selection chooses nothing";
    EXPECT_EQ(changed.count(), 1);

    // Applied directly rather than through the list, yet the list index must move to zh's position
    // 4.
    translator.setLanguage(QStringLiteral("zh"), false);
    EXPECT_EQ(list->index(), 4) << "the list follows a language applied elsewhere";
}

TEST(GuiTranslator, WithoutCataloguesOnlyTheSystemLanguageIsOffered)
{
    TranslationFixture fixture(false);
    Translator translator(QStringLiteral("x"), QStringLiteral("de"), fixture.binDir());
    // The requested de has no file in the empty folder, so only the system code is offered and
    // chosen.
    EXPECT_EQ(translator.languages(), QStringList{""});
    EXPECT_EQ(translator.currentLanguage(), "");
    EXPECT_EQ(languageList(translator)->list(), QStringList{"System"});
    EXPECT_EQ(languageList(translator)->index(), 0);
    // Without catalogues not a single QTranslator is created.
    EXPECT_TRUE(translator.findChildren<QTranslator*>().isEmpty());
}

TEST(GuiTranslator, QmlWritesTheCurrentLanguageLikeAChoice)
{
    TranslationFixture fixture;
    Translator translator(QStringLiteral("x"), QStringLiteral("en"), fixture.binDir());
    QSignalSpy changed(&translator, &Translator::languageChanged);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("translator"), &translator);
    QQmlComponent component(&engine);
    // emptyStr takes part in the binding only so that its change signal makes QML re-evaluate
    // qsTranslate after a language switch.
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "  property string shown: translator.emptyStr + qsTranslate(\"Probe\", \"Hello\")\n"
                      "  function choose(code) { translator.currentLanguage = code }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/test/Language.qml")));
    // Created without a parent, so the unique_ptr owns the object; it is declared after the engine
    // and therefore destroyed first.
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("shown").toString(), "Hello (en)");

    // The QML function writes currentLanguage through the property setter, the same path a list
    // choice takes.
    QMetaObject::invokeMethod(view.get(), "choose", Q_ARG(QVariant, QStringLiteral("de")));
    EXPECT_EQ(translator.currentLanguage(), "de");
    EXPECT_EQ(fixture.savedLocale(), "de");
    EXPECT_EQ(view->property("shown").toString(), "Hallo") << "emptyStr re-evaluates bound texts";
    // Writing the same code again is not forced, so the signal count stays at one.
    QMetaObject::invokeMethod(view.get(), "choose", Q_ARG(QVariant, QStringLiteral("de")));
    EXPECT_EQ(changed.count(), 1) << "not forced";
}

} // namespace
