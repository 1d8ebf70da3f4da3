// The readers of the files the application keeps: "settings.json" and "history.json" through the loaders
// that start-up uses, "appearance.json" through the appearance controller. The first byte picks the file.
// What was read is written out again and must read back the same.

#include "fuzz_support.h"
#include "zelvan/appearance/appearance_controller.h"
#include "zelvan_ondrix/app/persisted_state.h"
#include "zelvan_transfer/core/security/data_protection.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

using namespace transfer;

namespace {

// Sealing that keeps the bytes as they are, so a sealed PIN in the input can be read.
class PlainProtection : public DataProtection {
public:
    QByteArray seal(const QByteArray &clear) const override { return clear; }
    std::optional<QByteArray> unseal(const QByteArray &sealed) const override { return sealed; }
};

QString writeInput(const QString &name, QByteArrayView content) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile::remove(path + u".unreadable"_qs);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(content.data(), content.size());
    return path;
}

void settings(QByteArrayView content) {
    const PlainProtection protection;
    const auto loaded = ondrix::loadSettingsFile(writeInput(u"settings.json"_qs, content), protection);
    if (!loaded)
        return;
    const QByteArray written = serializeJson(loaded->toJson(protection));
    const auto again = ondrix::loadSettingsFile(writeInput(u"settings.json"_qs, written), protection);
    FUZZ_CHECK(again && serializeJson(again->toJson(protection)) == written);
}

void history(QByteArrayView content) {
    const auto records = ondrix::loadHistoryFile(writeInput(u"history.json"_qs, content));
    const QByteArray written = ondrix::historyFileText(records);
    const auto again = ondrix::loadHistoryFile(writeInput(u"history.json"_qs, written));
    FUZZ_CHECK(again.size() == records.size() && ondrix::historyFileText(again) == written);
}

QCoro::Task<std::optional<QString>> stored(QString text) {
    co_return text;
}

QCoro::Task<> ignoreWrite(QString) {
    co_return;
}

QString appearanceText(const QString &text) {
    auto loading = ZelvanAppearanceController::load(
        QColor(0xFF5658E8), [text] { return stored(text); }, ignoreWrite);
    return QCoro::waitFor(loading)->toJsonText();
}

void appearance(QByteArrayView content) {
    const QString written = appearanceText(
        fuzz::text(reinterpret_cast<const std::uint8_t *>(content.data()), std::size_t(content.size())));
    FUZZ_CHECK(appearanceText(written) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::ensureApplication();
    if (size == 0)
        return 0;
    const QByteArrayView content = fuzz::bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        settings(content);
        break;
    case 1:
        history(content);
        break;
    default:
        appearance(content);
        break;
    }
    return 0;
}
