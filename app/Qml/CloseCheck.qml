import QtQuick 2.15
import orvane.gui 1.1 as Gui
import orvane.gui.marlo.singletones 1.0
import orvane.application 1.0

// The main window's close check: while a render runs or is paused, closing
// asks first; once the user confirmed quitting, it never asks again.
QtObject {
    id: root

    property var convertViewModel: null
    property bool quitConfirmed: false
    readonly property bool rendering: !!convertViewModel
                                      && (convertViewModel.state === ConvertViewModel.ConvertState
                                          || convertViewModel.state === ConvertViewModel.PauseState)

    // The user chose "Quit": the window host quits the application.
    signal quitRequested()

    // True when the window may close now; otherwise the question is open.
    function canClose() {
        if (!rendering || quitConfirmed)
            return true
        MessageDialog.title = qsTr("Are you sure that you want to quit?")
        MessageDialog.text = qsTr("Slideshow saving is still in progress.")
        MessageDialog.iconType = MessageDialog.QuestionIcon
        MessageDialog.buttons = [
            { text: qsTr("Quit"), role: Gui.MessageDialog.AcceptButton,
              callback: function() { root.quitConfirmed = true; root.quitRequested() } },
            { text: qsTr("Cancel"), role: Gui.MessageDialog.RejectButton }
        ]
        MessageDialog.openDialog()
        return false
    }
}
