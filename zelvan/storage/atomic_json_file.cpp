/*
 * Queues each replacement of a file's text as a job that owns its path and text.
 */
#include "zelvan/storage/atomic_json_file.h"

#include "zelvan/storage/atomic_text_writer.h"

ZelvanAtomicJsonFile::ZelvanAtomicJsonFile(QString file)
    : m_file(std::move(file)) {}

QCoro::Task<> ZelvanAtomicJsonFile::writeText(QString text) {
    return m_queue.run([file = m_file, text = std::move(text)] { return writeTextAtomic(file, text); });
}
