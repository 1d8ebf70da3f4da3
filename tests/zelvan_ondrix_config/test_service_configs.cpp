/*
 * Checks the values given to the feedback and update configurations and the platform strings that
 * go with them. Host services are loaded with a temporary home folder and a service address from
 * the environment, and the configurations are then compared field by field. Platform labels are
 * also built from made-up version texts to pin down the rules for white space and length.
 */
#include "tests/support/scoped_environment.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/config/service_configs.h"
#include "zelvan_ondrix/services/host_services.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ondrix;

class TestServiceConfigs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void configurationsCarryTheApplicationsIdentity() {
        QTemporaryDir home;
        // Both variables have to be set before HostServices::load() runs. Locals are destroyed in
        // reverse order, so these two end before the temporary folder is removed.
        const ScopedEnvironment homeVariable("HOME", home.path());
        const ScopedEnvironment serviceVariable("ZELVAN_SERVICE_URL", u"https://service.example/"_qs);
        const auto services = waitForTask(HostServices::load());
        // The second round repeats everything on the same services, to show that building a
        // configuration uses nothing up.
        for (int call = 0; call < 2; ++call) {
            const ZelvanFeedbackConfig feedback = feedbackConfig(*services);
            QCOMPARE(feedback.baseUrl, u"https://service.example/"_qs);
            // Compares addresses: the configuration points to the store that services holds, so it
            // must not be used after services is gone.
            QCOMPARE(feedback.store, &services->secureStore());
            QVERIFY(!feedback.imagesDialog);
            const ZelvanAppContext context = waitForTask(feedback.appContext());
            QCOMPARE(context.app(), u"zelvan-ondrix"_qs);
            QCOMPARE(context.version(), u"0.2.1"_qs);
            QCOMPARE(context.platform(), platformLabel());
            QCOMPARE(context.contact(), QString());

            const ZelvanUpdateConfig update = updateConfig();
            QCOMPARE(update.baseUrl, feedback.baseUrl);
            QCOMPARE(update.app, u"zelvan-ondrix"_qs);
            QCOMPARE(update.platform, platformKey());
            QCOMPARE(update.currentVersion, u"0.2.1"_qs);
            QCOMPARE(update.currentVersionCode, 0);
            QCOMPARE(update.appName, u"ZelvanOndrix"_qs);
            QCOMPARE(update.tagline, u"零广告加密Ondrix · Web Drop"_qs);
        }
    }

    // The values describe the machine the program runs on.
    void platformOfThisMachine() {
#ifdef Q_OS_WIN
        QCOMPARE(platformKey(), u"windows-x86_64"_qs);
        QVERIFY(platformLabel().startsWith(u"windows/"_qs));
#else
        QCOMPARE(platformKey(), u"linux-x86_64"_qs);
        QVERIFY(platformLabel().startsWith(u"linux/"_qs));
#endif
        // The rules tested in platformLabels() must also hold for the real system version,
        // whatever it contains.
        QVERIFY(platformLabel().size() <= 40);
        QVERIFY(!platformLabel().contains(u' '));
    }

    void platformLabels_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("label");
        // Each run of white space becomes one underscore, then the whole label is cut to 40
        // characters. "windows/" takes 8, which leaves 32 for the version, so "(Build 19045)" ends
        // as "(Build_190".
        QTest::newRow("white space runs, cut to 40") << u"\"Windows 10 Pro\"  10.0\t(Build 19045)"_qs
                                                     << u"windows/\"Windows_10_Pro\"_10.0_(Build_190"_qs;
        // 8 characters of prefix and 32 of version make exactly 40, so nothing is cut; the next
        // row has one more and loses it.
        QTest::newRow("exactly 40") << QString(32, u'a') << u"windows/"_qs + QString(32, u'a');
        QTest::newRow("41 loses the last") << QString(33, u'a') << u"windows/"_qs + QString(32, u'a');
        QTest::newRow("empty") << QString() << u"windows/"_qs;
    }

    void platformLabels() {
        QFETCH(QString, version);
        QFETCH(QString, label);
        QCOMPARE(platformLabelOf(u"windows"_qs, version), label);
    }
};

QTEST_GUILESS_MAIN(TestServiceConfigs)

#include "test_service_configs.moc"
