/*
 * Renders the two tabs in prepared states, and the shell with keyboard focus, and saves each scene
 * as a picture named after its test row. A render row sets the look, writes any history records,
 * starts a device, loads the QML, connects the coordinator and then drives the scene into its
 * state before the picture is taken. The Web Drop states are reached through the coordinator, the
 * tab's own controls and real HTTP requests; the history states come from written records and an
 * added session. The pictures are not compared with anything, so a row fails on a missing file, a
 * wrong intermediate state or a QML warning.
 */
#include "screen_scene.h"
#include "tab_fixture.h"
#include "tests/support/screenshots.h"
#include "zelvan_ondrix/ui/common/interface_language.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace ondrix;
using namespace ondrix::ui;

namespace {

// The Web Drop and History tabs in the states a person meets them in, written as PNG files to look at.
enum class State { webDropStopped, webDropRunning, historyEmpty, historyFull, historyAtCap };

QList<transfer::TransferHistoryRecord> pastTransfers() {
    // The minutes passed to record count forward from 09:05, so 95 gives 10:40 and 0 gives 09:05.
    // The records below run from newest to oldest.
    const QDateTime morning(QDate(2024, 5, 6), QTime(9, 5));
    const auto record = [&](const char16_t *id, const char16_t *peer, const char16_t *name, int files,
                            qint64 bytes, int minutes, bool succeeded, QStringList saved,
                            std::optional<QString> text) {
        return transfer::TransferHistoryRecord({.id = QString::fromUtf16(id),
                                                .peerAlias = QString::fromUtf16(peer),
                                                .fileCount = files,
                                                .totalBytes = bytes,
                                                .primaryName = QString::fromUtf16(name),
                                                .savedPaths = std::move(saved),
                                                .textPreview = std::move(text),
                                                .timestamp = morning.addSecs(minutes * 60),
                                                .succeeded = succeeded});
    };
    // The four rows vary what a history row has to show: a text with a preview and no saved path,
    // a picture from a peer with a Chinese name, a failed transfer of three files with one saved
    // path and a very long name, and a large video.
    return {
        record(u"r1", u"Mia's phone", u"文本消息.txt", 1, 48, 95, true, {},
               u"Don't forget the keys — 钥匙在门口的抽屉里"_qs),
        record(u"r2", u"浏览器", u"IMG_2041.jpg", 1, 180000, 80, true,
               {u"/home/me/Downloads/IMG_2041.jpg"_qs}, {}),
        record(u"r3", u"Studio-PC", u"quarterly-report-final-version-with-appendix.pdf", 3, 5400000, 42,
               false, {u"/home/me/Downloads/quarterly-report.pdf"_qs}, {}),
        record(u"r4", u"Leo's laptop", u"holiday-video.mp4", 1, 734003200, 0, true,
               {u"/home/me/Downloads/holiday-video.mp4"_qs}, {}),
    };
}

// The most records the history keeps, each a little different.
QList<transfer::TransferHistoryRecord> recordsAtTheCap() {
    QList<transfer::TransferHistoryRecord> records;
    const QDateTime morning(QDate(2024, 5, 6), QTime(9, 5));
    // The moduli differ so that the variations overlap. Record 13, for example, comes from
    // Studio-PC (13 % 3 is 1), has 2 files (13 % 4 + 1), carries the text "note 13" and is marked
    // failed (13 % 9 is 4). Times go back one minute per record, from 09:05 to 05:46 on the same
    // day.
    for (int i = 0; i < 200; ++i)
        records << transfer::TransferHistoryRecord(
            {.id = u"r%1"_qs.arg(i),
             .peerAlias = i % 3 == 0 ? u"Mia's phone"_qs : u"Studio-PC"_qs,
             .fileCount = i % 4 + 1,
             .totalBytes = qint64(i) * 123457 + 2048,
             .primaryName = u"photo-%1.jpg"_qs.arg(i),
             .savedPaths = {u"/home/me/Downloads/photo-%1.jpg"_qs.arg(i)},
             .textPreview = i % 10 == 3 ? std::optional(u"note %1"_qs.arg(i)) : std::nullopt,
             .timestamp = morning.addSecs(-60 * i),
             .succeeded = i % 9 != 4});
    return records;
}

} // namespace

