/*
 * Ties the return of the keyboard focus to the overlay's own life: a helper object parented to the
 * overlay keeps a guarded pointer to the focused item and acts on the closing signal.
 */
#include "vekton_ui/quick/focus_return.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Lives as a child of one overlay and hears its closing.
class FocusHolder : public QObject {
    Q_OBJECT

public:
    FocusHolder(QObject *overlay, QQuickItem *holder)
        : QObject(overlay)
        , m_holder(holder) {}

public Q_SLOTS:
    void handBack() {
        if (m_holder && m_holder->window() && m_holder->isVisible() && m_holder->isEnabled())
            m_holder->forceActiveFocus(Qt::PopupFocusReason);
    }

private:
    QPointer<QQuickItem> m_holder;
};

} // namespace

void VekFocusReturn::returnAfter(QObject *overlay, QQuickItem *context) {
    QQuickWindow *window = context ? context->window() : nullptr;
    if (!overlay || !window || !window->activeFocusItem())
        return;
    auto *holder = new FocusHolder(overlay, window->activeFocusItem());
    // The signal is looked up by name at run time, because the overlay is known here only as a
    // QObject.
    connect(overlay, SIGNAL(aboutToHide()), holder, SLOT(handBack()));
}

#include "focus_return.moc"
