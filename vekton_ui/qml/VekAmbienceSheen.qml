import QtQuick
import VektonUi.Native

// The bars' smaller ambience: one light band and a few stars, drawn only when the ambiance has blobs.
VekAmbiencePainter {
    sheen: true
    visible: VekContext.tokens.hasAmbienceBlobs
    light: VekContext.tokens.sheenLight
    tint: VekContext.tokens.sheenTint
    strength: VekContext.tokens.sheenStrength
    sheenOpacity: VekContext.tokens.sheenOpacity
}
