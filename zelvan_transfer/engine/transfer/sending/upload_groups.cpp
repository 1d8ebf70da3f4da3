/*
 * Splits the accepted uploads into groups and runs these one after another, while the uploads
 * inside a group run at the same time. The split is fixed before anything is sent. For each group
 * the code starts every upload, waits for all of them, writes their ends into the session in one
 * update and then decides whether to go on. Items of groups that were not started get no change
 * here.
 */
#include "zelvan_transfer/engine/transfer/sending/upload_groups.h"

#include <utility>
#include <vector>

namespace transfer {

namespace {

constexpr qint64 kAloneFromBytes = 8 * 1024 * 1024;
constexpr qsizetype kGroupSize = 3;

// Sizes of 1, 2, 9, 3, 1, 2 and 1 MiB give the groups {1, 2}, {9}, {3, 1, 2} and {1}.
QList<QList<AcceptedUpload>> planGroups(const QList<AcceptedUpload> &uploads) {
    QList<QList<AcceptedUpload>> groups;
    QList<AcceptedUpload> pending;
    for (const AcceptedUpload &upload : uploads) {
        if (upload.item.size() >= kAloneFromBytes) {
            // The part-filled group goes first, or the large file would overtake smaller ones
            // listed before it.
            if (!pending.isEmpty())
                groups.append(std::exchange(pending, {}));
            groups.append({upload});
            continue;
        }
        pending.append(upload);
        if (pending.size() == kGroupSize)
            groups.append(std::exchange(pending, {}));
    }
    if (!pending.isEmpty())
        groups.append(pending);
    return groups;
}

} // namespace

QCoro::Task<UploadsEnd> uploadInGroups(SendContext &context, QList<AcceptedUpload> uploads) {
    bool cancelled = false;
    bool failed = false;
    for (const QList<AcceptedUpload> &group : planGroups(uploads)) {
        if (context.token->isCancelled()) {
            cancelled = true;
            break;
        }
        std::vector<QCoro::Task<UploadOutcome>> running;
        // A QCoro task starts running when it is called, so this loop starts the whole group and
        // the awaits below only collect.
        for (const AcceptedUpload &upload : group)
            running.push_back(uploadOne(context, upload.item, upload.offset, upload.token));
        QList<UploadOutcome> outcomes;
        // Awaited in list order, so outcomes.at(i) belongs to group.at(i) even when a later upload
        // ends sooner.
        for (QCoro::Task<UploadOutcome> &upload : running)
            outcomes.append(co_await upload);
        OutgoingSession::FileChanges results;
        for (qsizetype index = 0; index < group.size(); ++index) {
            const TransferFileMeta &item = group.at(index).item;
            const UploadOutcome &outcome = outcomes.at(index);
            if (outcome.kind == UploadOutcome::Kind::done) {
                results.append({item.id(),
                                {.transferredBytes = item.size(),
                                 .state = FileTransferState::completed,
                                 .savedPath = item.localPath()}});
            } else if (outcome.kind == UploadOutcome::Kind::cancelled || context.token->isCancelled()) {
                // Reached also by an upload that ended with an error while the send was being
                // cancelled: it counts as cancelled, not failed. One that finished before the
                // cancel took hold stays completed.
                cancelled = true;
                results.append({item.id(),
                                {.state = FileTransferState::cancelled,
                                 .errorMessage = outcome.error,
                                 .errorKind = outcome.failure}});
            } else {
                failed = true;
                results.append({item.id(),
                                {.state = FileTransferState::failed,
                                 .errorMessage = outcome.error,
                                 .errorKind = outcome.failure}});
            }
        }
        context.session.setFiles(results);
        context.session.publish();
        if (cancelled || failed)
            break;
    }
    // Cancelled outranks failed when one group had both. An empty list ends as completed.
    co_return cancelled ? UploadsEnd::cancelled : failed ? UploadsEnd::failed : UploadsEnd::completed;
}

} // namespace transfer
