#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/services/startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ondrix::HostServices;

namespace {

// Sets or unsets an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const std::optional<QString> &value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnvironment() { set(m_old); }

private:
    void set(const std::optional<QString> &value) {
        if (value)
            qputenv(m_name, value->toUtf8());
        else
            qunsetenv(m_name);
    }
    const char *m_name;
    std::optional<QString> m_old;
};

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHostServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        const ScopedEnvironment homeVariable("HOME", home);
        const ScopedEnvironment profileVariable("USERPROFILE", profile);

        const auto services = waitForTask(HostServices::load());
        QCOMPARE(ondrix::homeDir(), base);
        QCOMPARE(services->dataDir(), base + u"/.zelvan-ondrix"_qs);
        QCOMPARE(services->defaultSaveDir(), base + u"/Downloads/ZelVanOndrix"_qs);
        QCOMPARE(services->settingsFile().file(), base + u"/.zelvan-ondrix/settings.json"_qs);
        QCOMPARE(services->historyFile().file(), base + u"/.zelvan-ondrix/history.json"_qs);
        QCOMPARE(services->appearanceStorage().file(), base + u"/.zelvan-ondrix/appearance.json"_qs);
        QCOMPARE(services->secureStore().folder(), base + u"/.zelvan-ondrix/secure"_qs);
    }

    void serviceAddressFollowsTheEnvironment() {
        {
            const ScopedEnvironment address("ZELVAN_SERVICE_URL", u"https://service.example/api/"_qs);
            QCOMPARE(HostServices::serviceBaseUrl(), u"https://service.example/api/"_qs);
        }
        const ScopedEnvironment cleared("ZELVAN_SERVICE_URL", QString());
        QCOMPARE(HostServices::serviceBaseUrl(), QString());
    }

    // Loading touches no disk; the first appearance change makes the owner-only data folder and its file.
    void loadingOrderTouchesNoDiskUntilAWrite() {
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", home.path());

        auto start = waitForTask(ondrix::loadApplication());
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QCOMPARE(start.appearance->appearance().seed(), QColor::fromRgba(0xFF5658E8));

        waitForTask(start.appearance->setFontStep(4));
        const QString dataDir = start.services->dataDir();
        QCOMPARE(QFile::permissions(dataDir) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(contentOf(dataDir + u"/appearance.json"_qs).contains("\"fontStep\":4"));

        auto again = waitForTask(ondrix::loadApplication());
        QCOMPARE(again.appearance->fontStep(), 4);
    }

    void appearanceStorageWritesOnlyJson() {
        QTemporaryDir dir;
        const ondrix::AppearanceStorage storage(dir.filePath(u"data/appearance.json"_qs));
        QCOMPARE(waitForTask(storage.read()), std::optional<QString>());

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, waitForTask(storage.write(u"{}x"_qs)));
        QVERIFY(!QFile::exists(storage.file()));
        waitForTask(storage.write(u"{\"mode\":\"dark\"}"_qs));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, waitForTask(storage.write(u"{"_qs)));
        QCOMPARE(waitForTask(storage.read()), std::optional(u"{\"mode\":\"dark\"}"_qs));
        waitForTask(storage.write(u"{}"_qs));
        QCOMPARE(waitForTask(storage.read()), std::optional(u"{}"_qs));

        QFile file(storage.file());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"alias\":\"\xC3\x28\"}");
        file.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(storage.read()));
    }
};

QTEST_GUILESS_MAIN(TestHostServices)
#include "test_host_services.moc"
