/*
 * Opens the agent settings page in a live QML scene and compares both the rows shown and the JSON
 * file behind them. A test writes its document through AgentPageFixture, shows the page in a
 * QmlHarness, clicks items found by object name, and then polls, because loading and saving end
 * later than the click. Two tests replace the loader's load function with setLoad before the page
 * is shown, one to slow the load and one to make it fail once. After each test cleanup() demands
 * that no QML warning is left, so a test that provokes one has to take it first.
 */
#include "agent_page_fixture.h"
#include "tests/support/quick_items.h"
#include "tests/support/wait_for_task.h"

#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QTest>
#include <stdexcept>

using ondrix::AgentSettingsLoader;
using ondrix::ZelvanOndrixAgentControl;

class TestAgentSettingsLoader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QmlHarness::verifyNoWarnings(); }

    void aChangeOnThePageReachesTheFileAndThePage() {
        const AgentPageFixture documents(R"({"enabled":true,"tool":"kept","allowed_dirs":["/a","/b"]})");
        QmlHarness harness;
        QVERIFY(AgentPageFixture::show(harness, u"en"_qs));
        // The directory rows exist only after the load has ended, so this wait has to come before
        // the switch is looked up.
        QTRY_COMPARE(harness.findAll(u"agentDirectoryRow"_qs).size(), 2);
        QQuickItem *t2Switch =
            harness.find(u"agentT2AutoRow"_qs)->findChild<QQuickItem *>(u"vekSwitchRowSwitch"_qs);
        // The document has no allow_t2_auto key, and a missing key reads as off.
        QVERIFY(!t2Switch->property("checked").toBool());

        harness.click(harness.find(u"agentT2AutoRow"_qs));
        QVERIFY(t2Switch->property("checked").toBool());
        // Comparing the whole text shows more than the new key: "tool", which the page does not
        // handle here, survives, and the old keys keep their order.
        QTRY_COMPARE(
            documents.content(),
            QByteArray(R"({"enabled":true,"tool":"kept","allowed_dirs":["/a","/b"],"allow_t2_auto":true})"));

        // The first row belongs to "/a", so "/b" must be what remains.
        harness.click(harness.findAll(u"agentRemoveDirectoryButton"_qs).first());
        QTRY_COMPARE(harness.findAll(u"agentDirectoryRow"_qs).size(), 1);
        QTRY_COMPARE(
            documents.content(),
            QByteArray(R"({"enabled":true,"tool":"kept","allowed_dirs":["/b"],"allow_t2_auto":true})"));

        // Switching access off leaves the confirmation switch in place but out of reach.
        harness.click(harness.find(u"agentEnabledRow"_qs));
        QTRY_VERIFY(!t2Switch->isEnabled());
        QTRY_VERIFY(documents.content().contains(R"("enabled":false)"));
    }

    void addingAFolderOnlyPointsToTheTool() {
        const AgentPageFixture documents(R"({"enabled":true})");
        QmlHarness harness;
        QVERIFY(AgentPageFixture::show(harness, u"zh"_qs));
        QTRY_VERIFY(shown(harness, u"agentAddDirectoryRow"_qs));
        harness.click(harness.find(u"agentAddDirectoryRow"_qs));
        QTRY_COMPARE(textOf(harness, u"vekToastText"_qs),
                     u"Use --allow-dir on the CLI to authorize folders"_qs);
        QCOMPARE(documents.content(), QByteArray(R"({"enabled":true})"));
    }

    void aSlowLoadShowsOnlyASpinner() {
        const AgentPageFixture documents(R"({"enabled":true})");
        // A lambda's captures live in the lambda object and not in the coroutine's frame. The
        // folder is read after the sleep, so the stored function has to outlive the suspended
        // load.
        AgentSettingsLoader::setLoad([folder = QFileInfo(documents.path()).path()]()
                                         -> QCoro::Task<std::unique_ptr<ZelvanOndrixAgentControl>> {
            // The delay leaves time for the immediate checks below to see the spinner before the
            // page replaces it.
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));
            co_return co_await ZelvanOndrixAgentControl::load(folder);
        });
        QmlHarness harness;
        QVERIFY(AgentPageFixture::show(harness, u"en"_qs));
        QVERIFY(shown(harness, u"agentSettingsLoading"_qs));
        QVERIFY(!harness.find(u"zelvanAgentSettingsPage"_qs));
        QTRY_VERIFY(shown(harness, u"zelvanAgentSettingsPage"_qs));
        QVERIFY(!harness.find(u"agentSettingsLoading"_qs));
    }

    void aFailedLoadOffersARetry_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("retry");
        QTest::newRow("en") << u"en"_qs << u"Agent settings could not be loaded"_qs << u"Try again"_qs;
        QTest::newRow("zh") << u"zh"_qs << u"无法加载 Agent 设置"_qs << u"重试"_qs;
    }

    void aFailedLoadOffersARetry() {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        QFETCH(QString, retry);
        const AgentPageFixture documents(R"({"allowed_dirs":["/a"]})");
        int attempts = 0;
        // The counter is captured by reference and is declared before the harness, so it outlives
        // the page that triggers the loads.
        AgentSettingsLoader::setLoad([&attempts, folder = QFileInfo(documents.path()).path()]()
                                         -> QCoro::Task<std::unique_ptr<ZelvanOndrixAgentControl>> {
            // An exception inside a coroutine is kept in its task and comes out where the task is
            // awaited, so the loader meets it as a failed load.
            if (++attempts == 1)
                throw std::runtime_error("the platform names no documents folder");
            co_return co_await ZelvanOndrixAgentControl::load(folder);
        });
        QmlHarness harness;
        QVERIFY(AgentPageFixture::show(harness, language));
        QTRY_VERIFY(shown(harness, u"agentSettingsFailed"_qs));
        // Taking the warning proves that the cause was reported and empties the list, without
        // which cleanup() would fail this test.
        const QStringList warnings = QmlHarness::takeWarnings();
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains(u"the platform names no documents folder"_qs));
        QCOMPARE(harness.find(u"agentSettingsFailedState"_qs)->property("title").toString(), heading);
        QCOMPARE(harness.find(u"agentSettingsRetry"_qs)->property("label").toString(), retry);

        harness.click(harness.find(u"agentSettingsRetry"_qs));
        QTRY_COMPARE(harness.findAll(u"agentDirectoryRow"_qs).size(), 1);
        QVERIFY(!harness.find(u"agentSettingsFailed"_qs));
        // One load came from opening the page and one from the click; a further automatic retry
        // would show up here.
        QCOMPARE(attempts, 2);
    }
};

int main(int argc, char **argv) {
    // Runs ahead of the QGuiApplication because Qt reads its platform settings while that object
    // is built, and a later change to them would have no effect.
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestAgentSettingsLoader test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_agent_settings_loader.moc"
