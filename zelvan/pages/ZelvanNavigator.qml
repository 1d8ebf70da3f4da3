pragma Singleton
import QtQuick

// Pushes a framework page over everything the window shows. The page's root fills its parent and has a
// `route` property; it leaves through route.close(result). done(result) runs once when it is closed (with
// nothing when it was left by Esc or the back button); a page whose window went away closes unseen.
QtObject {
    readonly property Component route: Component { ZelvanRoute {} }

    function push(context, page, properties, done) {
        const window = context ? context.Window.window : null
        if (!window) {
            if (typeof done === "function")
                done(undefined)
            return null
        }
        const host = route.createObject(window.contentItem,
                                        { done: done, returnFocus: window.activeFocusItem })
        host.show(page, properties)
        return host
    }
}
