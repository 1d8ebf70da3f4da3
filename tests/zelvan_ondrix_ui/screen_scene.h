#pragma once

#include "tests/vekton_ui/qml_harness.h"

#include <QVariant>

namespace ondrix {
class TransferCoordinator;
}

// A QML scene of the application's screens: the kit's harness with the screens' module imported.
class UiScene : public QmlHarness {
public:
    bool loadScene(const QString &body, QSize size = QSize(480, 720));
    // Hands the coordinator to the item of that name.
    void setCoordinator(const QString &objectName, ondrix::TransferCoordinator *coordinator);
    // Calls a function of the scene's root window with the given arguments.
    QVariant call(const char *function, const QVariantList &arguments = {});
    // Grabs the window into <test binary folder>/screenshots/<name>.png; returns the path.
    QString screenshot(const QString &name);
};

// Chooses the interface language ("en" or "zh") and the theme's brightness for the scenes loaded next.
void useLook(const QString &language, bool dark);
