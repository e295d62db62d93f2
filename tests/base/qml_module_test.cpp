// The QML module "orvane.base" in an offscreen engine: registered types,
// singletons per engine, refusal texts, and its JavaScript libraries. Any QML
// warning fails the test.
#include "Base/AutoStart.h"
#include "Base/CrashDump.h"
#include "Base/FileSystem.h"
#include "Base/NetworkReachability.h"
#include "Base/NotifySelectionModel.h"
#include "Base/Platform.h"
#include "Base/Qml/MetaTypeInit.h"
#include "Base/SystemSleep.h"
#include "Base/Transform.h"
#include "support/qt/qt_print.h"

#include <QFile>
#include <QMetaEnum>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Function-local static list of captured message texts. The message handler, the engine warning
// hook in newEngine and TearDown all share it, and a test that expects a message reads and clears
// it itself.
QStringList& messages()
{
    static QStringList list;
    return list;
}

// Installed by SetUp. Debug and info output is dropped, and every warning, critical or fatal text
// is appended, so TearDown can fail the test on any of them.
void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        messages() << text;
}

// Any Qt warning logged during a test, or any QML warning an engine reports, fails that test in
// TearDown. A test that provokes expected messages must check them and clear messages() before it
// ends.
class QtBaseQmlModule : public testing::Test {
protected:
    void SetUp() override
    {
        messages().clear();
        // The list is cleared first so leftovers from an earlier test cannot fail this one. The
        // old handler is kept so TearDown can put it back.
        previous_ = qInstallMessageHandler(recordMessage);
    }
    void TearDown() override
    {
        // The previous handler is back in place before the expectation runs, so gtest's own
        // failure output goes through the normal path. The recorded texts are printed joined by
        // newlines.
        qInstallMessageHandler(previous_);
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }

    static std::unique_ptr<QQmlEngine> newEngine()
    {
        // Each engine resolves the module import from the resource tree under qrc:/base/qml, where
        // BundleCarriesTheModuleFiles finds the qmldir. Engine warnings go into the same list as
        // logged messages, so a QML warning fails the test exactly like a logged one. The
        // connection uses the engine as its context, so it ends when the engine is destroyed.
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/base/qml"));
        QObject::connect(engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
            for (const QQmlError& w : warnings)
                messages() << w.toString();
        });
        return engine;
    }

    // An object made from QML text; null (and the errors in *errors) when
    // the text does not compile or create.
    static std::unique_ptr<QObject> create(QQmlEngine& engine, const QString& qml, QString* errors = nullptr)
    {
        QQmlComponent component(&engine);
        // setData supplies the text itself. The qrc URL only gives the component a base location
        // and a file name for its error messages.
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/test/Probe.qml")));
        // create() is called only for a ready component, so text that fails to compile yields null
        // rather than a half-made object. The caller owns whatever object comes back.
        std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
        if (errors)
            *errors = component.errorString();
        return object;
    }

    // The value of a JavaScript expression in a document that imports the
    // module as "Base", as text.
    static QString evaluate(QQmlEngine& engine, const QString& expression)
    {
        // The expression is wrapped in "" + (...) so JavaScript coerces any value to text; for
        // example, true becomes "true" and 0.5 becomes "0.5". arg substitutes in a single pass, so
        // %1 or %2 written inside the expression itself, as in the formatString cases, survives
        // untouched.
        const QString qml = QStringLiteral("import QtQuick 2.15\nimport orvane.base 1.0 as Base\n"
                                           "QtObject { property string result: \"\" + (%1) }")
                                .arg(expression);
        QString errors;
        const auto object = create(engine, qml, &errors);
        // A compile or creation failure comes back as text in the EXPECT_EQ diff instead of
        // stopping the test, so every other case in the list still runs.
        if (!object)
            return QStringLiteral("<error: %1>").arg(errors);
        return object->property("result").toString();
    }

    using Cases = std::vector<std::pair<const char*, const char*>>;
    // Each expression, in a fresh engine, against its expected text.
    static void expectEvaluations(const Cases& cases)
    {
        // All cases share one engine, so the module's per-engine singletons and JavaScript
        // libraries are created once and reused across the list.
        auto engine = newEngine();
        for (const auto& [expression, expected] : cases)
            EXPECT_EQ(evaluate(*engine, QString::fromUtf8(expression)), QString::fromUtf8(expected)) << expression;
    }

