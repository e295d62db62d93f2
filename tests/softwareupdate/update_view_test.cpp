// The update offer, offscreen: its texts, the release notes with the
// requirement block in the dialog's colours, and the choices it reports.
#include "SoftwareUpdate/UpdateView.h"

#include "update_site.h"

#include "support/qt/qt_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

using SoftwareUpdate::UpdateView;

// 2.1.0.7 requiring system 10.13, with notes; then an older 2.0.5, still
// newer than the installed 2.0.1.1055, with its own.
const std::string kTwoReleases =
    "<item><title>Framory 2.1</title><sparkle:version>2.1.0.7</sparkle:version>"
    "<description><![CDATA[<p>Faster <b>render</b></p>]]></description>"
    "<enclosure url=\"https://u/2.1.zip\" md5=\"m\" sparkle:minimumSystemVersion=\"10.13\"/></item>"
    "<item><sparkle:version>2.0.5</sparkle:version><description>&lt;p&gt;Older fixes&lt;/p&gt;</description>"
    "<enclosure url=\"https://u/2.0.5.zip\" md5=\"m\"/></item>";
// No archive, so installed by hand from its page; no requirement.
const std::string kManual = "<item><sparkle:version>2.2</sparkle:version><link>https://framory.test/get</link>"
                            "<description></description><enclosure sparkle:os=\"linux-64\"/></item>";

// Finds a child by object name at any depth. When none is found, the test fails and null is
// returned.
template <typename T>
T* child(const QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString text(const UpdateView& view, const char* label)
{
    return child<QLabel>(view, label)->text();
}

QTextEdit* notes(const UpdateView& view)
{
    return child<QTextEdit>(view, "releaseNotes");
}

// The background colours of the notes' top-level tables, in order.
QStringList tableColours(const UpdateView& view)
{
    // Only direct child frames of the root are looked at, so a table nested inside a note is not
    // listed. A table with no background brush is named "none".
    QStringList colours;
    for (QTextFrame* frame : notes(view)->document()->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            colours << (table->format().hasProperty(QTextFormat::BackgroundBrush)
                            ? table->format().background().color().name()
                            : QStringLiteral("none"));
    return colours;
}

TEST(UpdateView, NamesBothVersionsAndListsTheNotesWithTheRequirementFirst)
{
    const UpdateView view(QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"),
                          framory::test::offeredPatch(kTwoReleases));
    EXPECT_EQ(view.windowTitle(), "Software Update");
    EXPECT_EQ(view.minimumWidth(), 620);
    EXPECT_EQ(view.maximumWidth(), 620);
    EXPECT_EQ(text(view, "titleLabel"), "A new version of Framory is available!");
    EXPECT_EQ(text(view, "descriptionLabel"),
              QString::fromUtf8("Framory 2.1 is now available\u2014you have 2.0.1. Would you like to download it now?"));
    EXPECT_EQ(text(view, "releaseNotesLabel"), "Release Notes:");
    // The text is split on newlines with empty parts dropped. The requirement comes first, then
    // the newer release's notes before the older one's. The CDATA HTML and the escaped HTML both
    // end up as plain text.
    EXPECT_EQ(notes(view)->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"Requires macOS 10.13 or higher", "Faster render", "Older fixes"}));
    EXPECT_TRUE(notes(view)->isReadOnly());
    EXPECT_EQ(notes(view)->document()->documentMargin(), 0);
    EXPECT_EQ(child<QPushButton>(view, "actionButton")->text(), "Install Update");
    // A release that carries an archive shows the auto-update box.
    EXPECT_FALSE(view.autoUpdateBox()->isHidden());

    const QFont base = QApplication::font();
    EXPECT_TRUE(child<QLabel>(view, "titleLabel")->font().bold());
    // The description font is 90 % of the application font, truncated to whole points; a 10-point
    // base gives 9.
    EXPECT_EQ(child<QLabel>(view, "descriptionLabel")->font().pointSize(), int(base.pointSizeF() * 0.9));
    EXPECT_TRUE(child<QLabel>(view, "releaseNotesLabel")->font().bold());
}

TEST(UpdateView, RequirementBlockTakesDarkColoursUnderADarkWindowColour)
{
    // The dark colours switch in between HSL lightness 100 and 99. A grey of lightness 100 still
    // gets #fffbf1, while one of 99 gets #00040e.
    const struct {
        QColor window;
        QStringList tables; // requirement, rule, gap, then each note's gap
    } cases[] = {
        {QColor(240, 240, 240), {"#fffbf1", "#fff0d4", "none", "none", "none"}},
        {QColor::fromHsl(0, 0, 100), {"#fffbf1", "#fff0d4", "none", "none", "none"}},
        {QColor::fromHsl(0, 0, 99), {"#00040e", "#000f2b", "none", "none", "none"}},
        {QColor(30, 30, 30), {"#00040e", "#000f2b", "none", "none", "none"}},
    };
    // The application palette is changed before each view is built and is restored afterwards, so
    // later tests see the original.
    const QPalette original = QApplication::palette();
    for (const auto& c : cases) {
        QPalette palette = original;
        palette.setColor(QPalette::Window, c.window);
        QApplication::setPalette(palette);
        // Each case builds a new view, because the colours are taken when the view is made.
        const UpdateView view(QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"),
                              framory::test::offeredPatch(kTwoReleases));
        EXPECT_EQ(tableColours(view), c.tables) << c.window.name().toStdString();
    }
    QApplication::setPalette(original);
}

TEST(UpdateView, WithoutRequirementOrNotesTheNotesAreEmpty)
{
    const UpdateView view(QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"),
                          framory::test::offeredPatch(kManual));
    EXPECT_TRUE(notes(view)->toPlainText().trimmed().isEmpty());
    // With no requirement and empty notes, one table still remains, with no background.
    EXPECT_EQ(tableColours(view), QStringList{"none"});
}

TEST(UpdateView, ButtonsReportTheChoiceAndAManualReleaseItsAddress)
{
    UpdateView automatic(QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"),
                         framory::test::offeredPatch(kTwoReleases));
    // The buttons are clicked one after another on the same view, so each spy must count exactly
    // one click.
    QSignalSpy skips(&automatic, &UpdateView::skipSelected);
    QSignalSpy laters(&automatic, &UpdateView::laterSelected);
    QSignalSpy installs(&automatic, &UpdateView::installSelected);
    child<QPushButton>(automatic, "skipButton")->click();
    child<QPushButton>(automatic, "laterButton")->click();
    child<QPushButton>(automatic, "actionButton")->click();
    EXPECT_EQ(skips.count(), 1);
    EXPECT_EQ(laters.count(), 1);
    ASSERT_EQ(installs.count(), 1);
    // The release with an archive reports false and a null address.
    EXPECT_EQ(installs.front(), (QVariantList{false, QString()}));

    UpdateView manual(QStringLiteral("Framory"), QStringLiteral("2.0.1.1055"), framory::test::offeredPatch(kManual));
    QSignalSpy manualInstalls(&manual, &UpdateView::installSelected);
    QPushButton* action = child<QPushButton>(manual, "actionButton");
    EXPECT_EQ(action->text(), "Download Update");
    // A release without an archive reports true and its item's link, taken from the appcast's
    // <link>.
    EXPECT_TRUE(action->isDefault());
    action->click();
    ASSERT_EQ(manualInstalls.count(), 1);
    EXPECT_EQ(manualInstalls.front(), (QVariantList{true, QStringLiteral("https://framory.test/get")}));
}

} // namespace
