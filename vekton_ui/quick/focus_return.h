#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Gives the keyboard focus back, when an overlay closes, to the item that held it when the overlay opened,
// so that the keys go on from the control that opened it rather than from the top of the page.
class VekFocusReturn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Remembers what has the focus in the window of `context` now; when `overlay` begins to close (its
    // aboutToHide signal), that item takes the focus back, unless it has gone, is hidden or disabled.
    Q_INVOKABLE void returnAfter(QObject *overlay, QQuickItem *context);
};
