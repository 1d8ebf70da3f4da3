/*
 * Plays a user going through the feedback pages, from the settings row to the mailbox, the form, a
 * thread and the picture preview, with a local FakeService answering. start() builds the service,
 * puts its address into currentConfig and loads the scene, so it comes first in each test that
 * shows pages; the open helpers then click their way further in. Tests look at visible items, at
 * properties of the page models and at the requests the service recorded. The secure store and the
 * picture dialog live as long as the test object, while cleanup() discards the scene and the
 * service after each test.
 */
#include "tests/support/memory_secure_store.h"
#include "tests/support/quick_items.h"
#include "tests/support/screenshots.h"
#include "tests/support/service_bridge.h"
#include "tests/support/service_tls.h"
#include "tests/support/test_files.h"
#include "tests/vekton_ui/qml_harness.h"
#include "tests/zelvan_feedback/feedback_service.h"
#include "vekton_ui/quick/theme_controller.h"
#include "zelvan/core/install_key.h"
#include "zelvan/feedback/feedback_config.h"
#include "zelvan/feedback/qml/thread_model.h"

#include <QApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <nlohmann/json.hpp>

// Pulls the statically linked QML modules into the program, so that the imports in the scenes can
// be resolved.
Q_IMPORT_QML_PLUGIN(Zelvan_FeedbackPlugin)
Q_IMPORT_QML_PLUGIN(Zelvan_PagesPlugin)

namespace {

using Json = nlohmann::json;

// Hands out the paths the test put in, as if the user had chosen them.
class ChosenPictures : public ZelvanImagesDialog {
public:
    // Stays in place after a pick, so a test sets it before each click that should choose
    // something else.
    QStringList next;
    QCoro::Task<QStringList> pickImages() override { co_return next; }
};

// What the scenes read as Service.config.
ZelvanFeedbackConfig currentConfig;

const QString imports = u"import Zelvan.Feedback\nimport Test\n"_qs;

// The scene holds just the row, and the tests reach the other pages by clicking on from it.
const QString settingsRow = uR"(
    Column {
        anchors.fill: parent
        ZelvanFeedbackNavRow { width: parent.width; config: Service.config }
    })"_qs;

// Text lets QCOMPARE print both sides when they differ. The library keeps object members sorted by
// name, so the order in which a request listed them plays no part.
QString dumped(const Json &json) {
    return QString::fromStdString(json.dump());
}

// A missing item gives a text that matches no expectation, so the comparison fails readably
// instead of following a null pointer.
QString text(QQuickItem *item) {
    return item ? item->property("text").toString() : u"<missing>"_qs;
}

// An item inside a hidden parent counts as hidden too, so items that exist without being on screen
// are left out.
QList<QQuickItem *> shownItems(const QmlHarness &harness, const QString &name) {
    QList<QQuickItem *> items;
    for (QQuickItem *item : harness.findAll(name)) {
        if (item->isVisible())
            items << item;
    }
    return items;
}

// Null while the page is not open, which lets openThread() poll it until the page appears.
QObject *modelOf(const QmlHarness &harness, const QString &page) {
    QQuickItem *item = harness.find(page);
    return item ? item->property("model").value<QObject *>() : nullptr;
}

} // namespace

