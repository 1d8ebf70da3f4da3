/*
 * Derives the connection settings for one peer and keeps its idle HTTP clients for reuse. The
 * options from endpointOf can be narrowed with withLimits, and UploadClients then creates its
 * clients from them when none is idle.
 */
#include "zelvan_transfer/engine/transfer/sending/peer_connections.h"

#include <QUrl>

namespace transfer {

PeerEndpoint endpointOf(const PeerDevice &target, const std::optional<ClientCertificate> &identity) {
    // Trimmed before the check, so a fingerprint of nothing but white space counts as missing and
    // is refused for HTTPS.
    const QString fingerprint = target.fingerprint().trimmed().toLower();
    if (target.https() && fingerprint.isEmpty())
        throw TransferCertificateException(u"the peer announced no certificate fingerprint"_qs);
    HttpClientOptions options{.tls = target.https(),
                              .pinnedFingerprint = target.https() ? fingerprint : QString()};
    // Over plain HTTP the local certificate and key are left out even when an identity is given.
    if (identity && target.https()) {
        options.localCertificate = identity->certificate;
        options.localKey = identity->key;
    }
    return {target.ip(), static_cast<quint16>(target.port()), options};
}

HttpClientOptions withLimits(HttpClientOptions options, std::chrono::milliseconds connect,
                             std::chrono::milliseconds answer, qint64 maxBody) {
    options.connectTimeout = connect;
    options.answerTimeout = answer;
    options.maxResponseBody = maxBody;
    return options;
}

QByteArray queryPair(const char *name, const QString &value) {
    // The encoding covers separators too: a value of "a&b" becomes "a%26b" and stays one
    // parameter. The name is written as it is.
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

UploadClients::UploadClients(HttpClientOptions options, PeerEndpoint endpoint)
    : m_endpoint(std::move(endpoint))
    , m_options(std::move(options)) {}

std::unique_ptr<HttpClient> UploadClients::take() {
    // A new client is made only when none is idle; otherwise the one given back last goes out
    // first.
    if (m_idle.empty())
        return std::make_unique<HttpClient>(m_endpoint.host, m_endpoint.port, m_options);
    std::unique_ptr<HttpClient> client = std::move(m_idle.back());
    m_idle.pop_back();
    return client;
}

void UploadClients::give(std::unique_ptr<HttpClient> client) {
    m_idle.push_back(std::move(client));
}

} // namespace transfer
