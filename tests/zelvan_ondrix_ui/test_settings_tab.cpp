/*
 * Drives the settings tab in a QML window over a coordinator and checks what a click or a typed
 * answer leaves behind: on screen, in the coordinator's settings and in settings.json. A test
 * builds a Device, loads the scene through showTab() and then works on rows found by object name.
 * Saving and redrawing happen asynchronously, so most results are awaited with the QTRY macros
 * instead of being read once. The PIN test adds a second device that really sends, so the other
 * side shows whether a setting took effect. Look, locale, desktop services, agent loader and the
 * animation switch are shared by the process, so whatever changes them puts them back.
 */
#include "screen_scene.h"
#include "tests/support/coordinator_device.h"
#include "tests/support/quick_items.h"
#include "vekton_ui/core/motion/motion.h"
#include "zelvan/appearance/appearance_controller.h"
#include "zelvan_ondrix/agent/agent_settings_loader.h"
#include "zelvan_ondrix/ui/common/desktop_services.h"
#include "zelvan_ondrix/ui/settings/settings_tab_model.h"
#include "zelvan_scan/image_file_dialog.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace coordinator_device;

namespace {

// The object name is the handle for all that comes later: the coordinator and the "appearance"
// property are both handed to the item called "tab".
const QString tabScene = uR"(
    SettingsTab {
        objectName: "tab"
        anchors.fill: parent
    }
)"_qs;

// The desktop as the tab meets it: a folder dialog that answers what the test chose, and a clipboard.
class FakeDesktop final : public ondrix::ui::DesktopServices {
public:
    // Registers itself as the current desktop, and the destructor withdraws it. The tests declare
    // it before the UiScene, so the scene is destroyed first and no row is left that could call a
    // desktop that has gone.
    FakeDesktop() { setCurrent(this); }
    ~FakeDesktop() override { setCurrent(nullptr); }

    QCoro::Task<QStringList> pickFiles() override { co_return {}; }
    // The count goes up before the answer is given, so a test can wait for the dialog to have been
    // asked for even when nothing comes of it. An unset chosenFolder plays the cancelled dialog.
    QCoro::Task<std::optional<QString>> pickFolder() override {
        ++folderDialogs;
        std::optional<QString> answer = chosenFolder;
        co_return answer;
    }
    QString clipboardText() const override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    ZelvanImageFileDialog &imageDialog() override { return m_images; }

    std::optional<QString> chosenFolder;
    QString clipboard;
    int folderDialogs = 0;

private:
    // Handed out by reference from imageDialog(), so it has to live as long as the fake desktop.
    ZelvanDesktopImageFileDialog m_images;
};

// A row that is not there gives "<missing>" instead of an empty string, because an empty value is
// a valid result: the fingerprint row has one before the device starts.
QString rowValue(UiScene &scene, const QString &name) {
    QQuickItem *row = scene.find(name);
    return row ? row->property("value").toString() : u"<missing>"_qs;
}

// Waits for the prompt's field to be on screen with its opening animation done.
bool promptShown(UiScene &scene) {
    // Polls for up to 5 seconds and reports a timeout as false, so that the caller's QVERIFY stops
    // the test at the right line.
    if (!QTest::qWaitFor([&] { return shown(scene, u"vekPromptInput0"_qs); }, 5000))
        return false;
    // The field counts as shown while the prompt is still moving. A click aimed at a button in
    // that phase could land beside it.
    QTest::qWait(300);
    return true;
}

// Types `text` into the open prompt's field and confirms it.
void answerPrompt(UiScene &scene, const QString &text) {
    QQuickItem *input = scene.find(u"vekPromptInput0"_qs);
    // A failed QVERIFY leaves only this helper. The failure is recorded, but the calling test runs
    // on to its next check.
    QVERIFY(input);
    // Replaces the whole text in one step, so the host name or PIN the prompt opened with does not
    // have to be deleted first.
    input->setProperty("text", text);
    // Action 1 confirms; action 0 is Cancel, as the PIN test uses it.
    scene.click(scene.find(u"vekDialogAction1"_qs));
}

