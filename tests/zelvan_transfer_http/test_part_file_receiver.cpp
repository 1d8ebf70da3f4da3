/*
 * Sends request bodies over a local connection into a receiver that collects them in a part file,
 * then checks both the reported outcome and what is left on disk. A test fills m_target before it
 * posts; the route hands that target to a new receiver, whose callback stores the result in
 * m_result and then answers. A finished reply therefore means that m_result is set. The server is
 * shared by the whole run, so init() gives each test row a fresh folder, target and result.
 */
#include "tests/support/raw_http_connection.h"
#include "tests/support/test_files.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/engine/http/http_server.h"
#include "zelvan_transfer/engine/http/part_file_receiver.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using transfer::HttpExchange;
using transfer::HttpResponse;
using transfer::HttpServer;
using transfer::HttpStatus;
using transfer::PartFileReceiver;
using transfer::Sha256;
using Outcome = PartFileReceiver::Outcome;

// Lets an Outcome sit in a QVariant, which is how the test table hands its cells to QFETCH.
Q_DECLARE_METATYPE(Outcome)

// A server whose one route receives its body with the target the test sets up.
class TestPartFileReceiver : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    HttpServer m_server;
    // Read when a request arrives, so a test has to finish changing it before it posts.
    PartFileReceiver::Target m_target;
    // Empty until a receiver has ended, which the lost-connection test uses as its signal to go
    // on.
    std::optional<PartFileReceiver::Result> m_result;

    QString saveDir() const { return m_dir.filePath(u"save"_qs); }
    QString partPath() const { return m_dir.filePath(u"save/.file.part"_qs); }
    HttpReply post(const QByteArray &body) { return httpRequest(m_server.port(), "POST", "/up", {}, body); }

