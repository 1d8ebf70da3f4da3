#pragma once

#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/engine/http/http_message.h"
#include "zelvan_transfer/engine/http/part_file_receiver.h"

#include <QObject>
#include <QPointer>

namespace transfer {

class HttpExchange;
class LanTransferServer;

// One upload of one item of a session into its part file: receives it, reports its progress to the session
// and decides, when it ends, what stays of the part file and what the sender hears.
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
    void settle(const PartFileReceiver::Result &result);
    void settleFailure(const PartFileReceiver::Result &result);
    void finish(HttpStatus status);
    bool sessionCancelled() const;

    LanTransferServer *m_server;
    QPointer<HttpExchange> m_exchange;
    Target m_target;
    PartFileReceiver *m_receiver;
};

} // namespace transfer
