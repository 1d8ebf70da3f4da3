#pragma once

#include "tests/vekton_ui/qml_harness.h"

// What tests read off the items of a loaded scene, found by objectName.

// Whether the item exists and is visible.
inline bool shown(QQuickItem *item) {
    return item && item->isVisible();
}

inline bool shown(const QmlHarness &harness, const QString &objectName) {
    return shown(harness.find(objectName));
}

// The item's "text"; empty when there is no such item.
inline QString textOf(QQuickItem *item) {
    return item ? item->property("text").toString() : QString();
}

inline QString textOf(const QmlHarness &harness, const QString &objectName) {
    return textOf(harness.find(objectName));
}

// The text of the toast on screen; empty when none is.
inline QString toastText(const QmlHarness &harness) {
    return textOf(harness, u"vekToastText"_qs);
}
