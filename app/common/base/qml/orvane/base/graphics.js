.pragma library

// "icon.png" -> "icon@2x.png" on a high-density screen. Only a final ".png"
// or ".gif" changes, so a folder named "x.png.d" stays as it is.
function deviceDependentResource(resource, devicePixelRatio) {
    if (devicePixelRatio > 1.0)
        return String(resource).replace(/\.png$/, "@2x.png").replace(/\.gif$/, "@2x.gif");
    return resource;
}

function colorBrightness(c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

function setAlpha(color, alpha) {
    return Qt.rgba(color.r, color.g, color.b, alpha);
}

function alphaCompose(backdropAlpha, sourceAlpha, compositeAlpha, backdropColor, sourceColor, compositeColor) {
    return (1 - sourceAlpha / compositeAlpha) * backdropColor
            + (sourceAlpha / compositeAlpha)
            * Math.round((1 - backdropAlpha) * sourceColor + backdropAlpha * compositeColor);
}

// The soft-light blend of one channel, both in 0..1.
function softLight(backdrop, source) {
    if (source <= 0.5)
        return backdrop - (1 - 2 * source) * backdrop * (1 - backdrop);
    var d = backdrop <= 0.25 ? ((16 * backdrop - 12) * backdrop + 4) * backdrop : Math.sqrt(backdrop);
    return backdrop + (2 * source - 1) * (d - backdrop);
}

function softLightBlend(c1, c2) {
    var a = c1.a + c2.a - c1.a * c2.a;
    function channel(b, s) {
        return alphaCompose(c1.a, c2.a, a, b * 255, s * 255, softLight(b, s) * 255) / 255;
    }
    return Qt.rgba(channel(c1.r, c2.r), channel(c1.g, c2.g), channel(c1.b, c2.b), a);
}

function mergeColors(c1, c2, factor) {
    return Qt.rgba(c1.r * factor + c2.r * (1 - factor), c1.g * factor + c2.g * (1 - factor),
                   c1.b * factor + c2.b * (1 - factor), c1.a * factor + c2.a * (1 - factor));
}

// Where the text of a wrapped label ends. With several lines a fake link is
// appended for one layout pass and looked for on the last line.
function findEndOfWrappedText(label) {
    if (label.lineCount <= 1)
        return Qt.point(label.implicitWidth, 0);
    var fakeLink = "<a href='f'>\u2588</a>";
    var end = Qt.point(0, 0);
    var handler = function (line) {
        if (!line.isLast)
            return;
        for (var i = 0; i < label.width; ++i) {
            if (label.linkAt(line.x + i, line.y + line.height / 2) !== "") {
                end = Qt.point(line.x + i, line.y);
                break;
            }
        }
    };
    label.lineLaidOut.connect(handler);
    var text = label.text;
    label.text = text + fakeLink;
    label.lineLaidOut.disconnect(handler);
    label.text = text;
    return end;
}

// Logs every item below root that has active focus.
function debugFocus(root) {
    var children = root.children || [];
    for (var i = 0; i < children.length; ++i) {
        var child = children[i];
        if (child.activeFocus)
            console.log(child.toString(), child.objectName);
        debugFocus(child);
    }
}

function isDarkColor(background) {
    var temp = Qt.darker(background, 1);
    var a = 1 - (0.299 * temp.r + 0.587 * temp.g + 0.114 * temp.b);
    return temp.a > 0 && a >= 0.2;
}
