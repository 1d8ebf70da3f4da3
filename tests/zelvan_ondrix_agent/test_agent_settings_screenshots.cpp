/*
 * Renders the agent settings page for ten combinations of theme, language, state and window size
 * and saves a picture of each. render_data() crosses two themes with two languages for the loaded
 * and the failed page, which makes eight rows, and adds a narrow window with a toast and a page
 * with access off. render() prepares the home folder, document, load function and theme before it
 * opens the page, then waits for the wanted state and for the animations. Pictures are not
 * compared with a reference, so their look is left to a person.
 */
#include "agent_page_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/screenshots.h"
#include "vekton_ui/quick/theme_controller.h"

#include <QGuiApplication>
#include <QTest>
#include <stdexcept>

using ondrix::AgentSettingsLoader;

// The agent settings page as a person sees it, loaded, failed and with a toast, light and dark, in English
// and Chinese; written to screenshots/ in the build folder to be looked at.
class TestAgentSettingsScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        // The theme controller is one object for the whole process, so a dark row would otherwise
        // leave its theme behind.
        VekThemeController::instance()->setDark(false);
        QmlHarness::verifyNoWarnings();
    }

    void render_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QSize>("size");
        for (const bool dark : {false, true}) {
            for (const QString &language : {u"en"_qs, u"zh"_qs}) {
                // For the dark Chinese case this gives "dark-zh", and the loaded page's row
                // becomes "agent-page-dark-zh", which also names its picture.
                const QByteArray variant = (dark ? "dark-" : "light-") + language.toLatin1();
                QTest::addRow("agent-page-%s", variant.constData())
                    << dark << language << u"page"_qs << QSize(480, 1240);
                QTest::addRow("agent-failed-%s", variant.constData())
                    << dark << language << u"failed"_qs << QSize(480, 640);
            }
        }
        QTest::addRow("agent-page-narrow-toast-light-zh")
            << false << u"zh"_qs << u"toast"_qs << QSize(360, 760);
        QTest::addRow("agent-page-off-dark-zh") << true << u"zh"_qs << u"off"_qs << QSize(480, 760);
    }

    void render() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, state);
        QFETCH(QSize, size);
        // The folders in the document lie below this home, so the pictures do not depend on the
        // account that runs the test.
        const ScopedEnvironment home("HOME", u"/home/ann"_qs);
        const AgentPageFixture documents(
            state == u"off"
                ? R"({"enabled":false,"allowed_dirs":[]})"
                : R"({"enabled":true,"allowed_dirs":["/home/ann/Documents/ZelVanOndrix/共享文件夹",)"
                  R"("/home/ann/Downloads/ZelVanOndrix/received-files/2026/december/photos-from-the-trip"]})");
        if (state == u"failed")
            AgentSettingsLoader::setLoad(
                []() -> QCoro::Task<std::unique_ptr<ondrix::ZelvanOndrixAgentControl>> {
                    throw std::runtime_error("the platform names no documents folder");
                    // Never reached, but the co_return makes the lambda a coroutine. Without it
                    // the exception would leave the call itself instead of arriving through the
                    // task.
                    co_return std::unique_ptr<ondrix::ZelvanOndrixAgentControl>();
                });
        VekThemeController::instance()->setDark(dark);
        QmlHarness harness;
        QVERIFY(AgentPageFixture::show(harness, language, size));
        if (state == u"failed") {
            QTRY_VERIFY(harness.find(u"agentSettingsFailed"_qs));
            // The failed load leaves a warning that cleanup() would count against the test.
            QmlHarness::takeWarnings();
        }
        if (state == u"toast") {
            // The copy button lies below the fold of the narrow window.
            auto *loader = harness.find(u"agentSettingsLoaderPage"_qs)
                               ->property("loader")
                               .value<AgentSettingsLoader *>();
            // The settings object is used on the next line, so the load must have ended first.
            QTRY_COMPARE(loader->status(), AgentSettingsLoader::Ready);
            loader->settings()->copyMcpConfig();
        }
        QTest::qWait(450); // opening transitions end
        QVERIFY(saveScreenshot(harness.window(), QString::fromLatin1(QTest::currentDataTag())));
    }
};

int main(int argc, char **argv) {
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestAgentSettingsScreenshots test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_agent_settings_screenshots.moc"
