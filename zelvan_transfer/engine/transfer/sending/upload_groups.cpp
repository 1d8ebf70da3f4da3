#include "zelvan_transfer/engine/transfer/sending/upload_groups.h"

#include "zelvan_transfer/engine/http/http_client_task.h"

#include <optional>
#include <utility>
#include <vector>

namespace transfer {

namespace {

constexpr qint64 kAloneFromBytes = 8 * 1024 * 1024;
constexpr qsizetype kGroupSize = 3;

QList<QList<AcceptedUpload>> planGroups(const QList<AcceptedUpload> &uploads) {
    QList<QList<AcceptedUpload>> groups;
    QList<AcceptedUpload> pending;
    for (const AcceptedUpload &upload : uploads) {
        if (upload.item.size() >= kAloneFromBytes) {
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

// The items of a group whose uploads start at their first byte: the ones whose files may be read ahead.
QList<TransferFileMeta> fromTheStart(const QList<AcceptedUpload> &group) {
    QList<TransferFileMeta> items;
    for (const AcceptedUpload &upload : group)
        if (upload.offset == 0)
            items.append(upload.item);
    return items;
}

} // namespace

QCoro::Task<UploadsEnd> uploadInGroups(SendContext &context, QList<AcceptedUpload> uploads) {
    bool cancelled = false;
    bool failed = false;
    const QList<QList<AcceptedUpload>> groups = planGroups(uploads);
    std::optional<GroupReadAhead> next;
    if (!groups.isEmpty())
        next.emplace(fromTheStart(groups.first()));
    for (qsizetype at = 0; at < groups.size(); ++at) {
        const QList<AcceptedUpload> &group = groups.at(at);
        if (context.token->isCancelled()) {
            cancelled = true;
            break;
        }
        // The next group's files are read while this one is under way.
        GroupReadAhead reads = *std::exchange(next, std::nullopt);
        if (at + 1 < groups.size())
            next.emplace(fromTheStart(groups.at(at + 1)));
        if (!reads.arrived()) {
            Completion<bool> arrived(
                [&reads](std::function<void(bool)> done) { reads.whenArrived([done] { done(true); }); });
            co_await arrived;
        }
        std::vector<QCoro::Task<UploadOutcome>> running;
        for (const AcceptedUpload &upload : group)
            running.push_back(
                uploadOne(context, upload.item, upload.offset, upload.token, reads.take(upload.item.id())));
        QList<UploadOutcome> outcomes;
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
    co_return cancelled ? UploadsEnd::cancelled : failed ? UploadsEnd::failed : UploadsEnd::completed;
}

} // namespace transfer
