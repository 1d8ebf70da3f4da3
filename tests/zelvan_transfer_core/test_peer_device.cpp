#include "zelvan_transfer/core/models/own_device.h"
#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"

#include <QTest>

using transfer::DeviceCapabilities;
using transfer::DeviceType;
using transfer::Json;
using transfer::PeerDevice;

namespace {

PeerDevice sampleDevice() {
    return PeerDevice({
        .fingerprint = u"abc123"_qs,
        .alias = u"Desk"_qs,
        .version = u"2.1"_qs,
        .deviceModel = u"linux"_qs,
        .deviceType = DeviceType::server,
        .ip = u"192.168.1.20"_qs,
        .port = 53317,
        .https = false,
        .download = true,
        .lastSeen = QDateTime::fromMSecsSinceEpoch(1000),
        .capabilities = DeviceCapabilities({.resume = true}),
    });
}

} // namespace

class TestPeerDevice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deviceTypeFromWire_data() {
        QTest::addColumn<QByteArray>("document"); // {"t": ...} or {} for absent
        QTest::addColumn<QString>("expected");    // member name, or "fails"
        QTest::newRow("mixed case") << QByteArray(R"({"t":"Mobile"})") << u"mobile"_qs;
        QTest::newRow("capitals") << QByteArray(R"({"t":"SERVER"})") << u"server"_qs;
        QTest::newRow("web") << QByteArray(R"({"t":"web"})") << u"web"_qs;
        QTest::newRow("headless") << QByteArray(R"({"t":"headless"})") << u"headless"_qs;
        QTest::newRow("unknown name") << QByteArray(R"({"t":"phone"})") << u"desktop"_qs;
        QTest::newRow("empty") << QByteArray(R"({"t":""})") << u"desktop"_qs;
        QTest::newRow("absent") << QByteArray("{}") << u"desktop"_qs;
        QTest::newRow("null") << QByteArray(R"({"t":null})") << u"desktop"_qs;
        QTest::newRow("number") << QByteArray(R"({"t":1})") << u"fails"_qs;
        QTest::newRow("boolean") << QByteArray(R"({"t":true})") << u"fails"_qs;
    }
    void deviceTypeFromWire() {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);
        const Json object = *transfer::parseJson(document);
        try {
            QCOMPARE(transfer::enumName(transfer::deviceTypeFromWire(transfer::presentValue(object, "t"))),
                     expected);
        } catch (const transfer::JsonDecodeError &) {
            QCOMPARE(u"fails"_qs, expected);
        }
    }

    void capabilitiesFromJson_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected"); // toJson text, "absent" or "fails"
        QTest::newRow("empty object")
            << QByteArray("{}")
            << QByteArray(R"({"resume":false,"webDrop":false,"clipboard":false,"folders":true,)"
                          R"("protocolVersion":"1.0","appName":"ZelVan Transfer"})");
        QTest::newRow("lenient flags")
            << QByteArray(
                   R"({"resume":"true","webDrop":1,"clipboard":true,"folders":"no","protocolVersion":null})")
            << QByteArray(R"({"resume":false,"webDrop":false,"clipboard":true,"folders":true,)"
                          R"("protocolVersion":"1.0","appName":"ZelVan Transfer"})");
        QTest::newRow("all given")
            << QByteArray(R"({"appName":"X","folders":false,"resume":true,"protocolVersion":"1.1"})")
            << QByteArray(R"({"resume":true,"webDrop":false,"clipboard":false,"folders":false,)"
                          R"("protocolVersion":"1.1","appName":"X"})");
        QTest::newRow("text") << QByteArray(R"("caps")") << QByteArray("absent");
        QTest::newRow("list") << QByteArray("[]") << QByteArray("absent");
        QTest::newRow("numeric appName") << QByteArray(R"({"appName":5})") << QByteArray("fails");
        QTest::newRow("numeric protocolVersion")
            << QByteArray(R"({"protocolVersion":1.0})") << QByteArray("fails");
    }
    void capabilitiesFromJson() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QByteArray outcome;
        try {
            const auto capabilities = DeviceCapabilities::fromJson(*transfer::parseJson(input));
            outcome = capabilities ? transfer::serializeJson(capabilities->toJson()) : QByteArray("absent");
        } catch (const transfer::JsonDecodeError &) {
            outcome = "fails";
        }
        QCOMPARE(outcome, expected);
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const PeerDevice device = sampleDevice();
        const QDateTime later = QDateTime::fromMSecsSinceEpoch(5000);
        const PeerDevice moved = device.copyWith({.alias = u"Den"_qs,
                                                  .ip = u"10.0.0.2"_qs,
                                                  .port = 1,
                                                  .https = true,
                                                  .lastSeen = later,
                                                  .isTrusted = true});
        QCOMPARE(moved.alias(), u"Den"_qs);
        QCOMPARE(moved.ip(), u"10.0.0.2"_qs);
        QCOMPARE(moved.port(), 1);
        QVERIFY(moved.https());
        QCOMPARE(moved.lastSeen(), later);
        QVERIFY(moved.isTrusted());
        QVERIFY(!moved.isManual());
        QCOMPARE(moved.fingerprint(), u"abc123"_qs);
        QCOMPARE(moved.version(), u"2.1"_qs);
        QCOMPARE(moved.deviceModel(), u"linux"_qs);
        QCOMPARE(moved.deviceType(), DeviceType::server);
        QVERIFY(moved.download());
        QVERIFY(moved.capabilities() && moved.capabilities()->resume());

        const PeerDevice same = device.copyWith({.isManual = true});
        QCOMPARE(same.alias(), u"Desk"_qs);
        QCOMPARE(same.ip(), u"192.168.1.20"_qs);
        QVERIFY(same.isManual());
        QVERIFY(!same.https());
    }

    void ownDeviceAnnouncesEveryCapability() {
        const PeerDevice own = transfer::describeOwnDevice(u"f00d"_qs, u"Desk"_qs, u"10.0.0.2"_qs, 53317);
        QCOMPARE(transfer::serializeJson(transfer::encodeAnnouncement(own, false)),
                 QByteArray(R"({"alias":"Desk","version":"2.1","deviceModel":"linux","deviceType":"desktop",)"
                            R"("fingerprint":"f00d","port":53317,"protocol":"https","download":true,)"
                            R"("zelvan":{"capabilities":{"resume":true,"webDrop":true,"clipboard":true,)"
                            R"("folders":true,"protocolVersion":"1.0","appName":"ZelVan Ondrix"}},)"
                            R"("announce":false})"));
        QCOMPARE(own.ip(), u"10.0.0.2"_qs);
    }

    void baseUri_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << u"192.168.1.20"_qs << false << u"http://192.168.1.20:53317"_qs;
        QTest::newRow("https") << u"192.168.1.20"_qs << true << u"https://192.168.1.20:53317"_qs;
        QTest::newRow("IPv6") << u"fe80::1"_qs << true << u"https://[fe80::1]:53317"_qs;
    }
    void baseUri() {
        QFETCH(QString, ip);
        QFETCH(bool, https);
        QFETCH(QString, expected);
        const QUrl uri = sampleDevice().copyWith({.ip = ip, .https = https}).baseUri();
        QCOMPARE(uri.toString(), expected);
        QVERIFY(uri.path().isEmpty());
        QCOMPARE(uri.port(), 53317);
    }
};

QTEST_GUILESS_MAIN(TestPeerDevice)
#include "test_peer_device.moc"
