#include "tests/support/test_files.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/engine/http/async_file_writer.h"
#include "zelvan_transfer/engine/http/work_lanes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using transfer::AsyncFileWriter;

class TestAsyncFileWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static std::optional<QString> waitFor(AsyncFileWriter &writer, bool abort) {
        bool done = false;
        std::optional<QString> result;
        auto callback = [&](std::optional<QString> error) {
            result = error;
            done = true;
        };
        abort ? writer.abort(callback) : writer.finish(callback);
        [&] { QTRY_VERIFY(done); }();
        return result;
    }

private Q_SLOTS:
    void writesInOrderHashesAndSignalsWhenDrained() {
        const QString path = m_dir.filePath(u"a.part"_qs);
        AsyncFileWriter writer(path, AsyncFileWriter::Mode::Truncate, AsyncFileWriter::Hashing::on);
        QSignalSpy drained(&writer, &AsyncFileWriter::drained);
        QByteArray expected;
        for (int i = 0; !writer.isFull(); ++i) {
            // Pieces of odd sizes, as they come from the network.
            const QByteArray block(300 * 1000 + i, char('a' + i % 26));
            expected += block;
            writer.write(block);
        }
        QTRY_COMPARE(drained.count(), 1);
        QVERIFY(!writer.isFull());
        QCOMPARE(waitFor(writer, false), std::nullopt);
        QCOMPARE(test_files::read(path), expected);
        QCOMPARE(writer.sha256Hex(), transfer::Sha256::hexOf(expected));
        QCOMPARE(writer.pendingBytes(), 0);
    }

    // Pieces that lie in a block the caller hands along are kept instead of copied; small ones and pieces
    // outside their block are copied. Whatever the mix, the file and the hash hold the bytes in order,
    // also when the caller changes its own copy of a block afterwards.
    void keptAndCopiedPiecesStayInOrder_data() {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("large pieces only") << QList<int>{300'000, 700'000, 1'048'576, 65'536};
        QTest::newRow("small pieces only") << QList<int>{1, 16'384, 65'535, 4'000, 50'000};
        QTest::newRow("small between large") << QList<int>{70'000, 10, 200'000, 3, 3, 1'500'000, 65'536, 1};
        QTest::newRow("a small file, stored without the I/O thread") << QList<int>{1, 16'384, 4'000};
    }
    void keptAndCopiedPiecesStayInOrder() {
        QFETCH(QList<int>, sizes);
        const QString path = m_dir.filePath(u"mixed.part"_qs);
        QByteArray expected;
        {
            AsyncFileWriter writer(path, AsyncFileWriter::Mode::Truncate, AsyncFileWriter::Hashing::on);
            for (int i = 0; i < sizes.size(); ++i) {
                // The piece sits in the middle of its block, as a body does behind its header.
                QByteArray block = QByteArray(7, '-') + QByteArray(sizes[i], char('a' + i)) + "tail";
                const QByteArrayView piece = QByteArrayView(block).sliced(7, sizes[i]);
                expected += piece.toByteArray();
                if (i % 2)
                    writer.write(piece, block);
                else
                    writer.write(piece, QByteArray("elsewhere"));
                block.fill('X'); // the caller's copy detaches; what the writer keeps stays as it was
            }
            QCOMPARE(waitFor(writer, false), std::nullopt);
            QCOMPARE(writer.sha256Hex(), transfer::Sha256::hexOf(expected));
        }
        QCOMPARE(test_files::read(path), expected);
    }

    void appendKeepsWhatIsThereAndAbortDropsTheQueue() {
        const QString path = m_dir.filePath(u"b.part"_qs);
        {
            AsyncFileWriter first(path, AsyncFileWriter::Mode::Truncate);
            first.write("head-");
            QCOMPARE(waitFor(first, false), std::nullopt);
        }
        AsyncFileWriter append(path, AsyncFileWriter::Mode::Append);
        append.write("tail");
        QCOMPARE(waitFor(append, false), std::nullopt);
        QCOMPARE(test_files::read(path), QByteArray("head-tail"));

        // Holds the I/O thread so that the writes are still queued when the abort comes.
        std::atomic<bool> release = false;
        AsyncFileWriter truncate(path, AsyncFileWriter::Mode::Truncate);
        transfer::WorkLane::files().post([&release] {
            while (!release)
                QThread::msleep(1);
        });
        truncate.write("dropped");
        bool aborted = false;
        truncate.abort([&](std::optional<QString>) { aborted = true; });
        release = true;
        QTRY_VERIFY(aborted);
        QCOMPARE(test_files::read(path), QByteArray());
    }

    // A resumed file's digest is of its whole content, the bytes it held before included: large enough that
    // the held bytes take more than one block to read, while the new ones are written behind them.
    void appendingWithHashingHashesTheWholeFile() {
        const QString path = m_dir.filePath(u"resumed.part"_qs);
        QByteArray held(3 * 1024 * 1024 + 11, Qt::Uninitialized);
        for (qsizetype i = 0; i < held.size(); ++i)
            held[i] = char(i * 7);
        test_files::write(path, held);
        AsyncFileWriter append(path, AsyncFileWriter::Mode::Append, AsyncFileWriter::Hashing::on);
        const QByteArray tail(2 * 1024 * 1024 + 3, 't');
        append.write(tail);
        QCOMPARE(waitFor(append, false), std::nullopt);
        QCOMPARE(test_files::read(path), held + tail);
        QCOMPARE(append.sha256Hex(), transfer::Sha256::hexOf(held + tail));
    }

    void failuresAreReported() {
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            AsyncFileWriter(m_dir.filePath(u"missing/folder/c.part"_qs), AsyncFileWriter::Mode::Truncate));
        if (!QFileInfo::exists(u"/dev/full"_qs))
            QSKIP("needs /dev/full");
        AsyncFileWriter full(u"/dev/full"_qs, AsyncFileWriter::Mode::Append);
        QSignalSpy failed(&full, &AsyncFileWriter::failed);
        // More than one batch, so the failure shows before finish().
        full.write(QByteArray(2 * 1024 * 1024, 'x'));
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(waitFor(full, false).has_value());
        AsyncFileWriter small(u"/dev/full"_qs, AsyncFileWriter::Mode::Append, AsyncFileWriter::Hashing::on);
        small.write("x");
        QVERIFY(waitFor(small, false).has_value());
        QCOMPARE(small.sha256Hex(), QString());
    }

    // A writer on a thread of its own (a receiver on its own loop) whose loop ends while its writes, hashes
    // and close are still queued: the bytes still reach the file, and no answer goes to the ended loop.
    void loopThatEndsFirstGetsNoLateAnswer_data() {
        QTest::addColumn<bool>("finishing");
        QTest::newRow("writer dropped with writes queued") << false;
        QTest::newRow("writer dropped while finishing") << true;
    }
    void loopThatEndsFirstGetsNoLateAnswer() {
        QFETCH(bool, finishing);
        const QString path = m_dir.filePath(u"ended-loop.part"_qs);
        const QByteArray bytes(3 * 1024 * 1024 + 7, 'x');
        std::atomic<bool> release = false;
        const auto hold = [&release] {
            while (!release)
                QThread::msleep(1);
        };
        transfer::WorkLane::files().post(hold);
        transfer::WorkLane::hashing().post(hold);

        QThread thread;
        thread.start();
        QObject onThread;
        onThread.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &onThread,
            [&] {
                AsyncFileWriter writer(path, AsyncFileWriter::Mode::Truncate, AsyncFileWriter::Hashing::on);
                writer.write(bytes);
                if (finishing)
                    writer.finish([](std::optional<QString>) {});
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();

        release = true;
        std::atomic<int> drained = 0;
        transfer::WorkLane::files().post([&drained] { ++drained; });
        transfer::WorkLane::hashing().post([&drained] { ++drained; });
        QTRY_COMPARE(drained.load(), 2);
        QCOMPARE(test_files::read(path), bytes);
    }
};

QTEST_GUILESS_MAIN(TestAsyncFileWriter)
#include "test_async_file_writer.moc"
