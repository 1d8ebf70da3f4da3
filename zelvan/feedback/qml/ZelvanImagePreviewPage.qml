import QtQuick
import VektonUi
import Zelvan.Feedback

// A picture on its own page: whole at first, zoomed from 0.5 to 6 times by the wheel or a pinch, and
// dragged around.
VekPage {
    id: page

    property var route: null
    property string source

    objectName: "zelvanImagePreviewPage"
    anchors.fill: parent
    back: route ? function() { page.route.close() } : null

    body: Component {
        Flickable {
            id: view
            clip: true
            contentWidth: Math.max(width, width * picture.zoom)
            contentHeight: Math.max(height, height * picture.zoom)

            ZelvanPicture {
                id: picture
                objectName: "zelvanPreviewPicture"
                x: (view.contentWidth - width) / 2
                y: (view.contentHeight - height) / 2
                width: view.width * zoom
                height: view.height * zoom
                source: page.source
                fit: ZelvanPicture.Contain
                Accessible.role: Accessible.Graphic
                Accessible.name: page.title
            }
            VekProgress {
                visible: picture.status === ZelvanPicture.Loading
                anchors.centerIn: parent
                width: Math.min(240, parent.width - 48)
            }
            VekIcon {
                objectName: "zelvanPreviewBroken"
                visible: picture.status === ZelvanPicture.Error
                anchors.centerIn: parent
                icon: "\u26A0"
                size: 52
                color: VekContext.tokens.textSecondary
            }
            WheelHandler {
                onWheel: event => picture.zoomBy(event.angleDelta.y > 0 ? 1.25 : 0.8)
            }
            PinchHandler {
                target: null
                onScaleChanged: delta => picture.zoomBy(delta)
            }
        }
    }
}
