/*
 * Checks which language the application's texts come in. A stored zh or en wins over the system,
 * and other stored values leave the choice to the system's locales. The interface goes through the
 * whole list of preferred locales, while the tray is given a single one. Both fall back to
 * English, but a direct lookup throws for a language that has no texts.
 */
#include "zelvan_ondrix/l10n/app_localizations.h"

#include <QTest>
#include <stdexcept>

using namespace ondrix;

class TestAppLocalizations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void interfaceLanguage_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");

        QTest::newRow("stored zh wins over an English system")
            << u"zh"_qs << QStringList{u"en-US"_qs} << u"zh"_qs;
        QTest::newRow("stored en wins over a Chinese system")
            << u"en"_qs << QStringList{u"zh-CN"_qs} << u"en"_qs;
        // Only the language part of the locale counts: this row and the next differ in script and
        // region and still get the same zh texts.
        QTest::newRow("system: simplified Chinese")
            << u"system"_qs << QStringList{u"zh-Hans-CN"_qs} << u"zh"_qs;
        QTest::newRow("system: traditional Chinese, Taiwan")
            << u"system"_qs << QStringList{u"zh-Hant-TW"_qs} << u"zh"_qs;
        QTest::newRow("system: British English") << u"system"_qs << QStringList{u"en-GB"_qs} << u"en"_qs;
        QTest::newRow("system: French alone falls back to English")
            << u"system"_qs << QStringList{u"fr-FR"_qs} << u"en"_qs;
        // fr-FR has no texts and is passed over, zh-TW is the first match, and en-US is not
        // reached. Falling back to English at the first unsupported entry would break this row.
        QTest::newRow("system: French then Chinese")
            << u"system"_qs << QStringList{u"fr-FR"_qs, u"zh-TW"_qs, u"en-US"_qs} << u"zh"_qs;
        // Both en and zh are on the list, and the user's order decides between them.
        QTest::newRow("system: Japanese then English")
            << u"system"_qs << QStringList{u"ja-JP"_qs, u"en"_qs, u"zh"_qs} << u"en"_qs;
        QTest::newRow("system: no preferred locale") << u"system"_qs << QStringList{} << u"en"_qs;
        // A stored code without texts is handled like "system", so zh-HK decides and the result is
        // not the English fallback.
        QTest::newRow("unknown stored code follows the system")
            << u"fr"_qs << QStringList{u"zh-HK"_qs} << u"zh"_qs;
    }
    void interfaceLanguage() {
        QFETCH(QString, stored);
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        QCOMPARE(resolveAppLocalizations(stored, preferred).localeName(), expected);
    }

    void trayLanguageLooksAtTheFirstSystemLocaleOnly_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("quit");
        QTest::addColumn<QString>("title");

        // With one locale to look at, French leads straight to English. The title is spelled
        // differently in the two languages, so that column tells them apart as well.
        QTest::newRow("French system")
            << u"system"_qs << u"fr-FR"_qs << u"Show"_qs << u"Quit"_qs << u"ZelVan Ondrix"_qs;
        QTest::newRow("Chinese system, any region")
            << u"system"_qs << u"zh-Hant-HK"_qs << u"显示"_qs << u"退出"_qs << u"ZelvanOndrix"_qs;
        QTest::newRow("stored en on a Chinese system")
            << u"en"_qs << u"zh-CN"_qs << u"Show"_qs << u"Quit"_qs << u"ZelVan Ondrix"_qs;
        QTest::newRow("stored zh on an English system")
            << u"zh"_qs << u"en-US"_qs << u"显示"_qs << u"退出"_qs << u"ZelvanOndrix"_qs;
    }
    void trayLanguageLooksAtTheFirstSystemLocaleOnly() {
        QFETCH(QString, stored);
        QFETCH(QString, systemLocale);
        QFETCH(QString, show);
        QFETCH(QString, quit);
        QFETCH(QString, title);
        // The tooltip and the application title are separate texts but are expected to be equal in
        // each language.
        const AppLocalizations &texts = trayAppLocalizations(stored, QLocale(systemLocale));
        QCOMPARE(texts.trayShow(), show);
        QCOMPARE(texts.trayQuit(), quit);
        QCOMPARE(texts.trayTooltip(), title);
        QCOMPARE(texts.appTitle(), title);
    }

    void delegateSupportsEnglishAndChineseOnly() {
        QVERIFY(AppLocalizationsDelegate::isSupported(QLocale(u"zh-CN"_qs)));
        QVERIFY(AppLocalizationsDelegate::isSupported(QLocale(u"en-GB"_qs)));
        QVERIFY(!AppLocalizationsDelegate::isSupported(QLocale(u"ja-JP"_qs)));
        // A supported locale loads by its language, so the region TW still gives the Chinese
        // texts.
        QVERIFY(AppLocalizationsDelegate::load(QLocale(u"zh-TW"_qs)).isChinese());
    }

    void lookupOfAnUnsupportedLocaleNamesIt() {
        // QFAIL records the failure and leaves the slot, so the catch block is entered only
        // through an exception from the lookup. The message has to name the language, or a caller
        // could not tell which locale was refused.
        try {
            lookupAppLocalizations(QLocale(u"ja-JP"_qs));
            QFAIL("Japanese has no texts");
        } catch (const std::invalid_argument &error) {
            QVERIFY2(QByteArray(error.what()).contains("ja"), error.what());
        }
    }

    void chooseReturnsTheTextOfTheLanguage() {
        const AppLocalizations &zh = lookupAppLocalizations(QLocale(u"zh"_qs));
        const AppLocalizations &en = lookupAppLocalizations(QLocale(u"en"_qs));
        // The English text is the first argument and the Chinese one the second, whatever the
        // language of the object.
        QCOMPARE(zh.choose(u"1 item"_qs, u"1 项"_qs), u"1 项"_qs);
        QCOMPARE(en.choose(u"1 item"_qs, u"1 项"_qs), u"1 item"_qs);
    }
};

QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "test_app_localizations.moc"
