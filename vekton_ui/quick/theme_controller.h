#pragma once

#include "vekton_ui/core/theme/theme.h"

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The theme every kit component reads: built from the current appearance and brightness. A change
// moves the shown theme to the new one over 200 ms (at once under reduced motion, or while no window is
// on screen), re-evaluating every binding on each step.
class VekThemeController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Vek)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY themeChanged)
    Q_PROPERTY(VekTheme theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(VekTokens tokens READ tokens NOTIFY themeChanged)
    Q_PROPERTY(VekColorScheme scheme READ scheme NOTIFY themeChanged)
    // The factor on every text role of the theme; text that must keep its size divides it out.
    Q_PROPERTY(double textScale READ textScale NOTIFY themeChanged)
    Q_PROPERTY(bool boldText READ boldText NOTIFY themeChanged)

public:
    static VekThemeController *instance();
    static VekThemeController *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    const VekAppearance &appearance() const { return m_appearance; }
    void setAppearance(const VekAppearance &appearance);
    double textScale() const { return m_textScale; }
    bool boldText() const { return m_boldText; }
    // Applies at once, also in the middle of a colour change.
    void setText(double scale, bool bold);

    // The theme on screen: the target, or a step between the previous theme and it while it changes.
    const VekTheme &theme() const { return m_shown; }
    const VekTokens &tokens() const { return m_shown.tokens; }
    const VekColorScheme &scheme() const { return m_shown.scheme; }
    // The theme the current appearance and brightness build, where a change ends.
    const VekTheme &target() const { return m_target; }

Q_SIGNALS:
    void themeChanged();

private:
    VekThemeController();
    void rebuild();
    void show(const VekTheme &theme);

    VekAppearance m_appearance = VekAppearance::defaults();
    bool m_dark = false;
    double m_textScale = 1;
    bool m_boldText = false;
    VekTheme m_from;
    VekTheme m_target;
    VekTheme m_shown;
    // Runs t from 0 to 1 along a linear curve; tests drive it by hand.
    QVariantAnimation *m_motion;
};
