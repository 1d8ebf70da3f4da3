#include "zelvan_transfer/engine/http/async_file_writer.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace transfer;

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 kWritten = 64 * MiB;

// A send cut off by the quit never resumes: its frame lasts to the end of the process, held here.
QCoro::Task<TransferSession> *g_cutOffSend = nullptr;

void startHashing(const QString &dir) {
    QList<TransferFileMeta> files;
    for (int index = 0; index < 8; ++index) {
        const QString path = QDir(dir).filePath(QString::number(index));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || !out.resize(32 * MiB))
            qFatal("cannot write fixture");
        files.append(TransferFileMeta({.id = QString::number(index),
                                       .fileName = QString::number(index),
                                       .size = 32 * MiB,
                                       .localPath = path}));
    }
    const PeerDevice nowhere({.fingerprint = u"00"_qs, .ip = u"127.0.0.1"_qs, .port = 9, .https = true});
    const LanTransferClient client;
    g_cutOffSend =
        new QCoro::Task<TransferSession>(client.sendFiles({.cancelToken = std::make_shared<CancelToken>(),
                                                           .files = files,
                                                           .self = nowhere,
                                                           .target = nowhere}));
}

void startWriting(const QString &dir) {
    AsyncFileWriter writer(QDir(dir).filePath(u"written.part"_qs), AsyncFileWriter::Mode::Truncate,
                           AsyncFileWriter::Hashing::on);
    const QByteArray block(MiB, 'w');
    for (qint64 written = 0; written < kWritten; written += MiB)
        writer.write(block);
    writer.finish([](std::optional<QString>) {});
}

// The child process: starts the work, lets the client or writer and then the application object go at
// once, and checks that no thread of the engine runs on afterwards. The sanitizers watch every touch.
int quitWhileBusy(int argc, char **argv) {
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    const QString dir = QString::fromLocal8Bit(argv[3]);
    {
        QCoreApplication app(argc, argv);
        scenario == u"hashing"_qs ? startHashing(dir) : startWriting(dir);
    }
    // A joined thread may still take a moment to leave the process list.
    const QDeadlineTimer limit(30'000);
    QStringList threads;
    while ((threads = QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)).size() > 1 &&
           !limit.hasExpired())
        QThread::msleep(10);
    if (threads.size() != 1) {
        for (const QString &thread : threads) {
            QFile name(u"/proc/self/task/"_qs + thread + u"/comm"_qs);
            if (name.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "still running: %s", name.readAll().constData());
        }
        return 3;
    }
    if (scenario == u"writing"_qs && QFileInfo(QDir(dir).filePath(u"written.part"_qs)).size() != kWritten) {
        std::fprintf(stderr, "writes were lost\n");
        return 4;
    }
    return 0;
}

} // namespace

class TestEngineTeardown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The application quits while large hashes or writes run on the engine's threads.
    void quitWhileBusy_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("sending client hashing") << u"hashing"_qs;
        QTest::newRow("receiver's writer writing and hashing") << u"writing"_qs;
    }
    void quitWhileBusy() {
        QFETCH(QString, scenario);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--quit-while"_qs, scenario, dir.path()});
        QVERIFY(child.waitForFinished(180'000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, errors.constData());
    }
};

int main(int argc, char **argv) {
    if (argc == 4 && qstrcmp(argv[1], "--quit-while") == 0)
        return quitWhileBusy(argc, argv);
    QCoreApplication app(argc, argv);
    TestEngineTeardown test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_engine_teardown.moc"
