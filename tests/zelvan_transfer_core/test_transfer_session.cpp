/*
 * Checks the immutable snapshots that describe a running transfer, the ordered map they are built
 * on, and the one-time answer to an incoming request. The session helper builds a snapshot from
 * parallel lists of sizes and byte counts, and changed derives the next one by replacing one
 * progress entry in a copied map, much as a transfer would advance. The tests then compare derived
 * values such as byte sums, overall progress and the moving item, and look back at earlier
 * snapshots to see that they kept their own state.
 */
#include "zelvan_transfer/core/models/pending_incoming_request.h"
#include "zelvan_transfer/core/models/transfer_session.h"

#include <QTest>

using transfer::FileTransferProgress;
using transfer::FileTransferState;
using transfer::OrderedMap;
using transfer::PeerDevice;
using transfer::TransferFileMeta;
using transfer::TransferSession;
using transfer::TransferStatus;

// Lets Qt Test carry the enum through a QVariant in addColumn and QFETCH. The macro specializes a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TransferStatus)

namespace {

// The session with item `id` changed to `state` and `transferred` bytes, in a new progress map.
TransferSession changed(const TransferSession &session, const QString &id, FileTransferState state,
                        qint64 transferred) {
    // Takes a copy of the map, so the insert below leaves the given session alone. The id must
    // already be in the map, since the result of find is dereferenced unchecked; inserting under a
    // known key replaces the entry in its place.
    OrderedMap<FileTransferProgress> progress = session.progressByFile();
    progress.insert(id, progress.find(id)->copyWith({.transferredBytes = transferred, .state = state}));
    return session.copyWith({.progressByFile = progress});
}

// An unknown name yields a value-initialized state instead of an error, so the table rows have to
// spell the names exactly as the keys here.
FileTransferState stateNamed(const QString &name) {
    static const QHash<QString, FileTransferState> states{
        {u"transferring"_qs, FileTransferState::transferring},
        {u"completed"_qs, FileTransferState::completed},
        {u"failed"_qs, FileTransferState::failed},
        {u"skipped"_qs, FileTransferState::skipped}};
    return states.value(name);
}

PeerDevice peer() {
    return PeerDevice({.fingerprint = u"ab"_qs, .alias = u"Phone"_qs, .ip = u"127.0.0.1"_qs, .port = 53317});
}

// One item per size, with the matching entry of `transferred` as its progress.
TransferSession session(const QList<qint64> &sizes, const QList<qint64> &transferred, TransferStatus status) {
    // Ids are the list positions as text, "0", "1" and so on, and both maps receive them in the
    // same order. The tests below address items by these ids.
    OrderedMap<TransferFileMeta> files;
    OrderedMap<FileTransferProgress> progress;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString id = QString::number(i);
        files.insert(id, TransferFileMeta({.id = id, .fileName = id, .size = sizes[i]}));
        // value(i) gives 0 past the end of the list, so `transferred` may be shorter than `sizes`
        // and the remaining items start with no bytes. The state is left at its default, pending.
        progress.insert(id, FileTransferProgress({.fileId = id,
                                                  .fileName = id,
                                                  .totalBytes = sizes[i],
                                                  .transferredBytes = transferred.value(i)}));
    }
    return TransferSession({.sessionId = u"s"_qs,
                            .direction = transfer::TransferDirection::receive,
                            .peer = peer(),
                            .status = status,
                            .files = files,
                            .progressByFile = progress,
                            .startedAt = QDateTime::fromMSecsSinceEpoch(1000)});
}

} // namespace

class TestTransferSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void overallProgress_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<qint64>>("transferred");
        QTest::addColumn<TransferStatus>("status");
        QTest::addColumn<double>("expected");
        // With no bytes to divide by, the status decides: a completed session counts as 1.0, the
        // transferring and failed ones here as 0.0. Two empty files behave like no files, as their
        // total is 0 too.
        QTest::newRow("no items, completed")
            << QList<qint64>{} << QList<qint64>{} << TransferStatus::completed << 1.0;
        QTest::newRow("no items, transferring")
            << QList<qint64>{} << QList<qint64>{} << TransferStatus::transferring << 0.0;
        QTest::newRow("empty files, failed")
            << QList<qint64>{0, 0} << QList<qint64>{0, 0} << TransferStatus::failed << 0.0;
        // Progress is weighed by bytes, not averaged over items: 200 of 400 bytes is 0.5, while
        // the mean of 100/100 and 100/300 would be about 0.67.
        QTest::newRow("halfway") << QList<qint64>{100, 300} << QList<qint64>{100, 100}
                                 << TransferStatus::transferring << 0.5;
        // 25 of 10 bytes would be 2.5; the result is capped at 1.0.
        QTest::newRow("more than the total")
            << QList<qint64>{10} << QList<qint64>{25} << TransferStatus::transferring << 1.0;
        // Once there are bytes to count, the status no longer matters: 0 of 10 stays 0.0 even in a
        // completed session.
        QTest::newRow("completed but nothing counted")
            << QList<qint64>{10} << QList<qint64>{0} << TransferStatus::completed << 0.0;
    }
    void overallProgress() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<qint64>, transferred);
        QFETCH(TransferStatus, status);
        QFETCH(double, expected);
        QCOMPARE(session(sizes, transferred, status).overallProgress(), expected);
    }

    void byteSumsStopAtTheTopOfTheRange() {
        // One below the maximum, so each item fits by itself and it is the addition that passes
        // the top. Plain signed addition would overflow, which is undefined in C++; both sums have
        // to stop at the maximum instead.
        constexpr qint64 huge = std::numeric_limits<qint64>::max() - 1;
        // The third item has no entry in the second list and so counts 0 bytes. Both sums are
        // capped at the same value, which makes the ratio exactly 1.0.
        const TransferSession big = session({huge, huge, 5}, {huge, huge}, TransferStatus::transferring);
        QCOMPARE(big.totalBytes(), std::numeric_limits<qint64>::max());
        QCOMPARE(big.transferredBytes(), std::numeric_limits<qint64>::max());
        QCOMPARE(big.overallProgress(), 1.0);
        QCOMPARE(session({3, 4}, {1, 2}, TransferStatus::transferring).totalBytes(), 7);
    }

    // The sums are kept as items change rather than taken anew: a count that passed the top of the range
    // and comes back down (an item sent again from its start) reads exactly again, and earlier snapshots
    // keep their own sums.
    void byteSumsFollowEveryChangeOfAnItem() {
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        // The first item alone can fill the whole range, so any byte counted on another item
        // pushes the sum past it.
        const TransferSession start = session({max, 10, 20}, {0, 0, 0}, TransferStatus::transferring);
        const TransferSession small = changed(start, u"1"_qs, FileTransferState::transferring, 7);
        QCOMPARE(small.transferredBytes(), 7);
        // The true sum is now max + 7 + 20, which reads as max.
        const TransferSession past = changed(changed(small, u"0"_qs, FileTransferState::transferring, max),
                                             u"2"_qs, FileTransferState::completed, 20);
        QCOMPARE(past.transferredBytes(), max);
        // Item 0 drops from max to 3, leaving 3 + 7 + 20 = 30. Had the capped reading been kept as
        // the running sum, taking off max and adding 3 would give 3, so the excess above the cap
        // must not be lost.
        const TransferSession back = changed(past, u"0"_qs, FileTransferState::transferring, 3);
        QCOMPARE(back.transferredBytes(), 30);
        QCOMPARE(small.transferredBytes(), 7);
        QCOMPARE(start.transferredBytes(), 0);
        // A copy that gives no new progress map has to carry the sums over with the old one.
        QCOMPARE(back.copyWith({.status = TransferStatus::failed}).transferredBytes(), 30);
    }

    // The item a card names: the first being transferred, in the order offered, else the one that moved
    // last; none before any moved.
    void movingItem_data() {
        // Each change is "<id> <state>", applied in list order to three pending items. An empty
        // `moving` stands for no item.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("moving");
        QTest::newRow("nothing moved") << QStringList{} << QString();
        QTest::newRow("one transferring") << QStringList{u"1 transferring"_qs} << u"1"_qs;
        // Item 2 started first, yet item 1 is named, because position in the map counts before
        // time of change.
        QTest::newRow("the first of two transferring")
            << QStringList{u"2 transferring"_qs, u"1 transferring"_qs} << u"1"_qs;
        // Item 1 moved last but is completed, so item 2, still transferring, wins.
        QTest::newRow("a transferring item before a later completed one")
            << QStringList{u"2 transferring"_qs, u"1 transferring"_qs, u"1 completed"_qs} << u"2"_qs;
        // With no item transferring, recency decides: item 0 completed after item 2, although it
        // stands earlier in the map.
        QTest::newRow("none transferring: the last completed")
            << QStringList{u"2 completed"_qs, u"0 completed"_qs} << u"0"_qs;
        // Item 1 changed last, but by failing, so the completion of item 2 remains the latest
        // move.
        QTest::newRow("a failure is no move")
            << QStringList{u"1 transferring"_qs, u"2 completed"_qs, u"1 failed"_qs} << u"2"_qs;
        QTest::newRow("a skipped item is no move") << QStringList{u"0 skipped"_qs} << QString();
    }
    void movingItem() {
        QFETCH(QStringList, changes);
        QFETCH(QString, moving);
        TransferSession current = session({10, 10, 10}, {0, 0, 0}, TransferStatus::transferring);
        qint64 bytes = 0;
        for (const QString &change : changes) {
            const QStringList parts = change.split(u' ');
            // The count rises by one byte per step, so each change differs from the entry it
            // replaces in bytes as well as state, and stays below the item size of 10.
            current = changed(current, parts[0], stateNamed(parts[1]), ++bytes);
        }
        // movingItem gives a pointer to a key and value pair, null when no item qualifies. The
        // pair belongs to `current`, which therefore has to stay unchanged while it is read.
        const auto *item = current.movingItem();
        QCOMPARE(item ? item->first : QString(), moving);
    }

    void textItems_data() {
        // An item is text only if its type is exactly text/plain and it has a preview. Another
        // text subtype, a missing preview or an added charset parameter each rule it out.
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<bool>("hasPreview");
        QTest::addColumn<bool>("isText");
        QTest::newRow("plain text with preview") << u"text/plain"_qs << true << true;
        QTest::newRow("markdown with preview") << u"text/markdown"_qs << true << false;
        QTest::newRow("plain text without preview") << u"text/plain"_qs << false << false;
        QTest::newRow("plain text with charset") << u"text/plain; charset=utf-8"_qs << true << false;
    }
    void textItems() {
        QFETCH(QString, fileType);
        QFETCH(bool, hasPreview);
        QFETCH(bool, isText);
        const TransferFileMeta item({.id = u"t"_qs,
                                     .fileName = u"t.txt"_qs,
                                     .fileType = fileType,
                                     .preview = hasPreview ? std::optional(u"hi"_qs) : std::nullopt});
        QCOMPARE(item.isText(), isText);
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const TransferSession original = session({10, 20}, {0, 0}, TransferStatus::waitingAccept);
        const QDateTime finished = QDateTime::fromMSecsSinceEpoch(9000);
        // Works on a copied map, so the edit reaches `done` only through copyWith and `original`
        // keeps its pending entry.
        OrderedMap<FileTransferProgress> progress = original.progressByFile();
        progress.insert(u"1"_qs, progress.find(u"1"_qs)->copyWith({.transferredBytes = 20,
                                                                   .state = FileTransferState::completed,
                                                                   .savedPath = u"/in/1"_qs}));
        const TransferSession done = original.copyWith({.sessionId = u"s2"_qs,
                                                        .status = TransferStatus::failed,
                                                        .progressByFile = progress,
                                                        .finishedAt = finished,
                                                        .speedBytesPerSec = 1.5,
                                                        .etaSeconds = 3,
                                                        .errorMessage = u"broken"_qs});
        QCOMPARE(done.sessionId(), u"s2"_qs);
        QCOMPARE(done.status(), TransferStatus::failed);
        // The sum follows the replaced map: item 0 has 0 bytes and item 1 now has 20.
        QCOMPARE(done.transferredBytes(), 20);
        QCOMPARE(done.finishedAt(), finished);
        QCOMPARE(done.speedBytesPerSec(), 1.5);
        QCOMPARE(done.etaSeconds(), 3);
        QCOMPARE(done.errorMessage(), u"broken"_qs);
        QCOMPARE(done.direction(), transfer::TransferDirection::receive);
        QCOMPARE(done.peer().alias(), u"Phone"_qs);
        QCOMPARE(done.files().keys(), (QStringList{u"0"_qs, u"1"_qs}));
        QCOMPARE(done.startedAt(), original.startedAt());

        // The earlier snapshot is untouched, and an empty change keeps every optional field.
        QCOMPARE(original.transferredBytes(), 0);
        QCOMPARE(original.progressByFile().find(u"1"_qs)->state(), FileTransferState::pending);
        const TransferSession same = done.copyWith({});
        QCOMPARE(same.finishedAt(), finished);
        QCOMPARE(same.errorMessage(), u"broken"_qs);
        QCOMPARE(same.etaSeconds(), 3);

        const FileTransferProgress item = *done.progressByFile().find(u"1"_qs);
        QCOMPARE(item.savedPath(), u"/in/1"_qs);
        // Setting an error text must not drop the path already stored for the item.
        QCOMPARE(item.copyWith({.errorMessage = u"e"_qs}).savedPath(), u"/in/1"_qs);
        QCOMPARE(item.copyWith({}).state(), FileTransferState::completed);

        const TransferFileMeta file({.id = u"f"_qs, .fileName = u"a"_qs, .size = 1, .localPath = u"/a"_qs});
        const TransferFileMeta renamed = file.copyWith({.fileName = u"b"_qs, .sha256 = u"cafe"_qs});
        QCOMPARE(renamed.fileName(), u"b"_qs);
        QCOMPARE(renamed.sha256(), u"cafe"_qs);
        QCOMPARE(renamed.localPath(), u"/a"_qs);
        QCOMPARE(renamed.copyWith({}).sha256(), u"cafe"_qs);
    }

    // A failure's kind goes with its text: a new text without a kind does not inherit the old one.
    void errorKindTravelsWithItsText() {
        using transfer::FailureKind;
        const FileTransferProgress item({.fileId = u"f"_qs});
        // Sets text and kind together. The next two checks differ only in whether a new text is
        // given: a change of bytes alone keeps integrity, while a new text without a kind resets
        // it to unknown.
        const FileTransferProgress failed =
            item.copyWith({.errorMessage = u"hash"_qs, .errorKind = FailureKind::integrity});
        QCOMPARE(failed.errorKind(), FailureKind::integrity);
        QCOMPARE(failed.copyWith({.transferredBytes = 3}).errorKind(), FailureKind::integrity);
        QCOMPARE(failed.copyWith({.errorMessage = u"other"_qs}).errorKind(), FailureKind::unknown);

        // This local variable hides the session helper within the function. The session has its
        // own copyWith, so the same rule is checked again on it.
        const TransferSession session({.peer = PeerDevice({})});
        const TransferSession ended =
            session.copyWith({.errorMessage = u"HTTP 403"_qs, .errorKind = FailureKind::rejected});
        QCOMPARE(ended.errorKind(), FailureKind::rejected);
        QCOMPARE(ended.copyWith({.speedBytesPerSec = 1}).errorKind(), FailureKind::rejected);
        QCOMPARE(ended.copyWith({.errorMessage = u"x"_qs}).errorKind(), FailureKind::unknown);
    }

    void orderedMapKeepsFirstPlaceAndCopiesStayApart() {
        OrderedMap<int> map{{u"b"_qs, 1}, {u"a"_qs, 2}};
        // The snapshot is taken before the inserts, so it must still read b as 1 and know no c
        // afterwards.
        const OrderedMap<int> snapshot = map;
        // A known key keeps its place and takes the new value: the order stays b, a, and only c is
        // appended. Neither b nor c is moved to alphabetical order.
        map.insert(u"b"_qs, 3);
        map.insert(u"c"_qs, 4);
        QCOMPARE(map.keys(), (QStringList{u"b"_qs, u"a"_qs, u"c"_qs}));
        QCOMPARE(*map.find(u"b"_qs), 3);
        QCOMPARE(map.find(u"z"_qs), nullptr);
        QCOMPARE(snapshot.size(), 2);
        QCOMPARE(*snapshot.find(u"b"_qs), 1);
        QVERIFY(!snapshot.contains(u"c"_qs));
    }

    void largeMapCopiesStayApartInOrder_data() {
        QTest::addColumn<int>("count");
        // Sizes around the storage's internal block boundaries, where a shared block is split off.
        for (const int count : {1, 63, 64, 65, 129, 1000})
            QTest::addRow("%d", count) << count;
    }

    void largeMapCopiesStayApartInOrder() {
        QFETCH(int, count);
        OrderedMap<int> map;
        // Inserting from the highest number down makes insertion order the reverse of counting
        // order, so a map that sorted its keys would fail the walks below. A count of 3 gives "2",
        // "1", "0".
        for (int i = count - 1; i >= 0; --i)
            map.insert(QString::number(i), i);
        const OrderedMap<int> snapshot = map;

        // Change every third value and add one key, each step on a map whose storage a snapshot shares.
        OrderedMap<int> changed = map;
        for (int i = 0; i < count; i += 3) {
            // Taking this copy just before the insert means the write meets shared storage each
            // time, and the check after it shows that the copy kept its old value.
            const OrderedMap<int> before = changed;
            // -i - 1 differs from i for each key, 0 included, which becomes -1; plain -i would
            // leave 0 unchanged and hide a lost write.
            changed.insert(QString::number(i), -i - 1);
            QCOMPARE(*before.find(QString::number(i)), i);
        }
        changed.insert(u"new"_qs, 7);

        QCOMPARE(snapshot.size(), count);
        // Overwriting known keys must not add entries, so the size grows by one for "new" alone.
        QCOMPARE(changed.size(), count + 1);
        int expected = count - 1;
        for (const auto &[key, value] : snapshot) {
            QCOMPARE(key, QString::number(expected));
            QCOMPARE(value, expected);
            --expected;
        }
        // The countdown ends at -1 only if the walk visited all `count` entries; a walk that
        // stopped early would leave a higher number.
        QCOMPARE(expected, -1);
        expected = count - 1;
        for (const auto &[key, value] : changed) {
            // The numbered keys are used up here, so the entry reached must be the one added last.
            if (expected < 0) {
                QCOMPARE(key, u"new"_qs);
                break;
            }
            QCOMPARE(key, QString::number(expected));
            // Multiples of three were overwritten: 6 reads as -7, while 5 still reads as 5.
            QCOMPARE(value, expected % 3 == 0 ? -expected - 1 : expected);
            --expected;
        }
        QCOMPARE(changed.keys().last(), u"new"_qs);
        // `map` shared its storage with `changed` at first, so it is checked too for the added key
        // and the overwritten 0.
        QVERIFY(!map.contains(u"new"_qs));
        QCOMPARE(*map.find(u"0"_qs), 0);
    }

    void decisionIsGivenOnce() {
        // Copies of a decision share one outcome: completing it through the request is seen by
        // `waiter`, which was taken earlier.
        const transfer::PendingIncomingRequest request({.peer = peer(), .files = {}, .decision = {}});
        const transfer::IncomingDecision waiter = request.decision(); // the server's copy
        QList<bool> heard;
        waiter.onResult([&](bool accepted) { heard << accepted; });
        QCOMPARE(waiter.result(), std::nullopt);

        // complete reports whether this call settled the matter. The first gives true; the second
        // gives false, leaves the stored answer at true and does not call the listener again.
        QVERIFY(request.decision().complete(true));
        QVERIFY(!waiter.complete(false)); // the timeout after the user answered changes nothing
        // A listener added after the answer is called at once with the stored result, so `heard`
        // holds two entries: one from the earlier listener, one from this.
        waiter.onResult([&](bool accepted) { heard << accepted; });
        QCOMPARE(heard, (QList<bool>{true, true}));
        QCOMPARE(waiter.result(), true);
    }
};

QTEST_GUILESS_MAIN(TestTransferSession)
#include "test_transfer_session.moc"
