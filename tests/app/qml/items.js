.pragma library
// The first item below `item` (depth first) with the given objectName; null
// when there is none.
function findChild(item, objectName) {
    var children = item.children
    for (var i = 0; i < children.length; ++i) {
        if (children[i].objectName === objectName)
            return children[i]
        var found = findChild(children[i], objectName)
        if (found)
            return found
    }
    return null
}
