/*
 * Selects one of two shared text objects, English or Chinese, from a stored setting and from
 * locales. The two choosing functions try the stored setting first and end in English when nothing
 * matches, whereas the plain lookup throws. Callers receive references to objects with static
 * storage, so they neither own nor free them.
 */
#include "zelvan_ondrix/l10n/app_localizations.h"

#include <stdexcept>

namespace ondrix {

namespace {

const AppLocalizationsEn english;
const AppLocalizationsZh chinese;

// QLocale already maps deprecated language codes (iw, in, ...) to their current languages.
const AppLocalizations *forLanguage(QLocale::Language language) {
    switch (language) {
    case QLocale::English:
        return &english;
    case QLocale::Chinese:
        return &chinese;
    default:
        return nullptr;
    }
}

// The match is exact and case-sensitive: "zh_CN" or "ZH" gives null, and the caller moves on to
// the locales.
const AppLocalizations *forStoredLanguage(const QString &storedLanguage) {
    if (storedLanguage == u"zh")
        return &chinese;
    if (storedLanguage == u"en")
        return &english;
    return nullptr;
}

} // namespace

const AppLocalizations &lookupAppLocalizations(const QLocale &locale) {
    if (const AppLocalizations *texts = forLanguage(locale.language()))
        return *texts;
    throw std::invalid_argument("AppLocalizations has no texts for the unsupported locale \"" +
                                locale.bcp47Name().toStdString() + "\"");
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) {
    return forLanguage(locale.language()) != nullptr;
}

const AppLocalizations &resolveAppLocalizations(const QString &storedLanguage,
                                                const QStringList &preferredLocales) {
    if (const AppLocalizations *stored = forStoredLanguage(storedLanguage))
        return *stored;
    // With "fr-FR", "zh-CN", "en-US", French is skipped and Chinese is returned before English is
    // looked at. An empty list goes straight to the fallback.
    for (const QString &name : preferredLocales) {
        const QLocale locale(name);
        if (AppLocalizationsDelegate::isSupported(locale))
            return AppLocalizationsDelegate::load(locale);
    }
    return english;
}

const AppLocalizations &trayAppLocalizations(const QString &storedLanguage, const QLocale &systemLocale) {
    if (const AppLocalizations *stored = forStoredLanguage(storedLanguage))
        return *stored;
    const AppLocalizations *system = forLanguage(systemLocale.language());
    return system ? *system : english;
}

} // namespace ondrix
