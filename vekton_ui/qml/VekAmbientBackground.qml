import QtQuick
import VektonUi.Native

// The page background: the canvas with a soft glow (subtle ambiance), or blobs, bands and stars.
Rectangle {
    id: root

    default property alias content: holder.data

    color: VekContext.tokens.canvas

    Item {
        anchors.fill: parent
        clip: true
        // Only the look of the current ambiance exists: a hidden painter would keep its picture.
        Loader {
            anchors.fill: parent
            active: !VekContext.tokens.hasAmbienceBlobs
            sourceComponent: VekRadialGlow {
                objectName: "vekAmbientGlow"
                x: -40
                y: -80
                width: parent.width + 80
                height: 260
                colors: [VekRules.withAlpha(Vek.scheme.primary, VekContext.tokens.isDark ? 0.14 : 0.075),
                         VekRules.withAlpha(Vek.scheme.tertiary, VekContext.tokens.isDark ? 0.08 : 0.04),
                         VekRules.withAlpha(VekContext.tokens.canvas, 0)]
            }
        }
        Loader {
            anchors.fill: parent
            active: VekContext.tokens.hasAmbienceBlobs
            sourceComponent: VekAmbiencePainter {
                objectName: "vekAmbience"
                blobs: VekContext.tokens.ambienceBlobs
                light: VekContext.tokens.sheenLight
                tint: VekContext.tokens.sheenTint
                strength: VekContext.tokens.sheenStrength
                sheenOpacity: VekContext.tokens.sheenOpacity
            }
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
