import QtQuick
import VektonUi.Native

// A translucent panel; with solid tokens its fill is laid over the surface and made opaque.
Item {
    id: root

    default property alias content: inner.data
    property real radius: 16
    property int shape: VekOutline.Squircle
    property color color: VekContext.tokens.glass
    property color borderColor: VekContext.tokens.glassBorder
    property var shadows: []
    // A panel that floats over live content (a dialog, a sheet, a toast) is drawn opaque: nothing blurs what
    // lies behind it, and text showing through would cross its own.
    property bool opaque: false
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding

    VekSurfaceShadow {
        id: shadow
        anchors.fill: parent
        anchors.margins: -overflow
        radius: root.radius
        shape: root.shape
        shadows: root.shadows
        visible: root.shadows.length > 0
    }
    VekSurface {
        anchors.fill: parent
        radius: root.radius
        shape: root.shape
        color: VekRules.glassFill(VekContext.tokens, Vek.scheme.surface, root.color, root.opaque)
        borderColor: root.borderColor
        borderWidth: 0.7
    }
    VekBackdropBlur {
        Item {
            id: inner
            anchors.fill: parent
            anchors.leftMargin: root.leftPadding
            anchors.rightMargin: root.rightPadding
            anchors.topMargin: root.topPadding
            anchors.bottomMargin: root.bottomPadding
        }
    }
}
