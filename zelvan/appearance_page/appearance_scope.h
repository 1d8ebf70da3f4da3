#pragma once

#include "zelvan/appearance/appearance_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

// Applies the appearance controller to everything the kit draws, now and after every change: the themes
// of its appearance, light or dark by the theme mode (the system's palette decides for "system"), the text
// scale of the font step and bold text. Reduced motion reaches the kit through the controller itself.
class ZelvanAppearanceScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        ZelvanAppearanceController *controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit ZelvanAppearanceScope(QObject *parent = nullptr);

    ZelvanAppearanceController *controller() const { return m_controller; }
    void setController(ZelvanAppearanceController *controller);

    // Dark for the "system" mode: the application palette's window colour is dark.
    static bool systemIsDark();

Q_SIGNALS:
    void controllerChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QPointer<ZelvanAppearanceController> m_controller;
    QMetaObject::Connection m_link;
};
