// Shown over the storyboard grid while it has no slides.
import QtQuick 2.15
import orvane.gui 1.1 as Gui
import orvane.gui.marlo 1.0 as Marlo

Item {
    id: root

    signal addSlideRequested()

    Column {
        anchors.centerIn: parent

        Text {
            objectName: "placeholderText"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.RichText
            color: Gui.Theme.palette.textSecondaryColor
            font.pixelSize: Gui.Theme.textMetrics.h2PixelSize
            lineHeightMode: Text.FixedHeight
            lineHeight: Gui.Theme.textMetrics.h0LineHeight
            text: qsTr("Click %1Add Photos%2 or%3Drop Photo Files Here")
                      .arg("<b>").arg("</b>")
                      .arg("<br/><span style=\"font-size:%1px; color:%2\">"
                           .arg(Gui.Theme.textMetrics.h0PixelSize).arg(Gui.Theme.palette.textColor))
                  + "</span>"
        }
        Item { width: 1; height: 55 }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.horizontalCenterOffset: 11
            source: Gui.Theme.palette.darkTheme ? "qrc:/image/add-photo-placeholder-dark.png"
                                                : "qrc:/image/add-photo-placeholder.png"
        }
        Item { width: 1; height: 40 }
        Marlo.PrimaryButton {
            objectName: "placeholderAddButton"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 40
            text: qsTr("Add Photos")
            iconSource: "qrc:/image/plus.png"
            onClicked: root.addSlideRequested()
        }
    }
}
