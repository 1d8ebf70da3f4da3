/*
 * Drives the update page from one stage value: check() sets Checking, starts a coroutine on the
 * shared client, and the answer moves the stage to Failed, Available or Latest. The client is made
 * in componentComplete(), so the configuration has to be set before then. The text getters compute
 * their values from the stored release on each read and give an empty string while there is none.
 */
#include "zelvan/update/qml/update_page_model.h"

#include "zelvan/core/api_error.h"
#include "zelvan/core/error_text.h"
#include "zelvan/strings/language.h"
#include "zelvan/update/release_details.h"
#include "zelvan/update/update_api.h"

#include <QLoggingCategory>
#include <QPointer>

// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcUpdatePage, "zelvan.update.page", QtInfoMsg)

ZelvanUpdatePageModel::ZelvanUpdatePageModel(QObject *parent)
    : QObject(parent)
    , m_strings(ZelvanUpdateStrings::of()) {}

ZelvanUpdatePageModel::~ZelvanUpdatePageModel() = default;

void ZelvanUpdatePageModel::setConfig(const ZelvanUpdateConfig &config) {
    m_config = config;
    Q_EMIT configChanged();
}

QString ZelvanUpdatePageModel::currentVersionLabel() const {
    return u'v' + m_config.currentVersion;
}

QString ZelvanUpdatePageModel::releaseTag() const {
    return m_release ? u'v' + m_release->version() : QString();
}

QString ZelvanUpdatePageModel::notes() const {
    return m_release ? m_release->notesFor(zelvanStringsLanguage(QLocale())) : QString();
}

QString ZelvanUpdatePageModel::details() const {
    return m_release ? zelvanReleaseDetails(*m_release, m_strings) : QString();
}

void ZelvanUpdatePageModel::componentComplete() {
    // Waits until QML has assigned the initial properties. The client gets its own copy of the
    // configuration, so a later setConfig() changes the labels but not where this client looks.
    m_api = std::make_shared<ZelvanUpdateApi>(m_config);
    check();
}

void ZelvanUpdatePageModel::retry() {
    // There is no client before componentComplete(), and accepting only Failed keeps a second
    // check from starting while one is running.
    if (m_api && m_stage == Stage::Failed)
        check();
}

void ZelvanUpdatePageModel::check() {
    m_stage = Stage::Checking;
    m_error.clear();
    Q_EMIT changed();
    // The coroutine holds the client itself, so it may finish after this page has gone.
    [[maybe_unused]] const QCoro::Task<> running = [](QPointer<ZelvanUpdatePageModel> self,
                                                      std::shared_ptr<ZelvanUpdateApi> api) -> QCoro::Task<> {
        // Taken before the first co_await, while the page surely exists; the set itself is static,
        // so the reference stays usable in the handlers below even if the page is gone.
        const ZelvanUpdateStrings &strings = self->m_strings;
        QString failure;
        std::optional<ZelvanRelease> release;
        try {
            release = co_await api->check();
        } catch (const ZelvanApiError &error) {
            failure = error.error() == u"network" ? strings.networkError : strings.checkFailed;
        } catch (...) {
            qCDebug(lcUpdatePage) << "checking for an update failed:"
                                  << zelvanErrorText(std::current_exception());
            failure = strings.checkFailed;
        }
        // The page may have been destroyed during the wait, which turns the QPointer null; no
        // member may be touched before this test.
        if (!self)
            co_return;
        self->m_release = std::move(release);
        self->m_error = failure;
        // Failure is tested first because a failed check also leaves the release empty and would
        // otherwise read as Latest.
        self->m_stage = !failure.isEmpty() ? Stage::Failed
                        : self->m_release  ? Stage::Available
                                           : Stage::Latest;
        Q_EMIT self->changed();
    }(this, m_api);
}
