/*
 * Loads the agent settings page in a QML harness, clicks its rows and buttons, and compares what
 * reaches the callbacks and the clipboard with the expected text. A page test builds a model from
 * a recording configuration, publishes it to QML through a static pointer behind the singleton
 * AgentTest, and then loads the page. The callbacks append to a string list local to the test, so
 * the order of the clicks fixes the order of the expected entries. The JSON snippet and the
 * directory list model are tested directly, without a page.
 */
#include "tests/vekton_ui/qml_harness.h"
#include "zelvan_agent/settings/agent_settings_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Pulls the statically linked plugin into the executable; without a reference to it, the import of
// Zelvan.Agent in loadPage could not be resolved.
Q_IMPORT_QML_PLUGIN(Zelvan_AgentPlugin)

namespace {

// AgentTest here has to match both the import in loadPage and the name registered in initTestCase.
const QString page = u"ZelvanAgentSettingsPage { anchors.fill: parent; settings: AgentTest }"_qs;

// A configuration whose callbacks record what they were called with.
ZelvanAgentSettingsConfig recordingConfig(QStringList &calls, bool enabled, QStringList dirs) {
    // The callbacks hold a reference to `calls`, so that list must outlive the model that receives
    // this configuration. A bool passed to arg() is written as a number, which is why the expected
    // entries read "enabled:1" and not "enabled:true".
    return {
        .appName = u"ZelVan Ondrix"_qs,
        .serverName = u"zelvan-ondrix-agent"_qs,
        .command = u"uv"_qs,
        .args = {u"run"_qs, u"/opt/agent/main.py"_qs, u"--mcp"_qs},
        .skillMarkdown = u"# skill\n"_qs,
        .enabled = enabled,
        .allowT2Auto = false,
        .allowedDirs = std::move(dirs),
        .onEnabledChanged = [&calls](bool value) { calls << u"enabled:%1"_qs.arg(value); },
        .onT2AutoChanged = [&calls](bool value) { calls << u"t2:%1"_qs.arg(value); },
        .onAddDirectory = [&calls] { calls << u"add"_qs; },
        .onRemoveDirectory = [&calls](const QString &path) { calls << u"remove:"_qs + path; },
        .title = u"Agent 访问"_qs,
        .sectionTitle = u"Agent 控制"_qs,
    };
}

} // namespace

// Page tests declare the call list, then the model, then the harness. Destruction runs in reverse,
// so the page goes away before the model it is bound to.
class TestAgentSettingsPage : public QObject {
    Q_OBJECT

    // Loads the page over `model`, which QML reaches as the singleton AgentTest.
    std::unique_ptr<QmlHarness> loadPage(ZelvanAgentSettingsModel &model) {
        // Must be set before load(), because the singleton factory reads this pointer when the
        // engine first resolves AgentTest.
        shownModel = &model;
        auto harness = std::make_unique<QmlHarness>();
        // A failed load gives a null pointer, which callers check with QVERIFY before they touch
        // the page.
        if (!harness->load(page, QSize(480, 1400), u"import Zelvan.Agent\nimport AgentTest\n"_qs))
            return nullptr;
        return harness;
    }

    // Gives an empty string while no toast item exists, so QTRY_COMPARE can poll this from the
    // moment of the click.
    static QString shownToast(QmlHarness &harness) {
        QQuickItem *text = harness.find(u"vekToastText"_qs);
        return text ? text->property("text").toString() : QString();
    }

    // Static because the type is registered once for the whole run while the models change from
    // test to test. It points to a local of the running test and is valid just as long as that
    // test's model.
    static inline ZelvanAgentSettingsModel *shownModel = nullptr;

private Q_SLOTS:
    void initTestCase() {
        qmlRegisterSingletonType<ZelvanAgentSettingsModel>(
            "AgentTest", 1, 0, "AgentTest", [](QQmlEngine *, QJSEngine *) -> ZelvanAgentSettingsModel * {
                // An engine takes ownership of the object a singleton factory returns and would
                // delete it on shutdown. These models live on the stack, so ownership has to stay
                // with C++.
                QJSEngine::setObjectOwnership(shownModel, QJSEngine::CppOwnership);
                return shownModel;
            });
    }

    // Qt Test calls this after each test function and data row, so a QML warning is reported
    // against the row that produced it.
    void cleanup() { QmlHarness::verifyNoWarnings(); }

