#include "zelvan_transfer/engine/http/async_file_writer.h"

#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/engine/http/work_lanes.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <stdexcept>

namespace transfer {

namespace {
constexpr qint64 kHighWater = 16 * 1024 * 1024;
constexpr qint64 kLowWater = 4 * 1024 * 1024;
// Pieces are gathered into batches of this size before they go to the I/O thread: one hand-over (a thread
// wake-up) per megabyte instead of one per network read.
constexpr qsizetype kBatch = 1024 * 1024;
// Pieces from this size on are kept in the block they came in; smaller ones are copied together, so a
// batch is written in a few large writes.
constexpr qsizetype kKeepFrom = 64 * 1024;
// A file finished before any of it went to the I/O thread, and no larger than this, is written, hashed and
// closed on the event loop: that takes less time than the hand-overs to two threads and back would, and a
// folder of small files is stored at the pace of the loop instead of at that of four thread wake-ups each.
constexpr qint64 kFinishInlineUpTo = 64 * 1024;
} // namespace

// Touched on the I/O thread only, after construction; `dropQueued` is the one flag the loop sets.
struct AsyncFileWriter::State {
    QFile file;
    QString error;
    std::optional<Sha256> hash;
    QString hashError; // touched on the hashing thread only
    std::atomic<bool> dropQueued{false};
};

AsyncFileWriter::AsyncFileWriter(const QString &path, Mode mode, Hashing hashing, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>()) {
    if (hashing == Hashing::on)
        m_state->hash.emplace();
    m_state->file.setFileName(path);
    const QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                         (mode == Mode::Append ? QIODevice::Append : QIODevice::Truncate);
    if (!m_state->file.open(openMode))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " +
                                 m_state->file.errorString().toStdString());
    // A resumed file's digest covers the bytes it held already: they are read and hashed first, on the
    // hashing thread, while the new ones are being written behind them. Such a file goes through the threads.
    if (const qint64 held = m_state->hash && mode == Mode::Append ? m_state->file.size() : 0; held > 0) {
        handOver();
        WorkLane::hashing().post([state = m_state, path, held] {
            try {
                state->hash->updateFromFile(path, held, &WorkLane::stopping);
            } catch (const std::exception &error) {
                state->hashError = QString::fromUtf8(error.what());
            }
        });
    }
}

AsyncFileWriter::~AsyncFileWriter() {
    if (m_closing)
        return;
    flushBatch();
    handOver();
    WorkLane::files().post([state = m_state] { state->file.close(); });
}

void AsyncFileWriter::handOver() {
    if (m_handedOver)
        return;
    m_handedOver = true;
    // Opened on the loop so that failures show at once; from now on only the I/O thread touches the file.
    m_state->file.moveToThread(nullptr);
    WorkLane::files().post([state = m_state] { state->file.moveToThread(QThread::currentThread()); });
}

bool AsyncFileWriter::isFull() const {
    return m_pending >= kHighWater;
}

void AsyncFileWriter::write(QByteArrayView bytes) {
    write(bytes, QByteArray());
}

void AsyncFileWriter::write(QByteArrayView bytes, const QByteArray &block) {
    if (m_closing || m_failed || bytes.isEmpty())
        return;
    // With hashing on, a byte is pending until it is both written and hashed, so neither queue grows
    // without bound when its thread falls behind.
    m_pending += bytes.size() * (m_state->hash ? 2 : 1);
    if (isFull())
        m_wasFull = true;
    const bool inBlock =
        bytes.data() >= block.constData() && bytes.data() + bytes.size() <= block.constData() + block.size();
    if (inBlock && bytes.size() >= kKeepFrom) {
        sealCopies();
        m_batch.append({block, bytes});
    } else {
        if (m_copies.capacity() < kBatch)
            m_copies.reserve(kBatch);
        m_copies.append(bytes);
    }
    m_batchBytes += bytes.size();
    if (m_batchBytes >= kBatch)
        flushBatch();
}

void AsyncFileWriter::sealCopies() {
    if (m_copies.isEmpty())
        return;
    QByteArray copies = std::exchange(m_copies, QByteArray());
    const QByteArrayView bytes(copies);
    m_batch.append({std::move(copies), bytes});
}

