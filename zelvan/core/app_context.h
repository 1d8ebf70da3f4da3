#pragma once

#include <QString>

// The application's identity, sent with every new ticket; `contact` pre-fills the feedback form.
class ZelvanAppContext {
public:
    struct Fields {
        QString app;
        QString version;
        QString platform;
        QString contact;
    };

    explicit ZelvanAppContext(Fields fields)
        : m_fields(std::move(fields)) {}

    const QString &app() const { return m_fields.app; }
    const QString &version() const { return m_fields.version; }
    const QString &platform() const { return m_fields.platform; }
    const QString &contact() const { return m_fields.contact; }

private:
    Fields m_fields;
};
