pragma Singleton
import QtQuick
import VektonUi.Native

// Opens the colour picker sheet. done(colour) hears the colour as chosen when Apply is pressed; Cancel, a
// tap outside the sheet or a drag down call nothing.
QtObject {
    readonly property Component sheet: Component { VekColorPickerPopup {} }

    function show(context, initial, labels, done) {
        return VekOverlays.open(sheet, context, { initial: initial, labels: labels }, function(value, answered) {
            if (answered && typeof done === "function")
                done(value)
        })
    }
}
