/*
 * Gives the device a lasting self-signed certificate and RSA key, stored as two PEM files in a
 * folder closed to other users. Loading accepts the stored pair only when both parts parse and
 * belong together. Otherwise a worker thread generates a new pair while the coroutine waits, and
 * the texts go to temporary files that are then renamed into place. OpenSSL builds and matches the
 * pair, while Qt's parsers supply the TLS configuration. An unusable stored pair leads to
 * generation, whereas I/O errors are thrown.
 */
#include "zelvan_transfer/core/security/tls_identity.h"

#include "zelvan_transfer/core/security/owner_only_folder.h"
#include "zelvan_transfer/core/security/secure_random.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/transfer/io_errors.h"

#include <QCoro/QCoroThread>
#include <QDateTime>
#include <QFile>
#include <QSslKey>
#include <QThread>
#include <filesystem>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <stdexcept>

namespace transfer {

namespace {

// Carries the OpenSSL free function in the type, so the owning pointers below release their
// objects on every path, including when check() throws halfway through building a certificate.
template <class T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *value) const { Free(value); }
};
template <class T, void (*Free)(T *)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using Bio = Owned<BIO, BIO_free_all>;
using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Certificate = Owned<X509, X509_free>;
using Name = Owned<X509_NAME, X509_NAME_free>;
using BigNumber = Owned<BIGNUM, BN_free>;

// The certificate starts this long before its creation, so a peer whose clock runs up to five
// minutes behind does not see it as not yet valid.
constexpr qint64 kClockSkewSeconds = 300;
// Counted from the backdated start, so the certificate ends five minutes short of 3650 days after
// its creation.
constexpr qint64 kValiditySeconds = 315'360'000; // 3650 days

void check(bool ok, const char *what) {
    if (!ok)
        throw std::runtime_error(std::string("TLS identity: ") + what + " failed");
}

// The bytes belong to the BIO, so they are copied into the string before the BIO is freed.
QString bioText(BIO *bio) {
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QString::fromLatin1(data, qsizetype(length));
}

QByteArray derOf(X509 *certificate) {
    // With a null output, i2d_X509 only reports the encoded size, which sizes the buffer for the
    // second call.
    const int length = i2d_X509(certificate, nullptr);
    check(length > 0, "certificate encoding");
    QByteArray der(length, Qt::Uninitialized);
    // A separate pointer is needed because i2d_X509 moves it past the bytes it writes.
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    check(i2d_X509(certificate, &out) == length, "certificate encoding");
    return der;
}

void addUtf8Entry(X509_NAME *name, int nid, const char *value) {
    check(X509_NAME_add_entry_by_NID(name, nid, V_ASN1_UTF8STRING,
                                     reinterpret_cast<const unsigned char *>(value), -1, -1, 0) == 1,
          "name entry");
}

