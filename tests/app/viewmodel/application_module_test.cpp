// The QML module "orvane.application": enumerations by name, view models that
// QML may not create, the pointer types of the main view model's properties,
// and a registration that happens once.
#include "ViewModel/MetaTypeInit.h"

#include "support/qt/qml_probe.h"

#include <QMetaType>
#include <QQmlEngine>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationModule, EnumerationsResolveByName)
{
    QQmlEngine engine;
    QString errors;
    // On failure the helper returns null and fills errors, which the assert prints.
    const auto probe = framory::test::createFromQml(
        engine,
        "import QtQml 2.15\nimport orvane.application 1.0 as Application\n"
        "QtObject { property int paused: Application.ConvertViewModel.PauseState;"
        " property int muxer: Application.ConvertViewModel.FailedMediaMuxer;"
        " property int failed: Application.PhotoStackViewModel.ErrorState;"
        " property int invalid: Application.PhotoStackViewModel.InvalidUserError;"
        " property int loaded: Application.PhotoLibraryViewModel.DoneState }",
        &errors);
    // The enum values are read through the import's namespace alias; each pair of names lives on a
    // different view model.
    ASSERT_NE(probe, nullptr) << errors.toStdString();
    EXPECT_EQ(probe->property("paused").toInt(), 1);
    EXPECT_EQ(probe->property("muxer").toInt(), 4);
    EXPECT_EQ(probe->property("failed").toInt(), 3);
    EXPECT_EQ(probe->property("invalid").toInt(), 4);
    EXPECT_EQ(probe->property("loaded").toInt(), 1);
}

TEST(ApplicationModule, ViewModelsCannotBeCreatedInQml)
{
    // Each type gets its own engine so one failed creation cannot affect the next.
    for (const char* type : {"MainViewModel", "ConvertViewModel", "SettingsViewModel", "SlideViewModel", "PlayerViewModel",
                             "PhotoViewModel", "PhotoStackViewModel", "PhotoLibraryViewModel"}) {
        QQmlEngine engine;
        QString errors;
        const auto probe = framory::test::createFromQml(
            engine, QString("import orvane.application 1.0\n%1 {}").arg(type), &errors);
        EXPECT_EQ(probe, nullptr) << type;
        // The expected text must match the registered error message exactly, character for
        // character.
        EXPECT_TRUE(errors.contains(QString("Cant'create %1!").arg(type))) << errors.toStdString();
    }
}

TEST(ApplicationModule, PropertyPointerTypesResolve)
{
    // A name that QMetaType does not know gives UnknownType. Each name listed must already be
    // registered before the test runs.
    for (const char* name : {"Music*", "Settings*", "Storyboard*", "Convert*", "ViewModel::Main*",
                             "ViewModel::Convert::State", "ViewModel::Convert::Error",
                             "ViewModel::Settings::Format", "ViewModel::Slide::State",
                             "PhotoStack*", "PhotoLibrary*", "ViewModel::PhotoStack::State",
                             "ViewModel::PhotoStack::Error", "ViewModel::PhotoLibrary::State"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

TEST(ApplicationModule, ASecondRegistrarQueuesNothing)
{
    // qmlTypeId gives -1 for an unregistered type, so the assert requires the module to be
    // registered before the second registrar is made.
    const int before = qmlTypeId("orvane.application", 1, 0, "ConvertViewModel");
    ASSERT_GE(before, 0);
    // A second registrar must leave the static flag set and the type id unchanged, so nothing is
    // registered again.
    MetaTypeInit again;
    EXPECT_TRUE(MetaTypeInit::initialized);
    EXPECT_EQ(qmlTypeId("orvane.application", 1, 0, "ConvertViewModel"), before);
}

} // namespace
