pragma Singleton
import QtQuick
import VektonUi.Native

// Opens the font-size sheet. Every step the user picks goes to changed(step) at once; done() runs when the
// sheet closes, however it closes. Nothing is undone on close.
QtObject {
    readonly property Component sheet: Component { VekFontSizePopup {} }

    function show(context, labels, changed, step, done) {
        return VekOverlays.open(sheet, context, { labels: labels, report: changed, step: step }, function() {
            if (typeof done === "function")
                done()
        })
    }
}
