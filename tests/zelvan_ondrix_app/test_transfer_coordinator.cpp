/*
 * Runs complete devices against each other in one process over the loopback address, each with its
 * own coordinator and home folder. A test usually starts the devices, sets the receiver's rules,
 * sends something and then waits with a deadline, since sender and receiver finish independently
 * of each other. Helpers give a second view that does not rely on the coordinator: hashes of files
 * on disk, the kernel's socket tables and offers made over a raw connection. Files that a
 * coordinator should find at its start are written before start() is called.
 */
#include "tests/support/coordinator_device.h"
#include "tests/support/raw_http_connection.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_transfer/core/pairing/share_target.h"
#include "zelvan_transfer/core/protocol/json_value.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/core/security/data_protection.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"
#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrix;
using namespace transfer;
using namespace std::chrono_literals;
using namespace coordinator_device;

namespace {

// Every file below `root` by its relative path, with a hash of its content.
QMap<QString, QByteArray> treeOf(const QString &root) {
    QMap<QString, QByteArray> tree;
    // Hidden files are included so that a stray one makes two trees differ. Folders are not
    // listed, so an empty folder leaves no trace in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative paths as keys allow a comparison of trees that lie under different roots.
        tree.insert(QDir(root).relativeFilePath(path),
                    QCryptographicHash::hash(test_files::read(path), QCryptographicHash::Sha256).toHex());
    }
    return tree;
}

// The sockets through which this process can be reached, as protocol and local address, but for those in
// `except`: its listening TCP sockets and its unconnected UDP sockets. Read from the kernel's tables, so that
// every port counts (also one taken because the configured port was busy) and sockets of other programs do
// not.
QStringList reachableOwnSockets(const QStringList &except = {}) {
    QSet<QString> ownInodes;
    const QDir descriptors(u"/proc/self/fd"_qs);
    // Qt returns the link target as an absolute path, such as "/proc/self/fd/socket:[12345]", so
    // the pattern is tied to the end only. It captures 12345.
    const QRegularExpression socketLink(u"socket:\\[(\\d+)\\]$"_qs);
    // A socket's descriptor is a link to something that does not exist as a file, and QDir lists
    // such entries only with the System flag.
    for (const QString &name :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match =
            socketLink.match(QFileInfo(descriptors.filePath(name)).symLinkTarget());
        if (match.hasMatch())
            ownInodes.insert(match.captured(1));
    }
    // A listening TCP socket has the state 0A, an unconnected UDP socket 07.
    const QList<std::pair<QString, QString>> tables{
        {u"tcp"_qs, u"0A"_qs}, {u"tcp6"_qs, u"0A"_qs}, {u"udp"_qs, u"07"_qs}, {u"udp6"_qs, u"07"_qs}};
    QStringList reachable;
    for (const auto &[protocol, state] : tables) {
        const QStringList lines =
            QString::fromLatin1(test_files::read(u"/proc/net/"_qs + protocol)).split(u'\n');
        // The first line of each table holds the column titles.
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.simplified().split(u' ');
            // Field 1 is the local address, 3 the state and 9 the inode, so a usable line has at
            // least ten fields. The size check also drops the empty piece after the last line
            // break.
            if (fields.size() <= 9 || fields.at(3) != state || !ownInodes.contains(fields.at(9)))
                continue;
            const QString socket = protocol + u' ' + fields.at(1);
            // The address stays in the kernel's hexadecimal form, for example "tcp 0100007F:1F90".
            // It is compared with an earlier result of this same function, so it needs no
            // decoding.
            if (!except.contains(socket))
                reachable << socket;
        }
    }
    return reachable;
}

// Sends from `from` to `to` and waits for the end of the send; a failed send rethrows its error.
std::optional<TransferSession> sendAndWait(Device &from, Device &to, QList<TransferFileMeta> items,
                                           std::optional<QString> pin = std::nullopt) {
    const auto sending = startTask(from.coordinator->sendItemsToPeer(to.asPeer(), items, pin));
    // An empty result means that the deadline passed; a send that failed leaves through the
    // exception below.
    if (!QTest::qWaitFor([&] { return sending->done; }, 30000))
        return std::nullopt;
    // Rethrowing lets a test catch the send's own error, which the PIN test needs in order to
    // classify it.
    if (sending->error)
        std::rethrow_exception(sending->error);
    return sending->value;
}

// Offers the file "big.bin" of `size` bytes to the device listening on `port` as the device "hand-sender",
// which speaks the protocol by hand so that it can die in the middle of an upload.
std::optional<PrepareUploadResponse> offerByHand(quint16 port, qint64 size) {
    const Json info{{"alias", "hand-sender"},       {"version", "2.1"}, {"deviceType", "desktop"},
                    {"fingerprint", "hand-sender"}, {"port", 53317},    {"protocol", "https"}};
    // The file id "f" is used again when the upload address is built and when progress is looked
    // up, so all of these must agree.
    const Json file{
        {"id", "f"}, {"fileName", "big.bin"}, {"size", size}, {"fileType", "application/octet-stream"}};
    const QByteArray body = serializeJson(Json{{"info", info}, {"files", {{"f", file}}}});
    RawHttpConnection peer(port, true);
    peer.sendHead("POST", "/api/localsend/v2/prepare-upload", {"Content-Type: application/json"},
                  body.size());
    peer.send(body);
    const HttpReply reply = peer.finish();
    const auto json = parseJson(reply.body);
    // A refusal and an answer that cannot be read both give an empty result, so callers verify it
    // before they use it.
    return reply.status == 200 && json ? decodePrepareUploadResponse(*json) : std::nullopt;
}

// The answer must hold a token for file "f", because the lookup is dereferenced without a check.
QByteArray uploadTargetOf(const PrepareUploadResponse &answer) {
    return "/api/localsend/v2/upload?sessionId=" + answer.sessionId().toUtf8() +
           "&fileId=f&token=" + answer.files().find(u"f"_qs)->toUtf8();
}

} // namespace

class TestTransferCoordinator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startDescribesTheOwnDevice() {
        Device device;
        // The server speaks only HTTPS, so the device announces it whatever the setting says.
        test_files::write(device.dataDir() + u"/settings.json"_qs, "{\"enableHttps\":false}");
        // The spy is attached before the start, so it counts the signals of the start itself.
        QSignalSpy changes(device.coordinator.get(), &TransferCoordinator::changed);
        device.start();

