/*
 * Drives a real LanDiscoveryService over loopback multicast, with UdpPeer sockets as the other
 * devices and FakePeer servers taking the HTTP calls. initTestCase has to run first: it enters the
 * private namespace and picks the UDP port that services and peers share. The services built by
 * service() read a clock made of m_now and m_step, so tests decide how much time passes between
 * datagrams. Results are awaited through the event loop as table signals, UDP replies or recorded
 * HTTP requests.
 */
#include "private_network.h"
#include "tests/support/fake_peer.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace transfer;

namespace {

const QHostAddress kGroup(u"224.0.0.167"_qs);
const QByteArray kRegister = "/api/localsend/v2/register";
const QByteArray kInfo = "/api/localsend/v2/info";
const QByteArray kPrepare = "/api/localsend/v2/prepare-upload";

// Finds the interface by its flag, not by its name. The service and the test's own listener both
// use it, so they join the group on the same interface.
QNetworkInterface loopback() {
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return interface;
    qFatal("no loopback interface");
}

PeerDevice device(const QString &fingerprint, const QString &alias, int port, bool https = false) {
    return PeerDevice({.fingerprint = fingerprint,
                       .alias = alias,
                       .version = u"2.1"_qs,
                       .deviceModel = u"linux"_qs,
                       .ip = u"127.0.0.1"_qs,
                       .port = port,
                       .https = https,
                       .download = true});
}

// A UDP socket of a pretend peer on 127.0.0.1, on a port of its own.
class UdpPeer {
public:
    UdpPeer() {
        if (!m_socket.bind(QHostAddress::LocalHost, 0))
            qFatal("cannot bind");
    }
    quint16 port() const { return m_socket.localPort(); }
    void send(const Json &message, quint16 to) { m_socket.writeDatagram(serializeJson(message), kGroup, to); }
    // Drains the waiting datagrams into m_received and returns everything gathered so far, so a
    // QTRY macro can call it again and again without losing earlier replies. The replies must be
    // JSON, since the parse result is dereferenced directly.
    QList<Json> received() {
        while (m_socket.hasPendingDatagrams())
            m_received << *parseJson(m_socket.receiveDatagram().data());
        return m_received;
    }

private:
    QUdpSocket m_socket;
    QList<Json> m_received;
};

} // namespace

class TestLanDiscoveryService : public QObject {
    Q_OBJECT

    qint64 m_now = 0;
    // Added to the clock at every reading; a second per reading lets every datagram be answered.
    qint64 m_step = 0;
    // Chosen once in initTestCase; the service listens on it and peers send to it.
    quint16 m_port = 0;

    // Builds a service that sees loopback as its one multicast interface and has no broadcast
    // addresses. The default prune interval of an hour keeps pruning out of tests that do not ask
    // for it. The clock captures this test object, so the service must not outlive it.
    std::unique_ptr<LanDiscoveryService>
    service(std::chrono::milliseconds pruneInterval = std::chrono::hours(1)) {
        DiscoveryEnvironment environment;
        environment.multicastInterfaces = [] { return QList<QNetworkInterface>{loopback()}; };
        environment.broadcastAddresses = [] { return QList<QHostAddress>{}; };
        // The step is added before the value is returned: with m_step at 1000 the readings are
        // 1000, 2000 and so on, and with 0 time stands still until a test moves m_now.
        environment.monotonicMs = [this] { return m_now += m_step; };
        environment.pruneInterval = pruneInterval;
        return std::make_unique<LanDiscoveryService>(m_port, environment);
    }

    // Reads the table from the newest signal, so the spy must hold at least one emission.
    static QList<PeerDevice> lastPeers(const QSignalSpy &spy) {
        return spy.constLast().constFirst().value<QList<PeerDevice>>();
    }

private Q_SLOTS:
    void initTestCase() {
        // Comes before the sockets are opened, since one opened earlier would stay in the old
        // namespace. A skip raised here skips the whole test class.
        const QString error = enterPrivateNetwork();
        if (!error.isEmpty())
            QSKIP(qPrintable(u"no private network namespace: "_qs + error));
        // The spies store the signal's argument in a QVariant, which needs this list type to be
        // known.
        qRegisterMetaType<QList<PeerDevice>>();
        // Asks the kernel for a free port and gives it back when the probe goes out of scope, so
        // that the services can bind it afterwards.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0));
        m_port = probe.localPort();
    }

