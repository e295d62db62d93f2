// The QML module "orvane.feedback" in offscreen engines: the shared analytics
// service, one Communication object per engine, the news element type. Any
// unexpected QML warning fails the test.
#include "AppUtils/Qml/MetaTypeInit.h"
#include "Feedback/Ad.h"
#include "Feedback/Analytics.h"
#include "Feedback/Communication.h"
#include "Feedback/Message.h"

#include "support/qt/service_fixture.h"
#include "support/qt/qml_probe.h"

#include <QMetaType>
#include <QQmlEngine>
#include <QRegularExpression>

#include <memory>
#include <vector>

using Feedback::Analytics;

namespace {

// Each test makes its engines through newEngine, and the warnings of all of them go into
// messages(). TearDown requires that list to be empty, so a test that expects a warning must check
// it and then clear or filter it out itself.
class FeedbackQmlModule : public framory::test::ServiceTest {
protected:
    void TearDown() override
    {
        // Engines go first, and the objects create() parented to them die with them. Only then is
        // the Analytics service destroyed, so no QML object still refers to it.
        engines_.clear();
        destroy<Analytics>();
        // On failure every collected warning is printed, one per line.
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }

    // The list is static in QmlWarnings and shared by all engines of a test. Clearing or filtering
    // it is how a test accepts the warnings it expected.
    static QStringList& messages() { return framory::test::QmlWarnings::list(); }

    // Each engine sits behind a unique_ptr, so it keeps its address when the vector grows and the
    // returned reference stays valid while later engines are added.
    QQmlEngine& newEngine()
    {
        engines_.push_back(std::make_unique<QQmlEngine>());
        warnings_.watch(*engines_.back());
        return *engines_.back();
    }

    // An object made from QML text, owned by the engine; null (and the
    // errors in *errors) when it does not compile or create.
    static QObject* create(QQmlEngine& engine, const QString& qml, QString* errors = nullptr)
    {
        // release() takes the object out of its unique_ptr. Parenting it to the engine makes the
        // engine's destruction in TearDown delete it, so no test has to free it.
        QObject* object = framory::test::createFromQml(engine, qml, errors).release();
        if (object)
            object->setParent(&engine);
        return object;
    }

    // One QML object reads both singletons: its two properties hold whatever the module hands this
    // engine for Analytics and for Communication.
    static QObject* singletons(QQmlEngine& engine)
    {
        return create(engine, QStringLiteral("import QtQml 2.15\nimport orvane.feedback 1.0\n"
                                             "QtObject { property QtObject analytics: Analytics;"
                                             " property QtObject communication: Communication }"));
    }

private:
    framory::test::QmlWarnings warnings_;
    std::vector<std::unique_ptr<QQmlEngine>> engines_;
};

TEST_F(FeedbackQmlModule, AnalyticsIsNullBeforeTheServiceExists)
{
    QObject* probe = singletons(newEngine());
    ASSERT_NE(probe, nullptr);
    // No Analytics service was initialized, so that singleton resolves to null, while
    // Communication is still made for the engine.
    EXPECT_EQ(probe->property("analytics").value<QObject*>(), nullptr);
    EXPECT_NE(probe->property("communication").value<QObject*>(), nullptr);
    // Qt says so (twice) when a singleton callback hands out null.
    ASSERT_FALSE(messages().isEmpty());
    // Every collected warning must be the null-callback one; the list is then cleared so TearDown
    // passes.
    for (const QString& message : messages())
        EXPECT_TRUE(message.contains(QLatin1String("callback function returns a null pointer"))) << message.toStdString();
    messages().clear();
}

TEST_F(FeedbackQmlModule, EnginesShareTheAnalyticsServiceAndGetTheirOwnCommunication)
{
    // The service has to exist before an engine resolves the singleton, or analytics comes out
    // null as in the previous test.
    Base::SafeSingletonWithArgs<Analytics>::initialize(QSharedPointer<orvane::http::HttpRequestsPool>(), QString(),
                                                       QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("v"),
                                                       Analytics::OrvaneBackend);
    QObject* first = singletons(newEngine());
    QObject* second = singletons(newEngine());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->property("analytics").value<QObject*>(), Analytics::instance());
    EXPECT_EQ(second->property("analytics").value<QObject*>(), Analytics::instance());
    // With CppOwnership the engines' garbage collector does not delete the shared service when an
    // engine drops it.
    EXPECT_EQ(QQmlEngine::objectOwnership(Analytics::instance()), QQmlEngine::CppOwnership);

    auto* communication = first->property("communication").value<QObject*>();
    EXPECT_TRUE(qobject_cast<Feedback::Communication*>(communication));
    // The two engines get different Communication objects, and neither has a QObject parent.
    EXPECT_NE(communication, second->property("communication").value<QObject*>());
    EXPECT_EQ(communication->parent(), nullptr);
    // Qt warns when a later engine takes over a shared singleton's context.
    messages() = messages().filter(QRegularExpression(QStringLiteral("^(?!.*already has a QQmlContext)")));
}

