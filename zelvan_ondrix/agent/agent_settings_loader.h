#pragma once

#include "zelvan_agent/settings/agent_settings_model.h"
#include "zelvan_ondrix/agent/agent_control.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace ondrix {

// Behind the settings tab's agent entry: loads the agent control when it is made, then keeps the agent
// settings page's configuration up to date after each change. A failed load is shown with a retry.
class AgentSettingsLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(ZelvanAgentSettingsModel *settings READ settings CONSTANT)
    // "zh" or "en": the language of the failure texts; the agent settings page itself is in Chinese.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY languageChanged)
    Q_PROPERTY(QString failureHeading READ failureHeading NOTIFY languageChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY languageChanged)
    Q_PROPERTY(QString retryLabel READ retryLabel NOTIFY languageChanged)

public:
    enum Status { Loading, Ready, Failed };
    Q_ENUM(Status)

    using Load = std::function<QCoro::Task<std::unique_ptr<ZelvanOndrixAgentControl>>()>;

    explicit AgentSettingsLoader(QObject *parent = nullptr);
    ~AgentSettingsLoader() override;

    // How loaders made from now on get their control: `ZelvanOndrixAgentControl::load` unless replaced.
    // Tests replace it.
    static void setLoad(Load load);

    Status status() const { return m_status; }
    ZelvanAgentSettingsModel *settings() { return &m_settings; }
    const QString &language() const { return m_language; }
    void setLanguage(const QString &language);
    QString failureTitle() const;
    QString failureHeading() const;
    QString failureMessage() const;
    QString retryLabel() const;

    // Loads again after a failure; does nothing otherwise.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void statusChanged();
    void languageChanged();

private:
    QCoro::Task<> loadControl();
    void setStatus(Status status);
    // Hands the page a configuration made from the control's current values.
    void refresh();
    QString choose(const QString &english, const QString &chinese) const;

    Status m_status = Loading;
    QString m_language = u"en"_qs;
    std::unique_ptr<ZelvanOndrixAgentControl> m_control;
    ZelvanAgentSettingsModel m_settings;
};

} // namespace ondrix
