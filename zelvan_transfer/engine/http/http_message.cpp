#include "zelvan_transfer/engine/http/http_message.h"

#include <stdexcept>

namespace transfer {

std::optional<QByteArray> findHeader(const HttpHeaders &headers, QByteArrayView name) {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

FileBodySource::FileBodySource(const QString &path, qint64 offset)
    : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " +
                                 m_file.errorString().toStdString());
    const qint64 length = m_file.size();
    if (offset < 0 || offset > length || !m_file.seek(offset))
        throw std::runtime_error("offset beyond the end of " + path.toStdString());
    m_size = length - offset;
    m_remaining = m_size;
}

QByteArray FileBodySource::read(qint64 maxBytes) {
    if (m_remaining == 0)
        return {};
    QByteArray bytes = m_file.read(std::min(maxBytes, m_remaining));
    if (bytes.isEmpty())
        throw std::runtime_error("cannot read " + m_file.fileName().toStdString() + ": " +
                                 m_file.errorString().toStdString());
    m_remaining -= bytes.size();
    return bytes;
}

QString HttpRequest::queryValue(const QString &name) const {
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

HttpResponse HttpResponse::empty(int status) {
    HttpResponse response;
    response.status = status;
    return response;
}

HttpResponse HttpResponse::json(int status, const nlohmann::ordered_json &object) {
    const std::string text = object.dump();
    HttpResponse response = empty(status);
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    response.body = QByteArray(text.data(), qsizetype(text.size()));
    return response;
}

} // namespace transfer
