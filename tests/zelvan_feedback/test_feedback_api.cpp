/*
 * Checks the feedback client from both ends: the exact requests it sends, and what it makes of
 * well-formed, malformed and failing answers. A test starts its own FakeService, points a
 * ZelvanFeedbackApi at its address and runs the call with waitForTask, then compares the recorded
 * requests or the result flattened to text. The picture tests go through ZelvanPendingImages,
 * which holds the files' bytes and the ids of finished uploads between attempts. The time tests
 * need no service and format seconds against a fixed present.
 */
#include "tests/support/service_tls.h"
#include "tests/support/test_files.h"
#include "tests/support/tls_fixtures.h"
#include "tests/support/wait_for_task.h"
#include "tests/zelvan_feedback/feedback_service.h"
#include "zelvan/core/api_error.h"
#include "zelvan/feedback/feedback_api.h"
#include "zelvan/feedback/pending_images.h"
#include "zelvan/feedback/ticket_time.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString key = u"0123456789abcdef0123456789abcdef"_qs;

// The first three values come back as app, version and platform in the expected request bodies.
ZelvanAppContext context() {
    return ZelvanAppContext({u"zelvan-ondrix"_qs, u"0.2.1"_qs, u"linux/6.1"_qs, QString()});
}

// The error a call ends with, as "code: message", or "none".
template <typename T>
QString errorOf(QCoro::Task<T> call) {
    // Any exception other than ZelvanApiError passes through and fails the test. An error without
    // a message still gets the separator, as in "server_error: ".
    try {
        waitForTask(call);
        return u"none"_qs;
    } catch (const ZelvanApiError &error) {
        return error.error() + u": "_qs + error.message();
    }
}

// One reply of the service for every call of the test.
FakeService &serviceAnswering(FakeService &service, const QByteArray &data) {
    service.setReply({.body = feedback_service::envelope(data)});
    // Handed back so that a caller can go straight on to baseUrl() when it makes the api.
    return service;
}

// Joins the fields with bars so that one comparison covers them all. A ticket with nothing but the
// id 7 gives "7|||0|0|0|": empty title and category, zero status and time, unread false as 0, and
// an empty snippet.
QString summaryText(const ZelvanTicketSummary &t) {
    return u"%1|%2|%3|%4|%5|%6|%7"_qs.arg(t.id)
        .arg(t.title, t.category)
        .arg(t.status)
        .arg(t.updatedAt)
        .arg(t.unread)
        .arg(t.snippet);
}

// The upload ids share one part, so {7, 8} becomes "7,8" and no uploads leave the part empty, as
// in "18|user|Great, thank you!||1733123000".
QString messageText(const ZelvanTicketMessage &m) {
    QStringList uploads;
    for (const qint64 id : m.uploads)
        uploads << QString::number(id);
    return u"%1|%2|%3|%4|%5"_qs.arg(m.id).arg(m.sender, m.content, uploads.join(u',')).arg(m.createdAt);
}

} // namespace

