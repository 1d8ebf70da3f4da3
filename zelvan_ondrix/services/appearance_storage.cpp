/*
 * Moves one text file's content between disk and caller without interpreting it, checking for
 * valid UTF-8 on the way in and for JSON syntax on the way out.
 */
#include "zelvan_ondrix/services/appearance_storage.h"

#include "zelvan/storage/atomic_text_writer.h"

#include <QFile>
#include <QStringDecoder>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace ondrix {

QCoro::Task<std::optional<QString>> AppearanceStorage::read() const {
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        co_return std::nullopt;
    QStringDecoder strictUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder call yields a lazy proxy; storing it as a QString runs the decoding, so
    // hasError() has a result to report afterwards.
    QString text = strictUtf8(bytes);
    if (strictUtf8.hasError())
        throw std::runtime_error("appearance file is not valid UTF-8");
    co_return text;
}

QCoro::Task<> AppearanceStorage::write(QString text) const {
    const std::string utf8 = text.toStdString();
    if (!nlohmann::json::accept(utf8))
        throw std::invalid_argument("appearance text is not JSON");
    QString file = m_file;
    co_await writeTextAtomic(std::move(file), std::move(text));
}

} // namespace ondrix
