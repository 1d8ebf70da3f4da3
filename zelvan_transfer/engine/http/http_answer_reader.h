#pragma once

#include "zelvan_transfer/engine/http/http_client.h"

#include <QByteArray>
#include <memory>

namespace transfer {

// Reads one HTTP/1.1 answer from its bytes as they arrive. Interim answers (1xx) are passed over; bytes that
// are not HTTP, a header over 64 KiB or a body over the limit throw HttpProtocolError.
class HttpAnswerReader {
public:
    explicit HttpAnswerReader(qint64 maxBody);
    ~HttpAnswerReader();

    // Takes the next bytes; true once the answer is complete. Bytes after its end are kept unread.
    bool read(QByteArrayView bytes);
    // The connection ended: true when that completes an answer whose length is its end.
    bool readEnd();
    // Once complete: the answer.
    HttpClientResponse response() const;
    // Once complete: the answer lets the connection carry another request, and nothing followed it.
    bool leavesConnectionReusable() const;

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
    QByteArray m_input;
    qint64 m_maxBody;
};

} // namespace transfer
