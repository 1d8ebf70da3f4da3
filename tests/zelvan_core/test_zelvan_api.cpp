/*
 * Runs the API client against a fake service in the same process and checks both the requests it
 * sends and how each reply or failure ends. outcomeOf turns a call into an Outcome, either JSON
 * text or the parts of the thrown error, so success and failure are compared in the same way. The
 * envelope tests take a scripted reply from a data row through checkScriptedReply; the others set
 * up redirects, stalls, refused ports and TLS themselves. The TLS test depends on its order, since
 * trust in the certificate is added halfway through.
 */
#include "tests/support/fake_service.h"
#include "tests/support/refused_port.h"
#include "tests/support/service_tls.h"
#include "tests/support/test_files.h"
#include "tests/support/tls_fixtures.h"
#include "tests/support/wait_for_task.h"
#include "zelvan/core/api.h"
#include "zelvan/core/api_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSslKey>
#include <QTest>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Either the data the call yields (as JSON text) or the error it throws.
struct Outcome {
    // Compact JSON text. The ordered JSON type keeps members in the order they came, so comparing
    // two texts compares that order too.
    QString data;
    QString error;
    QString message;
    std::optional<int> status;
};

// Waits for the call to end. ZelvanApiError alone is turned into an outcome; an exception of
// another type passes through to the test.
Outcome outcomeOf(QCoro::Task<Json> call) {
    try {
        return {QString::fromStdString(waitForTask(call).dump()), {}, {}, {}};
    } catch (const ZelvanApiError &error) {
        return {{}, error.error(), error.message(), error.status()};
    }
}

Outcome data(const QString &json) {
    return {json, {}, {}, {}};
}
Outcome failure(const QString &error, const QString &message, std::optional<int> status = std::nullopt) {
    return {{}, error, message, status};
}
// Neither of these two carries a status, so a call that reports one along with the same error does
// not match.
const Outcome network = failure(u"network"_qs, u"network unreachable"_qs);
const Outcome unreadable = failure(u"server_error"_qs, u"server response unreadable"_qs);

void compareOutcome(const Outcome &actual, const Outcome &expected) {
    QCOMPARE(actual.data, expected.data);
    QCOMPARE(actual.error, expected.error);
    QCOMPARE(actual.message, expected.message);
    QCOMPARE(actual.status, expected.status);
}

// The current data row's reply ("status", "body") answers `call`, which must end as "expected".
template <typename Call>
void checkScriptedReply(Call call) {
    // Fetching works outside the test function because Qt Test looks the columns up in the current
    // row by name.
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Outcome, expected);
    // The service comes first because the client needs its base URL, and it stays alive until the
    // call has ended.
    FakeService service;
    service.setReply({.status = status, .body = body});
    ZelvanApi api(service.baseUrl());
    compareOutcome(outcomeOf(call(api)), expected);
}

} // namespace

// Lets the types serve as data columns. The macros specialise a Qt template, so they must stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(FakeService::Reply)

