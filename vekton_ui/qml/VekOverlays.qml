pragma Singleton
import QtQuick
import VektonUi.Native

// Opens the kit's overlays over the window of the given item. Each finishes exactly once through
// done(value, answered): answered false when it was cancelled or dismissed. When one closes, the keyboard
// focus goes back to what had it when it opened.
QtObject {
    readonly property Component dialog: Component { VekDialog {} }
    readonly property Component prompt: Component { VekPromptDialog {} }
    readonly property Component actionSheet: Component { VekActionSheet {} }
    readonly property Component sheet: Component { VekSheet {} }

    function open(component, context, properties, done) {
        const overlay = component.createObject(context, properties)
        overlay.completion.finished.connect(function(value, answered) {
            try {
                if (done)
                    done(value, answered)
            } catch (error) {
                // A callback whose scene is being torn down with the overlay has no one left to tell.
                if (!overlay.completion.abandoned)
                    throw error
            }
            overlay.destroy(1000)
        })
        VekFocusReturn.returnAfter(overlay, context)
        overlay.open()
        return overlay
    }

    // actions: [{label, value, tone}]
    function showDialog(context, options, done) {
        return open(dialog, context, options, done)
    }
    // options: {title, message, fields, confirmLabel, cancelLabel, validate}; done gets the texts.
    function showPrompt(context, options, done) {
        return open(prompt, context, options, done)
    }
    // options: {title, actions: [{value, label, selected}], cancelLabel}
    function showActionSheet(context, options, done) {
        return open(actionSheet, context, options, done)
    }
    // options: {body: Component, barrierDismissible, maxHeightFactor, scrollable}
    function showSheet(context, options, done) {
        return open(sheet, context, options, done)
    }
}
