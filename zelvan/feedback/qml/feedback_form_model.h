#pragma once

#include "zelvan/feedback/qml/feedback_page_model.h"

#include <QQmlParserStatus>
#include <QVariantList>

// The feedback form: category, message, contact and pictures, and the submit with its error line. One
// request key serves every attempt until a submit succeeds, so the service can tell a repeated one.
class ZelvanFeedbackFormModel : public ZelvanFeedbackPageModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(QString contact READ contact WRITE setContact NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString requestKey READ requestKey NOTIFY changed)

public:
    static constexpr int maxMessageLength = 5000;
    static constexpr int maxContactLength = 255;

    explicit ZelvanFeedbackFormModel(QObject *parent = nullptr);

    const QString &category() const { return m_category; }
    void setCategory(const QString &category);
    // [{value, label}] of "bug", "suggestion" and "other".
    QVariantList categories() const;
    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    const QString &contact() const { return m_contact; }
    void setContact(const QString &contact);
    bool submitting() const { return m_submitting; }
    const QString &error() const { return m_error; }
    const QString &requestKey() const { return m_requestKey; }

    Q_INVOKABLE void pickImages();
    Q_INVOKABLE void submit();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    // The service took the feedback; the page closes with a thank-you toast.
    void submitted(const QString &toast);

private:
    void setError(const QString &error);
    void fail(const QString &error);

    QString m_category = u"bug"_qs;
    QString m_message;
    QString m_contact;
    QString m_requestKey;
    bool m_submitting = false;
    QString m_error;
    ZelvanAppContext m_appContext{{}};
};
