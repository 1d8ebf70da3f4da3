/*
 * Runs the benchmark program as a child process against a FakePeer living in this process, then
 * checks both ends: the child's exit code and output, and the requests the receiver recorded. The
 * data rows vary the address form and the PIN. As the receiver answers from this process's event
 * loop, that loop has to keep turning while the child runs.
 */
#include "tests/support/fake_peer.h"
#include "tests/support/test_files.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace transfer;

namespace {

const QByteArray kPrepare = "/api/localsend/v2/prepare-upload";
const QByteArray kUpload = "/api/localsend/v2/upload";
// Holds both a space and a plus because query strings can confuse them: a plus left unescaped may
// be decoded as a space, which gives "a b c", the value of the wrong-PIN row.
const QString kPin = u"a b+c"_qs;

} // namespace

// `lan_bench send` against a receiver that speaks plain HTTP and demands a PIN: "http://HOST:PORT" reaches
// it with the PIN; "HOST:PORT" stays HTTPS and never talks to it in the clear.
class TestLanBenchSend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressesAPlainHttpReceiverOnlyByItsScheme_data() {
        QTest::addColumn<QStringList>("arguments"); // "{port}" stands for the receiver's port
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("prepared"); // the receiver was asked, with the PIN given
        QTest::newRow("http://, right PIN")
            << QStringList{u"--to"_qs, u"http://127.0.0.1:{port}"_qs, u"--pin"_qs, kPin} << 0 << true;
        QTest::newRow("http://, a fingerprint is ignored")
            << QStringList{u"--to"_qs,          u"http://127.0.0.1:{port}"_qs,
                           u"--fingerprint"_qs, u"ff"_qs,
                           u"--pin"_qs,         kPin}
            << 0 << true;
        QTest::newRow("http://, wrong PIN")
            << QStringList{u"--to"_qs, u"http://127.0.0.1:{port}"_qs, u"--pin"_qs, u"a b c"_qs} << 1 << true;
        // The receiver has no TLS, so the handshake fails before a request exists: exit code 1 and
        // a prepare count of 0.
        QTest::newRow("HOST:PORT stays HTTPS")
            << QStringList{u"--to"_qs, u"127.0.0.1:{port}"_qs, u"--fingerprint"_qs, u"ff"_qs, u"--pin"_qs,
                           kPin}
            << 1 << false;
    }
    void addressesAPlainHttpReceiverOnlyByItsScheme() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, prepared);
        QTemporaryDir dir;
        const QString payload = dir.filePath(u"payload.bin"_qs);
        test_files::write(payload, "0123456789");
        FakePeer receiver(QString{});
        receiver.answer("POST", kPrepare, [](HttpExchange *exchange, const FakePeer::Seen &seen) {
            if (seen.queryValue(u"pin"_qs) != kPin)
                return exchange->respond(HttpResponse::empty(HttpStatus::unauthorized));
            OrderedMap<QString> tokens;
            tokens.insert(u"f0"_qs, u"token"_qs);
            exchange->respond(
                HttpResponse::json(HttpStatus::ok, encodePrepareUploadResponse(u"s"_qs, tokens, {})));
        });
        receiver.answer("POST", kUpload, 200);

        QProcess send;
        // replaceInStrings changes the fetched list in place, which leaves the PIN as its last
        // entry for the check further down.
        send.start(QStringLiteral(ZELVAN_LAN_BENCH),
                   QStringList{u"send"_qs} +
                       arguments.replaceInStrings(u"{port}"_qs, QString::number(receiver.port())) +
                       QStringList{payload});
        // Polling keeps the event loop running; a blocking wait on the child would keep the
        // receiver from answering it.
        QTRY_VERIFY_WITH_TIMEOUT(send.state() == QProcess::NotRunning, 60'000);
        QVERIFY2(send.exitCode() == exitCode, send.readAllStandardOutput() + send.readAllStandardError());
        // A wrong PIN still counts as one prepare request, so this also shows that the child does
        // not ask again after a 401.
        QCOMPARE(receiver.count(kPrepare), prepared ? 1 : 0);
        if (prepared)
            QCOMPARE(receiver.all(kPrepare).constFirst().queryValue(u"pin"_qs), arguments.last());
        QCOMPARE(receiver.count(kUpload), exitCode == 0 ? 1 : 0);
        if (exitCode == 0)
            QCOMPARE(receiver.all(kUpload).constFirst().body, QByteArray("0123456789"));
    }
};

QTEST_GUILESS_MAIN(TestLanBenchSend)
#include "test_lan_bench_send.moc"
