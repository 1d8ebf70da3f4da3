#pragma once

#include <QObject>
#include <QPointer>

class ZelvanAppearanceController;

// The platform's own accessibility settings, which the controller's settings add to.
struct ZelvanPlatformAccessibility {
    bool boldText = false;
    bool animationsDisabled = false;
};

// Puts the controller's text scale, bold text and reduced motion around every page of the kit: the type
// scale grows by the controller's font scale alone (the system's text scale is not applied on top), text is
// bold when the controller or the platform asks for it, and animations stop when either does. Follows each
// change of the controller while it lives.
class ZelvanMediaQuery : public QObject {
    Q_OBJECT

public:
    explicit ZelvanMediaQuery(ZelvanAppearanceController &controller,
                              ZelvanPlatformAccessibility platform = {}, QObject *parent = nullptr);

private:
    void apply();

    QPointer<ZelvanAppearanceController> m_controller;
    ZelvanPlatformAccessibility m_platform;
};
