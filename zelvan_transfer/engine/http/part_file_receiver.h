#pragma once

#include "zelvan_transfer/core/transfer/final_name.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace transfer {

class AsyncFileWriter;
struct BodyPiece;
class HttpExchange;

// Receives one file into a part file and moves it into place under a name that no other receiver of the
// process holds. The body is written (and hashed, when a digest is expected) off the event loop while it
// arrives, with the disk setting the pace, then checked against the announced size and digest. What a failure
// means for the part file and for the answer is the owner's business.
class PartFileReceiver : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        placed,
        incomplete,   // the body ended, or its connection broke, before all its bytes came
        tooLong,      // the body went on past the announced size and was cut off there
        hashMismatch, // the whole file's SHA-256 is not the announced one
        cancelled,
        malformed, // the body's framing broke
        fileError, // writing, reading or renaming failed
    };
    Q_ENUM(Outcome)

    struct Result {
        Outcome outcome;
        QString error; // what failed, for the outcomes that are no mismatch
        // Once placed: where the file is, in full and below the save folder.
        QString path;
        QString relativePath;
        // The bytes the part file holds, those from before a resume included.
        qint64 size = 0;
    };
    using Done = std::function<void(const Result &result)>;

    struct Target {
        QString partPath;
        // Bytes the part file holds already; the body continues after them.
        qint64 offset = 0;
        std::optional<qint64> size;    // of the whole file, when announced
        std::optional<QString> sha256; // of the whole file, hexadecimal, when announced
        QString saveDir;
        QString fileName; // a result of sanitizeRelativePath
        // The final name is held from the start rather than from the moment the file is complete.
        bool holdNameAtOnce = false;
        // A receiver that goes before its file is in place deletes the part file rather than leave it for
        // a resume.
        bool removePartWhenDropped = false;
        // Asked before every piece and before the file is put in place.
        std::function<bool()> cancelled;
    };

    PartFileReceiver(Target target, QObject *parent);
    ~PartFileReceiver() override;

    // Streams the exchange's body into the part file; `done` runs once, on the event loop (at once when
    // the part file cannot be opened). It may delete this receiver later, not at once.
    void receive(HttpExchange &exchange, Done done);
    // The same for content that is at hand whole.
    void receive(QByteArrayView content, Done done);
    // Ends without calling `done`; the part file is left as removePartWhenDropped says.
    void abandon();
    // Deletes the part file, after the writes still queued.
    void removePart();

    qint64 transferred() const { return m_target.offset + m_received; }

Q_SIGNALS:
    // While the body arrives: on its first piece, then at most ten times a second.
    void progressed(qint64 transferred);

private:
    bool open();
    void onPiece(const BodyPiece &piece);
    void endBody(bool complete);
    void verify(const QString &digest);
    void place();
    void fail(Outcome outcome, const QString &error = {});
    void report(Result result);

    Target m_target;
    std::optional<FinalName> m_name;
    QPointer<HttpExchange> m_exchange;
    AsyncFileWriter *m_writer = nullptr; // while the part file is open or closing
    Done m_done;
    QElapsedTimer m_sinceProgress;
    qint64 m_received = 0;
    bool m_closing = false;
    bool m_ended = false;
    bool m_placed = false;
};

} // namespace transfer
