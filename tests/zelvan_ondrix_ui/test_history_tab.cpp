/*
 * Drives the history tab in a QML window over a started coordinator and checks what the user sees
 * and what clicks and keys set off. A test calls show with its records, which travel through
 * history.json into the coordinator and from there to the tab's rows; openSheet and choose then
 * act on a row. Effects that would leave the test are caught instead: opened files in fileActions,
 * copied text in the fake desktop, callbacks in the scene's probe. init sets this up before a test
 * and cleanup takes it down after it.
 */
#include "screen_scene.h"
#include "tab_fixture.h"
#include "tests/support/one_file_session.h"
#include "tests/support/test_files.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/ui/common/file_type_icon.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/history/history_tab_model.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJSValue>
#include <QSignalSpy>
#include <QTest>

using namespace ondrix;
using namespace ondrix::ui;
using transfer::TransferHistoryRecord;

namespace {

// startTransfer is bound to a probe entry, so a test can see that the tab asked for a transfer
// without another screen being present.
const QString scene =
    u"HistoryTab { anchors.fill: parent; startTransfer: function() { probe.record(\"startTransfer\") } }"_qs;

// Builds a history entry with a fixed peer, size and time, so that subtitles can be compared as
// literals: 2048 bytes read 2.0 KB and 9:05:42 reads 09:05. Without saved paths the file count is
// 1, otherwise it is the number of paths. The count is taken before savedPaths is moved from,
// because braced initializers run in the order written.
TransferHistoryRecord record(const QString &id, const QString &name, QStringList savedPaths,
                             std::optional<QString> text = std::nullopt, bool succeeded = true) {
    return TransferHistoryRecord({.id = id,
                                  .peerAlias = u"Mia's phone"_qs,
                                  .fileCount = savedPaths.isEmpty() ? 1 : savedPaths.size(),
                                  .totalBytes = 2048,
                                  .primaryName = name,
                                  .savedPaths = std::move(savedPaths),
                                  .textPreview = std::move(text),
                                  // Five past nine in the morning, local time, long ago.
                                  .timestamp = QDateTime(QDate(2021, 2, 3), QTime(9, 5, 42)),
                                  .succeeded = succeeded});
}

} // namespace

class TestHistoryTab : public QObject {
    Q_OBJECT

private:
    // The tab in the scene points at this device's coordinator, so the scene has to be destroyed
    // first.
    std::unique_ptr<coordinator_device::Device> device;
    std::unique_ptr<UiScene> harness;
    // What the replaced file actions were asked to do, in order, such as "open first.jpg".
    QStringList fileActions;
    std::unique_ptr<FakeDesktop> desktop;

    // A started coordinator whose "history.json" holds the records, newest first, and the tab over it.
    void show(const QList<TransferHistoryRecord> &records = {}) {
        device = std::make_unique<coordinator_device::Device>();
        // The file has to be in place before start, which is when the coordinator reads it.
        writeHistory(*device, records);
        device->start();
        QCOMPARE(device->coordinator->history().size(), records.size());
        harness = std::make_unique<UiScene>();
        QVERIFY(harness->loadScene(scene, QSize(480, 900)));
        // The tab is an item of the scene, so it can be given the coordinator only after loading.
        harness->setCoordinator(u"historyTab"_qs, device->coordinator.get());
    }

    QQuickItem *tab() const { return harness->find(u"historyTab"_qs); }
    HistoryTabModel *model() const { return tab()->property("model").value<HistoryTabModel *>(); }
    QQuickItem *item(const QString &name) const { return harness->find(name); }
    // An item that does not exist and one that is hidden both count as not shown.
    bool shown(const QString &name) const { return item(name) && item(name)->isVisible(); }
    // A popup of the kit by its name: popups are no items of the scene.
    QObject *overlay(const QString &name) const { return harness->window()->findChild<QObject *>(name); }
    // A disabled action has no function in this property, so being callable tells whether it is
    // enabled.
    bool callable(const QString &name, const char *property) const {
        return item(name)->property(property).value<QJSValue>().isCallable();
    }
    QList<QQuickItem *> rows() const { return harness->findAll(u"historyRow"_qs); }
    // Gives an empty text while there is no toast, so that tests can poll it until the expected
    // text comes.
    QString toast() const {
        QQuickItem *text = harness->find(u"vekToastText"_qs);
        return text ? text->property("text").toString() : QString();
    }

