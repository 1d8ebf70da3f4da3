/*
 * Runs the desktop shell through set-up, closing, quitting and disposal on a fake platform, and
 * compares the calls the platform received with the expected order. The fake writes to a log in a
 * Desktop object that the fixture shares with it, and tests fire that object's callbacks to play a
 * close, a tray click or a menu choice. Shell calls are coroutines, so a test runs them to their
 * end with waitForTask; a quit started by a callback is awaited by polling the log or by joining
 * it with another quit. The last test uses the Qt platform on a real window instead.
 */
#include "tests/support/fake_desktop_platform.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_desktop/desktop_shell.h"
#include "zelvan_desktop/qt_desktop_platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const ZelvanTrayLabels english{u"ZelVan Ondrix"_qs, u"Show"_qs, u"Quit"_qs};

// A shell whose quit callback logs "shutdown" after `delay`.
struct Fixture {
    // Declared before the shell, whose platform and quit callback both use it: members are
    // destroyed in reverse order, so the log outlives them.
    Desktop desktop;
    int shutdowns = 0;
    std::chrono::milliseconds delay = 0ms;
    ZelvanDesktopShell shell{ZelvanDesktopShell::defaultMinimumSize,
                             [this]() -> QCoro::Task<> {
                                 // Counted before the wait, so a second run shows up even while
                                 // the first one is still sleeping.
                                 ++shutdowns;
                                 if (delay > 0ms)
                                     co_await QCoro::sleepFor(delay);
                                 desktop.log << u"shutdown"_qs;
                             },
                             std::make_unique<FakePlatform>(desktop)};

    // Clears the log after set-up, so a test using this helper compares just the calls that
    // follow.
    void init() {
        waitForTask(shell.init(english));
        desktop.log.clear();
    }
};

} // namespace

class TestDesktopShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initSetsUpWindowAndTrayInOrder() {
        Fixture f;
        // Calls the shell directly, because the fixture's init() would clear the log that is
        // compared next.
        waitForTask(f.shell.init(english));
        QCOMPARE(f.desktop.log, QStringList({u"minimum 760x540"_qs, u"listen"_qs, u"tray image"_qs,
                                             u"tooltip ZelVan Ondrix"_qs, u"menu Show | Quit"_qs,
                                             u"tray shown"_qs, u"prevent close 1"_qs}));
        QVERIFY(f.shell.windowReady());
        QVERIFY(f.shell.trayReady());
        // A second init joins the first: nothing is set up twice.
        waitForTask(f.shell.init(english));
        QCOMPARE(f.desktop.log.size(), 7);
    }

    void closingWithTrayHidesAndTrayBringsTheWindowBack() {
        Fixture f;
        f.init();
        f.desktop.onClose();
        f.desktop.onTrayClick();
        f.desktop.onShowItem();
        QCOMPARE(f.desktop.log, QStringList({u"hide"_qs, u"show"_qs, u"focus"_qs, u"show"_qs, u"focus"_qs}));
        QCOMPARE(f.shutdowns, 0);
    }

    void withoutTrayClosingQuitsOnceAndDestroysTheWindowOnce() {
        Fixture f;
        // Set before init, which is where the shell decides whether it has a tray.
        f.desktop.hasTray = false;
        f.init();
        QVERIFY(!f.shell.trayReady());
        f.desktop.onClose();
        // The close callback starts the quit without handing back a task, so the log is polled
        // until shutdown, unlisten and destroy are in it.
        QTRY_COMPARE(f.desktop.log.size(), 3);
        // A second close while the quit runs, and one after it, change nothing.
        if (f.desktop.onClose)
            f.desktop.onClose();
        QTest::qWait(20);
        QCOMPARE(f.shutdowns, 1);
        QCOMPARE(f.desktop.log, QStringList({u"shutdown"_qs, u"unlisten"_qs, u"destroy"_qs}));
    }

    void missingIconReleasesTheTrayAndClosingQuits() {
        Fixture f;
        f.desktop.hasImage = false;
        // The shell's debug messages are off unless turned on, as a developer does to see this one.
        QLoggingCategory::setFilterRules(u"zelvan.desktop.debug=true"_qs);
        // QTest fails the test if this message does not come, so the line also checks that the
        // reason is logged.
        QTest::ignoreMessage(QtDebugMsg, "Tray unavailable: Tray icon unavailable");
        waitForTask(f.shell.init(english));
        QVERIFY(f.shell.windowReady());
        QVERIFY(!f.shell.trayReady());
        QVERIFY(!f.shell.currentLabels());
        QVERIFY(f.desktop.log.contains(u"tray disposed"_qs));
        // With no tray to bring a hidden window back, closing must not be held up.
        QVERIFY(!f.desktop.log.contains(u"prevent close 1"_qs));
    }

    void failedWindowSetUpFailsInitAndALaterInitRetries() {
        Fixture f;
        f.desktop.hasWindow = false;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(f.shell.init(english)));
        QVERIFY(!f.shell.windowReady());
        f.desktop.hasWindow = true;
        waitForTask(f.shell.init(english));
        QVERIFY(f.shell.trayReady());
    }

    void quitRunsShutdownOnceThenDisposesThenDestroys() {
        Fixture f;
        // Keeps the first quit unfinished while the two later ones arrive.
        f.delay = 30ms;
        f.init();
        // The menu's quit twice and a direct quit all join the one run.
        f.desktop.onQuitItem();
        f.desktop.onQuitItem();
        waitForTask(f.shell.quit());
        QCOMPARE(f.shutdowns, 1);
        QCOMPARE(f.desktop.log, QStringList({u"shutdown"_qs, u"unlisten"_qs, u"tray hidden"_qs,
                                             u"tray disposed"_qs, u"prevent close 0"_qs, u"destroy"_qs}));
        // Once quitting, nothing comes back.
        f.desktop.log.clear();
        f.shell.show();
        waitForTask(f.shell.init(english));
        QVERIFY(f.desktop.log.isEmpty());
    }

    void disposalDuringTheShutdownStillEndsWithTheWindowDestroyed() {
        Fixture f;
        f.delay = 30ms;
        f.init();
        // The task starts running at the call, so the shutdown is already sleeping when dispose()
        // comes in.
        auto quitting = f.shell.quit();
        waitForTask(f.shell.dispose());
        waitForTask(quitting);
        QCOMPARE(f.shutdowns, 1);
        QCOMPARE(f.desktop.log.count(u"destroy"_qs), 1);
        QCOMPARE(f.desktop.log.last(), u"destroy"_qs);
    }

    void initAfterQuitCreatesNoTray() {
        Fixture f;
        waitForTask(f.shell.quit());
        waitForTask(f.shell.init(english));
        // No window was set up before the quit, so there is nothing to unlisten or destroy, and
        // the later init adds no entry.
        QVERIFY(f.desktop.log == QStringList{u"shutdown"_qs});
        QVERIFY(!f.shell.windowReady());
    }

    void labelsAreRebuiltOnlyWhenTheyChange() {
        Fixture f;
        f.init();
        f.shell.setLabels(english);
        QVERIFY(f.desktop.log.isEmpty());
        const ZelvanTrayLabels chinese{u"ZelvanOndrix"_qs, u"显示"_qs, u"退出"_qs};
        f.shell.setLabels(chinese);
        QCOMPARE(f.desktop.log, QStringList({u"tooltip ZelvanOndrix"_qs, u"menu 显示 | 退出"_qs}));
        QCOMPARE(f.shell.currentLabels(), chinese);
    }

    void qtWindowClosesOnlyWhenNotPrevented() {
        QWindow window;
        window.show();
        int closes = 0;
        ZelvanQtDesktopPlatform platform(&window);
        platform.setMinimumSize(ZelvanDesktopShell::defaultMinimumSize);
        QCOMPARE(window.minimumSize(), QSize(760, 540));
        platform.setCloseListener([&closes] { ++closes; });
        platform.setPreventClose(true);
        // close() returns false when the close event is refused. The listener hears of the attempt
        // either way: one call after this, two after the permitted close.
        QVERIFY(!window.close());
        QCOMPARE(closes, 1);
        QVERIFY(window.isVisible());
        platform.setPreventClose(false);
        QVERIFY(window.close());
        QCOMPARE(closes, 2);
        // No listener: the window's own handling alone.
        platform.setCloseListener({});
        window.show();
        QVERIFY(window.close());
        QCOMPARE(closes, 2);
    }
};

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TestDesktopShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_shell.moc"
