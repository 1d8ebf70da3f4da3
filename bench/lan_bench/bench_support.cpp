/*
 * Gives the bench commands their allocator settings, a memory figure, throwaway TLS identities and
 * printable status names. Passing one identity to both the certificate and the device helper keeps
 * the announced fingerprint in line with the certificate presented.
 */
#include "bench/lan_bench/bench_support.h"

#include "zelvan_transfer/core/models/own_device.h"

#include <QSslKey>
#include <malloc.h>
#include <sys/resource.h>

using namespace transfer;

void keepFreedMemoryForReuse() {
    // Requests below 16 MiB now come from the heap and not from mmap, and the top of the heap goes
    // back to the system only once more than 64 MiB of it is free.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, so 204800 gives 200 MiB.
    return double(usage.ru_maxrss) / 1024.0;
}

TlsIdentity benchIdentity() {
    const GeneratedIdentity made = generateIdentity();
    return TlsIdentity(made.certPem, made.keyPem, made.fingerprint);
}

ClientCertificate clientCertificateOf(const TlsIdentity &identity) {
    return {QSslCertificate(identity.certPem().toUtf8(), QSsl::Pem),
            QSslKey(identity.keyPem().toUtf8(), QSsl::Rsa, QSsl::Pem)};
}

PeerDevice benchDevice(const TlsIdentity &identity, const QString &alias, int port) {
    return describeOwnDevice(identity.fingerprint(), alias, u"127.0.0.1"_qs, port);
}

const char *statusName(TransferStatus status) {
    switch (status) {
    case TransferStatus::waitingAccept:
        return "waitingAccept";
    case TransferStatus::transferring:
        return "transferring";
    case TransferStatus::completed:
        return "completed";
    case TransferStatus::failed:
        return "failed";
    case TransferStatus::cancelled:
        return "cancelled";
    case TransferStatus::rejected:
        return "rejected";
    }
    return "?";
}
