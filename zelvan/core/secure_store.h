#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Secret strings kept under string keys; the application supplies the implementation.
class ZelvanSecureStore {
public:
    virtual ~ZelvanSecureStore() = default;

    // No value when nothing is stored under `key`.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Replaces an earlier value.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};
