#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <utility>

// The language code the framework's string sets are chosen by: the language part of `locale`, with a
// deprecated subtag replaced by its preferred form ("in" gives "id", "iw" gives "he").
QString zelvanStringsLanguage(const QLocale &locale);
QString zelvanPreferredLanguageSubtag(const QString &code);

// The nineteen languages every string set translates, besides its own Chinese and English sets.
inline constexpr std::array<const char16_t *, 19> zelvanTableLanguages{
    u"ar", u"da", u"de", u"es", u"fi", u"fr", u"hi", u"id", u"it", u"ja",
    u"ko", u"nb", u"nl", u"pl", u"pt", u"sv", u"th", u"tr", u"vi"};

// One string set: the table's translations in the order of zelvanTableLanguages, then Chinese and English.
template <typename Strings>
struct ZelvanStringSet {
    std::array<Strings, 19> table;
    Strings chinese;
    Strings english;

    // The table's set for an exact code, Chinese for "zh", English for anything else.
    const Strings &resolve(QStringView code) const {
        for (std::size_t i = 0; i < zelvanTableLanguages.size(); ++i) {
            if (code == QStringView(zelvanTableLanguages[i]))
                return table[i];
        }
        return code == u"zh" ? chinese : english;
    }
};
