// AppUtils::Qml::SettingsViewModel: the beta switch is stored only on a
// change, and every restore re-reads it into the updater, base level first.
#include "AppUtils/Qml/SettingsViewModel.h"
#include "SoftwareUpdate/Manager.h"
#include "orvane/http/http_context.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The QSettings key for the beta switch. The tests seed and read it directly, bypassing the view
// model.
constexpr char betaKey[] = "Settings/betaAccessEnabled";

// SetUp points user-scope native settings at the temporary directory and clears them, so each test
// starts with no stored key. The member fields, the manager included, are built before SetUp runs.
class SettingsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("FramoryTests"));
        QCoreApplication::setApplicationName(QStringLiteral("SettingsViewModel"));
        // setPath must run before QSettings() is constructed on the next line, so that clear()
        // empties the temporary store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
        QSettings().clear();
    }

    framory::test::TempDir dir;
    orvane::http::HttpApplicationContext context;
    QSharedPointer<SoftwareUpdate::Manager> manager = QSharedPointer<SoftwareUpdate::Manager>::create(
        QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"), QString(), context,
        QSharedPointer<orvane::http::HttpRequestsPool>());
};

// A derived level whose restorer notes what the base level had restored.
class ProductSettings : public AppUtils::Qml::SettingsViewModel {
public:
    // restore() is called here, once the derived object exists, so the virtual cascadeRestore
    // resolves to this class's override.
    explicit ProductSettings(const QSharedPointer<SoftwareUpdate::Manager>& manager) : SettingsViewModel(manager)
    {
        restore();
    }
    // Holds one entry per restore: the flag value the base level had just loaded.
    QList<bool> betaSeenByDerivedLevel;

protected:
    // The base Restorer constructor runs before this body, so betaAccessEnabled() already holds
    // the value the base level restored.
    struct Restorer : SettingsViewModel::Restorer {
        Restorer(QSettings& settings, ProductSettings& viewModel) : SettingsViewModel::Restorer(settings, viewModel)
        {
            viewModel.betaSeenByDerivedLevel << viewModel.betaAccessEnabled();
        }
    };
    std::unique_ptr<SettingsViewModel::Restorer> cascadeRestore(QSettings& settings) override
    {
        return std::make_unique<Restorer>(settings, *this);
    }
};

// With no stored key the flag starts false. Setting false again emits nothing and writes nothing,
// while setting true emits once, reaches the manager and is stored as a bool.
TEST_F(SettingsFixture, BetaFlagIsWrittenOnlyOnChange)
{
    ProductSettings viewModel(manager);
    QSignalSpy changed(&viewModel, &AppUtils::Qml::SettingsViewModel::betaAccessEnabledChanged);

    viewModel.setBetaAccessEnabled(false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QSettings().contains(QLatin1String(betaKey)));

    viewModel.setBetaAccessEnabled(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(manager->isBetaAccessEnabled());
    EXPECT_EQ(QSettings().value(QLatin1String(betaKey)), QVariant(true));
}

// The flag is seeded as the string "true" and read back as true. The manager is then flipped to
// false, and the explicit restore() puts it back to true without emitting anything. betaSeen holds
// two entries: one from the constructor's restore and one from the explicit call.
TEST_F(SettingsFixture, EveryRestoreReappliesStoredFlagBaseLevelFirst)
{
    QSettings().setValue(QLatin1String(betaKey), QStringLiteral("true"));
    ProductSettings viewModel(manager);
    EXPECT_TRUE(viewModel.betaAccessEnabled());

    manager->setBetaAccessEnabled(false);
    QSignalSpy changed(&viewModel, &AppUtils::Qml::SettingsViewModel::betaAccessEnabledChanged);
    viewModel.restore();
    EXPECT_TRUE(manager->isBetaAccessEnabled());
    EXPECT_EQ(changed.count(), 0);   // the restorer does not announce
    EXPECT_EQ(viewModel.betaSeenByDerivedLevel, (QList<bool>{true, true}));
}

// With no stored key, the constructor's restore sets the manager to false even though it was true.
TEST_F(SettingsFixture, AbsentFlagRestoresFalse)
{
    manager->setBetaAccessEnabled(true);
    ProductSettings viewModel(manager);
    EXPECT_FALSE(manager->isBetaAccessEnabled());
}

} // namespace
