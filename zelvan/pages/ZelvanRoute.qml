import QtQuick
import VektonUi

// One pushed page: it covers the window, takes the keyboard focus, and closes on Esc. It slides in from the
// window's right edge and back out to it when closed (at once under reduced motion); while it leaves,
// the window beneath has the keys and the pointer again.
FocusScope {
    id: route

    property var done: null
    property bool closed: false
    property Item page: null
    // What had the keys before this page; it takes them back when the page closes.
    property Item returnFocus: null
    // How far the page stands off its place towards the right edge, in pixels.
    readonly property alias offset: shift.x
    property bool waitingForFrame: false

    objectName: "zelvanRoute"
    anchors.fill: parent
    z: 1000
    focus: true
    enabled: !closed
    transform: Translate {
        id: shift
    }

    function show(component, properties) {
        page = component.createObject(route, Object.assign({ route: route }, properties || {}))
        route.forceActiveFocus()
        shift.x = VekMotion.duration(500) > 0 ? route.width : 0
        slide.to = 0
        // The slide starts once the new page has been drawn, so that drawing it takes nothing from the slide.
        waitingForFrame = true
        route.Window.window.requestUpdate()
    }

    function close(result) {
        if (closed)
            return
        closed = true
        const callback = done
        if (returnFocus)
            returnFocus.forceActiveFocus()
        waitingForFrame = false
        slide.to = route.width
        slide.restart()
        if (typeof callback === "function")
            callback(result)
    }

    Keys.onEscapePressed: close(undefined)

    Connections {
        target: route.Window.window
        enabled: route.waitingForFrame
        function onFrameSwapped() {
            route.waitingForFrame = false
            slide.restart()
        }
    }

    // The toolkit's page slide: quick at first, settling gently, both ways.
    NumberAnimation {
        id: slide
        target: shift
        property: "x"
        duration: VekMotion.duration(500)
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.35, 0.91, 0.33, 0.97, 1, 1]
        onFinished: if (route.closed) route.destroy()
    }

    // While it slides, the page's left edge casts the kit's large shadow on what it covers.
    Rectangle {
        x: -width
        width: 16
        height: parent.height
        visible: shift.x > 0
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: VekContext.tokens.shadowLarge[0].color }
        }
    }

    // Nothing under the page answers the pointer while it is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
}