void AsyncFileWriter::flushBatch() {
    sealCopies();
    if (m_batch.isEmpty())
        return;
    handOver();
    const auto batch = std::exchange(m_batch, {});
    const qint64 size = std::exchange(m_batchBytes, 0);
    const LoopRoute loop = currentLoop();
    // The hash runs on a thread of its own, beside the write: the two share the bytes, not the time.
    if (m_state->hash) {
        WorkLane::hashing().post([loop, state = m_state, batch, size, self = QPointer<QObject>(this)] {
            if (!state->dropQueued && state->hashError.isEmpty()) {
                for (const auto &[block, bytes] : batch)
                    state->hash->update(bytes);
            }
            postToLoop(loop, self, [self, size] {
                static_cast<AsyncFileWriter *>(self.data())->onWritten(size, QString());
            });
        });
    }
    WorkLane::files().post([loop, state = m_state, batch, size, self = QPointer<QObject>(this)] {
        if (state->dropQueued || !state->error.isEmpty())
            return;
        for (const auto &[block, bytes] : batch) {
            if (state->file.write(bytes.data(), bytes.size()) != bytes.size()) {
                state->error = state->file.errorString();
                break;
            }
        }
        postToLoop(loop, self, [self, size, error = state->error] {
            static_cast<AsyncFileWriter *>(self.data())->onWritten(size, error);
        });
    });
}

void AsyncFileWriter::onWritten(qint64 bytes, const QString &error) {
    m_pending -= bytes;
    if (!error.isEmpty() && !m_failed) {
        m_failed = true;
        Q_EMIT failed(error);
        return;
    }
    if (m_wasFull && m_pending < kLowWater) {
        m_wasFull = false;
        Q_EMIT drained();
    }
}

void AsyncFileWriter::finish(Done done) {
    close(false, std::move(done));
}

void AsyncFileWriter::abort(Done done) {
    close(true, std::move(done));
}

void AsyncFileWriter::close(bool dropQueued, Done done) {
    if (m_closing)
        throw std::logic_error("the file writer is already closing");
    if (!m_handedOver && (dropQueued || m_batchBytes <= kFinishInlineUpTo))
        return closeHere(dropQueued, std::move(done));
    if (!dropQueued)
        flushBatch();
    handOver();
    m_closing = true;
    if (dropQueued)
        m_state->dropQueued = true;
    // Done once both the file is closed and, with hashing on, the digest is taken.
    struct Join {
        int waiting;
        std::optional<QString> error;
        QString digest;
        Done done;
    };
    auto join = std::make_shared<Join>(Join{m_state->hash ? 2 : 1, std::nullopt, QString(), std::move(done)});
    const auto arrive = [this, join](std::optional<QString> error) {
        if (!join->error)
            join->error = std::move(error);
        if (--join->waiting > 0)
            return;
        m_sha256Hex = join->error ? QString() : join->digest;
        join->done(join->error);
    };
    const QPointer<QObject> self(this);
    const LoopRoute loop = currentLoop();
    WorkLane::files().post([loop, state = m_state, self, join, arrive] {
        if (!state->file.flush() && state->error.isEmpty())
            state->error = state->file.errorString();
        state->file.close();
        std::optional<QString> error;
        if (!state->error.isEmpty())
            error = state->error;
        postToLoop(loop, self, [arrive, error] { arrive(error); });
    });
    if (m_state->hash) {
        WorkLane::hashing().post([loop, state = m_state, self, join, arrive] {
            const QString digest = state->hash->finishHex();
            std::optional<QString> error;
            if (!state->hashError.isEmpty())
                error = state->hashError;
            postToLoop(loop, self, [join, arrive, digest, error] {
                join->digest = digest;
                arrive(error);
            });
        });
    }
}

void AsyncFileWriter::closeHere(bool dropQueued, Done done) {
    m_closing = true;
    sealCopies();
    const auto batch = std::exchange(m_batch, {});
    m_batchBytes = 0;
    m_pending = 0;
    State &state = *m_state;
    if (!dropQueued) {
        for (const auto &[block, bytes] : batch) {
            if (state.hash)
                state.hash->update(bytes);
            if (state.error.isEmpty() && state.file.write(bytes.data(), bytes.size()) != bytes.size())
                state.error = state.file.errorString();
        }
        if (state.error.isEmpty() && !state.file.flush())
            state.error = state.file.errorString();
    }
    state.file.close();
    std::optional<QString> error;
    if (!state.error.isEmpty())
        error = state.error;
    if (state.hash && !dropQueued && !error)
        m_sha256Hex = state.hash->finishHex();
    // Reported on a later turn of the loop, as the writes on the I/O thread are.
    postToLoop(currentLoop(), this, [done = std::move(done), error] { done(error); });
}

} // namespace transfer
