#pragma once

#include "zelvan/storage/serial_queue.h"

#include <QString>

// A file whose whole text is replaced through its own serial queue, so that two writes of it never overlap
// and the file ends with the text of the last call. Readers read the file directly.
class ZelvanAtomicJsonFile {
public:
    explicit ZelvanAtomicJsonFile(QString file);

    const QString &file() const { return m_file; }

    // Queues the replacement with `text` as it is now; the result carries the write's own failure.
    QCoro::Task<> writeText(QString text);

private:
    QString m_file;
    ZelvanSerialQueue m_queue;
};