    // Taps the row and gives the labels of the sheet's choices.
    QStringList openSheet(int row) {
        harness->click(rows().at(row));
        QObject *sheet = nullptr;
        // A timeout gives a label that no test expects. An empty list would not do, since it is
        // the valid answer for a sheet without choices.
        if (!QTest::qWaitFor([&] { return (sheet = overlay(u"vekActionSheet"_qs)) != nullptr; }))
            return {u"no sheet"_qs};
        QStringList labels;
        for (const QVariant &action : sheet->property("actions").toList())
            labels << action.toMap().value(u"label"_qs).toString();
        return labels;
    }

    // Clicks a choice of the open sheet; the index follows the order of the labels from openSheet.
    // Without the wait the click could aim at a choice that is still moving.
    void choose(int index) {
        QQuickItem *choice = nullptr;
        QTRY_VERIFY((choice = harness->find(u"vekSheetChoice%1"_qs.arg(index))) != nullptr);
        QTest::qWait(300); // the sheet has slid in
        harness->click(choice);
    }

private Q_SLOTS:
    void init() {
        // Set again for each test, because one of them switches to Chinese and the language
        // outlives the scene.
        UiLanguage::set(lookupAppLocalizations(QLocale(u"en"_qs)));
        fileActions.clear();
        // cleanup has already destroyed the former desktop. If it were still held here, the new
        // one would be constructed first and the old one's destructor would then clear the current
        // desktop.
        desktop = std::make_unique<FakeDesktop>();
        // Recording takes the place of opening and revealing, so no program starts. The file name
        // alone is noted, because the temporary folder differs from run to run.
        HistoryTabModel::setFileActions(
            [this](QString path) -> QCoro::Task<> {
                fileActions << u"open "_qs + QFileInfo(path).fileName();
                co_return;
            },
            [this](QString path) -> QCoro::Task<> {
                fileActions << u"reveal "_qs + QFileInfo(path).fileName();
                co_return;
            });
    }

    void cleanup() {
        // Users go before what they use: the scene before the coordinator its tab points at, then
        // the file actions that hold this object, then the desktop. The check for warnings comes
        // last, after the teardown has had its chance to print some.
        harness.reset();
        device.reset();
        HistoryTabModel::setFileActions({}, {});
        desktop.reset();
        QmlHarness::verifyNoWarnings();
    }

    void emptyHistoryShowsOnlyTheEmptyState() {
        show();
        QVERIFY(shown(u"historyEmpty"_qs));
        QVERIFY(!shown(u"historyRecords"_qs));
        QVERIFY(!shown(u"historyActive"_qs));
        QVERIFY(rows().isEmpty());
        QVERIFY(!model()->property("hasHistory").toBool());
        // The clear action is disabled.
        QVERIFY(!callable(u"historyClear"_qs, "press"));
        harness->click(item(u"historyStartTransfer"_qs));
        // The haptic tap is recorded before the tab's own request.
        QCOMPARE(harness->probe().entries, (QStringList{u"haptic:tap"_qs, u"startTransfer"_qs}));
    }

