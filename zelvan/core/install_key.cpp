/*
 * Makes random hexadecimal keys and keeps one of them per installation in the secure store.
 * getOrCreate() does its read, check and write as one job in a queue shared by the whole process,
 * so a second caller finds the key the first one wrote.
 */
#include "zelvan/core/install_key.h"

#include "zelvan/storage/serial_queue.h"

#include <QRegularExpression>
#include <openssl/rand.h>
#include <stdexcept>

namespace {

quint8 secureRandomByte() {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1)
        throw std::runtime_error("the secure random generator failed");
    return byte;
}

bool isInstallKey(const QString &value) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[a-f0-9]{32,64}"_qs));
    return pattern.match(value).hasMatch();
}

} // namespace

QString zelvanRandomHex(int n, const ZelvanRandomByte &random) {
    QString hex;
    hex.reserve(2 * n);
    // Padding to two digits keeps the length at 2n: byte 10 becomes "0a", not "a".
    for (int i = 0; i < n; ++i)
        hex += u"%1"_qs.arg(uint(random ? random() : secureRandomByte()), 2, 16, QChar(u'0'));
    return hex;
}

QString zelvanRequestKey() {
    return zelvanRandomHex(32);
}

QCoro::Task<QString> ZelvanInstallKey::getOrCreate(ZelvanSecureStore &store) {
    static ZelvanSerialQueue calls;
    return calls.run([&store]() -> QCoro::Task<QString> {
        const QString key = QString::fromLatin1(storeKey);
        // A stored value of the wrong form is treated like a missing one and overwritten below.
        if (const auto stored = co_await store.read(key); stored && isInstallKey(*stored))
            co_return *stored;
        const QString created = zelvanRandomHex(32);
        co_await store.write(key, created);
        co_return created;
    });
}
