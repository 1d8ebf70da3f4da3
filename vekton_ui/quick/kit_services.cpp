/*
 * Answers QML's questions about how the kit's components look and behave, and runs the small
 * stateful helpers beside them. The rules keep no state: a call turns its arguments into a colour,
 * number or map, often through a core function. The toast slot builds its view in two phases and
 * takes it out through one removal path, whether a timer, a newer toast or a caller ends it. The
 * outside-press watcher filters the events of the window its item is in, and the completion object
 * lets the first outcome win.
 */
#include "vekton_ui/quick/kit_services.h"

#include "vekton_ui/core/color/colors.h"
#include "vekton_ui/core/layout/fold_metrics.h"
#include "vekton_ui/core/layout/navigation_keys.h"
#include "vekton_ui/core/surfaces/surface_rules.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcVektonUi, "vekton.ui", QtInfoMsg)

VekMotion *VekMotionForeign::create(QQmlEngine *, QJSEngine *) {
    // The QML engine would otherwise own what a singleton's create returns and delete it when the
    // engine goes, while C++ code still uses this instance.
    QQmlEngine::setObjectOwnership(VekMotion::instance(), QQmlEngine::CppOwnership);
    return VekMotion::instance();
}

QVariantMap VekRules::badge(const QVariant &count, bool dot) const {
    // An unset count stays absent instead of turning into 0, which is what toLongLong would make
    // of it.
    const std::optional<qint64> n =
        count.isValid() && !count.isNull() ? std::optional(count.toLongLong()) : std::nullopt;
    const VekBadgeLabel label = vekBadgeLabel(n, dot);
    // Indexed by the label's kind, so the order here must match that enumeration.
    static const QStringList kinds{u"none"_qs, u"dot"_qs, u"text"_qs};
    return {{u"kind"_qs, kinds.at(static_cast<int>(label.kind))}, {u"text"_qs, label.text}};
}

int VekRules::avatarPairIndex(qint64 seed) const {
    return vekAvatarPairIndex(seed);
}

QString VekRules::avatarInitial(const QString &name) const {
    return vekAvatarInitial(name);
}

QVariantMap VekRules::iconBadge(const VekTokens &tokens, const QColor &onSurface, const QString &icon,
                                const QColor &color) const {
    // UCS-4 joins surrogate pairs, so an icon outside the basic plane still counts as one code
    // point.
    const QList<uint> codePoints = icon.toUcs4();
    const char32_t codePoint = codePoints.isEmpty() ? 0 : codePoints.constFirst();
    const bool given = color.isValid() && color.alpha() > 0;
    const VekIconBadgeColors c =
        vekIconBadgeColors(tokens, onSurface, codePoint, given ? std::optional(color) : std::nullopt);
    return {{u"foreground"_qs, c.foreground},
            {u"fill"_qs, c.fill},
            {u"fillLight"_qs, c.fillLight},
            {u"border"_qs, c.border}};
}

QColor VekRules::toneColor(const VekTokens &tokens, int tone) const {
    return tokens.toneColor(static_cast<VekTone>(std::clamp(tone, 0, 4)));
}

QVariantMap VekRules::buttonLook(int variant, bool enabled, const VekTokens &tokens,
                                 const VekColorScheme &scheme) const {
    // These starting values are the whole look of a plain button and of an unknown variant; the
    // cases change only what differs.
    QColor fill = Qt::transparent;
    QColor foreground = scheme.primary;
    int minimumHeight = 44;
    switch (variant) {
    case VekButtonVariant::Primary:
        fill = enabled ? scheme.primary : scheme.surfaceContainerHigh;
        foreground = scheme.onPrimary;
        minimumHeight = 50;
        break;
    case VekButtonVariant::Secondary:
        fill = withAlpha(scheme.primary, tokens.isDark() ? 0.22 : 0.12);
        minimumHeight = 50;
        break;
    case VekButtonVariant::Danger:
        foreground = tokens.danger();
        break;
    default:
        break;
    }
    // A disabled button takes the tertiary text colour whatever the switch chose, so that
    // foreground counts only while enabled.
    return {{u"fill"_qs, fill},
            {u"foreground"_qs, enabled ? foreground : tokens.textTertiary()},
            {u"minimumHeight"_qs, minimumHeight}};
}

