#pragma once

#include "vekton_ui/core/tokens/tokens.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The tokens an item sees: those of the theme, unless an item around it hands its contents an altered
// set. The hero surface does so, with secondary and tertiary text made readable on its gradient.
// Read from QML as the attached VekContext.tokens; an item follows its parent's context and the theme
// as both change, and when it is moved to another parent.
class VekContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read as the attached VekContext.tokens")
    QML_ATTACHED(VekContext)
    Q_PROPERTY(VekTokens tokens READ tokens NOTIFY tokensChanged)
    // This item and everything inside it sit on the hero gradient.
    Q_PROPERTY(bool hero READ hero WRITE setHero NOTIFY heroChanged)

public:
    explicit VekContext(QObject *attachee);
    static VekContext *qmlAttachedProperties(QObject *object) { return new VekContext(object); }

    const VekTokens &tokens() const { return m_tokens; }
    bool hero() const { return m_hero; }
    void setHero(bool hero);

Q_SIGNALS:
    void tokensChanged();
    void heroChanged();

private:
    void follow();
    void refresh();

    QPointer<VekContext> m_upstream;
    QMetaObject::Connection m_link;
    bool m_hero = false;
    VekTokens m_tokens;
};
