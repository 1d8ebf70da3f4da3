import QtQuick
import VektonUi.Native

// The palette's eight swatches, each showing the accent the interface would use, and a custom swatch that
// opens the colour picker. A palette tap hands on the palette colour itself; the picker its colour as
// chosen.
Flow {
    id: root

    property var appearance: VekAppearanceRules.defaultAppearance()
    property var seedChanged: null
    property color customColor: appearance.seed
    property string customLabel
    property var paletteNames: ({})
    property var pickerLabels: null

    spacing: 16
    // Runs stand 12 apart: each cell gives back the difference, and the last run's is added below.
    bottomPadding: spacing - 12

    Repeater {
        model: VekSwatchModel {
            appearance: root.appearance
            dark: Vek.dark
            names: root.paletteNames
            customLabel: root.customLabel
        }
        delegate: Item {
            id: cell
            required property string key
            required property string label
            required property color swatchColor
            required property bool selected
            required property color paletteColor
            width: swatch.implicitWidth
            height: swatch.implicitHeight - (root.spacing - 12)
            VekSwatch {
                id: swatch
                objectName: "vek-palette-" + cell.key
                label: cell.label
                swatchColor: cell.swatchColor
                hasColor: cell.swatchColor.a > 0
                selected: cell.selected
                tap: typeof root.seedChanged !== "function" ? null : function() {
                    if (cell.key !== "custom")
                        root.seedChanged(cell.paletteColor)
                    else
                        VekColorPicker.show(root, root.customColor, root.pickerLabels, root.seedChanged)
                }
            }
        }
    }
}