class TestTabScreenshots : public QObject {
    Q_OBJECT

private:
    // Brings a loaded scene into the wanted state. It must run after setCoordinator, because the
    // running state clicks controls that act on the coordinator. A failed check in here returns
    // from this function, not from render.
    void prepare(State state, coordinator_device::Device &device, UiScene &harness) {
        TransferCoordinator &coordinator = *device.coordinator;
        switch (state) {
        case State::webDropStopped:
            coordinator.addTextItem(u"Meeting notes for Friday"_qs);
            // A text of 3000 characters without a space shows how a row copes with content that
            // cannot be wrapped at words.
            coordinator.addTextItem(QString(3000, u'x'));
            return;
        case State::webDropRunning: {
            harness.click(harness.find(u"vekPill1"_qs));
            // The PIN is switched on and typed before the server is toggled on, so the requests
            // below have to carry the same 2468.
            harness.click(
                harness.find(u"webDropRequirePin"_qs)->findChild<QQuickItem *>(u"vekSwitchRowSwitch"_qs));
            harness.click(harness.find(u"webDropPin"_qs)->findChild<QQuickItem *>(u"vekTextInputField"_qs));
            typeText(harness.window(), u"2468"_qs);
            harness.click(harness.find(u"webDropToggle"_qs));
            // The server comes up after the click has returned, so the link is read once the
            // coordinator has one.
            QTRY_VERIFY(coordinator.webDropServer());
            const QString link = harness.find(u"webDropLink"_qs)->property("text").toString();
            const QList<std::pair<QByteArray, QByteArray>> pin{{"x-pin", "2468"}};
            // These requests play the part of a browser on another device. Both must be answered
            // with 200, and the text and the 180000-byte upload give the two activity rows waited
            // for below.
            QCOMPARE(browserRequest("POST", QUrl(link + u"/text"_qs), pin, "Hello from the phone"), 200);
            QCOMPARE(browserRequest("POST", QUrl(link + u"/upload"_qs),
                                    {{"x-pin", "2468"}, {"x-file-name", "IMG_2041.jpg"}},
                                    QByteArray(180000, 'j')),
                     200);
            QTRY_COMPARE(harness.findAll(u"webDropActivityRow"_qs).size(), 2);
            return;
        }
        case State::historyEmpty:
            return;
        case State::historyAtCap: {
            // Scrolled to the end: the last rows and the group's bottom corners.
            QQuickItem *list = harness.find(u"vekPageList"_qs);
            // The list needs its real height before it can be scrolled. With 200 records, 10000 px
            // stands for an average of 50 px a row, which a list that is still empty or barely
            // filled does not reach.
            QTRY_VERIFY(list->property("contentHeight").toDouble() > 10000);
            // The last position is the content height less the visible height: content of 12000 px
            // in a list of 800 px scrolls to 11200.
            list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
            return;
        }
        case State::historyFull: {
            transfer::OrderedMap<transfer::TransferFileMeta> files;
            // The key "f", the id of the file and the fileId of its progress must agree, since
            // they tie the two maps together.
            files.insert(u"f"_qs, transfer::TransferFileMeta(
                                      {.id = u"f"_qs, .fileName = u"DSC_0042.RAW"_qs, .size = 20 << 20}));
            transfer::OrderedMap<transfer::FileTransferProgress> progress;
            // 6 of 20 MiB is 30 percent. The 14 MiB left at 3.5e6 bytes a second take about 4.2 s,
            // which fits the etaSeconds of 4 below.
            progress.insert(u"f"_qs, transfer::FileTransferProgress(
                                         {.fileId = u"f"_qs,
                                          .totalBytes = 20 << 20,
                                          .transferredBytes = 6 << 20,
                                          .state = transfer::FileTransferState::transferring}));
            // The past records were written before the device started; this adds a transfer still
            // under way, so the picture holds both kinds.
            coordinator.upsertSession(
                transfer::TransferSession({.sessionId = u"incoming-1"_qs,
                                           .direction = transfer::TransferDirection::receive,
                                           .peer = transfer::PeerDevice({.alias = u"Mia's phone"_qs}),
                                           .status = transfer::TransferStatus::transferring,
                                           .files = files,
                                           .progressByFile = progress,
                                           .speedBytesPerSec = 3.5e6,
                                           .etaSeconds = 4}));
            return;
        }
        }
    }

private Q_SLOTS:
    // Runs after each row, also a failed one, and puts back the light English look so that a dark
    // or Chinese row does not affect the next.
    void cleanup() {
        useLook(u"en"_qs, false);
        QmlHarness::verifyNoWarnings();
    }