QColor VekRules::dialogActionColor(int tone, const VekColorScheme &scheme) const {
    switch (tone) {
    case VekDialogTone::Primary:
        return scheme.primary;
    case VekDialogTone::Danger:
        return scheme.error;
    default:
        return scheme.onSurface;
    }
}

QColor VekRules::pillForeground(bool selected, const VekColorScheme &scheme) const {
    constexpr double kReadableText = 4.5;
    return selected ? VekColors::ensureContrast(scheme.primary, scheme.primaryContainer, kReadableText)
                    : scheme.onSurface;
}

int VekRules::clampedIndex(int index, int count) const {
    return vekClampedIndex(index, count);
}

int VekRules::steppedIndex(int index, int step, int count) const {
    return vekSteppedIndex(index, step, count);
}

int VekRules::arrowStep(int key, bool vertical) const {
    return vekArrowStep(key, vertical);
}

int VekRules::destinationForKey(int key, int modifiers, int current, int count) const {
    return vekDestinationForKey(key, Qt::KeyboardModifiers(modifiers), current, count);
}

double VekRules::cappedTextSize(double scaledSize, double textScale, double cap) const {
    // A size of 30 at scale 2 with a cap of 1.5 becomes 30 / 2 * 1.5 = 22.5; at or below the cap
    // it is unchanged.
    return textScale > cap ? scaledSize / textScale * cap : scaledSize;
}

bool VekRules::usesTabBar(double width, double height) const {
    return VekFoldMetrics::fromScreen(QSizeF(width, height), {}).usesTabBar();
}

double VekRules::rowInset(QQuickItem *row) const {
    if (!row)
        return 16;
    // An item without this property gives an invalid variant, so a declared indent of 0 is still
    // honoured.
    const QVariant declared = row->property("dividerInset");
    if (declared.isValid())
        return declared.toDouble();
    // A padding wrapper passes its child's indent on; an empty one is an empty box.
    if (row->property("vekPaddingWrapper").toBool()) {
        const QList<QQuickItem *> children = row->childItems();
        return children.isEmpty() ? 16 : rowInset(children.constFirst());
    }
    return 16;
}

bool VekRules::insideCard(QQuickItem *item) const {
    // The walk starts at the parent, so an item that is itself a card scope does not count as
    // inside one.
    for (QQuickItem *ancestor = item ? item->parentItem() : nullptr; ancestor;
         ancestor = ancestor->parentItem()) {
        if (ancestor->property("vekCardScope").toBool())
            return true;
    }
    return false;
}

QList<double> VekRules::groupDividers(const QJSValue &rows) const {
    // A Repeater among the children is no row: it takes no place and gets no divider, so the rows it makes
    // start without one.
    QList<quint32> laidOut;
    QList<VekGroupRow> described;
    const quint32 count = rows.property(u"length"_qs).toUInt();
    for (quint32 i = 0; i < count; ++i) {
        auto *row = qobject_cast<QQuickItem *>(rows.property(i).toQObject());
        // Compared by class name, as the Repeater's class is not in Qt Quick's public headers.
        if (row && row->inherits("QQuickRepeater"))
            continue;
        laidOut << i;
        described << VekGroupRow{row && row->property("vekSeparator").toBool(), rowInset(row)};
    }
    // Answers go back to the original positions: for row, Repeater, row, laidOut is {0, 2}, so the
    // second answer lands at index 2 and index 1 keeps -1.
    QList<double> insets(count, -1);
    const QList<std::optional<double>> dividers = vekGroupDividers(described);
    for (qsizetype i = 0; i < dividers.size(); ++i)
        insets[laidOut.at(i)] = dividers.at(i).value_or(-1);
    return insets;
}

