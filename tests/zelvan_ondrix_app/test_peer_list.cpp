/*
 * Checks two rules that depend on nothing but their arguments: how peers are listed and when a
 * transfer is accepted without a question. peersForDisplay() combines raw peers with the settings,
 * marks the trusted ones, sorts them and raises trusted ones to HTTPS. acceptsWithoutAsking()
 * weighs the mode, the fingerprint the sender claims and the fingerprint of the certificate it
 * presented. No device is contacted, so the address and port in the helper are mere filler.
 */
#include "zelvan_ondrix/app/peer_list.h"

#include <QTest>

using namespace ondrix;
using namespace transfer;

// Makes the enum known to Qt's type system, through which the test data columns carry it.
Q_DECLARE_METATYPE(AutoAcceptMode)

namespace {

PeerDevice peer(const QString &alias, const QString &fingerprint) {
    return PeerDevice({.fingerprint = fingerprint, .alias = alias, .ip = u"127.0.0.1"_qs, .port = 53317});
}

// The asterisk folds trust into the name, so a single list comparison covers both order and
// marking.
QStringList aliasesOf(const QList<PeerDevice> &peers) {
    QStringList aliases;
    for (const PeerDevice &entry : peers)
        aliases << entry.alias() + (entry.isTrusted() ? u"*"_qs : QString());
    return aliases;
}

} // namespace

class TestPeerList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trustedFirstThenByAlias_data() {
        QTest::addColumn<QStringList>("trusted");
        QTest::addColumn<QStringList>("expected");
        // The peers are given as carl, bob, Zed, so the trusted one has to move from last place to
        // first.
        QTest::newRow("a trusted Zed before an untrusted bob")
            << QStringList{u"fz"_qs} << QStringList{u"Zed*"_qs, u"bob"_qs, u"carl"_qs};
        // Names compare by character code: "Z" is 90 and "b" is 98, so Zed comes first without any
        // trust.
        QTest::newRow("capitals sort before small letters")
            << QStringList{} << QStringList{u"Zed"_qs, u"bob"_qs, u"carl"_qs};
        // The settings name fc before fb, yet bob (fb) leads: the order of the trusted
        // fingerprints has no influence on the list.
        QTest::newRow("two trusted") << QStringList{u"fc"_qs, u"fb"_qs}
                                     << QStringList{u"bob*"_qs, u"carl*"_qs, u"Zed"_qs};
    }
    void trustedFirstThenByAlias() {
        QFETCH(QStringList, trusted);
        QFETCH(QStringList, expected);
        const TransferSettings settings = TransferSettings().copyWith({.trustedFingerprints = trusted});
        const QList<PeerDevice> peers{peer(u"carl"_qs, u"fc"_qs), peer(u"bob"_qs, u"fb"_qs),
                                      peer(u"Zed"_qs, u"fz"_qs)};
        QCOMPARE(aliasesOf(peersForDisplay(peers, settings)), expected);
    }

    void trustedPeerIsNeverReachedOverPlainHttp() {
        const TransferSettings settings =
            TransferSettings().copyWith({.trustedFingerprints = QStringList{u"ft"_qs}});
        // Both peers announce plain HTTP; only the one whose fingerprint is trusted may come back
        // changed.
        const QList<PeerDevice> announcedHttp{peer(u"trusted"_qs, u"ft"_qs).copyWith({.https = false}),
                                              peer(u"other"_qs, u"fo"_qs).copyWith({.https = false})};
        const QList<PeerDevice> shown = peersForDisplay(announcedHttp, settings);
        QCOMPARE(aliasesOf(shown), (QStringList{u"trusted*"_qs, u"other"_qs}));
        QVERIFY(shown[0].https());
        QVERIFY(!shown[1].https());
        QCOMPARE(shown[0].baseUri().scheme(), u"https"_qs);
    }

    void autoAcceptRule_data() {
        QTest::addColumn<AutoAcceptMode>("mode");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("presented");
        QTest::addColumn<bool>("accepted");
        const QString own = u"aa11"_qs;
        QTest::newRow("off asks a trusted sender") << AutoAcceptMode::off << true << own << false;
        QTest::newRow("trustedOnly, verified") << AutoAcceptMode::trustedOnly << true << own << true;
        // The claimed fingerprint is "aa11", so letter case must not matter in the comparison.
        QTest::newRow("trustedOnly, verified in capitals")
            << AutoAcceptMode::trustedOnly << true << u"AA11"_qs << true;
        // The claim "aa11" is trusted but the certificate says "bb22", so a claim alone never
        // suffices in this mode.
        QTest::newRow("trustedOnly, spoofed") << AutoAcceptMode::trustedOnly << true << u"bb22"_qs << false;
        QTest::newRow("trustedOnly, no certificate")
            << AutoAcceptMode::trustedOnly << true << QString() << false;
        QTest::newRow("trustedOnly, untrusted") << AutoAcceptMode::trustedOnly << false << own << false;
        QTest::newRow("all") << AutoAcceptMode::all << false << QString() << true;
    }
    void autoAcceptRule() {
        QFETCH(AutoAcceptMode, mode);
        QFETCH(bool, trusted);
        QFETCH(QString, presented);
        QFETCH(bool, accepted);
        const PeerDevice sender = peer(u"s"_qs, u"aa11"_qs);
        const TransferSettings settings = TransferSettings().copyWith(
            {.autoAcceptMode = mode,
             .trustedFingerprints = trusted ? QStringList{u"aa11"_qs} : QStringList{}});
        // An empty column stands for a sender without a certificate, which the rule receives as an
        // absent value and not as an empty text.
        const std::optional<QString> certificate =
            presented.isEmpty() ? std::nullopt : std::optional(presented);
        QCOMPARE(acceptsWithoutAsking(settings, sender, certificate), accepted);
    }
};

QTEST_GUILESS_MAIN(TestPeerList)
#include "test_peer_list.moc"
