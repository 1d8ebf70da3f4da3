import QtQuick
import VektonUi
import ZelvanOndrix.Ui

// A card with a QR code of `data`, centred, at most 220 wide.
VekCard {
    id: root

    property string data

    objectName: "qrCodeBox"
    padding: 16

    QrCodeItem {
        objectName: "qrCode"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(220, root.width - 2 * root.padding)
        height: width
        data: root.data
        Accessible.role: Accessible.Graphic
        Accessible.name: root.data
    }
}
