/*
 * Reduces a locale to its bare language code and swaps an outdated code for the current one, so
 * that it can match the codes the string sets are listed under.
 */
#include "zelvan/strings/language.h"

QString zelvanPreferredLanguageSubtag(const QString &code) {
    // The two-letter subtags the IANA registry deprecates, with their preferred replacements.
    static const std::array<std::pair<QStringView, QStringView>, 5> replacements{
        {{u"in", u"id"}, {u"iw", u"he"}, {u"ji", u"yi"}, {u"jw", u"jv"}, {u"mo", u"ro"}}};
    for (const auto &[deprecated, preferred] : replacements) {
        if (code == deprecated)
            return preferred.toString();
    }
    // Codes outside the table, an empty one included, come back unchanged.
    return code;
}

QString zelvanStringsLanguage(const QLocale &locale) {
    // A language without a two-letter code gives an empty string here, which
    // ZelvanStringSet::resolve answers with English.
    return zelvanPreferredLanguageSubtag(QLocale::languageToCode(locale.language(), QLocale::ISO639Part1));
}
