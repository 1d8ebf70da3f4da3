#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>

// The texts of the mailbox, the ticket thread, the image preview and the form's pictures, one constant set
// per language.
struct ZelvanTicketStrings {
    Q_GADGET
    Q_PROPERTY(QString feedback MEMBER feedback CONSTANT)
    Q_PROPERTY(QString myFeedback MEMBER myFeedback CONSTANT)
    Q_PROPERTY(QString empty MEMBER empty CONSTANT)
    Q_PROPERTY(QString newFeedback MEMBER newFeedback CONSTANT)
    Q_PROPERTY(QString pending MEMBER pending CONSTANT)
    Q_PROPERTY(QString replied MEMBER replied CONSTANT)
    Q_PROPERTY(QString replyHint MEMBER replyHint CONSTANT)
    Q_PROPERTY(QString loadFailed MEMBER loadFailed CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString closed MEMBER closed CONSTANT)
    Q_PROPERTY(QString processing MEMBER processing CONSTANT)
    Q_PROPERTY(QString closedNotice MEMBER closedNotice CONSTANT)
    Q_PROPERTY(QString attach MEMBER attach CONSTANT)
    Q_PROPERTY(QString imageUploadFailed MEMBER imageUploadFailed CONSTANT)
    Q_PROPERTY(QString imagePreview MEMBER imagePreview CONSTANT)

public:
    QString feedback;
    QString myFeedback;
    QString empty;
    QString newFeedback;
    QString pending;
    QString replied;
    QString replyHint;
    QString loadFailed;
    QString retry;
    QString closed;
    QString processing;
    QString closedNotice;
    QString attach;
    QString imageUploadFailed;
    QString imagePreview;

    // The label of a ticket status: 1 replied, 2 closed, 3 processing, any other pending.
    QString statusLabel(int status) const;

    // The set for the locale's language (see zelvanStringsLanguage).
    static const ZelvanTicketStrings &of(const QLocale &locale = QLocale());
    // The table's set for an exact language code, Chinese for "zh", English for any other code.
    static const ZelvanTicketStrings &resolve(QStringView code);
};
Q_DECLARE_METATYPE(ZelvanTicketStrings)
