// Date entry "dd.mm.yyyy": while typing at the end it adds leading zeros,
// the dots and the century.
import QtQuick 2.15
import orvane.base 1.0 as Base

TextField {
    id: root

    readonly property var date: Base.Transform.parseDateTime(text, "dd.MM.yyyy")
    readonly property bool valid: !isNaN(date.getTime())
    property int __previousLength: 0

    function completed(typed) {
        var t = typed
        // A dot typed where one was added, or after the added century, is
        // taken as the user's own: "12" "." stays "12.", "12.03.20" "."
        // leaves the year to be typed whole.
        if (/^\d\d\.\.$/.test(t) || /^\d\d\.\d\d\.\.$/.test(t))
            return t.slice(0, -1)
        if (/^\d\d\.\d\d\.20\.$/.test(t))
            return t.slice(0, 6)
        if (/^[4-9]$/.test(t))
            t = "0" + t + "."
        else if (/^\d\d$/.test(t))
            t = t + "."
        else if (/^\d\d\.[2-9]$/.test(t))
            t = t.slice(0, 3) + "0" + t.charAt(3)
        if (/^\d\d\.\d\d$/.test(t))
            t = t + ".20"
        return t
    }

    maximumLength: 10
    placeholderText: "dd.mm.yyyy"
    rightPadding: 44

    onTextChanged: {
        var grew = text.length > __previousLength
        __previousLength = text.length
        if (!grew || cursorPosition !== text.length)
            return
        var next = completed(text)
        if (next !== text) {
            text = next
            cursorPosition = text.length
        }
    }

    Image {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/image/calendar.png"
    }
}
