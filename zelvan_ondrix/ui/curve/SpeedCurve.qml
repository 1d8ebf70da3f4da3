import QtQuick
import VektonUi
import ZelvanOndrix.Ui

// The live speed curve in the theme's colours, across the full width, 36 high.
LiveSpeedCurve {
    property string label

    objectName: "liveSpeedCurve"
    width: parent ? parent.width : 200
    height: 36
    lineColor: Vek.scheme.primary
    canvasColor: Vek.tokens.canvas
    baselineColor: Vek.tokens.hairline
    Accessible.role: Accessible.Chart
    Accessible.name: label
}
