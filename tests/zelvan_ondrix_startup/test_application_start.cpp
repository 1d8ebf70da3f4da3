/*
 * Loads the application in an empty home folder, changes one setting and loads it again, to show
 * when the data folder appears, who may open it and that the setting lasts. HOME is redirected
 * first, because loading takes its paths from there.
 */
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/startup/startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestApplicationStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loading touches no disk; the first appearance change makes the owner-only data folder and its file.
    void loadingOrderTouchesNoDiskUntilAWrite() {
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", home.path());

        auto start = waitForTask(ondrix::loadApplication());
        // The data folder's name starts with a dot, so without QDir::Hidden the listing would miss
        // it.
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QCOMPARE(start.appearance->appearance().seed(), QColor::fromRgba(0xFF5658E8));

        waitForTask(start.appearance->setFontStep(4));
        const QString dataDir = start.services->dataDir();
        // The mask keeps only the bits of group and others, and none of them may be set.
        QCOMPARE(QFile::permissions(dataDir) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(test_files::read(dataDir + u"/appearance.json"_qs).contains("\"fontStep\":4"));

        // The second load shares only the home folder with the first, so the 4 must come from the
        // file.
        auto again = waitForTask(ondrix::loadApplication());
        QCOMPARE(again.appearance->fontStep(), 4);
    }
};

QTEST_GUILESS_MAIN(TestApplicationStart)
#include "test_application_start.moc"
