#include "zelvan_ondrix/services/file_secure_store.h"

#include "zelvan/storage/atomic_text_writer.h"

#include <QFile>

namespace ondrix {

namespace {

bool isSafeFileCharacter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

} // namespace

FileSecureStore::FileSecureStore(QString folder, std::shared_ptr<const transfer::DataProtection> protection)
    : m_folder(std::move(folder))
    , m_protection(std::move(protection)) {}

QString FileSecureStore::fileFor(const QString &key) const {
    QString name = key;
    for (QChar &c : name) {
        if (!isSafeFileCharacter(c))
            c = u'_';
    }
    return m_folder + u'/' + name;
}

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key) {
    QFile file(fileFor(key));
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        co_return std::nullopt;
    co_return transfer::unsealText(QString::fromUtf8(content), *m_protection);
}

QCoro::Task<> FileSecureStore::write(QString key, QString value) {
    // Sealed before the folder is touched, so a sealing failure leaves the disk as it was.
    QString sealed = transfer::sealText(value, *m_protection);
    // The writer makes a missing folder owner-only; one made by anything else is narrowed here.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString file = fileFor(key);
    co_await writeTextAtomic(std::move(file), std::move(sealed));
}

QCoro::Task<> FileSecureStore::remove(QString key) {
    QFile::remove(fileFor(key));
    co_return;
}

} // namespace ondrix
