#include "zelvan_transfer/engine/http/http_message.h"

#include "zelvan_transfer/engine/http/work_lanes.h"

#include <QThread>
#include <stdexcept>

namespace transfer {

std::optional<QByteArray> findHeader(const HttpHeaders &headers, QByteArrayView name) {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

namespace {
// Blocks read ahead of the reader at most: enough to cover a wake-up of the I/O thread at full speed.
constexpr int kBlocksAhead = 4;
// A body up to this size is read at once, on the caller's thread: the way to the I/O thread and back
// would take longer than the read, and it would hold up the request.
constexpr qint64 kReadAtOnce = 64 * 1024;
} // namespace

// The file lives on the I/O thread once opened; `owner` is touched on the reader's loop only, and is
// cleared when the source goes, so late blocks are dropped.
struct FileBodySource::Reader {
    explicit Reader(const QString &filePath)
        : path(filePath)
        , file(filePath) {}
    const QString path;
    QFile file;
    FileBodySource *owner = nullptr;
};

FileBodySource::FileBodySource(const QString &path, qint64 offset, std::optional<qint64> length)
    : m_reader(std::make_shared<Reader>(path)) {
    QFile &file = m_reader->file;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    const qint64 fileSize = file.size();
    if (offset < 0 || offset > fileSize || !file.seek(offset) || (length && *length > fileSize - offset))
        throw std::runtime_error("offset beyond the end of " + path.toStdString());
    m_size = length.value_or(fileSize - offset);
    m_untaken = m_size;
    m_unrequested = m_size;
    if (m_size <= kReadAtOnce) {
        QByteArray block = file.read(m_size);
        const QString error = file.error() != QFileDevice::NoError ? file.errorString() : QString();
        file.close();
        m_unrequested = 0;
        arrived(std::move(block), m_size, error);
        return;
    }
    m_reader->owner = this;
    file.moveToThread(nullptr);
    WorkLane::files().post([reader = m_reader] { reader->file.moveToThread(QThread::currentThread()); });
    readAhead();
}

FileBodySource::~FileBodySource() {
    if (!m_reader->owner)
        return; // read at once
    m_reader->owner = nullptr;
    WorkLane::files().post([reader = m_reader] { reader->file.close(); });
}

void FileBodySource::readAhead() {
    while (!m_error && m_unrequested > 0 && m_blocks.size() + m_reading < kBlocksAhead) {
        const qint64 want = std::min(m_unrequested, blockSize);
        m_unrequested -= want;
        ++m_reading;
        WorkLane::files().post([loop = currentLoop(), reader = m_reader, want] {
            QByteArray block = reader->file.read(want);
            const QString error =
                reader->file.error() != QFileDevice::NoError ? reader->file.errorString() : QString();
            loop.post([reader, block = std::move(block), want, error]() mutable {
                if (!reader->owner)
                    return;
                --reader->owner->m_reading;
                reader->owner->arrived(std::move(block), want, error);
            });
        });
    }
}

void FileBodySource::arrived(QByteArray block, qint64 wanted, const QString &error) {
    if (m_error)
        return;
    // A file that ends early (cut short while it is sent) fails once the bytes it had are given.
    if (block.size() < wanted)
        m_error = u"cannot read "_qs + m_reader->path + u": "_qs +
                  (error.isEmpty() ? u"the file ended early"_qs : error);
    if (!block.isEmpty())
        m_blocks.append(std::move(block));
    if (auto wake = std::exchange(m_wake, nullptr))
        wake();
}

bool FileBodySource::ready() const {
    return !m_blocks.isEmpty() || m_error || m_untaken == 0;
}

void FileBodySource::callWhenReady(std::function<void()> wake) {
    m_wake = std::move(wake);
}

QByteArray FileBodySource::read(qint64 maxBytes) {
    if (m_blocks.isEmpty()) {
        if (m_error)
            throw std::runtime_error(m_error->toStdString());
        if (m_untaken > 0)
            throw std::logic_error("FileBodySource::read while not ready");
        return {};
    }
    QByteArray block;
    if (m_blocks.first().size() <= maxBytes) {
        block = m_blocks.takeFirst();
    } else {
        block = m_blocks.first().first(qsizetype(maxBytes));
        m_blocks.first().remove(0, qsizetype(maxBytes));
    }
    m_untaken -= block.size();
    readAhead();
    return block;
}

QString HttpRequest::queryValue(const QString &name) const {
    return query.value(name).value_or(QString());
}

HttpResponse HttpResponse::empty(HttpStatus status) {
    HttpResponse response;
    response.status = status;
    return response;
}

HttpResponse HttpResponse::json(HttpStatus status, const nlohmann::ordered_json &object) {
    const std::string text = object.dump();
    HttpResponse response = empty(status);
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    response.body = QByteArray(text.data(), qsizetype(text.size()));
    return response;
}

} // namespace transfer
