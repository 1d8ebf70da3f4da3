import QtQuick
import VektonUi.Native
import QtQuick.Layouts

// A dialog with one input per field. Confirm hands every field's text, in field order and exactly as
// typed, to validate; a returned text is shown in the danger colour and the prompt stays open with
// what was typed. fields: [{label, obscure, hint, initial, showTooltip, hideTooltip}], the tooltips being
// those of an obscured field's eye button in the caller's language.
VekDialog {
    id: root

    property var fields: []
    property string confirmLabel
    property string cancelLabel
    property var validate: null
    property string error

    objectName: "vekPrompt"
    actions: [{ label: cancelLabel, value: "cancel", tone: VekDialogTone.Normal },
              { label: confirmLabel, value: "confirm", tone: VekDialogTone.Primary }]

    function collect() {
        const inputs = loadedContent.inputs
        const result = []
        for (let i = 0; i < inputs.count; ++i)
            result.push(inputs.itemAt(i).text)
        return result
    }
    function confirm() {
        const values = collect()
        const refusal = validate ? validate(values) : ""
        if (refusal) {
            error = refusal
            return
        }
        finishWith(values)
    }

    function handleAction(index) {
        if (index === 0)
            close()
        else
            confirm()
    }

    content: ColumnLayout {
        readonly property alias inputs: inputs
        spacing: 12
        Repeater {
            id: inputs
            model: root.fields
            delegate: VekTextInput {
                required property var modelData
                required property int index
                objectName: "vekPromptInput" + index
                Layout.fillWidth: true
                label: modelData.label || ""
                hint: modelData.hint || ""
                obscure: modelData.obscure || false
                showTooltip: modelData.showTooltip || "Show"
                hideTooltip: modelData.hideTooltip || "Hide"
                text: modelData.initial || ""
                autofocus: index === 0
                maxLength: 255
                hideCounter: true
                textInputAction: index === root.fields.length - 1 ? Qt.EnterKeyDone : Qt.EnterKeyNext
                submitted: function() {
                    if (index === root.fields.length - 1)
                        root.confirm()
                    else
                        inputs.itemAt(index + 1).focusEditor()
                }
            }
        }
        VekMessage {
            objectName: "vekPromptError"
            Layout.fillWidth: true
            visible: root.error.length > 0
            text: root.error
            tone: VekTone.Danger
        }
    }
}
