#pragma once

#include "zelvan/core/secure_store.h"

#include <QCoro/QCoroTimer>
#include <QMap>
#include <QStringList>
#include <chrono>

// A key store in memory that answers on a later turn of the event loop, as a disk-backed one would, and
// logs every call.
class MemorySecureStore : public ZelvanSecureStore {
public:
    QMap<QString, QString> values;
    QStringList log;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        log << u"read "_qs + key;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override {
        log << u"write "_qs + key;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        values.insert(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        log << u"remove "_qs + key;
        values.remove(key);
        co_return;
    }
};
