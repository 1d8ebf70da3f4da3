#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Whether `version` is three dot-separated parts, each "0" or 1 to 99999 without a leading zero.
bool zelvanValidVersion(const QString &version);

// Whether `version` is newer than `currentVersion`, comparing the parts as numbers; false when either is
// not a valid version.
bool zelvanIsNewer(const QString &version, const QString &currentVersion);

// A release the service offers for this application and platform, read from its release manifest.
class ZelvanRelease {
public:
    struct Fields {
        QString app;
        QString version;
        QString notes;
        QList<QPair<QString, QString>> notesLocales; // in the manifest's order
        QString pubDate;
        QString url;
        QString file;
        qint64 size = 0;
        QString sha256;
        qint64 versionCode = 0;
    };

    // The release for `platform`, or none when the manifest has a wrong shape: not an object, an invalid
    // version, no package entry for the platform, a file name that is a path (or "." or ".."), or neither
    // a file name nor an absolute address. A package given by file name alone lies beside the manifest.
    static std::optional<ZelvanRelease> parse(const nlohmann::ordered_json &json, const QString &baseUrl,
                                              const QString &app, const QString &platform);

    // The notes for a language code: the exact key, else the first key of the same language part, else
    // (also when that text is empty) the default notes.
    QString notesFor(const QString &code) const;

    const QString &app() const { return m_fields.app; }
    const QString &version() const { return m_fields.version; }
    const QString &notes() const { return m_fields.notes; }
    const QString &pubDate() const { return m_fields.pubDate; }
    const QString &url() const { return m_fields.url; }
    const QString &file() const { return m_fields.file; }
    qint64 size() const { return m_fields.size; }
    const QString &sha256() const { return m_fields.sha256; }
    qint64 versionCode() const { return m_fields.versionCode; }

private:
    explicit ZelvanRelease(Fields fields)
        : m_fields(std::move(fields)) {}

    Fields m_fields;
};
