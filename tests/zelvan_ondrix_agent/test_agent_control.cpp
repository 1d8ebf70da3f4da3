/*
 * Checks how the agent settings survive the trip between a JSON file and the control that holds
 * them. The settings tests mostly put bytes in a temporary folder, load a control, change it
 * through its tasks or the page's callbacks, then compare the file byte for byte, so key order and
 * spacing count as well as values. Values held in memory change as soon as a setter is called,
 * while the file follows later, which is why tests wait for a task or poll before reading it. Two
 * further tests compare the exported skill text and the capability registry with fixed
 * expectations.
 */
#include "tests/support/fixture_files.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/agent/agent_control.h"
#include "zelvan_ondrix/agent/agent_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ondrix::ZelvanOndrixAgentControl;

namespace {

// Blocks until the asynchronous load is done and hands the caller its own control. A second call
// on the same folder shows what a fresh start would read from disk.
std::unique_ptr<ZelvanOndrixAgentControl> loadFrom(const QString &documents) {
    return waitForTask(ZelvanOndrixAgentControl::load(documents));
}

} // namespace

// Qt Test runs all slots on one object, so they share m_documents. Tests that need a missing or
// blocked folder make a temporary one of their own.
class TestAgentControl : public QObject {
    Q_OBJECT

    QTemporaryDir m_documents;

    QString settingsPath() const { return m_documents.filePath(u"agent_settings.json"_qs); }

private Q_SLOTS:
    // Runs before each test function and each data row, so no test sees the file a previous one
    // left. The result of remove() is ignored because there may be no file yet.
    void init() { QFile::remove(settingsPath()); }

    void skillDocumentMatchesTheFixture() {
        QCOMPARE(ZelvanOndrixAgentControl::exportSkillMarkdown().toUtf8(),
                 fixture_files::read(u"zelvan_ondrix_agent"_qs, u"zelvan_ondrix_skill.md"_qs));
    }

    void registryDescribesEachInputField() {
        const CapabilityRegistry registry = ondrix::buildOndrixAgentRegistry();
        QCOMPARE(registry.name(), u"zelvan-ondrix"_qs);
        QCOMPARE(registry.version(), u"0.1.0"_qs);
        QStringList registered;
        for (const CapabilitySpec &spec : registry.specs())
            registered << spec.name();
        // The order is part of the comparison, and the indexes below rest on it: 3 is
        // webdrop_start, 0 is lan_discover_peers. A failed QCOMPARE leaves the function, so at(3)
        // is not reached with a shorter list.
        QCOMPARE(registered, (QStringList{u"lan_discover_peers"_qs, u"lan_send_files"_qs, u"lan_send_text"_qs,
                                          u"webdrop_start"_qs, u"webdrop_stop"_qs}));
        // "required" only where a field is required; "enum" before "description".
        const nlohmann::ordered_json mode = {{"type", "enum"},
                                             {"required", true},
                                             {"enum", {"send_to_browser", "receive_from_browser"}},
                                             {"description", "sharing direction"}};
        const nlohmann::ordered_json files = {{"type", "array"},
                                              {"description", "files to share (send_to_browser mode)"}};
        const nlohmann::ordered_json pin = {{"type", "string"},
                                            {"description", "optional PIN, minimum 4 characters"}};
        // Comparing the dumped text makes key order count, which ordered_json keeps as inserted.
        QCOMPARE(registry.specs().at(3).toJson()["inputSchema"].dump(),
                 nlohmann::ordered_json({{"mode", mode}, {"file_paths", files}, {"pin", pin}}).dump());
        // A capability without inputs still carries an empty object as its schema.
        QCOMPARE(registry.specs().at(0).toJson()["inputSchema"].dump(), "{}");
    }

