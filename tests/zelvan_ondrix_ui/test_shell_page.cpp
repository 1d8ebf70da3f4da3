/*
 * Drives the shell page with its four tabs and checks incoming requests, dropped files, keyboard
 * use and idle behaviour. Most tests load the page in a window, give it a coordinator and read its
 * state from the object in its "shell" property; one works on the view model alone and watches its
 * signals. Where something is received, other devices really send. Such a send stays open until
 * the receiver answers, so it is kept as a running task and its end is awaited after the request
 * is accepted.
 */
#include "screen_scene.h"
#include "tests/support/coordinator_device.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_files.h"
#include "zelvan_ondrix/ui/shell/shell_view_model.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace coordinator_device;

namespace {

// The page brings its own object name, "shellPage", under which the tests find it.
const QString shellScene = uR"(
    ShellPage { anchors.fill: parent }
)"_qs;

// Returned as a plain QObject, so the tests read its properties by name. The scene must be loaded,
// since the result of the search is not checked.
QObject *shellOf(UiScene &scene) {
    return scene.find(u"shellPage"_qs)->property("shell").value<QObject *>();
}

bool textShown(UiScene &scene, const QString &text) {
    // Searches the whole window, so text in sheets and dialogs is found too. The match must be
    // exact. An item without a text property reads as an empty string, so `text` must not be empty
    // or almost anything visible would match.
    const QList<QQuickItem *> items = scene.window()->findChildren<QQuickItem *>();
    return std::ranges::any_of(items, [&text](const QQuickItem *item) {
        return item->isVisible() && item->property("text").toString() == text;
    });
}

// The received-text dialog's actions: "Copy text" first, "Close" second.
QQuickItem *dialogAction(UiScene &scene, int index) {
    return scene.find(u"vekDialogAction"_qs + QString::number(index));
}

// Plays a drag from outside the window, released at its centre. sendEvent() returns only after the
// event has been handled, which is why the data may live on the stack.
void drop(QQuickWindow *window, const QList<QUrl> &urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(window->width() / 2, window->height() / 2);
    // The enter event has to come first, because Qt Quick settles on entry which item takes the
    // drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
}

// The shell page in English at 1280 x 720 over the started `device`.
bool openShell(UiScene &scene, Device &device) {
    // Language first, then the device, then the scene. A test that wants another language has to
    // change it after this call.
    useLook(u"en"_qs, false);
    device.start();
    if (!scene.loadScene(shellScene, QSize(1280, 720)))
        return false;
    scene.setCoordinator(u"shellPage"_qs, device.coordinator.get());
    return true;
}

} // namespace