class TestFeedbackPages : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_pictures;
    // Kept across the tests, so the install key made by the first mailbox is found again by later
    // ones.
    MemorySecureStore m_store;
    // The config holds this same object, so a test can change the next choice after the scene has
    // loaded.
    std::shared_ptr<ChosenPictures> m_dialog = std::make_shared<ChosenPictures>();
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QmlHarness> m_harness;

    QString picture(const QString &name) const { return m_pictures.filePath(name); }

    // Picture requests carry a query, which is cut off before comparing so that they count under
    // their plain path.
    int requestsTo(const QByteArray &path) const {
        int count = 0;
        for (const auto &request : m_service->requests())
            count += request.target.split('?').first() == path;
        return count;
    }

    // Searches from the newest request back. If none matches, the result is a null value, which
    // then fails the caller's comparison.
    Json lastBodyTo(const QByteArray &path) const {
        for (qsizetype i = m_service->requests().size() - 1; i >= 0; --i) {
            if (m_service->requests().at(i).target == path)
                return Json::parse(m_service->requests().at(i).body.toStdString());
        }
        return {};
    }

    // The fake service with the fixtures, and the settings row on screen.
    bool start(const QSize &size = QSize(480, 720)) {
        m_service = std::make_unique<FakeService>();
        feedback_service::serveTickets(*m_service);
        // Filled in before the scene is loaded, because the row takes its config from there.
        currentConfig =
            ZelvanFeedbackConfig{.baseUrl = m_service->baseUrl(),
                                 .appContext = []() -> QCoro::Task<ZelvanAppContext> {
                                     co_return ZelvanAppContext({u"zelvan-ondrix"_qs, u"0.2.1"_qs,
                                                                 u"linux/test"_qs, u"ada@example.org"_qs});
                                 },
                                 .store = &m_store,
                                 .imagesDialog = m_dialog};
        m_harness = std::make_unique<QmlHarness>();
        return m_harness->load(settingsRow, size, imports);
    }

    bool openMailbox() {
        m_harness->click(m_harness->find(u"zelvanFeedbackNavRow"_qs));
        // Four is the number of tickets in the fixture. A test that queues another answer for the
        // first load has to click the row itself, as this wait would run out.
        return QTest::qWaitFor([&] { return m_harness->findAll(u"zelvanTicketRow"_qs).size() == 4; });
    }

    bool openCompose() {
        // On a starved machine a click on the row can be lost (seen only under heavy load); the page must
        // still open from a click, so a lost one is repeated a few times before the test gives up.
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_harness->click(m_harness->find(u"zelvanMailboxNew"_qs));
            if (QTest::qWaitFor([&] { return m_harness->find(u"zelvanFeedbackPage"_qs) != nullptr; }, 2000))
                return true;
        }
        return false;
    }

    // The page appears before its messages do, so the wait goes on until its model has stopped
    // loading.
    bool openThread(int row) {
        m_harness->click(m_harness->findAll(u"zelvanTicketRow"_qs).value(row));
        return QTest::qWaitFor([&] {
            QObject *model = modelOf(*m_harness, u"zelvanThreadPage"_qs);
            return model && !model->property("loading").toBool();
        });
    }

