// SoftwareUpdate::OvMessageBox: a QMessageBox centred on the active window.
#include "SoftwareUpdate/OvMessageBox.h"

#include "DialogPicture.h"

#include "Gui/Window.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace SoftwareUpdate {
namespace {

// Keeps short texts from making a narrow box.
constexpr int kMinimumWidth = 320;

} // namespace

// The box is modal and parented to the active window. The return value is the clicked button's
// index: with an action text, 0 means the action and 1 means Close; otherwise 0 means OK. indexOf
// gives -1 if the clicked button is not in the list.
int OvMessageBox::showMessage(const QString& text, const QString& informativeText, const QString& actionText)
{
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("QCoreApplication", "Software Update"), text,
                    QMessageBox::NoButton, QApplication::activeWindow(),
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setInformativeText(informativeText);
    const QPixmap picture = DialogPicture::messageBoxIcon();
    if (!picture.isNull())
        box.setIconPixmap(picture);

    QList<QAbstractButton*> buttons;
    if (!actionText.isEmpty()) {
        buttons << box.addButton(actionText, QMessageBox::AcceptRole)
                << box.addButton(QCoreApplication::translate("QCoreApplication", "Close"), QMessageBox::RejectRole);
    } else {
        buttons << box.addButton(QCoreApplication::translate("QCoreApplication", "OK"), QMessageBox::AcceptRole);
    }
    // The first button is the default and the last is the escape button. With only OK, both roles
    // fall on the same button.
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(buttons.last());

    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A spacer in a new bottom row spans every column, so the box is at least 320 wide. If the
        // layout is not a grid, no minimum is applied.
        grid->addItem(new QSpacerItem(kMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    Gui::Window::centerInActiveWindow(&box, true);
    // exec runs a local event loop until the box closes.
    box.exec();
    return buttons.indexOf(box.clickedButton());
}

} // namespace SoftwareUpdate
