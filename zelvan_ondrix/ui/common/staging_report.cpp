#include "zelvan_ondrix/ui/common/staging_report.h"

#include "zelvan_ondrix/app/staging.h"
#include "zelvan_ondrix/ui/common/interface_language.h"

#include <limits>

namespace ondrix::ui {

namespace {

// How many files staging `paths` would add, however many the list still holds.
qsizetype filesUnder(const QStringList &paths) {
    qsizetype count = 0;
    try {
        collectFilesToStage(paths, std::numeric_limits<qsizetype>::max(),
                            [&count](const FileToStage &) { ++count; });
    } catch (const std::exception &) {
        // What could not be listed was not staged either.
    }
    return count;
}

} // namespace

QString stagingReport(const QStringList &paths, qsizetype staged, bool files) {
    const AppLocalizations &texts = UiLanguage::texts();
    const qsizetype count = paths.size();
    const QString english = files ? (count == 1 ? u"Added 1 file"_qs : u"Added %1 files"_qs.arg(count))
                                  : (count == 1 ? u"Added 1 item"_qs : u"Added %1 items"_qs.arg(count));
    QString text =
        texts.choose(english, (files ? u"已加入 %1 个文件"_qs : u"已加入 %1 个项目"_qs).arg(count));
    const qsizetype leftOut = filesUnder(paths) - staged;
    if (leftOut > 0)
        text +=
            texts.choose(u"; %1 not added, the list is full"_qs, u"；%1 个未加入，队列已满"_qs).arg(leftOut);
    return text;
}

} // namespace ondrix::ui
