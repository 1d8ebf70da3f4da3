/*
 * Implements what the feedback pages share: settings from QML, a lazily made ticket client and the
 * picture dialog. Derived pages pass api() into their coroutines as a shared pointer, so a request
 * under way keeps its client even if the page or the config goes away.
 */
#include "zelvan/feedback/qml/feedback_page_model.h"

#include "zelvan/core/error_text.h"
#include "zelvan/feedback/qml/feedback_page_log.h"

#include <QPointer>

ZelvanFeedbackPageModel::ZelvanFeedbackPageModel(QObject *parent)
    : QObject(parent)
    , m_strings(ZelvanFeedbackStrings::of())
    , m_ticketStrings(ZelvanTicketStrings::of()) {}

void ZelvanFeedbackPageModel::setConfig(const ZelvanFeedbackConfig &config) {
    m_config = config;
    // Drops the client made for the former base URL; the next api() call builds one for the new
    // address.
    m_api.reset();
    Q_EMIT configChanged();
}

void ZelvanFeedbackPageModel::setInstallKey(const QString &installKey) {
    m_installKey = installKey;
    Q_EMIT configChanged();
}

void ZelvanFeedbackPageModel::removeImage(int row) {
    m_images.remove(row);
}

std::shared_ptr<ZelvanFeedbackApi> ZelvanFeedbackPageModel::api() {
    if (!m_api)
        m_api = std::make_shared<ZelvanFeedbackApi>(m_config.baseUrl);
    return m_api;
}

void ZelvanFeedbackPageModel::pickImages(std::function<void(ZelvanFeedbackPageModel &)> onRefused) {
    std::shared_ptr<ZelvanImagesDialog> picker = m_config.imagesDialog;
    if (!picker)
        picker = std::make_shared<ZelvanDesktopImagesDialog>();
    // The coroutine shares ownership of the dialog, which therefore outlives the page if the page
    // closes first.
    [[maybe_unused]] const QCoro::Task<> running =
        [](QPointer<ZelvanFeedbackPageModel> self, std::shared_ptr<ZelvanImagesDialog> dialog,
           std::function<void(ZelvanFeedbackPageModel &)> refused) -> QCoro::Task<> {
        QStringList paths;
        try {
            paths = co_await dialog->pickImages();
        } catch (...) {
            qCDebug(lcFeedbackPage) << "picking images failed:" << zelvanErrorText(std::current_exception());
            co_return;
        }
        // An empty list means the user cancelled, which is not an error and must not reach the
        // refusal callback.
        if (!self || paths.isEmpty())
            co_return;
        if (!self->m_images.add(paths))
            refused(*self);
    }(this, std::move(picker), std::move(onRefused));
}
