#pragma once

#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/core/theme/theme.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class QTimer;
class QQuickWindow;

// The reduced-motion switch, read by the kit's duration function.
struct VekMotionForeign {
    Q_GADGET
    QML_FOREIGN(VekMotion)
    QML_NAMED_ELEMENT(VekMotionSwitch)
    QML_SINGLETON

public:
    static VekMotion *create(QQmlEngine *, QJSEngine *);
};

class VekHapticsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VekHaptics)
    QML_SINGLETON

public:
    Q_INVOKABLE void tap() { VekHaptics::tap(); }
    Q_INVOKABLE void confirm() { VekHaptics::confirm(); }
    Q_INVOKABLE void warn() { VekHaptics::warn(); }
};

class VekButtonVariant : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")

public:
    enum Variant { Primary, Secondary, Plain, Danger };
    Q_ENUM(Variant)
};

class VekToneKind : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VekTone)
    QML_UNCREATABLE("an enumeration")

public:
    enum Tone { Neutral, Info, Success, Warning, Danger };
    Q_ENUM(Tone)
};

class VekDialogTone : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")

public:
    enum Tone { Normal, Primary, Danger };
    Q_ENUM(Tone)
};

// The kit's rules for QML: every choice a component makes lives here, not in the component.
class VekRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // {kind: "none" | "dot" | "text", text}
    Q_INVOKABLE QVariantMap badge(const QVariant &count, bool dot) const;
    Q_INVOKABLE int avatarPairIndex(qint64 seed) const;
    Q_INVOKABLE QString avatarInitial(const QString &name) const;
    // {foreground, fill, fillLight, border}; a fully transparent colour means none given.
    Q_INVOKABLE QVariantMap iconBadge(const VekTokens &tokens, const QColor &onSurface, const QString &icon,
                                      const QColor &color) const;
    Q_INVOKABLE QColor toneColor(const VekTokens &tokens, int tone) const;
    // {fill, foreground, minimumHeight} of a button variant; a missing fill is transparent.
    Q_INVOKABLE QVariantMap buttonLook(int variant, bool enabled, const VekTokens &tokens,
                                       const VekColorScheme &scheme) const;
    Q_INVOKABLE QColor dialogActionColor(int tone, const VekColorScheme &scheme) const;
    // The text and icon colour of a pill: the primary colour on a selected pill's container, made readable
    // there (with high contrast the generated container darkens towards the primary), else on-surface.
    Q_INVOKABLE QColor pillForeground(bool selected, const VekColorScheme &scheme) const;
    Q_INVOKABLE int clampedIndex(int index, int count) const;
    // The keyboard among a rail's or tab bar's destinations: vekSteppedIndex, vekArrowStep and
    // vekDestinationForKey (-1 when the key chooses none).
    Q_INVOKABLE int steppedIndex(int index, int step, int count) const;
    Q_INVOKABLE int arrowStep(int key, bool vertical) const;
    Q_INVOKABLE int destinationForKey(int key, int modifiers, int current, int count) const;
    Q_INVOKABLE bool usesTabBar(double width, double height) const;
    // A size that the text scale has grown by `textScale`, grown by at most `cap` instead.
    Q_INVOKABLE double cappedTextSize(double scaledSize, double textScale, double cap) const;
    // Start indents of the dividers above each row (negative: none), from the rows' own declarations.
    Q_INVOKABLE QList<double> groupDividers(const QJSValue &rows) const;
    Q_INVOKABLE double rowInset(QQuickItem *row) const;
    // Whether a card (or a group's card) already frames the item.
    Q_INVOKABLE bool insideCard(QQuickItem *item) const;
    Q_INVOKABLE QColor withAlpha(const QColor &color, double alpha) const;
    // The shadows of a small surface raised two steps above the page (the pull-to-refresh indicator).
    Q_INVOKABLE QList<VekShadow> raisedShadows() const;
    // The fill laid over the surface when solid tokens or the panel itself ask for an opaque one.
    Q_INVOKABLE QColor glassFill(const VekTokens &tokens, const QColor &surface, const QColor &fill,
                                 bool opaque) const;
};

// The one toast on screen. A newer toast replaces the older at once; an entry's timer removes only
// that entry.
class VekToastSlot : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VekToast)
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *current READ current NOTIFY currentChanged)
    // How long a toast shown from now on stays: 2 seconds; tests shorten it.
    Q_PROPERTY(int lifetime MEMBER m_lifetime)

public:
    Q_INVOKABLE void show(QQuickItem *overlay, const QString &message);
    Q_INVOKABLE void hide();
    QQuickItem *current() const { return m_current; }

Q_SIGNALS:
    void currentChanged();

private:
    void remove(QQuickItem *entry);

    QPointer<QQuickItem> m_current;
    int m_lifetime = 2000;
};

// Reports a press anywhere in the window outside the item while it is enabled: the text input gives up
// the focus then. It watches the window itself, so presses that other items take are seen too.
class VekOutsidePress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void itemChanged();
    void enabledChanged();
    void pressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    bool m_enabled = true;
};

// Completes an overlay once: with an answer, or with nothing when dismissed.
class VekCompletion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool done READ done NOTIFY finished)
    Q_PROPERTY(bool abandoned READ abandoned NOTIFY finished)

public:
    bool done() const { return m_done; }
    bool abandoned() const { return m_abandoned; }
    Q_INVOKABLE void answer(const QVariant &value);
    Q_INVOKABLE void dismiss();
    // Dismissed because the overlay is destroyed unanswered, with the view that opened it and perhaps
    // with the caller's whole scene.
    Q_INVOKABLE void abandon();

Q_SIGNALS:
    void finished(const QVariant &value, bool answered);

private:
    bool m_done = false;
    bool m_abandoned = false;
};
