/*
 * Reads a group of small files on a worker lane and later serves their bytes as upload bodies. The
 * constructor of GroupReadAhead picks the candidates and starts the read; its result lands in the
 * shared Reads, which wakes a waiting caller. After that, take hands out each file once, and
 * ReadAheadBody gives its bytes in blocks, raising a stored read error only at the end.
 */
#include "zelvan_transfer/engine/transfer/sending/read_ahead.h"

#include "zelvan_transfer/engine/http/work_lanes.h"

#include <QFile>
#include <stdexcept>
#include <utility>

namespace transfer {

namespace {

// As large as a file body reads at once: a larger file streams from the I/O lane anyway.
constexpr qint64 kReadAheadBytes = 64 * 1024;

struct FileToRead {
    QString id;
    QString path;
};

// No value means the file is too large to read ahead, not that it failed; a file that cannot be
// opened comes back with openError set.
std::optional<ReadAheadFile> readSmall(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return ReadAheadFile{.openError = "cannot open " + path.toStdString() + ": " +
                                          file.errorString().toStdString()};
    ReadAheadFile read{.size = file.size()};
    if (read.size > kReadAheadBytes)
        return std::nullopt;
    // If a file of 1000 bytes yields only 600, those 600 are kept with a readError while size
    // stays 1000.
    read.bytes = file.read(read.size);
    // A file cut short while it is read fails once the bytes it had are given.
    if (read.bytes.size() < read.size)
        read.readError =
            (u"cannot read "_qs + path + u": "_qs +
             (file.error() != QFileDevice::NoError ? file.errorString() : u"the file ended early"_qs))
                .toStdString();
    return read;
}

} // namespace

// Owned by both GroupReadAhead and the pending completion callback, so a read that ends after the
// object is gone still has a valid place to store its result.
struct GroupReadAhead::Reads {
    QHash<QString, ReadAheadFile> files;
    bool arrived = false;
    std::function<void()> wake;
};

GroupReadAhead::GroupReadAhead(const QList<TransferFileMeta> &items)
    : m_reads(std::make_shared<Reads>()) {
    QList<FileToRead> wanted;
    for (const TransferFileMeta &item : items) {
        if (!item.isText() && item.size() <= kReadAheadBytes && item.localPath() &&
            !item.localPath()->isEmpty())
            wanted.append({item.id(), *item.localPath()});
    }
    // With nothing to read no job is started, and arrived is set here so that a caller of
    // whenArrived does not wait forever.
    if (wanted.isEmpty()) {
        m_reads->arrived = true;
        return;
    }
    runOffLoop<QHash<QString, ReadAheadFile>>(
        WorkLane::files(),
        [wanted] {
            // The worker uses only its own copy of the list and leaves Reads to the completion
            // callback.
            QHash<QString, ReadAheadFile> files;
            for (const FileToRead &file : wanted)
                if (std::optional<ReadAheadFile> read = readSmall(file.path))
                    files.insert(file.id, std::move(*read));
            return files;
        },
        [reads = m_reads](QHash<QString, ReadAheadFile> files) {
            reads->files = std::move(files);
            // Set before wake runs, so that the woken code already finds the files. Taking wake
            // out first makes sure it is called once.
            reads->arrived = true;
            if (auto wake = std::exchange(reads->wake, nullptr))
                wake();
        });
}

bool GroupReadAhead::arrived() const {
    return m_reads->arrived;
}

void GroupReadAhead::whenArrived(std::function<void()> wake) {
    if (m_reads->arrived)
        wake();
    else
        m_reads->wake = std::move(wake);
}

// Moves the entry out, so a second call for the same id gives nothing, as does one for a file that
// was too large.
std::optional<ReadAheadFile> GroupReadAhead::take(const QString &id) {
    const auto found = m_reads->files.find(id);
    if (found == m_reads->files.end())
        return std::nullopt;
    ReadAheadFile file = std::move(*found);
    m_reads->files.erase(found);
    return file;
}

ReadAheadBody::ReadAheadBody(ReadAheadFile file)
    : m_file(std::move(file)) {}

// Ten bytes read with a limit of 4 come out as 4, 4 and 2; the next call throws the readError if
// there is one, else gives the empty block that ends the body.
QByteArray ReadAheadBody::read(qint64 maxBytes) {
    QByteArray &bytes = m_file.bytes;
    if (bytes.isEmpty()) {
        if (m_file.readError)
            throw std::runtime_error(*m_file.readError);
        return {};
    }
    if (bytes.size() <= maxBytes)
        return std::exchange(bytes, QByteArray());
    QByteArray block = bytes.first(qsizetype(maxBytes));
    bytes.remove(0, qsizetype(maxBytes));
    return block;
}

} // namespace transfer
