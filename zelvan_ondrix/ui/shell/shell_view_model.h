#pragma once

#include "zelvan_ondrix/ui/common/coordinator_view_model.h"

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantList>

namespace ondrix::ui {

// What the shell page shows around its tabs and what it reacts to: the selected tab, the Transfer tab's
// badge, files dragged over and dropped onto the window, and, at the coordinator's change notifications,
// the haptic of a finished receive, the received-text dialog and the incoming-request sheet, each shown one
// at a time after the next frame.
class ShellViewModel : public CoordinatorViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Where the page is drawn; scheduled steps run after its next frame.
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    // [{icon, selected, label, badge}] in tab order; `badge` is the count the Transfer tab carries.
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    Q_PROPERTY(int transferBadge READ transferBadge NOTIFY destinationsChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)
    Q_PROPERTY(QString receivedTextTitle READ receivedTextTitle CONSTANT)
    // [{label, value, tone}] of the received-text dialog.
    Q_PROPERTY(QVariantList receivedTextActions READ receivedTextActions CONSTANT)

public:
    enum Tab { TransferTab, WebDropTab, HistoryTab, SettingsTab };
    Q_ENUM(Tab)

    explicit ShellViewModel(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    bool dragging() const { return m_dragging; }
    QVariantList destinations() const;
    int transferBadge() const { return m_transferBadge; }
    QStringList tabLabels() const;
    QString receivedTextTitle() const;
    QVariantList receivedTextActions() const;

    Q_INVOKABLE void dragEntered();
    Q_INVOKABLE void dragExited();
    // Stages the dropped local files and folders, in the order given, then tells how many were added and
    // how many the full list left out.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls);
    // The incoming-request sheet has closed, however it was closed.
    Q_INVOKABLE void incomingSheetClosed();
    // The received-text dialog has closed with `value` ("copy", "close", or nothing).
    Q_INVOKABLE void receivedTextClosed(const QVariant &value);
    Q_INVOKABLE void openReceivedFile(const QString &path);

Q_SIGNALS:
    void windowChanged();
    void tabIndexChanged();
    void draggingChanged();
    void destinationsChanged();
    // Show the incoming-request sheet for the request `requestId`.
    void incomingSheetDue(const QString &requestId);
    void receivedTextDue(const QString &text);
    void toast(const QString &message);

protected:
    void refresh() override;

private:
    void afterNextFrame(std::function<void()> step);
    QCoro::Task<> stage(QStringList paths);
    QCoro::Task<> open(QString path);

    QPointer<QQuickWindow> m_window;
    int m_tabIndex = TransferTab;
    bool m_dragging = false;
    int m_transferBadge = 0;
    bool m_incomingSheetOpen = false;
    bool m_textDialogOpen = false;
    // The text of the dialog shown or scheduled, which its copy action copies.
    QString m_shownText;
    int m_lastReceivedTextSeq = 0;
    int m_lastReceiveOutcomeSeq = 0;
};

} // namespace ondrix::ui
