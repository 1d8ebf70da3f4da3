/*
 * Loads TLS fixtures from disk and turns an HttpClient request, which answers through a callback,
 * into an object a test can poll. request() fills in the message, start() sends it and returns a
 * shared Outcome, and the test runs its event loop until done is set. Only then do status() and
 * failedWith() say anything about how the request ended.
 */
#pragma once

#include "tests/support/raw_http_connection.h"
#include "zelvan_transfer/engine/http/http_client.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

namespace http_test {

inline QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(ZELVAN_HTTP_FIXTURES "/") + name);
    // qFatal ends the test program, so callers never get an empty array in place of an unreadable
    // file.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

inline QSslCertificate certificate(const QString &who) {
    return QSslCertificate(fixture(who + u"-cert.pem"_qs), QSsl::Pem);
}

inline QSslKey key(const QString &who) {
    // The algorithm is fixed to elliptic curve, so a PEM file with an RSA key would give a null
    // key.
    return QSslKey(fixture(who + u"-key.pem"_qs), QSsl::Ec, QSsl::Pem);
}

inline QSslConfiguration serverTls() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate(u"server"_qs));
    config.setPrivateKey(key(u"server"_qs));
    // QueryPeer asks the client for a certificate but lets the handshake go on without one.
    config.setPeerVerifyMode(QSslSocket::QueryPeer);
    return config;
}

// The outcome of one HttpClient request, waited for on the event loop.
struct Outcome {
    std::optional<transfer::HttpClientResponse> response;
    std::exception_ptr error;
    bool done = false;

    int status() const { return response ? response->status : -1; }
    template <class Error>
    bool failedWith() const {
        // An exception_ptr can only be inspected by rethrowing it. The match includes classes
        // derived from Error, and no error at all gives false.
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const Error &) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

inline std::shared_ptr<Outcome> start(transfer::HttpClient &client, transfer::HttpClientRequest request) {
    auto outcome = std::make_shared<Outcome>();
    // The callback shares ownership of the outcome, so a late answer still has somewhere to go
    // after the test has dropped its own pointer.
    client.send(std::move(request), [outcome](auto response, auto error) {
        outcome->response = std::move(response);
        outcome->error = error;
        outcome->done = true;
    });
    return outcome;
}

inline transfer::HttpClientRequest request(const QByteArray &method, const QByteArray &target,
                                           const QByteArray &body = {}) {
    transfer::HttpClientRequest request;
    request.method = method;
    request.target = target;
    request.body = body;
    return request;
}

using RawPeer = RawHttpConnection;

} // namespace http_test
