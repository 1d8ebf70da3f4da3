#pragma once

#include "vekton_ui/quick/appearance_rules.h"
#include "zelvan/appearance/appearance_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

struct ZelvanAppearanceControllerForeign {
    Q_GADGET
    QML_FOREIGN(ZelvanAppearanceController)
    QML_ANONYMOUS
};

// The appearance controller as the page reads and changes it: its values, and its setters started without
// waiting for their writes (a failed write changes nothing on screen; the new value stays).
class ZelvanAppearanceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZelvanAppearanceController *controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(VekAppearanceValue appearance READ appearance NOTIFY changed)
    // VekThemeMode, in the controller's order.
    Q_PROPERTY(int themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(int fontStep READ fontStep NOTIFY changed)
    Q_PROPERTY(bool boldText READ boldText NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)

public:
    explicit ZelvanAppearanceModel(QObject *parent = nullptr);

    ZelvanAppearanceController *controller() const { return m_controller; }
    void setController(ZelvanAppearanceController *controller);
    VekAppearanceValue appearance() const;
    int themeMode() const;
    int fontStep() const;
    bool boldText() const;
    bool reduceMotion() const;

    // A variant, as QML hands an unset gadget argument over as garbage; anything but an appearance is
    // ignored.
    Q_INVOKABLE void apply(const QVariant &value);
    Q_INVOKABLE void setMode(int mode);
    Q_INVOKABLE void setFontStep(int step);
    Q_INVOKABLE void setBoldText(bool value);
    Q_INVOKABLE void setReduceMotion(bool value);

Q_SIGNALS:
    void changed();

private:
    QPointer<ZelvanAppearanceController> m_controller;
    QMetaObject::Connection m_link;
};
