// Base of tooltips; a derived style supplies the animations and the look.
import QtQuick 2.15

Item {
    id: root

    property string text
    property Animation animationShow
    property Animation keepVisibleAnimationShow
    property Animation animationHide
    property int alignment: Qt.AlignHCenter
    property int valignment: Qt.AlignBottom
    property real offset: 13
    property real maxLineWidth: 320

    signal showTooltipRequested(string text, var item, int alignment, int valignment,
                                bool keepVisible, int textAlignment)

    function showTooltip(text, item, alignment, valignment, keepVisible, textAlignment) {
        showTooltipRequested(text, item, alignment === undefined ? Qt.AlignHCenter : alignment,
                             valignment === undefined ? Qt.AlignBottom : valignment,
                             !!keepVisible, textAlignment === undefined ? Text.AlignHCenter : textAlignment)
    }

    function hideTooltip() {
        if (animationShow && animationShow.running)
            animationShow.stop()
        if (keepVisibleAnimationShow && keepVisibleAnimationShow.running)
            keepVisibleAnimationShow.stop()
        if (animationHide)
            animationHide.restart()
    }

    opacity: 0
    visible: opacity > 0
}
