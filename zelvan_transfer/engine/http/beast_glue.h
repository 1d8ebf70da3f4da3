/*
 * Streams decoded body pieces out of a Beast parser into a callback, turns a message head into
 * wire bytes, and copies parsed fields into HttpHeaders. The pieces given to the callback and the
 * result of view() borrow their memory, so they are valid only as long as the buffer behind them;
 * serializeHeader() and headersOf() return copies that outlive the message.
 */
#pragma once

// Internal to the HTTP core: how Beast's parsers and serializers meet Qt's byte arrays.

#include "zelvan_transfer/engine/http/http_message.h"

#include <QByteArray>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http.hpp>
#include <functional>

namespace transfer::beast_glue {

namespace http = boost::beast::http;

// A body that is never stored: the parser hands each decoded piece to a callback.
struct ChunkBody {
    using value_type = std::function<void(QByteArrayView)>;

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields> &, value_type &sink)
            : m_sink(sink) {}

        void init(const boost::optional<std::uint64_t> &, boost::beast::error_code &ec) { ec = {}; }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence &buffers, boost::beast::error_code &ec) {
            ec = {};
            std::size_t total = 0;
            for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
                // Without a callback the body is discarded, but its bytes still count towards the
                // total, so the parser moves past them: buffers of 5 and 3 bytes return 8 either
                // way.
                if (m_sink && buffer.size() > 0)
                    m_sink(
                        QByteArrayView(static_cast<const char *>(buffer.data()), qsizetype(buffer.size())));
                total += buffer.size();
            }
            return total;
        }

        void finish(boost::beast::error_code &ec) { ec = {}; }

    private:
        // Refers to the message's body value, so a callback assigned there after construction
        // still takes effect.
        value_type &m_sink;
    };
};

// The start line and fields of a message as Beast serializes them, blank line included.
template <bool isRequest>
QByteArray serializeHeader(http::message<isRequest, http::empty_body> &message) {
    QByteArray out;
    http::serializer<isRequest, http::empty_body> serializer(message);
    // Keeps the header apart from the body, so the loop can stop once the header is out.
    serializer.split(true);
    boost::beast::error_code ec;
    while (!serializer.is_header_done()) {
        serializer.next(ec, [&](boost::beast::error_code &, const auto &buffers) {
            std::size_t taken = 0;
            for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
                out.append(static_cast<const char *>(buffer.data()), qsizetype(buffer.size()));
                taken += buffer.size();
            }
            // Without this the serializer would offer the same buffers again and the loop would
            // append them repeatedly.
            serializer.consume(taken);
        });
        if (ec)
            throw boost::system::system_error(ec);
    }
    return out;
}

template <bool isRequest, class Fields>
HttpHeaders headersOf(const http::header<isRequest, Fields> &header) {
    HttpHeaders headers;
    for (const auto &field : header)
        headers.append({QByteArray(field.name_string().data(), qsizetype(field.name_string().size())),
                        QByteArray(field.value().data(), qsizetype(field.value().size()))});
    return headers;
}

inline boost::beast::string_view view(const QByteArray &bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace transfer::beast_glue
