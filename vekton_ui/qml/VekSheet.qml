import QtQuick
import VektonUi.Native
import QtQuick.Controls

// A bottom sheet for any content, with a drag handle and the top-squircle outline. The content
// finishes it through sheet.finish(value); a barrier tap (when allowed) or a drag down finishes it
// with nothing.
Popup {
    id: root

    property Component body: null
    property bool barrierDismissible: true
    property real maxHeightFactor: 0
    property bool scrollable: false
    readonly property alias completion: completion
    // The content made from the body, for a caller that hands it its data after opening.
    readonly property alias bodyItem: loader.item

    function finish(value) {
        completion.answer(value)
        close()
    }

    objectName: "vekSheet"
    parent: Overlay.overlay
    modal: true
    // Esc always closes without an answer; a sheet that must be answered ignores taps outside it.
    closePolicy: barrierDismissible ? (Popup.CloseOnPressOutside | Popup.CloseOnEscape) : Popup.CloseOnEscape
    // Takes the keyboard focus, so that Tab reaches its content and Esc reaches it.
    focus: true
    width: Math.min(540, parent ? parent.width : 540)
    height: {
        const natural = loader.implicitHeight + 28
        const limit = maxHeightFactor > 0 && parent ? maxHeightFactor * parent.height : (parent ? parent.height : natural)
        return Math.min(natural, limit)
    }
    x: ((parent ? parent.width : width) - width) / 2
    y: (parent ? parent.height : height) - height
    padding: 0
    topPadding: 28

    enter: Transition {
        NumberAnimation { property: "y"; from: root.parent ? root.parent.height : 0; duration: VekMotion.duration(240); easing.type: Easing.OutCubic }
    }

    onClosed: completion.dismiss()
    // A caller waiting on the answer hears of it also when the view that opened this goes away.
    Component.onDestruction: completion.abandon()

    VekCompletion {
        id: completion
    }

    background: Item {
        VekSurfaceShadow {
            anchors.fill: parent
            anchors.margins: -overflow
            shape: VekOutline.SquircleTop
            shadows: VekContext.tokens.shadowLarge
        }
        VekSurface {
            anchors.fill: parent
            shape: VekOutline.SquircleTop
            color: Vek.scheme.surface
        }
        Rectangle {
            objectName: "vekSheetHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 36
            height: 4
            radius: 2
            color: VekRules.withAlpha(Vek.scheme.outlineVariant, 0.7)
        }
        DragHandler {
            target: null
            xAxis.enabled: false
            onActiveChanged: if (!active && centroid.scenePosition.y - centroid.scenePressPosition.y > 60) root.close()
        }
    }

    contentItem: Flickable {
        clip: true
        interactive: root.scrollable
        contentHeight: loader.implicitHeight
        Loader {
            id: loader
            // Handed on to the content, so that the control it marks with focus: true holds the keyboard.
            focus: true
            width: parent.width
            sourceComponent: root.body
            property var sheet: root
        }
    }
}
