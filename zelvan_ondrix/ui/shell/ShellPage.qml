import QtQuick
import QtQuick.Layouts
import VektonUi
import VektonUi.Native
import ZelvanOndrix.Ui

// The application's only top-level page: the four tabs in the adaptive scaffold, files dropped anywhere on
// the window staged for sending, and above every tab the receive-completion overlay, the incoming-request
// sheet and the received-text dialog.
DropArea {
    id: page

    property TransferCoordinator coordinator: null
    property QtObject appearance: null
    readonly property alias shell: shell

    objectName: "shellPage"
    keys: ["text/uri-list"]

    onEntered: shell.dragEntered()
    onExited: shell.dragExited()
    onDropped: function(drop) {
        shell.dropFiles(drop.urls)
        drop.accept(Qt.CopyAction)
    }

    ShellViewModel {
        id: shell
        coordinator: page.coordinator
        window: page.Window.window
    }

    VekAdaptiveScaffold {
        objectName: "shellScaffold"
        anchors.fill: parent
        destinations: shell.destinations
        selectedIndex: shell.tabIndex
        selectDestination: function(index) { shell.tabIndex = index }

        StackLayout {
            objectName: "shellTabs"
            anchors.fill: parent
            currentIndex: shell.tabIndex

            TransferTab {
                coordinator: page.coordinator
                dragging: shell.dragging
                openWebDrop: function() { shell.tabIndex = ShellViewModel.WebDropTab }
            }
            WebDropTab {
                coordinator: page.coordinator
            }
            HistoryTab {
                coordinator: page.coordinator
                startTransfer: function() { shell.tabIndex = ShellViewModel.TransferTab }
            }
            SettingsTab {
                coordinator: page.coordinator
                appearance: page.appearance
            }
        }
    }

    ReceiveCompletionOverlay {
        anchors.fill: parent
        coordinator: page.coordinator
        openFile: function(path) { shell.openReceivedFile(path) }
    }

    Connections {
        target: shell
        function onReceivedTextDue(text) {
            VekOverlays.showDialog(page, {
                title: shell.receivedTextTitle,
                message: text,
                actions: shell.receivedTextActions
            }, function(value, answered) { shell.receivedTextClosed(answered ? value : undefined) })
        }
        function onIncomingSheetDue(requestId) {
            TransferOverlays.showIncomingRequestSheet(page, page.coordinator, requestId,
                                                      function() { shell.incomingSheetClosed() })
        }
        function onToast(message) {
            VekToast.show(page, message)
        }
    }
}
