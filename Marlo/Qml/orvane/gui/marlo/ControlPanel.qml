// The control panel: preferences, the control buttons, news and notifications;
// choosing news shows its stories on a second page.
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import orvane.feedback 1.0 as Feedback
import orvane.gui 1.0 as Gui
import orvane.notification 1.0 as Notification

ModalWindow {
    id: root

    required property var viewModel
    property Component notificationDelegate: null
    property int notificationsCount: fullList.count
    property alias buttons: buttonGrid.data
    property real minHeight: 602
    readonly property bool storiesViewOpened: stack.depth > 1
    readonly property var newsCenter: viewModel && viewModel.newsCenter ? viewModel.newsCenter : null

    signal preferencesRequested()

    function closeStoriesView() {
        if (stack.depth > 1)
            stack.pop(null)
        newsList.currentStoryIndex = -1
    }
    function __openStories(slides) {
        if (stack.depth > 1)
            stack.currentItem.slidesModel = slides
        else
            stack.push(storiesPage, { slidesModel: slides })
    }

    title: storiesViewOpened ? qsTr("Back") : qsTr("Control Panel")
    backButtonVisible: storiesViewOpened
    headerAction: storiesViewOpened ? backAction : null
    onBackRequested: closeStoriesView()
    closable: false
    implicitWidth: 372
    implicitHeight: Math.max(minHeight, 0)
    backgroundColor: Gui.Theme.palette.darkTheme ? Gui.Theme.palette.darkGrayBaseColor : Gui.Theme.palette.lightPrimaryColor
    backgroundOpacity: 0.7
    shadowEnabled: false

    onActiveFocusChanged: if (!activeFocus && storiesViewOpened) closeTimer.restart()
    Timer { id: closeTimer; interval: 300; onTriggered: if (!root.activeFocus) root.closeStoriesView() }
    QQC2.Action { id: backAction; onTriggered: root.closeStoriesView() }

    QQC2.StackView {
        id: stack
        anchors.fill: parent
        clip: true
        initialItem: Flickable {
            contentHeight: page.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Column {
                id: page
                width: parent.width
                spacing: 16
                leftPadding: 24
                rightPadding: 24

                SecondaryButton {
                    objectName: "preferencesButton"
                    width: parent.width - 48
                    text: qsTr("Preferences")
                    iconSource: "qrc:/image/preferences.png"
                    iconAlignment: Qt.AlignRight
                    onClicked: root.preferencesRequested()
                }
                Grid {
                    id: buttonGrid
                    columns: 2
                    spacing: 8
                }
                Column {
                    width: parent.width - 48
                    visible: newsList.count > 0
                    spacing: 8
                    Item {
                        width: parent.width
                        height: 24
                        Label { text: qsTr("News"); font.weight: Font.DemiBold }
                        Row {
                            anchors.right: parent.right
                            IconButton { iconSource: "qrc:/image/normal-left-arrow.png"; onClicked: newsList.prevPage() }
                            IconButton { iconSource: "qrc:/image/normal-right-arrow.png"; onClicked: newsList.nextPage() }
                        }
                    }
                    NewsList {
                        id: newsList
                        width: parent.width
                        viewModel: root.newsCenter
                        onShowSlidesRequested: root.__openStories(slides)
                        onOutOfStories: root.closeStoriesView()
                    }
                }
                Item {
                    width: parent.width - 48
                    height: 24
                    Row {
                        spacing: 8
                        Label { text: qsTr("Notifications"); font.weight: Font.DemiBold }
                        NumberBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            number: root.notificationsCount
                            visible: root.notificationsCount > 0
                            textColor: Gui.Theme.palette.controlPanelBadgeTextColor
                        }
                    }
                    LinkButton {
                        anchors.right: parent.right
                        visible: root.notificationsCount > 0
                        text: qsTr("Clear all")
                        onClicked: Notification.Center.clearNotifications()
                    }
                }
                Column {
                    objectName: "notificationsPlaceholder"
                    width: parent.width - 48
                    visible: root.notificationsCount === 0
                    spacing: 8
                    Image { anchors.horizontalCenter: parent.horizontalCenter
                            source: "qrc:/image/notifications-placeholder.png" }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("No new notifications")
                        color: Gui.Theme.palette.textSecondaryColor
                    }
                }
                Notification.FullList {
                    id: fullList
                    width: parent.width - 48
                    height: implicitHeight
                    defaultNotificationWidth: width
                    visible: root.notificationsCount > 0
                    delegate: root.notificationDelegate
                }
            }
        }
    }

    Component {
        id: storiesPage
        NewsStoriesView {
            isPreviousStoryAvailable: newsList.currentStoryIndex > 0
            isNextStoryAvailable: newsList.currentStoryIndex + 1 < newsList.count
            onNextStoriesRequested: newsList.showNextStories()
            onPrevStoriesRequested: newsList.showPrevStories()
        }
    }
}