class TestZelvanApi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs while the application object still exists, which is where the network clients are
    // looked up.
    void cleanupTestCase() { service_tls::endNetworkClients(); }

    void postUnwrapsTheEnvelope_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("expected");

        QTest::newRow("code 1 with data")
            << 200 << QByteArray(R"({"code":1,"data":{"id":7,"a":[1]}})") << data(uR"({"id":7,"a":[1]})"_qs);
        QTest::newRow("code 1 without data") << 200 << QByteArray(R"({"code":1})") << data(u"null"_qs);
        // 1.0 equals 1 as a JSON number and is accepted, while the text "1" in a later row is not.
        QTest::newRow("code 1 as a fraction-free float")
            << 200 << QByteArray(R"({"code":1.0,"data":2})") << data(u"2"_qs);
        // The envelope's code decides, not the HTTP status: code 1 succeeds even on a 500.
        QTest::newRow("code 1 on status 500")
            << 500 << QByteArray(R"({"code":1,"data":{}})") << data(u"{}"_qs);
        QTest::newRow("service error with status")
            << 403 << QByteArray(R"({"code":0,"error":"forbidden","message":"not yours"})")
            << failure(u"forbidden"_qs, u"not yours"_qs, 403);
        QTest::newRow("code as text")
            << 200 << QByteArray(R"({"code":"1","data":{}})") << failure(u"server_error"_qs, QString(), 200);
        // An error that is not text becomes "server_error" and a message that is not text becomes
        // empty, while the status is kept.
        QTest::newRow("members of other types") << 422 << QByteArray(R"({"code":2,"error":5,"message":null})")
                                                << failure(u"server_error"_qs, QString(), 422);
        // Valid JSON that is no object gets its own message and keeps the status, unlike a body
        // that is no JSON at all, which is reported without one.
        QTest::newRow("array") << 200 << QByteArray("[1,2]")
                               << failure(u"server_error"_qs, u"bad response envelope"_qs, 200);
        QTest::newRow("string") << 201 << QByteArray(R"("ok")")
                                << failure(u"server_error"_qs, u"bad response envelope"_qs, 201);
        QTest::newRow("null") << 200 << QByteArray("null")
                              << failure(u"server_error"_qs, u"bad response envelope"_qs, 200);
        QTest::newRow("empty body") << 200 << QByteArray() << unreadable;
        QTest::newRow("html body") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                   << unreadable;
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. This ends as a
        // network error, not as an unreadable reply.
        QTest::newRow("malformed utf-8")
            << 200 << QByteArray("{\"code\":1,\"data\":\"\xC3\x28\"}") << network;
        // A well-formed envelope around 9437184 letters, so its size is the only reason for it to
        // fail.
        QTest::newRow("over the size cap")
            << 200
            << QByteArray(R"({"code":1,"data":")") + QByteArray(9 * 1024 * 1024, 'x') + QByteArray(R"("})")
            << network;
    }

    void postUnwrapsTheEnvelope() {
        checkScriptedReply(
            [](ZelvanApi &api) { return api.post(u"/vek_feedback/ticket"_qs, Json::object()); });
    }

    void getJsonReturnsSuccessfulBodies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("expected");

        // There is no envelope here: code 0 is ordinary content and the whole body is returned.
        QTest::newRow("object") << 200 << QByteArray(R"({"code":0,"latest":"1.0.0"})")
                                << data(uR"({"code":0,"latest":"1.0.0"})"_qs);
        QTest::newRow("other 2xx, any type") << 299 << QByteArray("[true]") << data(u"[true]"_qs);
        // Qt reports each of these statuses as a different error of the reply; the body is the answer all the
        // same.
        for (const int status : {400, 401, 403, 404, 405, 409, 418, 422, 500, 503})
            QTest::addRow("%d with json", status) << status << QByteArray(R"({"code":1,"data":{}})")
                                                  << failure(u"server_error"_qs, u"HTTP %1"_qs.arg(status));
        // With a JSON body an error status is reported by its number, such as "HTTP 404", even if
        // the body says code 1. Without JSON the reply counts as unreadable.
        QTest::newRow("404 with html") << 404 << QByteArray("<html>not found</html>") << unreadable;
    }

    void getJsonReturnsSuccessfulBodies() {
        checkScriptedReply([](ZelvanApi &api) { return api.getJson(u"/release/manifest.json"_qs); });
    }

    void requestsCarryPathHeadersAndBody() {
        FakeService service;
        // A cookie the service sets is not sent back: the calls carry only the headers named here.
        service.setReply({.body = R"({"code":1})", .extraHeaders = "Set-Cookie: session=s1; Path=/\r\n"});
        // The extra slashes must be trimmed, otherwise they would end up in front of each
        // request's path.
        ZelvanApi api(service.baseUrl() + u"///"_qs);
        QCOMPARE(api.baseUrl(), service.baseUrl());

        Json body = Json::object();
        body["title"] = "Überweisung 你好";
        body["install_key"] = "abc";
        body["attachments"] = Json::array({1, 2});
        // The outcomes are ignored, as only the recorded requests matter. The POST goes first so
        // that its reply has offered the cookie before the GET is sent.
        outcomeOf(api.post(u"/vek_feedback/ticket/mine"_qs, body));
        outcomeOf(api.getJson(u"/update/check?app=zelvan-ondrix"_qs));

        QCOMPARE(service.requests().size(), 2);
        const auto &post = service.requests()[0];
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.target, QByteArray("/vek_feedback/ticket/mine"));
        // Compared with the language function itself, so the result does not depend on the
        // machine's settings.
        QCOMPARE(post.headers.value("accept-language"), zelvanDeviceLanguage().toUtf8());
        QCOMPARE(post.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        // Members keep the order in which they were added, and other scripts are sent as plain
        // UTF-8 rather than as escapes.
        QCOMPARE(QString::fromUtf8(post.body),
                 uR"({"title":"Überweisung 你好","install_key":"abc","attachments":[1,2]})"_qs);

        const auto &get = service.requests()[1];
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.target, QByteArray("/update/check?app=zelvan-ondrix"));
        QCOMPARE(get.headers.value("accept-language"), zelvanDeviceLanguage().toUtf8());
        QVERIFY(!get.headers.contains("content-type"));
        QVERIFY(!get.headers.contains("cookie"));
        QVERIFY(get.body.isEmpty());
    }

    // Failures below the envelope: each surfaces as "network" from both calls.
    void transportFailuresAreNetworkErrors_data() {
        QTest::addColumn<FakeService::Reply>("reply");
        // An empty base stands for the fake service's own address; the last two rows give an
        // address that must be turned down.
        QTest::addColumn<QString>("base");

        QTest::newRow("stalled before the head")
            << FakeService::Reply{.stall = FakeService::Stall::beforeHead} << QString();
        QTest::newRow("stalled inside the body")
            << FakeService::Reply{.body = "{}", .stall = FakeService::Stall::afterHead} << QString();
        QTest::newRow("redirect to another scheme")
            << FakeService::Reply{.status = 302, .extraHeaders = "Location: ftp://127.0.0.1/x\r\n"}
            << QString();
        // The .invalid domain is reserved and never resolves, so this row cannot reach a real
        // server.
        QTest::newRow("plain http off the loopback") << FakeService::Reply{} << u"http://service.invalid"_qs;
        QTest::newRow("not a web address") << FakeService::Reply{} << u"file:///etc"_qs;
    }

    void transportFailuresAreNetworkErrors() {
        QFETCH(FakeService::Reply, reply);
        QFETCH(QString, base);
        FakeService service;
        service.setReply(reply);
        // The short head and body limits end each stalled call after about 300 ms, while
        // connecting still has two seconds.
        ZelvanApi api(base.isEmpty() ? service.baseUrl() : base,
                      {.connect = 2s, .head = 300ms, .body = 300ms});
        compareOutcome(outcomeOf(api.post(u"/x"_qs, Json::object())), network);
        compareOutcome(outcomeOf(api.getJson(u"/x"_qs)), network);
        if (!base.isEmpty())
            QVERIFY(service.requests().isEmpty());
    }

    void refusedPortIsNetworkError() {
        const RefusedPort refused;
        // Port 0 is no usable port, and the call would then fail for a reason other than a refused
        // connection.
        QVERIFY(refused.port() != 0);
        ZelvanApi api(u"http://127.0.0.1:%1"_qs.arg(refused.port()));
        compareOutcome(outcomeOf(api.post(u"/x"_qs, Json::object())), network);
    }

    void redirectWithinLoopbackIsFollowed() {
        FakeService target;
        target.setReply({.body = R"({"code":1,"data":"moved"})"});
        FakeService service;
        // A 307 keeps the method and the body, so the POST is repeated at the target, which
        // listens on another port.
        service.setReply(
            {.status = 307, .extraHeaders = "Location: " + target.baseUrl().toUtf8() + "/new\r\n"});
        ZelvanApi api(service.baseUrl());
        compareOutcome(outcomeOf(api.post(u"/old"_qs, Json::object())), data(uR"("moved")"_qs));
        // If no request arrived, value(0) gives an empty one and the comparison fails instead of
        // reading past the end.
        QCOMPARE(target.requests().value(0).target, QByteArray("/new"));
    }

    // An untrusted certificate fails the call; a trusted https service cannot send it on to plain http.
    void tlsIsVerifiedAndNeverLeftForPlainHttp() {
        const QSslConfiguration identity = tls_fixtures::serving(u"service"_qs);
        // This half has to run before the trust is set up below, while the certificate is still
        // unknown to the client.
        FakeService untrusted(identity);
        untrusted.setReply({.body = R"({"code":1,"data":"secure"})"});
        ZelvanApi untrustedApi(untrusted.baseUrl());
        compareOutcome(outcomeOf(untrustedApi.post(u"/x"_qs, Json::object())), network);
        // The call failed in the handshake, so the request itself never reached the service.
        QVERIFY(untrusted.requests().isEmpty());

        // Lasts until the end of the test, then puts the former default TLS configuration back for
        // the tests that follow.
        const service_tls::TrustedCertificate trust(identity.localCertificate());
        FakeService service(identity);
        service.setReply({.body = R"({"code":1,"data":"secure"})"});
        ZelvanApi api(service.baseUrl());
        compareOutcome(outcomeOf(api.post(u"/x"_qs, Json::object())), data(uR"("secure")"_qs));

        FakeService plain;
        plain.setReply({.body = R"({"code":1,"data":"plain"})"});
        // Replaces the reply of the trusted service that has just answered, so what fails next is
        // the step down to plain http and not the certificate.
        service.setReply({.status = 307, .extraHeaders = "Location: " + plain.baseUrl().toUtf8() + "/x\r\n"});
        compareOutcome(outcomeOf(api.post(u"/x"_qs, Json::object())), network);
        compareOutcome(outcomeOf(api.getJson(u"/x"_qs)), network);
        // An error alone could also come from the second hop; the empty list shows that the plain
        // service was never asked.
        QVERIFY(plain.requests().isEmpty());
    }

    void errorTextFallsBackToTheCode() {
        QCOMPARE(ZelvanApiError(u"forbidden"_qs, u"not yours"_qs, 403).toString(), u"not yours"_qs);
        QCOMPARE(ZelvanApiError(u"forbidden"_qs, QString(), 403).toString(), u"forbidden"_qs);
        // what() follows the same fallback as toString(), and the status may be left out.
        QCOMPARE(QByteArray(ZelvanApiError(u"forbidden"_qs, QString()).what()), QByteArray("forbidden"));
    }
};

QTEST_GUILESS_MAIN(TestZelvanApi)
#include "test_zelvan_api.moc"
