import QtQuick
import VektonUi.Native

// The whole appearance settings content for a scrolling page: preview, theme mode, theme colour (palette,
// chat bubbles, ambience), accessibility and reading. It keeps nothing: every control hands a new value to
// its callback and shows it once the host passes it back.
Column {
    id: root

    property var appearance: VekAppearanceRules.defaultAppearance()
    property int themeMode: VekThemeMode.System
    // Takes the appearance with one field changed.
    property var changeAppearance: null
    property var changeThemeMode: null
    property color customColor: appearance.seed
    // Rows appended to the accessibility group.
    property list<Item> extraRows
    property var labels: VekAppearanceRules.labels("")
    property int fontStep: 1
    property var changeFontStep: null
    property bool boldText: false
    property var changeBoldText: null
    property bool reduceMotion: false
    property var changeReduceMotion: null

    readonly property var handAppearance: typeof changeAppearance === "function" ? changeAppearance : null

    width: parent ? parent.width : implicitWidth

    VekAppearancePreview {
        labels: root.labels
    }
    VekSectionHeader {
        title: root.labels.modeTitle
    }
    Row {
        x: 12
        width: parent.width - 24
        spacing: 12
        Repeater {
            model: [
                { mode: VekThemeMode.System, name: "system", label: root.labels.modeSystem },
                { mode: VekThemeMode.Light, name: "light", label: root.labels.modeLight },
                { mode: VekThemeMode.Dark, name: "dark", label: root.labels.modeDark }
            ]
            VekModeCard {
                required property var modelData
                objectName: "vek-mode-" + modelData.name
                width: (parent.width - 24) / 3
                mode: modelData.mode
                label: modelData.label
                appearance: root.appearance
                selected: modelData.mode === root.themeMode
                tap: typeof root.changeThemeMode !== "function" ? null : function() { root.changeThemeMode(modelData.mode) }
            }
        }
    }
    VekSectionHeader {
        title: root.labels.themeColorTitle
    }
    Item {
        width: parent.width
        implicitHeight: colourCard.implicitHeight
        VekCard {
            id: colourCard
            x: 12
            width: parent.width - 24
            implicitHeight: colours.implicitHeight + 32
            Column {
                id: colours
                width: parent.width
                spacing: 12
                VekThemeColorPicker {
                    width: parent.width
                    appearance: root.appearance
                    customColor: root.customColor
                    customLabel: root.labels.custom
                    paletteNames: root.labels.paletteNames
                    pickerLabels: root.labels.picker
                    seedChanged: root.handAppearance === null ? null : function(colour) { root.changeAppearance(root.appearance.withSeed(colour)) }
                }
                VekBubbleRow {
                    appearance: root.appearance
                    labels: root.labels
                    change: root.handAppearance
                }
                VekAmbianceSlider {
                    appearance: root.appearance
                    labels: root.labels
                    change: root.handAppearance
                }
            }
        }
    }
    VekText {
        objectName: "vekThemeColorNote"
        x: 20
        width: parent.width - 40
        topPadding: 8
        text: root.labels.themeColorNote
        role: Vek.theme.bodySmall
        color: VekContext.tokens.textSecondary
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }
    VekSectionHeader {
        title: root.labels.accessibilityTitle
    }
    VekGroup {
        id: group
        width: parent.width
        VekNavRow {
            objectName: "vek-appearance-font-size"
            icon: "\u0041"
            title: root.labels.fontSizeTitle
            value: VekAppearanceRules.fontRowValue(root.fontStep, root.labels.standard)
            tap: typeof root.changeFontStep !== "function" ? null : function() {
                VekFontSizeSheet.show(root, root.labels, root.changeFontStep, root.fontStep, null)
            }
        }
        VekSwitchRow {
            objectName: "vek-appearance-bold-text"
            icon: "\u0042"
            title: root.labels.boldTextTitle
            subtitle: root.labels.boldTextSubtitle
            value: root.boldText
            change: root.changeBoldText
        }
        VekSwitchRow {
            objectName: "vek-appearance-reduce-motion"
            icon: "\u2298"
            title: root.labels.reduceMotionTitle
            subtitle: root.labels.reduceMotionSubtitle
            value: root.reduceMotion
            change: root.changeReduceMotion
        }
        VekSelectRow {
            objectName: "vek-appearance-color-vision"
            icon: "\u25C9"
            title: root.labels.colorVisionTitle
            sheetTitle: root.labels.colorVisionTitle
            cancelLabel: root.labels.cancel
            value: root.appearance.colorVision
            options: [{ value: 0, label: root.labels.standard }, { value: 1, label: root.labels.redGreen },
                      { value: 2, label: root.labels.blueYellow }]
            change: root.handAppearance === null ? null : function(member) { root.changeAppearance(root.appearance.withColorVision(member)) }
        }
        VekSwitchRow {
            objectName: "vek-appearance-high-contrast"
            icon: "\u25D0"
            title: root.labels.highContrastTitle
            subtitle: root.labels.highContrastSubtitle
            value: root.appearance.highContrast
            change: root.handAppearance === null ? null : function(on) { root.changeAppearance(root.appearance.withHighContrast(on)) }
        }
        VekSwitchRow {
            objectName: "vek-appearance-reduce-transparency"
            icon: "\u25A3"
            title: root.labels.reduceTransparencyTitle
            subtitle: root.labels.reduceTransparencySubtitle
            value: root.appearance.reduceTransparency
            change: root.handAppearance === null ? null : function(on) { root.changeAppearance(root.appearance.withReduceTransparency(on)) }
        }
        VekSwitchRow {
            objectName: "vek-appearance-pure-black"
            icon: "\u263E"
            title: root.labels.pureBlackTitle
            subtitle: root.labels.pureBlackSubtitle
            value: root.appearance.pureBlack
            change: root.handAppearance === null ? null : function(on) { root.changeAppearance(root.appearance.withPureBlack(on)) }
        }
    }
    VekText {
        objectName: "vekColorVisionNote"
        visible: root.labels.colorVisionNote.length > 0
        x: 20
        width: parent.width - 40
        topPadding: 8
        text: root.labels.colorVisionNote
        role: Vek.theme.bodySmall
        color: VekContext.tokens.textSecondary
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }

    Component.onCompleted: {
        for (let i = 0; i < extraRows.length; ++i)
            group.rows.push(extraRows[i])
    }
}