// The certificate's DER as loading reads it: both marker lines and all white space removed, the rest
// Base64. Empty when that is not Base64.
QByteArray decodeCertificatePem(const QString &pem) {
    QString body = pem;
    body.remove(u"-----BEGIN CERTIFICATE-----"_qs).remove(u"-----END CERTIFICATE-----"_qs);
    QByteArray base64;
    for (const QChar c : std::as_const(body)) {
        if (!c.isSpace())
            base64.append(c.toLatin1());
    }
    // The default decoding skips invalid characters and could give wrong bytes for a damaged file;
    // aborting gives an empty result, which the caller treats as unusable.
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// True when the key is the private half of the certificate's public key.
bool keyMatchesCertificate(const QByteArray &der, const QString &keyPem) {
    const auto *in = reinterpret_cast<const unsigned char *>(der.constData());
    Certificate certificate(d2i_X509(nullptr, &in, long(der.size())));
    const QByteArray keyBytes = keyPem.toUtf8();
    Bio bio(BIO_new_mem_buf(keyBytes.constData(), int(keyBytes.size())));
    // A null BIO or a key that does not parse leaves `key` empty, and the final test then answers
    // false.
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}

// The text of a file that exists, or none when it is missing. Throws when it exists but cannot be read.
std::optional<QString> readExisting(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(file);
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error. Without this test, a half-read key would
    // look unusable and the stored identity would be replaced.
    if (file.error() != QFileDevice::NoError)
        throw FileSystemException(file);
    return QString::fromUtf8(bytes);
}

// An unusable pair gives no value instead of an exception, which is what makes loadOrGenerate go
// on to create a new one. The fingerprint is taken from the decoded bytes, then Qt's own reading
// of the certificate is compared with those same bytes.
std::optional<TlsIdentity> usableIdentity(const QString &certPem, const QString &keyPem) {
    const QByteArray der = decodeCertificatePem(certPem);
    if (der.isEmpty())
        return std::nullopt;
    TlsIdentity identity(certPem, keyPem, Sha256::hexOf(der));
    try {
        // The certificate served must be the one fingerprinted, and the key must belong to it.
        if (identity.toSecurityContext().localCertificate().toDer() != der ||
            !keyMatchesCertificate(der, keyPem))
            return std::nullopt;
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
    return identity;
}

void writeFlushed(const QString &path, const QString &text, QFileDevice::Permissions permissions) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, permissions))
        throw FileSystemException(file);
    // open() only applies the permissions to a file it creates.
    if (!file.setPermissions(permissions))
        throw FileSystemException(file);
    const QByteArray bytes = text.toUtf8();
    // The write may only fill Qt's buffer. Flushing here makes an error such as a full disk show
    // up before the file is renamed over the old one.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileSystemException(file);
    file.close();
}

// The standard rename replaces an existing target, which QFile::rename refuses to do. UTF-16 paths
// keep names outside the local code page intact on Windows.
void replaceWith(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        throw FileSystemException(QFileDevice::RenameError, to, QString::fromStdString(error.message()));
}

// Deletes the key-generation thread once it has ended, also when the caller stops waiting before that.
struct WorkerThread {
    QThread *thread;
    // Destroying a QThread that still runs aborts the program, so a running one is left to delete
    // itself when it finishes.
    ~WorkerThread() {
        if (thread->isFinished())
            delete thread;
        else
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
};

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kPublic = kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

} // namespace

