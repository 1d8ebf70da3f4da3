#pragma once

#include "zelvan/core/secure_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

// One byte (0..255) from a random source.
using ZelvanRandomByte = std::function<quint8()>;

// 2n lower-case hexadecimal digits from `random`, or from the process's secure generator.
QString zelvanRandomHex(int n, const ZelvanRandomByte &random = {});

// A fresh 64-digit key that lets the service recognise a repeated submission; never stored.
QString zelvanRequestKey();

// The random per-installation key that identifies this installation's tickets.
class ZelvanInstallKey {
public:
    static constexpr auto storeKey = "zelvan_feedback_install_key";

    // The stored key when it is 32 to 64 lower-case hex digits; otherwise a new 64-digit key, written to
    // the store before it is returned. Calls run one at a time, so calls that overlap share one key and
    // one write. Store failures reach the caller.
    static QCoro::Task<QString> getOrCreate(ZelvanSecureStore &store);
};
