import QtQuick

// The backdrop blur that translucent panels and bars pass their content through. The kit keeps it
// switched off: what lies behind a panel shows through its translucent fill unblurred, and the content
// is drawn as it is. Reduced transparency makes those fills opaque instead (the solid tokens).
Item {
    anchors.fill: parent
}
