#pragma once

#include "zelvan_transfer/core/models/ordered_map.h"
#include "zelvan_transfer/core/models/running_total.h"
#include "zelvan_transfer/core/transfer/failure_kind.h"

#include <QList>
#include <QString>
#include <optional>

namespace transfer {

// One offered item of a transfer: a file, or a short text delivered inside the prepare-upload request.
class TransferFileMeta {
public:
    struct Fields {
        QString id;
        QString fileName; // relative path with "/" between folders
        qint64 size = 0;  // for a text item, the length of its UTF-8 form
        QString fileType = u"application/octet-stream"_qs;
        std::optional<QString> sha256;
        std::optional<QString> preview;
        std::optional<QString> localPath; // sending side only, never sent
    };
    struct Changes {
        std::optional<QString> fileName;
        std::optional<QString> sha256;
    };

    explicit TransferFileMeta(Fields fields)
        : m_fields(std::move(fields)) {}

    const QString &id() const { return m_fields.id; }
    const QString &fileName() const { return m_fields.fileName; }
    qint64 size() const { return m_fields.size; }
    const QString &fileType() const { return m_fields.fileType; }
    const std::optional<QString> &sha256() const { return m_fields.sha256; }
    const std::optional<QString> &preview() const { return m_fields.preview; }
    const std::optional<QString> &localPath() const { return m_fields.localPath; }

    // Exactly "text/plain" with a preview: delivered with the request, never uploaded.
    bool isText() const;

    TransferFileMeta copyWith(const Changes &changes) const;

private:
    Fields m_fields;
};

// The sum of the sizes of the items a map holds.
template <>
class MapTally<TransferFileMeta> {
public:
    qint64 bytes() const { return m_bytes.value(); }
    void add(const TransferFileMeta &item, qsizetype) { m_bytes.add(item.size()); }
    void replace(const TransferFileMeta &old, const TransferFileMeta &item, qsizetype) {
        m_bytes.subtract(old.size());
        m_bytes.add(item.size());
    }

private:
    RunningTotal m_bytes;
};

enum class FileTransferState { pending, transferring, completed, skipped, failed, cancelled };

// completed, skipped, failed and cancelled.
bool isFinal(FileTransferState state);

// The state of one item inside a session.
class FileTransferProgress {
public:
    struct Fields {
        QString fileId;
        QString fileName;
        qint64 totalBytes = 0;
        qint64 transferredBytes = 0; // resumed bytes included
        FileTransferState state = FileTransferState::pending;
        std::optional<QString> savedPath;
        std::optional<QString> errorMessage;
        FailureKind errorKind = FailureKind::unknown;
    };
    struct Changes {
        std::optional<qint64> transferredBytes;
        std::optional<FileTransferState> state;
        std::optional<QString> savedPath;
        // A new errorMessage without a kind has none.
        std::optional<QString> errorMessage;
        std::optional<FailureKind> errorKind;
    };

    explicit FileTransferProgress(Fields fields)
        : m_fields(std::move(fields)) {}

    const QString &fileId() const { return m_fields.fileId; }
    const QString &fileName() const { return m_fields.fileName; }
    qint64 totalBytes() const { return m_fields.totalBytes; }
    qint64 transferredBytes() const { return m_fields.transferredBytes; }
    FileTransferState state() const { return m_fields.state; }
    const std::optional<QString> &savedPath() const { return m_fields.savedPath; }
    const std::optional<QString> &errorMessage() const { return m_fields.errorMessage; }
    FailureKind errorKind() const { return m_fields.errorKind; }

    FileTransferProgress copyWith(const Changes &changes) const;

private:
    Fields m_fields;
};

// Over the progress of a session's items: the bytes held, and which item moves now. A change of one item
// changes these in a few steps, however many items the session has.
template <>
class MapTally<FileTransferProgress> {
public:
    qint64 transferredBytes() const { return m_bytes.value(); }
    // The position of the first item being transferred; when none is, of the item whose bytes or state
    // changed last to transferring or completed; -1 while none has moved.
    qsizetype movingPosition() const;

    void add(const FileTransferProgress &progress, qsizetype position);
    void replace(const FileTransferProgress &old, const FileTransferProgress &progress, qsizetype position);

private:
    RunningTotal m_bytes;
    QList<qsizetype> m_transferring; // ascending
    qsizetype m_lastMoved = -1;
};

} // namespace transfer