    // The three records cover a text, a failed transfer of two pictures and a file without a known
    // type. Their paths do not exist, which does not matter to a row; the files are needed when an
    // action is chosen.
    void rowsShowIconTitleSubtitleAndOutcome() {
        device.reset();
        show({record(u"t"_qs, u"文本消息.txt"_qs, {}, u"hello\nthere"_qs),
              record(u"f"_qs, u"photo.JPG"_qs, {u"/nowhere/photo.JPG"_qs, u"/nowhere/b.jpg"_qs}, {}, false),
              record(u"z"_qs, u"notes.bin"_qs, {u"/nowhere/notes.bin"_qs})});
        QCOMPARE(rows().size(), 3);
        // A divider between each two rows, none above the first.
        const auto dividers = [&] { return harness->visibleTops(u"vekGroupDivider"_qs); };
        // Three rows have two gaps. The layout may settle after loading, so the dividers are
        // polled.
        QTRY_COMPARE(dividers().size(), 2);
        QTRY_VERIFY(dividers().first() > 0);
        const auto row = [&](int index, const char *property) {
            return rows().at(index)->property(property).toString();
        };
        // A text record is titled by its text, with the line break turned into a space, and not by
        // its file name. Having no saved paths, it counts as one item.
        QCOMPARE(row(0, "title"), u"hello there"_qs);
        QCOMPARE(row(0, "icon"), u"\u270E"_qs);
        QCOMPARE(row(0, "subtitle"), u"Mia's phone · 1 item · 2.0 KB · 09:05"_qs);
        QCOMPARE(row(1, "title"), u"photo.JPG"_qs);
        QCOMPARE(row(1, "icon"), fileTypeGlyph(FileTypeIcon::picture));
        QCOMPARE(row(1, "subtitle"), u"Mia's phone · 2 items · 2.0 KB · 09:05"_qs);
        QCOMPARE(row(2, "icon"), fileTypeGlyph(FileTypeIcon::generic));
        const auto status = [&](int index) {
            return rows()
                .at(index)
                ->findChild<QQuickItem *>(u"historyRowStatus"_qs)
                ->property("label")
                .toString();
        };
        QCOMPARE(status(0), u"Completed"_qs);
        QCOMPARE(status(1), u"Incomplete"_qs);
        QVERIFY(!shown(u"historyEmpty"_qs));
        QVERIFY(callable(u"historyClear"_qs, "press"));
    }

    // Three saved paths give "3 项", while size and time keep the form they have in English. The
    // language is set before show, so the tab is built with it.
    void chineseRowsCountInXiang() {
        UiLanguage::set(lookupAppLocalizations(QLocale(u"zh"_qs)));
        show({record(u"f"_qs, u"a.pdf"_qs, {u"/x/a.pdf"_qs, u"/x/b.pdf"_qs, u"/x/c.pdf"_qs}, {}, false)});
        QCOMPARE(rows().first()->property("subtitle").toString(), u"Mia's phone · 3 项 · 2.0 KB · 09:05"_qs);
        QCOMPARE(
            rows().first()->findChild<QQuickItem *>(u"historyRowStatus"_qs)->property("label").toString(),
            u"未完成"_qs);
    }

    void textRecordOffersOnlyCopy() {
        show({record(u"t"_qs, u"文本消息.txt"_qs, {}, u"hello there"_qs)});
        QCOMPARE(openSheet(0), QStringList{u"Copy text"_qs});
        // The sheet is titled by the record's file name, although the row is titled by the text.
        QCOMPARE(overlay(u"vekActionSheet"_qs)->property("title").toString(), u"文本消息.txt"_qs);
        choose(0);
        QTRY_COMPARE(toast(), u"Text copied"_qs);
        // The text lands in the fake desktop, so the system clipboard is left alone.
        QCOMPARE(desktop->clipboard, u"hello there"_qs);
        QVERIFY(fileActions.isEmpty());
    }

