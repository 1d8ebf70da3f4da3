import QtQuick
import VektonUi.Native
import ZelvanOndrix.Ui

// The root view: the shell page filling the window, named after the product in the interface language.
Item {
    id: root

    required property TransferCoordinator coordinator
    required property QtObject appearance
    required property string title

    objectName: "appRoot"
    anchors.fill: parent
    Accessible.name: title

    ShellPage {
        anchors.fill: parent
        coordinator: root.coordinator
        appearance: root.appearance
    }
}
