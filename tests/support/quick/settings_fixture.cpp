/*
 * Builds a settings view model for the QML tests over a fresh slideshow document and an update
 * manager, and hands it out as a plain QObject. Parts holds the HTTP context, the manager and the
 * view model, so all three live exactly as long as the fixture.
 */
#include "settings_fixture.h"

#include "SoftwareUpdate/Manager.h"
#include "ViewModel/Settings.h"
#include "orvane/http/http_context.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_create.h"

#include <QSettings>
#include <QSharedPointer>

namespace framory::test {

// Members are destroyed in reverse order: the view model goes first, then the manager, then the
// context the manager was given.
struct SettingsFixture::Parts {
    orvane::http::HttpApplicationContext context;
    QSharedPointer<SoftwareUpdate::Manager> manager;
    std::unique_ptr<ViewModel::Settings> settings;
};

SettingsFixture::SettingsFixture(QObject* parent)
    : QObject(parent)
    , parts_(std::make_unique<Parts>())
{
    // Clearing the default store before anything reads it means each fixture starts with no saved
    // choices.
    QSettings().clear();
    parts_->manager = QSharedPointer<SoftwareUpdate::Manager>::create(
        QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"), QString(), parts_->context,
        QSharedPointer<orvane::http::HttpRequestsPool>());
    parts_->settings = std::make_unique<ViewModel::Settings>(
        orvane::media::slideshow2::slideshow_create::create(orvane::media_settings::create()), parts_->manager);
}

SettingsFixture::~SettingsFixture() = default;

QObject* SettingsFixture::viewModel() const
{
    return parts_->settings.get();
}

} // namespace framory::test