QSslConfiguration TlsIdentity::toSecurityContext() const {
    const QSslCertificate certificate(m_certPem.toUtf8(), QSsl::Pem);
    const QSslKey key(m_keyPem.toUtf8(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    if (certificate.isNull() || key.isNull())
        throw std::runtime_error("TLS identity: the certificate or the key does not parse");
    // This is a copy, so the changes below do not reach the application's default configuration.
    QSslConfiguration context = QSslConfiguration::defaultConfiguration();
    context.setCaCertificates({});
    context.setLocalCertificate(certificate);
    context.setPrivateKey(key);
    return context;
}

QString TlsIdentity::fingerprintOfX509(const QSslCertificate &certificate) {
    return Sha256::hexOf(certificate.toDer());
}

GeneratedIdentity generateIdentity(const QDateTime &now) {
    Key key(EVP_RSA_gen(2048));
    check(key != nullptr, "RSA key generation");

    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate allocation");
    // X.509 counts versions from zero, so 2 means version 3.
    check(X509_set_version(certificate.get(), 2) == 1, "version");

    // 16 random bytes read big-endian, bit 120 set: a positive serial of 121 to 128 bits.
    QByteArray serial = secureRandomBytes(16);
    serial[0] = char(serial[0] | 0x01);
    BigNumber serialNumber(
        BN_bin2bn(reinterpret_cast<const unsigned char *>(serial.constData()), 16, nullptr));
    check(serialNumber && BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(certificate.get())),
          "serial number");

    Name name(X509_NAME_new());
    check(name != nullptr, "name allocation");
    addUtf8Entry(name.get(), NID_organizationName, "ZelVan");
    addUtf8Entry(name.get(), NID_commonName, "ZelVan Ondrix");
    // Issuer and subject are the same name, as a self-signed certificate requires.
    check(X509_set_issuer_name(certificate.get(), name.get()) == 1, "issuer");
    check(X509_set_subject_name(certificate.get(), name.get()) == 1, "subject");

    // OpenSSL writes UTCTime up to 2049 and GeneralizedTime from 2050 on, as X.509 asks.
    const time_t notBefore = time_t(now.toSecsSinceEpoch() - kClockSkewSeconds);
    check(ASN1_TIME_set(X509_getm_notBefore(certificate.get()), notBefore) != nullptr, "notBefore");
    check(ASN1_TIME_set(X509_getm_notAfter(certificate.get()), notBefore + time_t(kValiditySeconds)) !=
              nullptr,
          "notAfter");

    check(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
    // Signing comes last because the signature covers the fields set above. X509_sign returns the
    // signature's size, hence the test for more than 0.
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");

    Bio certOut(BIO_new(BIO_s_mem()));
    Bio keyOut(BIO_new(BIO_s_mem()));
    check(certOut && PEM_write_bio_X509(certOut.get(), certificate.get()) == 1, "certificate PEM");
    // The traditional writer gives the PKCS#1 form that keyPem() promises; the general one would
    // write PKCS#8.
    check(keyOut && PEM_write_bio_PrivateKey_traditional(keyOut.get(), key.get(), nullptr, nullptr, 0,
                                                         nullptr, nullptr) == 1,
          "key PEM");
    return {bioText(certOut.get()), bioText(keyOut.get()), Sha256::hexOf(derOf(certificate.get()))};
}

QCoro::Task<TlsIdentity> TlsIdentity::loadOrGenerate(QString folder) {
    if (!makeOwnerOnlyFolder(folder))
        throw FileSystemException(QFileDevice::OpenError, folder, u"cannot create the folder"_qs);
    const QString certPath = folder + u"/cert.pem"_qs;
    const QString keyPath = folder + u"/key.pem"_qs;

    // Both files are read before anything is decided, so a read error leaves this coroutine while
    // the stored files are still untouched.
    const auto certPem = readExisting(certPath);
    const auto keyPem = readExisting(keyPath);
    if (certPem && keyPem) {
        if (auto identity = usableIdentity(*certPem, *keyPem))
            co_return *identity;
    }

    struct Outcome {
        GeneratedIdentity identity;
        std::exception_ptr failure;
    };
    // Shared with the worker's lambda, so the result stays alive for the thread even if the
    // coroutine is destroyed while waiting.
    auto outcome = std::make_shared<Outcome>();
    const WorkerThread worker{QThread::create([outcome] {
        try {
            outcome->identity = generateIdentity();
        } catch (...) {
            // An exception must not leave the thread's function, so it is stored here and rethrown
            // in the coroutine after the wait.
            outcome->failure = std::current_exception();
        }
    })};
    worker.thread->start();
    // Awaited by name: GCC 12 may destroy a temporary of a co_await expression twice.
    auto watched = qCoro(worker.thread);
    auto finished = watched.waitForFinished();
    co_await finished;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);

    const GeneratedIdentity &fresh = outcome->identity;
    // Both temporary files are complete before either final name changes, so a failed write leaves
    // the old pair in place.
    writeFlushed(certPath + u".tmp"_qs, fresh.certPem, kPublic);
    writeFlushed(keyPath + u".tmp"_qs, fresh.keyPem, kOwnerOnly);
    // The two renames are not one atomic step. A stop between them leaves the new certificate
    // beside the old key or none; the next load finds that pair unusable and generates another.
    replaceWith(certPath + u".tmp"_qs, certPath);
    replaceWith(keyPath + u".tmp"_qs, keyPath);
    co_return TlsIdentity(fresh.certPem, fresh.keyPem, fresh.fingerprint);
}

} // namespace transfer
