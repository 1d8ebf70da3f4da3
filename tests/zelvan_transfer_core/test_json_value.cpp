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
        const auto row = [](const char *name, const char *value, qint64 expected) {
            QTest::newRow(name) << (value ? QByteArray(R"({"v":)") + value + '}' : QByteArray("{}"))
                                << expected;
        };
        row("integer", "53317", 53317);
        row("negative integer", "-5", -5);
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
        row("trailing garbage", R"("12abc")", 0);
        row("exponent text", R"("1e3")", 0);
        row("fraction text", R"("12.5")", 0);
        row("empty text", R"("")", 0);
        row("boolean", "true", 0);
        row("null", "null", 0);
        row("array", "[5]", 0);
        row("absent", nullptr, 0);
        row("int64 max text", R"("9223372036854775807")", std::numeric_limits<qint64>::max());
        row("int64 min text", R"("-9223372036854775808")", std::numeric_limits<qint64>::min());
        row("above int64 text", R"("9223372036854775808")", 0);
        row("below int64 text", R"("-9223372036854775809")", 0);
        row("huge hexadecimal", R"("0x10000000000000000")", 0);
        row("unsigned above int64", "18446744073709551615", 0);
        row("float above int64", "1e19", 0);
        row("float below int64", "-1e19", 0);
        row("float at int64 min", "-9223372036854775808.0", std::numeric_limits<qint64>::min());
    }
    void coerceInteger() {
        QFETCH(QByteArray, document);
        QFETCH(qint64, expected);
        const auto object = transfer::parseJson(document);
        QVERIFY(object);
        QCOMPARE(transfer::coerceInteger(transfer::presentValue(*object, "v")), expected);
    }

    void strictReadersTakeFallbackOrThrow() {
        const Json object = *transfer::parseJson(
            R"({"text":"a","nullText":null,"number":3,"float":3.0,"big":18446744073709551615,"flag":true})");
        QCOMPARE(transfer::readText(object, "text"), u"a"_qs);
        QCOMPARE(transfer::readText(object, "nullText", u"d"_qs), u"d"_qs);
        QCOMPARE(transfer::readText(object, "missing", u"d"_qs), u"d"_qs);
        QCOMPARE(transfer::readOptionalText(object, "nullText"), std::nullopt);
        QCOMPARE(transfer::readInteger(object, "number", 0), 3);
        QCOMPARE(transfer::readInteger(object, "missing", 9), 9);
        QCOMPARE(transfer::readBool(object, "flag", false), true);
        QCOMPARE(transfer::readBool(object, "missing", true), true);

        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readText(object, "number"));
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readBool(object, "text", false));
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readInteger(object, "float", 0));
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readInteger(object, "text", 0));
        QVERIFY_THROWS_EXCEPTION(transfer::JsonDecodeError, transfer::readInteger(object, "big", 0));
    }

    void textFormOfValues() {
        const Json object = *transfer::parseJson(R"({"a":null,"b":7,"c":"x","d":true,"e":7.5})");
        QStringList forms;
        for (const auto &[key, value] : object.items())
            forms << transfer::jsonTextForm(value);
        QCOMPARE(forms, (QStringList{u"null"_qs, u"7"_qs, u"x"_qs, u"true"_qs, u"7.5"_qs}));
    }

    void parseAndSerializeKeepOrderAndUtf8() {
        const QByteArray text = uR"({"z":1,"a":"文件 ü","m":[true,null]})"_qs.toUtf8();
        const auto value = transfer::parseJson(text);
        QVERIFY(value);
        QCOMPARE(transfer::serializeJson(*value), text);
        QCOMPARE((*value)["a"].get<QString>(), u"文件 ü"_qs);

        Json built;
        built["alias"] = u"桌面"_qs;
        QCOMPARE(transfer::serializeJson(built), uR"({"alias":"桌面"})"_qs.toUtf8());

        const nlohmann::json unordered = u"桌面"_qs; // the sorted-key form converts QString too
        QCOMPARE(unordered.get<QString>(), u"桌面"_qs);

        QCOMPARE(transfer::parseJson("{\"a\":"), std::nullopt);
        QCOMPARE(transfer::parseJson("{\"a\":\"\xff\"}"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestJsonValue)
#include "test_json_value.moc"
