/*
 * Checks the translated text sets and the way a language code or a QLocale leads to one of them. A
 * locale is first reduced to a bare code by zelvanStringsLanguage, with deprecated codes replaced,
 * and resolve then picks the set for exactly that code or falls back to English. Completeness is
 * checked through Qt's property reflection, so the helpers work for each of the string types
 * without naming their keys. The last test covers lookups by category and by status number.
 */
#include "zelvan/strings/feedback_strings.h"
#include "zelvan/strings/language.h"
#include "zelvan/strings/ticket_strings.h"
#include "zelvan/strings/update_strings.h"

#include <QMetaProperty>
#include <QTest>

namespace {

QStringList allCodes() {
    // These two are added by hand to the codes listed in zelvanTableLanguages, so that the
    // completeness check covers them too.
    QStringList codes{u"zh"_qs, u"en"_qs};
    for (const char16_t *code : zelvanTableLanguages)
        codes << QString::fromUtf16(code);
    return codes;
}

// The texts of one set, key by key.
template <typename Strings>
QStringList textsOf(const Strings &strings) {
    QStringList texts;
    const QMetaObject &meta = Strings::staticMetaObject;
    // Starting at propertyOffset leaves out inherited properties. The order is the same for every
    // object of one type, so the lists of two languages line up key by key.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        texts << meta.property(i).readOnGadget(&strings).toString();
    return texts;
}

// Every language has a text for every key, and each table language has its own set.
template <typename Strings>
void checkComplete() {
    // English is the yardstick because resolve falls back to it for a code it doesn't know.
    const QStringList english = textsOf(Strings::resolve(u"en"));
    for (const QString &code : allCodes()) {
        const QStringList texts = textsOf(Strings::resolve(code));
        QCOMPARE(texts.size(), english.size());
        // A text of nothing but spaces counts as missing.
        for (const QString &text : texts)
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(code));
        // A code without a set of its own would silently get the English texts, and equal lists
        // reveal that. Only whole lists are compared, so a language may share single words with
        // English.
        if (code != u"en")
            QVERIFY2(texts != english, qPrintable(code));
    }
}

} // namespace

class TestStringTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The match is exact: a region, other letter case or a related code such as "no" for "nb"
    // leads to the English set. A caller with a full locale name has to reduce it to a bare code
    // first, or "zh-CN" would show English.
    void codesChooseTheirSet_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("zh") << u"zh"_qs << u"检查更新"_qs;
        QTest::newRow("en") << u"en"_qs << u"Check for updates"_qs;
        QTest::newRow("de") << u"de"_qs << u"Nach Updates suchen"_qs;
        QTest::newRow("region is not in the table") << u"zh-CN"_qs << u"Check for updates"_qs;
        QTest::newRow("nb") << u"nb"_qs << u"Se etter oppdateringer"_qs;
        QTest::newRow("no is not nb") << u"no"_qs << u"Check for updates"_qs;
        QTest::newRow("case counts") << u"DE"_qs << u"Check for updates"_qs;
        QTest::newRow("empty") << QString() << u"Check for updates"_qs;
    }

    void codesChooseTheirSet() {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QCOMPARE(ZelvanUpdateStrings::resolve(code).title, title);
    }

    void localesGiveTheirLanguage_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("Chinese, China") << QLocale(QLocale::Chinese, QLocale::China) << u"zh"_qs;
        // Script and territory are ignored, so traditional Chinese gets the same "zh" as the
        // mainland locale.
        QTest::newRow("Chinese, traditional script")
            << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan) << u"zh"_qs;
        QTest::newRow("Portuguese, Brazil") << QLocale(QLocale::Portuguese, QLocale::Brazil) << u"pt"_qs;
        QTest::newRow("deprecated in") << QLocale(u"in"_qs) << u"id"_qs;
        QTest::newRow("deprecated iw") << QLocale(u"iw"_qs) << u"he"_qs;
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << u"en"_qs;
    }

    void localesGiveTheirLanguage() {
        QFETCH(QLocale, locale);
        QFETCH(QString, code);
        QCOMPARE(zelvanStringsLanguage(locale), code);
    }

    void deprecatedSubtagsAreReplaced() {
        // The last pair shows that a code with no replacement comes back unchanged.
        const QList<std::pair<QString, QString>> cases{{u"in"_qs, u"id"_qs}, {u"iw"_qs, u"he"_qs},
                                                       {u"ji"_qs, u"yi"_qs}, {u"jw"_qs, u"jv"_qs},
                                                       {u"mo"_qs, u"ro"_qs}, {u"de"_qs, u"de"_qs}};
        for (const auto &[code, preferred] : cases)
            QCOMPARE(zelvanPreferredLanguageSubtag(code), preferred);
        // Follows the whole path from locale to text: "in" becomes "id" and finds the Indonesian
        // set, while "iw" becomes "he" and ends at the English text.
        QCOMPARE(ZelvanTicketStrings::of(QLocale(u"in"_qs)).retry, u"Coba lagi"_qs);
        QCOMPARE(ZelvanTicketStrings::of(QLocale(u"iw"_qs)).retry, u"Retry"_qs);
    }

    void everySetIsComplete() {
        checkComplete<ZelvanFeedbackStrings>();
        checkComplete<ZelvanTicketStrings>();
        checkComplete<ZelvanUpdateStrings>();
    }

    void namesOfCategoriesAndStatuses() {
        const auto &chinese = ZelvanFeedbackStrings::resolve(u"zh");
        QCOMPARE(chinese.categoryName(u"suggestion"_qs), u"建议"_qs);
        // A category with no name in the set is returned as it was passed in, so the user sees the
        // raw key and not an empty label.
        QCOMPARE(chinese.categoryName(u"feature"_qs), u"feature"_qs);
        const auto &tickets = ZelvanTicketStrings::resolve(u"en");
        // Numbers outside 0 to 3 get the label of 0, so both 7 and -1 read "Pending".
        const QList<std::pair<int, QString>> statuses{{0, u"Pending"_qs}, {1, u"Replied"_qs},
                                                      {2, u"Closed"_qs},  {3, u"Processing"_qs},
                                                      {7, u"Pending"_qs}, {-1, u"Pending"_qs}};
        for (const auto &[status, label] : statuses)
            QCOMPARE(tickets.statusLabel(status), label);
    }
};

QTEST_GUILESS_MAIN(TestStringTables)

#include "test_string_tables.moc"