    // Without access, the confirmation switch and the add-folder row do not react; removing a folder does.
    void accessDecidesWhichRowsReact_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("expected");
        // Both rows get the same four clicks. Without access two of them leave no entry, and the
        // last click turns access on, giving "enabled:1"; with access all four are recorded and
        // the last gives "enabled:0".
        QTest::newRow("off") << false << QStringList{u"remove:/data/b"_qs, u"enabled:1"_qs};
        QTest::newRow("on") << true
                            << QStringList{u"t2:1"_qs, u"add"_qs, u"remove:/data/b"_qs, u"enabled:0"_qs};
    }

    void accessDecidesWhichRowsReact() {
        QFETCH(bool, enabled);
        QFETCH(QStringList, expected);
        QStringList calls;
        ZelvanAgentSettingsModel model(recordingConfig(calls, enabled, {u"/data/a"_qs, u"/data/b"_qs}));
        const auto harness = loadPage(model);
        QVERIFY(harness);

        harness->click(harness->find(u"agentT2AutoRow"_qs));
        harness->click(harness->find(u"agentAddDirectoryRow"_qs));
        const QList<QQuickItem *> removeButtons = harness->findAll(u"agentRemoveDirectoryButton"_qs);
        // Guards the at(1) below. Clicking the second button must report "/data/b", which shows
        // that a button passes the path of its own row.
        QCOMPARE(removeButtons.size(), 2);
        harness->click(removeButtons.at(1));
        // Access is switched last, so that the change cannot influence how the other three rows
        // react.
        harness->click(harness->find(u"agentEnabledRow"_qs));
        QCOMPARE(calls, expected);
    }

    // The application answers a change with a new configuration; the page follows it row by row.
    void aNewConfigurationUpdatesThePage() {
        QStringList calls;
        ZelvanAgentSettingsModel model(recordingConfig(calls, false, {}));
        const auto harness = loadPage(model);
        QVERIFY(harness);
        QVERIFY(harness->findAll(u"agentDirectoryRow"_qs).isEmpty());
        // The switch is looked up once and queried again after setConfig, so the page has to
        // update this item in place and not build a new one.
        QQuickItem *t2Switch =
            harness->find(u"agentT2AutoRow"_qs)->findChild<QQuickItem *>(u"vekSwitchRowSwitch"_qs);
        QVERIFY(t2Switch);
        QVERIFY(!t2Switch->isEnabled());

        // The second configuration records into the same list. As the final comparison expects a
        // single entry, applying a configuration must not call the change callbacks itself.
        model.setConfig(recordingConfig(calls, true, {u"/x"_qs, u"/y"_qs}));
        // Directory rows may be created after control returns to the event loop, hence the polling
        // comparison.
        QTRY_COMPARE(harness->findAll(u"agentDirectoryRow"_qs).size(), 2);
        QVERIFY(t2Switch->isEnabled());
        QCOMPARE(harness->find(u"agentCommandLine"_qs)->property("text").toString(),
                 u"uv run /opt/agent/main.py --mcp"_qs);
        harness->click(harness->find(u"agentT2AutoRow"_qs));
        QCOMPARE(calls, QStringList{u"t2:1"_qs});
    }

    void copyButtonsFillTheClipboardAndShowAToast() {
        QStringList calls;
        ZelvanAgentSettingsModel model(recordingConfig(calls, false, {}));
        const auto harness = loadPage(model);
        QVERIFY(harness);

        harness->click(harness->find(u"agentCopyMcpButton"_qs));
        // Parsing the clipboard keeps this check independent of whitespace; the exact layout is
        // covered by the snippet test. Access is off here, so copying has to work without it.
        const QJsonObject server = QJsonDocument::fromJson(QGuiApplication::clipboard()->text().toUtf8())
                                       .object()[u"mcpServers"_qs]
                                       .toObject()[u"zelvan-ondrix-agent"_qs]
                                       .toObject();
        QCOMPARE(server[u"command"_qs].toString(), u"uv"_qs);
        QCOMPARE(server[u"args"_qs].toArray(),
                 (QJsonArray{u"run"_qs, u"/opt/agent/main.py"_qs, u"--mcp"_qs}));
        QTRY_COMPARE(shownToast(*harness), u"已复制 MCP 配置"_qs);

        harness->click(harness->find(u"agentCopySkillButton"_qs));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"# skill\n"_qs);
        QTRY_COMPARE(shownToast(*harness), u"已复制 SKILL.md"_qs);

        // The language changes while the page stays loaded. The buttons are then clicked in the
        // opposite order, so every expected toast differs from the one before it and a leftover
        // text cannot pass.
        model.setCardLanguage(u"en"_qs);
        harness->click(harness->find(u"agentCopySkillButton"_qs));
        QTRY_COMPARE(shownToast(*harness), u"SKILL.md copied"_qs);
        harness->click(harness->find(u"agentCopyMcpButton"_qs));
        QTRY_COMPARE(shownToast(*harness), u"MCP config copied"_qs);
    }

    void snippetIsIndentedByTwoSpacesWithCommandFirst() {
        // QJsonDocument would sort "args" ahead of "command" and indent by four spaces, so its
        // output cannot stand in for this text. The backslashes in the path and the quotes in the
        // argument show that values are JSON-escaped.
        QCOMPARE(ZelvanAgentSettingsModel::mcpServersSnippet(u"tool"_qs, u"C:\\bin\\uv.exe"_qs,
                                                             {u"run"_qs, u"say \"hi\""_qs, u"--mcp"_qs}),
                 u"{\n"
                 u"  \"mcpServers\": {\n"
                 u"    \"tool\": {\n"
                 u"      \"command\": \"C:\\\\bin\\\\uv.exe\",\n"
                 u"      \"args\": [\n"
                 u"        \"run\",\n"
                 u"        \"say \\\"hi\\\"\",\n"
                 u"        \"--mcp\"\n"
                 u"      ]\n"
                 u"    }\n"
                 u"  }\n"
                 u"}"_qs);
    }

    // Removing, adding and renaming folders changes only the rows concerned.
    void directoryRowsChangeOneByOne_data() {
        // The expected text lists the model signals with inclusive row ranges, so "removed 0-2" is
        // one signal for three rows.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("expected");
        const QStringList abc{u"a"_qs, u"b"_qs, u"c"_qs};
        QTest::newRow("remove middle") << abc << QStringList{u"a"_qs, u"c"_qs} << u"removed 1-1"_qs;
        // Going from a, b, a to b, a must drop row 0. Dropping the equal entry at row 2 would
        // leave a, b.
        QTest::newRow("remove first of a duplicate")
            << QStringList{u"a"_qs, u"b"_qs, u"a"_qs} << QStringList{u"b"_qs, u"a"_qs} << u"removed 0-0"_qs;
        QTest::newRow("append") << abc << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}
                                << u"inserted 3-3"_qs;
        // Equal length with one differing entry counts as a rename: one dataChanged, with no
        // removal and insertion in its place.
        QTest::newRow("rename") << abc << QStringList{u"a"_qs, u"x"_qs, u"c"_qs} << u"changed 1-1"_qs;
        QTest::newRow("same") << abc << abc << QString();
        QTest::newRow("all gone") << abc << QStringList() << u"removed 0-2"_qs;
        QTest::newRow("first ones") << QStringList() << abc << u"inserted 0-2"_qs;
    }

    void directoryRowsChangeOneByOne() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, expected);
        ZelvanAgentDirectoryListModel rows;
        // Filled before the signals are connected, so the initial insertion is not recorded.
        rows.setPaths(before);
        QStringList events;
        connect(&rows, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
            events << u"removed %1-%2"_qs.arg(first).arg(last);
        });
        connect(&rows, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    events << u"inserted %1-%2"_qs.arg(first).arg(last);
                });
        connect(&rows, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &first, const QModelIndex &last) {
                    events << u"changed %1-%2"_qs.arg(first.row()).arg(last.row());
                });
        // A reset would also end with the right rows, but it discards all delegates; recording it
        // makes such a shortcut fail the comparison.
        connect(&rows, &QAbstractItemModel::modelReset, this, [&] { events << u"reset"_qs; });
        rows.setPaths(after);
        QCOMPARE(events.join(u", "_qs), expected);
        QCOMPARE(rows.paths(), after);
        for (int row = 0; row < after.size(); ++row)
            QCOMPARE(rows.data(rows.index(row), ZelvanAgentDirectoryListModel::PathRole).toString(),
                     after.at(row));
    }
};

int main(int argc, char **argv) {
    // A hand-written main replaces QTEST_MAIN so that this call comes before QGuiApplication is
    // constructed, which is when Qt chooses its platform plugin.
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestAgentSettingsPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_agent_settings_page.moc"
