#include "zelvan_transfer/core/models/transfer_settings.h"
#include "zelvan_transfer/core/security/data_protection.h"

#include <QTemporaryDir>
#include <QTest>

using transfer::AutoAcceptMode;
using transfer::TransferSettings;

namespace {

// A stand-in whose sealed form is readable, so the written text can be pinned.
class VisibleProtection : public transfer::DataProtection {
public:
    QByteArray seal(const QByteArray &clear) const override { return "sealed:" + clear; }
    // An empty result is how a protection says that the value was not sealed by it. The prefix is
    // seven bytes long, which is what mid(7) strips.
    std::optional<QByteArray> unseal(const QByteArray &sealed) const override {
        if (!sealed.startsWith("sealed:"))
            return std::nullopt;
        return sealed.mid(7);
    }
};

const VisibleProtection visible;

QByteArray written(const TransferSettings &settings) {
    return transfer::serializeJson(settings.toJson(visible));
}

// The text that `input` reads back as, or "fails".
QByteArray readBack(const QByteArray &input) {
    // Malformed JSON and refused settings both end as "fails", so a row cannot tell which of the
    // two stopped it.
    const auto object = transfer::parseJson(input);
    const auto settings = object ? TransferSettings::fromJson(*object, visible) : std::nullopt;
    return settings ? written(*settings) : QByteArray("fails");
}

const QByteArray kDefaults =
    R"({"alias":"","port":53317,"saveDir":"","autoAcceptMode":"trustedOnly","requirePin":false,"pin":"",)"
    R"("trustedFingerprints":[],"trustedAliases":{},"enableLocalSendCompat":true,"enableHttps":true,)"
    R"("keepAliveInTray":true})";

// Works on a copy of kDefaults. A `from` that does not occur leaves the defaults as they are, so
// it must be spelled just as written there.
QByteArray defaultsWith(const QByteArray &from, const QByteArray &to) {
    QByteArray text = kDefaults;
    return text.replace(from, to);
}

} // namespace

class TestTransferSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsSettingsText_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty object gives defaults") << QByteArray("{}") << kDefaults;
        QTest::newRow("defaults read back") << kDefaults << kDefaults;
        QTest::newRow("nulls give defaults")
            << QByteArray(R"({"alias":null,"port":null,"requirePin":null,"enableHttps":null,"pin":null})")
            << kDefaults;
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"theme":"dark","x":[1]})") << kDefaults;
        // Names match by exact case. An unknown or empty name falls back to trustedOnly, whereas a
        // number for the mode refuses the settings as a whole.
        QTest::newRow("mode by exact name")
            << QByteArray(R"({"autoAcceptMode":"all"})") << defaultsWith("trustedOnly", "all");
        QTest::newRow("mode in capitals") << QByteArray(R"({"autoAcceptMode":"ALL"})") << kDefaults;
        QTest::newRow("empty mode") << QByteArray(R"({"autoAcceptMode":""})") << kDefaults;
        // The first of two equal fingerprints stays, in its place, and the number and the null are
        // dropped without failing the rest. A single text instead of a list gives no fingerprints.
        QTest::newRow("fingerprints deduplicated, non-texts skipped")
            << QByteArray(R"({"trustedFingerprints":["ab","ab","cd",5,null]})")
            << defaultsWith(R"("trustedFingerprints":[])", R"("trustedFingerprints":["ab","cd"])");
        QTest::newRow("fingerprints as one text")
            << QByteArray(R"({"trustedFingerprints":"ab"})") << kDefaults;
        // Unlike fingerprints, alias values that are not text are converted and kept: null becomes
        // the text "null" and 7 becomes "7".
        QTest::newRow("aliases turned into text")
            << QByteArray(R"({"trustedAliases":{"ab":null,"cd":7,"ef":"Desk"}})")
            << defaultsWith(R"("trustedAliases":{})",
                            R"("trustedAliases":{"ab":"null","cd":"7","ef":"Desk"})");
        QTest::newRow("aliases as a list") << QByteArray(R"({"trustedAliases":["ab"]})") << kDefaults;
        // Port 1 is the lowest accepted, as 0 is among the failing rows. The second replace spans
        // two neighbouring fields, so it also relies on their order in kDefaults.
        QTest::newRow("file-only fields kept")
            << QByteArray(R"({"port":1,"enableHttps":false,"keepAliveInTray":false})")
            << defaultsWith(R"("port":53317)", R"("port":1)")
                   .replace(R"("enableHttps":true,"keepAliveInTray":true)",
                            R"("enableHttps":false,"keepAliveInTray":false)");
        // A PIN that does not unseal is taken as clear text, so a hand-written one is accepted and
        // becomes sealed at the next writing. The sealed bytes are stored as Base64, since JSON
        // strings hold text.
        QTest::newRow("clear PIN is read and written sealed")
            << QByteArray(R"({"pin":"1234"})") << defaultsWith(R"("pin":"")", R"("pin":"c2VhbGVkOjEyMzQ=")");
        QTest::newRow("sealed PIN unseals") << QByteArray(R"({"pin":"c2VhbGVkOjU2Nzg="})")
                                            << defaultsWith(R"("pin":"")", R"("pin":"c2VhbGVkOjU2Nzg=")");
        // "abcd" decodes as Base64, but to three bytes, which cannot begin with the seven-byte
        // prefix. Decoding alone must therefore not count as proof that a PIN is sealed.
        QTest::newRow("Base64-looking clear PIN")
            << QByteArray(R"({"pin":"abcd"})") << defaultsWith(R"("pin":"")", R"("pin":"c2VhbGVkOmFiY2Q=")");
        QTest::newRow("Chinese alias") << uR"({"alias":"书房电脑"})"_qs.toUtf8()
                                       << defaultsWith(R"("alias":"")", uR"("alias":"书房电脑")"_qs.toUtf8());

        // One wrong type or a port outside 1 to 65535 refuses the settings as a whole; no field
        // quietly falls back to its default here. The longest port is 2^64 - 1, which would turn
        // into -1 if forced into a signed 64-bit integer, so the range has to be judged on the
        // true value.
        const char *failing[][2] = {
            {"port as text", R"({"port":"53317"})"},
            {"port as float", R"({"port":53317.0})"},
            {"port zero", R"({"port":0})"},
            {"port above 65535", R"({"port":70000})"},
            {"port beyond 64 bits", R"({"port":18446744073709551615})"},
            {"requirePin as number", R"({"requirePin":1})"},
            {"alias as number", R"({"alias":5})"},
            {"mode as number", R"({"autoAcceptMode":2})"},
            {"pin as number", R"({"pin":1234})"},
            {"keepAliveInTray as text", R"({"keepAliveInTray":"true"})"},
            {"not an object", R"(["alias"])"},
        };
        for (const auto &[name, input] : failing)
            QTest::newRow(name) << QByteArray(input) << QByteArray("fails");
    }
    void readsSettingsText() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(readBack(input), expected);
    }

    void writesEveryFieldInOrderAndReadsItBack() {
        // ff01 stands before aa02 on purpose: the written object has to keep insertion order, not
        // sort its keys.
        transfer::OrderedMap<QString> aliases{{u"ff01"_qs, u"Phone"_qs}, {u"aa02"_qs, u"平板"_qs}};
        const TransferSettings settings({
            .alias = u"Desk"_qs,
            .port = 40000,
            .saveDir = u"/home/u/In"_qs,
            .autoAcceptMode = AutoAcceptMode::off,
            .requirePin = true,
            .pin = u"9"_qs,
            .trustedFingerprints = {u"ff01"_qs, u"aa02"_qs, u"ff01"_qs},
            .trustedAliases = aliases,
            .enableLocalSendCompat = false,
            .enableHttps = false,
            .keepAliveInTray = false,
        });
        const QByteArray expected =
            uR"({"alias":"Desk","port":40000,"saveDir":"/home/u/In","autoAcceptMode":"off","requirePin":true,)"
            uR"("pin":"c2VhbGVkOjk=","trustedFingerprints":["ff01","aa02"],"trustedAliases":{"ff01":"Phone",)"
            uR"("aa02":"平板"},"enableLocalSendCompat":false,"enableHttps":false,"keepAliveInTray":false})"_qs
                .toUtf8();
        QCOMPARE(written(settings), expected);
        QCOMPARE(readBack(expected), expected);
        // The byte comparisons see only the sealed form; this shows that the PIN in memory is
        // clear again.
        QCOMPARE(TransferSettings::fromJson(*transfer::parseJson(expected), visible)->pin(), u"9"_qs);
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const TransferSettings original = *TransferSettings::fromJson(
            *transfer::parseJson(R"({"alias":"A","port":1234,"saveDir":"/x","enableHttps":false,)"
                                 R"("keepAliveInTray":false,"pin":"1"})"),
            visible);
        QCOMPARE(written(original.copyWith({})), written(original));

        const TransferSettings changed = original.copyWith({
            .saveDir = u""_qs,
            .autoAcceptMode = AutoAcceptMode::all,
            .trustedFingerprints = QStringList{u"ab"_qs},
            .trustedAliases = transfer::OrderedMap<QString>{{u"ab"_qs, u"B"_qs}},
        });
        QCOMPARE(changed.saveDir(), QString());
        QCOMPARE(changed.alias(), u"A"_qs);
        QCOMPARE(changed.pin(), u"1"_qs);
        QCOMPARE(changed.autoAcceptMode(), AutoAcceptMode::all);
        // A given list or map replaces the old one as a whole; nothing is merged.
        QCOMPARE(changed.trustedFingerprints(), QStringList{u"ab"_qs});
        QCOMPARE(*changed.trustedAliases().find(u"ab"_qs), u"B"_qs);
        QCOMPARE(changed.port(), 1234);
        // Both flags were read as false while their default is true, so a copy that fell back to
        // defaults would show here.
        QVERIFY(!changed.enableHttps());
        QVERIFY(!changed.keepAliveInTray());
    }

    void pinIsSealedForThisUserOnly() {
        // Declared before both protections, so the directory, which is deleted with this object,
        // outlasts them.
        QTemporaryDir home;
        const transfer::UserDataProtection protection(home.filePath(u"keys"_qs));
        const TransferSettings settings =
            TransferSettings().copyWith({.requirePin = true, .pin = u"0420"_qs});

        const transfer::Json stored = settings.toJson(protection);
        const QString storedPin = stored["pin"].get<QString>();
        QVERIFY(!storedPin.isEmpty());
        // The PIN must not appear in the stored text. Its leading zero also shows, on reading
        // back, that it is handled as text and not as a number.
        QVERIFY(!storedPin.contains(u"0420"_qs));
        QCOMPARE(TransferSettings::fromJson(stored, protection)->pin(), u"0420"_qs);

        // Under another user's key the stored value cannot unseal and is taken as it stands.
        const transfer::UserDataProtection stranger(home.filePath(u"other"_qs));
        QCOMPARE(TransferSettings::fromJson(stored, stranger)->pin(), storedPin);
    }
};

QTEST_GUILESS_MAIN(TestTransferSettings)
#include "test_transfer_settings.moc"
