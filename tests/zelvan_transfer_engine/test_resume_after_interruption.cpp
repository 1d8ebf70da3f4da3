// A 256 MiB upload broken off half-way, as it happens to people: the receiving program is killed, or the
// sender's connection drops. After a restart or a retry the send resumes from the bytes already on disk and
// ends in a byte-identical file, with nothing else left in the save folder.

#include "tests/support/http_client_call.h"
#include "tests/support/task_outcome.h"
#include "zelvan_transfer/core/models/own_device.h"
#include "zelvan_transfer/core/protocol/json_value.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace transfer;

namespace {

constexpr qint64 kSize = 256 * 1024 * 1024;
constexpr qint64 kHalf = kSize / 2;

// `lan_bench serve` on a free port of 127.0.0.1: the receiving program, in a process of its own.
class Receiver {
public:
    Receiver(const QString &dataDir, const QString &saveDir) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        m_process.start(QStringLiteral(ZELVAN_LAN_BENCH),
                        {u"serve"_qs, u"--data"_qs, dataDir, u"--save"_qs, saveDir, u"--port"_qs, u"0"_qs,
                         u"--no-discovery"_qs});
        if (!QTest::qWaitFor([this] { return m_port != 0 || m_process.state() == QProcess::NotRunning; },
                             60'000) ||
            m_port == 0)
            qFatal("lan_bench serve did not start");
    }
    ~Receiver() {
        m_process.kill();
        m_process.waitForFinished();
    }

    void kill() {
        m_process.kill(); // SIGKILL: no chance to clean up
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }
    const QString &fingerprint() const { return m_fingerprint; }
    // The most bytes of the item that any snapshot reported so far.
    qint64 received() const { return m_received; }
    // Of the latest session: its id, the item's count in its first snapshot (the bytes it started from), and
    // the item's state in its latest one.
    const QString &session() const { return m_session; }
    qint64 startedFrom() const { return m_startedFrom; }
    const QString &state() const { return m_state; }
    // The latest status of a session.
    QString status(const QString &session) const { return m_statuses.value(session); }

private:
    void readLines() {
        while (m_process.canReadLine()) {
            const auto line = parseJson(m_process.readLine().trimmed());
            if (!line || !line->is_object())
                continue;
            if (line->contains("port")) {
                m_fingerprint = readText(*line, "fingerprint");
                m_port = quint16(readInteger(*line, "port", 0));
                continue;
            }
            const QString session = readText(*line, "id");
            m_statuses.insert(session, readText(*line, "status"));
            for (const auto &[id, file] : (*line)["files"].items()) {
                const qint64 count = readInteger(file, "transferredBytes", 0);
                if (session != m_session)
                    m_startedFrom = count;
                m_session = session;
                m_state = readText(file, "state");
                m_received = std::max(m_received, count);
            }
        }
    }

    QProcess m_process;
    quint16 m_port = 0;
    QString m_fingerprint;
    qint64 m_received = 0;
    QString m_session;
    qint64 m_startedFrom = 0;
    QString m_state;
    QHash<QString, QString> m_statuses;
};

// Stands between sender and receiver on 127.0.0.1 and cuts the connection once the sender has sent
// `cutAfter` bytes through it, as a network that goes away would.
class DroppingLink : public QObject {
public:
    DroppingLink(quint16 receiverPort, qint64 cutAfter)
        : m_receiverPort(receiverPort)
        , m_cutAfter(cutAfter) {
        connect(&m_listener, &QTcpServer::newConnection, this,
                [this] { join(m_listener.nextPendingConnection()); });
        m_listener.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_listener.serverPort(); }
    bool cut() const { return m_cut; }

private:
    void join(QTcpSocket *sender) {
        auto *receiver = new QTcpSocket(sender);
        receiver->connectToHost(QHostAddress::LocalHost, m_receiverPort);
        connect(sender, &QTcpSocket::readyRead, receiver, [this, sender, receiver] {
            if (receiver->state() != QAbstractSocket::ConnectedState)
                return;
            const QByteArray bytes = sender->readAll();
            m_forwarded += bytes.size();
            receiver->write(bytes);
            if (m_forwarded >= m_cutAfter && !m_cut) {
                m_cut = true;
                receiver->flush();
                receiver->abort();
                sender->abort();
            }
        });
        connect(receiver, &QTcpSocket::connected, sender, [sender] { Q_EMIT sender->readyRead(); });
        connect(receiver, &QTcpSocket::readyRead, sender,
                [sender, receiver] { sender->write(receiver->readAll()); });
        connect(receiver, &QTcpSocket::disconnected, sender, &QTcpSocket::disconnectFromHost);
        connect(sender, &QTcpSocket::disconnected, sender, &QObject::deleteLater);
    }

    QTcpServer m_listener;
    quint16 m_receiverPort;
    qint64 m_cutAfter;
    qint64 m_forwarded = 0;
    bool m_cut = false;
};

QString writeSource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the source file");
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 offset = 0; offset < kSize; offset += block.size()) {
        for (qsizetype i = 0; i < block.size(); i += 8)
            qToLittleEndian<quint64>(quint64(offset + i) * 0x9E3779B97F4A7C15ull, block.data() + i);
        file.write(block);
    }
    return Sha256::hexOfFile(path);
}

} // namespace