        QVERIFY(!device.coordinator->startError());
        QCOMPARE(device.coordinator->hostName(), u"studio"_qs);
        const PeerDevice &self = *device.coordinator->selfDevice();
        QCOMPARE(self.alias(), u"studio"_qs);
        QCOMPARE(self.ip(), u"127.0.0.1"_qs);
        QCOMPARE(self.version(), u"2.1"_qs);
        QCOMPARE(self.deviceModel(), u"linux"_qs);
        QVERIFY(self.https());
        // The fingerprint others see has to be that of the TLS identity, since receivers compare
        // it with the certificate presented.
        QCOMPARE(self.fingerprint(), device.coordinator->tlsIdentity()->fingerprint());
        QVERIFY(QFileInfo(device.saveDir()).isDir());
        // The whole start is announced by a single signal, after which the own device is complete.
        QCOMPARE(changes.size(), 1);
    }

    void aFolderAndATextArriveByteIdentical() {
        Device a, b;
        a.start();
        b.start();
        b.setSettings({.autoAcceptMode = AutoAcceptMode::all});

        const QString folder = a.home() + u"/photos"_qs;
        // The three files cover different edges: 70000 bytes exceed a 64 KiB block, one lies in a
        // subfolder, and one deeper down is empty.
        test_files::write(folder + u"/a.jpg"_qs, QByteArray(70000, 'a'));
        test_files::write(folder + u"/2024/b.txt"_qs, "bee");
        test_files::write(folder + u"/2024/deep/empty.bin"_qs, QByteArray());
        waitForTask(a.coordinator->addFilesFromPaths({folder}));
        a.coordinator->addTextItem(u"hello 你好"_qs);
        // Three files from the folder and one text.
        QCOMPARE(a.coordinator->stagedItems().size(), 4);
        QSignalSpy bAttention(b.coordinator.get(), &TransferCoordinator::attentionNeeded);

        const auto sending = startTask(a.coordinator->sendStagedToPeer(b.asPeer(), std::nullopt));
        // Refers to the slot inside the shared outcome, which stays empty until the task ends; the
        // outcome must therefore outlive the reference.
        const std::optional<TransferSession> &result = sending->value;
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
        QCOMPARE(result->status(), TransferStatus::completed);
        QVERIFY(a.coordinator->stagedItems().isEmpty());

        // The sender can be done before the receiver has recorded the transfer, so the receiver's
        // history needs its own wait.
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->history().size(), 1, 10000);
        QCOMPARE(treeOf(b.saveDir() + u"/photos"_qs), treeOf(folder));
        QCOMPARE(a.coordinator->history().size(), 1);
        QCOMPARE(a.coordinator->history().first().direction(), TransferDirection::send);
        const TransferHistoryRecord &received = b.coordinator->history().first();
        QVERIFY(received.succeeded());
        QCOMPARE(received.fileCount(), 4);
        // The text counts as an item of the transfer but is not saved as a file, hence four items
        // and three paths.
        QCOMPARE(received.savedPaths().size(), 3);
        QCOMPARE(b.coordinator->receiveOutcomeSeq(), 1);
        QCOMPARE(b.coordinator->receiveOutcome()->fileCount(), 4);
        // Accepted by rule, with files first: the completion overlay tells of it, nothing asks for the
        // window.
        QCOMPARE(bAttention.size(), 0);
        // The second dismissal finds nothing to dismiss and must not signal again, so two calls
        // give one change.
        QSignalSpy bChanges(b.coordinator.get(), &TransferCoordinator::changed);
        b.coordinator->dismissReceiveOutcome();
        b.coordinator->dismissReceiveOutcome();
        QVERIFY(!b.coordinator->receiveOutcome());
        QCOMPARE(bChanges.size(), 1);
        // The sequence number counts outcomes and is not turned back by a dismissal, so a later
        // outcome is still recognisable as new.
        QCOMPARE(b.coordinator->receiveOutcomeSeq(), 1);
        b.coordinator->clearHistory();
        // The history is written in the background, so the file is polled until it holds the empty
        // list.
        QTRY_COMPARE_WITH_TIMEOUT(test_files::read(b.dataDir() + u"/history.json"_qs), QByteArray("[]"),
                                  10000);
        QVERIFY(b.coordinator->activeSessions().isEmpty());
        QVERIFY(a.coordinator->activeSessions().isEmpty());
    }

    void aTextAloneSetsTheReceivedText() {
        Device a, b;
        a.start();
        b.start();
        b.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        a.coordinator->addTextItem(u"ping"_qs);
        QSignalSpy bAttention(b.coordinator.get(), &TransferCoordinator::attentionNeeded);
        const auto result = sendAndWait(a, b, a.coordinator->stagedItems());
        QCOMPARE(result->status(), TransferStatus::completed);
        // The number is still 0 before the text arrives, so waiting for 1 also proves that it
        // arrived once.
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->receivedTextSeq(), 1, 10000);
        // The received text's dialog waits for the person, also when the text was accepted by rule.
        QCOMPARE(bAttention.size(), 1);
        QCOMPARE(*b.coordinator->lastReceivedText(), u"ping"_qs);
        QCOMPARE(*b.coordinator->history().first().textPreview(), u"ping"_qs);
        // No file was saved, so there is nothing to show in the completion overlay.
        QCOMPARE(b.coordinator->receiveOutcomeSeq(), 0);
    }

    void autoAcceptMatrix_data() {
        QTest::addColumn<AutoAcceptMode>("mode");
        QTest::addColumn<bool>("trustSender");
        QTest::addColumn<bool>("spoof");
        QTest::addColumn<bool>("asked");

        QTest::newRow("off asks even a trusted sender") << AutoAcceptMode::off << true << false << true;
        QTest::newRow("trustedOnly, verified trusted sender")
            << AutoAcceptMode::trustedOnly << true << false << false;
        QTest::newRow("trustedOnly, untrusted sender")
            << AutoAcceptMode::trustedOnly << false << false << true;
        QTest::newRow("trustedOnly, spoofed trusted fingerprint")
            << AutoAcceptMode::trustedOnly << true << true << true;
        QTest::newRow("all") << AutoAcceptMode::all << false << false << false;
    }
    void autoAcceptMatrix() {
        QFETCH(AutoAcceptMode, mode);
        QFETCH(bool, trustSender);
        QFETCH(bool, spoof);
        QFETCH(bool, asked);

        // The third device sends nothing. It is started because its fingerprint exists only after
        // a start.
        Device a, b, trusted;
        a.start();
        b.start();
        trusted.start();
        // A spoofing sender claims the fingerprint of the trusted device but presents its own certificate.
        const QString claimed = spoof ? trusted.coordinator->selfDevice()->fingerprint()
                                      : a.coordinator->selfDevice()->fingerprint();
        b.setSettings({.autoAcceptMode = mode,
                       .trustedFingerprints = trustSender ? QStringList{claimed} : QStringList{}});

        // The sender is described by hand, since a coordinator would put in its own fingerprint
        // and could not make the false claim.
        PeerDevice::Fields sender{
            .fingerprint = claimed,
            .alias = u"sender"_qs,
            .version = u"2.1"_qs,
            .deviceModel = u"linux"_qs,
            .ip = u"127.0.0.1"_qs,
            .port = a.coordinator->selfDevice()->port(),
        };
        // The certificate is always that of device a. In the spoofed row the claim names the
        // trusted device while the connection proves a, and the receiver has to notice the
        // difference.
        const QSslConfiguration ownCertificate = a.coordinator->tlsIdentity()->toSecurityContext();
        const LanTransferClient client(
            ClientCertificate{ownCertificate.localCertificate(), ownCertificate.privateKey()});
        // The text travels inside the offer as its preview, and the size 2 is the byte length of
        // "hi".
        const QList<TransferFileMeta> items{TransferFileMeta({.id = u"t"_qs,
                                                              .fileName = u"文本消息.txt"_qs,
                                                              .size = 2,
                                                              .fileType = u"text/plain"_qs,
                                                              .preview = u"hi"_qs})};
        const auto sending = startTask(client.sendFiles({.cancelToken = std::make_shared<CancelToken>(),
                                                         .files = items,
                                                         .onUpdate = {},
                                                         .pin = std::nullopt,
                                                         .self = PeerDevice(sender),
                                                         .target = b.asPeer()}));
        const std::optional<TransferSession> &result = sending->value;
        if (asked) {
            QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->pendingRequests().size(), 1, 10000);
            // Declining ends the wait at once and makes the result distinct from the "completed"
            // that an automatic acceptance would give.
            b.coordinator->respondToIncoming(b.coordinator->pendingIncoming()->id, false);
            QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
            QCOMPARE(result->status(), TransferStatus::rejected);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
            QCOMPARE(result->status(), TransferStatus::completed);
            // An empty list at the end shows that the rule decided and that no question was left
            // behind.
            QVERIFY(b.coordinator->pendingRequests().isEmpty());
        }
    }

    void theUserAnswersIncomingRequests_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("trust");
        QTest::newRow("accept") << true << false;
        QTest::newRow("accept and trust") << true << true;
        QTest::newRow("decline") << false << false;
        // Trust is tied to acceptance: a declined request must not add the sender to the trusted
        // devices, even with the flag set.
        QTest::newRow("trust without accept changes nothing") << false << true;
    }
    void theUserAnswersIncomingRequests() {
        QFETCH(bool, accept);
        QFETCH(bool, trust);
        Device a, b;
        a.start();
        b.start();
        QSignalSpy bAttention(b.coordinator.get(), &TransferCoordinator::attentionNeeded);
        // Returns while the request is still open at b, so the state in between can be examined on
        // both sides.
        const auto sending = sendUntilAsked(a, b, u"hi"_qs);
        const std::optional<TransferSession> &result = sending->value;
        QCOMPARE(b.coordinator->pendingRequests().size(), 1);
        QCOMPARE(bAttention.size(), 1);
        // The sender is listed as a peer, from the server's report of it.
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->peers().size(), 1, 10000);
        QCOMPARE(b.coordinator->peers().first().fingerprint(), a.coordinator->selfDevice()->fingerprint());
        QVERIFY(!b.coordinator->peers().first().isTrusted());
        // While the receiver decides, the send is not listed; only its cancel token is held.
        QVERIFY(a.coordinator->activeSessions().isEmpty());
        const IncomingRequest &request = *b.coordinator->pendingIncoming();
        QCOMPARE(request.request.peer().fingerprint(), a.coordinator->selfDevice()->fingerprint());

        b.coordinator->respondToIncoming(request.id, accept, trust);
        // Checked without waiting: an answered request leaves the list within the call.
        QVERIFY(b.coordinator->pendingRequests().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(result->status(), accept ? TransferStatus::completed : TransferStatus::rejected);
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->receivedTextSeq(), accept ? 1 : 0, 10000);
        // The request, then the accepted text's dialog.
        QCOMPARE(bAttention.size(), accept ? 2 : 1);
        // The staged text leaves the list only when the send succeeded, so a declined one can be
        // sent again.
        QCOMPARE(a.coordinator->stagedItems().isEmpty(), accept);
        QCOMPARE(a.coordinator->history().size(), 1);
        // A declined send is recorded too, under an id that begins with "out_".
        if (!accept)
            QVERIFY(a.coordinator->history().first().id().startsWith(u"out_"_qs));

        const bool trusted = accept && trust;
        const QString fingerprint = a.coordinator->selfDevice()->fingerprint();
        QCOMPARE(b.coordinator->settings().trustedFingerprints().contains(fingerprint), trusted);
        if (trusted) {
            // Memory changes at once but the settings file follows later, so the file is polled
            // for the fingerprint.
            QTRY_VERIFY_WITH_TIMEOUT(
                test_files::read(b.dataDir() + u"/settings.json"_qs).contains(fingerprint.toUtf8()), 10000);
            // The alias is stored with the fingerprint, so a trusted device can still be named
            // when it is not around.
            QCOMPARE(*b.coordinator->settings().trustedAliases().find(fingerprint), u"studio"_qs);
            // The next request from that device is accepted without asking.
            a.coordinator->addTextItem(u"again"_qs);
            QCOMPARE(sendAndWait(a, b, a.coordinator->stagedItems())->status(), TransferStatus::completed);
        }
    }

    void twoRequestsAreAnsweredByTheirIds() {
        Device a, b;
        a.start();
        b.start();
        QList<std::shared_ptr<TaskOutcome<TransferSession>>> sends;
        for (int i = 0; i < 2; ++i) {
            const QList<TransferFileMeta> items{TransferFileMeta({.id = u"t"_qs + QString::number(i),
                                                                  .fileName = u"文本消息.txt"_qs,
                                                                  .size = 1,
                                                                  .fileType = u"text/plain"_qs,
                                                                  .preview = QString::number(i)})};
            sends << startTask(a.coordinator->sendItemsToPeer(b.asPeer(), items, std::nullopt));
            // Waiting inside the loop fixes the order of the open requests, so position 1 below
            // belongs to the second send.
            QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->pendingRequests().size(), i + 1, 10000);
        }
        // The id is copied, because the request disappears with its answer and the id is used
        // again afterwards.
        const QString second = b.coordinator->pendingRequests().at(1).id;
        b.coordinator->respondToIncoming(second, true);
        QTRY_VERIFY_WITH_TIMEOUT(sends[1]->done, 10000);
        QCOMPARE(sends[1]->value->status(), TransferStatus::completed);
        // The first send is still waiting, which proves that the answer went by id and not to the
        // oldest request.
        QVERIFY(!sends[0]->done);
        QCOMPARE(b.coordinator->pendingRequests().size(), 1);
        // An answer for a request that is gone changes nothing.
        b.coordinator->respondToIncoming(second, true, true);
        // The repeated answer asked for trust as well, so an empty list shows that none of it was
        // applied.
        QVERIFY(b.coordinator->settings().trustedFingerprints().isEmpty());
        b.coordinator->respondToIncoming(b.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(sends[0]->done, 10000);
        QCOMPARE(sends[0]->value->status(), TransferStatus::rejected);
    }

    void anUnansweredRequestExpires() {
        // Only the receiver gets the short time limit of 300 ms, as it is the side that lets a
        // request expire.
        Device a, b(300ms);
        a.start();
        b.start();
        const auto sending = sendUntilAsked(a, b, u"hi"_qs);
        const std::optional<TransferSession> &result = sending->value;
        QCOMPARE(b.coordinator->pendingRequests().size(), 1);
        // Copied while the request is still open, since it is needed for the late answer.
        const QString id = b.coordinator->pendingIncoming()->id;
        QTRY_VERIFY_WITH_TIMEOUT(b.coordinator->pendingRequests().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        // To the sender an expired request looks the same as a declined one.
        QCOMPARE(result->status(), TransferStatus::rejected);
        // A late answer adds no trust.
        b.coordinator->respondToIncoming(id, true, true);
        QVERIFY(b.coordinator->settings().trustedFingerprints().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->history().size(), 1, 10000);
        // The expired request still leaves a record on the receiver's side, as not succeeded.
        QVERIFY(!b.coordinator->history().first().succeeded());
    }

    void thePinPath() {
        Device a, b;
        a.start();
        b.start();
        b.setSettings({.autoAcceptMode = AutoAcceptMode::all, .requirePin = true, .pin = u"4711"_qs});
        a.coordinator->addTextItem(u"hi"_qs);
        // A copy of the list, so the same items can be sent three times whatever happens to the
        // staging list meanwhile.
        const QList<TransferFileMeta> items = a.coordinator->stagedItems();

        try {
            sendAndWait(a, b, items);
            QFAIL("a send without the PIN must fail");
        } catch (...) {
            // The refusal arrives as an exception, and it has to be classified as a missing PIN so
            // that the interface can ask for one.
            QCOMPARE(classifyTransferError(std::current_exception()).kind(), TransferErrorKind::pinRequired);
        }
        // The refused send must not remain behind as a running transfer.
        QVERIFY(a.coordinator->activeSessions().isEmpty());
        QCOMPARE(sendAndWait(a, b, items, u"4711"_qs)->status(), TransferStatus::completed);
        // A PIN learnt from a pairing link is used when none is given.
        a.coordinator->peerPins().insert(b.coordinator->selfDevice()->fingerprint(), u"4711"_qs);
        // Known PINs are looked up by the receiver's fingerprint, so this send passes without
        // naming one.
        QCOMPARE(sendAndWait(a, b, items)->status(), TransferStatus::completed);
    }

    void onlyTheSentItemsLeaveTheStagingList() {
        Device a, b;
        a.start();
        b.start();
        const auto sending = sendUntilAsked(a, b, u"first"_qs);
        // Staged while the first send waits for its answer. Clearing the whole list at the end
        // would lose it.
        a.coordinator->addTextItem(u"staged meanwhile"_qs);
        b.coordinator->respondToIncoming(b.coordinator->pendingIncoming()->id, true);
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
        QCOMPARE(sending->value->status(), TransferStatus::completed);
        QCOMPARE(a.coordinator->stagedItems().size(), 1);
        QCOMPARE(*a.coordinator->stagedItems().first().preview(), u"staged meanwhile"_qs);
    }

    void aBatchWithOneDeclineKeepsTheStagedItems() {
        Device a, b, c;
        a.start();
        b.start();
        c.start();
        // Device b accepts by rule while c keeps its default and has to ask, so the batch is sure
        // to end with mixed results.
        b.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        a.coordinator->addTextItem(u"to both"_qs);
        const auto sending = startTask(a.coordinator->sendStagedToPeers({b.asPeer(), c.asPeer()}));
        QTRY_COMPARE_WITH_TIMEOUT(c.coordinator->pendingRequests().size(), 1, 10000);
        // The batch appears as one broadcast although it has two targets.
        QCOMPARE(a.coordinator->broadcasts().size(), 1);
        c.coordinator->respondToIncoming(c.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
        QCOMPARE(sending->value->status(), MultiTargetSendStatus::partialFailure);
        QVERIFY(a.coordinator->broadcasts().isEmpty());
        // One target did not receive the text, so it stays staged for another try.
        QCOMPARE(a.coordinator->stagedItems().size(), 1);
        // The history holds a record per target, one completed and one declined.
        QCOMPARE(a.coordinator->history().size(), 2);
        QVERIFY(a.coordinator->activeSessions().isEmpty());
    }

    void aTargetWaitingForItsReceiverCanBeCancelled() {
        Device a, b, c;
        a.start();
        b.start();
        c.start();
        a.coordinator->addTextItem(u"to both"_qs);
        const auto sending = startTask(a.coordinator->sendStagedToPeers({b.asPeer(), c.asPeer()}));
        // Both targets must be waiting before one is cancelled; otherwise the cancellation could
        // meet a target that has not yet been asked.
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->pendingRequests().size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(c.coordinator->pendingRequests().size(), 1, 10000);
        // The card offers Cancel with the id the batch shows for a target that has no answer yet.
        const QString key = multiTargetKeyForPeer(c.asPeer());
        // The id is copied, because the broadcast it comes from is updated by the cancellation.
        const QString shown = a.coordinator->broadcasts().first().sessionsByTarget().find(key)->sessionId();
        a.coordinator->cancelSession(shown);
        // A finished batch leaves the list, so the list is tested first. The answer then is
        // "failed", which cannot satisfy the wait for "cancelled".
        const auto statusOfC = [&] {
            return a.coordinator->broadcasts().isEmpty()
                       ? TransferStatus::failed
                       : a.coordinator->broadcasts().first().sessionsByTarget().find(key)->status();
        };
        QTRY_COMPARE_WITH_TIMEOUT(statusOfC(), TransferStatus::cancelled, 10000);
        // The batch ends only when all targets have, so b needs an answer too. Its decline must
        // not alter what is recorded for c.
        b.coordinator->respondToIncoming(b.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
        QCOMPARE(sending->value->sessionsByTarget().find(key)->status(), TransferStatus::cancelled);
    }

    void webDropTextsAndActivity() {
        Device a;
        a.start();
        QSignalSpy changes(a.coordinator.get(), &TransferCoordinator::changed);
        waitForTask(a.coordinator->startWebDrop(WebDropMode::receiveFromBrowser, std::nullopt));
        waitForTask(a.coordinator->startWebDrop(WebDropMode::receiveFromBrowser, std::nullopt));
        // A new start stops the running server first.
        QCOMPARE(changes.size(), 4);
        QVERIFY(a.coordinator->webDropServer());

        QNetworkAccessManager browser;
        // Proxy settings of the machine could send the loopback request elsewhere.
        browser.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(a.coordinator->webDropServer()->urlFor(u"127.0.0.1"_qs).toString() +
                                u"/text"_qs);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_qs);
        QNetworkReply *reply = browser.post(request, QByteArray("{\"text\":\"hello\"}"));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete reply;

        // The entry gives the length of the text in characters: "hello" has 5.
        QTRY_COMPARE_WITH_TIMEOUT(a.coordinator->webDropActivity(), QStringList{u"收到文本 · 5 字"_qs},
                                  10000);
        QCOMPARE(*a.coordinator->lastReceivedText(), u"hello"_qs);
        QCOMPARE(a.coordinator->receivedTextSeq(), 1);
        const TransferHistoryRecord &record = a.coordinator->history().first();
        QVERIFY(record.isWebDrop());
        // The prefix sets records from a browser apart from those of sends, which begin with
        // "out_".
        QVERIFY(record.id().startsWith(u"web_"_qs));
        QCOMPARE(record.peerAlias(), u"浏览器"_qs);
        QVERIFY(record.savedPaths().isEmpty());

        waitForTask(a.coordinator->stopWebDrop());
        QVERIFY(!a.coordinator->webDropServer());
    }

    void sendingBeforeTheStartFails() {
        Device a;
        try {
            // start() was never called, so the address is not expected to be used; the call has to
            // fail before it reaches the network.
            waitForTask(a.coordinator->sendItemsToPeer(
                PeerDevice({.fingerprint = u"ab"_qs, .ip = u"127.0.0.1"_qs, .port = 9}), {}, std::nullopt));
            QFAIL("the engine is not started");
        } catch (...) {
            QCOMPARE(classifyTransferError(std::current_exception()).kind(),
                     TransferErrorKind::engineNotReady);
        }
    }

    void settingsHistoryAndIdentityPersist() {
        // Declared outside the inner block so that the folder survives the first device and can be
        // opened by the second.
        QTemporaryDir home;
        QString fingerprint;
        {
            // The block ends the life of both devices, so the later one starts from the files
            // alone and shares no state in memory.
            Device a, b(60s, home.path());
            a.start();
            b.start();
            fingerprint = b.coordinator->selfDevice()->fingerprint();
            b.setSettings({.alias = u"Desk"_qs,
                           .autoAcceptMode = AutoAcceptMode::all,
                           .requirePin = true,
                           .pin = u"secret-pin"_qs});
            for (int i = 0; i < 3; ++i) {
                a.coordinator->addTextItem(u"text "_qs + QString::number(i));
                QCOMPARE(sendAndWait(a, b, a.coordinator->stagedItems(), u"secret-pin"_qs)->status(),
                         TransferStatus::completed);
                // Empties the list so that the next round sends a single text.
                a.coordinator->clearStagedItems();
            }
            // The history is written in the background. Leaving the block earlier could destroy
            // the device before the last record is on disk.
            QTRY_VERIFY_WITH_TIMEOUT(test_files::read(b.dataDir() + u"/history.json"_qs).contains("text 2"),
                                     10000);
        }
        const QByteArray settingsText = test_files::read(home.path() + u"/.zelvan-ondrix/settings.json"_qs);
        QVERIFY(settingsText.contains("\"alias\":\"Desk\""));
        // The PIN must not stand in the file as plain text, although it can be restored from it
        // below.
        QVERIFY(!settingsText.contains("secret-pin"));

        Device again(60s, home.path());
        again.start();
        // The same fingerprint means that the key pair was read back; a new one would make the
        // device a stranger to those that trust it.
        QCOMPARE(again.coordinator->selfDevice()->fingerprint(), fingerprint);
        QCOMPARE(again.coordinator->settings().pin(), u"secret-pin"_qs);
        QCOMPARE(again.coordinator->selfDevice()->alias(), u"Desk"_qs);
        QCOMPARE(again.coordinator->history().size(), 3);
        // The newest record comes first, so the last text sent leads the list.
        QCOMPARE(*again.coordinator->history().first().textPreview(), u"text 2"_qs);
    }

    void theHistoryKeepsTheNewest200() {
        Device a;
        Json list = Json::array();
        // The list is in file order, newest first, so r0 counts as the newest of the 205 and r204
        // as the oldest.
        for (int i = 0; i < 205; ++i)
            list.push_back(TransferHistoryRecord({.id = u"r"_qs + QString::number(i)}).toJson());
        test_files::write(a.dataDir() + u"/history.json"_qs, serializeJson(list));
        a.start();
        QCOMPARE(a.coordinator->history().size(), 205);
        // No cut while loading; the next record cuts the list to the newest 200.
        Device b;
        b.start();
        a.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        b.coordinator->addTextItem(u"x"_qs);
        sendAndWait(b, a, b.coordinator->stagedItems());
        QTRY_COMPARE_WITH_TIMEOUT(a.coordinator->history().size(), 200, 10000);
        QCOMPARE(a.coordinator->history().first().textPreview(), std::optional(u"x"_qs));
        // The new record and 199 old ones make 200, so r0 to r198 stay and r199 to r204 are cut.
        QCOMPARE(a.coordinator->history().last().id(), u"r198"_qs);

        // The file holds the same 200, so the next start has them in the same order.
        const auto recordsInFile = [&a] {
            // A file that cannot be parsed counts as 0 records, because a null JSON value has size
            // 0, and the wait then simply tries again.
            return int(
                parseJson(test_files::read(a.dataDir() + u"/history.json"_qs)).value_or(Json()).size());
        };
        QTRY_COMPARE_WITH_TIMEOUT(recordsInFile(), 200, 10000);
        Device again(60s, a.home());
        again.start();
        QCOMPARE(again.coordinator->history().size(), 200);
        QCOMPARE(again.coordinator->history().first().textPreview(), std::optional(u"x"_qs));
        QCOMPARE(again.coordinator->history().last().id(), u"r198"_qs);
    }

    void brokenFilesStartWithDefaults_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("history");
        QTest::newRow("broken text") << QByteArray("{\"alias\":") << QByteArray("[{");
        // Both texts are valid JSON with the kinds swapped: a list where the settings object
        // belongs, and an object where the history list belongs.
        QTest::newRow("wrong JSON kinds") << QByteArray("[1,2]") << QByteArray("{\"id\":\"x\"}");
        QTest::newRow("a value of the wrong type") << QByteArray("{\"port\":\"53317\"}") << QByteArray("7");
    }
    void brokenFilesStartWithDefaults() {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, history);
        Device a;
        test_files::write(a.dataDir() + u"/settings.json"_qs, settings);
        test_files::write(a.dataDir() + u"/history.json"_qs, history);
        a.start();
        // Unusable files must not stop the start; the device comes up with default settings and an
        // empty history.
        QVERIFY(!a.coordinator->startError());
        QCOMPARE(a.coordinator->settings().autoAcceptMode(), AutoAcceptMode::trustedOnly);
        QVERIFY(a.coordinator->history().isEmpty());
        // The unreadable settings are kept beside the file that the next write replaces.
        a.setSettings({.alias = u"new"_qs});
        // By now settings.json has been given new content, so the copy is the one place where the
        // old text remains.
        QCOMPARE(test_files::read(a.dataDir() + u"/settings.json.unreadable"_qs), settings);
    }

    void aHistoryRecordThatDoesNotConvertEndsTheLoading() {
        Device a;
        Json list = Json::array();
        list.push_back(TransferHistoryRecord({.id = u"first"_qs}).toJson());
        // An element that is not an object is skipped, so "second" is still read after it.
        list.push_back(7);
        list.push_back(TransferHistoryRecord({.id = u"second"_qs}).toJson());
        // An object whose value does not convert, here a fractional file count, ends the reading,
        // so "after" is not loaded.
        list.push_back(Json{{"fileCount", 3.5}});
        list.push_back(TransferHistoryRecord({.id = u"after"_qs}).toJson());
        test_files::write(a.dataDir() + u"/history.json"_qs, serializeJson(list));
        a.start();
        QCOMPARE(a.coordinator->history().size(), 2);
        QCOMPARE(a.coordinator->history().at(1).id(), u"second"_qs);
    }

    void aTakenPortGivesAnotherPort() {
        QTcpServer squatter;
        // No port is named, so the system picks a free one, which this server then keeps busy
        // during the test.
        QVERIFY(squatter.listen(QHostAddress::AnyIPv4));
        Device a;
        test_files::write(a.dataDir() + u"/settings.json"_qs,
                          "{\"port\":" + QByteArray::number(squatter.serverPort()) + "}");
        a.start();
        QVERIFY(!a.coordinator->startError());
        // The setting keeps the configured port while the device uses another, so the next start
        // can try the configured one again.
        QCOMPARE(a.coordinator->settings().port(), int(squatter.serverPort()));
        QVERIFY(a.coordinator->selfDevice()->port() != int(squatter.serverPort()));
        QVERIFY(a.coordinator->selfDevice()->port() > 0);

        // The announced port is the one that answers.
        Device b;
        b.start();
        b.coordinator->addTextItem(u"hi"_qs);
        a.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        // Device b sends to the announced port, so a completed transfer proves that the server
        // really listens there.
        QCOMPARE(sendAndWait(b, a, b.coordinator->stagedItems())->status(), TransferStatus::completed);
    }

    void stagingRespectsTheLimitAndNames() {
        Device a;
        QTemporaryDir files;
        // 498 texts leave room for two more items below the limit of 500. Staging works without a
        // start.
        for (int i = 0; i < 498; ++i)
            a.coordinator->addTextItem(u"t"_qs);
        QCOMPARE(a.coordinator->stagedItems().size(), 498);
        for (int i = 0; i < 5; ++i)
            test_files::write(files.path() + u"/photos/2024/"_qs + QString::number(i) + u".jpg"_qs, "x");
        test_files::write(files.path() + u"/loose.txt"_qs, "y");
        QFile::link(files.path() + u"/loose.txt"_qs, files.path() + u"/photos/link.txt"_qs);
        QSignalSpy changes(a.coordinator.get(), &TransferCoordinator::changed);
        waitForTask(a.coordinator->addFilesFromPaths(
            {files.path() + u"/photos"_qs, files.path() + u"/loose.txt"_qs}));
        // A whole group of files gives one signal and not one per file.
        QCOMPARE(changes.size(), 1);
        // Of the five pictures and loose.txt only two fit. The folder comes first and uses up the
        // room.
        QCOMPARE(a.coordinator->stagedItems().size(), 500);
        // Index 498 is the first item after the texts. Which of the pictures it is depends on the
        // folder's order, so only the beginning of the name is checked.
        const TransferFileMeta &staged = a.coordinator->stagedItems().at(498);
        QVERIFY(staged.fileName().startsWith(u"photos/2024/"_qs));
        QCOMPARE(staged.fileType(), u"image/jpeg"_qs);
        QCOMPARE(staged.size(), 1);

        a.coordinator->clearStagedItems();
        waitForTask(a.coordinator->addFilesFromPaths({files.path() + u"/photos"_qs, u"/nonexistent"_qs}));
        QCOMPARE(a.coordinator->stagedItems().size(), 5); // the link is not staged
        a.coordinator->addTextItem(u"中"_qs);
        // The size counts UTF-8 bytes, and this one character takes three.
        QCOMPARE(a.coordinator->stagedItems().last().size(), 3);
        changes.clear();
        a.coordinator->addTextItem(QString());
        // An empty text is not staged, so no signal may be sent for it.
        QCOMPARE(changes.size(), 0);
    }

    void shutdownRunsOnceAndStopsListening() {
        if (!QFile::exists(u"/proc/net/tcp"_qs))
            QSKIP("the kernel's socket tables are not readable here");
        Device a;
        // Taken before the start, so sockets that the process already had are not counted as the
        // device's.
        const QStringList before = reachableOwnSockets();
        a.start();
        waitForTask(a.coordinator->startWebDrop(WebDropMode::sendToBrowser, std::nullopt));
        // The server, discovery and Web Drop.
        QCOMPARE(reachableOwnSockets(before).size(), 3);
        waitForTask(a.coordinator->shutdown());
        // The second call has to complete as well, without waiting forever for something the first
        // has already ended.
        waitForTask(a.coordinator->shutdown());
        QCOMPARE(reachableOwnSockets(before), QStringList());
    }

    void quitDuringStartLeavesNothingListening() {
        if (!QFile::exists(u"/proc/net/tcp"_qs))
            QSKIP("the kernel's socket tables are not readable here");
        Device a;
        const QStringList before = reachableOwnSockets();
        // The task is kept and not awaited here, so the quit can overtake the start.
        auto starting = a.coordinator->start();
        // The first start waits for its key pair; the quit comes meanwhile.
        waitForTask(a.coordinator->shutdown());
        // The overtaken start must still come to an end, and it must not open its sockets after
        // the shutdown.
        waitForTask(starting);
        QCOMPARE(reachableOwnSockets(before), QStringList());
        QVERIFY(!a.coordinator->selfDevice());
        // Quitting early is not an error of the start, so neither an own device nor an error is
        // reported.
        QVERIFY(!a.coordinator->startError());

        // The same look sees a device that did start: its server and its discovery.
        Device running;
        running.start();
        QCOMPARE(reachableOwnSockets(before).size(), 2);
    }

    void destroyingTheCoordinatorDuringStartIsSafe() {
        Device a;
        auto starting = a.coordinator->start();
        // The first start waits for its key pair; the coordinator is gone before it comes.
        a.coordinator.reset();
        // The coroutine resumes after its coordinator is gone, so it has to notice that and end
        // without touching any member.
        waitForTask(starting);
    }

    void probingAnAddressAddsThePeer() {
        Device a, b;
        a.start();
        b.start();
        const PeerDevice target = a.asPeer();
        const QString address = u"127.0.0.1:"_qs + QString::number(target.port());
        // The probe returns the device that answered and adds it to the list, so the typed address
        // needs no discovery.
        const std::optional<PeerDevice> found = waitForTask(b.coordinator->probeAndAddPeer(address));
        QVERIFY(found);
        QCOMPARE(found->fingerprint(), target.fingerprint());
        QCOMPARE(b.coordinator->peers().size(), 1);

        // A pairing link names the device it was made for; another device at that address is not it.
        const PeerDevice impostor = PeerDevice({.fingerprint = QString(64, u'0'),
                                                .alias = u"x"_qs,
                                                .ip = target.ip(),
                                                .port = target.port(),
                                                .https = true});
        QVERIFY(!waitForTask(b.coordinator->probeAndAddPeer(encodePairUri(impostor, std::nullopt))));
        QVERIFY(waitForTask(b.coordinator->probeAndAddPeer(encodePairUri(target, std::nullopt))));
        // The same device was found twice but is listed once.
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->peers().size(), 1, 10000);
        QVERIFY(!waitForTask(b.coordinator->probeAndAddPeer(u"no address at all"_qs)));

        // Trusting a listed peer writes the settings and marks it; a second toggle takes both back.
        waitForTask(b.coordinator->toggleTrustPeer(*found));
        // The entry already in the list has to change its mark; trusting a peer does not need
        // another probe.
        QVERIFY(b.coordinator->peers().first().isTrusted());
        QCOMPARE(*b.coordinator->settings().trustedAliases().find(target.fingerprint()), target.alias());
        QVERIFY(test_files::read(b.dataDir() + u"/settings.json"_qs).contains(target.fingerprint().toUtf8()));
        waitForTask(b.coordinator->toggleTrustPeer(*found));
        QVERIFY(!b.coordinator->peers().first().isTrusted());
        QVERIFY(b.coordinator->settings().trustedFingerprints().isEmpty());
        // The alias goes together with the fingerprint, so no name remains for a device that is no
        // longer trusted.
        QVERIFY(b.coordinator->settings().trustedAliases().isEmpty());
    }

    void cancellingASendByItsSessionId() {
        Device a, b;
        a.start();
        b.start();
        b.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        const QString big = a.home() + u"/big.bin"_qs;
        // 9 MiB, large enough that the send cannot be over before the cancellation takes effect.
        test_files::write(big, QByteArray(9 * 1024 * 1024, 'b'));
        waitForTask(a.coordinator->addFilesFromPaths({big}));
        // Cancelled as soon as the receiver's answer lists the send, before any upload starts.
        TransferCoordinator &sender = *a.coordinator;
        // The session id is known only once the receiver has answered, so the cancellation is
        // issued from the progress callback and not before the send.
        const auto cancelOnceListed = [&sender](const TransferSession &session) {
            if (session.status() == TransferStatus::transferring)
                sender.cancelSession(session.sessionId());
        };
        const auto sending = startTask(a.coordinator->sendItemsToPeer(
            b.asPeer(), a.coordinator->stagedItems(), std::nullopt, {.onProgress = cancelOnceListed}));
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 30000);
        QCOMPARE(sending->value->status(), TransferStatus::cancelled);
        // A cancelled send keeps its item staged, as a declined one does.
        QCOMPARE(a.coordinator->stagedItems().size(), 1);
        // The receiver has to learn of the cancellation as well: it records the transfer as not
        // succeeded and drops its card.
        QTRY_COMPARE_WITH_TIMEOUT(b.coordinator->history().size(), 1, 10000);
        QVERIFY(!b.coordinator->history().first().succeeded());
        QVERIFY(b.coordinator->activeSessions().isEmpty());
    }

    // A sender dies half-way through a file and sends it again: the second offer resumes from the bytes on
    // disk. The receiver shows one card, the retry's, from then on; the first attempt's Cancel, pressed as
    // its card goes, cannot touch the retry; the file arrives whole.
    void aSenderKilledMidFileLeavesOneCardAndTheRetryArrivesWhole() {
        Device b;
        b.start();
        b.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        const quint16 port = quint16(b.asPeer().port());
        QByteArray content(4 * 1024 * 1024, Qt::Uninitialized);
        // The bytes vary with their position, starting with 0, 247, 238, so a resume at a wrong
        // offset would spoil the comparison at the end. A file of equal bytes would hide it.
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((i * 7919) >> 5);
        const TransferCoordinator &receiver = *b.coordinator;
        // The pointer leads into the receiver's list and is used at once, before the event loop
        // can change that list.
        const auto cardOf = [&receiver](const PrepareUploadResponse &answer) -> const TransferSession * {
            for (const TransferSession &session : receiver.activeSessions())
                if (session.sessionId() == answer.sessionId())
                    return &session;
            return nullptr;
        };
        // A missing card reads as cancelled, a state this test never waits for, so it cannot pass
        // for a real one.
        const auto itemState = [&](const PrepareUploadResponse &answer) {
            const TransferSession *card = cardOf(answer);
            return card ? card->progressByFile().find(u"f"_qs)->state() : FileTransferState::cancelled;
        };

        const auto first = offerByHand(port, content.size());
        QVERIFY(first);
        {
            // The upload stops after 2 of its 4 MiB. Leaving the block destroys the connection,
            // which is how the sender dies.
            const auto killed = startUpload(port, uploadTargetOf(*first), content, 0, content.size() / 2);
            // Waits inside the block so that the receiver has begun to take in bytes before the
            // connection goes.
            QTRY_COMPARE_WITH_TIMEOUT(itemState(*first), FileTransferState::transferring, 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(itemState(*first), FileTransferState::failed, 10000);
        // The failed attempt keeps its card for now; it is the next offer that replaces it.
        QCOMPARE(receiver.activeSessions().size(), 1);

        const auto retry = offerByHand(port, content.size());
        QVERIFY(retry);
        const qint64 *held = retry->resumeOffsets().find(u"f"_qs);
        // How much reached the disk before the break varies, so the offset is only required to be
        // above zero and is then used as given.
        QVERIFY(held && *held > 0);
        // One card, the retry's; the first attempt is in the history as not completed.
        QCOMPARE(receiver.activeSessions().size(), 1);
        QVERIFY(cardOf(*retry));
        QCOMPARE(receiver.history().size(), 1);
        QVERIFY(!receiver.history().first().succeeded());

        // Sends 64 KiB from the offset on and leaves the upload open, so the old card's
        // cancellation falls in the middle of the retry.
        const auto resuming = startUpload(port, uploadTargetOf(*retry), content, *held, 64 * 1024);
        QTRY_COMPARE_WITH_TIMEOUT(itemState(*retry), FileTransferState::transferring, 10000);
        // Uses the id of the first attempt, which is over. The retry is for the same file but must
        // not be affected.
        b.coordinator->cancelSession(first->sessionId());
        // Continues right behind the 64 KiB already sent, so the receiver gets the remaining bytes
        // without a gap or an overlap.
        resuming->write(content.mid(*held + 64 * 1024));
        QCOMPARE(resuming->finish().status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(receiver.activeSessions().isEmpty(), 10000);
        QCOMPARE(test_files::read(b.saveDir() + u"/big.bin"_qs), content);
        // One record for each attempt, the newest first: the completed retry, then the broken one.
        QCOMPARE(receiver.history().size(), 2);
        QVERIFY(receiver.history().first().succeeded());
        // Hidden files are listed too, so a partial file left from the first attempt would be
        // noticed.
        QCOMPARE(QDir(b.saveDir()).entryList(QDir::Files | QDir::Hidden), QStringList{u"big.bin"_qs});
    }

    void disposeStopsNotifying() {
        Device a;
        a.start();
        QSignalSpy changes(a.coordinator.get(), &TransferCoordinator::changed);
        a.coordinator->dispose();
        a.coordinator->addTextItem(u"late"_qs);
        // Lets the event loop run, so a signal that was merely delayed would still be counted.
        QTest::qWait(50);
        QCOMPARE(changes.size(), 0);
        // Disposing also counts as a shutdown, so a coordinator in this state is not started again
        // by mistake.
        QVERIFY(a.coordinator->isShutdown());
    }
};

QTEST_GUILESS_MAIN(TestTransferCoordinator)
#include "test_transfer_coordinator.moc"