bool promptClosed(UiScene &scene) {
    // Called before the next row is clicked, since an open prompt would still lie over the tab.
    return QTest::qWaitFor([&] { return !shown(scene, u"vekPromptInput0"_qs); }, 5000);
}

// "settings.json" as the coordinator last wrote it.
QJsonObject storedSettings(const Device &device) {
    QFile file(device.dataDir() + u"/settings.json"_qs);
    // A file that is missing or cannot be parsed gives an empty object. Its values are then
    // undefined, so a QTRY_COMPARE around this call just tries again until the write is complete.
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// An appearance controller with the default seed that stores nothing.
auto unstoredAppearance() {
    // The load is a coroutine, so it is run to its end here and callers get a finished controller.
    // They must hold on to the result, because the tab is given only the raw pointer.
    return waitForTask(ZelvanAppearanceController::load(
        QColor(0xFF5658E8), []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](QString) -> QCoro::Task<> { co_return; }));
}

// The tab over the device's coordinator, in a window tall enough to show every row.
bool showTab(UiScene &scene, Device &device, QSize size = QSize(600, 1500)) {
    // The scene has to be loaded first: the coordinator is handed to an item looked up by name,
    // which does not exist before that.
    if (!scene.loadScene(tabScene, size))
        return false;
    scene.setCoordinator(u"tab"_qs, device.coordinator.get());
    return true;
}

// Sends one text from `sender` to `receiver` with `pin`; the failure, if any, is rethrown.
void sendWithPin(Device &sender, Device &receiver, std::optional<QString> pin) {
    // Sending takes what is staged, so the text is added first. With `pin` unset the sender offers
    // none.
    sender.coordinator->addTextItem(u"hello"_qs);
    waitForTask(sender.coordinator->sendStagedToPeer(receiver.asPeer(), std::move(pin)));
}

// Turns the outcome of a send into a yes or no. A wrong PIN counts as being asked too: "4821"
// gives true once the receiver wants "sesame". Any exception other than TransferAuthException
// passes through to the test, so an unrelated failure is not mistaken for a PIN request.
bool senderIsAskedForPin(Device &sender, Device &receiver, std::optional<QString> pin) {
    try {
        sendWithPin(sender, receiver, std::move(pin));
    } catch (const transfer::TransferAuthException &) {
        // Clears what the refused send leaves staged, so the next attempt starts with its own
        // single text.
        sender.coordinator->clearStagedItems();
        return true;
    }
    return false;
}

QString fingerprintOf(char c) {
    // Has the 64 characters of a real fingerprint. Using one letter throughout makes a shortened
    // form easy to predict: 'c' cut to 24 characters is 24 times "c".
    return QString(64, QLatin1Char(c));
}

} // namespace