private:
    // Holds the handler that was active before SetUp. Null stands for Qt's default handler.
    QtMessageHandler previous_ = nullptr;
};

// Reads five singletons of the module into properties. Creating this probe in two engines shows
// whether each engine gets its own objects.
constexpr char kSingletonProbe[] =
    "import QtQml 2.15\nimport orvane.base 1.0\n"
    "QtObject { property QtObject transform: Transform; property QtObject version: Version;"
    " property QtObject platform: Platform; property QtObject fileSystem: FileSystem;"
    " property QtObject sandbox: Sandbox }";

} // namespace

TEST_F(QtBaseQmlModule, BundleCarriesTheModuleFiles)
{
    QFile qmldir(QStringLiteral(":/base/qml/orvane/base/qmldir"));
    ASSERT_TRUE(qmldir.open(QIODevice::ReadOnly));
    // The qmldir must match exactly, including the final newline, so adding or renaming a
    // JavaScript library means updating this string too.
    EXPECT_EQ(QString::fromUtf8(qmldir.readAll()),
              "module orvane.base\nGraphics 1.0 graphics.js\nString 1.0 string.js\nDateUtils 1.0 date.js\n");
    for (const char* file : {"graphics.js", "string.js", "date.js"}) {
        QFile js(QStringLiteral(":/base/qml/orvane/base/") + QLatin1String(file));
        ASSERT_TRUE(js.open(QIODevice::ReadOnly)) << file;
        EXPECT_TRUE(js.readLine().startsWith(".pragma library")) << file;
    }
}

TEST_F(QtBaseQmlModule, RegistrationRunsOnce)
{
    // Registration happens once, through a static MetaTypeInit, before any test runs. Building
    // another MetaTypeInit must not register again, which the unchanged type id of Transform
    // shows.
    EXPECT_TRUE(Base::Qml::MetaTypeInit::initialized);
    const int transform = qmlTypeId("orvane.base", 1, 0, "Transform");
    ASSERT_GE(transform, 0);
    Base::Qml::MetaTypeInit again;
    EXPECT_EQ(qmlTypeId("orvane.base", 1, 0, "Transform"), transform);
    // Both types must be found by name in the meta-type system. The name lookup for Location must
    // give the same id as the template lookup.
    EXPECT_NE(QMetaType::type("QQuickImageProvider*"), QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type("Base::FileSystem::Location"), qMetaTypeId<Base::FileSystem::Location>());
}

TEST_F(QtBaseQmlModule, TypesOfTheModule)
{
    // A negative id means the name is not registered under version 1.0.
    const char* types[] = {"AutoStart", "Platform", "Sandbox", "SystemSleep", "Version", "FileSystem",
                           "Transform", "CrashDump", "NetworkReachability", "Action", "NotifyListModel",
                           "NotifySelectionModel", "Screen", "SignalReturnValue"};
    for (const char* type : types)
        EXPECT_GE(qmlTypeId("orvane.base", 1, 0, type), 0) << type;

    auto engine = newEngine();
    // Enum values are read through the type name and Platform is called as a singleton. Screen and
    // SignalReturnValue are instantiated to prove they are creatable.
    const auto probe = create(*engine, QStringLiteral(
        "import QtQml 2.15\nimport orvane.base 1.0\nQtObject {\n"
        " property var modes: [NotifySelectionModel.Select, NotifySelectionModel.ClearAndSelect,"
        " NotifySelectionModel.Toggle, NotifySelectionModel.NoUpdate]\n"
        " property bool x64: Platform.architecture() === Platform.X64\n"
        " property bool mac: Platform.isMac() || Platform.isWindows()\n"
        " property QtObject screen: Screen {}\n"
        " property QtObject signalReturn: SignalReturnValue {}\n}"));
    ASSERT_TRUE(probe);
    const QVariantList modes = probe->property("modes").toList();
    ASSERT_EQ(modes.size(), 4);
    // Each QML enum value must equal the C++ flag value looked up by its key name, so renumbering
    // the C++ enum keeps QML in step.
    const QMetaEnum flags = QMetaEnum::fromType<Base::NotifySelectionModel::NotifySelectionFlags>();
    EXPECT_EQ(modes[0].toInt(), flags.keyToValue("Select"));
    EXPECT_EQ(modes[1].toInt(), flags.keyToValue("ClearAndSelect"));
    EXPECT_EQ(modes[2].toInt(), flags.keyToValue("Toggle"));
    EXPECT_EQ(modes[3].toInt(), flags.keyToValue("NoUpdate"));
    // Compares the QML check against the C++ answer, so the expectation holds on any architecture.
    EXPECT_EQ(probe->property("x64").toBool(), Base::Platform::architecture() == Base::Platform::X64);
    // The probe ORs isMac() with isWindows(), so this expects a run on neither platform.
    EXPECT_FALSE(probe->property("mac").toBool());
    EXPECT_TRUE(qvariant_cast<QObject*>(probe->property("screen")));
    EXPECT_TRUE(qvariant_cast<QObject*>(probe->property("signalReturn")));
}

