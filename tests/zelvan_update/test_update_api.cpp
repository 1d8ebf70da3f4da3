/*
 * Runs the update check against a local fake HTTP service and compares what it returns, what it
 * throws and which requests it sent. A check first asks for latest.json and goes on to the
 * manifest of the named version only when that version is newer than the configured 0.2.1.
 * outcomeOf folds a release, an empty result and an error into one string, so that one table can
 * cover them all. Request counts then show how far a check went.
 */
#include "tests/support/refused_port.h"
#include "tests/support/service_tls.h"
#include "tests/support/tls_fixtures.h"
#include "tests/support/wait_for_task.h"
#include "tests/zelvan_update/update_service.h"
#include "zelvan/core/api_error.h"
#include "zelvan/update/update_api.h"

#include <QTest>

namespace {

// The version of the release found, "none", or the error's code and message.
QString outcomeOf(const QString &baseUrl) {
    ZelvanUpdateApi api(update_service::config(baseUrl));
    try {
        // Only a ZelvanApiError is turned into text below; another exception type passes through
        // to the test.
        const auto release = waitForTask(api.check());
        return release ? release->version() : u"none"_qs;
    } catch (const ZelvanApiError &error) {
        // The code comes before the message, for example "server_error: HTTP 404".
        return error.error() + u": "_qs + error.message();
    }
}

} // namespace

// Lets a Reply be held in a QVariant, as the data columns below need. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeService::Reply)

class TestUpdateApi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { service_tls::endNetworkClients(); }

    void newerReleaseIsFetchedFromItsManifest() {
        FakeService service;
        update_service::serveRelease(service);
        // This base URL ends in a slash, unlike those of the other tests; the targets compared
        // below show that the joined paths still have no doubled slash.
        ZelvanUpdateApi api(update_service::config(service.baseUrl() + u"/"_qs));
        const auto release = waitForTask(api.check());
        // QVERIFY leaves the test on failure, so the lines below never dereference an empty
        // release.
        QVERIFY(release);
        QCOMPARE(release->version(), u"0.3.0"_qs);
        QCOMPARE(release->file(), u"ZelvanOndrix-0.3.0-setup.exe"_qs);
        QCOMPARE(release->url(),
                 service.baseUrl() + u"/releases/zelvan-ondrix/0.3.0/ZelvanOndrix-0.3.0-setup.exe"_qs);
        // In bytes: 23.5 * 1048576 = 24641536.
        QCOMPARE(release->size(), 24641536);
        QCOMPARE(release->versionCode(), 30);
        QCOMPARE(release->sha256(), u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"_qs);
        QCOMPARE(release->notesFor(u"zh"_qs), u"多设备同时发送更快。\nWeb Drop 会记住上次的模式。"_qs);

        // Checked before the indexing below, which needs both entries.
        QCOMPARE(service.requests().size(), 2);
        for (const auto &request : service.requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            QVERIFY(request.body.isEmpty());
            QVERIFY(!request.headers.contains("content-type"));
            QCOMPARE(request.headers.value("accept-language"), zelvanDeviceLanguage().toUtf8());
        }
        // The version read from the first reply forms the path of the second request, so the order
        // is fixed.
        QCOMPARE(service.requests()[0].target, QByteArray("/releases/zelvan-ondrix/latest.json"));
        QCOMPARE(service.requests()[1].target, QByteArray("/releases/zelvan-ondrix/0.3.0/release.json"));
    }

    void checkOutcomes_data() {
        QTest::addColumn<FakeService::Reply>("latest");
        QTest::addColumn<FakeService::Reply>("manifest");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("requests");
        // Rows that should stop after latest.json get a valid manifest too, so a needless second
        // request would succeed and show up in the count.
        const FakeService::Reply manifest{.body = update_service::fixture("release.json")};
        const auto json = [](const char *body) { return FakeService::Reply{.body = body}; };

        QTest::newRow("newer") << json(R"({"version":"0.3.0"})") << manifest << u"0.3.0"_qs << 2;
        // An equal version is not newer, so the check ends after one request.
        QTest::newRow("same version") << json(R"({"version":"0.2.1"})") << manifest << u"none"_qs << 1;
        QTest::newRow("older version") << json(R"({"version":"0.1.9"})") << manifest << u"none"_qs << 1;
        // A reply that is JSON but has an unexpected shape counts as no update, not as an error.
        // The same holds for the missing key, the array and the malformed manifest below.
        QTest::newRow("version as a number") << json(R"({"version":1})") << manifest << u"none"_qs << 1;
        QTest::newRow("no version") << json(R"({"latest":"0.3.0"})") << manifest << u"none"_qs << 1;
        QTest::newRow("latest not an object") << json(R"(["0.3.0"])") << manifest << u"none"_qs << 1;
        QTest::newRow("manifest of a wrong shape")
            << json(R"({"version":"0.3.0"})") << json(R"({"version":"0.3.0","platforms":{}})") << u"none"_qs
            << 2;
        QTest::newRow("latest missing") << FakeService::Reply{.status = 404, .body = R"({"error":"gone"})"}
                                        << manifest << u"server_error: HTTP 404"_qs << 1;
        QTest::newRow("manifest missing")
            << json(R"({"version":"0.3.0"})") << FakeService::Reply{.status = 404, .body = "{}"}
            << u"server_error: HTTP 404"_qs << 2;
        // Same status as the row before last, but the body is not JSON: the unreadable body
        // decides the message, not the 404.
        QTest::newRow("latest unreadable")
            << FakeService::Reply{.status = 404, .body = "<html>not found</html>", .contentType = "text/html"}
            << manifest << u"server_error: server response unreadable"_qs << 1;
    }

    void checkOutcomes() {
        QFETCH(FakeService::Reply, latest);
        QFETCH(FakeService::Reply, manifest);
        QFETCH(QString, outcome);
        QFETCH(int, requests);
        FakeService service;
        service.setRoute("/releases/zelvan-ondrix/latest.json", latest);
        service.setRoute("/releases/zelvan-ondrix/0.3.0/release.json", manifest);
        QCOMPARE(outcomeOf(service.baseUrl()), outcome);
        // Tells apart rows with the same outcome: "none" takes one request when latest.json
        // settles it and two when the manifest does.
        QCOMPARE(service.requests().size(), requests);
    }

    void unreachableServiceIsANetworkError() {
        const RefusedPort refused;
        QCOMPARE(outcomeOf(u"http://127.0.0.1:%1"_qs.arg(refused.port())),
                 u"network: network unreachable"_qs);
        // An empty base URL is reported just like a refused connection.
        QCOMPARE(outcomeOf(QString()), u"network: network unreachable"_qs);
    }

    void checksOverTls() {
        const QSslConfiguration identity = tls_fixtures::serving(u"service"_qs);
        // Trust is set up from the very certificate the service presents, before the first request
        // is made.
        const service_tls::TrustedCertificate trust(identity.localCertificate());
        FakeService service(identity);
        update_service::serveRelease(service);
        QCOMPARE(outcomeOf(service.baseUrl()), u"0.3.0"_qs);
    }
};

QTEST_GUILESS_MAIN(TestUpdateApi)

#include "test_update_api.moc"
