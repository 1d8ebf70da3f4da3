/*
 * Runs the whole application in an AppFixture and checks its language, appearance, tray, quit and
 * disposal. Results are read from the app's own objects and from the log of the fake desktop,
 * where entries such as "show" and "destroy" keep their order. Tests play the user by calling the
 * fake's callbacks. setUp() and dispose() leave work running, so later effects are awaited with
 * the QTRY macros. The theme and motion objects are reached through instance(), not through the
 * fixture.
 */
#include "tests/zelvan_ondrix_root/app_fixture.h"
#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/quick/theme_controller.h"
#include "zelvan_ondrix/l10n/app_localizations.h"

#include <QTcpSocket>
#include <QTest>

using ondrix::ZelVanOndrixApp;

class TestApplicationRoot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Screens and tray choose their language separately. Screens take the first supported entry of
    // the preferred list, the tray goes by the system locale, and both use English when nothing
    // fits. So "fr-FR, zh-CN" on a fr_FR system gives Chinese screens with an English tray. A
    // stored locale overrides both.
    void languageOfScreensAndTray_data() {
        QTest::addColumn<QByteArray>("appearance");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QStringList>("tray");
        const QStringList english{u"tooltip ZelVan Ondrix"_qs, u"menu Show | Quit"_qs};
        const QStringList chinese{u"tooltip ZelvanOndrix"_qs, u"menu 显示 | 退出"_qs};
        QTest::newRow("French alone")
            << QByteArray() << QStringList{u"fr-FR"_qs} << u"fr_FR"_qs << u"en"_qs << english;
        QTest::newRow("French, then Chinese")
            << QByteArray() << QStringList{u"fr-FR"_qs, u"zh-CN"_qs} << u"fr_FR"_qs << u"zh"_qs << english;
        QTest::newRow("Chinese of Taiwan")
            << QByteArray() << QStringList{u"zh-Hant-TW"_qs} << u"zh_TW"_qs << u"zh"_qs << chinese;
        QTest::newRow("stored en on a Chinese system")
            << QByteArray("{\"locale\":\"en\"}") << QStringList{u"zh-CN"_qs} << u"zh_CN"_qs << u"en"_qs
            << english;
        QTest::newRow("stored zh on an English system")
            << QByteArray("{\"locale\":\"zh\"}") << QStringList{u"en-US"_qs} << u"en_US"_qs << u"zh"_qs
            << chinese;
    }
    void languageOfScreensAndTray() {
        QFETCH(QByteArray, appearance);
        QFETCH(QStringList, preferred);
        QFETCH(QString, system);
        QFETCH(QString, screens);
        QFETCH(QStringList, tray);
        AppFixture f(
            {.appearance = appearance, .preferredLocales = preferred, .systemLocale = QLocale(system)});
        // The screens' language is settled by construction alone, while the tray writes its
        // entries only after setUp().
        QCOMPARE(f.app->texts().localeName(), screens);
        f.app->setUp();
        QTRY_VERIFY(f.app->desktopShell().trayReady());
        for (const QString &entry : tray)
            QVERIFY2(f.desktop.log.contains(entry), qPrintable(f.desktop.log.join(u", ")));
    }

    void kitFollowsTheAppearance() {
        // The stored appearance reaches the theme without setUp(). Font step 3 stands for a text
        // scale of 1.25, and step 1 for 1.0.
        AppFixture f(
            {.appearance = "{\"mode\":\"dark\",\"fontStep\":3,\"boldText\":true,\"reduceMotion\":true}"});
        VekThemeController *theme = VekThemeController::instance();
        QVERIFY(theme->dark());
        QCOMPARE(theme->textScale(), 1.25);
        QCOMPARE(theme->theme().labelSmall.weight, 700);
        QVERIFY(VekMotion::instance()->animationsDisabled());

        // Each setter is a task; once it has finished, the theme must already show the change, so
        // nothing is polled here.
        waitForTask(f.app->appearance().setMode(ZelvanThemeMode::light));
        QVERIFY(!theme->dark());
        waitForTask(f.app->appearance().setFontStep(1));
        waitForTask(f.app->appearance().setBoldText(false));
        waitForTask(f.app->appearance().setReduceMotion(false));
        QCOMPARE(theme->textScale(), 1.0);
        QVERIFY(theme->theme().labelSmall.weight < 700);
        QVERIFY(!VekMotion::instance()->animationsDisabled());
    }

    // The quit chosen while the start still runs waits for it, so the receiver it opened is closed too.
    void trayQuitDuringStartShutsDownWhatTheStartOpened() {
        AppFixture f;
        f.app->setUp();
        // There is no wait for trayReady() here, because the quit has to arrive while the start is
        // still running.
        QVERIFY(f.desktop.onQuitItem);
        f.desktop.onQuitItem();
        QTRY_VERIFY_WITH_TIMEOUT(f.desktop.log.contains(u"destroy"_qs), 20000);
        QVERIFY(f.coordinator().isShutdown());
        // The device must still be known after the shutdown, as its port is needed to show that
        // nothing listens there any more.
        QVERIFY(f.coordinator().selfDevice());
        QTcpSocket socket;
        socket.connectToHost(u"127.0.0.1"_qs, quint16(f.coordinator().selfDevice()->port()));
        QVERIFY(!socket.waitForConnected(2000));
        QCOMPARE(f.desktop.log.count(u"destroy"_qs), 1);
    }

    // Peers can send while the window is hidden in the tray: what waits for the person shows it, focused.
    void whatNeedsAnAnswerBringsTheWindowBack() {
        AppFixture f;
        f.app->setUp();
        QTRY_VERIFY(f.app->desktopShell().trayReady());
        // Closing the window only hides it, which puts the app in the state this test needs.
        f.desktop.onClose();
        QVERIFY(f.desktop.log.contains(u"hide"_qs));
        // Emptying the log allows an exact comparison below, which also fixes the order: show
        // first, then focus.
        f.desktop.log.clear();
        Q_EMIT f.coordinator().attentionNeeded();
        QCOMPARE(f.desktop.log, (QStringList{u"show"_qs, u"focus"_qs}));
    }

    void disposingTwiceShutsDownOnce() {
        AppFixture f;
        f.app->setUp();
        QTRY_VERIFY(f.app->desktopShell().trayReady());
        // Drops the entries of the start, so that the counts below cover disposal alone.
        f.desktop.log.clear();
        f.app->dispose();
        f.app->dispose();
        QTRY_VERIFY(f.coordinator().isShutdown());
        QCOMPARE(f.desktop.log.count(u"unlisten"_qs), 1);
        // Disposal leaves the window standing; in the quit test above it is destroyed.
        QVERIFY(!f.desktop.log.contains(u"destroy"_qs));
    }
};

QTEST_MAIN(TestApplicationRoot)
#include "test_application_root.moc"
