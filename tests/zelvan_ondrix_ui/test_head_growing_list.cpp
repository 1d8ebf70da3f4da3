/*
 * Checks that a list model growing at its head turns the step from one list to the next into
 * removed and inserted rows, without a model reset. A table row gives both lists as
 * comma-separated text, newest first; the test shows them in turn on a fresh model and compares
 * the signals of the second step, in order, with the expected text.
 */
#include "zelvan_ondrix/ui/common/head_growing_list.h"

#include <QSignalSpy>
#include <QTest>

using namespace ondrix::ui;

namespace {

// A list of plain texts, each its own key.
class Lines : public HeadGrowingList<QString> {
public:
    using HeadGrowingList::HeadGrowingList;
    using HeadGrowingList::show;
    QVariant data(const QModelIndex &index, int) const override { return items().at(index.row()); }

protected:
    QString keyOf(const QString &line) const override { return line; }
};

QStringList split(const QString &text) {
    // Splitting an empty text would give one empty entry, not an empty list.
    return text.isEmpty() ? QStringList() : text.split(u',');
}

} // namespace

class TestHeadGrowingList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesBecomeRowUpdates_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // What the views are told: rows inserted at the top and rows removed at the bottom.
        QTest::addColumn<QString>("expected");
        QTest::newRow("unchanged") << "c,b,a"
                                   << "c,b,a"
                                   << "";
        QTest::newRow("first entries") << ""
                                       << "b,a"
                                       << "insert 0-1";
        QTest::newRow("one new at the head") << "b,a"
                                             << "c,b,a"
                                             << "insert 0-0";
        // The old head c is the tail of the new list, so it stays: b and a leave rows 1-2, then e
        // and d come in at 0-1. The removal is announced first.
        QTest::newRow("new at the head, oldest cut") << "c,b,a"
                                                     << "e,d,c"
                                                     << "remove 1-2;insert 0-1";
        // With equal keys the longest overlap counts: both old lines match the last two new ones,
        // so one row is inserted.
        QTest::newRow("equal lines") << "x,x"
                                     << "x,x,x"
                                     << "insert 0-0";
        QTest::newRow("a full list of equal lines") << "x,x"
                                                    << "x,x"
                                                    << "";
        QTest::newRow("cleared") << "c,b,a"
                                 << ""
                                 << "remove 0-2";
        // Changes of other kinds end as rows replaced, never as a wrong list.
        QTest::newRow("reordered") << "c,b,a"
                                   << "a,b,c"
                                   << "remove 1-2;insert 0-1";
        // No head of c,b,a is also a tail of c,a, so nothing is kept and the whole list is
        // replaced.
        QTest::newRow("removed in the middle") << "c,b,a"
                                               << "c,a"
                                               << "remove 0-2;insert 0-1";
    }

    void changesBecomeRowUpdates() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        Lines lines;
        // Shown before the signals are connected, so the starting rows are not recorded.
        lines.show(split(before));
        QStringList seen;
        connect(&lines, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    seen << u"insert %1-%2"_qs.arg(first).arg(last);
                });
        connect(&lines, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) {
                    seen << u"remove %1-%2"_qs.arg(first).arg(last);
                });
        // No expected text contains this word, so a model reset fails the test.
        connect(&lines, &QAbstractItemModel::modelReset, this, [&] { seen << u"reset"_qs; });
        lines.show(split(after));
        QCOMPARE(seen.join(u';'), expected);
        QCOMPARE(lines.items(), split(after));
    }
};

QTEST_GUILESS_MAIN(TestHeadGrowingList)
#include "test_head_growing_list.moc"
