import QtQuick
import VektonUi.Native
import QtQuick.Controls

// A text input in the theme's input style inside a VekField. An obscured input stays on one line and
// starts hidden; its eye button shows and hides the text. The text belongs to the caller. The keyboard's
// action key is textInputAction (Qt.EnterKeyNext, Qt.EnterKeyDone, ...); a press anywhere outside the
// input takes the focus away.
VekField {
    id: root

    property string text
    property string hint
    property bool obscure: false
    property bool hideCounter: false
    property int maxLength: -1
    property int maxLines: 1
    property int minLines: 1
    property bool autofocus: false
    property int textInputAction: Qt.EnterKeyDefault
    property var submitted: null
    property bool hidden: obscure
    // The eye button's tooltips, in the caller's language.
    property string showTooltip: "Show"
    property string hideTooltip: "Hide"
    readonly property bool multiLine: !obscure && maxLines > 1
    readonly property Item editor: multiLine ? area : line

    function focusEditor() { editor.forceActiveFocus() }

    VekOutsidePress {
        item: root
        enabled: root.editor.activeFocus
        onPressed: root.editor.focus = false
    }

    Column {
        width: parent.width
        spacing: 4

        Rectangle {
            width: parent.width
            height: root.multiLine ? area.implicitHeight : 48
            radius: 14
            color: VekContext.tokens.inputFill
            border.width: root.editor.activeFocus ? 1.6 : (root.enabled ? 0.6 : 0)
            border.color: root.editor.activeFocus ? Vek.scheme.primary : VekContext.tokens.hairline

            // The hint of a one-line input, in the input's size when it fits and smaller, down to body small,
            // when it does not: a long hint beside the eye button is read whole rather than cut.
            VekText {
                objectName: "vekTextInputHint"
                visible: !root.multiLine && line.length === 0 && line.preeditText.length === 0
                x: line.x + line.leftPadding
                width: line.width - line.leftPadding - line.rightPadding
                anchors.verticalCenter: parent.verticalCenter
                text: root.hint
                role: Vek.theme.bodyLarge
                lineHeight: 1.0
                color: VekContext.tokens.textTertiary
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Vek.theme.bodySmall.size
            }
            TextField {
                id: line
                objectName: "vekTextInputField"
                visible: !root.multiLine
                anchors.left: parent.left
                anchors.right: eye.visible ? eye.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 16
                rightPadding: eye.visible ? 0 : 16
                background: null
                text: root.text
                onTextEdited: root.text = text
                enabled: root.enabled
                focus: root.autofocus && !root.multiLine
                EnterKey.type: root.textInputAction
                echoMode: root.obscure && root.hidden ? TextInput.Password : TextInput.Normal
                maximumLength: root.maxLength >= 0 ? root.maxLength : 32767
                Accessible.description: root.hint
                color: Vek.scheme.onSurface
                selectionColor: Vek.theme.selection
                font.pixelSize: Vek.theme.bodyLarge.size
                onAccepted: if (root.submitted) root.submitted(text)
            }
            TextArea {
                id: area
                objectName: "vekTextInputArea"
                visible: root.multiLine
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 14
                bottomPadding: 14
                background: null
                text: root.text
                onTextChanged: {
                    if (root.maxLength >= 0 && length > root.maxLength)
                        remove(root.maxLength, length)
                    root.text = text
                }
                enabled: root.enabled
                focus: root.autofocus && root.multiLine
                EnterKey.type: root.textInputAction
                placeholderText: root.hint
                placeholderTextColor: VekContext.tokens.textTertiary
                color: Vek.scheme.onSurface
                selectionColor: Vek.theme.selection
                font.pixelSize: Vek.theme.bodyLarge.size
                wrapMode: TextEdit.Wrap
                implicitHeight: Math.max(root.minLines, Math.min(root.maxLines, lineCount)) * font.pixelSize * 1.4 + 28
            }
            VekIconAction {
                id: eye
                objectName: "vekTextInputEye"
                visible: root.obscure
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: root.hidden ? "\u25C9" : "\u25CE"
                iconSize: 20
                iconColor: VekContext.tokens.textSecondary
                tooltip: root.hidden ? root.showTooltip : root.hideTooltip
                press: function() { root.hidden = !root.hidden }
            }
        }
        VekText {
            width: parent.width
            visible: root.maxLength >= 0 && !root.hideCounter
            horizontalAlignment: Text.AlignRight
            text: root.text.length + "/" + root.maxLength
            role: Vek.theme.bodySmall
            color: VekContext.tokens.textSecondary
        }
    }
}
