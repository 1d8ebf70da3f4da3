#pragma once

#include "zelvan_transfer/core/protocol/form_query.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>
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
    // The next at most maxBytes bytes; empty only once every byte was given. Called only while ready().
    // Throws on failure.
    virtual QByteArray read(qint64 maxBytes) = 0;
    // False while a source that works ahead of the reader has nothing to give yet.
    virtual bool ready() const { return true; }
    // Calls wake once, on the calling thread's event loop, when ready() has turned true again; replaces a
    // wake asked for before.
    virtual void callWhenReady(std::function<void()> wake) { Q_UNUSED(wake); }
};

// The bytes of a file from an offset on: all up to its end, or `length` of them. They are read on the I/O
// thread a few blocks ahead of the reader, so the event loop waits neither for the disk nor for the copy.
class FileBodySource : public HttpBodySource {
public:
    static constexpr qint64 blockSize = 256 * 1024;

    // Throws std::runtime_error when the file cannot be opened or is shorter than offset and length.
    explicit FileBodySource(const QString &path, qint64 offset = 0,
                            std::optional<qint64> length = std::nullopt);
    ~FileBodySource() override;
    qint64 size() const override { return m_size; }
    QByteArray read(qint64 maxBytes) override;
    bool ready() const override;
    void callWhenReady(std::function<void()> wake) override;

private:
    struct Reader;
    void readAhead();
    void arrived(QByteArray block, qint64 wanted, const QString &error);

    std::shared_ptr<Reader> m_reader;
    qint64 m_size = 0;
    qint64 m_untaken = 0;     // not yet given by read()
    qint64 m_unrequested = 0; // not yet asked of the I/O thread
    QList<QByteArray> m_blocks;
    int m_reading = 0; // blocks asked for and not yet arrived
    std::optional<QString> m_error;
    std::function<void()> m_wake;
};

struct HttpRequest {
    QByteArray method;
    QByteArray path; // the target without its query, exactly as sent
    FormQuery query; // decoded as forms write it; a request with a malformed query is refused with 400
    HttpHeaders headers;
    QHostAddress remoteAddress;
    QSslCertificate peerCertificate; // null over plain HTTP or when the client presented none

    std::optional<QByteArray> header(QByteArrayView name) const { return findHeader(headers, name); }
    // The decoded value of a query parameter; empty when absent.
    QString queryValue(const QString &name) const;
};

// The answers the servers give, by name. A peer's answer read by the client may carry any other code.
enum class HttpStatus : unsigned {
    ok = 200,
    noContent = 204,
    partialContent = 206,
    badRequest = 400,
    unauthorized = 401,
    forbidden = 403,
    notFound = 404,
    methodNotAllowed = 405,
    conflict = 409,
    payloadTooLarge = 413,
    rangeNotSatisfiable = 416,
    unprocessableEntity = 422,
    requestHeaderFieldsTooLarge = 431,
    // Not a registered code: what a peer hears when the user cancelled the transfer it was uploading to.
    clientClosedRequest = 499,
    internalServerError = 500,
    notImplemented = 501,
    serviceUnavailable = 503,
};

struct HttpResponse {
    HttpStatus status = HttpStatus::ok;
    HttpHeaders headers;
    QByteArray body;
    // When set, the body is streamed from here instead of taken from `body`.
    std::shared_ptr<HttpBodySource> bodySource;

    static HttpResponse empty(HttpStatus status);
    // Compact JSON text, media type application/json with UTF-8 as character set.
    static HttpResponse json(HttpStatus status, const nlohmann::ordered_json &object);
};

} // namespace transfer
