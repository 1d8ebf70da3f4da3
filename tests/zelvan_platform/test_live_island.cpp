/*
 * Checks the JSON a live island state is turned into, and that showing and dismissing one on the
 * desktop finish without an effect to report. Both tests build their states with stateWith() and
 * vary only the title and the progress.
 */
#include "tests/support/wait_for_task.h"
#include "zelvan_platform/live_island.h"

#include <QTest>

namespace {

// kind, accentColor and launchAction are not set, so the map test also sees their defaults:
// "progress", null and null.
ZelvanLiveIslandState stateWith(const QString &title, double progress) {
    return ZelvanLiveIslandState({.id = u"ondrix_transfer"_qs,
                                  .title = title,
                                  .subtitle = u"1.0 MB / 2.0 MB"_qs,
                                  .chipText = u"50%"_qs,
                                  .active = true,
                                  .progress = progress,
                                  .fallbackToNotification = true});
}

} // namespace

class TestLiveIsland : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapHoldsEveryFieldInOrder_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("written");
        QTest::newRow("inside the range") << 0.5 << u"0.5"_qs;
        // Progress is held between 0 and 1: 1.4 becomes 1.0 and -0.2 becomes 0.0, each still
        // written with a decimal.
        QTest::newRow("above") << 1.4 << u"1.0"_qs;
        QTest::newRow("below") << -0.2 << u"0.0"_qs;
    }

    void mapHoldsEveryFieldInOrder() {
        QFETCH(double, progress);
        QFETCH(QString, written);
        const auto map = stateWith(u"正在发送文件"_qs, progress).toMap();
        // Comparing the dumped text, not parsed values, makes the order of the keys count too.
        QCOMPARE(
            QString::fromStdString(map.dump()),
            uR"({"id":"ondrix_transfer","title":"正在发送文件","subtitle":"1.0 MB / 2.0 MB","chipText":"50%",)"
            uR"("kind":"progress","active":true,"progress":%1,"accentColor":null,)"
            uR"("fallbackToNotification":true,"launchAction":null})"_qs.arg(written));
    }

    void desktopRequestsCompleteWithoutResult() {
        QCOMPARE(waitForTask(ZelvanLiveIsland::show(stateWith(QString(), 0.5))), false);
        QCOMPARE(waitForTask(ZelvanLiveIsland::show(stateWith(u"正在接收文件"_qs, 0.5))), false);
        waitForTask(ZelvanLiveIsland::dismiss());
        // The id is the one stateWith() uses.
        QCOMPARE(QString::fromStdString(zelvan_platform::PlatformRequests::liveIslandDismiss().dump()),
                 uR"({"id":"ondrix_transfer"})"_qs);
    }
};

QTEST_GUILESS_MAIN(TestLiveIsland)
#include "test_live_island.moc"
