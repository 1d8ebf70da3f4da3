#include "zelvan_transfer/core/pairing/share_target.h"

#include <QTest>

using transfer::PeerDevice;
using transfer::ShareTarget;
using transfer::ShareTargetKind;

namespace {

// One line per field, so a failing row shows which field differs.
QString describe(const std::optional<ShareTarget> &target) {
    if (!target)
        return QStringLiteral("absent");
    const auto optionalText = [](const std::optional<QString> &value) {
        return value ? u'"' + *value + u'"' : QStringLiteral("absent");
    };
    const QString kinds[] = {QStringLiteral("pairing"), QStringLiteral("webDrop"),
                             QStringLiteral("manualAddress")};
    return QStringLiteral("%1 ip=%2 port=%3 https=%4 pin=%5 fp=%6")
        .arg(kinds[int(target->kind())], target->ip())
        .arg(target->port())
        .arg(target->https())
        .arg(optionalText(target->pin()), optionalText(target->fingerprint()));
}

} // namespace

class TestShareTarget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesTargets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const QString &text, const QString &expected) {
            QTest::newRow(name) << text << expected;
        };
        const QString absent = QStringLiteral("absent");

        row("pairing link", u"rodedidazov://pair?ip=192.168.1.20&port=53317&fp=ab12&https=1&alias=Desk+1"_qs,
            u"pairing ip=192.168.1.20 port=53317 https=1 pin=absent fp=\"ab12\""_qs);
        row("pairing link with pin",
            u"rodedidazov://pair?ip=10.0.0.2&port=53317&fp=ab&https=0&alias=x&pin=a%2Bb+c"_qs,
            u"pairing ip=10.0.0.2 port=53317 https=0 pin=\"a+b c\" fp=\"ab\""_qs);
        row("empty pin stays empty", u"rodedidazov://pair?ip=10.0.0.2&port=1&pin="_qs,
            u"pairing ip=10.0.0.2 port=1 https=1 pin=\"\" fp=absent"_qs);
        row("https other than 0 is on", u"rodedidazov://pair?ip=10.0.0.2&port=1&https=false"_qs,
            u"pairing ip=10.0.0.2 port=1 https=1 pin=absent fp=absent"_qs);
        row("hexadecimal port", u"rodedidazov://pair?ip=pc.local&port=0x1F&https=0"_qs,
            u"pairing ip=pc.local port=31 https=0 pin=absent fp=absent"_qs);
        row("pairing without ip", u"rodedidazov://pair?port=53317"_qs, absent);
        row("pairing port 0", u"rodedidazov://pair?ip=10.0.0.2&port=0"_qs, absent);
        row("pairing port abc", u"rodedidazov://pair?ip=10.0.0.2&port=abc"_qs, absent);
        row("pairing port above 65535", u"rodedidazov://pair?ip=10.0.0.2&port=70000"_qs, absent);
        row("pairing port past 64 bits", u"rodedidazov://pair?ip=10.0.0.2&port=99999999999999999999"_qs,
            absent);
        row("pairing ip that carries a path", u"rodedidazov://pair?ip=evil.example%2Fx%3F&port=80"_qs,
            absent);
        row("pairing ip that names a user", u"rodedidazov://pair?ip=me%40evil.example&port=80"_qs, absent);
        row("malformed pairing link", u"rodedidazov://pair?ip=10.0.0.2&port=1&x=%zz"_qs, absent);
        row("pairing link not UTF-8", u"rodedidazov://pair?ip=10.0.0.2&port=1&alias=%FF"_qs, absent);

        row("web drop link", u"http://192.168.1.20:53318/d/abc"_qs,
            u"webDrop ip=192.168.1.20 port=53318 https=0 pin=absent fp=absent"_qs);
        row("https link upper case", u"HTTPS://192.168.1.21"_qs,
            u"webDrop ip=192.168.1.21 port=443 https=1 pin=absent fp=absent"_qs);
        row("http link default port", u"http://desk.local/?pin=1"_qs,
            u"webDrop ip=desk.local port=80 https=0 pin=absent fp=absent"_qs);
        row("http link port above 65535", u"http://192.168.1.20:70000/"_qs, absent);
        row("ftp link", u"ftp://host"_qs, absent);

        row("bare address", u"192.168.1.20"_qs,
            u"manualAddress ip=192.168.1.20 port=53317 https=1 pin=absent fp=absent"_qs);
        row("address with port", u"192.168.1.20:8080"_qs,
            u"manualAddress ip=192.168.1.20 port=8080 https=1 pin=absent fp=absent"_qs);
        row("bracketed address", u"[192.168.1.20]:53317"_qs,
            u"manualAddress ip=192.168.1.20 port=53317 https=1 pin=absent fp=absent"_qs);
        row("blanks around", u"  192.168.1.20  "_qs,
            u"manualAddress ip=192.168.1.20 port=53317 https=1 pin=absent fp=absent"_qs);
        row("host name", u"desk-pc.lan:9000"_qs,
            u"manualAddress ip=desk-pc.lan port=9000 https=1 pin=absent fp=absent"_qs);
        row("port 0", u"192.168.1.20:0"_qs, absent);
        row("port 70000", u"192.168.1.20:70000"_qs, absent);
        row("port without digits", u"host:"_qs, absent);
        row("ipv6", u"fe80::1"_qs, absent);
        row("blank", u"   "_qs, absent);
        row("octet above 255", u"192.168.1.300"_qs, absent);
        row("octet with leading zero", u"192.168.010.1"_qs, absent);
        row("host with a space", u"evil.example x"_qs, absent);
        row("host with a user part", u"me@evil.example"_qs, absent);
        row("host with a query", u"evil.example?x=1"_qs, absent);
        row("full-width digits", u"192.168.1.20:５３３１７"_qs, absent);
    }

    void encodesPairLinksThatReadBack_data() {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<std::optional<QString>>("pin");
        QTest::addColumn<QString>("link");
        const QString start = u"rodedidazov://pair?ip=192.168.1.20&port=53317&fp=ab12cd"_qs;
        QTest::newRow("no pin") << true << u"Desk 1"_qs << std::optional<QString>()
                                << start + u"&https=1&alias=Desk+1"_qs;
        QTest::newRow("pin, no https") << false << u"Desk 1"_qs << std::optional(u"12 34"_qs)
                                       << start + u"&https=0&alias=Desk+1&pin=12+34"_qs;
        QTest::newRow("empty pin left out")
            << true << u"Desk"_qs << std::optional(QString()) << start + u"&https=1&alias=Desk"_qs;
        QTest::newRow("reserved characters")
            << true << u"桌面&a=b+c~%"_qs << std::optional(u"a&b=c"_qs)
            << start + u"&https=1&alias=%E6%A1%8C%E9%9D%A2%26a%3Db%2Bc~%25&pin=a%26b%3Dc"_qs;
    }

    void encodesPairLinksThatReadBack() {
        QFETCH(bool, https);
        QFETCH(QString, alias);
        QFETCH(std::optional<QString>, pin);
        QFETCH(QString, link);
        const PeerDevice self({.fingerprint = u"ab12cd"_qs,
                               .alias = alias,
                               .ip = u"192.168.1.20"_qs,
                               .port = 53317,
                               .https = https});
        QCOMPARE(transfer::encodePairUri(self, pin), link);
        const std::optional<QString> pinRead = pin && !pin->isEmpty() ? pin : std::nullopt;
        QCOMPARE(describe(transfer::parseShareTarget(link)),
                 describe(ShareTarget(ShareTargetKind::pairing, u"192.168.1.20"_qs, 53317, https, pinRead,
                                      u"ab12cd"_qs)));
    }

    void parsesTargets() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(transfer::parseShareTarget(text)), expected);
    }
};

QTEST_GUILESS_MAIN(TestShareTarget)
#include "test_share_target.moc"