    void init() {
        m_now = 0;
        m_step = 0;
    }

    void announcesItselfWithKeysInOrder() {
        // Listens on the service's own port, so the address has to be shared. It joins the group
        // before the service starts; otherwise the first announcement could be missed.
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, m_port,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QVERIFY(listener.joinMulticastGroup(kGroup, loopback()));
        auto discovery = service();
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000, true));
        QTRY_VERIFY(listener.hasPendingDatagrams());
        const QByteArray text = listener.receiveDatagram().data();
        // Compares raw bytes, not parsed JSON, because parsing would hide a change in the order of
        // the keys.
        QCOMPARE(
            text,
            QByteArray(
                R"({"alias":"Me","version":"2.1","deviceModel":"linux","deviceType":"desktop",)"
                R"("fingerprint":"self","port":4000,"protocol":"https","download":true,"announce":true})"));
    }

    void answersOnlyAnnouncementsThatAskForIt_data() {
        QTest::addColumn<QByteArray>("announce"); // JSON text of the member, empty when absent
        QTest::addColumn<bool>("answered");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("text") << QByteArray(R"("true")") << false;
    }
    void answersOnlyAnnouncementsThatAskForIt() {
        QFETCH(QByteArray, announce);
        QFETCH(bool, answered);
        m_step = 1000;
        FakePeer http(QString{});
        http.answer("POST", kRegister, 200);
        auto discovery = service();
        QSignalSpy tables(discovery.get(), &LanDiscoveryService::peersChanged);
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000));

        UdpPeer peer;
        // The announce member is removed and then set again from raw JSON text, so one message can
        // carry true, false, a string or no such member.
        Json message = encodeAnnouncement(device(u"other"_qs, u"Other"_qs, http.port()), false);
        message.erase("announce");
        if (!announce.isEmpty())
            message["announce"] = *parseJson(announce);
        peer.send(message, m_port);
        // A second device that does ask for answers: once it is answered, the first was handled too.
        UdpPeer marker;
        marker.send(encodeAnnouncement(device(u"marker"_qs, u"Marker"_qs, http.port()), true), m_port);
        QTRY_COMPARE(marker.received().size(), 1);
        // The marker accounts for one register call and an answered first device for the other,
        // hence 2 or 1.
        QTRY_COMPARE(http.count(kRegister), answered ? 2 : 1);

        QCOMPARE(peer.received().size(), answered ? 1 : 0);
        if (answered) {
            const Json reply = peer.received().constFirst();
            QCOMPARE(reply.at("fingerprint").get<std::string>(), std::string("self"));
            // The reply must not ask for an answer itself, or two devices could go on answering
            // each other.
            QVERIFY(reply.at("announce") == Json(false));
        }
        // Both devices enter the table whether or not they were answered. Marker comes first
        // although it was sent second, which fits an order by alias.
        QTRY_COMPARE(tables.size(), 2);
        QCOMPARE(lastPeers(tables).size(), 2);
        QCOMPARE(lastPeers(tables).constFirst().alias(), u"Marker"_qs);
        QCOMPARE(lastPeers(tables).constLast().ip(), u"127.0.0.1"_qs);
        const Json registered = *parseJson(http.all(kRegister).constFirst().body);
        QVERIFY(registered.at("announce") == Json(false));
    }

    void ownAnnouncementAndRepeatsWithinASecondGetNoAnswer() {
        FakePeer http(QString{});
        http.answer("POST", kRegister, 200);
        auto discovery = service();
        QSignalSpy tables(discovery.get(), &LanDiscoveryService::peersChanged);
        const PeerDevice me = device(u"self"_qs, u"Me"_qs, http.port());
        discovery->start(me);

        UdpPeer peer;
        // Carries the service's own fingerprint. It must bring neither a reply nor a table entry,
        // so the counts below come from the other device alone.
        peer.send(encodeAnnouncement(me, true), m_port);
        const Json other = encodeAnnouncement(device(u"other"_qs, u"Other"_qs, http.port()), true);
        peer.send(other, m_port);
        peer.send(other, m_port);
        // The clock stands still, so the two copies arrive at the same time. Each still emits a
        // table change, and waiting for the second shows that both were handled before the single
        // reply is counted.
        QTRY_COMPARE(tables.size(), 2);
        QCOMPARE(peer.received().size(), 1);
        // Exactly one second later is enough for another answer, both by UDP and as a register
        // call.
        m_now += 1000;
        peer.send(other, m_port);
        QTRY_COMPARE(peer.received().size(), 2);
        QTRY_COMPARE(http.count(kRegister), 2);
        QCOMPARE(discovery->currentPeers().size(), 1);
        QCOMPARE(discovery->currentPeers().constFirst().fingerprint(), u"other"_qs);
    }

    void silentDevicesArePrunedButManualOnesStay() {
        // The prune timer runs in real time every 10 ms, while the age of a device is measured on
        // the test's clock.
        auto discovery = service(std::chrono::milliseconds(10));
        QSignalSpy tables(discovery.get(), &LanDiscoveryService::peersChanged);
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000));
        discovery->registerPeerFromHttp(device(u"heard"_qs, u"Heard"_qs, 1));
        discovery->registerPeerFromHttp(device(u"typed"_qs, u"Typed"_qs, 2).copyWith({.isManual = true}));
        QTRY_COMPARE(tables.size(), 2);
        // Both devices were registered at time 0. At an age of 45000 ms they stay; one millisecond
        // more and the silent one goes.
        m_now = 45'000;
        // A signal that must not come cannot be awaited, so this gives the 10 ms timer time for
        // several rounds.
        QTest::qWait(50);
        QCOMPARE(tables.size(), 2);
        m_now = 45'001;
        QTRY_COMPARE(tables.size(), 3);
        QCOMPARE(lastPeers(tables).size(), 1);
        QCOMPARE(lastPeers(tables).constFirst().fingerprint(), u"typed"_qs);
        QVERIFY(lastPeers(tables).constFirst().isManual());
    }

    void aDeviceKnownOverHttpsStaysOnHttps() {
        auto discovery = service();
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000));
        discovery->registerPeerFromHttp(device(u"other"_qs, u"Other"_qs, 5000, true));
        // Same fingerprint, but plain HTTP on port 6000: the entry must keep HTTPS and port 5000.
        discovery->registerPeerFromHttp(device(u"other"_qs, u"Spoofed"_qs, 6000, false));
        QCOMPARE(discovery->currentPeers().size(), 1);
        QVERIFY(discovery->currentPeers().constFirst().https());
        QCOMPARE(discovery->currentPeers().constFirst().port(), 5000);
    }

    // An announcement claiming the fingerprint of a device heard over HTTPS, but plain HTTP at another port,
    // moves nothing: neither the register call nor a send with its PIN ever goes to plain HTTP.
    void aDeviceHeardOverHttpsHearsNothingOverPlainHttp() {
        // Keeps the second announcement from being dropped as a repeat within a second, which
        // would make the test pass without trying the downgrade.
        m_step = 1000;
        FakePeer secure(u"peer_a"_qs);
        FakePeer plain(QString{});
        for (FakePeer *receiver : {&secure, &plain}) {
            receiver->answer("POST", kRegister, 200);
            receiver->answer("POST", kPrepare, 204);
        }
        auto discovery = service();
        const PeerDevice me = device(u"self"_qs, u"Me"_qs, 4000);
        discovery->start(me);
        UdpPeer peer;
        peer.send(encodeAnnouncement(device(secure.fingerprint(), u"Other"_qs, secure.port(), true), true),
                  m_port);
        QTRY_COMPARE(secure.count(kRegister), 1);
        peer.send(encodeAnnouncement(device(secure.fingerprint(), u"Other"_qs, plain.port(), false), true),
                  m_port);
        // Waits on the sum, so the wait ends whichever server gets the second call; the checks
        // below then show that it was the secure one.
        QTRY_COMPARE(secure.count(kRegister) + plain.count(kRegister), 2);

        const LanTransferClient client;
        // Sends to the entry the table holds after both announcements. The item is a text and
        // prepare answers 204, so the session completes without an upload.
        const TransferSession sent =
            waitForTask(client.sendFiles({.cancelToken = std::make_shared<CancelToken>(),
                                          .files = {TransferFileMeta({.id = u"t"_qs,
                                                                      .fileName = u"t.txt"_qs,
                                                                      .size = 1,
                                                                      .fileType = u"text/plain"_qs,
                                                                      .preview = u"x"_qs})},
                                          .onUpdate = {},
                                          .pin = u"4821"_qs,
                                          .self = me,
                                          .target = discovery->currentPeers().constFirst()}));
        QCOMPARE(sent.status(), TransferStatus::completed);
        QCOMPARE(plain.seen.size(), 0);
        QCOMPARE(secure.count(kRegister), 2);
        QCOMPARE(secure.all(kPrepare).constFirst().queryValue(u"pin"_qs), u"4821"_qs);
    }

    void probeAcceptsOnlyAnswersThatMatchTheirCertificate_data() {
        QTest::addColumn<QString>(
            "claimed"); // the fingerprint the info answer claims; "cert" for the real one
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // replaces the answer when not empty
        QTest::addColumn<bool>("found");
        QTest::newRow("matching certificate") << u"cert"_qs << 200 << QByteArray() << true;
        QTest::newRow("claims another certificate") << u"feed"_qs << 200 << QByteArray() << false;
        // The body of this row would be accepted with a 200, so the status alone must cause the
        // refusal.
        QTest::newRow("404") << u"cert"_qs << 404 << QByteArray() << false;
        QTest::newRow("not JSON") << u"cert"_qs << 200 << QByteArray("<html>") << false;
        // A true answer, but longer than any device description needs to be.
        QTest::newRow("over 64 KiB")
            << u"cert"_qs << 200
            << serializeJson(encodeAnnouncement(
                   device(FakePeer::fingerprintOf(u"peer_a"_qs), QString(64 * 1024, u'x'), 1), false))
            << false;
    }
    void probeAcceptsOnlyAnswersThatMatchTheirCertificate() {
        QFETCH(QString, claimed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        FakePeer https;
        const QString fingerprint = claimed == u"cert"_qs ? https.fingerprint() : claimed;
        // The answer claims port 1 on purpose: the device found must carry the port that was
        // probed, not the one it reports.
        https.answer("GET", kInfo, status,
                     body.isEmpty()
                         ? serializeJson(encodeAnnouncement(device(fingerprint, u"Typed"_qs, 1), false))
                         : body);
        https.answer("POST", kRegister, 200);
        auto discovery = service();
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000));

        const std::optional<PeerDevice> result =
            waitForTask(discovery->probeAddress(u"127.0.0.1"_qs, https.port(), true));
        QCOMPARE(result.has_value(), found);
        // A refused answer must leave nothing in the table, not just return an empty result.
        QCOMPARE(discovery->currentPeers().size(), found ? 1 : 0);
        if (!found)
            return;
        QVERIFY(result->isManual());
        QVERIFY(result->https());
        QCOMPARE(result->port(), int(https.port()));
        // A device that was found is then told about this one through a register call, which may
        // come after the probe has returned.
        QTRY_COMPARE(https.count(kRegister), 1);
    }

    void theTableHoldsAtMost256Devices() {
        auto discovery = service();
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000));
        // The bound is inclusive, so one device more than the table may hold is registered.
        for (int index = 0; index <= LanDiscoveryService::kMaxPeers; ++index)
            discovery->registerPeerFromHttp(device(u"fp"_qs + QString::number(index), u"A"_qs, 1));
        QCOMPARE(discovery->currentPeers().size(), LanDiscoveryService::kMaxPeers);
        // A device already known is still updated.
        discovery->registerPeerFromHttp(device(u"fp0"_qs, u"Renamed"_qs, 1));
        // The entry is last because Renamed sorts after the alias A that the others share.
        QCOMPARE(discovery->currentPeers().constLast().alias(), u"Renamed"_qs);
        QCOMPARE(discovery->currentPeers().size(), LanDiscoveryService::kMaxPeers);
    }

    void stopThenStartKeepsTheTable() {
        auto discovery = service();
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000));
        discovery->registerPeerFromHttp(device(u"other"_qs, u"Other"_qs, 1));
        // Stopping ends the run but keeps the devices, so a restart lists them without hearing
        // from them again.
        discovery->stop();
        QVERIFY(!discovery->isRunning());
        discovery->start(device(u"self"_qs, u"Me"_qs, 4000));
        QVERIFY(discovery->isRunning());
        QCOMPARE(discovery->currentPeers().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLanDiscoveryService)
#include "test_lan_discovery_service.moc"