class TestFeedbackApi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { service_tls::endNetworkClients(); }

    // Compares whole bodies as bytes, which fixes the order of the members, the escaping and which
    // members are left out. The calls are awaited one after another, so the service records them
    // in the order of the expected list.
    void requestBodiesKeepTheirOrder() {
        FakeService service;
        feedback_service::serveTickets(service);
        // The extra slash must not reach the request: the expected targets start with a single
        // one.
        ZelvanFeedbackApi api(service.baseUrl() + u"/"_qs);
        waitForTask(api.submit({.context = context(),
                                .installKey = key,
                                .category = u"bug"_qs,
                                .contact = u"a@b.c"_qs,
                                .message = u"Stops at 99 %\n你好"_qs,
                                .requestKey = u"r1"_qs,
                                .uploads = {}}));
        // An empty context still sends its three members, as empty texts. The two ids travel as
        // the text "41,42", whereas the first submission, with no uploads, has no "upload" member
        // at all.
        waitForTask(api.submit({.context = ZelvanAppContext({}),
                                .installKey = key,
                                .category = u"other"_qs,
                                .contact = {},
                                .message = u"m"_qs,
                                .requestKey = u"r2"_qs,
                                .uploads = {41, 42}}));
        // The length is given because these are raw bytes. Six bytes are two groups of three, so
        // the expected base64 text has eight characters and no padding.
        waitForTask(api.uploadImage(key, QByteArray("\x89PNG\r\n", 6), u"shot.png"_qs));
        waitForTask(api.mine(key));
        waitForTask(api.thread(key, 3));
        waitForTask(api.respond(
            {.installKey = key, .id = 3, .message = u"thanks"_qs, .requestKey = u"r3"_qs, .uploads = {}}));
        waitForTask(
            api.respond({.installKey = key, .id = 3, .message = {}, .requestKey = u"r4"_qs, .uploads = {7}}));

        const QList<std::pair<QByteArray, QByteArray>> expected{
            {"/vek_feedback/ticket/submit",
             "{\"install_key\":\"" + key.toUtf8() +
                 "\",\"app\":\"zelvan-ondrix\",\"version\":\"0.2.1\",\"platform\":\"linux/6.1\","
                 "\"category\":\"bug\",\"contact\":\"a@b.c\",\"message\":\"Stops at 99 %\\n你好\","
                 "\"request_key\":\"r1\"}"},
            {"/vek_feedback/ticket/submit",
             "{\"install_key\":\"" + key.toUtf8() +
                 "\",\"app\":\"\",\"version\":\"\",\"platform\":\"\",\"category\":\"other\",\"contact\":\"\","
                 "\"message\":\"m\",\"request_key\":\"r2\",\"upload\":\"41,42\"}"},
            {"/vek_feedback/ticket/upload",
             "{\"install_key\":\"" + key.toUtf8() + "\",\"name\":\"shot.png\",\"content\":\"iVBORw0K\"}"},
            {"/vek_feedback/ticket/mine", "{\"install_key\":\"" + key.toUtf8() + "\"}"},
            {"/vek_feedback/ticket/thread", "{\"install_key\":\"" + key.toUtf8() + "\",\"id\":3}"},
            {"/vek_feedback/ticket/respond",
             "{\"install_key\":\"" + key.toUtf8() +
                 "\",\"id\":3,\"message\":\"thanks\",\"request_key\":\"r3\"}"},
            {"/vek_feedback/ticket/respond",
             "{\"install_key\":\"" + key.toUtf8() +
                 "\",\"id\":3,\"message\":\"\",\"request_key\":\"r4\",\"upload\":\"7\"}"},
        };
        // Compared first, since a failed QCOMPARE leaves the test and the loop then cannot index
        // past the recorded requests.
        QCOMPARE(service.requests().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const auto &request = service.requests().at(i);
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.target, expected[i].first);
            QCOMPARE(request.body, expected[i].second);
            QCOMPARE(request.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        }
    }

    void ticketListsAreReadTolerantly_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("tickets");
        QTest::newRow("tickets not a list") << QByteArray("{\"tickets\":\"x\"}") << QStringList();
        QTest::newRow("data not an object") << QByteArray("[1]") << QStringList();
        QTest::newRow("no data") << QByteArray("null") << QStringList();
        // A fraction is cut, so 7.9 becomes 7. A status given as text and an unread flag given as
        // a number have the wrong type and become 0 and false.
        QTest::newRow("malformed members take defaults")
            << QByteArray("{\"tickets\":[{\"id\":7.9,\"status\":\"2\",\"unread\":1}]}")
            << QStringList{u"7|||0|0|0|"_qs};
        // Two of the four elements survive. The title 5 is turned into text, the null snippet
        // becomes empty, and the object with id -4 stays, because a negative id is no reason to
        // drop a ticket.
        QTest::newRow("elements that are no objects are dropped")
            << QByteArray("{\"tickets\":[1,{\"id\":2,\"title\":5,\"category\":\"bug\",\"status\":1,"
                          "\"updated_at\":1700000000,\"unread\":true,\"snippet\":null},\"x\",{\"id\":-4}]}")
            << QStringList{u"2|5|bug|1|1700000000|1|"_qs, u"-4|||0|0|0|"_qs};
    }

    void ticketListsAreReadTolerantly() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, tickets);
        FakeService service;
        ZelvanFeedbackApi api(serviceAnswering(service, data).baseUrl());
        QStringList read;
        for (const auto &ticket : waitForTask(api.mine(key)))
            read << summaryText(ticket);
        QCOMPARE(read, tickets);
    }

    void threadsAreReadTolerantly_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("fixture")
            << feedback_service::fixture("thread.json") << u"Transfers stop at 99 %|1"_qs
            << QStringList{
                   u"11|user|Sending a 3 GB folder to my laptop stops at 99 % every time.||1733100000"_qs,
                   u"12|user|Here is what the screen shows.|41|1733100120"_qs,
                   u"17|support|Thanks for the report. We found the cause: the last file waited "
                   u"for a hash that never came. A fix is coming in 0.3.0.|7,8|1733122800"_qs,
                   u"18|user|Great, thank you!||1733123000"_qs};
        // Pieces are trimmed, and those that are not whole numbers are dropped: " 5, x,,6 " gives
        // 5 and 6, and 9.5 gives nothing. 0x10 is read as hexadecimal 16, but 010 as decimal 10.
        // The twenty-digit number does not fit 64 bits and is dropped, and an upload that is a
        // number instead of text yields no ids. The absent sender reads as "user".
        QTest::newRow("upload pieces")
            << QByteArray(
                   "{\"messages\":[{\"upload\":\" 5, x,,6 \"},{\"upload\":5},{\"upload\":\"0x10,-3,+2,9.5\"},"
                   "{\"upload\":\"99999999999999999999,010\"}]}")
            << u"|0"_qs
            << QStringList{u"0|user||5,6|0"_qs, u"0|user|||0"_qs, u"0|user||16,-3,2|0"_qs,
                           u"0|user||10|0"_qs};
        QTest::newRow("ticket and messages of other types")
            << QByteArray("{\"ticket\":[1],\"messages\":{\"a\":1}}") << u"|0"_qs << QStringList();
        // The status 2.5 is cut to 2 and the content 7 becomes text, while a time given as text
        // counts as absent and becomes 0.
        QTest::newRow("elements that are no objects are dropped")
            << QByteArray(
                   "{\"ticket\":{\"title\":\"t\",\"status\":2.5},\"messages\":[null,{\"sender\":\"support\","
                   "\"content\":7,\"created_at\":\"5\"}]}")
            << u"t|2"_qs << QStringList{u"0|support|7||0"_qs};
    }

    void threadsAreReadTolerantly() {
        QFETCH(QByteArray, data);
        QFETCH(QString, head);
        QFETCH(QStringList, messages);
        FakeService service;
        ZelvanFeedbackApi api(serviceAnswering(service, data).baseUrl());
        const ZelvanTicketThread thread = waitForTask(api.thread(key, 3));
        QCOMPARE(u"%1|%2"_qs.arg(thread.title).arg(thread.status), head);
        QStringList read;
        for (const auto &message : thread.messages)
            read << messageText(message);
        QCOMPARE(read, messages);
    }

    // Stricter than the lists: without a numeric id the upload fails instead of taking a default,
    // as the id is what a ticket later refers to. A fraction is still cut, so 9.7 gives 9.
    void uploadRepliesNeedANumericId_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("number") << QByteArray("{\"annex_id\":9}") << u"9"_qs;
        QTest::newRow("fraction") << QByteArray("{\"annex_id\":9.7}") << u"9"_qs;
        QTest::newRow("text") << QByteArray("{\"annex_id\":\"9\"}")
                              << u"server_error: Invalid upload response"_qs;
        QTest::newRow("absent") << QByteArray("{}") << u"server_error: Invalid upload response"_qs;
        QTest::newRow("data not an object") << QByteArray("9") << u"server_error: Invalid upload response"_qs;
    }

    void uploadRepliesNeedANumericId() {
        QFETCH(QByteArray, data);
        QFETCH(QString, outcome);
        FakeService service;
        ZelvanFeedbackApi api(serviceAnswering(service, data).baseUrl());
        QString result;
        // errorOf() would turn a success into "none", but here the id itself has to be compared
        // with the outcome.
        try {
            result = QString::number(waitForTask(api.uploadImage(key, "x", u"a.png"_qs)));
        } catch (const ZelvanApiError &error) {
            result = error.error() + u": "_qs + error.message();
        }
        QCOMPARE(result, outcome);
    }

    void serviceErrorsReachTheCaller() {
        FakeService service;
        // The code and message of the body are what the caller gets, not the HTTP status 403.
        service.setReply(
            {.status = 403, .body = "{\"code\":0,\"error\":\"closed\",\"message\":\"ticket closed\"}"});
        ZelvanFeedbackApi api(service.baseUrl());
        QCOMPARE(errorOf(api.respond(
                     {.installKey = key, .id = 3, .message = u"x"_qs, .requestKey = u"r"_qs, .uploads = {}})),
                 u"closed: ticket closed"_qs);
        // An empty address ends as an ordinary network error, so callers need no separate check
        // for it.
        QCOMPARE(errorOf(ZelvanFeedbackApi(QString()).mine(key)), u"network: network unreachable"_qs);
    }

    void callsOverTls() {
        const QSslConfiguration identity = tls_fixtures::serving(u"service"_qs);
        // Made before the first call, so that the handshake can accept the certificate the service
        // presents.
        const service_tls::TrustedCertificate trust(identity.localCertificate());
        FakeService service(identity);
        feedback_service::serveTickets(service);
        ZelvanFeedbackApi api(service.baseUrl());
        // Four tickets come from the mine.json fixture and 41 from the upload route, so both calls
        // really went through the encrypted connection to this service.
        QCOMPARE(waitForTask(api.mine(key)).size(), 4);
        QCOMPARE(waitForTask(api.uploadImage(key, "x", u"a.png"_qs)), 41);
    }

    void imageAddressesCarryTheirQuery() {
        // All three trailing slashes have to go, or the path compared below would begin with more
        // than one.
        const ZelvanFeedbackApi api(u"https://service.example:8443/api///"_qs);
        const QUrl url(api.imageUrl(key, 3, 17, 0));
        QCOMPARE(url.scheme(), u"https"_qs);
        QCOMPARE(url.host(), u"service.example"_qs);
        QCOMPARE(url.port(), 8443);
        QCOMPARE(url.path(), u"/vek_feedback/ticket/image"_qs);
        // The arguments 3, 17 and 0 go out as id, m and k. Asking for the encoded form keeps the
        // percent codes visible to the comparison.
        QCOMPARE(url.query(QUrl::FullyEncoded), u"install_key="_qs + key + u"&id=3&m=17&k=0"_qs);
        // A bare & in the key would start a new parameter and a bare = could be taken for a
        // separator, so they become %26 and %3D, and the space %20.
        QCOMPARE(QUrl(ZelvanFeedbackApi(u"http://127.0.0.1:9"_qs).imageUrl(u"a b&c=d"_qs, 1, 2, 3))
                     .query(QUrl::FullyEncoded),
                 u"install_key=a%20b%26c%3Dd&id=1&m=2&k=3"_qs);
    }

    // The second of three uploads fails; the next attempt uploads only the second and third picture and
    // yields all three ids in order.
    void uploadRetryKeepsTheIdsItHas() {
        QTemporaryDir folder;
        const QStringList paths{folder.filePath(u"one.png"_qs), folder.filePath(u"two.png"_qs),
                                folder.filePath(u"three.png"_qs)};
        // Writes each file's own path into it, which gives the files different contents and keeps
        // them from being refused as empty.
        for (const QString &path : paths)
            test_files::write(path, path.toUtf8());
        ZelvanPendingImages images;
        QVERIFY(images.add(paths));

        FakeService service;
        // Queued replies are used up in order, one per request. The first attempt takes 41 and the
        // failure, the second takes 42 and 43.
        service.queueReply("/vek_feedback/ticket/upload",
                           {.body = feedback_service::envelope("{\"annex_id\":41}")});
        service.queueReply("/vek_feedback/ticket/upload", {.status = 500, .body = "{\"code\":0}"});
        service.queueReply("/vek_feedback/ticket/upload",
                           {.body = feedback_service::envelope("{\"annex_id\":42}")});
        service.queueReply("/vek_feedback/ticket/upload",
                           {.body = feedback_service::envelope("{\"annex_id\":43}")});
        const auto api = std::make_shared<ZelvanFeedbackApi>(service.baseUrl());
        // The failing body carries neither an error code nor a message, so the code falls back to
        // server_error and the message stays empty.
        QCOMPARE(errorOf(zelvanUploadPending(&images, api, key)), u"server_error: "_qs);
        QCOMPARE(waitForTask(zelvanUploadPending(&images, api, key)), (QList<qint64>{41, 42, 43}));
        // Every picture has its id by now, so this call returns the same list without a request;
        // the four names checked below prove it.
        QCOMPARE(waitForTask(zelvanUploadPending(&images, api, key)), (QList<qint64>{41, 42, 43}));

        QStringList names;
        for (const auto &request : service.requests())
            names << QString::fromStdString(nlohmann::json::parse(request.body.toStdString())["name"]);
        QCOMPARE(names, (QStringList{u"one.png"_qs, u"two.png"_qs, u"two.png"_qs, u"three.png"_qs}));
    }

    void picturesAreCheckedBeforeTheyAreHeld() {
        QTemporaryDir folder;
        // Fills a file with the given number of bytes. They are no picture data and are still
        // accepted below, so the check rests on size and on the path being a readable file.
        const auto file = [&](const QString &name, qsizetype size) {
            const QString path = folder.filePath(name);
            test_files::write(path, QByteArray(size, 'p'));
            return path;
        };
        ZelvanPendingImages images;
        // One bad path of each kind: an empty file, one a single byte over the limit of 4194304,
        // one that does not exist, and a folder. With nothing attached, add() returns false.
        QVERIFY(!images.add({file(u"empty.png"_qs, 0), file(u"large.png"_qs, 4194305),
                             folder.filePath(u"missing.png"_qs), folder.path()}));
        QCOMPARE(images.rowCount(), 0);
        QVERIFY(images.add({file(u"largest.png"_qs, 4194304)}));
        QCOMPARE(images.images().at(0).bytes.size(), 4194304);

        // With one held, five picked attach the first two and drop the rest without a refusal.
        QStringList five;
        for (int i = 0; i < 5; ++i)
            five << file(u"pick%1.png"_qs.arg(i), 10);
        QVERIFY(images.add(five));
        QCOMPARE(images.rowCount(), 3);
        QVERIFY(images.full());
        // The order is largest.png, pick0.png, pick1.png. Removing the first moves the others
        // down, so pick0.png is then at position 0.
        QCOMPARE(images.images().at(2).name, u"pick1.png"_qs);
        images.remove(0);
        QCOMPARE(images.images().at(0).name, u"pick0.png"_qs);

        QCOMPARE(zelvanPictureName(u"C:\\Users\\ada\\Pictures\\shot.png"_qs), u"shot.png"_qs);
        // A backslash ends a folder name even in a path with forward slashes, so what is left is
        // the part after the last separator of either kind.
        QCOMPARE(zelvanPictureName(u"/home/ada/a\\b.png"_qs), u"b.png"_qs);
        QCOMPARE(zelvanPictureName(u"plain.png"_qs), u"plain.png"_qs);
    }

    // The rows are seen from 20 May 2026, 18:00. The list shows the time for the same day, month
    // and day within the year, and the full date otherwise; the separator adds the time to the two
    // date forms.
    void ticketTimes_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("separator");
        QTest::newRow("today") << QDateTime(QDate(2026, 5, 20), QTime(9, 5)) << u"09:05"_qs << u"09:05"_qs;
        QTest::newRow("this year") << QDateTime(QDate(2026, 3, 3), QTime(23, 59)) << u"03-03"_qs
                                   << u"03-03 23:59"_qs;
        QTest::newRow("another year")
            << QDateTime(QDate(2023, 3, 3), QTime(0, 0)) << u"2023-03-03"_qs << u"2023-03-03 00:00"_qs;
        QTest::newRow("far future") << QDateTime(QDate(12026, 1, 2), QTime(1, 2)) << u"12026-01-02"_qs
                                    << u"12026-01-02 01:02"_qs;
    }

    void ticketTimes() {
        QFETCH(QDateTime, time);
        QFETCH(QString, list);
        QFETCH(QString, separator);
        // A fixed present keeps the results independent of the day the test runs. Both sides are
        // local times, so the time zone of the machine does not matter either.
        const QDateTime now(QDate(2026, 5, 20), QTime(18, 0));
        QCOMPARE(zelvanTicketListTime(time.toSecsSinceEpoch(), now), list);
        QCOMPARE(zelvanTicketSeparatorTime(time.toSecsSinceEpoch(), now), separator);
    }

    void absentTimesAreEmpty() {
        // Zero and negative seconds count as no time. The largest 64-bit value would overflow when
        // turned into milliseconds, and must give an empty text instead of a wrong date.
        for (const qint64 seconds : {qint64(0), qint64(-5), std::numeric_limits<qint64>::max()}) {
            QCOMPARE(zelvanTicketListTime(seconds), QString());
            QCOMPARE(zelvanTicketSeparatorTime(seconds), QString());
        }
    }
};

// The network calls need an event loop but no windows, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFeedbackApi)

#include "test_feedback_api.moc"
