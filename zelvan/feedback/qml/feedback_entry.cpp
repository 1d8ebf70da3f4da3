/*
 * Fetches the install key from the store in a coroutine that runs on after installKey() returns,
 * then hands it to the QML callback.
 */
#include "zelvan/feedback/qml/feedback_entry.h"

#include "zelvan/core/error_text.h"
#include "zelvan/core/install_key.h"
#include "zelvan/feedback/qml/feedback_page_log.h"

#include <QPointer>

void ZelvanFeedbackEntry::installKey(const ZelvanFeedbackConfig &config, const QJSValue &done) {
    if (!config.store || !done.isCallable())
        return;
    // The lambda captures nothing: parameters live in the coroutine's frame, whereas captures
    // would die with the lambda at the end of this statement. The store is a plain pointer and
    // must outlive the wait.
    [[maybe_unused]] const QCoro::Task<> running =
        [](QPointer<ZelvanFeedbackEntry> self, ZelvanSecureStore *store, QJSValue callback) -> QCoro::Task<> {
        QString key;
        try {
            key = co_await ZelvanInstallKey::getOrCreate(*store);
        } catch (...) {
            qCDebug(lcFeedbackPage) << "getting the install key failed:"
                                    << zelvanErrorText(std::current_exception());
            co_return;
        }
        if (self)
            callback.call({key});
    }(this, config.store, done);
}
