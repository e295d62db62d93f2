#pragma once
// Test bed of the window host: settings in a temporary folder, the host's
// shared state reset, views written as QML files into that folder, every
// window deleted afterwards, and any Qt warning (QML errors included) failing
// the test unless the test said it expects it.
#include "support/qt/qt_print.h"
#include "support/temp_dir.h"

#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace framory::test {

class HostTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `qml` as <name>.qml into the temporary folder; returns its URL.
    QString writeView(const QString& name, const QString& qml) const;
    // The settings file every QSettings of the test uses.
    QString settingsFile() const;

    // Accept Qt warnings containing `text` from now on.
    void expectWarning(const QString& text);
    // Warnings seen so far (expected ones included).
    QStringList warnings() const;

    // The windows the host opened that still exist (QQuickViews only).
    static QList<QQuickView*> views();
    static QQuickView* onlyView();
    // Runs the deletions that the event loop would run next.
    static void flushDeletions();

    TempDir dir_;
};

// Processes events until `done` answers true or `deadline` passed; returns
// the last answer.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Whether `action` asked the application to quit: it runs inside the
// application's event loop, which is left afterwards either way.
bool quitRequestedBy(const std::function<void()>& action);

// An image provider that answers 4x4 red pixmaps and records the ids asked for.
class RecordingImageProvider : public QQuickImageProvider {
public:
    RecordingImageProvider();
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
    QStringList ids;
};

// A view model with one image provider and one provider property holding none.
class FakeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickImageProvider* photoProvider READ photoProvider CONSTANT)
    Q_PROPERTY(QQuickImageProvider* missingProvider READ missingProvider CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    QQuickImageProvider* photoProvider() { return &provider; }
    QQuickImageProvider* missingProvider() const { return nullptr; }
    QString name() const { return QStringLiteral("fake model"); }

    RecordingImageProvider provider;
};

} // namespace framory::test