TEST_F(QtBaseQmlModule, UncreatableTypesSayWhy)
{
    auto engine = newEngine();
    // Each uncreatable type must fail creation with exactly this reason, which turns up inside the
    // component's error string.
    const std::pair<const char*, const char*> refusals[] = {
        {"Action", "Cant'create Base::Action!"},
        {"NotifyListModel", "Cant'create Base::NotifyListModel!"},
        {"NotifySelectionModel", "Cant'create Base::NotifySelectionModel!"},
    };
    for (const auto& [type, reason] : refusals) {
        QString errors;
        const auto object = create(
            *engine, QStringLiteral("import QtQml 2.15\nimport orvane.base 1.0\n%1 {}").arg(QLatin1String(type)),
            &errors);
        EXPECT_FALSE(object) << type;
        EXPECT_TRUE(errors.contains(QLatin1String(reason))) << errors.toStdString();
    }
}

TEST_F(QtBaseQmlModule, NewSingletonsBelongToTheirEngine)
{
    auto first = newEngine();
    auto second = newEngine();
    // a stays non-const because it is reset at the end, before its engine.
    auto a = create(*first, kSingletonProbe);
    const auto b = create(*second, kSingletonProbe);
    ASSERT_TRUE(a && b);
    // A QPointer turns null when its object is deleted, which lets the end of the test see the
    // engine delete the singleton.
    QPointer<QObject> transform = qvariant_cast<QObject*>(a->property("transform"));
    ASSERT_TRUE(transform);
    EXPECT_TRUE(qobject_cast<Base::Transform*>(transform));
    // Two engines must never share the Transform object. The loop below checks the same for the
    // other four singletons.
    EXPECT_NE(transform, qvariant_cast<QObject*>(b->property("transform")));
    for (const char* singleton : {"version", "platform", "fileSystem", "sandbox"}) {
        QObject* mine = qvariant_cast<QObject*>(a->property(singleton));
        EXPECT_NE(mine, nullptr) << singleton;
        EXPECT_NE(mine, qvariant_cast<QObject*>(b->property(singleton))) << singleton;
    }
    // The same engine hands out the same object.
    auto again = create(*first, kSingletonProbe);
    EXPECT_EQ(qvariant_cast<QObject*>(again->property("transform")), transform.data());

    // No parent and JavaScript ownership mean the engine alone decides when the object dies.
    EXPECT_EQ(transform->parent(), nullptr);
    EXPECT_EQ(QQmlEngine::objectOwnership(transform), QQmlEngine::JavaScriptOwnership);
    // Objects made from a component must go before their engine.
    a.reset();
    again.reset();
    first.reset();
    // The singleton stayed alive while a and again existed. It is gone only once its engine is
    // destroyed.
    EXPECT_TRUE(transform.isNull());
}

