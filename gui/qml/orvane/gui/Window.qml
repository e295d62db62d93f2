// Root of a window view.
import QtQuick 2.15

Rectangle {
    color: systemPalette.window
    width: 320
    height: 240

    SystemPalette { id: systemPalette; colorGroup: SystemPalette.Active }
}
