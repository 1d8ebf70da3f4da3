import QtQuick

// One pushed page: it covers the window, takes the keyboard focus, and closes on Esc.
FocusScope {
    id: route

    property var done: null
    property bool closed: false
    property Item page: null
    // What had the keys before this page; it takes them back when the page closes.
    property Item returnFocus: null

    anchors.fill: parent
    z: 1000
    focus: true

    function show(component, properties) {
        page = component.createObject(route, Object.assign({ route: route }, properties || {}))
        route.forceActiveFocus()
    }

    function close(result) {
        if (closed)
            return
        closed = true
        const callback = done
        if (returnFocus)
            returnFocus.forceActiveFocus()
        route.destroy()
        if (typeof callback === "function")
            callback(result)
    }

    Keys.onEscapePressed: close(undefined)

    // Nothing under the page answers the pointer while it is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
}