    void render_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        const QList<std::pair<const char *, State>> states{{"webdrop-stopped", State::webDropStopped},
                                                           {"webdrop-running", State::webDropRunning},
                                                           {"history-empty", State::historyEmpty},
                                                           {"history-full", State::historyFull},
                                                           {"history-200", State::historyAtCap}};
        // Five states, two looks and two languages make 20 rows. A tag such as
        // "history-full-dark-zh" also names the picture, so tags have to stay unique. The state
        // travels as an int and is cast back in render.
        for (const auto &[name, state] : states)
            for (const bool dark : {false, true})
                for (const char *language : {"en", "zh"})
                    QTest::addRow("%s-%s-%s", name, dark ? "dark" : "light", language)
                        << int(state) << dark << QString::fromLatin1(language);
    }

    void render() {
        QFETCH(int, state);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        useLook(language, dark);
        const bool webDrop = State(state) == State::webDropStopped || State(state) == State::webDropRunning;
        coordinator_device::Device device;
        // The records are written before the device starts, so that they are in place when it
        // does.
        if (State(state) == State::historyFull)
            writeHistory(device, pastTransfers());
        if (State(state) == State::historyAtCap)
            writeHistory(device, recordsAtTheCap());
        device.start();
        UiScene harness;
        // HistoryTab is handed a startTransfer that does nothing, as no transfer is begun from it
        // here. The running Web Drop tab gets a taller window, 1240 px instead of 860, for its
        // additional content.
        QVERIFY(harness.loadScene(
            webDrop ? u"WebDropTab { anchors.fill: parent }"_qs
                    : u"HistoryTab { anchors.fill: parent; startTransfer: function() {} }"_qs,
            QSize(560, State(state) == State::webDropRunning ? 1240 : 860)));
        harness.setCoordinator(webDrop ? u"webDropTab"_qs : u"historyTab"_qs, device.coordinator.get());
        prepare(State(state), device, harness);
        // Opening transitions end and the speed curve has samples to draw.
        QTest::qWait(1600);
        // The wait above keeps the event loop running, so the animations do move on. The
        // screenshot call returns the path that is checked here.
        QVERIFY(QFile::exists(harness.screenshot(QString::fromLatin1(QTest::currentDataTag()))));
    }

    // The shell from the keyboard: the focus ring on a destination of the rail (wide) or of the tab bar
    // (below 720 px) that is not the selected one.
    void keyboardFocus_data() { addLookRows("focus", "scene", {"rail", "tabbar"}); }

    void keyboardFocus() {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        QFETCH(bool, chinese);
        useLook(chinese ? u"zh"_qs : u"en"_qs, dark);
        coordinator_device::Device device;
        device.start();
        UiScene harness;
        // A width of 1000 px gives the rail and 700 px the tab bar, on either side of the 720 px
        // limit.
        const bool rail = scene == u"rail"_qs;
        QVERIFY(harness.loadScene(u"ShellPage { anchors.fill: parent }"_qs,
                                  rail ? QSize(1000, 640) : QSize(700, 720)));
        harness.setCoordinator(u"shellPage"_qs, device.coordinator.get());
        // Real key presses are used because the ring belongs to focus that came from the keyboard.
        // The rail is entered forwards and left one item down; the tab bar is entered backwards
        // and left one item to the left.
        if (rail) {
            QTest::keyClick(harness.window(), Qt::Key_Tab);
            QTest::keyClick(harness.window(), Qt::Key_Down);
        } else {
            QTest::keyClick(harness.window(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(harness.window(), Qt::Key_Left);
        }
        // Checked before the picture is taken, so that a changed focus order fails by name instead
        // of yielding a picture with the ring elsewhere.
        QCOMPARE(harness.window()->activeFocusItem()->objectName(),
                 rail ? u"vekRailItem1"_qs : u"vekTab2"_qs);
        QTest::qWait(600);
        QVERIFY(QFile::exists(harness.screenshot(QString::fromLatin1(QTest::currentDataTag()))));
    }
};

int main(int argc, char **argv) {
    // Called ahead of the QApplication; keep this order, as settings that Qt reads when the
    // application is created come too late afterwards.
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestTabScreenshots test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tab_screenshots.moc"