TEST_F(QtBaseQmlModule, TemplateSingletonsAreSharedAndOutliveEngines)
{
    const char* probe = "import QtQml 2.15\nimport orvane.base 1.0\n"
                        "QtObject { property QtObject autoStart: AutoStart; property QtObject sleep: SystemSleep;"
                        " property QtObject crashDump: CrashDump }";
    auto first = newEngine();
    auto second = newEngine();
    auto a = create(*first, probe);
    auto b = create(*second, probe);
    ASSERT_TRUE(a && b);
    // Qt 5.15 gives a singleton object a context in the first engine that
    // asks for it and says so when a second engine asks too; the object stays
    // usable in both, and loses that context when the first engine goes.
    for (const QString& message : messages())
        EXPECT_EQ(message, "QQmlEngine::setContextForObject(): Object already has a QQmlContext");
    // These context messages were expected and checked above. They are cleared so TearDown does
    // not count them.
    messages().clear();
    // Each engine must hand out the process-wide instance() object itself. Its C++ ownership keeps
    // every engine from deleting it.
    for (const auto& [name, object] : {std::pair<const char*, QObject*>{"autoStart", Base::AutoStart::instance()},
                                       {"sleep", Base::SystemSleep::instance()},
                                       {"crashDump", Base::CrashDump::instance()}}) {
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(qvariant_cast<QObject*>(a->property(name)), object) << name;
        EXPECT_EQ(qvariant_cast<QObject*>(b->property(name)), object) << name;
        EXPECT_EQ(QQmlEngine::objectOwnership(object), QQmlEngine::CppOwnership) << name;
    }
    QPointer<QObject> sleep = Base::SystemSleep::instance();
    QPointer<QObject> crashDump = Base::CrashDump::instance();
    a.reset();
    b.reset();
    first.reset();
    second.reset();
    // Both objects survive the destruction of every engine and probe, and instance() returns the
    // same pointer instead of building a new one.
    EXPECT_FALSE(sleep.isNull());
    EXPECT_FALSE(crashDump.isNull());
    EXPECT_EQ(Base::SystemSleep::instance(), sleep.data());
    // A later engine still reaches the same, live objects.
    auto third = newEngine();
    // The first comparison is true for any readable property, so the && yields
    // AutoStart.available, and its text is compared with the C++ isAvailable().
    EXPECT_EQ(evaluate(*third, "Base.SystemSleep.enabled === Base.SystemSleep.enabled && Base.AutoStart.available"),
              Base::AutoStart::isAvailable() ? "true" : "false");
}

TEST_F(QtBaseQmlModule, TransformFromQml)
{
    // Spot-checks that the Transform and Version invokables are reachable from QML with the
    // results the C++ tests pin down. For example, 65000 ms under H:mm:ss gives 01:05, exactly as
    // in DurationsInClockFormats.
    expectEvaluations({
        {"Base.Transform.timeToString(65000, \"H:mm:ss\")", "01:05"},
        {"Base.Transform.timeToString(91000, \"remain-short\")", "2 m"},
        {"Base.Transform.countToString(1234)", "1.2k"},
        {"Base.Transform.countToString(500, 6)", "0m"},
        {"Base.Transform.countdownToString(65)", "01:05"},
        {"Base.Transform.numberToStringZeroPad(7, 3)", "007"},
        {"Base.Transform.countDigits(0)", "1"},
        {"Base.Transform.containsEmoji(\"\\u2764\\ufe0f\")", "true"},
        {"Base.Transform.usingAmPmFormat", "false"},
        {"Base.Transform.parseDateTime(\"08.01.2024 09:05\").getFullYear()", "2024"},
        {"Base.Version.isLess(\"2.0.1\", \"2.0.10\")", "true"},
    });
}

TEST_F(QtBaseQmlModule, GraphicsLibrary)
{
    // @2x goes before the extension of .png and .gif names only when the ratio is above 1; 1.5
    // also maps to @2x. Only the last path component's extension counts, as the x.png.d case
    // shows, and .PNG in capitals is left alone. Pure red has brightness 0.2126, and red and blue
    // merged at 0.5 give #800080.
    expectEvaluations({
        {"Base.Graphics.deviceDependentResource(\"img/a.png\", 1.0)", "img/a.png"},
        {"Base.Graphics.deviceDependentResource(\"img/a.png\", 2.0)", "img/a@2x.png"},
        {"Base.Graphics.deviceDependentResource(\"img/a.gif\", 1.5)", "img/a@2x.gif"},
        {"Base.Graphics.deviceDependentResource(\"x.png.d/b.gif\", 2.0)", "x.png.d/b@2x.gif"},
        {"Base.Graphics.deviceDependentResource(\"a.PNG\", 2.0)", "a.PNG"},
        {"Base.Graphics.colorBrightness(Qt.rgba(1, 0, 0, 1))", "0.2126"},
        {"Base.Graphics.setAlpha(Qt.rgba(1, 0, 0, 1), 0.5)", "#80ff0000"},
        {"Base.Graphics.mergeColors(Qt.rgba(1, 0, 0, 1), Qt.rgba(0, 0, 1, 1), 0.5)", "#800080"},
        {"Base.Graphics.alphaCompose(1, 1, 1, 10, 20, 30)", "30"},
        {"Base.Graphics.softLight(0.5, 0)", "0.25"},
        {"Base.Graphics.softLight(0.5, 0.5)", "0.5"},
        {"Math.round(Base.Graphics.softLight(0.2, 1) * 1000) / 1000", "0.448"},
        {"Math.round(Base.Graphics.softLight(0.64, 1) * 1000) / 1000", "0.8"},
        {"Base.Graphics.softLightBlend(Qt.rgba(0.5, 0.5, 0.5, 1), Qt.rgba(0.5, 0.5, 0.5, 1))", "#808080"},
        {"Base.Graphics.isDarkColor(\"black\")", "true"},
        {"Base.Graphics.isDarkColor(\"white\")", "false"},
        {"Base.Graphics.isDarkColor(\"transparent\")", "false"},
    });
}