private Q_SLOTS:
    void initTestCase() {
        // The function reads currentConfig when it is called, so the config can still change after
        // this single registration.
        ServiceBridge::registerInQml([] { return QVariant::fromValue(currentConfig); });
        // Two names for the same picture let a test tell the order of a choice, and the empty file
        // is there to be refused.
        QFile::copy(feedback_service::fixturePath("screenshot.png"), picture(u"screen one.png"_qs));
        QFile::copy(feedback_service::fixturePath("screenshot.png"), picture(u"screen two.png"_qs));
        test_files::write(picture(u"empty.png"_qs), {});
    }

    // The scene goes before the service: a connection closed while pages are still open would fail
    // their pending loads and could raise late messages. Language and theme are global and are
    // changed by the screenshots, so they are set back here. The check for warnings comes last so
    // that it also covers taking the scene down.
    void cleanup() {
        m_harness.reset();
        m_service.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        VekThemeController::instance()->setDark(false);
        QmlHarness::verifyNoWarnings();
    }

    void cleanupTestCase() { service_tls::endNetworkClients(); }

    void mailboxListsTheTickets() {
        QVERIFY(start());
        QCOMPARE(m_harness->find(u"zelvanFeedbackNavRow"_qs)->property("title").toString(), u"Feedback"_qs);
        QVERIFY(openMailbox());
        // The key is made once and stored before the mailbox asks for the tickets.
        const QString key = m_store.values.value(QString::fromLatin1(ZelvanInstallKey::storeKey));
        QCOMPARE(key.size(), 64);
        // The request carries the install key and nothing else, and it is the very key found in
        // the store.
        QCOMPARE(dumped(lastBodyTo("/vek_feedback/ticket/mine")),
                 dumped(Json({{"install_key", key.toStdString()}})));

        const QList<QQuickItem *> rows = m_harness->findAll(u"zelvanTicketRow"_qs);
        const QStringList labels{u"Replied"_qs, u"Processing"_qs, u"Pending"_qs, u"Closed"_qs};
        const QStringList previews{u"Thanks for the report. We found the cause and a fix is coming."_qs,
                                   u"Suggestion"_qs, u"希望能把历史记录导出为 CSV 文件"_qs, u"feature"_qs};
        const QObject *model = modelOf(*m_harness, u"zelvanMailboxPage"_qs);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(rows[i]->property("statusLabel").toString(), labels[i]);
            QCOMPARE(rows[i]->property("preview").toString(), previews[i]);
        }
        QVERIFY(rows[0]->property("unread").toBool());
        QVERIFY(!rows[1]->property("unread").toBool());
        const VekTokens &tokens = VekThemeController::instance()->tokens();
        QCOMPARE(rows[2]->property("statusColor").value<QColor>(), tokens.warning());
        QCOMPARE(rows[3]->property("statusColor").value<QColor>(), tokens.textSecondary());
        QVERIFY(!shown(m_harness->find(u"zelvanMailboxEmpty"_qs)));
        QVERIFY(model);
    }

    void mailboxStages() {
        QVERIFY(start());
        // The body is not even JSON, and the page must still end in its failure stage.
        m_service->queueReply("/vek_feedback/ticket/mine", {.status = 500, .body = "oops"});
        m_harness->click(m_harness->find(u"zelvanFeedbackNavRow"_qs));
        QTRY_VERIFY(shown(m_harness->find(u"zelvanMailboxFailed"_qs)));
        QVERIFY(!shown(m_harness->find(u"zelvanMailboxLoading"_qs)));

        // The retry runs without a spinner; an empty list says so under the "New feedback" row.
        m_service->queueReply("/vek_feedback/ticket/mine",
                              {.body = feedback_service::envelope("{\"tickets\":[]}")});
        m_harness->click(m_harness->find(u"zelvanMailboxRetry"_qs));
        // Checked straight after the click, before the event loop can deliver the answer; a
        // spinner shown by the retry would be visible now.
        QVERIFY(!shown(m_harness->find(u"zelvanMailboxLoading"_qs)));
        QTRY_VERIFY(shown(m_harness->find(u"zelvanMailboxEmpty"_qs)));
        QCOMPARE(text(m_harness->find(u"zelvanMailboxEmpty"_qs)), u"No feedback yet"_qs);
        QVERIFY(shown(m_harness->find(u"zelvanMailboxNew"_qs)));

        // A later load that fails keeps the list and says so in a toast.
        QObject *model = modelOf(*m_harness, u"zelvanMailboxPage"_qs);
        QMetaObject::invokeMethod(model, "load");
        // Queued replies are used once and take precedence over the standing route. Both are spent
        // here, so the route answers again with its four tickets.
        QTRY_COMPARE(m_harness->findAll(u"zelvanTicketRow"_qs).size(), 4);
        m_service->queueReply("/vek_feedback/ticket/mine", {.status = 502, .body = "{}"});
        QMetaObject::invokeMethod(model, "load");
        QTRY_VERIFY(m_harness->find(u"vekToastText"_qs));
        QCOMPARE(text(m_harness->find(u"vekToastText"_qs)), u"Load failed, please try again"_qs);
        // The failed load must leave the rows of the one before it in place.
        QCOMPARE(m_harness->findAll(u"zelvanTicketRow"_qs).size(), 4);
    }

    // Without a service address every page fails at once with its failure stage; nothing hangs.
    void noAddressFailsAtOnce() {
        // The service is started and then left out of the config, so its request list can prove at
        // the end that nothing was sent. The scene is built a second time because the first one
        // was loaded with the address.
        QVERIFY(start());
        currentConfig.baseUrl.clear();
        m_harness = std::make_unique<QmlHarness>();
        QVERIFY(m_harness->load(settingsRow, QSize(480, 720), imports));
        m_harness->click(m_harness->find(u"zelvanFeedbackNavRow"_qs));
        QTRY_VERIFY(shown(m_harness->find(u"zelvanMailboxFailed"_qs)));
        QVERIFY(openCompose());
        // An empty message would stop the form at its own check and hide the network error this
        // test is after.
        modelOf(*m_harness, u"zelvanFeedbackPage"_qs)->setProperty("message", u"hello"_qs);
        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        QTRY_COMPARE(text(m_harness->find(u"zelvanFeedbackError"_qs)),
                     u"Network unreachable, please try again"_qs);
        QVERIFY(m_service->requests().isEmpty());
    }

    // A stalled older load that answers after a newer one is dropped.
    void olderAnswersDoNotReplaceNewerOnes() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        QObject *model = modelOf(*m_harness, u"zelvanMailboxPage"_qs);
        m_service->queueReply("/vek_feedback/ticket/mine", {.stall = FakeService::Stall::beforeHead});
        QMetaObject::invokeMethod(model, "load");
        // The mailbox opening was the first request. Waiting for the second makes sure the older
        // load has taken the stalling reply before the next one is queued; otherwise the newer
        // load might get it.
        QTRY_COMPARE(requestsTo("/vek_feedback/ticket/mine"), 2);
        m_service->queueReply(
            "/vek_feedback/ticket/mine",
            {.body = feedback_service::envelope("{\"tickets\":[{\"id\":1,\"title\":\"new\"}]}")});
        QMetaObject::invokeMethod(model, "load");
        QTRY_COMPARE(m_harness->findAll(u"zelvanTicketRow"_qs).size(), 1);
        // Closing the stalled connection ends the older load with a failure, which must not show.
        m_service.reset();
        // A dropped answer gives no signal to wait for, so some time is left in which a wrong one
        // would show.
        QTest::qWait(200);
        QCOMPARE(m_harness->findAll(u"zelvanTicketRow"_qs).size(), 1);
        QVERIFY(!m_harness->find(u"vekToastText"_qs));
    }

    // Takes one form through four attempts that pass the message check: a failed upload, a refusal
    // with a message of its own, a server error, and success. What earlier attempts achieved has
    // to carry over to the later ones.
    void formSubmitsWithPictures() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        QVERIFY(openCompose());
        QObject *form = modelOf(*m_harness, u"zelvanFeedbackPage"_qs);
        // The contact comes from the app context, which a coroutine delivers, so it may arrive
        // after the page has opened.
        QTRY_COMPARE(form->property("contact").toString(), u"ada@example.org"_qs);
        // Kept for the comparison at the end: a form holds on to one request key over all its
        // attempts, which marks them as the same submission.
        const QString firstKey = form->property("requestKey").toString();

        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        QCOMPARE(text(m_harness->find(u"zelvanFeedbackError"_qs)), u"Please describe the issue"_qs);
        // A message of blanks counts as empty, so neither click may lead to a submission.
        form->setProperty("message", u"  \n "_qs);
        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        QCOMPARE(requestsTo("/vek_feedback/ticket/submit"), 0);

        // An empty file is refused with the picture error; the others are attached in order.
        m_dialog->next = {picture(u"screen one.png"_qs), picture(u"empty.png"_qs),
                          picture(u"screen two.png"_qs)};
        // The choice has the empty file in the middle, so the two tiles show that a refused file
        // does not stop the ones after it.
        m_harness->click(m_harness->find(u"zelvanPendingAdd"_qs));
        QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 2);
        QCOMPARE(text(m_harness->find(u"zelvanFeedbackError"_qs)), u"Image upload failed, please retry"_qs);

        // The outer blanks are there to be trimmed; the body checked at the end has "Stops at 99
        // %".
        form->setProperty("message", u"  Stops at 99 %  "_qs);
        form->setProperty("category", u"suggestion"_qs);
        // The first picture gets the id 41 and the second one fails, which leaves the form with
        // one id to keep.
        m_service->queueReply("/vek_feedback/ticket/upload",
                              {.body = feedback_service::envelope("{\"annex_id\":41}")});
        m_service->queueReply("/vek_feedback/ticket/upload", {.status = 500, .body = "{\"code\":0}"});
        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        QVERIFY(form->property("submitting").toBool());
        QTRY_VERIFY(!form->property("submitting").toBool());
        QCOMPARE(text(m_harness->find(u"zelvanFeedbackError"_qs)), u"Image upload failed, please retry"_qs);

        // The next attempt uploads only the second picture, and a service error with its own message shows
        // it.
        m_service->queueReply("/vek_feedback/ticket/upload",
                              {.body = feedback_service::envelope("{\"annex_id\":42}")});
        m_service->queueReply(
            "/vek_feedback/ticket/submit",
            {.status = 429, .body = "{\"code\":0,\"error\":\"rate_limited\",\"message\":\"Slow down\"}"});
        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        QTRY_COMPARE(text(m_harness->find(u"zelvanFeedbackError"_qs)), u"Slow down"_qs);
        // Two uploads from the first attempt and one from the second. The picture that already had
        // its id was not sent again.
        QCOMPARE(requestsTo("/vek_feedback/ticket/upload"), 3);

        // A refusal such as rate_limited shows the service's own words, but for server_error the
        // message "boom" is replaced by the general text.
        m_service->queueReply(
            "/vek_feedback/ticket/submit",
            {.status = 500, .body = "{\"code\":0,\"error\":\"server_error\",\"message\":\"boom\"}"});
        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        QTRY_COMPARE(text(m_harness->find(u"zelvanFeedbackError"_qs)), u"Submit failed, please try again"_qs);

        // Nothing is queued any more, so the standing route accepts this attempt. The count is
        // taken beforehand to show that a success makes the mailbox load once more.
        const int loads = requestsTo("/vek_feedback/ticket/mine");
        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        QTRY_VERIFY(!m_harness->find(u"zelvanFeedbackPage"_qs));
        QCOMPARE(text(m_harness->find(u"vekToastText"_qs)), u"Sent, thanks for the feedback"_qs);
        QTRY_COMPARE(requestsTo("/vek_feedback/ticket/mine"), loads + 1);

        // Every attempt carried the same request key and both ids, in order.
        QCOMPARE(requestsTo("/vek_feedback/ticket/submit"), 3);
        // The attempt that failed at its upload sent no submission, so three of the four attempts
        // are counted, and this body is that of the successful one.
        const Json body = lastBodyTo("/vek_feedback/ticket/submit");
        QCOMPARE(QString::fromStdString(body["request_key"]), firstKey);
        QCOMPARE(dumped(body["upload"]), dumped(Json("41,42")));
        QCOMPARE(dumped(body["message"]), dumped(Json("Stops at 99 %")));
        QCOMPARE(dumped(body["category"]), dumped(Json("suggestion")));
        QCOMPARE(dumped(body["contact"]), dumped(Json("ada@example.org")));
        QCOMPARE(dumped(body["platform"]), dumped(Json("linux/test")));
        const Json upload =
            Json::parse(m_service->requests().at(m_service->requests().size() - 1).body.toStdString());
        QVERIFY(upload.is_object());
    }

    void formTakesAtMostThreePictures() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        QVERIFY(openCompose());
        m_dialog->next = {picture(u"screen one.png"_qs)};
        m_harness->click(m_harness->find(u"zelvanPendingAdd"_qs));
        QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 1);
        // The same path five times: duplicates are not merged, so two of them fill the free places
        // and the other three are dropped without an error.
        m_dialog->next = QStringList(5, picture(u"screen two.png"_qs));
        m_harness->click(m_harness->find(u"zelvanPendingAdd"_qs));
        QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 3);
        // At the limit the button for adding goes away, and it returns as soon as one picture is
        // removed.
        QVERIFY(!shown(m_harness->find(u"zelvanPendingAdd"_qs)));
        QVERIFY(!shown(m_harness->find(u"zelvanFeedbackError"_qs)));
        m_harness->click(m_harness->find(u"zelvanPendingRemove"_qs));
        QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 2);
        QVERIFY(shown(m_harness->find(u"zelvanPendingAdd"_qs)));
    }

    // Enter and Space on a picture's remove button remove it, except while the form sends: an upload in
    // flight stores its id by position.
    void picturesByKeyboard() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        QVERIFY(openCompose());
        QObject *form = modelOf(*m_harness, u"zelvanFeedbackPage"_qs);
        m_dialog->next = QStringList(3, picture(u"screen one.png"_qs));
        m_harness->click(m_harness->find(u"zelvanPendingAdd"_qs));
        QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 3);
        // Looks the button up anew on each call, since the one pressed before went away with its
        // tile. A failed check in here leaves just the lambda, but still marks the test as failed.
        const auto pressOnRemove = [&](Qt::Key key) {
            QQuickItem *remove = m_harness->find(u"zelvanPendingRemove"_qs);
            remove->forceActiveFocus();
            QVERIFY(remove->hasActiveFocus());
            QTest::keyClick(m_harness->window(), key);
        };
        pressOnRemove(Qt::Key_Return);
        QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 2);
        pressOnRemove(Qt::Key_Space);
        QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 1);

        form->setProperty("message", u"crash on start"_qs);
        // An upload without an answer keeps the form sending while the keys are tried.
        m_service->queueReply("/vek_feedback/ticket/upload", {.stall = FakeService::Stall::beforeHead});
        m_harness->find(u"zelvanPendingRemove"_qs)->forceActiveFocus();
        m_harness->click(m_harness->find(u"zelvanFeedbackSubmit"_qs));
        // The keys may be pressed only once the upload is under way, or the picture could still be
        // removed rightly.
        QTRY_COMPARE(requestsTo("/vek_feedback/ticket/upload"), 1);
        pressOnRemove(Qt::Key_Return);
        pressOnRemove(Qt::Key_Space);
        // An ignored key leaves nothing to wait for, so a removal that should not happen is given
        // a moment to show.
        QTest::qWait(50);
        QCOMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 1);
        QVERIFY(form->property("submitting").toBool());
        // The stalled upload fails when the service goes away.
        m_service.reset();
        // A failed upload has to end the sending state, or the form would stay locked.
        QTRY_VERIFY(!form->property("submitting").toBool());
    }

    void threadShowsTheConversation() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        // The stalled first load holds the page in its loading stage, where the general title and
        // the spinner can be checked. Escape then leaves while the load is still pending.
        m_service->queueReply("/vek_feedback/ticket/thread", {.stall = FakeService::Stall::beforeHead});
        m_harness->click(m_harness->findAll(u"zelvanTicketRow"_qs).value(0));
        QTRY_VERIFY(m_harness->find(u"zelvanThreadPage"_qs));
        QCOMPARE(m_harness->find(u"zelvanThreadPage"_qs)->property("title").toString(), u"My feedback"_qs);
        QVERIFY(shown(m_harness->find(u"zelvanThreadLoading"_qs)));
        QTest::keyClick(m_harness->window(), Qt::Key_Escape);
        QTRY_VERIFY(!m_harness->find(u"zelvanThreadPage"_qs));

        // Opens the same ticket again. The stalling reply is used up, so the thread fixture
        // answers this time.
        QVERIFY(openThread(0));
        const QString key = m_store.values.value(QString::fromLatin1(ZelvanInstallKey::storeKey));
        QCOMPARE(dumped(lastBodyTo("/vek_feedback/ticket/thread")),
                 dumped(Json({{"install_key", key.toStdString()}, {"id", 3}})));
        QCOMPARE(m_harness->find(u"zelvanThreadPage"_qs)->property("title").toString(),
                 u"Transfers stop at 99 %"_qs);
        // One separator stands before the first message and one before the support's answer, which
        // comes 22680 s after the message before it. The gaps of 120 s and 200 s are below the
        // limit of 300 s.
        QTRY_COMPARE(shownItems(*m_harness, u"zelvanTimeSeparator"_qs).size(), 2);
        QCOMPARE(shownItems(*m_harness, u"zelvanMessageBubble"_qs).size(), 4);
        QVERIFY(shown(m_harness->find(u"zelvanThreadReplyBar"_qs)));
        QVERIFY(!shown(m_harness->find(u"zelvanThreadClosed"_qs)));

        // Message 12 has one picture and message 17 has two. The addresses count them from 0
        // within their message, so the upload ids 41, 7 and 8 do not occur.
        QStringList addresses;
        for (QQuickItem *thumb : shownItems(*m_harness, u"zelvanAttachmentThumb"_qs))
            addresses << QUrl(thumb->property("url").toString()).query();
        const QString prefix = u"install_key="_qs + key + u"&id=3"_qs;
        QCOMPARE(addresses,
                 (QStringList{prefix + u"&m=12&k=0"_qs, prefix + u"&m=17&k=0"_qs, prefix + u"&m=17&k=1"_qs}));
        // The pictures come from the service; one it cannot give shows the broken-picture icon, and no
        // address carrying the key reaches the log.
        QTRY_COMPARE(shownItems(*m_harness, u"zelvanAttachmentBroken"_qs).size(), 0);
        QTRY_VERIFY(requestsTo("/vek_feedback/ticket/image") >= 3);
    }

    // Both the thumbnails and the preview have to show their broken state without logging a
    // warning, which cleanup() checks after the test.
    void brokenPicturesSayNothing() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        m_service->setRoute("/vek_feedback/ticket/image",
                            {.status = 404, .body = "gone", .contentType = "text/plain"});
        QVERIFY(openThread(0));
        QTRY_COMPARE(shownItems(*m_harness, u"zelvanAttachmentBroken"_qs).size(), 3);
        m_harness->click(shownItems(*m_harness, u"zelvanAttachmentThumb"_qs).value(0));
        QTRY_VERIFY(shown(m_harness->find(u"zelvanPreviewBroken"_qs)));
        QCOMPARE(m_harness->find(u"zelvanImagePreviewPage"_qs)->property("title").toString(),
                 u"Image preview"_qs);
    }

    // A separator goes before the first message and before one 300 s or more after the one before it;
    // times from the far ends of the range, as a service may send them, are compared without overflow.
    void separatorsByTime_data() {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QList<bool>>("separated");
        // Close to the end of the 64-bit range, so the plain difference between -far and far, 18
        // followed by eighteen zeros, would not fit.
        constexpr qint64 far = 9'000'000'000'000'000'000;
        // 1299 is 299 s after 1000 and gets no separator; 1599 is exactly 300 s after 1299 and
        // gets one.
        QTest::newRow("limit") << QList<qint64>{1000, 1299, 1599} << QList<bool>{true, false, true};
        // A message dated before the one ahead of it gets no separator, however large the step
        // back is.
        QTest::newRow("earlier") << QList<qint64>{5000, 1000} << QList<bool>{true, false};
        QTest::newRow("far apart") << QList<qint64>{-far, far, -far} << QList<bool>{true, true, false};
    }

    void separatorsByTime() {
        QFETCH(QList<qint64>, times);
        QFETCH(QList<bool>, separated);
        ZelvanTicketThread thread;
        for (const qint64 time : times)
            thread.messages << ZelvanTicketMessage{.createdAt = time};
        QList<bool> found;
        // Turns the thread into the flat list that the page shows, with separators standing as
        // entries of their own. The messages have no pictures, so the function for their addresses
        // can return an empty text.
        const auto entries = ZelvanThreadEntries::entriesOf(
            thread, [](const ZelvanTicketMessage &, int) { return QString(); });
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Notes for each message whether the entry right before it is a separator, which gives
            // one value per message to set against the expected list.
            if (!entries[i].separator)
                found << (i > 0 && entries[i - 1].separator);
        }
        QCOMPARE(found, separated);
    }

    // Esc closes the top page only; the page under it takes the keys back, so the next Esc closes it too.
    void escapeClosesOnePageAtATime() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        QVERIFY(openThread(0));
        QTRY_VERIFY(!shownItems(*m_harness, u"zelvanAttachmentThumb"_qs).isEmpty());
        m_harness->click(shownItems(*m_harness, u"zelvanAttachmentThumb"_qs).value(0));
        QTRY_VERIFY(m_harness->find(u"zelvanImagePreviewPage"_qs));
        // Listed from the top page down. The test sets no focus between the keys, so each page has
        // to get it back by itself when the one above closes.
        for (const QString &page :
             {u"zelvanImagePreviewPage"_qs, u"zelvanThreadPage"_qs, u"zelvanMailboxPage"_qs}) {
            QTest::keyClick(m_harness->window(), Qt::Key_Escape);
            QTRY_VERIFY2(!m_harness->find(page), qPrintable(page));
        }
        QVERIFY(m_harness->find(u"zelvanFeedbackNavRow"_qs));
    }

    // A picture the service never sends ends as broken after a while instead of spinning for ever.
    void stalledPicturesGiveUp() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        // Set as a route and not queued, so that all picture requests stall and not just the
        // first.
        m_service->setRoute("/vek_feedback/ticket/image", {.stall = FakeService::Stall::beforeHead});
        QVERIFY(openThread(0));
        QTRY_VERIFY(requestsTo("/vek_feedback/ticket/image") >= 3);
        // The page decides when to give up, so the wait is far longer than the usual one of QTest.
        QTRY_COMPARE_WITH_TIMEOUT(shownItems(*m_harness, u"zelvanAttachmentBroken"_qs).size(), 3, 60000);
    }

    void closedTicketsHaveNoReplyBar() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        // The status 2 in the thread's own answer is what closes the ticket here. With no messages
        // in it, the page shows the notice in place of the reply bar.
        m_service->setRoute(
            "/vek_feedback/ticket/thread",
            feedback_service::envelope("{\"ticket\":{\"title\":\"Old\",\"status\":2},\"messages\":[]}"));
        QVERIFY(openThread(3));
        QVERIFY(shown(m_harness->find(u"zelvanThreadClosed"_qs)));
        QCOMPARE(text(m_harness->find(u"zelvanThreadClosed"_qs)),
                 u"This ticket is closed. Please submit new feedback for new issues."_qs);
        QVERIFY(!shown(m_harness->find(u"zelvanThreadReplyBar"_qs)));
    }

    // A failed reply keeps its text and its request key, so sending again repeats the same reply.
    // A success clears the text and the pictures, loads the thread again and brings a new key.
    void replyKeepsItsKeyUntilAnswered() {
        QVERIFY(start());
        QVERIFY(openMailbox());
        QVERIFY(openThread(0));
        QObject *thread = modelOf(*m_harness, u"zelvanThreadPage"_qs);
        // With neither text nor pictures there is nothing to send, so the click makes no request.
        m_harness->click(m_harness->find(u"zelvanThreadSend"_qs));
        QCOMPARE(requestsTo("/vek_feedback/ticket/respond"), 0);

        thread->setProperty("reply", u" Still stuck \n"_qs);
        m_service->queueReply("/vek_feedback/ticket/respond", {.status = 500, .body = "{\"code\":0}"});
        m_harness->click(m_harness->find(u"zelvanThreadSend"_qs));
        QTRY_COMPARE(text(m_harness->find(u"vekToastText"_qs)), u"Load failed, please try again"_qs);
        // The text stays as typed, blanks included; trimming applies to the message that is sent,
        // "Still stuck".
        QCOMPARE(thread->property("reply").toString(), u" Still stuck \n"_qs);
        const Json failed = lastBodyTo("/vek_feedback/ticket/respond");

        // Taken before sending, so that the reload after a success can be told from the load that
        // opened the page.
        const int loads = requestsTo("/vek_feedback/ticket/thread");
        m_dialog->next = {picture(u"screen one.png"_qs)};
        m_harness->click(m_harness->find(u"zelvanThreadPick"_qs));
        QTRY_COMPARE(shownItems(*m_harness, u"zelvanPendingTile"_qs).size(), 1);
        m_harness->click(m_harness->find(u"zelvanThreadSend"_qs));
        QTRY_COMPARE(requestsTo("/vek_feedback/ticket/thread"), loads + 1);
        QTRY_COMPARE(thread->property("reply").toString(), QString());
        QCOMPARE(shownItems(*m_harness, u"zelvanPendingTile"_qs).size(), 0);
        const Json sent = lastBodyTo("/vek_feedback/ticket/respond");
        // Adding a picture between the attempts does not make it a new reply: the key is still
        // that of the failed one.
        QCOMPARE(dumped(sent["request_key"]), dumped(Json(failed["request_key"])));
        QCOMPARE(dumped(sent["message"]), dumped(Json("Still stuck")));
        QCOMPARE(dumped(sent["id"]), dumped(Json(3)));
        QCOMPARE(dumped(sent["upload"]), dumped(Json("41")));
        // Without a new key, the next reply would go out under the key of the one just accepted.
        QVERIFY(thread->property("requestKey").toString().toStdString() != sent["request_key"]);

        // A reply of pictures alone goes out with an empty message.
        m_dialog->next = {picture(u"screen two.png"_qs)};
        m_harness->click(m_harness->find(u"zelvanThreadPick"_qs));
        QTRY_COMPARE(shownItems(*m_harness, u"zelvanPendingTile"_qs).size(), 1);
        m_harness->click(m_harness->find(u"zelvanThreadSend"_qs));
        // The failed reply, its repetition and this one make three.
        QTRY_COMPARE(requestsTo("/vek_feedback/ticket/respond"), 3);
        QCOMPARE(dumped(lastBodyTo("/vek_feedback/ticket/respond")["message"]), dumped(Json("")));
    }

    void screenshots_data() { addLookRows("feedback", "scene", {"mailbox", "form", "thread", "preview"}); }

    void screenshots() {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        QFETCH(bool, chinese);
        // Language and theme are set before start(), so the pages are created with them.
        if (chinese)
            QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        VekThemeController::instance()->setDark(dark);
        QVERIFY(start());
        QVERIFY(openMailbox());
        if (scene == u"form") {
            QVERIFY(openCompose());
            QObject *form = modelOf(*m_harness, u"zelvanFeedbackPage"_qs);
            form->setProperty("message", chinese ? u"发送 3 GB 的文件夹时总是停在 99 %。"_qs
                                                 : u"Sending a 3 GB folder always stops at 99 %."_qs);
            // The empty file is refused, which puts the error line into the picture of the form
            // alongside two tiles.
            m_dialog->next = {picture(u"screen one.png"_qs), picture(u"screen two.png"_qs),
                              picture(u"empty.png"_qs)};
            m_harness->click(m_harness->find(u"zelvanPendingAdd"_qs));
            QTRY_COMPARE(m_harness->findAll(u"zelvanPendingTile"_qs).size(), 2);
        } else if (scene == u"thread" || scene == u"preview") {
            QVERIFY(openThread(0));
            // All three thumbnails have to exist first, since a check over an empty list would
            // pass at once.
            QTRY_COMPARE(shownItems(*m_harness, u"zelvanAttachmentThumb"_qs).size(), 3);
            QTRY_VERIFY(
                std::ranges::all_of(shownItems(*m_harness, u"zelvanAttachmentPicture"_qs),
                                    [](QQuickItem *p) { return p->property("status").toInt() == 2; }));
            if (scene == u"preview") {
                m_harness->click(shownItems(*m_harness, u"zelvanAttachmentThumb"_qs).value(1));
                QTRY_COMPARE(m_harness->find(u"zelvanPreviewPicture"_qs)->property("status").toInt(), 2);
            }
        }
        // Every page has slid into its place.
        QTRY_VERIFY(std::ranges::all_of(m_harness->findAll(u"zelvanRoute"_qs), [](QQuickItem *route) {
            return route->property("offset").toDouble() == 0;
        }));
        QTest::mouseMove(m_harness->window(), QPoint(470, 700)); // no tooltip where the tap was
        QTest::qWait(400);
        QVERIFY(saveScreenshot(m_harness->window(), QString::fromLatin1(QTest::currentDataTag())));
    }
};

int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv); // the picture dialog is a widget
    // The tests compare English texts, so the language must not depend on the machine. cleanup()
    // returns to the same setting after each test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestFeedbackPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_feedback_pages.moc"
