#include "zelvan_transfer/engine/transfer/sending/upload_groups.h"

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

// The bytes of a group's small files, read whole when their group is made ready; a larger file is opened
// when its upload starts, as its body streams from the I/O lane anyway.
constexpr qint64 kOpenAheadUpTo = 64 * 1024;

QList<UploadBytes> openAhead(const QList<AcceptedUpload> &group) {
    QList<UploadBytes> opened;
    for (const AcceptedUpload &upload : group)
        opened.append(upload.item.size() - upload.offset <= kOpenAheadUpTo
                          ? openUploadBytes(upload.item, upload.offset)
                          : UploadBytes{});
    return opened;
}

} // namespace

QCoro::Task<UploadsEnd> uploadInGroups(SendContext &context, QList<AcceptedUpload> uploads) {
    bool cancelled = false;
    bool failed = false;
    const QList<QList<AcceptedUpload>> groups = planGroups(uploads);
    QList<UploadBytes> opened = groups.isEmpty() ? QList<UploadBytes>() : openAhead(groups.first());
    for (qsizetype at = 0; at < groups.size(); ++at) {
        const QList<AcceptedUpload> &group = groups.at(at);
        if (context.token->isCancelled()) {
            cancelled = true;
            break;
        }
        std::vector<QCoro::Task<UploadOutcome>> running;
        for (qsizetype index = 0; index < group.size(); ++index) {
            const AcceptedUpload &upload = group.at(index);
            UploadBytes &bytes = opened[index];
            running.push_back(uploadOne(context, upload.item, upload.offset, upload.token,
                                        bytes.source || bytes.error
                                            ? std::exchange(bytes, {})
                                            : openUploadBytes(upload.item, upload.offset)));
        }
        // The group's requests are out: the next group's small files are read while the receiver works.
        opened = at + 1 < groups.size() ? openAhead(groups.at(at + 1)) : QList<UploadBytes>();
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