TEST_F(QtBaseQmlModule, StringAndDateLibraries)
{
    // formatString inserts replacement text literally, so "$&$1$$" is not read as a replace
    // pattern. Each placeholder is filled once, so a second %1 stays as it was. isEmail accepts
    // quoted local parts and bracketed address literals. It rejects a domain without a dot,
    // doubled dots, unquoted spaces and trailing content after a newline.
    expectEvaluations({
        {"Base.String.formatString(\"%1 of %2\", [3, 5])", "3 of 5"},
        {"Base.String.formatString(\"cost %1\", [\"$&$1$$\"])", "cost $&$1$$"},
        {"Base.String.formatString(\"%1, %1\", [\"a\"])", "a, %1"},
        {"Base.String.numberWithSpaces(1234567)", "1 234 567"},
        {"Base.String.numberWithSpaces(999)", "999"},
        {"Base.String.numberWithSpaces(-1234)", "-1 234"},
        {"Base.String.numberWithSpaces(123456)", "123 456"},
        {"Base.String.roundCount(99999)", "100000"},
        {"Base.String.roundCount(999)", "999"},
        {"Base.String.countToString(999)", "999"},
        {"Base.String.countToString(1000)", "1k"},
        {"Base.String.countToString(1234, 1000)", "1.2k"},
        {"Base.String.countToString(1234, 5000, true)", "1 234"},
        {"Base.String.countToString(99999)", "100k"},
        {"Base.String.countToString(123456)", "123k"},
        {"Base.String.countToString(2500000)", "2.5m"},
        {"Base.String.countToString(500, 100)", "500"},
        {"/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(Base.String.uuidv4())", "true"},
        {"Base.String.uuidv4() !== Base.String.uuidv4()", "true"},
        {"Base.String.isEmail(\"ann.lee@example.org\")", "true"},
        {"Base.String.isEmail(\"\\\"a b\\\"@example.org\")", "true"},
        {"Base.String.isEmail(\"ann@[192.168.0.1]\")", "true"},
        {"Base.String.isEmail(\"ann@example\")", "false"},
        {"Base.String.isEmail(\"ann..lee@example.org\")", "false"},
        {"Base.String.isEmail(\"ann lee@example.org\")", "false"},
        {"Base.String.isEmail(\"x@example.org\\n<script>\")", "false"},
        {"Base.DateUtils.isValid(new Date(2024, 0, 8))", "true"},
        {"Base.DateUtils.isValid(new Date(\"garbage\"))", "false"},
        {"Base.DateUtils.isValid(null)", "false"},
        {"Base.DateUtils.isValid(undefined)", "false"},
    });
}

