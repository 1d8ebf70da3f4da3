#pragma once

#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"
#include "zelvan_transfer/engine/http/http_message.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

namespace transfer {

class AsyncFileWriter;
struct BodyPiece;
class HttpExchange;
class LanTransferServer;

// One upload of one item into its part file: the body is written and hashed off the event loop while it
// arrives, then checked and moved into the save folder. Answers its exchange itself.
class IncomingUpload : public QObject {
    Q_OBJECT

public:
    struct Target {
        QString sessionId;
        TransferFileMeta item;
        qint64 offset = 0;
        QString partPath;
        // The save folder as it was when the upload began; the stored file goes there too.
        QString saveDir;
        // Session id and item id, which say who writes the part file.
        QString uploader;
        // A part file of its own, beside one another upload of the same content writes, is never resumed.
        bool resumable = true;
    };

    IncomingUpload(LanTransferServer *server, HttpExchange *exchange, Target target);
    ~IncomingUpload() override;

    void start();
    // The server stops: ends without a word, leaving the part file for a later resume.
    void drop();

private:
    enum class Failure { cancelled, sizeMismatch, hashMismatch, other };

    void onChunk(const BodyPiece &chunk);
    void onBodyEnd();
    void verify(const QString &streamedDigest);
    void storeFile();
    void fail(Failure failure, const QString &text);
    void settleFailure(Failure failure, const QString &text);
    static FailureKind kindOf(Failure failure);
    void finish(HttpStatus status);
    bool sessionCancelled() const;
    qint64 transferred() const { return m_target.offset + m_received; }

    LanTransferServer *m_server;
    QPointer<HttpExchange> m_exchange;
    Target m_target;
    AsyncFileWriter *m_writer = nullptr;
    SpeedMeter m_speed;
    QElapsedTimer m_sinceReport;
    qint64 m_received = 0;
    bool m_ended = false;
};

} // namespace transfer