class TestResumeAfterInterruption : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source;
    QString m_sourceHash;

    QString saveDir() const { return m_dir.filePath(u"save"_qs); }

    // Starts sending the source file to 127.0.0.1:port.
    std::shared_ptr<TaskOutcome<TransferSession>> send(const LanTransferClient &client, quint16 port,
                                                       const QString &fingerprint) {
        const PeerDevice target({.fingerprint = fingerprint,
                                 .alias = u"receiver"_qs,
                                 .version = u"2.1"_qs,
                                 .ip = u"127.0.0.1"_qs,
                                 .port = port,
                                 .https = true});
        const TransferFileMeta item(
            {.id = u"big"_qs, .fileName = u"big.bin"_qs, .size = kSize, .localPath = m_source});
        return startTask(client.sendFiles(
            {.cancelToken = std::make_shared<CancelToken>(),
             .files = {item},
             .self = describeOwnDevice(u"sender-fingerprint"_qs, u"sender"_qs, u"127.0.0.1"_qs, 53317),
             .target = target}));
    }

    // A send that reaches its end on its own, whatever it ended with.
    static void waitForEnd(const std::shared_ptr<TaskOutcome<TransferSession>> &outcome) {
        QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, 240'000));
    }

    void verifyResumedToTheSameFile(const Receiver &receiver, qint64 held,
                                    const std::shared_ptr<TaskOutcome<TransferSession>> &retry) {
        waitForEnd(retry);
        QVERIFY(!retry->error);
        QCOMPARE(retry->value->status(), TransferStatus::completed);
        // The retry began where the bytes on disk ended, not at zero.
        QCOMPARE(receiver.startedFrom(), held);
        QCOMPARE(QDir(saveDir()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{u"big.bin"_qs});
        QCOMPARE(Sha256::hexOfFile(saveDir() + u"/big.bin"_qs), m_sourceHash);
    }

    qint64 partLength() const {
        const auto parts =
            QDir(saveDir()).entryInfoList({u".zelvan_resume_*.part"_qs}, QDir::Files | QDir::Hidden);
        return parts.size() == 1 ? parts.first().size() : -1;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_source = m_dir.filePath(u"source.bin"_qs);
        m_sourceHash = writeSource(m_source);
    }

    void init() { QVERIFY(QDir(saveDir()).removeRecursively()); }

    void receiverKilledHalfWay() {
        const QString data = m_dir.filePath(u"receiver-data"_qs);
        const LanTransferClient client;
        qint64 held = 0;
        {
            Receiver receiver(data, saveDir());
            const auto first = send(client, receiver.port(), receiver.fingerprint());
            QVERIFY(QTest::qWaitFor([&] { return receiver.received() >= kHalf || first->done; }, 240'000));
            QVERIFY(!first->done);
            receiver.kill();
            waitForEnd(first);
            held = partLength();
            QVERIFY2(held > 0 && held < kSize, qPrintable(QString::number(held)));
        }
        Receiver restarted(data, saveDir());
        verifyResumedToTheSameFile(restarted, held, send(client, restarted.port(), restarted.fingerprint()));
    }

    // The retry ends the session of the dead attempt before its own begins, so that nothing done to that
    // session, such as a cancel from its sender that arrives late, reaches the part file the retry resumes.
    void senderConnectionDroppedHalfWay_data() {
        QTest::addColumn<bool>("cancelDeadAttempt");
        QTest::newRow("retried") << false;
        QTest::newRow("dead attempt cancelled by its sender during the retry") << true;
    }
    void senderConnectionDroppedHalfWay() {
        QFETCH(bool, cancelDeadAttempt);
        Receiver receiver(m_dir.filePath(u"receiver-data"_qs), saveDir());
        const LanTransferClient client;
        {
            DroppingLink link(receiver.port(), kHalf);
            const auto first = send(client, link.port(), receiver.fingerprint());
            waitForEnd(first);
            QVERIFY(link.cut());
        }
        // The receiver writes out what arrived, then reports the item failed and keeps its part.
        QVERIFY(QTest::qWaitFor([&] { return receiver.state() == u"failed"_qs; }, 30'000));
        const QString deadAttempt = receiver.session();
        const qint64 held = partLength();
        QVERIFY2(held > 0 && held < kSize, qPrintable(QString::number(held)));
        const auto retry = send(client, receiver.port(), receiver.fingerprint());
        QVERIFY(QTest::qWaitFor([&] { return receiver.session() != deadAttempt || retry->done; }, 60'000));
        QCOMPARE(receiver.status(deadAttempt), u"cancelled"_qs);
        if (cancelDeadAttempt) {
            QVERIFY(QTest::qWaitFor([&] { return receiver.received() > held + (8 << 20) || retry->done; },
                                    60'000));
            QVERIFY(!retry->done);
            HttpClient http(u"127.0.0.1"_qs, receiver.port(),
                            {.tls = true, .pinnedFingerprint = receiver.fingerprint()});
            const auto cancel =
                http_test::start(http, http_test::request("POST", "/api/localsend/v2/cancel?sessionId=" +
                                                                      deadAttempt.toUtf8()));
            QVERIFY(QTest::qWaitFor([&] { return cancel->done; }, 30'000));
            QCOMPARE(cancel->status(), 404);
        }
        verifyResumedToTheSameFile(receiver, held, retry);
    }
};

QTEST_GUILESS_MAIN(TestResumeAfterInterruption)
#include "test_resume_after_interruption.moc"
