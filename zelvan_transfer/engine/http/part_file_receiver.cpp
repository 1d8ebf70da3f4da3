#include "zelvan_transfer/engine/http/part_file_receiver.h"

#include "zelvan_transfer/engine/http/async_file_writer.h"
#include "zelvan_transfer/engine/http/http_log.h"
#include "zelvan_transfer/engine/http/http_server.h"
#include "zelvan_transfer/engine/http/work_lanes.h"

#include <QFile>

namespace transfer {

namespace {
constexpr qint64 kProgressIntervalMs = 100;
} // namespace

PartFileReceiver::PartFileReceiver(Target target, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target)) {
    if (m_target.sha256)
        m_target.sha256 = m_target.sha256->toLower();
    if (m_target.sha256 && m_target.sha256->isEmpty())
        m_target.sha256.reset();
    if (m_target.holdNameAtOnce)
        m_name = reserveFinalName(m_target.saveDir, m_target.fileName);
}

PartFileReceiver::~PartFileReceiver() {
    if (!m_ended)
        qCDebug(lcHttp) << "receiving" << m_target.partPath << "dropped before it ended";
    if (m_placed || !m_target.removePartWhenDropped)
        return; // the writer, a child, writes out what is queued and closes the file as it goes
    if (m_writer && !m_closing)
        m_writer->abort([](const std::optional<QString> &) {});
    removePart();
}

void PartFileReceiver::removePart() {
    if (!m_writer) {
        QFile::remove(m_target.partPath);
        return;
    }
    // Queued behind the writer's close, since a file may not be deleted while it is open.
    WorkLane::files().post([path = m_target.partPath] { QFile::remove(path); });
}

bool PartFileReceiver::open() {
    try {
        m_writer = new AsyncFileWriter(
            m_target.partPath,
            m_target.offset == 0 ? AsyncFileWriter::Mode::Truncate : AsyncFileWriter::Mode::Append,
            m_target.sha256 ? AsyncFileWriter::Hashing::on : AsyncFileWriter::Hashing::off, this);
    } catch (const std::exception &error) {
        fail(Outcome::fileError, QString::fromUtf8(error.what()));
        return false;
    }
    connect(m_writer, &AsyncFileWriter::drained, this, [this] {
        if (m_exchange)
            m_exchange->resumeBody();
    });
    connect(m_writer, &AsyncFileWriter::failed, this, [this](const QString &error) {
        // Once the writer is closing, its close reports the same error.
        if (!m_closing)
            fail(Outcome::fileError, error);
    });
    return true;
}

void PartFileReceiver::receive(HttpExchange &exchange, Done done) {
    m_done = std::move(done);
    m_exchange = &exchange;
    if (!open())
        return;
    connect(&exchange, &HttpExchange::aborted, this, [this](HttpExchange::Abort why) {
        // A body cut short by a lost connection is written out as far as it came, for a part file that stays
        // for a resume; garbled framing is not trusted.
        if (why == HttpExchange::Abort::malformed)
            fail(Outcome::malformed, u"malformed body"_qs);
        else if (m_target.removePartWhenDropped)
            fail(Outcome::incomplete, u"connection lost"_qs);
        else
            endBody(false);
    });
    exchange.streamBody([this](const BodyPiece &piece) { onPiece(piece); }, [this] { endBody(true); });
}

void PartFileReceiver::receive(QByteArrayView content, Done done) {
    m_done = std::move(done);
    if (!open())
        return;
    m_writer->write(content);
    m_received = content.size();
    endBody(true);
}

void PartFileReceiver::abandon() {
    m_ended = true;
    m_done = {};
    if (m_exchange)
        m_exchange->disconnect(this);
}

void PartFileReceiver::onPiece(const BodyPiece &piece) {
    if (m_ended)
        return;
    if (m_target.cancelled && m_target.cancelled())
        return fail(Outcome::cancelled);
    if (m_target.size && transferred() + piece.size() > *m_target.size) {
        // Cut off at once, so a sender cannot fill the disk past what it announced.
        return fail(Outcome::tooLong, u"the body is longer than the announced size"_qs);
    }
    m_writer->write(piece, piece.block);
    m_received += piece.size();
    if (m_writer->isFull())
        m_exchange->pauseBody();
    if (!m_sinceProgress.isValid() || m_sinceProgress.elapsed() >= kProgressIntervalMs) {
        m_sinceProgress.start();
        Q_EMIT progressed(transferred());
    }
}

void PartFileReceiver::endBody(bool complete) {
    if (m_ended || m_closing)
        return;
    m_closing = true;
    m_writer->finish([this, complete](std::optional<QString> error) {
        const QString digest = m_writer->sha256Hex();
        // The writer calls this last, from a task of the loop rather than from its own event.
        delete std::exchange(m_writer, nullptr);
        if (m_ended)
            return;
        if (error)
            fail(Outcome::fileError, *error);
        else if (!complete)
            fail(Outcome::incomplete);
        else
            verify(digest);
    });
}

void PartFileReceiver::verify(const QString &digest) {
    if (m_target.cancelled && m_target.cancelled())
        return fail(Outcome::cancelled);
    if (m_target.size && transferred() != *m_target.size)
        return fail(Outcome::incomplete);
    if (m_target.sha256 && digest != *m_target.sha256)
        return fail(Outcome::hashMismatch);
    place();
}

void PartFileReceiver::place() {
    try {
        if (m_name)
            moveToFinalName(m_target.partPath, *m_name);
        else
            m_name = moveToFreeName(m_target.partPath, m_target.saveDir, m_target.fileName);
    } catch (const std::exception &error) {
        return fail(Outcome::fileError, QString::fromUtf8(error.what()));
    }
    m_placed = true;
    m_ended = true;
    report({Outcome::placed, {}, m_name->path(), m_name->relativePath(), transferred()});
}

void PartFileReceiver::fail(Outcome outcome, const QString &error) {
    if (m_ended)
        return;
    m_ended = true;
    qCDebug(lcHttp) << "receiving" << m_target.partPath << "ended:" << outcome << error;
    if (!m_writer || m_closing)
        return report({outcome, error});
    // The part file is closed before the owner decides about it.
    m_closing = true;
    m_writer->abort([this, outcome, error](std::optional<QString>) {
        delete std::exchange(m_writer, nullptr);
        report({outcome, error});
    });
}

void PartFileReceiver::report(Result result) {
    result.size = transferred();
    // The owner may stop everything from here, so nothing of this object is touched after the call.
    if (Done done = std::exchange(m_done, {}))
        done(result);
}

} // namespace transfer
