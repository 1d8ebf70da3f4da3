/*
 * Checks the JSON helpers that read messages from other devices. parseJson turns bytes into an
 * optional value, empty when the text is malformed or nested too deep, and serializeJson writes a
 * value back with its members in their original order. Two kinds of readers work on the parsed
 * object: coerceInteger accepts nearly anything and gives 0 for what it can't use, while readText,
 * readInteger and readBool take a fallback for a missing value and throw for a wrong type. The
 * tests compare results with exact values or exact bytes.
 */
#include "zelvan_transfer/core/protocol/json_value.h"

#include <QTest>

using transfer::Json;

Q_DECLARE_METATYPE(Json)

class TestJsonValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coerceInteger_data() {
        QTest::addColumn<QByteArray>("document"); // {"v": ...}, or {} for an absent value
        QTest::addColumn<qint64>("expected");
        // The value is pasted into the document as it stands, so a text row brings its own quotes.
        // A null pointer gives "{}", the case where the key is absent.
        const auto row = [](const char *name, const char *value, qint64 expected) {
            QTest::newRow(name) << (value ? QByteArray(R"({"v":)") + value + '}' : QByteArray("{}"))
                                << expected;
        };
        row("integer", "53317", 53317);
        row("negative integer", "-5", -5);
        // Fractions in JSON numbers are cut toward zero, but the same fraction written as text
        // gives 0, as the "12.5" row shows.
        row("fraction truncated", "53317.9", 53317);
        row("negative fraction toward zero", "-3.9", -3);
        row("whole float", "53317.0", 53317);
        row("text", R"("1024")", 1024);
        row("text with spaces", R"("  42 ")", 42);
        row("text with plus", R"("+7")", 7);
        row("hexadecimal text", R"("0x1F")", 31);
        row("negative hexadecimal", R"("-0x10")", -16);
        row("bare 0x", R"("0x")", 0);
        row("capital X is not hex", R"("0X10")", 0);
        row("letters", R"("abc")", 0);
        // The whole text must be a number; a valid start such as "12" is not used.
        row("trailing garbage", R"("12abc")", 0);
        row("exponent text", R"("1e3")", 0);
        row("fraction text", R"("12.5")", 0);
        row("empty text", R"("")", 0);
        row("boolean", "true", 0);
        row("null", "null", 0);
        row("array", "[5]", 0);
        row("absent", nullptr, 0);
        // The two limits are still accepted. One step beyond either gives 0, not the nearest limit
        // and not a wrapped value.
        row("int64 max text", R"("9223372036854775807")", std::numeric_limits<qint64>::max());
        row("int64 min text", R"("-9223372036854775808")", std::numeric_limits<qint64>::min());
        row("above int64 text", R"("9223372036854775808")", 0);
        row("below int64 text", R"("-9223372036854775809")", 0);
        row("huge hexadecimal", R"("0x10000000000000000")", 0);
        // This number fits only an unsigned 64-bit integer. A plain cast to qint64 would make it
        // -1.
        row("unsigned above int64", "18446744073709551615", 0);
        // Converting a float outside the range of qint64 is undefined in C++, so the range has to
        // be tested before the cast.
        row("float above int64", "1e19", 0);
        row("float below int64", "-1e19", 0);
        // The minimum is a power of two and so exact as a double, which makes it a valid result
        // and not an overflow.
        row("float at int64 min", "-9223372036854775808.0", std::numeric_limits<qint64>::min());
    }
    void coerceInteger() {
        QFETCH(QByteArray, document);
        QFETCH(qint64, expected);
        const auto object = transfer::parseJson(document);
        QVERIFY(object);
        QCOMPARE(transfer::coerceInteger(transfer::presentValue(*object, "v")), expected);
    }

    // A peer can put a list nested many thousand levels deep where a port or size belongs; a value
    // that is no text and no number is no integer, whatever its depth.
    void coerceIntegerOfDeepValue() {
        // Built by hand because parseJson refuses anything deeper than 64 levels. Each pass puts a
        // one-element array in the current place and moves on to that element.
        Json deep;
        Json *level = &deep;
        for (int i = 0; i < 100000; ++i) {
            *level = Json::array({nullptr});
            level = &(*level)[0];
        }
        // Code that walked down or printed the value could run out of stack at this depth, so the
        // type must be decided from the outermost level alone.
        QCOMPARE(transfer::coerceInteger(&deep), 0);
    }

    void strictReadersTakeFallbackOrThrow() {
        const Json object = *transfer::parseJson(
            R"({"text":"a","nullText":null,"number":3,"float":3.0,"big":18446744073709551615,"flag":true})");
        QCOMPARE(transfer::readText(object, "text"), u"a"_qs);
        // A null text counts as missing and gives the fallback, whereas a value of another type
        // throws, as the checks further down show.
        QCOMPARE(transfer::readText(object, "nullText", u"d"_qs), u"d"_qs);
        QCOMPARE(transfer::readText(object, "missing", u"d"_qs), u"d"_qs);
        QCOMPARE(transfer::readOptionalText(object, "nullText"), std::nullopt);
        QCOMPARE(transfer::readInteger(object, "number", 0), 3);
        QCOMPARE(transfer::readInteger(object, "missing", 9), 9);
        QCOMPARE(transfer::readBool(object, "flag", false), true);
        QCOMPARE(transfer::readBool(object, "missing", true), true);

        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readText(object, "number"));
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readBool(object, "text", false));
        // Even a whole float such as 3.0 is refused here, although coerceInteger would accept it.
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readInteger(object, "float", 0));
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readInteger(object, "text", 0));
        // The number is an integer but too large for the signed result, so it throws and does not
        // wrap.
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readInteger(object, "big", 0));
    }

    void textFormOfValues() {
        const Json object = *transfer::parseJson(R"({"a":null,"b":7,"c":"x","d":true,"e":7.5})");
        QStringList forms;
        // The forms come out in document order. A text is given without its JSON quotes, so "x"
        // becomes x.
        for (const auto &[key, value] : object.items())
            forms << transfer::jsonTextForm(value);
        QCOMPARE(forms, (QStringList{u"null"_qs, u"7"_qs, u"x"_qs, u"true"_qs, u"7.5"_qs}));
    }

    void parseJson_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected"); // the value written back, or "refused"
        // nested(3) gives "[[[]]]".
        const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
        const auto same = [](const char *name, const char *text) {
            // Input and expected output are the same bytes, so a reordered member or a number that
            // changed its kind fails the row.
            QTest::newRow(name) << QByteArray(text) << QByteArray(text);
        };
        same("scalar at the root", "5");
        same("numbers keep their kind", R"([1,-2,18446744073709551615,2.5,53317.0])");
        same("empty containers", R"({"a":{},"b":[]})");
        same("order kept at every level", R"([{"z":1,"a":2},{"b":{"y":[],"x":null}}])");
        same("escapes", R"({"q":"a\nb\u0001"})");
        // The repeated "a" takes the value {"c":3} but stays in front of "b", where it first
        // appeared.
        QTest::newRow("repeated key keeps its first place and its last value")
            << QByteArray(R"({"a":1,"b":2,"a":{"c":3}})") << QByteArray(R"({"a":{"c":3},"b":2})");
        // The deepest nesting that is accepted; 65 levels, one more, is in the refused list.
        QTest::newRow("64 levels") << nested(64) << nested(64);

        // The deep entries are well-formed, so depth alone gets them refused. One is made of
        // objects, which shows that the limit does not count arrays only.
        const std::pair<const char *, QByteArray> refused[] = {
            {"65 levels", nested(65)},
            {"a hundred thousand levels", nested(100000)},
            {"objects too deep", QByteArray(R"({"a":)").repeated(65) + "1" + QByteArray(65, '}')},
            {"empty text", ""},
            {"cut short", R"({"a":)"},
            {"text after the value", "{} x"},
            {"invalid UTF-8", "[\"\xff\"]"},
        };
        for (const auto &[name, text] : refused)
            QTest::newRow(name) << text << QByteArray("refused");
    }
    void parseJson() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const auto value = transfer::parseJson(text);
        // A JSON text would be written with quotes, so the bare word "refused" can't be mistaken
        // for a parsed value.
        QCOMPARE(value ? transfer::serializeJson(*value) : QByteArray("refused"), expected);
    }

    void objectWriterKeepsFirstPlaceAndLastValue() {
        Json object = Json::array(); // whatever it held before, it becomes an empty object
        transfer::JsonObjectWriter members(object);
        QCOMPARE(transfer::serializeJson(object), QByteArray("{}"));
        members.member("z") = 1;
        members.member("a") = Json::object();
        // Giving "z" a second value replaces the number 1 but leaves "z" ahead of "a" in the
        // output.
        members.member("z") = u"文件"_qs;
        // Asking for an existing member returns a reference to it, so nested values can be filled
        // in after it was added.
        members.member("a")["inner"] = true;
        QCOMPARE(transfer::serializeJson(object), uR"({"z":"文件","a":{"inner":true}})"_qs.toUtf8());
    }

    void parseAndSerializeKeepOrderAndUtf8() {
        const QByteArray text = uR"({"z":1,"a":"文件 ü","m":[true,null]})"_qs.toUtf8();
        const auto value = transfer::parseJson(text);
        QVERIFY(value);
        QCOMPARE(transfer::serializeJson(*value), text);
        QCOMPARE((*value)["a"].get<QString>(), u"文件 ü"_qs);

        // A default Json is null and turns into an object at the first assignment by key.
        Json built;
        built["alias"] = u"桌面"_qs;
        QCOMPARE(transfer::serializeJson(built), uR"({"alias":"桌面"})"_qs.toUtf8());

        const nlohmann::json unordered = u"桌面"_qs; // the sorted-key form converts QString too
        QCOMPARE(unordered.get<QString>(), u"桌面"_qs);

        QCOMPARE(transfer::parseJson("{\"a\":"), std::nullopt);
        // The byte 0xff never occurs in UTF-8. The result is an empty optional and no exception,
        // so callers need only one check for bad input.
        QCOMPARE(transfer::parseJson("{\"a\":\"\xff\"}"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestJsonValue)
#include "test_json_value.moc"
