#pragma once

#include "zelvan_ondrix/ui/common/coordinator_view_model.h"

#include <QVariantList>

namespace ondrix::ui {

// What the incoming-request sheet shows of one pending request, found by its id. Once the request is no
// longer pending (answered elsewhere, or expired) `pending` turns false and the sheet closes.
class IncomingRequestModel : public CoordinatorViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString requestId READ requestId WRITE setRequestId NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString alias READ alias NOTIFY changed)
    Q_PROPERTY(QString device READ device NOTIFY changed)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    // [{icon, text}] of the first five files; empty when a preview is shown.
    Q_PROPERTY(QVariantList files READ files NOTIFY changed)
    Q_PROPERTY(QString moreFiles READ moreFiles NOTIFY changed)

public:
    using CoordinatorViewModel::CoordinatorViewModel;

    const QString &requestId() const { return m_requestId; }
    void setRequestId(const QString &id);
    bool pending() const { return m_pending; }
    QString alias() const { return m_alias; }
    QString device() const { return m_device; }
    QString fingerprint() const { return m_fingerprint; }
    QString summary() const { return m_summary; }
    QString preview() const { return m_preview; }
    QVariantList files() const { return m_files; }
    QString moreFiles() const { return m_moreFiles; }

    // Answers exactly the request shown; nothing when it is no longer pending.
    Q_INVOKABLE void respond(bool accept, bool trust);

Q_SIGNALS:
    void changed();

protected:
    void refresh() override;

private:
    QString m_requestId;
    bool m_pending = false;
    bool m_shown = false;
    QString m_alias, m_device, m_fingerprint, m_summary, m_preview, m_moreFiles;
    QVariantList m_files;
};

} // namespace ondrix::ui
