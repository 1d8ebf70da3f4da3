#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace ondrix {

// The texts of one interface language. Screens hold their own English / Chinese pairs and pick one
// with `choose`; the few texts that belong to no screen live here.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // "en" or "zh": the name the screens hand to the plural rules.
    QString localeName() const { return m_localeName; }
    bool isChinese() const { return m_localeName == u"zh"; }
    QString choose(const QString &english, const QString &chinese) const {
        return isChinese() ? chinese : english;
    }

    QString appTitle() const { return choose(u"ZelVan Ondrix"_qs, u"ZelvanOndrix"_qs); }
    QString trayTooltip() const { return appTitle(); }
    QString trayShow() const { return choose(u"Show"_qs, u"显示"_qs); }
    QString trayQuit() const { return choose(u"Quit"_qs, u"退出"_qs); }

protected:
    explicit AppLocalizations(QString localeName)
        : m_localeName(std::move(localeName)) {}

private:
    QString m_localeName;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn()
        : AppLocalizations(u"en"_qs) {}
};

class AppLocalizationsZh final : public AppLocalizations {
public:
    AppLocalizationsZh()
        : AppLocalizations(u"zh"_qs) {}
};

// English for "en", Chinese for "zh" (any script or region); any other language throws
// std::invalid_argument naming the locale.
const AppLocalizations &lookupAppLocalizations(const QLocale &locale);

struct AppLocalizationsDelegate {
    static bool isSupported(const QLocale &locale);
    static const AppLocalizations &load(const QLocale &locale) { return lookupAppLocalizations(locale); }
};

// The interface language: a stored "zh" or "en" decides; otherwise ("system" or anything else) the first of
// the preferred locales (BCP 47 names, most preferred first) whose language is supported; English when none
// is.
const AppLocalizations &resolveAppLocalizations(const QString &storedLanguage,
                                                const QStringList &preferredLocales);

// The tray labels are chosen once at start and only from the first system locale, so a system that prefers
// French, then Chinese has Chinese screens but an English tray.
const AppLocalizations &trayAppLocalizations(const QString &storedLanguage, const QLocale &systemLocale);

} // namespace ondrix
