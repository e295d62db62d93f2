// The update dialogs on a real X server (Xvfb, see CMakeLists.txt): each
// offer and progress state and the controller's failure box, grabbed from
// the screen into FRAMORY_SCREENSHOT_DIR for a person to look at. The plain
// offscreen entry leaves these cases out.
#include "SoftwareUpdate/DownloadView.h"
#include "SoftwareUpdate/ManagerController.h"
#include "SoftwareUpdate/UpdateView.h"

#include "update_site.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using SoftwareUpdate::DownloadView;
using SoftwareUpdate::UpdateView;

namespace {

// Two items with HTML notes in CDATA; only the first enclosure carries a minimum system version.
const std::string kWithRequirement =
    "<item><sparkle:version>2.1.0.7</sparkle:version>"
    "<description><![CDATA[<h3>What's new</h3><ul><li>Pan and zoom aims at every face</li>"
    "<li>Music fades out with the last photo</li></ul>]]></description>"
    "<enclosure url=\"https://u/2.1.zip\" md5=\"m\" sparkle:minimumSystemVersion=\"10.13\"/></item>"
    "<item><sparkle:version>2.0.9</sparkle:version>"
    "<description><![CDATA[<p>Faster preview of long shows.</p>]]></description>"
    "<enclosure url=\"https://u/2.0.9.zip\" md5=\"m\"/></item>";
// A linux-64 enclosure with no URL but an item link, so the offer is one to install by hand.
const std::string kByHand = "<item><sparkle:version>2.2</sparkle:version><link>https://framory.test/get</link>"
                            "<description><![CDATA[<p>Install this release from our site.</p>]]></description>"
                            "<enclosure sparkle:os=\"linux-64\"/></item>";

// Dark colours, applied together with the Fusion style for the dark screenshot.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return palette;
}

// The screen around `area`, saved as <name>.png; fails when the area shows
// (almost) one colour, i.e. nothing was drawn there.
void grab(const QString& name, const QRect& area)
{
    // 12 pixels of margin on each side so the window frame's edges are in the picture.
    const QRect around = area.adjusted(-12, -12, 12, 12);
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                             .toImage();
    QSet<QRgb> colours;
    // Every third pixel each way is enough to tell a drawn dialog from a blank area.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    // More than 8 distinct colours counts as something drawn.
    EXPECT_GT(colours.size(), 8) << name.toStdString();
    const QString folder = qEnvironmentVariable("FRAMORY_SCREENSHOT_DIR");
    // The folder comes only from FRAMORY_SCREENSHOT_DIR; an unset variable fails the test instead
    // of saving elsewhere.
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

void showAndGrab(const QString& name, QWidget& dialog)
{
    // At 40,40 the 12-pixel margin stays on the screen.
    dialog.move(40, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Being exposed does not mean painted; the pause gives the dialog time to draw before the
    // grab.
    QTest::qWait(200);
    grab(name, dialog.frameGeometry());
    // Hidden before the next dialog is shown at the same place.
    dialog.hide();
}

class UpdateDialogsOnScreen : public testing::Test {
protected:
    // Screen grabs need a real X server, so any other Qt platform fails at setup.
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")); }
};

TEST_F(UpdateDialogsOnScreen, Offers)
{
    // A fresh dialog for each screenshot; the unique_ptr temporary is destroyed at the end of the
    // statement that shows it.
    const auto offer = [](const std::string& items) {
        return std::make_unique<UpdateView>(QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"),
                                            framory::test::offeredPatch(items));
    };
    showAndGrab(QStringLiteral("offer-light-requirement"), *offer(kWithRequirement));
    showAndGrab(QStringLiteral("offer-manual"), *offer(kByHand));

    const QString style = QApplication::style()->objectName();
    const QPalette palette = QApplication::palette();
    // Style and palette are application-wide, so they are saved first and restored after the dark
    // grab, leaving later tests unaffected.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(darkPalette());
    showAndGrab(QStringLiteral("offer-dark-requirement"), *offer(kWithRequirement));
    QApplication::setStyle(style);
    QApplication::setPalette(palette);
}

TEST_F(UpdateDialogsOnScreen, ProgressStates)
{
    const struct {
        const char* name;
        std::function<void(DownloadView&)> apply;
    } states[] = {
        {"progress-checking", [](DownloadView& v) { v.processCheckStarted(); }},
        {"progress-downloading", [](DownloadView& v) { v.processDownloadProgress(3300000, 12600000); }},
        {"progress-ready", [](DownloadView& v) { v.processExtractCompleted(); }},
        {"progress-installing", [](DownloadView& v) { v.processInstallStarted(); }},
    };
    for (const auto& state : states) {
        // A new view per state, so nothing carries over into the next screenshot.
        DownloadView view(true);
        state.apply(view);
        showAndGrab(QString::fromLatin1(state.name), view);
    }
}

TEST_F(UpdateDialogsOnScreen, FailureBox)
{
    // Called first; the manager below is built from its context and pool.
    framory::test::env();
    // Starts from empty application settings.
    QSettings().clear();
    auto manager = QSharedPointer<SoftwareUpdate::Manager>::create(
        QStringLiteral("framory"), QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"), QString(),
        framory::test::env().context, framory::test::env().pool);
    SoftwareUpdate::ManagerController controller(manager, QStringLiteral("https://framory.test/site"),
                                                 QStringLiteral("mailto:help@framory.test"));
    bool seen = false;
    QTimer poll;
    // Polled every 20 ms: the box is found as the active modal widget once its window is exposed,
    // grabbed only once thanks to seen, then dismissed through its Close button.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        seen = true;
        QTest::qWait(200);
        grab(QStringLiteral("failure-box"), box->frameGeometry());
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Close"))
                button->click();
    });
    poll.start(20);
    // The controller is expected to answer this signal with the failure box.
    emit manager->updateFailed(SoftwareUpdate::Manager::NetworkError, QStringLiteral("Host not found"));
    // Passes once the box was grabbed and no modal widget remains, waiting at most 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 30000));
}

} // namespace
