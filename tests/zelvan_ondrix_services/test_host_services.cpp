/*
 * Checks how the paths and the service address follow from environment variables, and that the
 * appearance storage takes only valid JSON. ScopedEnvironment holds a variable for the length of
 * its scope, so it must be created before the code that reads the variable and outlive it. The
 * path tests only compare strings; the storage test works on real files in a temporary folder.
 */
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/services/host_services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ondrix::HostServices;

class TestHostServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // HOME wins over USERPROFILE, and with neither set the current folder "." is the base. An
    // empty optional stands for a variable that is not set.
    void pathsFollowTheHomeFolder_data() {
        QTest::addColumn<std::optional<QString>>("home");
        QTest::addColumn<std::optional<QString>>("profile");
        QTest::addColumn<QString>("base");
        QTest::newRow("home") << std::optional(u"/home/ann"_qs) << std::optional(u"C:\\Users\\ann"_qs)
                              << u"/home/ann"_qs;
        QTest::newRow("profile only")
            << std::optional<QString>() << std::optional(u"C:\\Users\\ann"_qs) << u"C:\\Users\\ann"_qs;
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << u"."_qs;
    }

    void pathsFollowTheHomeFolder() {
        QFETCH(std::optional<QString>, home);
        QFETCH(std::optional<QString>, profile);
        QFETCH(QString, base);
        // Both variables are controlled in each row; otherwise those of the machine running the
        // test could decide the result.
        const ScopedEnvironment homeVariable("HOME", home);
        const ScopedEnvironment profileVariable("USERPROFILE", profile);

        const auto services = waitForTask(HostServices::load());
        QCOMPARE(ondrix::homeDir(), base);
        // The base is joined with "/" as it stands, so a profile path keeps its backslashes in
        // front of it.
        QCOMPARE(services->dataDir(), base + u"/.zelvan-ondrix"_qs);
        QCOMPARE(services->defaultSaveDir(), base + u"/Downloads/ZelVanOndrix"_qs);
        QCOMPARE(services->settingsFile().file(), base + u"/.zelvan-ondrix/settings.json"_qs);
        QCOMPARE(services->historyFile().file(), base + u"/.zelvan-ondrix/history.json"_qs);
        QCOMPARE(services->appearanceStorage().file(), base + u"/.zelvan-ondrix/appearance.json"_qs);
        QCOMPARE(services->secureStore().folder(), base + u"/.zelvan-ondrix/secure"_qs);
    }

    void serviceAddressFollowsTheEnvironment() {
        {
            // The inner block ends this override before the next one for the same variable begins.
            // The address comes back unchanged, with its closing slash.
            const ScopedEnvironment address("ZELVAN_SERVICE_URL", u"https://service.example/api/"_qs);
            QCOMPARE(HostServices::serviceBaseUrl(), u"https://service.example/api/"_qs);
        }
        const ScopedEnvironment cleared("ZELVAN_SERVICE_URL", QString());
        QCOMPARE(HostServices::serviceBaseUrl(), QString());
    }

    void appearanceStorageWritesOnlyJson() {
        QTemporaryDir dir;
        const ondrix::AppearanceStorage storage(dir.filePath(u"data/appearance.json"_qs));
        QCOMPARE(waitForTask(storage.read()), std::optional<QString>());

        // "{}x" starts as valid JSON but has text after it, so the whole input has to be checked.
        // The check comes before any file is made.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, waitForTask(storage.write(u"{}x"_qs)));
        QVERIFY(!QFile::exists(storage.file()));
        waitForTask(storage.write(u"{\"mode\":\"dark\"}"_qs));
        // A refused write leaves the stored content as it was, which the next read confirms.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, waitForTask(storage.write(u"{"_qs)));
        QCOMPARE(waitForTask(storage.read()), std::optional(u"{\"mode\":\"dark\"}"_qs));
        waitForTask(storage.write(u"{}"_qs));
        QCOMPARE(waitForTask(storage.read()), std::optional(u"{}"_qs));

        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. Reading such a file
        // must throw instead of returning altered text.
        test_files::write(storage.file(), "{\"alias\":\"\xC3\x28\"}");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(storage.read()));
    }
};

QTEST_GUILESS_MAIN(TestHostServices)
#include "test_host_services.moc"
