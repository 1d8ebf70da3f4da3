#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace transfer {

// Writes a file on the I/O thread while the event loop goes on receiving, so network, hashing and disk
// overlap. The producer watches isFull() and waits for drained() before handing over more.
class AsyncFileWriter : public QObject {
    Q_OBJECT

public:
    enum class Mode { Truncate, Append };
    // With hashing on, a thread beside the I/O thread takes the SHA-256 of the file's whole content while it
    // is written: in Append mode, of the bytes the file held before, then of those written after them.
    enum class Hashing { off, on };
    using Done = std::function<void(std::optional<QString> error)>;

    // Opens (or creates) the file at once; throws std::runtime_error when it cannot.
    AsyncFileWriter(const QString &path, Mode mode, Hashing hashing = Hashing::off,
                    QObject *parent = nullptr);
    // A writer dropped without finish() or abort() still closes its file, after the queued writes.
    ~AsyncFileWriter() override;

    // Takes a copy of the bytes.
    void write(QByteArrayView bytes);
    // The bytes lie inside `block`: a large piece keeps the block instead of copying it.
    void write(QByteArrayView bytes, const QByteArray &block);
    // Bytes handed over and not yet written (counted twice with hashing on: once for the hash).
    qint64 pendingBytes() const { return m_pending; }
    bool isFull() const;

    // Writes everything queued, closes the file and reports the first write error (or, with hashing on, the
    // error of reading the bytes the file held before), if any.
    void finish(Done done);
    // After a finish without error and with hashing on: the lower-case hexadecimal SHA-256 of the file.
    const QString &sha256Hex() const { return m_sha256Hex; }
    // Drops what is still queued, closes the file and reports when it is closed.
    void abort(Done done);

Q_SIGNALS:
    // The queue fell below the low-water mark after isFull() had been true.
    void drained();
    // A write failed; everything after it is dropped and finish() reports the same error.
    void failed(const QString &error);

private:
    struct State;
    void close(bool dropQueued, Done done);
    void sealCopies();
    void flushBatch();
    void onWritten(qint64 bytes, const QString &error);

    std::shared_ptr<State> m_state;
    // Bytes on their way to the I/O thread, in order: views into the blocks that hold them.
    QList<std::pair<QByteArray, QByteArrayView>> m_batch;
    qint64 m_batchBytes = 0;
    QByteArray m_copies; // small pieces copied since the last entry of the batch
    QString m_sha256Hex;
    qint64 m_pending = 0;
    bool m_wasFull = false;
    bool m_failed = false;
    bool m_closing = false;
};

} // namespace transfer
