/*
 * Checks how text from another device is prepared for display among the application's own words.
 * Simple names come back unchanged, while text with right-to-left letters or direction marks is
 * wrapped in a Unicode isolate whose marks are balanced, so that it cannot reorder its
 * surroundings.
 */
#include "zelvan_ondrix/l10n/peer_text.h"

#include <QTest>

using namespace ondrix;

namespace {

// First strong isolate, pop directional isolate, right-to-left override and right-to-left isolate,
// given by code point because they are invisible in source text.
const QString fsi = QString(QChar(0x2068));
const QString pdi = QString(QChar(0x2069));
const QString rlo = QString(QChar(0x202E));
const QString rli = QString(QChar(0x2067));

} // namespace

class TestPeerText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void peerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latin name") << u"report v2.pdf"_qs << u"report v2.pdf"_qs;
        QTest::newRow("chinese name") << u"照片.jpg"_qs << u"照片.jpg"_qs;
        QTest::newRow("emoji outside the basic plane") << u"🐢 notes.txt"_qs << u"🐢 notes.txt"_qs;
        QTest::newRow("right-to-left override")
            << u"invoice"_qs + rlo + u"fdp.exe"_qs << fsi + u"invoice"_qs + rlo + u"fdp.exe"_qs + pdi;
        QTest::newRow("hebrew device name") << u"הטלפון של דנה"_qs << fsi + u"הטלפון של דנה"_qs + pdi;
        // Left in, the stray mark would close the outer isolate after "a" and let the override act
        // outside it.
        QTest::newRow("a closing mark that closes nothing is left out")
            << u"a"_qs + pdi + rlo + u"b"_qs << fsi + u"a"_qs + rlo + u"b"_qs + pdi;
        // The first closing mark ends the inner isolate, the second the wrapper.
        QTest::newRow("an isolate left open is closed") << rli + u"a"_qs << fsi + rli + u"a"_qs + pdi + pdi;
        QTest::newRow("an isolate the text closes itself")
            << rli + u"a"_qs + pdi + u"b"_qs << fsi + rli + u"a"_qs + pdi + u"b"_qs + pdi;
    }
    void peerText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The slot has the same name and would hide the function, hence the namespace.
        QCOMPARE(ondrix::peerText(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestPeerText)
#include "test_peer_text.moc"
