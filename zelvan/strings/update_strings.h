#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>

// The texts of the "About & Updates" page, one constant set per language.
struct ZelvanUpdateStrings {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString checking MEMBER checking CONSTANT)
    Q_PROPERTY(QString upToDate MEMBER upToDate CONSTANT)
    Q_PROPERTY(QString size MEMBER size CONSTANT)
    Q_PROPERTY(QString whatsNew MEMBER whatsNew CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString checkFailed MEMBER checkFailed CONSTANT)
    Q_PROPERTY(QString networkError MEMBER networkError CONSTANT)

public:
    QString title;
    QString checking;
    QString upToDate;
    QString size;
    QString whatsNew;
    QString retry;
    QString checkFailed;
    QString networkError;

    // The set for the locale's language (see zelvanStringsLanguage).
    static const ZelvanUpdateStrings &of(const QLocale &locale = QLocale());
    // The table's set for an exact language code, Chinese for "zh", English for any other code.
    static const ZelvanUpdateStrings &resolve(QStringView code);
};
Q_DECLARE_METATYPE(ZelvanUpdateStrings)
