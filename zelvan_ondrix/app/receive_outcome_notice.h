/*
 * Carries the result of a finished receive as a value that is filled once through a plain struct
 * and then read through accessors. There are no setters, so a different outcome needs a new
 * notice. The accessors that return references are valid only as long as the notice itself.
 */
#pragma once

#include "zelvan_transfer/core/models/transfer_session.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ondrix {

// The notice of a finished receive that the shell page shows as an overlay. A new id restarts its display.
class ReceiveOutcomeNotice {
public:
    // Lets the creator name just the members it has. What is left out keeps its default, so a
    // failed receive must set `status` explicitly or it reads as completed.
    struct Fields {
        QString id;
        QString peerAlias;
        QString fileName;
        int fileCount = 0;
        qint64 totalBytes = 0;
        QStringList savedPaths;
        transfer::TransferStatus status = transfer::TransferStatus::completed;
        std::optional<QString> errorMessage;
        // Also `unknown` when nothing failed, so it has meaning only together with `status`.
        transfer::FailureKind errorKind = transfer::FailureKind::unknown;
    };

    explicit ReceiveOutcomeNotice(Fields fields)
        : m(std::move(fields)) {}

    const QString &id() const { return m.id; }
    const QString &peerAlias() const { return m.peerAlias; }
    const QString &fileName() const { return m.fileName; }
    int fileCount() const { return m.fileCount; }
    qint64 totalBytes() const { return m.totalBytes; }
    const QStringList &savedPaths() const { return m.savedPaths; }
    transfer::TransferStatus status() const { return m.status; }
    const std::optional<QString> &errorMessage() const { return m.errorMessage; }
    transfer::FailureKind errorKind() const { return m.errorKind; }

private:
    Fields m;
};

} // namespace ondrix