QColor VekRules::withAlpha(const QColor &color, double alpha) const {
    QColor result = color;
    // Replaces the colour's own alpha; the two are not multiplied.
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

QList<VekShadow> VekRules::raisedShadows() const {
    // The top byte is alpha (0x24 is 36 of 255). QColor's plain QRgb constructor would ignore it
    // and give opaque black.
    return {VekShadow(QColor::fromRgba(0x24000000), 0, 2, 2),
            VekShadow(QColor::fromRgba(0x1F000000), 0, 1, 5)};
}

QColor VekRules::glassFill(const VekTokens &tokens, const QColor &surface, const QColor &fill,
                           bool opaque) const {
    if (!(tokens.solid() || opaque) || fill.alphaF() >= 1)
        return fill;
    const double a = fill.alphaF();
    // Ordinary source-over mixing: a fill channel of 1 at alpha 0.25 over a surface channel of 0
    // gives 0.25. The surface's own alpha is not considered.
    const auto channel = [a](float x, float y) { return static_cast<float>(x * a + y * (1 - a)); };
    return QColor::fromRgbF(channel(fill.redF(), surface.redF()), channel(fill.greenF(), surface.greenF()),
                            channel(fill.blueF(), surface.blueF()), 1.0f);
}

void VekToastSlot::show(QQuickItem *overlay, const QString &message) {
    // Runs before the engine check, so the old toast goes even when the new one cannot be made.
    hide();
    QQmlEngine *engine = overlay ? qmlEngine(overlay) : nullptr;
    if (!engine)
        return;
    QQmlComponent component(engine, QUrl(u"qrc:/VektonUi/VekToastView.qml"_qs));
    // Creation is split so that the message and parents are set before completeCreate finishes the
    // bindings and runs the completion handlers.
    QObject *object = component.beginCreate(engine->rootContext());
    auto *entry = qobject_cast<QQuickItem *>(object);
    if (!entry) {
        qCWarning(lcVektonUi) << component.errors();
        delete object;
        return;
    }
    entry->setProperty("message", message);
    // On top of everything in the window, popups included.
    QQuickItem *host = overlay->window() ? overlay->window()->contentItem() : overlay;
    entry->setParentItem(host);
    // The visual parent above places the toast in the scene; this one owns it, so it is destroyed
    // with the host.
    entry->setParent(host);
    component.completeCreate();
    m_current = entry;
    // As a child of the entry, the timer dies with it. Should it fire while a replaced entry still
    // awaits deletion, remove leaves the newer m_current alone.
    auto *timer = new QTimer(entry);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, this, [this, guard = QPointer(entry)] {
        if (guard)
            remove(guard);
    });
    timer->start(m_lifetime);
    Q_EMIT currentChanged();
}

void VekToastSlot::hide() {
    if (m_current)
        remove(m_current);
}

void VekToastSlot::remove(QQuickItem *entry) {
    const bool wasCurrent = entry == m_current;
    // Detaching takes the toast off the screen at once. Deletion has to wait for the event loop,
    // because this may run inside the timeout of the entry's own timer.
    entry->setParentItem(nullptr);
    entry->setParent(nullptr);
    entry->deleteLater();
    if (wasCurrent) {
        m_current = nullptr;
        Q_EMIT currentChanged();
    }
}

void VekOutsidePress::setItem(QQuickItem *item) {
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, &QQuickItem::windowChanged, this, &VekOutsidePress::watch);
    m_item = item;
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &VekOutsidePress::watch);
    // The new item may already be in a window, in which case no windowChanged would arrive to
    // start the watching.
    watch();
    Q_EMIT itemChanged();
}

void VekOutsidePress::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    watch();
    Q_EMIT enabledChanged();
}

void VekOutsidePress::watch() {
    // Null when disabled, without an item, or while the item is in no window; the filter is then
    // taken off the old window and put on none.
    QQuickWindow *window = m_enabled && m_item ? m_item->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool VekOutsidePress::eventFilter(QObject *watched, QEvent *event) {
    QQuickItem *item = m_item.data();
    if (watched != m_window || !item ||
        (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::TouchBegin))
        return false;
    const auto *pointerEvent = static_cast<QPointerEvent *>(event);
    // Every point must lie outside: a two-finger touch with one finger on the item is not
    // reported.
    const bool outside = std::ranges::all_of(pointerEvent->points(), [item](const QEventPoint &point) {
        return !item->contains(item->mapFromScene(point.scenePosition()));
    });
    if (outside)
        Q_EMIT pressed();
    // The press is only observed, so it goes on to whatever lies under it.
    return false;
}

void VekCompletion::answer(const QVariant &value) {
    if (m_done)
        return;
    // Set before the signal, so that a handler calling back in finds the completion done and
    // cannot finish it twice.
    m_done = true;
    Q_EMIT finished(value, true);
}

void VekCompletion::dismiss() {
    if (m_done)
        return;
    m_done = true;
    Q_EMIT finished(QVariant(), false);
}

void VekCompletion::abandon() {
    if (m_done)
        return;
    // Set before dismiss emits, so that handlers of finished can already tell this from an
    // ordinary dismissal.
    m_abandoned = true;
    dismiss();
}