    void contentIsReadTolerantly_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("allowT2Auto");
        QTest::addColumn<QStringList>("dirs");
        QTest::newRow("all set") << QByteArray(
                                        R"({"enabled":true,"allow_t2_auto":true,"allowed_dirs":["/a","/b"]})")
                                 << true << true << QStringList{u"/a"_qs, u"/b"_qs};
        // Values are not converted: the text "true" and the number 1 both read as false.
        QTest::newRow("text and number instead of booleans")
            << QByteArray(R"({"enabled":"true","allow_t2_auto":1})") << false << false << QStringList();
        // Unfit entries are dropped one by one, so "/a" and "/b" keep their order around the gap.
        QTest::newRow("non-text folders are skipped")
            << QByteArray(R"({"allowed_dirs":["/a",3,null,{"p":"/x"},"/b"]})") << false << false
            << QStringList{u"/a"_qs, u"/b"_qs};
        // One key of the wrong type does not spoil the others: enabled is still read as true.
        QTest::newRow("folders not a list")
            << QByteArray(R"({"enabled":true,"allowed_dirs":"/a"})") << true << false << QStringList();
        // Valid JSON whose root is not an object gives the defaults, just like broken or empty
        // content.
        QTest::newRow("an array") << QByteArray("[true]") << false << false << QStringList();
        QTest::newRow("not JSON") << QByteArray("{\"enabled\":tru") << false << false << QStringList();
        QTest::newRow("empty") << QByteArray() << false << false << QStringList();
        // The three mark bytes before the brace must be skipped, or the content would fail to
        // parse and enabled would read as false.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"enabled\":true}") << true << false << QStringList();
        QTest::newRow("non-ASCII folder") << QByteArray("{\"allowed_dirs\":[\"/文档/共享\"]}") << false
                                          << false << QStringList{u"/文档/共享"_qs};
    }

    void contentIsReadTolerantly() {
        QFETCH(QByteArray, content);
        QFETCH(bool, enabled);
        QFETCH(bool, allowT2Auto);
        QFETCH(QStringList, dirs);
        test_files::write(settingsPath(), content);
        const auto control = loadFrom(m_documents.path());
        QCOMPARE(control->enabled(), enabled);
        QCOMPARE(control->allowT2Auto(), allowT2Auto);
        QCOMPARE(control->allowedDirs(), dirs);
        // Loading must leave the file as it was, even when the content is broken.
        QCOMPARE(test_files::read(settingsPath()), content);
    }

    void withoutAFileNothingIsWrittenUntilAChange() {
        QTemporaryDir home;
        // Neither Documents nor Mine exists, so the first change has to create both levels, while
        // the load must create none.
        const QString documents = home.filePath(u"Documents/Mine"_qs);
        const auto control = loadFrom(documents);
        QCOMPARE(control->file(), documents + u"/agent_settings.json"_qs);
        QVERIFY(!control->enabled());
        QVERIFY(!control->allowT2Auto());
        QVERIFY(control->allowedDirs().isEmpty());
        QVERIFY(!QFileInfo::exists(documents));

        waitForTask(control->setEnabled(true));
        // Only the changed key is written; defaults for the other settings are not added.
        QCOMPARE(test_files::read(control->file()), QByteArray(R"({"enabled":true})"));
        // Shared with another program, it is kept from other users like the rest of the user's secrets.
        QCOMPARE(test_files::permissions(control->file()), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!QFileInfo::exists(control->file() + u".tmp"_qs));
    }

    void changesKeepTheOtherKeysAndTheirOrder() {
        test_files::write(settingsPath(), R"({"zeta":1,"enabled":false,"nested":{"b":[1,2],"a":null},)"
                                          R"("allowed_dirs":["/a","/b","/a"],"alpha":"x"})");
        const auto control = loadFrom(m_documents.path());

        // An existing key gets its new value in place, between "zeta" and "nested".
        waitForTask(control->setEnabled(true));
        QCOMPARE(test_files::read(settingsPath()),
                 QByteArray(R"({"zeta":1,"enabled":true,"nested":{"b":[1,2],"a":null},)"
                            R"("allowed_dirs":["/a","/b","/a"],"alpha":"x"})"));
        // Only the first match goes: /a, /b, /a becomes /b, /a. The key missing so far,
        // allow_t2_auto, is then appended at the end.
        waitForTask(control->removeDir(u"/a"_qs));
        waitForTask(control->setT2Auto(true));
        QCOMPARE(test_files::read(settingsPath()),
                 QByteArray(R"({"zeta":1,"enabled":true,"nested":{"b":[1,2],"a":null},)"
                            R"("allowed_dirs":["/b","/a"],"alpha":"x",)"
                            R"("allow_t2_auto":true})"));
        QCOMPARE(control->allowedDirs(), (QStringList{u"/b"_qs, u"/a"_qs}));
        QCOMPARE(loadFrom(m_documents.path())->allowedDirs(), (QStringList{u"/b"_qs, u"/a"_qs}));
    }

    // The agent tool changes the file between the page's load and its change: both changes survive.
    void anOutsideWriteBetweenLoadAndSaveIsKept() {
        test_files::write(settingsPath(), R"({"enabled":true,"allowed_dirs":["/a","/b"]})");
        const auto control = loadFrom(m_documents.path());
        test_files::write(settingsPath(),
                          R"({"enabled":true,"allowed_dirs":["/a","/b","/c"],"audit":[{"op":"x"}]})");

        // The removal is applied to the list now on disk, not to the one loaded. Writing the
        // loaded list without /a would give only /b and lose /c.
        waitForTask(control->removeDir(u"/a"_qs));
        QCOMPARE(test_files::read(settingsPath()),
                 QByteArray(R"({"enabled":true,"allowed_dirs":["/b","/c"],"audit":[{"op":"x"}]})"));
        // After the save the control has also taken over the outside change.
        QCOMPARE(control->allowedDirs(), (QStringList{u"/b"_qs, u"/c"_qs}));

        test_files::write(settingsPath(), R"({"allow_t2_auto":true,"enabled":true,"allowed_dirs":[]})");
        // Just the changed key is merged: the control's older folder list, /b and /c, must not
        // come back over the emptied one.
        waitForTask(control->setEnabled(false));
        QCOMPARE(test_files::read(settingsPath()),
                 QByteArray(R"({"allow_t2_auto":true,"enabled":false,"allowed_dirs":[]})"));
    }

    // A file that turned unreadable as JSON is replaced by what the page knows, its change included.
    void aFileBrokenMeanwhileIsReplacedByTheKnownValues() {
        test_files::write(settingsPath(), R"({"tool":1,"allowed_dirs":["/a"]})");
        const auto control = loadFrom(m_documents.path());
        test_files::write(settingsPath(), "{\"tool\":");
        waitForTask(control->setEnabled(true));
        QCOMPARE(test_files::read(settingsPath()),
                 QByteArray(R"({"tool":1,"allowed_dirs":["/a"],"enabled":true})"));
    }

    void aFailedWriteKeepsTheChangeForTheNextOne() {
        QTemporaryDir home;
        const QString documents = home.filePath(u"Documents"_qs);
        // A plain file where the folder should be makes the write fail, while the load still
        // yields a control.
        test_files::write(documents, "not a folder");
        const auto control = loadFrom(documents);

        // The failure reaches whoever awaits the task, yet the new value stays in memory.
        QVERIFY_THROWS_EXCEPTION(std::exception, waitForTask(control->setEnabled(true)));
        QVERIFY(control->enabled());

        QVERIFY(QFile::remove(documents));
        QVERIFY(QDir().mkdir(documents));
        // This save carries the earlier unsaved change too, so enabled comes before allow_t2_auto
        // in the file.
        waitForTask(control->setT2Auto(true));
        QCOMPARE(test_files::read(control->file()), QByteArray(R"({"enabled":true,"allow_t2_auto":true})"));
    }

    void changesMadeInOneTurnAllReachTheFile() {
        test_files::write(settingsPath(), R"({"allowed_dirs":["/a","/b"]})");
        const auto control = loadFrom(m_documents.path());
        // All three changes are started before any is awaited. The saves must take effect in call
        // order: enabled goes true, then false, and the file has to end with false.
        QCoro::Task<> first = control->setEnabled(true);
        QCoro::Task<> second = control->removeDir(u"/b"_qs);
        QCoro::Task<> third = control->setEnabled(false);
        QVERIFY(!control->enabled());
        waitForTask(first);
        waitForTask(second);
        waitForTask(third);
        QCOMPARE(test_files::read(settingsPath()), QByteArray(R"({"allowed_dirs":["/a"],"enabled":false})"));
    }

    void pageConfigurationFollowsTheValues() {
        test_files::write(settingsPath(), R"({"enabled":true,"allowed_dirs":["/a","/b","/a"]})");
        const auto control = loadFrom(m_documents.path());
        int refreshes = 0;
        int additions = 0;
        const ZelvanAgentSettingsConfig config =
            control->settingsConfig([&additions] { ++additions; }, [&refreshes] { ++refreshes; });
        QCOMPARE(config.appName, u"ZelVan Ondrix"_qs);
        QCOMPARE(config.serverName, u"zelvan-ondrix-agent"_qs);
        QCOMPARE(config.args.size(), 3);
        QCOMPARE(config.args.first(), u"run"_qs);
        QCOMPARE(config.args.last(), u"--mcp"_qs);
        QCOMPARE(config.skillMarkdown, ZelvanOndrixAgentControl::exportSkillMarkdown());
        QCOMPARE(config.title, u"Agent 访问"_qs);
        QCOMPARE(config.sectionTitle, u"Agent 控制"_qs);
        QVERIFY(config.enabled);
        QVERIFY(!config.allowT2Auto);
        QCOMPARE(config.allowedDirs, (QStringList{u"/a"_qs, u"/b"_qs, u"/a"_qs}));

        // Asking for a folder changes no value by itself, so only the first callback runs and no
        // refresh follows.
        config.onAddDirectory();
        QCOMPARE(additions, 1);
        QCOMPARE(refreshes, 0);

        // The refreshed page reads the new value before the file holds it.
        config.onT2AutoChanged(true);
        QCOMPARE(refreshes, 1);
        QVERIFY(control->allowT2Auto());
        config.onRemoveDirectory(u"/a"_qs);
        QCOMPARE(refreshes, 2);
        QCOMPARE(control->settingsConfig({}, {}).allowedDirs, (QStringList{u"/b"_qs, u"/a"_qs}));
        // The callbacks' writes are not awaited here, so the file is polled while the event loop
        // runs. One comparison covers both changes above.
        QTRY_COMPARE(test_files::read(settingsPath()),
                     QByteArray(R"({"enabled":true,"allowed_dirs":["/b","/a"],"allow_t2_auto":true})"));

        config.onEnabledChanged(false);
        QVERIFY(!control->enabled());
        QTRY_COMPARE(test_files::read(settingsPath()),
                     QByteArray(R"({"enabled":false,"allowed_dirs":["/b","/a"],"allow_t2_auto":true})"));
    }

    // A change started by the page is written even when the page, and its control, are gone.
    void aStartedChangeOutlivesTheControl() {
        auto control = loadFrom(m_documents.path());
        control->settingsConfig({}, [] {}).onEnabledChanged(true);
        // The control is destroyed before the polling below turns the event loop, so the started
        // save must finish without it.
        control.reset();
        QTRY_COMPARE(test_files::read(settingsPath()), QByteArray(R"({"enabled":true})"));
    }

    void theFileLivesInTheDocumentsFolder() {
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", home.path());
        // On Linux a user-dirs.dirs file in the configuration folder can move Documents elsewhere.
        // Pointing the variable at a folder that does not exist leaves the default below HOME.
        const ScopedEnvironment configVariable("XDG_CONFIG_HOME", home.filePath(u"config"_qs));
        const auto control = waitForTask(ZelvanOndrixAgentControl::load());
        QCOMPARE(control->file(), home.path() + u"/Documents/agent_settings.json"_qs);
    }
};

// Sets up a QCoreApplication, whose event loop the waits and polls need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestAgentControl)

#include "test_agent_control.moc"
