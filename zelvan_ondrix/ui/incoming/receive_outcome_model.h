#pragma once

#include "zelvan_ondrix/ui/common/coordinator_view_model.h"

#include <QVariantMap>
#include <chrono>
#include <memory>

namespace ondrix::ui {

class DisplayTimer;

// The coordinator's receive-outcome notice as the completion card shows it. Each new notice (by id)
// starts its own display time; when it runs out the notice is cleared, but only while it is still the
// one on screen, so a timer never clears a newer notice.
class ReceiveOutcomeModel : public CoordinatorViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(QString noticeId READ noticeId NOTIFY changed)
    Q_PROPERTY(bool completed READ completed NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    // The first saved file; empty when there is nothing to open.
    Q_PROPERTY(QString openPath READ openPath NOTIFY changed)
    // The card that this change took off the screen, so that it can be seen leaving: {completed, title,
    // detail, fileName, openPath}; empty when no card was shown before.
    Q_PROPERTY(QVariantMap leaving READ leaving NOTIFY changed)

public:
    // How long a notice stays on screen.
    static constexpr std::chrono::seconds displayTime{5};

    explicit ReceiveOutcomeModel(QObject *parent = nullptr);
    ~ReceiveOutcomeModel() override;

    bool present() const { return !m_noticeId.isEmpty(); }
    const QString &noticeId() const { return m_noticeId; }
    bool completed() const { return m_completed; }
    const QString &title() const { return m_title; }
    const QString &detail() const { return m_detail; }
    const QString &fileName() const { return m_fileName; }
    const QString &openPath() const { return m_openPath; }
    const QVariantMap &leaving() const { return m_leaving; }

    // Clears the notice shown, not one that has replaced it meanwhile.
    Q_INVOKABLE void dismiss();
    // Whether opening the file may run code, so that the user is asked first.
    Q_INVOKABLE bool isRunnable(const QString &path) const;
    Q_INVOKABLE void revealInFolder(const QString &path) const;

Q_SIGNALS:
    void changed();

protected:
    void refresh() override;

private:
    std::unique_ptr<DisplayTimer> m_timer;
    QString m_noticeId;
    bool m_completed = false;
    QString m_title, m_detail, m_fileName, m_openPath;
    QVariantMap m_leaving;
};

} // namespace ondrix::ui
