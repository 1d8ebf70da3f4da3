/*
 * Pins the JSON that devices exchange to announce themselves and to agree on an upload, in both
 * directions. Encoding tests compare the serialized bytes, so key order and omitted keys matter,
 * and then feed the encoded value back to the decoder. Decoding tests run tables of small JSON
 * variations and flatten the result to one line of text, with "absent" for a refusal. The rows
 * tell three outcomes apart: a value is converted, a default or nothing takes its place, or the
 * whole message is refused.
 */
#include "zelvan_transfer/core/protocol/localsend_codec.h"

#include <QTest>

using transfer::DeviceCapabilities;
using transfer::DeviceType;
using transfer::Json;
using transfer::OrderedMap;
using transfer::PeerDevice;
using transfer::TransferFileMeta;

namespace {

const QString kFrom = u"10.1.2.3"_qs;

// The flag switches https together with the capabilities, so two calls cover both protocol values
// as well as a present and a missing zelvan object.
PeerDevice ownDevice(bool withCapabilities) {
    std::optional<DeviceCapabilities> capabilities;
    if (withCapabilities)
        capabilities = DeviceCapabilities({.resume = true,
                                           .webDrop = true,
                                           .clipboard = true,
                                           .folders = true,
                                           .appName = u"ZelVan Ondrix"_qs});
    return PeerDevice({
        .fingerprint = u"f00d"_qs,
        .alias = u"书房"_qs,
        .version = u"2.1"_qs,
        .deviceModel = u"windows"_qs,
        .deviceType = DeviceType::desktop,
        .ip = u"127.0.0.1"_qs,
        .port = 53317,
        .https = withCapabilities,
        .download = true,
        .capabilities = capabilities,
    });
}

Json parsed(const QByteArray &text) {
    const auto value = transfer::parseJson(text);
    // Aborts the run, because a fixture that does not parse could otherwise be mistaken for input
    // the decoder refused.
    if (!value)
        qFatal("bad fixture: %s", text.constData());
    return *value;
}

// One line per decoded device so a table row can state the whole outcome.
QString describe(const std::optional<PeerDevice> &device) {
    if (!device)
        return u"absent"_qs;
    const auto &caps = device->capabilities();
    // The multi-argument arg fills the markers in one pass, so a percent sign in an alias is not
    // expanded again, and %10 is read as marker ten. Booleans print as 1 or 0. Of the
    // capabilities, appName and resume appear here; the other flags are not part of this text.
    return u"%1|%2|%3|%4|%5|%6:%7|https=%8|download=%9|caps=%10"_qs.arg(
        device->alias(), device->fingerprint(), device->version(), device->deviceModel(),
        transfer::enumName(device->deviceType()), device->ip(), QString::number(device->port()),
        QString::number(device->https()), QString::number(device->download()),
        caps ? caps->appName() + u"/"_qs + QString::number(caps->resume()) : u"none"_qs);
}

// Base for the decoding tables. Its ip must not show up in a decoded device, which takes the
// caller's address.
const QByteArray kValidInfo =
    R"({"alias":"Phone","version":"2.0","deviceModel":"Pixel","deviceType":"mobile","fingerprint":"ab12",)"
    R"("port":53317,"protocol":"https","download":false,"ip":"6.6.6.6"})";
const QString kValidDescribed = u"Phone|ab12|2.0|Pixel|mobile|10.1.2.3:53317|https=1|download=0|caps=none"_qs;

// Prints both the map key and the item's own id, so a mismatch between them shows. Items follow
// the map's order, which makes that order part of the comparison, and a dash marks a missing hash
// or preview.
QString describeFiles(const OrderedMap<TransferFileMeta> &files) {
    QStringList lines;
    for (const auto &[id, file] : files)
        lines << u"%1=%2:%3:%4:%5:%6:%7"_qs.arg(id, file.id(), file.fileName(), QString::number(file.size()),
                                                file.fileType(), file.sha256().value_or(u"-"_qs),
                                                file.preview().value_or(u"-"_qs));
    return lines.join(u' ');
}

} // namespace

class TestLocalSendCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void announcementText_data() {
        QTest::addColumn<bool>("withCapabilities");
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QByteArray>("expected");
        // ownDevice sets no protocolVersion, so the 1.0 in the expected text is a default. The
        // announce key comes last, behind the zelvan object.
        QTest::newRow("own device announcing")
            << true << true
            << uR"({"alias":"书房","version":"2.1","deviceModel":"windows","deviceType":"desktop",)"
               uR"("fingerprint":"f00d","port":53317,"protocol":"https","download":true,"zelvan":{"capabilities":)"
               uR"({"resume":true,"webDrop":true,"clipboard":true,"folders":true,"protocolVersion":"1.0",)"
               uR"("appName":"ZelVan Ondrix"}},"announce":true})"_qs.toUtf8();
        // Without capabilities the zelvan key is left out altogether, not written as null or as an
        // empty object.
        QTest::newRow("plain HTTP answer without capabilities")
            << false << false
            << uR"({"alias":"书房","version":"2.1","deviceModel":"windows","deviceType":"desktop",)"
               uR"("fingerprint":"f00d","port":53317,"protocol":"http","download":true,"announce":false})"_qs
                   .toUtf8();
    }
    void announcementText() {
        QFETCH(bool, withCapabilities);
        QFETCH(bool, announce);
        QFETCH(QByteArray, expected);
        const Json encoded = transfer::encodeAnnouncement(ownDevice(withCapabilities), announce);
        QCOMPARE(transfer::serializeJson(encoded), expected);

        const auto decoded = transfer::decodeAnnouncement(encoded, kFrom);
        // The announcement text carries no ip, so the expected device is given the sender's
        // address before the two are compared.
        QCOMPARE(describe(decoded), describe(ownDevice(withCapabilities).copyWith({.ip = kFrom})));
        // describe leaves these fields out, so they are checked on their own. A missing device
        // would have ended the test at the comparison above, which makes the dereference valid
        // here.
        QVERIFY(!decoded->isTrusted() && !decoded->isManual());
        // The decoded device carries a time close to now. Ten minutes of slack keep a slow run
        // from failing the test.
        QVERIFY(qAbs(decoded->lastSeen().secsTo(QDateTime::currentDateTime())) < 600);
    }

    void decodeAnnouncement_data() {
        QTest::addColumn<QByteArray>("patch"); // merged into a valid device information; null removes a key
        QTest::addColumn<QString>("expected");
        const auto valid = [](const QString &from, const QString &to) {
            return QString(kValidDescribed).replace(from, to);
        };
        QTest::newRow("valid, ip from the caller") << QByteArray("{}") << kValidDescribed;
        QTest::newRow("port as text")
            << QByteArray(R"({"port":"53318"})") << valid(u":53317"_qs, u":53318"_qs);
        QTest::newRow("port as float")
            << QByteArray(R"({"port":53318.0})") << valid(u":53317"_qs, u":53318"_qs);
        // Hex text is accepted as well as decimal: 0xD046 is 13 * 4096 + 70 = 53318.
        QTest::newRow("port as hex text")
            << QByteArray(R"({"port":"0xD046"})") << valid(u":53317"_qs, u":53318"_qs);
        // A missing protocol counts as https, whereas HTTPS in capitals, two rows below, does not,
        // since the comparison is case-sensitive.
        QTest::newRow("no protocol means https") << QByteArray(R"({"protocol":null})") << kValidDescribed;
        QTest::newRow("http") << QByteArray(R"({"protocol":"http"})") << valid(u"https=1"_qs, u"https=0"_qs);
        QTest::newRow("HTTPS in capitals")
            << QByteArray(R"({"protocol":"HTTPS"})") << valid(u"https=1"_qs, u"https=0"_qs);
        // With these four keys gone, the decoder fills in 2.1, Unknown, desktop and no download.
        // The alias, fingerprint and port have no such default, as the refusals below show.
        QTest::newRow("defaults")
            << QByteArray(R"({"version":null,"deviceModel":null,"deviceType":null,"download":null})")
            << u"Phone|ab12|2.1|Unknown|desktop|10.1.2.3:53317|https=1|download=0|caps=none"_qs;
        // The mark is one character, so this alias is not empty. A conversion that strips a
        // leading mark, as QString::fromUtf8 does, would leave an empty alias and turn the device
        // into absent.
        QTest::newRow("alias of a byte order mark alone")
            << QByteArray(R"({"alias":"\ufeff"})") << valid(u"Phone|"_qs, u"\ufeff|"_qs);
        // A zelvan value of the wrong shape is ignored and the device still counts. Once
        // capabilities is an object, a wrongly typed field inside it refuses the device, as the
        // numeric appName row below shows.
        QTest::newRow("zelvan as text") << QByteArray(R"({"zelvan":"caps"})") << kValidDescribed;
        QTest::newRow("zelvan without capabilities")
            << QByteArray(R"({"zelvan":{"x":1}})") << kValidDescribed;
        QTest::newRow("capabilities not an object")
            << QByteArray(R"({"zelvan":{"capabilities":[true]}})") << kValidDescribed;
        // A missing appName is replaced by ZelVan Transfer, while resume is taken from the text.
        QTest::newRow("capabilities") << QByteArray(R"({"zelvan":{"capabilities":{"resume":true}}})")
                                      << valid(u"caps=none"_qs, u"caps=ZelVan Transfer/1"_qs);

        // A key of the wrong type refuses the device even where a missing key would get a default:
        // version as the number 2.1 gives absent, version removed gives the text 2.1. The port
        // must lie in 1 to 65535 after conversion, so "65536" fails just like 0. Converting a
        // double such as 1e30 to a 64-bit integer is undefined in C++, so its range has to be
        // checked first.
        const char *absent[][2] = {
            {"port not a number", R"({"port":"abc"})"},
            {"port zero", R"({"port":0})"},
            {"port missing", R"({"port":null})"},
            {"port negative", R"({"port":-53317})"},
            {"port above 65535", R"({"port":"65536"})"},
            {"port beyond 64 bits", R"({"port":1e30})"},
            {"empty alias", R"({"alias":""})"},
            {"missing alias", R"({"alias":null})"},
            {"missing fingerprint", R"({"fingerprint":null})"},
            {"alias as number", R"({"alias":7})"},
            {"download as text", R"({"download":"true"})"},
            {"version as number", R"({"version":2.1})"},
            {"protocol as boolean", R"({"protocol":true})"},
            {"deviceType as number", R"({"deviceType":1})"},
            {"numeric appName", R"({"zelvan":{"capabilities":{"appName":5}}})"},
        };
        for (const auto &[name, patch] : absent)
            QTest::newRow(name) << QByteArray(patch) << u"absent"_qs;
    }
    void decodeAnnouncement() {
        QFETCH(QByteArray, patch);
        QFETCH(QString, expected);
        // Parsed afresh for each row, because the merge changes the object in place and a shared
        // one would carry the patch of one row into the next.
        Json object = parsed(kValidInfo);
        object.merge_patch(parsed(patch));
        QCOMPARE(describe(transfer::decodeAnnouncement(object, kFrom)), expected);
    }

    // A list and a null are valid JSON but have no keys to look up; they must give an empty
    // result, not an exception.
    void decodeAnnouncementRefusesNonObjects() {
        QCOMPARE(describe(transfer::decodeAnnouncement(parsed("[]"), kFrom)), u"absent"_qs);
        QCOMPARE(describe(transfer::decodeAnnouncement(parsed("null"), kFrom)), u"absent"_qs);
    }

    void prepareUploadRequestText() {
        // One item has a hash and a local path, the other a preview, so both optional keys are
        // seen present in one item and left out in the other.
        const QList<TransferFileMeta> items{
            TransferFileMeta({.id = u"f2"_qs,
                              .fileName = u"photos/猫.jpg"_qs,
                              .size = 2048,
                              .fileType = u"image/jpeg"_qs,
                              .sha256 = u"9f86"_qs,
                              .localPath = u"/tmp/x"_qs}),
            TransferFileMeta({.id = u"t1"_qs,
                              .fileName = u"note.txt"_qs,
                              .size = 5,
                              .fileType = u"text/plain"_qs,
                              .preview = u"hello"_qs}),
        };
        // The info object has the keys of an announcement except announce itself.
        const Json encoded = transfer::encodePrepareUploadRequest(ownDevice(false), items);
        QCOMPARE(
            transfer::serializeJson(encoded),
            uR"({"info":{"alias":"书房","version":"2.1","deviceModel":"windows","deviceType":"desktop",)"
            uR"("fingerprint":"f00d","port":53317,"protocol":"http","download":true},"files":{)"
            uR"("f2":{"id":"f2","fileName":"photos/猫.jpg","size":2048,"fileType":"image/jpeg","sha256":"9f86"},)"
            uR"("t1":{"id":"t1","fileName":"note.txt","size":5,"fileType":"text/plain","preview":"hello"}}})"_qs
                .toUtf8());

        const auto decoded = transfer::decodePrepareUploadRequest(encoded, kFrom);
        QVERIFY(decoded);
        QCOMPARE(decoded->info().alias(), u"书房"_qs);
        QCOMPARE(decoded->info().ip(), kFrom);
        QCOMPARE(describeFiles(decoded->files()),
                 u"f2=f2:photos/猫.jpg:2048:image/jpeg:9f86:- t1=t1:note.txt:5:text/plain:-:hello"_qs);
        // The path stays on the sending side: it is not in the text above, so the decoded item has
        // none.
        QVERIFY(!decoded->files().find(u"f2"_qs)->localPath());
    }

    void decodePrepareUploadRequest_data() {
        QTest::addColumn<QByteArray>("files"); // the "files" value beside a valid "info"
        QTest::addColumn<QString>("expected"); // described items, or "absent"
        // An empty files object is a valid request. Its description is the empty text, which
        // differs from absent.
        QTest::newRow("no items") << QByteArray("{}") << u""_qs;
        // The key b wins over the inner id "other". b also stays in front of a, an order that a
        // map sorted by key would reverse. A missing fileType becomes application/octet-stream.
        QTest::newRow("body order kept, id from the key")
            << QByteArray(
                   R"({"b":{"id":"other","fileName":"b.bin","size":1},"a":{"fileName":"a.bin","size":2}})")
            << u"b=b:b.bin:1:application/octet-stream:-:- a=a:a.bin:2:application/octet-stream:-:-"_qs;
        QTest::newRow("size as text") << QByteArray(R"({"a":{"fileName":"x","size":"1024"}})")
                                      << u"a=a:x:1024:application/octet-stream:-:-"_qs;
        // A null size counts as 0, and the float 10.9 in the next row is cut to 10, not rounded to
        // 11.
        QTest::newRow("size null") << QByteArray(
                                          R"({"a":{"fileName":"x","size":null,"fileType":"text/plain"}})")
                                   << u"a=a:x:0:text/plain:-:-"_qs;
        QTest::newRow("size as float") << QByteArray(R"({"a":{"fileName":"x","size":10.9}})")
                                       << u"a=a:x:10:application/octet-stream:-:-"_qs;
        QTest::newRow("hash and preview")
            << QByteArray(
                   R"({"a":{"fileName":"x","size":3,"fileType":"text/plain","sha256":"ab","preview":"hi!"}})")
            << u"a=a:x:3:text/plain:ab:hi!"_qs;
        // A leading U+FEFF is a character of the text like any other.
        QTest::newRow("byte order marks kept")
            << QByteArray(
                   R"({"\ufeffid":{"fileName":"\ufeffx","size":3,"fileType":"text/plain","preview":"\ufeffhi"}})")
            << u"\ufeffid=\ufeffid:\ufeffx:3:text/plain:-:\ufeffhi"_qs;

        // One bad entry refuses the whole request, as in the first row, where a is valid and b is
        // the number 5. The sign is judged after conversion: the text -0x10 is -16 and so refused
        // like a plain -1.
        const char *absent[][2] = {
            {"entry is a number", R"({"a":{"fileName":"x","size":1},"b":5})"},
            {"negative size", R"({"a":{"fileName":"x","size":-1}})"},
            {"negative size as text", R"({"a":{"fileName":"x","size":"-0x10"}})"},
            {"empty file name", R"({"a":{"fileName":"","size":1}})"},
            {"missing file name", R"({"a":{"size":1}})"},
            {"empty id", R"({"":{"fileName":"x","size":1}})"},
            {"file name as number", R"({"a":{"fileName":5,"size":1}})"},
            {"hash as number", R"({"a":{"fileName":"x","size":1,"sha256":5}})"},
            {"preview as list", R"({"a":{"fileName":"x","size":1,"preview":[]}})"},
            {"fileType as boolean", R"({"a":{"fileName":"x","size":1,"fileType":false}})"},
            {"files as list", R"([{"fileName":"x","size":1}])"},
            {"files null", "null"},
        };
        for (const auto &[name, files] : absent)
            QTest::newRow(name) << QByteArray(files) << u"absent"_qs;
    }
    void decodePrepareUploadRequest() {
        QFETCH(QByteArray, files);
        QFETCH(QString, expected);
        // The row's value is inserted as it is and not merged, so a null stays in the body as a
        // null, unlike in the announcement table where it removes the key.
        const Json body{{"info", parsed(kValidInfo)}, {"files", parsed(files)}};
        const auto decoded = transfer::decodePrepareUploadRequest(body, kFrom);
        QCOMPARE(decoded ? describeFiles(decoded->files()) : u"absent"_qs, expected);
    }

    void decodePrepareUploadRequestNeedsAValidSender() {
        // The items stay valid, so the first three refusals come from the info object: an empty
        // alias, a text instead of an object, and no info. In the last case the body itself is a
        // list.
        const Json files = parsed(R"({"a":{"fileName":"x","size":1}})");
        Json badInfo = parsed(kValidInfo);
        badInfo["alias"] = "";
        QVERIFY(!transfer::decodePrepareUploadRequest(Json{{"info", badInfo}, {"files", files}}, kFrom));
        QVERIFY(!transfer::decodePrepareUploadRequest(Json{{"info", "Phone"}, {"files", files}}, kFrom));
        QVERIFY(!transfer::decodePrepareUploadRequest(Json{{"files", files}}, kFrom));
        QVERIFY(!transfer::decodePrepareUploadRequest(parsed("[]"), kFrom));
    }

    void prepareUploadResponseText_data() {
        QTest::addColumn<bool>("withOffsets");
        QTest::addColumn<QByteArray>("expected");
        // With no offsets the resumeOffsets key is left out, not written as an empty object.
        QTest::newRow("no offsets") << false
                                    << QByteArray(R"({"sessionId":"s1","files":{"b":"tb","a":"ta"}})");
        QTest::newRow("with offsets")
            << true
            << QByteArray(R"({"sessionId":"s1","files":{"b":"tb","a":"ta"},"resumeOffsets":{"a":4096}})");
    }
    void prepareUploadResponseText() {
        QFETCH(bool, withOffsets);
        QFETCH(QByteArray, expected);
        // b stands before a, so the text and the decoded keys both prove that insertion order is
        // kept and not sorted. In the second row a has an offset and b has none, since an offset
        // is optional per file.
        const OrderedMap<QString> tokens{{u"b"_qs, u"tb"_qs}, {u"a"_qs, u"ta"_qs}};
        const OrderedMap<qint64> offsets =
            withOffsets ? OrderedMap<qint64>{{u"a"_qs, 4096}} : OrderedMap<qint64>{};
        const Json encoded = transfer::encodePrepareUploadResponse(u"s1"_qs, tokens, offsets);
        QCOMPARE(transfer::serializeJson(encoded), expected);

        const auto decoded = transfer::decodePrepareUploadResponse(encoded);
        QVERIFY(decoded);
        QCOMPARE(decoded->sessionId(), u"s1"_qs);
        QCOMPARE(decoded->files().keys(), (QStringList{u"b"_qs, u"a"_qs}));
        QCOMPARE(*decoded->files().find(u"a"_qs), u"ta"_qs);
        // A response without resumeOffsets decodes to an empty map and is not refused.
        QCOMPARE(decoded->resumeOffsets().size(), withOffsets ? 1 : 0);
    }

    void decodePrepareUploadResponse_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "session | id=token ... | id=offset ...", or "absent"
        // A token that is not text is converted instead of refused: 7 becomes "7", and the null
        // further down becomes the word "null".
        QTest::newRow("token as number")
            << QByteArray(R"({"sessionId":"s","files":{"a":7}})") << u"s|a=7|"_qs;
        QTest::newRow("byte order marks kept")
            << QByteArray(
                   R"({"sessionId":"\ufeffs","files":{"\ufeffa":"\ufefft"},"resumeOffsets":{"\ufeffa":1}})")
            << u"\ufeffs|\ufeffa=\ufefft|\ufeffa=1"_qs;
        QTest::newRow("token null") << QByteArray(R"({"sessionId":"s","files":{"a":null}})")
                                    << u"s|a=null|"_qs;
        // A resumeOffsets value of the wrong shape is dropped and the rest of the response stays
        // usable.
        QTest::newRow("offsets as list")
            << QByteArray(R"({"sessionId":"s","files":{},"resumeOffsets":[1]})") << u"s||"_qs;
        // Numeric text is read, 2.5 is cut to 2, and unreadable text gives 0. The key c is kept
        // with that zero, so one bad offset does not cost the whole response.
        QTest::newRow("offsets coerced")
            << QByteArray(R"({"sessionId":"s","files":{},"resumeOffsets":{"a":"10","b":2.5,"c":"x"}})")
            << u"s||a=10 b=2 c=0"_qs;
        // The session id and the files object have no fallback. A missing or wrongly typed one
        // refuses the response, as does an empty id, though an empty files object passes in the
        // rows above.
        QTest::newRow("empty session id") << QByteArray(R"({"sessionId":"","files":{}})") << u"absent"_qs;
        QTest::newRow("missing session id") << QByteArray(R"({"files":{}})") << u"absent"_qs;
        QTest::newRow("session id as number") << QByteArray(R"({"sessionId":5,"files":{}})") << u"absent"_qs;
        QTest::newRow("files missing") << QByteArray(R"({"sessionId":"s"})") << u"absent"_qs;
        QTest::newRow("files as list") << QByteArray(R"({"sessionId":"s","files":["a"]})") << u"absent"_qs;
        QTest::newRow("not an object") << QByteArray(R"("s")") << u"absent"_qs;
    }
    void decodePrepareUploadResponse() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const auto decoded = transfer::decodePrepareUploadResponse(parsed(body));
        // Stays in place when decoding fails. A decoded response has two bars even where its parts
        // are empty, so "s||" means no tokens and no offsets and cannot be confused with a
        // refusal.
        QString outcome = u"absent"_qs;
        if (decoded) {
            QStringList tokens, offsets;
            for (const auto &[id, token] : decoded->files())
                tokens << id + u'=' + token;
            for (const auto &[id, offset] : decoded->resumeOffsets())
                offsets << id + u'=' + QString::number(offset);
            outcome = decoded->sessionId() + u'|' + tokens.join(u' ') + u'|' + offsets.join(u' ');
        }
        QCOMPARE(outcome, expected);
    }
};

QTEST_GUILESS_MAIN(TestLocalSendCodec)
#include "test_localsend_codec.moc"
