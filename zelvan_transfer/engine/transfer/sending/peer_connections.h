#pragma once

#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/engine/http/http_client.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace transfer {

// Where the connections of one send go and how: TLS pinned to the fingerprint the peer announced, this
// device's certificate presented.
struct PeerEndpoint {
    QString host;
    quint16 port = 0;
    HttpClientOptions options;
};

// A peer that claims HTTPS without a fingerprint is refused with TransferCertificateException rather than
// trusted blindly.
PeerEndpoint endpointOf(const PeerDevice &target, const std::optional<ClientCertificate> &identity);

HttpClientOptions withLimits(HttpClientOptions options, std::chrono::milliseconds connect,
                             std::chrono::milliseconds answer, qint64 maxBody);

// `name=value` with the value percent-encoded, for a request's query.
QByteArray queryPair(const char *name, const QString &value);

// Clients of the uploads of one send, kept between uploads so that small files do not each pay for a
// connection and a handshake. Every one is pinned to the same fingerprint. A client that is not given back
// (its upload failed) closes its connection when it goes.
class UploadClients {
public:
    UploadClients(HttpClientOptions options, PeerEndpoint endpoint);

    std::unique_ptr<HttpClient> take();
    void give(std::unique_ptr<HttpClient> client);

private:
    PeerEndpoint m_endpoint;
    HttpClientOptions m_options;
    std::vector<std::unique_ptr<HttpClient>> m_idle;
};

} // namespace transfer
