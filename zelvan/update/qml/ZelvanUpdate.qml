pragma Singleton
import QtQuick
import Zelvan.Pages

// The update component's entry: open pushes the "About & Updates" page; done runs when it is closed.
QtObject {
    function open(context, config, done) {
        // Made by address, so that the page may import this module, singleton included.
        const page = Qt.createComponent("ZelvanUpdatePage.qml")
        return ZelvanNavigator.push(context, page, { config: config }, done)
    }
}
