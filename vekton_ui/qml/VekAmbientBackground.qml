import QtQuick
import VektonUi.Native

// The page background: the canvas with a soft glow (subtle ambiance), or blobs, bands and stars.
Rectangle {
    id: root

    default property alias content: holder.data

    color: Vek.tokens.canvas

    Item {
        anchors.fill: parent
        clip: true
        VekRadialGlow {
            objectName: "vekAmbientGlow"
            visible: !Vek.tokens.hasAmbienceBlobs
            x: -40
            y: -80
            width: parent.width + 80
            height: 260
            colors: [VekRules.withAlpha(Vek.scheme.primary, Vek.tokens.isDark ? 0.14 : 0.075),
                     VekRules.withAlpha(Vek.scheme.tertiary, Vek.tokens.isDark ? 0.08 : 0.04),
                     VekRules.withAlpha(Vek.tokens.canvas, 0)]
        }
        VekAmbiencePainter {
            objectName: "vekAmbience"
            anchors.fill: parent
            visible: Vek.tokens.hasAmbienceBlobs
            blobs: Vek.tokens.ambienceBlobs
            light: Vek.tokens.sheenLight
            tint: Vek.tokens.sheenTint
            strength: Vek.tokens.sheenStrength
            sheenOpacity: Vek.tokens.sheenOpacity
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
