#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>

// The texts of the feedback form and the category names of the ticket list, one constant set per language.
struct ZelvanFeedbackStrings {
    Q_GADGET
    Q_PROPERTY(QString composeTitle MEMBER composeTitle CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString bug MEMBER bug CONSTANT)
    Q_PROPERTY(QString suggestion MEMBER suggestion CONSTANT)
    Q_PROPERTY(QString other MEMBER other CONSTANT)
    Q_PROPERTY(QString details MEMBER details CONSTANT)
    Q_PROPERTY(QString detailsHint MEMBER detailsHint CONSTANT)
    Q_PROPERTY(QString contact MEMBER contact CONSTANT)
    Q_PROPERTY(QString submit MEMBER submit CONSTANT)
    Q_PROPERTY(QString submitted MEMBER submitted CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)
    Q_PROPERTY(QString submitFailed MEMBER submitFailed CONSTANT)
    Q_PROPERTY(QString networkError MEMBER networkError CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)

public:
    QString composeTitle;
    QString type;
    QString bug;
    QString suggestion;
    QString other;
    QString details;
    QString detailsHint;
    QString contact;
    QString submit;
    QString submitted;
    QString emptyMessage;
    QString submitFailed;
    QString networkError;
    QString cancel;

    // The name of a ticket category: the translated name of "bug", "suggestion" and "other", else the
    // category text itself.
    QString categoryName(const QString &category) const;

    // The set for the locale's language (see zelvanStringsLanguage).
    static const ZelvanFeedbackStrings &of(const QLocale &locale = QLocale());
    // The table's set for an exact language code, Chinese for "zh", English for any other code.
    static const ZelvanFeedbackStrings &resolve(QStringView code);
};
Q_DECLARE_METATYPE(ZelvanFeedbackStrings)
