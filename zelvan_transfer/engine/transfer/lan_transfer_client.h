#pragma once

#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/transfer/cancel_token.h"
#include "zelvan_transfer/core/transfer/failure_kind.h"

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace transfer {

// The receiver asks for a PIN or refused the one given.
class TransferAuthException : public TransferError {
public:
    explicit TransferAuthException(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The TLS handshake failed: the peer's certificate is not the one it announced.
class TransferCertificateException : public TransferError {
public:
    explicit TransferCertificateException(const QString &handshakeError);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A failure of the send that is neither of the two above, such as an unusable answer.
class TransferStateError : public TransferError {
public:
    TransferStateError(FailureKind kind, const QString &message)
        : TransferError(kind, message.toStdString()) {}
};

// The certificate and key this device presents when a receiver asks who is calling.
struct ClientCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

// Limits for opening each connection, for the prepare-upload answer (the receiver's user may take a
// minute to decide) and for an upload's answer once its body is sent.
struct LanTransferTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds prepare{65'000};
    std::chrono::milliseconds upload{60'000};
};

struct SendFilesArguments {
    std::shared_ptr<CancelToken> cancelToken;
    QList<TransferFileMeta> files;
    std::function<void(const TransferSession &)> onUpdate;
    std::optional<QString> pin;
    PeerDevice self;
    PeerDevice target;
};

// Sends files and texts to one peer: a prepare-upload request, then one upload per accepted file over
// connections pinned to the peer's announced certificate, resuming where the receiver says it holds
// bytes already. Every change goes to onUpdate as a new session snapshot. Holds no state between sends.
class LanTransferClient {
public:
    explicit LanTransferClient(std::optional<ClientCertificate> identity = std::nullopt,
                               LanTransferTimeouts timeouts = {});

    // Resolves to the last snapshot (completed, failed, cancelled or rejected). Fails with
    // TransferAuthException, TransferCertificateException, TransferStateError or the network error itself.
    QCoro::Task<TransferSession> sendFiles(SendFilesArguments arguments) const;

private:
    std::optional<ClientCertificate> m_identity;
    LanTransferTimeouts m_timeouts;
};

} // namespace transfer
