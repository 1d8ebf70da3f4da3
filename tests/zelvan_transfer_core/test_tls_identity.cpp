#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/security/tls_identity.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using transfer::GeneratedIdentity;
using transfer::Sha256;
using transfer::TlsIdentity;

namespace {

struct X509Free {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, X509Free>;

Certificate parse(const QString &pem) {
    const QByteArray bytes = pem.toLatin1();
    BIO *bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    Certificate certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return certificate;
}

QByteArray der(X509 *certificate) {
    unsigned char *out = nullptr;
    const int length = i2d_X509(certificate, &out);
    QByteArray bytes(reinterpret_cast<const char *>(out), length);
    OPENSSL_free(out);
    return bytes;
}

// The PEM layout both files must have: begin line, Base64 in lines of 64, end line, each ending in one LF.
void checkPemLayout(const QString &pem, const QString &label) {
    const QStringList lines = pem.split(u'\n');
    QCOMPARE(lines.first(), u"-----BEGIN %1-----"_qs.arg(label));
    QCOMPARE(lines.last(), QString()); // the text ends with a line feed
    QCOMPARE(lines.at(lines.size() - 2), u"-----END %1-----"_qs.arg(label));
    QVERIFY(!pem.contains(u'\r'));
    for (qsizetype i = 1; i < lines.size() - 3; ++i)
        QCOMPARE(lines.at(i).size(), 64);
    QVERIFY(lines.at(lines.size() - 3).size() <= 64);
}

} // namespace

class TestTlsIdentity : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    QString freshFolder() {
        static int count = 0;
        return m_root.filePath(u"data%1/tls"_qs.arg(++count));
    }

private Q_SLOTS:
    void firstStartStoresSecondStartLoads() {
        const QString folder = freshFolder();
        const TlsIdentity first = waitForTask(TlsIdentity::loadOrGenerate(folder));
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{u"cert.pem"_qs, u"key.pem"_qs}));
        QCOMPARE(first.certPem().toLatin1(), test_files::read(folder + u"/cert.pem"_qs));
        QCOMPARE(first.keyPem().toLatin1(), test_files::read(folder + u"/key.pem"_qs));
        QCOMPARE(first.fingerprint(), Sha256::hexOf(der(parse(first.certPem()).get())));
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_qs).match(first.fingerprint()).hasMatch());
        QCOMPARE(test_files::permissions(folder + u"/key.pem"_qs),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The data folder made on the way is the owner's alone as well, from the moment it exists.
        for (const QString &made : {folder, QFileInfo(folder).absolutePath()}) {
            QCOMPARE(test_files::permissions(made),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }

        const QDateTime written = QFileInfo(folder + u"/cert.pem"_qs).lastModified();
        const TlsIdentity second = waitForTask(TlsIdentity::loadOrGenerate(folder));
        QCOMPARE(second.fingerprint(), first.fingerprint());
        QCOMPARE(QFileInfo(folder + u"/cert.pem"_qs).lastModified(), written);
        QVERIFY(!second.toSecurityContext().privateKey().isNull());
    }

    void certificateIsSelfSignedAsDescribed() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const GeneratedIdentity identity = transfer::generateIdentity(now);
        checkPemLayout(identity.certPem, u"CERTIFICATE"_qs);
        checkPemLayout(identity.keyPem, u"RSA PRIVATE KEY"_qs);
        const Certificate certificate = parse(identity.certPem);
        QVERIFY(certificate);
        X509 *x = certificate.get();

        QCOMPARE(X509_get_version(x), 2L);
        QCOMPARE(X509_get_ext_count(x), 0);
        QCOMPARE(X509_get_signature_nid(x), NID_sha256WithRSAEncryption);
        QCOMPARE(X509_NAME_cmp(X509_get_issuer_name(x), X509_get_subject_name(x)), 0);
        const X509_NAME *name = X509_get_subject_name(x);
        QCOMPARE(X509_NAME_entry_count(name), 2);
        const int nids[] = {NID_organizationName, NID_commonName};
        const char *values[] = {"ZelVan", "ZelVan Ondrix"};
        for (int i = 0; i < 2; ++i) {
            X509_NAME_ENTRY *entry = X509_NAME_get_entry(name, i);
            QCOMPARE(OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)), nids[i]);
            const ASN1_STRING *value = X509_NAME_ENTRY_get_data(entry);
            QCOMPARE(ASN1_STRING_type(value), V_ASN1_UTF8STRING);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(value)),
                                ASN1_STRING_length(value)),
                     QByteArray(values[i]));
        }

        BIGNUM *serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x), nullptr);
        QVERIFY(!BN_is_negative(serial));
        QVERIFY(BN_is_bit_set(serial, 120));
        QVERIFY(BN_num_bits(serial) >= 121 && BN_num_bits(serial) <= 128);
        BN_free(serial);

        int days = 0;
        int seconds = 0;
        QVERIFY(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(x), X509_get0_notAfter(x)));
        QCOMPARE(qint64(days) * 86400 + seconds, 315'360'000);
        QCOMPARE(ASN1_STRING_type(X509_get0_notBefore(x)), V_ASN1_UTCTIME);
        QCOMPARE(ASN1_TIME_cmp_time_t(X509_get0_notBefore(x), time_t(now.toSecsSinceEpoch() - 300)), 0);

        EVP_PKEY *key = X509_get0_pubkey(x);
        QCOMPARE(EVP_PKEY_get_base_id(key), EVP_PKEY_RSA);
        QCOMPARE(EVP_PKEY_get_bits(key), 2048);
        BIGNUM *exponent = nullptr;
        QVERIFY(EVP_PKEY_get_bn_param(key, "e", &exponent));
        QCOMPARE(BN_get_word(exponent), 65537UL);
        BN_free(exponent);
        QCOMPARE(X509_verify(x, key), 1);
        QCOMPARE(identity.fingerprint, Sha256::hexOf(der(x)));
    }

    void datesFrom2050AreGeneralizedTime() {
        const GeneratedIdentity identity =
            transfer::generateIdentity(QDateTime(QDate(2045, 6, 1), QTime(12, 0), Qt::UTC));
        const Certificate certificate = parse(identity.certPem);
        QCOMPARE(ASN1_STRING_type(X509_get0_notBefore(certificate.get())), V_ASN1_UTCTIME);
        QCOMPARE(ASN1_STRING_type(X509_get0_notAfter(certificate.get())), V_ASN1_GENERALIZEDTIME);
    }

    void unusableFilesAreReplaced_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("key missing") << u"remove key"_qs;
        QTest::newRow("key not a key") << u"garbage key"_qs;
        QTest::newRow("certificate not Base64") << u"garbage certificate"_qs;
        QTest::newRow("key of another identity") << u"foreign key"_qs;
    }
    void unusableFilesAreReplaced() {
        QFETCH(QString, damage);
        const QString folder = freshFolder();
        const QString before = waitForTask(TlsIdentity::loadOrGenerate(folder)).fingerprint();
        const QString keyPath = folder + u"/key.pem"_qs;
        if (damage == u"remove key"_qs)
            QFile::remove(keyPath);
        else if (damage == u"garbage key"_qs)
            test_files::write(keyPath,
                              "-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n");
        else if (damage == u"garbage certificate"_qs)
            test_files::write(folder + u"/cert.pem"_qs,
                              "-----BEGIN CERTIFICATE-----\n!!!\n-----END CERTIFICATE-----\n");
        else
            test_files::write(keyPath, transfer::generateIdentity().keyPem.toLatin1());

        const TlsIdentity after = waitForTask(TlsIdentity::loadOrGenerate(folder));
        QVERIFY(after.fingerprint() != before);
        QCOMPARE(after.keyPem().toLatin1(), test_files::read(keyPath));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void unreadableFileFailsInsteadOfReplacing() {
        const QString folder = freshFolder();
        waitForTask(TlsIdentity::loadOrGenerate(folder));
        const QByteArray cert = test_files::read(folder + u"/cert.pem"_qs);
        // A folder where the key should be: it exists but cannot be read as a file.
        QFile::remove(folder + u"/key.pem"_qs);
        QVERIFY(QDir(folder).mkdir(u"key.pem"_qs));
        QVERIFY_THROWS_EXCEPTION(std::exception, waitForTask(TlsIdentity::loadOrGenerate(folder)));
        QCOMPARE(test_files::read(folder + u"/cert.pem"_qs), cert);
    }
};

QTEST_GUILESS_MAIN(TestTlsIdentity)
#include "test_tls_identity.moc"
