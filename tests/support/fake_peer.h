#pragma once

#include "tests/support/tls_fixtures.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/engine/http/http_server.h"

#include <QHash>
#include <QSslCertificate>
#include <algorithm>
#include <functional>

// A peer's HTTP(S) server on 127.0.0.1 that records every request and answers it as the test says.
class FakePeer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QByteArray method;
        QByteArray path;
        transfer::FormQuery query;
        transfer::HttpHeaders headers;
        QByteArray body;
        QSslCertificate clientCertificate;
        QString queryValue(const QString &name) const { return query.value(name).value_or(QString()); }
    };
    // Called once the whole body arrived; must answer the exchange, now or later.
    using Answer = std::function<void(transfer::HttpExchange *exchange, const Seen &seen)>;

    // The fingerprint of a peer presenting the identity `who`.
    static QString fingerprintOf(const QString &who) {
        return transfer::Sha256::hexOf(tls_fixtures::certificate(who).toDer());
    }

    // `who` names the identity in tls_fixtures the server presents; empty serves plain HTTP.
    explicit FakePeer(const QString &who = u"peer_a"_qs, QObject *parent = nullptr)
        : QObject(parent)
        , m_who(who) {
        m_server.setFallback([this](transfer::HttpExchange *exchange) { receive(exchange); });
        m_server.listen(0, who.isEmpty() ? std::nullopt : std::optional(tls_fixtures::serving(who)));
    }

    quint16 port() const { return m_server.port(); }
    QString fingerprint() const { return m_who.isEmpty() ? QString() : fingerprintOf(m_who); }

    void answer(const QByteArray &method, const QByteArray &path, Answer answer) {
        m_answers.insert(method + ' ' + path, std::move(answer));
    }
    // Answers with a fixed status and body.
    void answer(const QByteArray &method, const QByteArray &path, int status, const QByteArray &body = {}) {
        answer(method, path, [status, body](transfer::HttpExchange *exchange, const Seen &) {
            transfer::HttpResponse response = transfer::HttpResponse::empty(transfer::HttpStatus(status));
            response.body = body;
            exchange->respond(response);
        });
    }
    // Called for every piece of an upload body as it arrives, before the body ends.
    std::function<void(transfer::HttpExchange *exchange)> onUploadChunk;

    QList<Seen> seen;
    int count(const QByteArray &path) const {
        return int(std::count_if(seen.begin(), seen.end(), [&](const Seen &s) { return s.path == path; }));
    }
    QList<Seen> all(const QByteArray &path) const {
        QList<Seen> result;
        for (const Seen &s : seen)
            if (s.path == path)
                result << s;
        return result;
    }

private:
    void receive(transfer::HttpExchange *exchange) {
        auto body = std::make_shared<QByteArray>();
        const bool upload = exchange->request().path == "/api/localsend/v2/upload";
        exchange->streamBody(
            [this, exchange, body, upload](QByteArrayView chunk) {
                body->append(chunk);
                if (upload && onUploadChunk)
                    onUploadChunk(exchange);
            },
            [this, exchange, body] {
                const transfer::HttpRequest &request = exchange->request();
                Seen entry{request.method,  request.path, request.query,
                           request.headers, *body,        request.peerCertificate};
                seen.append(entry);
                const auto handler = m_answers.constFind(request.method + ' ' + request.path);
                if (handler == m_answers.constEnd())
                    exchange->respond(transfer::HttpResponse::empty(transfer::HttpStatus::notFound));
                else
                    (*handler)(exchange, entry);
            });
    }

    QString m_who;
    transfer::HttpServer m_server;
    QHash<QByteArray, Answer> m_answers;
};
