/*
 * Reads the stored settings and history into objects and turns the history back into text; writing
 * the files is left to the caller. The two loads treat damage differently: settings are used whole
 * or not at all, with the unusable file copied aside, while a history gives whatever records can
 * be had and leaves no copy.
 */
#include "zelvan_ondrix/app/persisted_state.h"

#include "zelvan_ondrix/app/app_log.h"
#include "zelvan_transfer/core/protocol/json_value.h"

#include <QFile>
#include <exception>

namespace ondrix {

using namespace transfer;

namespace {

std::optional<Json> readJsonFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseJson(file.readAll());
}

void keepUnreadableCopy(const QString &path) {
    const QString copy = path + u".unreadable"_qs;
    // QFile::copy refuses to overwrite, so an earlier copy has to go first; only the latest
    // unreadable file is kept.
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        qCDebug(lcOndrixApp) << "could not keep a copy of the unreadable" << path;
}

} // namespace

std::optional<TransferSettings> loadSettingsFile(const QString &path, const DataProtection &protection) {
    // A missing file is the normal first start and must not reach the copying step below.
    if (!QFile::exists(path))
        return std::nullopt;
    std::optional<TransferSettings> settings;
    try {
        // A file that cannot be opened, JSON that is not an object and an exception all leave
        // `settings` empty, which triggers the copy.
        if (const std::optional<Json> json = readJsonFile(path); json && json->is_object())
            settings = TransferSettings::fromJson(*json, protection);
    } catch (const std::exception &error) {
        qCDebug(lcOndrixApp) << "settings could not be read:" << error.what();
    }
    if (!settings)
        keepUnreadableCopy(path);
    return settings;
}

QList<TransferHistoryRecord> loadHistoryFile(const QString &path) {
    QList<TransferHistoryRecord> history;
    const std::optional<Json> json = readJsonFile(path);
    if (!json || !json->is_array())
        return history;
    for (const Json &element : *json) {
        if (!element.is_object())
            continue;
        std::optional<TransferHistoryRecord> record = TransferHistoryRecord::fromJson(element);
        // Ends the list, unlike the skip above: for [A, 7, B, bad, C], where "bad" is an object
        // that does not convert, the result is A, B.
        if (!record)
            break;
        history.append(std::move(*record));
    }
    return history;
}

void insertNewestFirst(QList<TransferHistoryRecord> &history, TransferHistoryRecord record, qsizetype limit) {
    history.prepend(std::move(record));
    // With a limit of 3, adding d to [c, b, a] gives [d, c, b]. A limit of 0 empties the list; a
    // negative one would put the erase outside it.
    if (history.size() > limit)
        history.erase(history.begin() + limit, history.end());
}

QByteArray historyFileText(const QList<TransferHistoryRecord> &history) {
    Json list = Json::array();
    for (const TransferHistoryRecord &record : history)
        list.push_back(record.toJson());
    return serializeJson(list);
}

} // namespace ondrix
