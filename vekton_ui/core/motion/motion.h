#pragma once

#include <QObject>
#include <functional>

// Animation durations of the kit and of the screens: zero while the platform asks to disable
// animations (the appearance controller asks so for reduced motion).
class VekMotion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled NOTIFY animationsDisabledChanged)

public:
    static VekMotion *instance();

    static int duration(int milliseconds);
    static void setAnimationsDisabled(bool disabled);
    bool animationsDisabled() const { return m_disabled; }

Q_SIGNALS:
    void animationsDisabledChanged();

private:
    VekMotion() = default;
    bool m_disabled = false;
};

enum class VekHapticKind { tap, confirm, warn };

// Haptic feedback requests. A desktop has no haptic device, so the default sink does nothing; tests and
// devices install their own.
class VekHaptics {
public:
    using Sink = std::function<void(VekHapticKind)>;

    static void tap() { play(VekHapticKind::tap); }
    static void confirm() { play(VekHapticKind::confirm); }
    static void warn() { play(VekHapticKind::warn); }
    // An empty sink restores the silent one.
    static void setSink(Sink sink);

private:
    static void play(VekHapticKind kind);
};
