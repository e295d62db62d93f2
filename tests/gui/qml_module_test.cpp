// The QML module "orvane.gui" 1.0 in an offscreen engine: creatable types,
// singletons (per engine, or the process-wide translator), and the refusal
// texts of the types QML may only receive.
#include "Gui/OSX/MacScrollStyle.h"
#include "Gui/Qml/OSXExtras.h"
#include "Gui/Translator.h"
#include "support/qt/qt_print.h"
#include "translation_fixture.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Each test makes its own engine, so engine-owned singletons die when that engine is destroyed.
// The import path is where "orvane.base" and "orvane.gui" are looked up.
std::unique_ptr<QQmlEngine> newEngine()
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/base/qml"));
    return engine;
}

// An object made from QML text; null (and the errors in *errors) when the
// text does not compile or create.
std::unique_ptr<QObject> create(QQmlEngine& engine, const QString& qml, QString* errors = nullptr)
{
    // The qrc URL only names the inline text; the QML itself comes from setData.
    QQmlComponent component(&engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/test/Probe.qml")));
    // create() is called only on a ready component, and the unique_ptr owns and deletes the
    // result. Otherwise the result is null, and errorString() explains why.
    std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
    if (errors)
        *errors = component.errorString();
    return object;
}

TEST(GuiQmlModule, CreatableTypesStartWithTheirDefaults)
{
    auto engine = newEngine();
    QString errors;
    // The probe builds four module types as property values, binds two of their results, and
    // defines a function that changes the converter's weight.
    auto object = create(*engine,
                         QStringLiteral("import QtQml 2.15\nimport orvane.gui 1.0\n"
                                        "QtObject {\n"
                                        "  property var curve: SlowGrowthHyperbole { }\n"
                                        "  property var line: LinearFunc { a: 10; b: 20 }\n"
                                        "  property var area: TooltipArea { text: \"Hint\" }\n"
                                        "  property var converter: UnicodeFontConverter { text: \"Hi\" }\n"
                                        "  property real curveC: curve.c\n"
                                        "  property real midLine: line.map(50)\n"
                                        "  function bold() { converter.weight = UnicodeFontConverter.BoldWeight;"
                                        "    return converter.text }\n"
                                        "}\n"),
                         &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    QObject* curve = object->property("curve").value<QObject*>();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->property("a").toDouble(), 0);
    // A freshly created curve reports a = 0 and c = 1, the same defaults as the C++ test.
    EXPECT_EQ(object->property("curveC").toDouble(), 1);
    // LinearFunc with a = 10 and b = 20 maps 50 to 15 here too, reached through QML's binding to
    // map().
    EXPECT_EQ(object->property("midLine").toDouble(), 15);
    EXPECT_EQ(object->property("area").value<QObject*>()->property("text").toString(), "Hint");
    QVariant bold;
    // The QML function returns a var, so the return value is read back as a QVariant.
    QMetaObject::invokeMethod(object.get(), "bold", Q_RETURN_ARG(QVariant, bold));
    // The result is compared as UCS-4 code points because each character lies above U+FFFF and
    // takes two UTF-16 units in a QString.
    EXPECT_EQ(bold.toString().toUcs4(), (QVector<uint>{0x1D407, 0x1D422}));
}

TEST(GuiQmlModule, SingletonsLiveWithTheirEngine)
{
    // The onCompleted handler runs inside create(), so it sets the badge and pushes and pops a
    // cursor before the checks below.
    const char* qml = "import QtQml 2.15\nimport orvane.gui 1.0\n"
                      "QtObject {\n"
                      "  property var scroll: MacScrollStyle\n"
                      "  property bool basic: MacScrollStyle.style === MacScrollStyle.Basic\n"
                      "  Component.onCompleted: { MacExtras.setBadgeLabelText(\"42%\");"
                      "    GlobalCursorShape.setGlobalCursorShape(Qt.WaitCursor);"
                      "    GlobalCursorShape.restoreCursorShape() }\n"
                      "}\n";
    auto first = newEngine();
    auto second = newEngine();
    QString errors;
    auto a = create(*first, QString::fromLatin1(qml), &errors);
    ASSERT_TRUE(a) << errors.toStdString();
    auto b = create(*second, QString::fromLatin1(qml), &errors);
    ASSERT_TRUE(b) << errors.toStdString();
    EXPECT_TRUE(a->property("basic").toBool());
    // The badge text set through the QML MacExtras singleton is visible to a fresh C++ Extras, so
    // they share one stored value.
    EXPECT_EQ(Gui::Qml::OSX::Extras().badgeLabelText(), "42%");

    // QPointer becomes null when the object is deleted, which lets the test see the singleton's
    // lifetime.
    QPointer<QObject> scroll = a->property("scroll").value<QObject*>();
    ASSERT_TRUE(qobject_cast<Gui::OSX::MacScrollStyle*>(scroll));
    EXPECT_NE(scroll, b->property("scroll").value<QObject*>()) << "one object per engine";
    // The QML object is dropped first and then its engine. Only the engine's destruction should
    // take the singleton with it.
    a.reset();
    first.reset();
    EXPECT_TRUE(scroll.isNull()) << "the engine owns its singleton";
}

TEST(GuiQmlModule, TranslatorIsTheProcessWideInstanceAndOutlivesTheEngine)
{
    framory::test::TranslationFixture settings(false);
    Gui::Translator::initialize(QStringLiteral("x"), QString());
    // The QPointer detects whether the translator is deleted when the engine goes away.
    QPointer<Gui::Translator> translator = Gui::Translator::instance();
    ASSERT_TRUE(translator);
    {
        auto engine = newEngine();
        QString errors;
        auto object = create(*engine,
                             QStringLiteral("import QtQml 2.15\nimport orvane.gui 1.0\n"
                                            "QtObject { property var translator: Translator\n"
                                            "  property int languages: Translator.languageList.list.length }\n"),
                             &errors);
        ASSERT_TRUE(object) << errors.toStdString();
        // Inside QML, Translator is the same object as the C++ instance(), not one copy per
        // engine.
        EXPECT_EQ(object->property("translator").value<QObject*>(), translator.data());
        EXPECT_EQ(object->property("languages").toInt(), 1) << "only \"System\" without catalogues";
    }
    EXPECT_FALSE(translator.isNull());
}

TEST(GuiQmlModule, TypesQmlMayOnlyReceiveRefuseCreation)
{
    // Each case names a module, a type it exports, and a text that the creation error must
    // contain.
    struct Case {
        const char* import;
        const char* type;
        const char* reason;
    };
    for (const Case& c : {Case{"orvane.base", "ListModelWithIndex", "Cant'create ListModelWithIndex!"},
                          Case{"orvane.gui", "QAction", "Cant'create QAction!"}}) {
        auto engine = newEngine();
        QString errors;
        // The %1 placeholder takes the import and %2 the type, so each case builds its own probe.
        auto object = create(*engine,
                             QStringLiteral("import QtQml 2.15\nimport %1 1.0\nQtObject { property var x: %2 {} }\n")
                                 .arg(QLatin1String(c.import), QLatin1String(c.type)),
                             &errors);
        // Creation must fail, and the refusal text must appear among the component's errors.
        EXPECT_FALSE(object) << c.type;
        EXPECT_TRUE(errors.contains(QLatin1String(c.reason))) << errors.toStdString();
    }
}

} // namespace