// The slots that open a window build their own Device and UiScene, the device first, so it
// outlives the scene that points to its coordinator.
class TestSettingsTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes language and region, so the English texts compared below do not depend on the
    // machine's own locale.
    void initTestCase() {
        useLook(u"en"_qs, false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Qt Test runs this after each slot and each data row, also when a check has failed and left
    // the slot early. A Chinese or dark look therefore does not reach the next test.
    void cleanup() {
        useLook(u"en"_qs, false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QmlHarness::verifyNoWarnings();
    }

    // Sends three answers through the name prompt: blanks only, the unchanged host name, and a
    // name with blanks around it.
    void theNameIsTrimmedAndAnEmptyOneRefused() {
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(showTab(scene, device));
        // No alias: the host name stands in, in the row and in the prompt.
        QCOMPARE(rowValue(scene, u"deviceNameRow"_qs), u"studio"_qs);
        scene.click(scene.find(u"deviceNameRow"_qs));
        QVERIFY(promptShown(scene));
        QCOMPARE(textOf(scene.find(u"vekPromptInput0"_qs)), u"studio"_qs);

        // Three spaces trim down to nothing. The prompt reports the error and stays open, and the
        // next answer is typed into that same prompt.
        answerPrompt(scene, u"   "_qs);
        QTRY_COMPARE(textOf(scene.find(u"vekPromptError"_qs)), u"Name cannot be empty"_qs);
        QVERIFY(shown(scene, u"vekPromptInput0"_qs));
        // Saved unchanged, the host name becomes the alias.
        answerPrompt(scene, u"studio"_qs);
        QVERIFY(promptClosed(scene));
        QTRY_COMPARE(storedSettings(device).value(u"alias"_qs).toString(), u"studio"_qs);

        scene.click(scene.find(u"deviceNameRow"_qs));
        QVERIFY(promptShown(scene));
        // The two spaces at each end go, while those between the words stay.
        answerPrompt(scene, u"  Desk in the hall  "_qs);
        QVERIFY(promptClosed(scene));
        QTRY_COMPARE(storedSettings(device).value(u"alias"_qs).toString(), u"Desk in the hall"_qs);
        // Read without waiting: the coordinator holds new settings before the file is written, and
        // the file has just been seen to contain the name. The row is told only after the write,
        // so it is awaited.
        QCOMPARE(device.coordinator->selfDevice()->alias(), u"Desk in the hall"_qs);
        QTRY_COMPARE(rowValue(scene, u"deviceNameRow"_qs), u"Desk in the hall"_qs);
    }

    // Takes three settings in turn from a tap to settings.json: the save folder, the accept policy
    // and the compatibility switch.
    void folderPolicyAndCompatibilityReachTheFile() {
        Device device;
        device.start();
        FakeDesktop desktop;
        UiScene scene;
        QVERIFY(showTab(scene, device));
        // With no folder chosen, the row shows the one the device uses by default.
        QCOMPARE(scene.find(u"saveFolderRow"_qs)->property("subtitle").toString(), device.saveDir());

        // A cancelled dialog changes nothing.
        scene.click(scene.find(u"saveFolderRow"_qs));
        QTRY_COMPARE(desktop.folderDialogs, 1);
        // Nothing is expected to happen here, so there is nothing to wait for. The pause gives an
        // unwanted save time to show itself before the setting is read.
        QTest::qWait(100);
        QVERIFY(device.coordinator->settings().saveDir().isEmpty());
        const QString inbox = device.home() + u"/Inbox"_qs;
        desktop.chosenFolder = inbox;
        scene.click(scene.find(u"saveFolderRow"_qs));
        QTRY_COMPARE(storedSettings(device).value(u"saveDir"_qs).toString(), inbox);
        QTRY_COMPARE(scene.find(u"saveFolderRow"_qs)->property("subtitle").toString(), inbox);

        // This row holds the accept policy, and this is its value before any choice has been made.
        QCOMPARE(rowValue(scene, u"vekSelectRowNav"_qs), u"Trusted devices only"_qs);
        scene.click(scene.find(u"vekSelectRowNav"_qs));
        QTRY_VERIFY(shown(scene, u"vekSheetChoice2"_qs));
        // The sheet has to come to rest before one of its choices can be clicked reliably.
        QTest::qWait(300);
        scene.click(scene.find(u"vekSheetChoice2"_qs));
        // The file keeps the short form "all", while the row shows the wording meant for the user.
        QTRY_COMPARE(storedSettings(device).value(u"autoAcceptMode"_qs).toString(), u"all"_qs);
        QTRY_COMPARE(rowValue(scene, u"vekSelectRowNav"_qs), u"Accept all automatically"_qs);
        // The next click goes to a row of the tab, so the sheet that covers it must have left
        // first.
        QTRY_VERIFY(!shown(scene, u"vekSheetCancel"_qs));

        scene.click(scene.find(u"localSendCompatRow"_qs));
        // Compared as a JSON value and not through toBool(), which would also turn a missing key
        // into false and let the check pass before anything was saved.
        QTRY_COMPARE(storedSettings(device).value(u"enableLocalSendCompat"_qs), QJsonValue(false));
        QTRY_VERIFY(!scene.find(u"localSendCompatRow"_qs)->property("value").toBool());
        scene.click(scene.find(u"localSendCompatRow"_qs));
        QTRY_COMPARE(storedSettings(device).value(u"enableLocalSendCompat"_qs), QJsonValue(true));
    }

    // Starts a rename without waiting for it. That opens the gap in which the coordinator already
    // has the new name and the tab still shows the old one, and the tap is made inside it.
    void aTapKeepsAChangeMadeElsewhereThatTheTabHasNotShownYet() {
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(showTab(scene, device));
        // The coordinator holds the new alias at once but tells its listeners only after the write.
        QCoro::Task<> renaming = device.coordinator->updateSettings(
            device.coordinator->settings().copyWith({.alias = u"Renamed elsewhere"_qs}));
        // Proves that the gap is there. If the row had already caught up, the tap would test
        // nothing.
        QCOMPARE(rowValue(scene, u"deviceNameRow"_qs), u"studio"_qs);
        scene.click(scene.find(u"localSendCompatRow"_qs));
        QTRY_COMPARE(storedSettings(device).value(u"enableLocalSendCompat"_qs), QJsonValue(false));
        // A save built from what the tab last showed would have put the unset alias back over the
        // new one.
        QCOMPARE(storedSettings(device).value(u"alias"_qs).toString(), u"Renamed elsewhere"_qs);
        QCOMPARE(device.coordinator->settings().alias(), u"Renamed elsewhere"_qs);
        // The rename is run to its end before the device it works on is destroyed.
        waitForTask(renaming);
    }

    // Walks the PIN setting through off, on, changed, off and on again. After each step a real
    // send shows whether the running server follows, without a restart of the receiver.
    void thePinIsAskedForBeforeItIsRequiredAndTheServerAsksSendersAtOnce() {
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        // With everything accepted automatically, no request waits for an answer, so the PIN is
        // all that can hold up a send.
        receiver.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        UiScene scene;
        QVERIFY(showTab(scene, receiver));
        QVERIFY(!shown(scene, u"pinRow"_qs));
        // The switch that takes the keyboard focus carries the row's title for a screen reader.
        QAccessible::setActive(true);
        QAccessibleInterface *pinSwitch = QAccessible::queryAccessibleInterface(
            scene.find(u"requirePinRow"_qs)->findChild<QQuickItem *>(u"vekSwitchRowSwitch"_qs));
        QVERIFY(pinSwitch);
        QCOMPARE(pinSwitch->text(QAccessible::Name), u"Require PIN to receive"_qs);

        // No PIN yet: the switch asks for one; a short one is refused, Cancel leaves the switch off.
        scene.click(scene.find(u"requirePinRow"_qs));
        QVERIFY(promptShown(scene));
        QVERIFY(scene.find(u"vekPromptInput0"_qs)->property("obscure").toBool());
        // Trimmed, " 12 " is two characters long, below the minimum of four.
        answerPrompt(scene, u" 12 "_qs);
        QTRY_COMPARE(textOf(scene.find(u"vekPromptError"_qs)), u"At least 4 characters"_qs);
        scene.click(scene.find(u"vekDialogAction0"_qs));
        QVERIFY(promptClosed(scene));
        // Again a pause before checking that nothing was saved.
        QTest::qWait(100);
        QVERIFY(!receiver.coordinator->settings().requirePin());
        QVERIFY(!scene.find(u"requirePinRow"_qs)->property("value").toBool());
        QVERIFY(!senderIsAskedForPin(sender, receiver, std::nullopt));

        scene.click(scene.find(u"requirePinRow"_qs));
        QVERIFY(promptShown(scene));
        // Trimmed, this is exactly four characters, the shortest PIN that passes.
        answerPrompt(scene, u" 4821 "_qs);
        QVERIFY(promptClosed(scene));
        QTRY_COMPARE(storedSettings(receiver).value(u"requirePin"_qs), QJsonValue(true));
        // Stored sealed, never in the clear.
        QVERIFY(!storedSettings(receiver).value(u"pin"_qs).toString().contains(u"4821"_qs));
        // Only the file holds the sealed form; the coordinator gives back the PIN as typed,
        // without the outer spaces.
        QCOMPARE(receiver.coordinator->settings().pin(), u"4821"_qs);
        QTRY_VERIFY(shown(scene, u"pinRow"_qs));
        QCOMPARE(rowValue(scene, u"pinRow"_qs), u"\u2022\u2022\u2022\u2022"_qs);
        // The pair of sends shows both sides of the rule: refused without a PIN, let through with
        // the right one.
        QVERIFY(senderIsAskedForPin(sender, receiver, std::nullopt));
        QVERIFY(!senderIsAskedForPin(sender, receiver, u"4821"_qs));

        // The PIN row's prompt holds the PIN hidden; a new PIN is asked of the very next sender.
        scene.click(scene.find(u"pinRow"_qs));
        QVERIFY(promptShown(scene));
        // The inner text field is read here, because it is the one that knows how the characters
        // are echoed.
        QQuickItem *field = scene.find(u"vekTextInputField"_qs);
        QCOMPARE(field->property("text").toString(), u"4821"_qs);
        QCOMPARE(field->property("echoMode").toInt(), 2); // TextInput.Password
        answerPrompt(scene, u"sesame"_qs);
        QVERIFY(promptClosed(scene));
        QTRY_COMPARE(receiver.coordinator->settings().pin(), u"sesame"_qs);
        // The old PIN must fail as well as the new one succeed; otherwise a server that accepts
        // both would pass.
        QVERIFY(senderIsAskedForPin(sender, receiver, u"4821"_qs));
        QVERIFY(!senderIsAskedForPin(sender, receiver, u"sesame"_qs));

        // Off: no prompt, no PIN asked; on again: the PIN is kept and nothing is asked.
        scene.click(scene.find(u"requirePinRow"_qs));
        QTRY_COMPARE(storedSettings(receiver).value(u"requirePin"_qs), QJsonValue(false));
        QTRY_VERIFY(!shown(scene, u"pinRow"_qs));
        QVERIFY(!senderIsAskedForPin(sender, receiver, std::nullopt));
        scene.click(scene.find(u"requirePinRow"_qs));
        QTRY_COMPARE(storedSettings(receiver).value(u"requirePin"_qs), QJsonValue(true));
        // The file already says that a PIN is required although no prompt was answered, so one
        // look is enough.
        QVERIFY(!shown(scene, u"vekPromptInput0"_qs));
        QVERIFY(senderIsAskedForPin(sender, receiver, std::nullopt));
    }

    // Trimmed at its ends and counted in characters, as the Web Drop PIN is: a character outside the basic
    // plane is one character, not two.
    void thePinPromptCountsCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Four characters, because the space in the middle counts.
        QTest::newRow("inner space kept") << u"12 3"_qs << true;
        // Five characters as typed, three once trimmed.
        QTest::newRow("outer spaces trimmed") << u" 123 "_qs << false;
        // Two characters but four UTF-16 units, so a check on QString::size() would wrongly let
        // this through.
        QTest::newRow("two emoji") << u"\U0001F600\U0001F511"_qs << false;
        // Eight UTF-16 units that make four characters, just enough.
        QTest::newRow("four emoji") << u"\U0001F600\U0001F511\U0001F600\U0001F511"_qs << true;
    }

    void thePinPromptCountsCharacters() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // The check needs neither window nor coordinator. It returns the error text to show, and
        // an empty string means the PIN is accepted.
        const ondrix::ui::SettingsTabModel model;
        QCOMPARE(model.checkPin(typed), accepted ? QString() : u"At least 4 characters"_qs);
    }

    // The PIN prompt's eye button speaks the interface language, to the eye and to a screen reader.
    void thePinPromptsEyeSpeaksChinese() {
        // Set before the scene is loaded, so its texts are Chinese from the start; cleanup()
        // brings English back.
        useLook(u"zh"_qs, false);
        Device device;
        device.start();
        // Setting the PIN directly makes its row appear without a trip through the switch and its
        // prompt.
        device.setSettings({.requirePin = true, .pin = u"4821"_qs});
        UiScene scene;
        QVERIFY(showTab(scene, device));
        QTRY_VERIFY(shown(scene, u"pinRow"_qs));
        scene.click(scene.find(u"pinRow"_qs));
        QVERIFY(promptShown(scene));
        QQuickItem *input = scene.find(u"vekPromptInput0"_qs);
        QQuickItem *eye = input->findChild<QQuickItem *>(u"vekTextInputEye"_qs);
        QVERIFY(eye);
        QCOMPARE(eye->property("tooltip").toString(), u"显示 PIN"_qs);
        // The eye is not clicked, so its tooltip is the one for a hidden PIN. The text for the
        // revealed state is read from the field that keeps it.
        QCOMPARE(input->property("hideTooltip").toString(), u"隐藏 PIN"_qs);
    }

    // Opens the tab before the device is started, then checks that the row fills in without the
    // scene being loaded again.
    void theFingerprintShowsSixteenCharactersAndCopiesAll() {
        Device device;
        FakeDesktop desktop;
        UiScene scene;
        QVERIFY(showTab(scene, device));
        // No identity and no own device yet: nothing to show or copy.
        QCOMPARE(rowValue(scene, u"fingerprintRow"_qs), QString());
        // Without a tap handler the row cannot be clicked, so an empty fingerprint cannot be
        // copied.
        QVERIFY(scene.find(u"fingerprintRow"_qs)->property("tap").isNull());

        device.start();
        const QString whole = device.coordinator->tlsIdentity()->fingerprint();
        QCOMPARE(whole.size(), 64);
        // Of the 64 characters the row shows the first 16. The copy below must still contain the
        // other 48.
        QTRY_COMPARE(rowValue(scene, u"fingerprintRow"_qs), whole.left(16));
        scene.click(scene.find(u"fingerprintRow"_qs));
        QTRY_COMPARE(toastText(scene), u"Full fingerprint copied"_qs);
        QCOMPARE(desktop.clipboard, whole);
    }

    // The list is given as c, b, a, so sorting by fingerprint would be noticed. Only c and a have
    // an alias.
    void trustedDevicesAreListedInOrderAndRemovedAtOnce() {
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(showTab(scene, device));
        QVERIFY(shown(scene, u"noTrustedDevices"_qs));
        QVERIFY(scene.findAll(u"trustedDeviceRow"_qs).isEmpty());

        transfer::OrderedMap<QString> aliases;
        aliases.insert(fingerprintOf('c'), u"Laptop"_qs);
        aliases.insert(fingerprintOf('a'), u"Phone"_qs);
        device.setSettings(
            {.trustedFingerprints = QStringList{fingerprintOf('c'), fingerprintOf('b'), fingerprintOf('a')},
             .trustedAliases = aliases});
        QTRY_COMPARE(scene.findAll(u"trustedDeviceRow"_qs).size(), 3);
        QVERIFY(!shown(scene, u"noTrustedDevices"_qs));
        QStringList titles, subtitles, values;
        // The three lists are filled row by row, so an entry at one index belongs to the same
        // device in each.
        for (QQuickItem *row : scene.findAll(u"trustedDeviceRow"_qs)) {
            titles << row->property("title").toString();
            subtitles << row->property("subtitle").toString();
            values << row->property("value").toString();
        }
        // The fingerprint without an alias, b, gets the general title and keeps its place in the
        // middle.
        QCOMPARE(titles, (QStringList{u"Laptop"_qs, u"Trusted device"_qs, u"Phone"_qs}));
        // The subtitle is the first 24 of the 64 characters.
        QCOMPARE(subtitles, (QStringList{QString(24, u'c'), QString(24, u'b'), QString(24, u'a')}));
        QCOMPARE(values, QStringList(3, u"Remove"_qs));
        // What a tap does is told to a screen reader too.
        QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(
            scene.find(u"trustedDeviceRow"_qs)->findChild<QQuickItem *>(u"vekNavRowTile"_qs));
        QVERIFY(tile);
        QCOMPARE(tile->text(QAccessible::Name), u"Laptop"_qs);
        QCOMPARE(tile->text(QAccessible::Description), u"Remove"_qs);

        // Removed without asking; the others keep their order.
        scene.click(scene.findAll(u"trustedDeviceRow"_qs).at(1));
        // The row at index 1 was b, which leaves c and a.
        QTRY_COMPARE(scene.findAll(u"trustedDeviceRow"_qs).size(), 2);
        QVERIFY(!shown(scene, u"vekDialogAction0"_qs));
        QTRY_COMPARE(storedSettings(device).value(u"trustedFingerprints"_qs).toVariant().toStringList(),
                     (QStringList{fingerprintOf('c'), fingerprintOf('a')}));
        // The rows are looked up afresh for each tap, so no pointer to a row that was removed is
        // used.
        scene.click(scene.findAll(u"trustedDeviceRow"_qs).at(0));
        QTRY_COMPARE(scene.findAll(u"trustedDeviceRow"_qs).size(), 1);
        scene.click(scene.findAll(u"trustedDeviceRow"_qs).at(0));
        QTRY_VERIFY(shown(scene, u"noTrustedDevices"_qs));
        QVERIFY(device.coordinator->settings().trustedFingerprints().isEmpty());
    }

    // Opens four pages one after the other from the same tab. The device is never started, so the
    // pages have to open without a running server.
    void eachRowOfTheOtherPagesOpensItsPageAndEscLeavesIt() {
        Device device;
        QTemporaryDir documents;
        // Points the agent settings at a temporary folder, so the test does not read or change
        // those of the user who runs it. The path is copied into the function.
        ondrix::AgentSettingsLoader::setLoad(
            [folder = documents.path()] { return ondrix::ZelvanOndrixAgentControl::load(folder); });
        const auto appearance = unstoredAppearance();
        UiScene scene;
        QVERIFY(showTab(scene, device));
        // The scene text passes no appearance controller, so it is set here, before the row that
        // opens its page is clicked.
        scene.find(u"tab"_qs)->setProperty("appearance", QVariant::fromValue(appearance.get()));
        QCOMPARE(scene.find(u"zelvanUpdateNavRow"_qs)->property("title").toString(), u"About & Updates"_qs);
        QCOMPARE(rowValue(scene, u"zelvanUpdateNavRow"_qs), u"0.2.1"_qs);

        // Each row, the page it opens, and that page's title.
        const QList<std::tuple<QString, QString, QString>> rowsAndPages{
            {u"agentSettingsEntry"_qs, u"zelvanAgentSettingsPage"_qs, u"Agent 访问"_qs},
            {u"appearanceRow"_qs, u"zelvanAppearancePage"_qs, u"Appearance"_qs},
            {u"zelvanFeedbackNavRow"_qs, u"zelvanMailboxPage"_qs, QString()},
            {u"zelvanUpdateNavRow"_qs, u"zelvanUpdatePage"_qs, QString()},
        };
        for (const auto &[row, page, title] : rowsAndPages) {
            scene.click(scene.find(row));
            QTRY_VERIFY2(shown(scene, page), qPrintable(page));
            // An empty title in the table means that only opening and closing are checked for that
            // page.
            if (!title.isEmpty())
                QCOMPARE(scene.find(page)->property("title").toString(), title);
            QTest::keyClick(scene.window(), Qt::Key_Escape);
            // Waits until the page is gone from the scene and not merely hidden, so the next row
            // is clicked with nothing above it.
            QTRY_VERIFY2(!scene.find(page), qPrintable(page));
        }
        // Goes back to the default folder, as the temporary one is deleted when the test ends.
        ondrix::AgentSettingsLoader::setLoad([] { return ondrix::ZelvanOndrixAgentControl::load(); });
    }

    // A pushed page slides in from the right and back out when Esc closes it; with reduced motion it comes
    // and goes at once.
    void pushedPagesSlideInAndOut_data() {
        QTest::addColumn<bool>("reducedMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }

    void pushedPagesSlideInAndOut() {
        QFETCH(bool, reducedMotion);
        Device device;
        const auto appearance = unstoredAppearance();
        UiScene scene;
        QVERIFY(showTab(scene, device));
        scene.find(u"tab"_qs)->setProperty("appearance", QVariant::fromValue(appearance.get()));
        // Switched before the page is pushed, so the setting covers both the way in and the way
        // out.
        VekMotion::setAnimationsDisabled(reducedMotion);
        QQuickItem *row = scene.find(u"appearanceRow"_qs)->findChild<QQuickItem *>(u"vekNavRowTile"_qs);
        // The page is opened by key from a focused row, which makes it possible to check below
        // that the focus returns there.
        row->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(scene.window(), Qt::Key_Return);
        // The QPointer turns null when the page is destroyed, which is how the end of the way out
        // is recognised.
        QPointer<QQuickItem> route = scene.find(u"zelvanRoute"_qs);
        QVERIFY(route);
        const double width = scene.window()->width();
        // Read once, right after the key press. With motion the page still stands a full window
        // width to the right, 600 here; without motion it is already in place.
        QCOMPARE(route->property("offset").toDouble(), reducedMotion ? 0.0 : width);
        QTRY_COMPARE(route->property("offset").toDouble(), 0.0);

        QTest::keyClick(scene.window(), Qt::Key_Escape);
        // The keys are back with the row at once, while the page leaves.
        QVERIFY(row->hasActiveFocus());
        if (!reducedMotion) {
            QVERIFY(route);
            // Catches the page on its way out, past half the width, 300 of 600. The page may be
            // destroyed between two polls, so the pointer is tested each time.
            QTRY_VERIFY(route && route->property("offset").toDouble() > width / 2);
        }
        QTRY_VERIFY(!route);
        VekMotion::setAnimationsDisabled(false);
    }

    // Gives four rows, from "en-light" to "zh-dark". The test builds the same words again as the
    // ending of its picture names.
    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        for (const char *language : {"en", "zh"}) {
            QTest::addRow("%s-light", language) << QString::fromLatin1(language) << false;
            QTest::addRow("%s-dark", language) << QString::fromLatin1(language) << true;
        }
    }

    // Takes one device through no trusted devices, three trusted ones, a PIN and its prompt, and
    // ends with a page sliding in.
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        const QString look = language + (dark ? u"-dark"_qs : u"-light"_qs);
        useLook(language, dark);
        // The framework's rows take their language from the default locale, as the application sets it.
        QLocale::setDefault(QLocale(language));
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(showTab(scene, device, QSize(560, 1240)));
        QTest::qWait(200);
        scene.screenshot(u"settings-tab-no-trusted-"_qs + look);

        transfer::OrderedMap<QString> aliases;
        aliases.insert(fingerprintOf('d'), u"Mei's phone"_qs);
        aliases.insert(fingerprintOf('e'), u"客厅电视"_qs);
        // The third fingerprint, f, has no alias, so the picture also shows a device under the
        // general title.
        device.setSettings(
            {.alias = u"Studio workstation"_qs,
             .trustedFingerprints = QStringList{fingerprintOf('d'), fingerprintOf('e'), fingerprintOf('f')},
             .trustedAliases = aliases});
        QTRY_COMPARE(scene.findAll(u"trustedDeviceRow"_qs).size(), 3);
        QTest::qWait(200);
        scene.screenshot(u"settings-tab-three-trusted-"_qs + look);

        device.setSettings({.requirePin = true, .pin = u"4821"_qs});
        QTRY_VERIFY(shown(scene, u"pinRow"_qs));
        QTest::qWait(200);
        scene.screenshot(u"settings-tab-pin-on-"_qs + look);

        scene.click(scene.find(u"pinRow"_qs));
        QVERIFY(promptShown(scene));
        scene.screenshot(u"settings-tab-pin-prompt-"_qs + look);
        // Esc leaves the prompt without saving, which frees the tab for the next click.
        QTest::keyClick(scene.window(), Qt::Key_Escape);
        QVERIFY(promptClosed(scene));

        // A page on its way in, a moment after it was pushed.
        const auto appearance = unstoredAppearance();
        scene.find(u"tab"_qs)->setProperty("appearance", QVariant::fromValue(appearance.get()));
        scene.click(scene.find(u"appearanceRow"_qs));
        const auto offset = [&scene] { return scene.find(u"zelvanRoute"_qs)->property("offset").toDouble(); };
        // Waits until the page has covered more than a fifth of its way: the window is 560 wide,
        // so the offset must fall below 448. The check after it makes sure that the page has not
        // arrived yet.
        QVERIFY(QTest::qWaitFor([&] { return offset() < scene.window()->width() * 0.8; }, 5000));
        QVERIFY(offset() > 0);
        scene.screenshot(u"settings-page-sliding-"_qs + look);
    }
};

// prepareQmlTesting() is called before the application object exists, and the test object is
// created after it. The exit code is nonzero when a test has failed.
int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestSettingsTab test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_tab.moc"
