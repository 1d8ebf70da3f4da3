#pragma once

#include "zelvan_ondrix/ui/common/coordinator_view_model.h"
#include "zelvan_ondrix/ui/history/history_record_model.h"
#include "zelvan_ondrix/ui/transfer/active_transfers_model.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace ondrix::ui {

// The History tab: the transfers in progress, the finished ones as rows, and what can be done with a
// finished one (open or show its file, copy its text).
class HistoryTabModel : public CoordinatorViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondrix::ui::HistoryRecordModel *records READ records CONSTANT)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY changed)
    Q_PROPERTY(ondrix::ui::ActiveTransfersModel *transfers READ transfers CONSTANT)
    Q_PROPERTY(bool hasActive READ hasActive NOTIFY changed)

public:
    // Opens a file, or shows it in its folder; fails when that cannot be started.
    using FileAction = std::function<QCoro::Task<>(QString path)>;

    explicit HistoryTabModel(QObject *parent = nullptr);

    HistoryRecordModel *records() const { return m_records; }
    bool hasHistory() const { return m_records->rowCount() > 0; }
    ActiveTransfersModel *transfers() const { return m_transfers; }
    bool hasActive() const { return m_transfers->count() > 0; }

    // The platform bridge's opener and file manager, unless a test replaces them.
    static void setFileActions(FileAction open, FileAction reveal);

    Q_INVOKABLE void clearHistory();
    // The action sheet of a record: {title, cancelLabel, actions: [{label, value}]}.
    Q_INVOKABLE QVariantMap recordSheet(const QString &recordId);
    // Carries out "open", "reveal" or "copy" for the record; "openAnyway" opens a runnable file that the
    // user was asked about.
    Q_INVOKABLE void act(const QString &recordId, const QString &action);
    // The choices offered before a runnable file is opened: {title, message, actions: [{label, value,
    // tone}]}.
    Q_INVOKABLE QVariantMap runnableDialog() const;

Q_SIGNALS:
    void changed();
    void toast(const QString &message);
    // Opening the record's file may run code: the user is asked first (runnableDialog), and the answer comes
    // back through act().
    void runnableOpenAsked(const QString &recordId);

protected:
    void refresh() override;

private:
    std::optional<transfer::TransferHistoryRecord> findRecord(const QString &id) const;
    QCoro::Task<> runFileAction(FileAction action, QString path);

    HistoryRecordModel *m_records;
    ActiveTransfersModel *m_transfers;
    bool m_hasHistory = false;
    bool m_hasActive = false;
    // The record whose sheet was shown last: it can be acted on although it left the history meanwhile.
    std::optional<transfer::TransferHistoryRecord> m_sheetRecord;
};

} // namespace ondrix::ui
