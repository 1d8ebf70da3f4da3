/*
 * Holds what the user enters and sends it as one ticket. componentComplete() fetches the
 * application's context and may prefill the contact; submit() validates, copies the fields,
 * uploads the pictures and then posts the ticket with their ids. m_submitting spans both requests
 * and turns away a second submit, a category change and the picture dialog. Failures end in
 * fail(), which unlocks the form and sets the error line.
 */
#include "zelvan/feedback/qml/feedback_form_model.h"

#include "zelvan/core/api_error.h"
#include "zelvan/core/error_text.h"
#include "zelvan/core/install_key.h"
#include "zelvan/feedback/qml/feedback_page_log.h"

#include <QPointer>

namespace {

// The error line of a failed submit.
QString submitFailure(const std::exception_ptr &failure, const ZelvanFeedbackStrings &strings) {
    try {
        std::rethrow_exception(failure);
    } catch (const ZelvanApiError &error) {
        // A network failure gets its own text. Other API errors show the service's message, except
        // server_error or an empty message, which fall through to the general text, as do
        // exceptions of other types.
        if (error.error() == u"network")
            return strings.networkError;
        if (error.error() != u"server_error" && !error.message().isEmpty())
            return error.message();
    } catch (...) {
        qCDebug(lcFeedbackPage) << "submitting failed:" << zelvanErrorText(failure);
    }
    return strings.submitFailed;
}

} // namespace

ZelvanFeedbackFormModel::ZelvanFeedbackFormModel(QObject *parent)
    : ZelvanFeedbackPageModel(parent)
    , m_requestKey(zelvanRequestKey()) {}

// Ignores values outside the three known ones, so the category sent is one that categories()
// offers.
void ZelvanFeedbackFormModel::setCategory(const QString &category) {
    if (m_submitting || (category != u"bug" && category != u"suggestion" && category != u"other"))
        return;
    m_category = category;
    Q_EMIT changed();
}

QVariantList ZelvanFeedbackFormModel::categories() const {
    QVariantList options;
    for (const QString &value : {u"bug"_qs, u"suggestion"_qs, u"other"_qs})
        options << QVariantMap{{u"value"_qs, value}, {u"label"_qs, strings().categoryName(value)}};
    return options;
}

// Cuts before comparing, so 5001 characters are stored as the first 5000, and input that changes
// nothing after the cut emits no signal.
void ZelvanFeedbackFormModel::setMessage(const QString &message) {
    if (message.left(maxMessageLength) == m_message)
        return;
    m_message = message.left(maxMessageLength);
    Q_EMIT changed();
}

void ZelvanFeedbackFormModel::setContact(const QString &contact) {
    if (contact.left(maxContactLength) == m_contact)
        return;
    m_contact = contact.left(maxContactLength);
    Q_EMIT changed();
}

void ZelvanFeedbackFormModel::setError(const QString &error) {
    m_error = error;
    Q_EMIT changed();
}

// Clears m_submitting first, so the one signal from setError() announces both changes.
void ZelvanFeedbackFormModel::fail(const QString &error) {
    m_submitting = false;
    setError(error);
}

// Runs once QML has set the initial properties; in the constructor the config would still be
// empty.
void ZelvanFeedbackFormModel::componentComplete() {
    if (!config().appContext)
        return;
    // The function is copied into the coroutine, so it stays alive even if the config is replaced
    // during the wait.
    [[maybe_unused]] const QCoro::Task<> running =
        [](QPointer<ZelvanFeedbackFormModel> self,
           std::function<QCoro::Task<ZelvanAppContext>()> appContext) -> QCoro::Task<> {
        std::optional<ZelvanAppContext> context;
        try {
            context = co_await appContext();
        } catch (...) {
            // The form keeps the empty context, which a submit then sends.
            qCDebug(lcFeedbackPage) << "reading the app context failed:"
                                    << zelvanErrorText(std::current_exception());
        }
        if (!self || !context)
            co_return;
        self->m_appContext = *context;
        // A contact typed during the wait wins over the context's own.
        if (self->m_contact.isEmpty())
            self->setContact(context->contact());
    }(this, config().appContext);
}

void ZelvanFeedbackFormModel::pickImages() {
    if (m_submitting)
        return;
    // The callback gets the page as an argument instead of capturing it, because the form may be
    // gone when the dialog closes. The cast holds since the base passes back the same object.
    ZelvanFeedbackPageModel::pickImages([](ZelvanFeedbackPageModel &page) {
        auto &form = static_cast<ZelvanFeedbackFormModel &>(page);
        form.setError(form.ticketStrings().imageUploadFailed);
    });
}

void ZelvanFeedbackFormModel::submit() {
    if (m_submitting)
        return;
    if (m_message.trimmed().isEmpty())
        return setError(strings().emptyMessage);
    m_submitting = true;
    setError({});
    // The fields are copied before the first wait, so typing during the upload doesn't alter what
    // is sent. Only the uploads are filled in later.
    ZelvanFeedbackSubmission pending{.context = m_appContext,
                                     .installKey = installKey(),
                                     .category = m_category,
                                     .contact = m_contact.trimmed(),
                                     .message = m_message.trimmed(),
                                     .requestKey = m_requestKey,
                                     .uploads = {}};
    [[maybe_unused]] const QCoro::Task<> running = [](QPointer<ZelvanFeedbackFormModel> self,
                                                      std::shared_ptr<ZelvanFeedbackApi> api,
                                                      ZelvanFeedbackSubmission submission) -> QCoro::Task<> {
        try {
            // Pictures go first because the ticket refers to them by id. If one fails, no ticket
            // is posted, and the next attempt skips those that already have an id.
            submission.uploads = co_await zelvanUploadPending(self->images(), api, submission.installKey);
        } catch (...) {
            qCDebug(lcFeedbackPage) << "uploading the images failed:"
                                    << zelvanErrorText(std::current_exception());
            if (self)
                self->fail(self->ticketStrings().imageUploadFailed);
            co_return;
        }
        std::exception_ptr failure;
        try {
            co_await api->submit(submission);
        } catch (...) {
            failure = std::current_exception();
        }
        // The ticket may have arrived even though the page is gone; there is just nobody left to
        // tell.
        if (!self)
            co_return;
        if (failure)
            co_return self->fail(submitFailure(failure, self->strings()));
        // Only success replaces the key: a retry after a failure repeats the old one, while the
        // next feedback counts as new. Both signals go out with the form already unlocked.
        self->m_requestKey = zelvanRequestKey();
        self->m_submitting = false;
        Q_EMIT self->changed();
        Q_EMIT self->submitted(self->strings().submitted);
    }(this, api(), std::move(pending));
}