TEST_F(FeedbackQmlModule, QmlSendsEventsWithOrWithoutTheTrailingArguments)
{
    Base::SafeSingletonWithArgs<Analytics>::initialize(QSharedPointer<orvane::http::HttpRequestsPool>(), QString(),
                                                       QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("v"),
                                                       Analytics::OrvaneBackend);
    std::vector<Analytics::Event> events;
    // The observer captures events by reference; it is removed again before events goes out of
    // scope.
    Analytics::setObserver([&events](const Analytics::Event& event) { events.push_back(event); });
    // Component.onCompleted runs inside create(), so both addEvent calls have reached the observer
    // by the time create returns.
    QObject* probe = create(newEngine(), QStringLiteral(
        "import QtQml 2.15\nimport orvane.feedback 1.0\n"
        "QtObject { Component.onCompleted: {"
        " Analytics.addEvent(\"Notification\", \"Show\");"
        " Analytics.addEvent(\"Advertisement\", \"Click\", \"banner7\", 5, {\"slot\": \"main\"}, false); } }"));
    Analytics::setObserver({});
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].category, QStringLiteral("Notification"));
    // The first call passes only category and action: value stays an empty optional and async
    // defaults to true.
    EXPECT_FALSE(events[0].value);
    EXPECT_TRUE(events[0].async);
    EXPECT_EQ(events[1].label, QStringLiteral("banner7"));
    // The second call passes label, value 5, a user-property map and async false; the map's "slot"
    // entry arrives as a QVariant string.
    EXPECT_EQ(events[1].value, boost::optional<int>(5));
    EXPECT_EQ(events[1].userProperties.value(QStringLiteral("slot")), QVariant(QStringLiteral("main")));
    EXPECT_FALSE(events[1].async);
}

TEST_F(FeedbackQmlModule, NewsContentAbstractItemIsAnUncreatableTypeWithItsEnumeration)
{
    QQmlEngine& engine = newEngine();
    QObject* probe = create(engine, QStringLiteral("import QtQml 2.15\nimport orvane.feedback 1.0\n"
                                                   "QtObject { property int button: NewsContentAbstractItem.Button }"));
    ASSERT_NE(probe, nullptr);
    // Button is the enumeration's value 0 as seen from QML.
    EXPECT_EQ(probe->property("button").toInt(), 0);

    QString errors;
    // Instantiating the type directly must fail: create returns null and fills errors.
    EXPECT_EQ(create(engine, QStringLiteral("import QtQml 2.15\nimport orvane.feedback 1.0\nNewsContentAbstractItem {}"),
                     &errors),
              nullptr);
    // The text is matched exactly as the type's uncreatable reason is written.
    EXPECT_TRUE(errors.contains(QLatin1String("Cant'create NewsContentAbstractItem!"))) << errors.toStdString();
}

TEST_F(FeedbackQmlModule, RegistrationRunsOnceAndCoversTheFeedbackValueTypes)
{
    // The flag was set by the registration that ran before any test.
    EXPECT_TRUE(AppUtils::Qml::MetaTypeInit::initialized);
    const int communicationType = QMetaType::type("Feedback::Communication*");
    // A second MetaTypeInit must not register anything again, so the id for Communication* is
    // unchanged.
    AppUtils::Qml::MetaTypeInit again;
    EXPECT_EQ(QMetaType::type("Feedback::Communication*"), communicationType);

    // Each value type must be known by name; QMetaType::type returns UnknownType (0) for an
    // unknown one.
    for (const char* name : {"Feedback::Ad", "Feedback::MessageAction", "Feedback::Message"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    // A queued signal can carry an advertisement with its picture.
    QPixmap banner(4, 3);
    // QVariant::fromValue needs Ad to be a registered meta-type. The 4x3 pixmap's size must come
    // back intact from the variant.
    const QVariant ad = QVariant::fromValue(Feedback::Ad{true, QStringLiteral("id"), {}, {}, banner});
    EXPECT_EQ(ad.value<Feedback::Ad>().banner.size(), QSize(4, 3));
}

// The module's routine registers, in this order, the Communication
// singleton, the proxy type enumeration, the two proxy view-model pointers,
// the Analytics singleton and the news element type. Meta-type ids are
// handed out in the order of registration, so they tell the order.
TEST_F(FeedbackQmlModule, RegistersItsTypesInTheirOrder)
{
    // previous starts at 0, which is UnknownType, so the first name must be registered too. After
    // that each id must be larger than the one before it.
    int previous = 0;
    for (const char* name : {"Feedback::Communication*", "AppUtils::Qml::ProxyViewModel::ProxyType",
                             "AppUtils::Qml::ProxyViewModel*", "AppUtils::Qml::SetupProxyViewModel*",
                             "Feedback::Analytics*", "Feedback::NewsContentAbstractItem*"}) {
        const int id = QMetaType::type(name);
        EXPECT_GT(id, previous) << name;
        previous = id;
    }
}

} // namespace