// cleanup() does not reset the look, so each test sets the one it needs, by itself or through
// openShell().
class TestShellPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QmlHarness::verifyNoWarnings(); }

    // A file and then a text from another device: each is answered through the incoming-request sheet, the
    // file ends in the completion overlay and the text in the received-text dialog.
    void receivesThroughTheSheetTheOverlayAndTheTextDialog() {
        useLook(u"en"_qs, false);
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        UiScene scene;
        QVERIFY(scene.loadScene(shellScene, QSize(1280, 720)));
        scene.setCoordinator(u"shellPage"_qs, receiver.coordinator.get());
        QObject *shell = shellOf(scene);

        QTemporaryDir files;
        test_files::write(files.filePath(u"photo.jpg"_qs), QByteArray(4096, 'x'));
        waitForTask(sender.coordinator->addFilesFromPaths({files.filePath(u"photo.jpg"_qs)}));
        // Started without waiting for it: the send cannot finish before the sheet is answered
        // further down, so waiting here would never end.
        auto sendingFile = startTask(sender.coordinator->sendStagedToPeer(receiver.asPeer(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"incomingAccept"_qs), 10000);
        // The request that waits for an answer is counted on the Transfer tab; the end of the test
        // expects zero again.
        QCOMPARE(shell->property("transferBadge").toInt(), 1);
        // Lets the sheet finish its entrance, for the picture and for the click that follows.
        QTest::qWait(300);
        scene.screenshot(u"shell_incoming_request"_qs);
        scene.click(scene.find(u"incomingAccept"_qs));
        // The sender is done only when the file has been handed over, so from here on the outcome
        // card may appear.
        QTRY_VERIFY_WITH_TIMEOUT(sendingFile->done, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"receiveOutcomeCard"_qs), 5000);
        QTRY_VERIFY(scene.probe().entries.contains(u"haptic:confirm"_qs));
        QVERIFY(QFile::exists(receiver.saveDir() + u"/photo.jpg"_qs));
        // The card has faded in.
        QTest::qWait(400);
        scene.screenshot(u"shell_received_file"_qs);

        // The sheet hands its Accept button the keyboard: Enter answers it.
        auto sendingText = sendUntilAsked(sender, receiver, u"see you at eight"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"incomingAccept"_qs), 10000);
        QTest::qWait(300);
        // The focus reaches the button a little after the sheet is shown. Enter pressed too early
        // would go elsewhere.
        QTRY_COMPARE(scene.window()->activeFocusItem()->objectName(), u"incomingAccept"_qs);
        QTest::keyClick(scene.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(dialogAction(scene, 0), 10000);
        QTest::qWait(300);
        scene.screenshot(u"shell_received_text"_qs);
        QVERIFY(textShown(scene, u"see you at eight"_qs));
        QVERIFY(textShown(scene, u"Received text"_qs));
        // Copies the text; the clipboard and the toast then confirm it separately.
        scene.click(dialogAction(scene, 0));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"see you at eight"_qs);
        QTRY_VERIFY(shown(scene, u"vekToast"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(sendingText->done, 10000);
        QCOMPARE(shell->property("transferBadge").toInt(), 0);
    }

    // A request that comes after the first sheet has been destroyed still gets a sheet with its content.
    void aSheetAfterAnEarlierOneHasGoneShowsItsRequest() {
        useLook(u"en"_qs, false);
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        UiScene scene;
        QVERIFY(scene.loadScene(shellScene, QSize(1280, 720)));
        scene.setCoordinator(u"shellPage"_qs, receiver.coordinator.get());
        // The first request runs through to its end only to create a sheet and have it closed
        // again.
        auto sendingText = sendUntilAsked(sender, receiver, u"see you at eight"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"incomingAccept"_qs), 10000);
        QTest::qWait(300);
        scene.click(scene.find(u"incomingAccept"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(sendingText->done, 10000);
        // The kit destroys a closed sheet after a second.
        QTest::qWait(1500);
        auto sendingAgain = sendUntilAsked(sender, receiver, u"second"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"incomingAccept"_qs), 10000);
        scene.click(scene.find(u"incomingAccept"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(sendingAgain->done, 10000);
        // A send that failed is done as well, so the error is looked at separately.
        QVERIFY(!sendingAgain->error);
    }

    // From the start, by keys alone: the rail (or below 720 px the tab bar) is in the Tab order and Enter and
    // Space change the tab there; Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+1 to 4 change it from anywhere; a sheet
    // closed with Esc gives the keys back to the control that opened it.
    void theKeyboardAloneChangesTabsAndComesBackFromASheet_data() {
        // The columns are the key that first reaches the tabs, the item it lands on, the arrow key
        // to go on with, the start of the items' names, and the two tabs chosen in turn.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("reach");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QList<int>>("chosen");
        // Tab lands on the first rail item, 0. Down moves to 1 and then to 2.
        QTest::newRow("rail") << QSize(1280, 720) << int(Qt::Key_Tab) << u"vekRailItem0"_qs
                              << int(Qt::Key_Down) << u"vekRailItem"_qs << QList<int>{1, 2};
        // A width of 700 is below 720 and gives the tab bar. Shift+Tab enters from the end and
        // lands on the last item, 3, and Left moves to 2 and then to 1.
        QTest::newRow("tab bar") << QSize(700, 720) << int(Qt::Key_Backtab) << u"vekTab3"_qs
                                 << int(Qt::Key_Left) << u"vekTab"_qs << QList<int>{2, 1};
    }

    void theKeyboardAloneChangesTabsAndComesBackFromASheet() {
        QFETCH(QSize, size);
        QFETCH(int, reach);
        QFETCH(QString, reached);
        QFETCH(int, next);
        QFETCH(QString, prefix);
        QFETCH(QList<int>, chosen);
        useLook(u"en"_qs, false);
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(scene.loadScene(shellScene, size));
        scene.setCoordinator(u"shellPage"_qs, device.coordinator.get());
        QObject *shell = shellOf(scene);
        QWindow *window = scene.window();
        // Gives an empty name when nothing has the focus, so a comparison fails with a message
        // instead of following a null pointer.
        const auto focused = [&] {
            return scene.window()->activeFocusItem() ? scene.window()->activeFocusItem()->objectName()
                                                     : QString();
        };
        const auto tab = [&] { return shell->property("tabIndex").toInt(); };

        // A keyboard sends Backtab with Shift held, so the modifier is added for that key.
        QTest::keyClick(window, Qt::Key(reach),
                        reach == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(focused(), reached);
        // The arrows go round the destinations; Enter and Space choose the one with the focus.
        QTest::keyClick(window, Qt::Key(next));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(tab(), chosen.at(0));
        // Choosing a tab must leave the focus on its item, as the next arrow key starts from
        // there.
        QCOMPARE(focused(), prefix + QString::number(chosen.at(0)));
        QTest::keyClick(window, Qt::Key(next));
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(tab(), chosen.at(1));

        // Each step starts from the tab the one before it left. From 0, Ctrl+Shift+Tab goes round
        // to 3, and Ctrl with a digit picks the tab one below it, so Ctrl+3 gives 2. The last step
        // returns to tab 0, where the QR code action is looked for next.
        const QList<std::tuple<Qt::Key, Qt::KeyboardModifiers, int>> steps{
            {Qt::Key_1, Qt::ControlModifier, 0},
            {Qt::Key_Tab, Qt::ControlModifier, 1},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
            {Qt::Key_3, Qt::ControlModifier, 2},
            {Qt::Key_4, Qt::ControlModifier, 3},
            {Qt::Key_2, Qt::ControlModifier, 1},
            {Qt::Key_1, Qt::ControlModifier, 0},
        };
        for (const auto &[key, modifiers, expected] : steps) {
            QTest::keyClick(window, key, modifiers);
            QCOMPARE(tab(), expected);
        }

        // The own QR code's sheet, opened and closed from the keyboard.
        for (int i = 0; i < 30 && focused() != u"myQrAction"_qs; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        // The search gives up after 30 presses of Tab. If the action was not reached, this check
        // fails and names the item that has the focus.
        QCOMPARE(focused(), u"myQrAction"_qs);
        // Asks whether the sheet is open and not whether it exists, because a closed sheet lives
        // on for a while before it is destroyed.
        const auto sheetOpen = [&] {
            const QObject *sheet = scene.window()->findChild<QObject *>(u"vekSheet"_qs);
            return sheet && sheet->property("opened").toBool();
        };
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(sheetOpen());
        // The focus must really have moved into the sheet. Otherwise finding it on the action
        // after Esc would prove nothing.
        QVERIFY(focused() != u"myQrAction"_qs);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!sheetOpen());
        QCOMPARE(focused(), u"myQrAction"_qs);
        // Ctrl+Tab still works from there.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        // The shortcuts left tab 0 selected, so the next one is 1.
        QCOMPARE(tab(), 1);
    }

    // One folder and two files dropped while the History tab is shown: three items, and the tab stays.
    void droppedItemsAreStagedWhateverTabIsShown() {
        Device device;
        UiScene scene;
        QVERIFY(openShell(scene, device));
        QObject *shell = shellOf(scene);
        // Picks a tab other than Transfer, so that a drop which switched tabs would be noticed.
        shell->setProperty("tabIndex", 2);

        QTemporaryDir files;
        QDir(files.path()).mkpath(u"album"_qs);
        test_files::write(files.filePath(u"album/one.txt"_qs), "1");
        test_files::write(files.filePath(u"a.txt"_qs), "a");
        test_files::write(files.filePath(u"b.txt"_qs), "b");
        drop(scene.window(), {QUrl::fromLocalFile(files.filePath(u"album"_qs)),
                              QUrl::fromLocalFile(files.filePath(u"a.txt"_qs)),
                              QUrl::fromLocalFile(files.filePath(u"b.txt"_qs))});
        QTRY_VERIFY(shown(scene, u"vekToast"_qs));
        QCOMPARE(scene.find(u"vekToast"_qs)->property("message").toString(), u"Added 3 items"_qs);
        // Only a lower bound, because the toast counts the folder as one item whatever number of
        // entries it adds to the list.
        QVERIFY(device.coordinator->stagedItems().size() >= 3);
        QCOMPARE(shell->property("tabIndex").toInt(), 2);
        // The drag ends with the drop, so the page must not go on looking as if something hovered
        // over it.
        QVERIFY(!shell->property("dragging").toBool());
    }

    // A drop onto a nearly full staging list counts what was dropped (a folder is one item, also when only
    // part of it fits) and says how many the full list left out.
    void aDropOntoAFullListSaysWhatWasLeftOut_data() {
        // Each row starts with two free places. Of three loose files two are added and one is left
        // out. Of a folder with three files two fit as well, yet the folder counts as one item
        // added, with one file left out.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("toast");
        const QStringList threeFiles{u"a.txt"_qs, u"b.txt"_qs, u"c.txt"_qs};
        QTest::newRow("three files with room for two")
            << u"en"_qs << threeFiles << u"Added 3 items; 1 not added, the list is full"_qs;
        QTest::newRow("a folder of three with room for two")
            << u"en"_qs << QStringList{u"inner"_qs} << u"Added 1 item; 1 not added, the list is full"_qs;
        QTest::newRow("a folder of three with room for two, Chinese")
            << u"zh"_qs << QStringList{u"inner"_qs} << u"已加入 1 个项目；1 个未加入，队列已满"_qs;
    }
    void aDropOntoAFullListSaysWhatWasLeftOut() {
        QFETCH(QString, language);
        QFETCH(QStringList, dropped);
        QFETCH(QString, toast);
        Device device;
        UiScene scene;
        QVERIFY(openShell(scene, device));
        // Comes after openShell(), which sets English.
        useLook(language, false);
        // Fills the list to two below its limit with texts, so the test holds whatever the limit
        // is.
        for (int i = 0; i < TransferCoordinator::stagingLimit - 2; ++i)
            device.coordinator->addTextItem(u"t"_qs);

        QTemporaryDir files;
        for (const QString &name :
             {u"a.txt"_qs, u"b.txt"_qs, u"c.txt"_qs, u"inner/0.bin"_qs, u"inner/1.bin"_qs, u"inner/2.bin"_qs})
            test_files::write(files.filePath(name), name.toUtf8());
        QList<QUrl> urls;
        for (const QString &name : dropped)
            urls << QUrl::fromLocalFile(files.filePath(name));
        drop(scene.window(), urls);
        QTRY_VERIFY(shown(scene, u"vekToast"_qs));
        QCOMPARE(scene.find(u"vekToast"_qs)->property("message").toString(), toast);
        // The list is filled to the last place: a folder that does not fit as a whole is taken in
        // part and not refused.
        QCOMPARE(device.coordinator->stagedItems().size(), TransferCoordinator::stagingLimit);
        useLook(u"en"_qs, false);
    }

    // Two requests at once get one sheet after the other; a text that arrives while the text dialog is open
    // is shown once the dialog has closed, at the next change notification.
    void sheetsAndTextDialogsComeOneAtATime() {
        useLook(u"en"_qs, false);
        Device first;
        Device second;
        Device receiver;
        first.start();
        second.start();
        receiver.start();
        // There is no page here, so the test plays its part: it records what the model wants shown
        // and reports by hand when a sheet or dialog has closed.
        ondrix::ui::ShellViewModel shell;
        shell.setCoordinator(receiver.coordinator.get());
        // Both spies are in place before anything is sent, so the first signal cannot be missed.
        QSignalSpy sheets(&shell, &ondrix::ui::ShellViewModel::incomingSheetDue);
        QSignalSpy texts(&shell, &ondrix::ui::ShellViewModel::receivedTextDue);

        auto sendingFirst = sendUntilAsked(first, receiver, u"first text"_qs);
        auto sendingSecond = sendUntilAsked(second, receiver, u"second text"_qs);
        // Both requests are pending by now. Their ids are taken in the order of the list, which is
        // the order in which the sheets are expected.
        const QString firstId = receiver.coordinator->pendingRequests().at(0).id;
        const QString secondId = receiver.coordinator->pendingRequests().at(1).id;
        QTRY_COMPARE(sheets.size(), 1);
        QCOMPARE(sheets.at(0).at(0).toString(), firstId);
        // Gives a second sheet time to appear by mistake while the first is still open.
        QTest::qWait(100);
        QCOMPARE(sheets.size(), 1);

        receiver.coordinator->respondToIncoming(firstId, true);
        // Reports the first sheet as closed, after which the second request gets its turn.
        shell.incomingSheetClosed();
        QTRY_VERIFY_WITH_TIMEOUT(sendingFirst->done, 10000);
        QTRY_COMPARE(sheets.size(), 2);
        QCOMPARE(sheets.at(1).at(0).toString(), secondId);
        QTRY_COMPARE(texts.size(), 1);
        QCOMPARE(texts.at(0).at(0).toString(), u"first text"_qs);

        receiver.coordinator->respondToIncoming(secondId, true);
        shell.incomingSheetClosed();
        QTRY_VERIFY_WITH_TIMEOUT(sendingSecond->done, 10000);
        // The second text has arrived, but the first dialog has not been reported closed. The
        // pause shows that it is held back, and the count stays at one.
        QTest::qWait(100);
        QCOMPARE(texts.size(), 1);
        shell.receivedTextClosed(u"close"_qs);
        // Any change notification after the dialog has closed shows the newest text.
        receiver.coordinator->addTextItem(u"note"_qs);
        QTRY_COMPARE(texts.size(), 2);
        QCOMPARE(texts.at(1).at(0).toString(), u"second text"_qs);
    }

    // Nothing moves on an idle tab, so the window draws no frames; hidden to the tray, nothing runs at all.
    void anIdleTabDrawsNoFrames_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("Transfer") << 0;
        QTest::newRow("Web Drop") << 1;
        QTest::newRow("History") << 2;
        QTest::newRow("Settings") << 3;
    }

    void anIdleTabDrawsNoFrames() {
        QFETCH(int, tab);
        Device device;
        UiScene scene;
        QVERIFY(openShell(scene, device));
        // The tab is chosen by a real click, so the effects of the click have to die down too
        // before anything is measured.
        scene.click(scene.find(u"vekRailItem"_qs + QString::number(tab)));
        QTRY_COMPARE(shellOf(scene)->property("tabIndex").toInt(), tab);
        // The tab's entrance has ended.
        QTest::qWait(1000);
        // Only for the failure message: it names the animations that are still running.
        const auto running = [&] { return scene.runningAnimations().join(u", "_qs); };
        QVERIFY2(scene.runningAnimations().isEmpty(), qPrintable(running()));
        // Watches half a second. An animation that the list above does not know of would still
        // give itself away by drawing.
        QCOMPARE(scene.framesDrawnWithin(500), 0);
        scene.window()->hide();
        QVERIFY2(scene.runningAnimations().isEmpty(), qPrintable(running()));
    }

    // Two languages, two looks and three sizes give twelve rows. A name such as
    // "shell_en_dark_700x540" serves both as the row's tag and as the name of its picture.
    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {u"en"_qs, u"zh"_qs}) {
            for (const bool dark : {false, true}) {
                for (const QSize &size : {QSize(1280, 720), QSize(760, 540), QSize(700, 540)}) {
                    const QString name =
                        u"shell_%1_%2_%3x%4"_qs.arg(language, dark ? u"dark"_qs : u"light"_qs)
                            .arg(size.width())
                            .arg(size.height());
                    QTest::newRow(qPrintable(name)) << language << dark << size;
                }
            }
        }
    }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        useLook(language, dark);
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(scene.loadScene(shellScene, size));
        scene.setCoordinator(u"shellPage"_qs, device.coordinator.get());
        QTest::qWait(400);
        // The layout changes at a width of 720: 700 shows the tab bar, while 760 and 1280 show the
        // rail. Exactly one of the two may be visible.
        const bool narrow = size.width() < 720;
        QCOMPARE(shown(scene, u"vekScaffoldTabBar"_qs), narrow);
        QCOMPARE(shown(scene, u"vekRail"_qs), !narrow);
        scene.screenshot(QString::fromUtf8(QTest::currentDataTag()));
    }
};

// Here too the QML preparation comes before the application object, and the test object after it.
// The result of qExec() becomes the exit code.
int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestShellPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_shell_page.moc"
