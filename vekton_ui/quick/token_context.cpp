/*
 * Resolves the tokens an item sees by chaining attached contexts up the item tree. Each context
 * copies the tokens of its parent item's context, or the theme controller's when there is no
 * parent item, alters them if hero is set, and emits tokensChanged, which refreshes the contexts
 * below.
 */
#include "vekton_ui/quick/token_context.h"

#include "vekton_ui/quick/theme_controller.h"

#include <QQmlEngine>
#include <QQuickItem>

VekContext::VekContext(QObject *attachee)
    : QObject(attachee) {
    if (auto *item = qobject_cast<QQuickItem *>(attachee))
        connect(item, &QQuickItem::parentChanged, this, &VekContext::follow);
    follow();
}

void VekContext::setHero(bool hero) {
    if (m_hero == hero)
        return;
    m_hero = hero;
    refresh();
    Q_EMIT heroChanged();
}

void VekContext::follow() {
    disconnect(m_link);
    auto *item = qobject_cast<QQuickItem *>(parent());
    QQuickItem *parentItem = item ? item->parentItem() : nullptr;
    // Asking for the parent's context creates it when absent, which runs follow() there too, so
    // the chain builds itself upwards.
    m_upstream = parentItem ? qobject_cast<VekContext *>(qmlAttachedPropertiesObject<VekContext>(parentItem))
                            : nullptr;
    m_link = m_upstream ? connect(m_upstream, &VekContext::tokensChanged, this, &VekContext::refresh)
                        : connect(VekThemeController::instance(), &VekThemeController::themeChanged, this,
                                  &VekContext::refresh);
    refresh();
}

void VekContext::refresh() {
    const VekTokens &base = m_upstream ? m_upstream->tokens() : VekThemeController::instance()->tokens();
    m_tokens = m_hero ? base.copyWith(base.heroSubtle(), base.heroFaint()) : base;
    Q_EMIT tokensChanged();
}
