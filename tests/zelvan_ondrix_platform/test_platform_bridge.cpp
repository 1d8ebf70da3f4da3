/*
 * Checks what the platform bridge hands to the desktop: a script named xdg-open in a temporary
 * folder heads the PATH, and its log is read back. The environment is set once before the tests,
 * the log is removed before each one, and openerArguments turns it into a list to compare. The
 * island test compares the JSON made from a session with an exact text instead.
 */
#include "tests/support/one_file_session.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/platform/platform_bridge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ondrix::PlatformBridge;
using transfer::TransferDirection;
using transfer::TransferStatus;

class TestPlatformBridge : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;

    QStringList openerArguments() const {
        QFile log(m_bin.filePath(u"opener.log"_qs));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // Each argument ends with a NUL, so a log of two arguments splits into those two and an
        // empty piece, which removeLast drops.
        QStringList arguments = QString::fromUtf8(log.readAll()).split(u'\0');
        arguments.removeLast();
        return arguments;
    }

private Q_SLOTS:
    // A stand-in opener first on the PATH records each argument it gets, NUL-terminated; no file manager
    // answers on the session bus.
    void initTestCase() {
        const QString opener = m_bin.filePath(u"xdg-open"_qs);
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The log is found through $0, so the working directory does not matter; >> adds to it, so
        // a second start of the opener would show up as extra arguments.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$(dirname "
                     "\"$0\")/opener.log\"; done\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", (m_bin.path() + u":"_qs + qEnvironmentVariable("PATH")).toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_bin.filePath(u"no-bus"_qs).toUtf8());
    }

    void init() { QFile::remove(m_bin.filePath(u"opener.log"_qs)); }

    void openPassesThePathAsOneArgument() {
        // A shell would split this path at its spaces and semicolon and run $(x); one entry equal
        // to the whole path shows that none took it apart.
        const QString path = u"/tmp/my file; rm -rf ~ $(x) 'q'.txt"_qs;
        waitForTask(PlatformBridge::openFile(path));
        QCOMPARE(openerArguments(), QStringList{path});
    }

    void revealWithoutFileManagerOpensTheFolder() {
        waitForTask(PlatformBridge::revealInFolder(u"/tmp/a folder/b c.txt"_qs));
        QCOMPARE(openerArguments(), QStringList{u"/tmp/a folder"_qs});
    }

    void openerThatCannotStartIsReported() {
        const QByteArray path = qgetenv("PATH");
        // No folder of this name is made, so xdg-open cannot be found; the old PATH goes back
        // afterwards for the tests that follow.
        qputenv("PATH", QDir(m_bin.filePath(u"empty"_qs)).path().toUtf8());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(PlatformBridge::openFile(u"/tmp/x"_qs)));
        qputenv("PATH", path);
    }

    void islandShowsTheSessionsProgress_data() {
        QTest::addColumn<TransferDirection>("direction");
        QTest::addColumn<TransferStatus>("status");
        QTest::addColumn<QString>("map");
        QTest::newRow("sending")
            << TransferDirection::send << TransferStatus::transferring
            << uR"({"id":"ondrix_transfer","title":"正在发送文件","subtitle":"1.5 KB / 3.0 KB",)"
               uR"("chipText":"50%","kind":"progress","active":true,"progress":0.5,)"
               uR"("accentColor":null,"fallbackToNotification":true,"launchAction":null})"_qs;
        QTest::newRow("received")
            << TransferDirection::receive << TransferStatus::completed
            << uR"({"id":"ondrix_transfer","title":"正在接收文件","subtitle":"1.5 KB / 3.0 KB",)"
               uR"("chipText":"50%","kind":"progress","active":false,"progress":0.5,)"
               uR"("accentColor":null,"fallbackToNotification":true,"launchAction":null})"_qs;
    }

    void islandShowsTheSessionsProgress() {
        QFETCH(TransferDirection, direction);
        QFETCH(TransferStatus, status);
        QFETCH(QString, map);
        const auto session = sessionOf(direction, status, 1536, 3072);
        // 1536 of 3072 bytes gives 1.5 KB / 3.0 KB and 0.5, shown as 50%. The dump is compared as
        // text, so the order of the keys counts too.
        QCOMPARE(QString::fromStdString(PlatformBridge::islandState(session).toMap().dump()), map);
        waitForTask(PlatformBridge::updateTransferIsland(session));
        waitForTask(PlatformBridge::dismissTransferIsland());
    }
};

QTEST_GUILESS_MAIN(TestPlatformBridge)
#include "test_platform_bridge.moc"
