pragma Singleton
import QtQuick
import Zelvan.Feedback
import Zelvan.Pages

// The feedback component's entry: open fetches the install key, then pushes the mailbox while the view
// that asked is still shown; done runs when the mailbox is closed.
QtObject {
    function open(context, config, done) {
        ZelvanFeedbackEntry.installKey(config, function(key) {
            if (!context || !context.Window.window)
                return
            // Made by address, so that the page may import this module, singleton included.
            ZelvanNavigator.push(context, Qt.createComponent("ZelvanMailboxPage.qml"),
                                 { config: config, installKey: key }, done)
        })
    }
}
