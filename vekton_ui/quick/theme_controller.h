#pragma once

#include "vekton_ui/core/theme/theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The theme every kit component reads: built from the current appearance and brightness, rebuilt
// (and every binding re-evaluated) whenever either changes.
class VekThemeController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Vek)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY themeChanged)
    Q_PROPERTY(VekTheme theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(VekTokens tokens READ tokens NOTIFY themeChanged)
    Q_PROPERTY(VekColorScheme scheme READ scheme NOTIFY themeChanged)

public:
    static VekThemeController *instance();
    static VekThemeController *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    const VekAppearance &appearance() const { return m_appearance; }
    void setAppearance(const VekAppearance &appearance);

    const VekTheme &theme() const { return m_theme; }
    const VekTokens &tokens() const { return m_theme.tokens; }
    const VekColorScheme &scheme() const { return m_theme.scheme; }

Q_SIGNALS:
    void themeChanged();

private:
    VekThemeController();
    void rebuild();

    VekAppearance m_appearance = VekAppearance::defaults();
    bool m_dark = false;
    VekTheme m_theme;
};
