#include "zelvan_transfer/engine/http/http_answer_reader.h"

#include "zelvan_transfer/engine/http/beast_glue.h"

namespace transfer {

namespace http = beast_glue::http;

namespace {
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
} // namespace

struct HttpAnswerReader::Parser : http::response_parser<http::string_body> {
    explicit Parser(qint64 maxBody) {
        header_limit(kHeaderLimit);
        body_limit(std::uint64_t(maxBody));
        // The header is parsed on its own: Beast 1.74, parsing eagerly on past a header, skips the header's
        // check of the declared length against the limit and sets aside that much memory for the body.
        eager(false);
    }
};

HttpAnswerReader::HttpAnswerReader(qint64 maxBody)
    : m_parser(std::make_unique<Parser>(maxBody))
    , m_maxBody(maxBody) {}

HttpAnswerReader::~HttpAnswerReader() = default;

bool HttpAnswerReader::read(QByteArrayView bytes) {
    m_input.append(bytes);
    while (!m_input.isEmpty()) {
        boost::beast::error_code ec;
        const std::size_t used =
            m_parser->put(boost::asio::buffer(m_input.constData(), std::size_t(m_input.size())), ec);
        m_input.remove(0, qsizetype(used));
        if (ec == http::error::need_more)
            return false;
        if (ec)
            throw HttpProtocolError("HttpProtocolError: " + ec.message());
        if (!m_parser->is_done())
            continue;
        if (m_parser->get().result_int() / 100 != 1)
            return true;
        // An interim answer; the real one follows.
        m_parser = std::make_unique<Parser>(m_maxBody);
    }
    return false;
}

bool HttpAnswerReader::readEnd() {
    if (!m_parser->is_header_done() || !m_parser->need_eof())
        return false;
    boost::beast::error_code ec;
    m_parser->put_eof(ec);
    return !ec && m_parser->is_done();
}

HttpClientResponse HttpAnswerReader::response() const {
    const auto &message = m_parser->get();
    HttpClientResponse response;
    response.status = int(message.result_int());
    response.headers = beast_glue::headersOf(message.base());
    response.body = QByteArray(message.body().data(), qsizetype(message.body().size()));
    return response;
}

bool HttpAnswerReader::leavesConnectionReusable() const {
    return m_parser->get().keep_alive() && m_input.isEmpty();
}

} // namespace transfer
