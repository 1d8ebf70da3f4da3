import QtQuick
import VektonUi.Native
import QtQuick.Layouts

VekHeroSurface {
    id: root

    property string icon
    property string title
    property string subtitle

    RowLayout {
        width: parent.width
        spacing: 16
        VekIconBadge {
            icon: root.icon
            size: 52
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            VekText {
                Layout.fillWidth: true
                text: root.title
                role: Vek.theme.titleLarge
                font.weight: 700
            }
            VekText {
                Layout.fillWidth: true
                text: root.subtitle
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textSecondary
                wrapMode: Text.Wrap
                elide: Text.ElideNone
            }
        }
    }
}
