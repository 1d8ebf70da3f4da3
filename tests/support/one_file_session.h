/*
 * Builds the smallest session that has progress to show, for tests that care about direction,
 * status, byte counts or speed; the peer is left at its defaults.
 */
#pragma once

#include "zelvan_transfer/core/models/transfer_session.h"

// A one-file session with `done` of `size` bytes transferred.
inline transfer::TransferSession sessionOf(transfer::TransferDirection direction,
                                           transfer::TransferStatus status, qint64 done, qint64 size,
                                           double speed = 0) {
    transfer::OrderedMap<transfer::TransferFileMeta> files;
    files.insert(u"f"_qs, transfer::TransferFileMeta({.id = u"f"_qs, .fileName = u"a.bin"_qs, .size = size}));
    transfer::OrderedMap<transfer::FileTransferProgress> progress;
    // The key and fileId repeat the "f" of the file entry, which ties the progress to that file.
    // With done 50 and size 200 the session stands at a quarter; done is not checked against size.
    progress.insert(u"f"_qs, transfer::FileTransferProgress(
                                 {.fileId = u"f"_qs, .totalBytes = size, .transferredBytes = done}));
    return transfer::TransferSession({.direction = direction,
                                      .peer = transfer::PeerDevice({}),
                                      .status = status,
                                      .files = files,
                                      .progressByFile = progress,
                                      .speedBytesPerSec = speed});
}
