#pragma once

#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/engine/http/http_message.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace transfer {

// A small file's bytes read ahead, or why they could not be: the failures a body read when its upload
// starts would meet, at the same points.
struct ReadAheadFile {
    qint64 size = 0;
    QByteArray bytes;
    std::optional<std::string> openError; // the upload fails with it when it makes its body
    std::optional<std::string> readError; // the body throws it once the bytes it had are given
};

// The small files of one group of uploads, read on the I/O lane while the group before is under way, so
// that no group waits for its files to be opened and read on the loop. Given the items whose uploads start
// at their first byte; a file that turns out larger is left to be read when its upload starts.
class GroupReadAhead {
public:
    explicit GroupReadAhead(const QList<TransferFileMeta> &items);

    bool arrived() const;
    // Calls wake on the loop once the files arrived; at once when they already have.
    void whenArrived(std::function<void()> wake);
    // What was read of the item; called once the files arrived.
    std::optional<ReadAheadFile> take(const QString &id);

private:
    struct Reads;
    std::shared_ptr<Reads> m_reads;
};

// The body of a file read ahead.
class ReadAheadBody : public HttpBodySource {
public:
    explicit ReadAheadBody(ReadAheadFile file);
    qint64 size() const override { return m_file.size; }
    QByteArray read(qint64 maxBytes) override;

private:
    ReadAheadFile m_file;
};

} // namespace transfer
