pragma Singleton
import QtQuick
import VektonUi

// The overlays the shell page opens for the transfer screens.
QtObject {
    id: overlays

    // Made by its address rather than by its type: the sheet imports this module, whose singleton this is.
    // Owned by this object: a component without a parent is adopted by the first sheet's loader and
    // destroyed with that sheet, and every later sheet would come up empty.
    readonly property Component incomingBody: Qt.createComponent(Qt.resolvedUrl("IncomingRequestSheet.qml"),
                                                                 Component.PreferSynchronous, overlays)

    // Shows the pending request `requestId` of `coordinator` in a sheet over the window of `context`. A
    // tap outside keeps it; Esc closes it without an answer (the request stays pending). The sheet answers
    // the coordinator itself; `done(answer)` runs once it has closed, with "accept", "acceptTrust",
    // "decline", or undefined when it closed without an answer. Returns the sheet.
    function showIncomingRequestSheet(context, coordinator, requestId, done) {
        const body = incomingBody
        const sheet = VekOverlays.showSheet(context, {
            body: body,
            barrierDismissible: false,
            maxHeightFactor: 0.86,
            scrollable: true
        }, function(value, answered) {
            if (typeof done === "function")
                done(answered ? value : undefined)
        })
        sheet.bodyItem.coordinator = coordinator
        sheet.bodyItem.requestId = requestId
        return sheet
    }
}
