#pragma once

#include "zelvan_ondrix/ui/common/coordinator_view_model.h"
#include "zelvan_ondrix/ui/webdrop/web_drop_activity_model.h"
#include "zelvan_transfer/core/models/transfer_settings.h"

#include <QCoro/QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// The Web Drop tab: the direction and PIN chosen before a start (kept for as long as the tab lives), the
// start and stop through the coordinator, the link a browser opens, and the latest browser activity.
// While the server runs, or while a start or stop is under way, nothing that shapes the server can change.
class WebDropTabModel : public CoordinatorViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int mode READ mode NOTIFY changed)
    Q_PROPERTY(bool requirePin READ requirePin NOTIFY changed)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(QString link READ link NOTIFY changed)
    Q_PROPERTY(bool showsSelection READ showsSelection NOTIFY changed)
    Q_PROPERTY(QString selectionSummary READ selectionSummary NOTIFY changed)
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changed)
    Q_PROPERTY(QVariantList modeOptions READ modeOptions CONSTANT)
    Q_PROPERTY(bool hasActivity READ hasActivity NOTIFY changed)
    Q_PROPERTY(ondrix::ui::WebDropActivityModel *activity READ activity CONSTANT)

public:
    // The values of `mode`, as the pills carry them.
    enum Mode { SendToBrowser = 0, ReceiveFromBrowser = 1 };
    Q_ENUM(Mode)
    static constexpr int minimumPinLength = 4;

    explicit WebDropTabModel(QObject *parent = nullptr);

    int mode() const { return static_cast<int>(m_mode); }
    bool requirePin() const { return m_requirePin; }
    const QString &pin() const { return m_pin; }
    void setPin(const QString &pin);
    bool running() const;
    bool busy() const { return m_busy; }
    bool editable() const { return !running() && !m_busy; }
    // Empty while stopped, or while no address of this device is known yet.
    QString link() const;
    bool showsSelection() const { return m_mode == transfer::WebDropMode::sendToBrowser; }
    QString selectionSummary() const;
    QString toggleLabel() const;
    QVariantList modeOptions() const;
    bool hasActivity() const { return m_activity->rowCount() > 0; }
    WebDropActivityModel *activity() const { return m_activity; }

    Q_INVOKABLE void selectMode(int mode);
    Q_INVOKABLE void setRequirePin(bool on);
    // Starts a stopped server with the chosen mode and PIN, or stops a running one.
    Q_INVOKABLE void toggle();
    // Stages the files picked in the open-files dialog, in the dialog's order.
    Q_INVOKABLE void chooseFiles();
    Q_INVOKABLE void copyLink();

Q_SIGNALS:
    void changed();
    // A message for the tab's toast.
    void toast(const QString &message);

protected:
    void refresh() override;

private:
    // What the view shows of the coordinator; a change notification that changes none of it (a progress
    // tick of a transfer) reaches no binding.
    struct Shown {
        bool running = false;
        QString link;
        QString summary;
        bool hasActivity = false;
        bool operator==(const Shown &) const = default;
    };
    Shown shown() const;
    QCoro::Task<> runToggle(bool stop, std::optional<QString> pin);
    QCoro::Task<> runChooseFiles();
    void setBusy(bool busy);

    transfer::WebDropMode m_mode = transfer::WebDropMode::sendToBrowser;
    bool m_requirePin = false;
    QString m_pin;
    bool m_busy = false;
    Shown m_shown;
    WebDropActivityModel *m_activity;
};

} // namespace ondrix::ui
