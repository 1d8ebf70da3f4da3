#pragma once

#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/security/tls_identity.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

// Helpers the sending commands of lan_bench share.

// glibc hands big blocks back to the system and maps fresh pages for the next ones; Qt's socket and TLS
// buffers then fault in new pages for every block and halve the rate. Keeping freed memory a little
// longer avoids that at the cost of a few MiB.
void keepFreedMemoryForReuse();

// Resident memory at its highest so far, in MiB.
double peakRssMiB();

// A fresh identity made for this run only.
transfer::TlsIdentity benchIdentity();
transfer::ClientCertificate clientCertificateOf(const transfer::TlsIdentity &identity);
transfer::PeerDevice benchDevice(const transfer::TlsIdentity &identity, const QString &alias,
                                 int port = 53317);

const char *statusName(transfer::TransferStatus status);

// Runs the event loop until the task ends; gives its value or rethrows its error.
template <typename T>
T runUntilDone(QCoro::Task<T> &task) {
    std::optional<T> value;
    std::exception_ptr error;
    QEventLoop loop;
    auto waiter = [](QCoro::Task<T> &running, std::optional<T> &into, std::exception_ptr &failure,
                     QEventLoop &done) -> QCoro::Task<void> {
        try {
            into.emplace(co_await running);
        } catch (...) {
            failure = std::current_exception();
        }
        done.quit();
    }(task, value, error, loop);
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}
