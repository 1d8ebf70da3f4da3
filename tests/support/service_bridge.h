#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <functional>

// The host's service bridge as the pages' scenes see it: the singleton "Service" of the QML module "Test",
// whose `config` is what the test's source gives at the moment a scene reads it.
class ServiceBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant config READ config CONSTANT)

public:
    static void registerInQml(std::function<QVariant()> config) {
        qmlRegisterSingletonType<ServiceBridge>("Test", 1, 0, "Service", [config](QQmlEngine *, QJSEngine *) {
            return new ServiceBridge(config);
        });
    }

    QVariant config() const { return m_config(); }

private:
    explicit ServiceBridge(std::function<QVariant()> config)
        : m_config(std::move(config)) {}

    std::function<QVariant()> m_config;
};