    void fileActionsUseTheFirstSavedPath_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("done");
        QTest::newRow("open") << 0 << u"open first.jpg"_qs;
        QTest::newRow("show in folder") << 1 << u"reveal first.jpg"_qs;
    }

    void fileActionsUseTheFirstSavedPath() {
        QFETCH(int, choice);
        QFETCH(QString, done);
        QTemporaryDir folder;
        const QStringList saved{folder.filePath(u"first.jpg"_qs), folder.filePath(u"second.jpg"_qs)};
        // Both files have to exist, since an action on a missing one ends in an error. The second
        // is there to show that it is not the one used.
        for (const QString &path : saved)
            test_files::write(path, {});
        show({record(u"f"_qs, u"first.jpg"_qs, saved)});
        QCOMPARE(openSheet(0), (QStringList{u"Open file"_qs, u"Show in folder"_qs}));
        choose(choice);
        QTRY_COMPARE(fileActions, QStringList{done});
    }

    void aFileThatIsGoneShowsTheClassifiedError_data() {
        QTest::addColumn<int>("choice");
        QTest::newRow("open") << 0;
        QTest::newRow("show in folder") << 1;
    }

    void aFileThatIsGoneShowsTheClassifiedError() {
        QFETCH(int, choice);
        QTemporaryDir folder;
        // The folder exists but the file is never written, so both choices find it missing.
        show({record(u"f"_qs, u"gone.pdf"_qs, {folder.filePath(u"gone.pdf"_qs)})});
        openSheet(0);
        choose(choice);
        // Compared with the text made for this error kind in the current language, so a new
        // wording does not break the test.
        QTRY_COMPARE(toast(), humanTransferError(UiLanguage::texts(), TransferErrorKind::missingFile));
        // The file is checked before the action, so neither opening nor revealing was called.
        QVERIFY(fileActions.isEmpty());
    }

    // A program or script is opened only after the user has been asked.
    void runnableFileAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("done");
        QTest::newRow("open anyway") << u"Open anyway"_qs << QStringList{u"open setup.sh"_qs};
        QTest::newRow("show in folder") << u"Show in folder"_qs << QStringList{u"reveal setup.sh"_qs};
        QTest::newRow("cancel") << u"Cancel"_qs << QStringList();
    }

    void runnableFileAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(QStringList, done);
        QTemporaryDir folder;
        const QString script = folder.filePath(u"setup.sh"_qs);
        test_files::write(script, "#!/bin/sh\n");
        show({record(u"s"_qs, u"setup.sh"_qs, {script})});
        openSheet(0);
        // Choice 0 opens the file. As the script is runnable, this brings up the question first,
        // and nothing has been opened by then.
        choose(0);
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = overlay(u"vekDialog"_qs)) != nullptr);
        QVERIFY(fileActions.isEmpty());
        QTest::qWait(300);
        const QVariantList actions = dialog->property("actions").toList();
        // The button is found by its label, so the test does not depend on the order of the
        // answers; -1 means that none has this label.
        int index = -1;
        for (int i = 0; i < actions.size(); ++i)
            if (actions.at(i).toMap().value(u"label"_qs).toString() == answer)
                index = i;
        QVERIFY(index >= 0);
        harness->click(harness->find(u"vekDialogAction%1"_qs.arg(index)));
        QTRY_COMPARE(fileActions, done);
        // For "cancel" the list of actions is empty from the start, so the closed dialog is what
        // shows that the click arrived. A closed dialog may be gone or just invisible.
        QTRY_VERIFY(!overlay(u"vekDialog"_qs) || !overlay(u"vekDialog"_qs)->property("visible").toBool());
    }

    // Tab reaches a row and Enter opens its sheet; Esc closes it with no action, Tab and Enter choose.
    void keyboardOpensTheRecordSheetAndChooses() {
        show({record(u"t"_qs, u"文本消息.txt"_qs, {}, u"hello"_qs)});
        const auto tabTo = [&](QQuickItem *target) {
            // The limit of ten presses makes an item outside the tab order fail the test instead
            // of hanging it. An item that already has the focus needs no press.
            for (int presses = 0; presses < 10 && !target->hasActiveFocus(); ++presses)
                QTest::keyClick(harness->window(), Qt::Key_Tab);
            return target->hasActiveFocus();
        };
        const auto sheetOpen = [&] {
            QObject *sheet = overlay(u"vekActionSheet"_qs);
            // A popup's "opened" turns true once its opening has finished, so waiting for it keeps
            // the next key from coming too early.
            return sheet && sheet->property("opened").toBool();
        };
        QQuickItem *tile = rows().first()->findChild<QQuickItem *>(u"vekNavRowTile"_qs);
        QVERIFY(tabTo(tile));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTRY_VERIFY(sheetOpen());
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        QTRY_VERIFY(!sheetOpen());
        QVERIFY(desktop->clipboard.isEmpty());

        QVERIFY(tabTo(tile));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTRY_VERIFY(sheetOpen());
        QVERIFY(tabTo(harness->find(u"vekSheetChoice0"_qs)));
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTRY_COMPARE(desktop->clipboard, u"hello"_qs);
    }

    void recordWithoutFilesOrTextStillOpensItsSheet() {
        show({record(u"n"_qs, u"nothing.bin"_qs, {})});
        // An empty list means a sheet without choices; a sheet that never came would give one
        // entry.
        QCOMPARE(openSheet(0), QStringList());
        QCOMPARE(overlay(u"vekActionSheet"_qs)->property("title").toString(), u"nothing.bin"_qs);
    }

    // A running transfer shows above the history; its progress ticks leave the history's rows alone, and it
    // goes into the history when it ends.
    void activeTransferShowsAboveTheHistoryAndGoes() {
        show({record(u"old"_qs, u"old.txt"_qs, {})});
        QVERIFY(!shown(u"historyActive"_qs));
        // These watch the history's model, which is separate from the model of running transfers.
        // The old record is loaded by now and is not counted.
        QSignalSpy inserted(model()->records(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changedRows(model()->records(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model()->records(), &QAbstractItemModel::modelReset);
        const auto session = [](transfer::TransferStatus status, qint64 done) {
            // The fixed id makes each call update the same session instead of adding another.
            return sessionOf(transfer::TransferDirection::receive, status, done, 1000)
                .copyWith({.sessionId = u"incoming"_qs});
        };
        device->coordinator->upsertSession(session(transfer::TransferStatus::transferring, 0));
        QTRY_VERIFY(shown(u"activeTransferCard"_qs));
        QVERIFY(shown(u"historyActive"_qs));
        QTRY_VERIFY(item(u"activeTransferCard"_qs)->mapToScene({}).y() + 100 <
                    rows().first()->mapToScene({}).y());
        for (qint64 done = 100; done < 1000; done += 100)
            device->coordinator->upsertSession(session(transfer::TransferStatus::transferring, done));
        // The loop ends with 900 of 1000 bytes, its ninth tick.
        QCOMPARE(model()->transfers()->value(0, "progress").toDouble(), 0.9);
        QCOMPARE(inserted.size() + changedRows.size() + reset.size(), 0);

        device->coordinator->upsertSession(session(transfer::TransferStatus::completed, 1000));
        QTRY_VERIFY(!shown(u"historyActive"_qs));
        QVERIFY(!item(u"activeTransferCard"_qs) || !item(u"activeTransferCard"_qs)->isVisible());
        QCOMPARE(rows().size(), 2);
        // The finished transfer comes in as one inserted row, and the row of the old record is not
        // rebuilt.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
    }

    void clearEmptiesTheListAtOnce() {
        show({record(u"a"_qs, u"a.txt"_qs, {}), record(u"b"_qs, u"b.txt"_qs, {})});
        QSignalSpy reset(model()->records(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(model()->records(), &QAbstractItemModel::rowsRemoved);
        harness->click(item(u"historyClear"_qs));
        // The coordinator's list is empty as soon as the click returns, so it is checked without
        // waiting; the rows on screen may go a little later and are polled.
        QVERIFY(device->coordinator->history().isEmpty());
        QTRY_VERIFY(rows().isEmpty());
        QVERIFY(shown(u"historyEmpty"_qs));
        // Both records leave in one removal of rows 0-1, so the count is 1 and not 2.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(reset.size(), 0);
        QVERIFY(!callable(u"historyClear"_qs, "press"));
    }
};

int main(int argc, char **argv) {
    // Keep this ahead of QApplication: Qt reads its platform settings while the application object
    // is constructed.
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestHistoryTab test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_history_tab.moc"