TEST_F(QtBaseQmlModule, HighlightTextEscapesHostileCaptions)
{
    // The text always has &, <, >, " and ' replaced by entities. The font tag appears only when
    // the colour is a recognised colour value, such as a three- or six-digit hex, a name or a Qt
    // colour. A quote-bearing string, a five-digit hex or a javascript: string yields the escaped
    // text with no tag.
    expectEvaluations({
        {"Base.String.highlightText(\"Sunset\", \"#ff8800\")", "<font color=\"#ff8800\">Sunset</font>"},
        {"Base.String.highlightText(\"Sunset\", \"red\")", "<font color=\"red\">Sunset</font>"},
        {"Base.String.highlightText(\"Sunset\", Qt.rgba(1, 0, 0, 1))", "<font color=\"#ff0000\">Sunset</font>"},
        {"Base.String.highlightText(\"<img src=x onerror=alert(1)>\", \"red\")",
         "<font color=\"red\">&lt;img src=x onerror=alert(1)&gt;</font>"},
        {"Base.String.highlightText(\"Tom & \\\"Jerry's\\\" <b>\", \"#abc\")",
         "<font color=\"#abc\">Tom &amp; &quot;Jerry&#39;s&quot; &lt;b&gt;</font>"},
        {"Base.String.highlightText(\"x\", \"red\\\" size=\\\"40\")", "x"},
        {"Base.String.highlightText(\"x\", \"#12345\")", "x"},
        {"Base.String.highlightText(\"<a href='evil'>y</a>\", \"javascript:alert(1)\")",
         "&lt;a href=&#39;evil&#39;&gt;y&lt;/a&gt;"},
    });
}

TEST_F(QtBaseQmlModule, EndOfWrappedText)
{
    auto engine = newEngine();
    // findEndOfWrappedText is called on both Text items from onCompleted, after their layout
    // exists. The text is read back afterwards to check the call leaves it unchanged.
    const auto probe = create(*engine, QStringLiteral(
        "import QtQuick 2.15\nimport orvane.base 1.0 as Base\nItem {\n"
        " property point one; property point many; property string restored\n"
        " Text { id: single; text: 'short'; width: 200; wrapMode: Text.WordWrap }\n"
        " Text { id: wrapped; text: 'several words that wrap over lines'; width: 60; wrapMode: Text.WordWrap }\n"
        " Component.onCompleted: {\n"
        "  one = Base.Graphics.findEndOfWrappedText(single)\n"
        "  many = Base.Graphics.findEndOfWrappedText(wrapped)\n"
        "  restored = wrapped.text\n"
        " }\n}"));
    ASSERT_TRUE(probe);
    // The first child found is taken to be the single-line Text.
    const QObject* single = probe->findChildren<QObject*>().value(0);
    ASSERT_TRUE(single);
    // One unwrapped line ends at its implicit width on the first line, y 0.
    EXPECT_EQ(probe->property("one").toPointF(), QPointF(single->property("implicitWidth").toReal(), 0));
    // On the last line, below the first.
    EXPECT_GT(probe->property("many").toPointF().y(), 0);
    EXPECT_EQ(probe->property("restored").toString(), "several words that wrap over lines");
}

TEST_F(QtBaseQmlModule, NetworkReachabilityOnceInitialized)
{
    const char* probe = "import QtQml 2.15\nimport orvane.base 1.0\n"
                        "QtObject { property QtObject reachability: NetworkReachability }";
    // This requires that nothing earlier in the process has initialized NetworkReachability,
    // because the first half expects a null singleton.
    ASSERT_EQ(Base::NetworkReachability::instance(), nullptr) << "runs before anything initializes it";
    auto early = newEngine();
    auto before = create(*early, probe);
    ASSERT_TRUE(before);
    EXPECT_EQ(qvariant_cast<QObject*>(before->property("reachability")), nullptr);
    // Qt says why it hands out null: the start-up initializes the object
    // before any view reads it.
    ASSERT_FALSE(messages().isEmpty());
    for (const QString& message : messages())
        EXPECT_TRUE(message.endsWith("\"NetworkReachability\" is not available because the callback function "
                                     "returns a null pointer.")) << message.toStdString();
    messages().clear();

    // The constructor keeps no reference to the context and never reads it.
    char unusedContext = 0;
    Base::NetworkReachability::initialize(*reinterpret_cast<orvane::http::HttpApplicationContext*>(&unusedContext),
                                          QStringList{});
    Base::NetworkReachability* live = Base::NetworkReachability::instance();
    ASSERT_NE(live, nullptr);
    auto engine = newEngine();
    auto after = create(*engine, probe);
    ASSERT_TRUE(after);
    EXPECT_EQ(qvariant_cast<QObject*>(after->property("reachability")), live);
    // Once initialized, the engine gets the same object with C++ ownership, so destroying the
    // engine leaves instance() unchanged.
    EXPECT_EQ(QQmlEngine::objectOwnership(live), QQmlEngine::CppOwnership);
    after.reset();
    engine.reset();
    EXPECT_EQ(Base::NetworkReachability::instance(), live);
}