private Q_SLOTS:
    void initTestCase() {
        m_server.route("POST", "/up", [this](HttpExchange *exchange) {
            // Not a child of the exchange, which goes as soon as its connection does.
            auto *receiver = new PartFileReceiver(m_target, this);
            // The QPointer turns null when the exchange is destroyed, so the callback can still
            // run after the connection is lost.
            receiver->receive(*exchange, [this, receiver, exchange = QPointer(exchange)](const auto &result) {
                m_result = result;
                // Deferred because the receiver is the one calling this lambda and may still be on
                // the stack.
                receiver->deleteLater();
                // The answer is 200 for failed outcomes too: the tests read the outcome from
                // m_result, not from the status.
                if (exchange)
                    exchange->respond(HttpResponse::empty(HttpStatus::ok));
            });
        });
        // Port 0 lets the system pick a free port, which the tests read back through port().
        m_server.listen(0);
    }

    void init() {
        QDir(saveDir()).removeRecursively();
        QDir().mkpath(saveDir());
        // Assigning a whole new target also resets offset, size, digest and cancel hook from the
        // row before. The "docs" folder is not created here, so placing the file has to create it.
        m_target = {.partPath = partPath(), .saveDir = saveDir(), .fileName = u"docs/a.txt"_qs};
        m_result.reset();
    }

    void endsWithItsOutcome_data() {
        QTest::addColumn<QByteArray>("held"); // in the part file before: a resume
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("size");       // -1: not announced
        QTest::addColumn<QByteArray>("hashed"); // whose digest is announced; null: none
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("partHolds"); // null: no part file left
        const QByteArray none;
        QTest::newRow("no checks") << none << QByteArray("hello") << -1ll << none << false << Outcome::placed
                                   << none;
        QTest::newRow("size and digest match")
            << none << QByteArray("hello") << 5ll << QByteArray("hello") << false << Outcome::placed << none;
        // Size and digest describe the whole file: 3 held bytes plus 2 new ones make the announced
        // 5, and the digest is that of "hello".
        QTest::newRow("resume: the digest covers the held bytes")
            << QByteArray("hel") << QByteArray("lo") << 5ll << QByteArray("hello") << false << Outcome::placed
            << none;
        QTest::newRow("resume: a digest of the new bytes alone is wrong")
            << QByteArray("hel") << QByteArray("lo") << 5ll << QByteArray("lo") << false
            << Outcome::hashMismatch << QByteArray("hello");
        QTest::newRow("digest differs") << none << QByteArray("hello") << 5ll << QByteArray("hellO") << false
                                        << Outcome::hashMismatch << QByteArray("hello");
        QTest::newRow("body shorter than announced") << none << QByteArray("hell") << 5ll << none << false
                                                     << Outcome::incomplete << QByteArray("hell");
        QTest::newRow("body longer than announced")
            << none << QByteArray("hello!") << 5ll << none << false << Outcome::tooLong << QByteArray();
        QTest::newRow("cancelled") << none << QByteArray("hello") << 5ll << none << true << Outcome::cancelled
                                   << QByteArray();
    }

    // The receiver decides nothing about the part file on failure: it is closed and left to the owner.
    void endsWithItsOutcome() {
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, body);
        QFETCH(qint64, size);
        QFETCH(QByteArray, hashed);
        QFETCH(bool, cancelled);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, partHolds);
        if (!held.isNull())
            test_files::write(partPath(), held);
        // A null array has size 0, so rows without held bytes start at the beginning of the file.
        m_target.offset = held.size();
        if (size >= 0)
            m_target.size = size;
        // Announced in capitals; the rows that end as placed show that this form is accepted.
        if (!hashed.isNull())
            m_target.sha256 = Sha256::hexOf(hashed).toUpper();
        m_target.cancelled = [cancelled] { return cancelled; };

        QCOMPARE(post(body).status, 200);
        QVERIFY(m_result);
        QCOMPARE(m_result->outcome, outcome);
        const QString placed = saveDir() + u"/docs/a.txt"_qs;
        if (outcome == Outcome::placed) {
            QCOMPARE(m_result->path, placed);
            QCOMPARE(m_result->relativePath, u"docs/a.txt"_qs);
            // Every placed row ends up with "hello", so a resumed upload must report 5 bytes, not
            // just the 2 it received.
            QCOMPARE(m_result->size, 5);
            QCOMPARE(test_files::read(placed), QByteArray("hello"));
            QVERIFY(!QFile::exists(partPath()));
        } else {
            QVERIFY(!QFile::exists(placed));
            QCOMPARE(test_files::read(partPath()), partHolds);
        }
    }

    void takesTheNextFreeName() {
        test_files::write(saveDir() + u"/docs/a.txt"_qs, "old");
        QCOMPARE(post("new").status, 200);
        QCOMPARE(m_result->outcome, Outcome::placed);
        QCOMPARE(m_result->relativePath, u"docs/a (1).txt"_qs);
        QCOMPARE(test_files::read(saveDir() + u"/docs/a.txt"_qs), QByteArray("old"));
        QCOMPARE(test_files::read(m_result->path), QByteArray("new"));
    }

    void aLostConnectionKeepsOrRemovesWhatCame_data() {
        QTest::addColumn<bool>("removePart");
        QTest::newRow("kept for a resume") << false;
        QTest::newRow("removed") << true;
    }

    void aLostConnectionKeepsOrRemovesWhatCame() {
        QFETCH(bool, removePart);
        m_target.size = 100'000;
        m_target.removePartWhenDropped = removePart;
        RawHttpConnection connection(m_server.port());
        connection.sendHead("POST", "/up", {}, 100'000);
        connection.send(QByteArray(40'000, 'x'));
        // Aborting earlier could end the connection before the receiver had begun, leaving nothing
        // to keep or remove.
        QTRY_VERIFY(QFile::exists(partPath()));
        connection.abort();
        QTRY_VERIFY(m_result);
        QCOMPARE(m_result->outcome, Outcome::incomplete);
        if (removePart)
            QTRY_VERIFY(!QFile::exists(partPath()));
        else
            QTRY_COMPARE(test_files::read(partPath()), QByteArray(40'000, 'x'));
        // QDir::Hidden is left out, so a kept ".file.part" does not show up. The empty list proves
        // that neither a finished file nor the "docs" folder was made.
        QCOMPARE(QDir(saveDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPartFileReceiver)
#include "test_part_file_receiver.moc"
