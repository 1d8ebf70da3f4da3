#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrlQuery>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace transfer {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The value of the first header with this name (compared without regard to case), or none.
std::optional<QByteArray> findHeader(const HttpHeaders &headers, QByteArrayView name);

// A body that is produced while it is sent (a file, for instance), so it never has to be in memory whole.
class HttpBodySource {
public:
    virtual ~HttpBodySource() = default;
    // The number of bytes the body has in total; sent as its length.
    virtual qint64 size() const = 0;
    // The next at most maxBytes bytes; empty only once every byte was given. Throws on failure.
    virtual QByteArray read(qint64 maxBytes) = 0;
};

// The bytes of a file from an offset to its end.
class FileBodySource : public HttpBodySource {
public:
    // Throws std::runtime_error when the file cannot be opened or is shorter than the offset.
    explicit FileBodySource(const QString &path, qint64 offset = 0);
    qint64 size() const override { return m_size; }
    QByteArray read(qint64 maxBytes) override;

private:
    QFile m_file;
    qint64 m_size = 0;
    qint64 m_remaining = 0;
};

struct HttpRequest {
    QByteArray method;
    QByteArray path; // the target without its query, exactly as sent
    QUrlQuery query;
    HttpHeaders headers;
    QHostAddress remoteAddress;
    QSslCertificate peerCertificate; // null over plain HTTP or when the client presented none

    std::optional<QByteArray> header(QByteArrayView name) const { return findHeader(headers, name); }
    // The decoded value of a query parameter; empty when absent.
    QString queryValue(const QString &name) const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;
    // When set, the body is streamed from here instead of taken from `body`.
    std::shared_ptr<HttpBodySource> bodySource;

    static HttpResponse empty(int status);
    // Compact JSON text, media type application/json with UTF-8 as character set.
    static HttpResponse json(int status, const nlohmann::ordered_json &object);
};

} // namespace transfer
