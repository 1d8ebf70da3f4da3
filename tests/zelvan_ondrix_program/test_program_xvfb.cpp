#include "tests/support/test_files.h"
#include "tests/zelvan_ondrix_program/program_harness.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace program_harness;

namespace {

constexpr quint32 keyReturn = 0xff0d;
constexpr quint32 keyEscape = 0xff1b;

// curl against the program's receiver on 127.0.0.1; the certificate is the device's own.
QByteArray curl(const QStringList &arguments, int milliseconds = 60000) {
    QProcess process;
    process.start(u"curl"_qs, QStringList{u"-sk"_qs, u"--max-time"_qs, u"60"_qs} + arguments);
    process.waitForFinished(milliseconds);
    return process.readAllStandardOutput();
}

// The body of a prepare-upload from the peer "peer" that offers one file (a text when `preview` is given).
QString offerOfOne(const QString &name, const QString &type, qint64 size, const QString &preview = {}) {
    QJsonObject file{{u"id"_qs, u"f"_qs}, {u"fileName"_qs, name}, {u"size"_qs, size}, {u"fileType"_qs, type}};
    if (!preview.isEmpty())
        file.insert(u"preview"_qs, preview);
    const QJsonObject request{{u"info"_qs, QJsonObject{{u"alias"_qs, u"peer"_qs},
                                                       {u"version"_qs, u"2.1"_qs},
                                                       {u"deviceModel"_qs, u"linux"_qs},
                                                       {u"deviceType"_qs, u"desktop"_qs},
                                                       {u"fingerprint"_qs, u"peer-fingerprint"_qs},
                                                       {u"port"_qs, 53318},
                                                       {u"protocol"_qs, u"https"_qs},
                                                       {u"download"_qs, false}}},
                              {u"files"_qs, QJsonObject{{u"f"_qs, file}}}};
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

// Starts curl offering `offer` to the program's prepare-upload; its answer is the process's output.
void startPrepareUpload(QProcess &curlProcess, const QString &offer) {
    curlProcess.start(u"curl"_qs, {u"-sk"_qs, u"--max-time"_qs, u"60"_qs, u"-H"_qs,
                                   u"Content-Type: application/json"_qs, u"--data-binary"_qs, offer,
                                   u"https://127.0.0.1:%1/api/localsend/v2/prepare-upload"_qs.arg(infoPort)});
}

QByteArray historyText(const QString &home) {
    return test_files::read(home + u"/.zelvan-ondrix/history.json"_qs);
}

} // namespace

class TestProgramXvfb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.connected(), "no X display: run under xvfb-run -a"); }

    void cleanup() {
        const QStringList warnings = takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void windowOpensAtItsPlaceAndClosingWithoutTrayEndsTheProgram_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("scale 1") << u"1"_qs << QRect(10, 10, 1280, 720);
        QTest::newRow("scale 1.5") << u"1.5"_qs << QRect(15, 15, 1920, 1080);
    }
    void windowOpensAtItsPlaceAndClosingWithoutTrayEndsTheProgram() {
        QFETCH(QString, scale);
        QFETCH(QRect, expected);
        QVERIFY(!m_x.hasSystemTray());
        Program program({.environment = {u"QT_SCALE_FACTOR="_qs + scale}});
        const auto window = waitForWindow(m_x, windowTitle);
        QVERIFY2(window, "the window did not appear");
        QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(*window), expected, 10000);
        // Time for the first screens to settle before the picture.
        QTest::qWait(1500);
        const QImage picture = m_x.grab(m_x.geometry(*window));
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(screenshotPath(u"program_window_scale_%1.png"_qs.arg(scale))));
        QTRY_COMPARE_WITH_TIMEOUT(infoStatus(), 200, 20000);

        m_x.requestClose(*window);
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY(!listening());
    }

    // A text and a file from a peer on 127.0.0.1, each accepted on the program's incoming-request sheet.
    void receivesThroughTheSheet() {
        Program program;
        const auto window = listeningWindow();
        QVERIFY2(window, "the window did not appear, or its receiver did not answer");
        const QString base = u"https://127.0.0.1:%1/api/localsend/v2"_qs.arg(infoPort);
        const auto receive = [&](const QString &name, const QString &type, const QByteArray &content,
                                 const QString &preview) {
            QProcess prepare;
            startPrepareUpload(prepare, offerOfOne(name, type, content.size(), preview));
            std::optional<QPoint> accept;
            QTRY_VERIFY_WITH_TIMEOUT((accept = acceptButton(m_x.grab(m_x.geometry(*window)))).has_value(),
                                     20000);
            QTest::qWait(500);
            accept = acceptButton(m_x.grab(m_x.geometry(*window)));
            QVERIFY(accept);
            QVERIFY(
                m_x.grab(m_x.geometry(*window)).save(screenshotPath(u"program_sheet_%1.png"_qs.arg(name))));
            m_x.click(m_x.geometry(*window).topLeft() + *accept, 1);
            QVERIFY(prepare.waitForFinished(30000));
            const QJsonObject answer = QJsonDocument::fromJson(prepare.readAllStandardOutput()).object();
            // A text travels in its preview: once accepted there is nothing to upload.
            if (!preview.isEmpty()) {
                QVERIFY(answer.isEmpty());
                return;
            }
            const QString session = answer.value(u"sessionId"_qs).toString();
            const QString token = answer.value(u"files"_qs).toObject().value(u"f"_qs).toString();
            QVERIFY2(!session.isEmpty(), "the request was not accepted");
            QTemporaryDir folder;
            const QString payload = folder.filePath(name);
            test_files::write(payload, content);
            const QByteArray status =
                curl({u"-o"_qs, u"/dev/null"_qs, u"-w"_qs, u"%{http_code}"_qs, u"-X"_qs, u"POST"_qs, u"-T"_qs,
                      payload, u"-H"_qs, u"Content-Type: application/octet-stream"_qs,
                      base + u"/upload?sessionId=%1&fileId=f&token=%2"_qs.arg(session, token)});
            QCOMPARE(status, QByteArray("200"));
        };

        receive(u"note.txt"_qs, u"text/plain"_qs, "see you at eight", u"see you at eight"_qs);
        if (QTest::currentTestFailed())
            return;
        // The received-text dialog comes up after the next frame; closed with Esc.
        QTest::qWait(1500);
        QVERIFY(m_x.grab(m_x.geometry(*window)).save(screenshotPath(u"program_received_text.png"_qs)));
        m_x.key(keyEscape);
        QTest::qWait(500);

        receive(u"photo.jpg"_qs, u"image/jpeg"_qs, QByteArray(64 * 1024, 'x'), {});
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program.home() + u"/Downloads/ZelVanOndrix/photo.jpg"_qs),
                                 10000);
        QTest::qWait(800);
        QVERIFY(m_x.grab(m_x.geometry(*window)).save(screenshotPath(u"program_received_file.png"_qs)));
        QTRY_VERIFY_WITH_TIMEOUT(historyText(program.home()).contains("see you at eight"), 10000);
        // The data folder, which holds the device's key, is the user's alone.
        QCOMPARE(QFile::permissions(program.dataFolder()) & 0x0077, QFile::Permissions());
        m_x.requestClose(*window);
        QCOMPARE(program.waitForExit(), 0);
    }

    // Peers can send while the window is hidden in the tray: a request that waits for an answer brings the
    // window back with the sheet's Accept button holding the keyboard, so Enter accepts.
    void aRequestBringsTheHiddenWindowBackAndEnterAccepts() {
        Tray tray;
        QTRY_VERIFY_WITH_TIMEOUT(m_x.hasSystemTray(), 10000);
        Program program;
        const auto window = listeningWindow();
        QVERIFY2(window, "the window did not appear, or its receiver did not answer");
        QVERIFY2(hiddenInTray(*window), "the window did not hide");

        QProcess prepare;
        startPrepareUpload(prepare, offerOfOne(u"note.txt"_qs, u"text/plain"_qs, 5, u"hello"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(m_x.viewable(*window), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(acceptButton(m_x.grab(m_x.geometry(*window))).has_value(), 20000);
        QTest::qWait(800);
        QVERIFY(m_x.grab(m_x.geometry(*window)).save(screenshotPath(u"program_request_from_tray.png"_qs)));
        m_x.key(keyReturn);
        QVERIFY(prepare.waitForFinished(30000));
        QCOMPARE(prepare.exitCode(), 0);
        // A text travels in its preview: accepted, there is nothing to upload and the answer is empty (a
        // refusal says why).
        QCOMPARE(prepare.readAllStandardOutput(), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(historyText(program.home()).contains("hello"), 10000);
        QVERIFY2(hiddenInTray(*window), "the window did not hide");
        QCOMPARE(::kill(pid_t(program.process().processId()), SIGTERM), 0);
        QCOMPARE(program.waitForExit(), 0);
    }

    // The four tabs and the pages the Settings tab opens, as a person reaches them with the pointer, at the
    // first size and at the smallest the window allows, kept as pictures for each theme and language.
    void tabsAndSettingsPages_data() {
        QTest::addColumn<QByteArray>("appearance");
        for (const char *mode : {"light", "dark"}) {
            for (const char *language : {"en", "zh"}) {
                QTest::addRow("%s-%s", mode, language)
                    << QByteArray("{\"mode\":\"") + mode + "\",\"locale\":\"" + language + "\"}";
            }
        }
    }
    void tabsAndSettingsPages() {
        QFETCH(QByteArray, appearance);
        Program program({.dataFiles = {{u"appearance.json"_qs, appearance}}});
        const auto window = waitForWindow(m_x, windowTitle);
        QVERIFY2(window, "the window did not appear");
        QTest::qWait(1500);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QStringList tabs{u"transfer"_qs, u"webdrop"_qs, u"history"_qs, u"settings"_qs};
        for (const QSize size : {QSize(1280, 720), QSize(760, 540)}) {
            m_x.resize(*window, size);
            QTRY_COMPARE_WITH_TIMEOUT(m_x.geometry(*window).size(), size, 10000);
            const QRect frame = m_x.geometry(*window);
            const QString sizeName = u"%1x%2"_qs.arg(size.width()).arg(size.height());
            const auto picture = [&](const QString &name) {
                // The pointer rests in a corner of the page, where no tooltip answers it.
                m_x.moveTo(frame.bottomRight() - QPoint(4, 4));
                QTest::qWait(900);
                QVERIFY(m_x.grab(frame).save(
                    screenshotPath(u"program_%1_%2_%3.png"_qs.arg(name, sizeName, tag))));
            };
            const auto openAndReturn = [&](QPoint at, const QString &name) {
                m_x.click(frame.topLeft() + at, 1);
                picture(name);
                m_x.key(keyEscape);
                QTest::qWait(600);
            };
            // The navigation rail's destinations, one under the other.
            for (int i = 0; i < tabs.size(); ++i) {
                m_x.click(frame.topLeft() + QPoint(36, 40 + 64 * i), 1);
                picture(u"tab_"_qs + tabs.at(i));
            }
            // Settings: the agent row heads the page; appearance, feedback and About & Updates end it.
            const int middle = 72 + (size.width() - 72) / 2;
            for (int wheel = 0; wheel < 30; ++wheel)
                m_x.click(frame.topLeft() + QPoint(middle, size.height() / 2), 4);
            QTest::qWait(600);
            openAndReturn(QPoint(middle, 120), u"settings_agent"_qs);
            for (int wheel = 0; wheel < 30; ++wheel)
                m_x.click(frame.topLeft() + QPoint(middle, size.height() / 2), 5);
            QTest::qWait(600);
            picture(u"settings_end"_qs);
            openAndReturn(QPoint(middle, size.height() - 170), u"settings_appearance"_qs);
            openAndReturn(QPoint(middle, size.height() - 115), u"settings_feedback"_qs);
            openAndReturn(QPoint(middle, size.height() - 60), u"settings_about"_qs);
            m_x.click(frame.topLeft() + QPoint(36, 40), 1);
        }
        m_x.requestClose(*window);
        QCOMPARE(program.waitForExit(), 0);
    }

    // Without its application library beside it the program says why on standard error and ends with 1.
    void missingApplicationLibraryEndsWithOne() {
        QTemporaryDir folder;
        const QString copy = folder.filePath(u"zelvan_ondrix"_qs);
        QVERIFY(QFile::copy(QStringLiteral(ZELVAN_PROGRAM), copy));
        QProcess program;
        program.start(copy, {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains(
            "zelvan_ondrix: the application library could not be loaded"));
        QVERIFY(!m_x.findViewable(windowTitle));
    }

    void withoutADisplayItSaysSoInOneLineAndEndsWithTwo_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("no DISPLAY") << QString() << QByteArray("DISPLAY is not set");
        QTest::newRow("a display that does not answer")
            << u":4097"_qs << QByteArray("the display :4097 does not answer");
    }
    void withoutADisplayItSaysSoInOneLineAndEndsWithTwo() {
        QFETCH(QString, display);
        QFETCH(QByteArray, reason);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_qs, home.path());
        environment.remove(u"DISPLAY"_qs);
        if (!display.isEmpty())
            environment.insert(u"DISPLAY"_qs, display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZELVAN_PROGRAM), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QByteArray printed = program.readAllStandardError();
        QCOMPARE(printed.count('\n'), 1);
        QVERIFY2(printed.startsWith("zelvan_ondrix: cannot open a window: " + reason + "; "), printed);
        QVERIFY(printed.contains("xvfb-run -a "));
    }

    // Ctrl+C, `kill` and the end of the session run the same orderly quit as the tray's "Quit", also while
    // the window is hidden in the tray, where closing it would not end the program.
    void stopSignalsQuitInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void stopSignalsQuitInOrder() {
        QFETCH(int, signal);
        Tray tray;
        QTRY_VERIFY_WITH_TIMEOUT(m_x.hasSystemTray(), 10000);
        Program program;
        const auto window = listeningWindow();
        QVERIFY2(window, "the window did not appear, or its receiver did not answer");
        QVERIFY2(hiddenInTray(*window), "the window did not hide");
        QVERIFY(program.running());
        QCOMPARE(::kill(pid_t(program.process().processId()), signal), 0);
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY(!listening());
    }

    // The tray icon's menu, used with the pointer as a person does: "Show" brings back the window that
    // closing hid, and "Quit" ends the program in order. Both items act on the release of a real click
    // inside the real menu, whose icon the quit then takes away. Also the program as people run it, without
    // the sanitizers: a write of Qt's own into memory freed under it corrupts only the plain allocator.
    void closingWithTrayHidesAndTheTrayMenuShowsAndQuits_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("sanitizer build") << QStringLiteral(ZELVAN_PROGRAM);
        QTest::newRow("plain build") << qEnvironmentVariable("ZELVAN_PLAIN_PROGRAM");
    }
    void closingWithTrayHidesAndTheTrayMenuShowsAndQuits() {
        QFETCH(QString, path);
        if (path.isEmpty())
            QSKIP("no plain build: the test command builds one and names it in ZELVAN_PLAIN_PROGRAM");
        Tray tray;
        QTRY_VERIFY_WITH_TIMEOUT(m_x.hasSystemTray(), 10000);
        Program program({.path = path});
        const auto window = listeningWindow();
        QVERIFY2(window, "the window did not appear, or its receiver did not answer");
        const auto trayWindow = m_x.findViewable(u"trayer"_qs);
        QVERIFY2(trayWindow, "trayer shows no window");
        // The menu holds "Show", a separator and "Quit", top to bottom.
        const auto chooseFromTrayMenu = [&](bool quit) {
            m_x.click(m_x.geometry(*trayWindow).center(), 3);
            std::optional<QRect> menu;
            QTRY_VERIFY_WITH_TIMEOUT((menu = m_x.popup()).has_value(), 10000);
            QTest::qWait(500);
            menu = m_x.popup();
            QVERIFY(menu);
            if (quit)
                QVERIFY(m_x.grab(menu->adjusted(-40, -40, 40, 40))
                            .save(screenshotPath(u"program_tray_menu.png"_qs)));
            m_x.click(quit ? QPoint(menu->center().x(), menu->bottom() - 12)
                           : QPoint(menu->center().x(), menu->top() + 12),
                      1);
        };

        for (const bool quit : {false, true}) {
            QVERIFY2(hiddenInTray(*window), "the window did not hide");
            QTest::qWait(500);
            QVERIFY(program.running());
            QCOMPARE(infoStatus(), 200);
            chooseFromTrayMenu(quit);
            if (QTest::currentTestFailed())
                return;
            if (!quit)
                QTRY_VERIFY_WITH_TIMEOUT(m_x.viewable(*window), 10000);
        }
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY(!listening());
    }

    // A sender killed half-way through a file sends it again and resumes from the bytes on disk. While the
    // retry runs the Transfer tab shows one card: the first attempt has ended (it is in the history), and its
    // sender's late cancel finds nothing to reach the part file; the file arrives whole.
    void aKilledSenderLeavesOneCardAndTheRetryArrivesWhole() {
        QTemporaryDir home;
        const QString data = home.filePath(u".zelvan-ondrix"_qs);
        QVERIFY(QDir().mkdir(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        test_files::write(data + u"/settings.json"_qs, R"({"autoAcceptMode":"all"})");
        Program program({.environment = {u"HOME="_qs + home.path()}});
        const auto window = listeningWindow();
        QVERIFY2(window, "the window did not appear, or its receiver did not answer");

        constexpr qint64 size = 48 << 20;
        QByteArray content(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            content[i] = char((quint64(i) * 2654435761u) >> 13);
        QTemporaryDir sender;
        test_files::write(sender.filePath(u"big.bin"_qs), content);
        const QString base = u"https://127.0.0.1:%1/api/localsend/v2"_qs.arg(infoPort);
        const QJsonObject file{{u"id"_qs, u"f"_qs},
                               {u"fileName"_qs, u"big.bin"_qs},
                               {u"size"_qs, size},
                               {u"fileType"_qs, u"application/octet-stream"_qs}};
        const QJsonObject info{{u"alias"_qs, u"killed sender"_qs},
                               {u"version"_qs, u"2.1"_qs},
                               {u"deviceType"_qs, u"desktop"_qs},
                               {u"fingerprint"_qs, u"killed-sender"_qs},
                               {u"port"_qs, 53318},
                               {u"protocol"_qs, u"https"_qs}};
        const QString offer = QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"info"_qs, info}, {u"files"_qs, QJsonObject{{u"f"_qs, file}}}})
                .toJson(QJsonDocument::Compact));
        const auto prepare = [&] {
            return QJsonDocument::fromJson(curl({u"-H"_qs, u"Content-Type: application/json"_qs,
                                                 u"--data-binary"_qs, offer, base + u"/prepare-upload"_qs}))
                .object();
        };
        // curl sends the bytes of `path` at `rate`, as a sender that starts at `offset` of the file.
        const auto upload = [&](QProcess &curlProcess, const QJsonObject &answer, const QString &path,
                                qint64 offset, const QString &rate) {
            const QString target = base + u"/upload?sessionId=%1&fileId=f&token=%2"_qs.arg(
                                              answer.value(u"sessionId"_qs).toString(),
                                              answer.value(u"files"_qs).toObject().value(u"f"_qs).toString());
            curlProcess.start(u"curl"_qs,
                              {u"-sk"_qs, u"--max-time"_qs, u"120"_qs, u"-o"_qs, u"/dev/null"_qs, u"-w"_qs,
                               u"%{http_code}"_qs, u"--limit-rate"_qs, rate, u"-X"_qs, u"POST"_qs, u"-T"_qs,
                               path, u"-H"_qs, u"Content-Type: application/octet-stream"_qs, u"-H"_qs,
                               u"X-ZelVan-Offset: %1"_qs.arg(offset), target});
        };
        const QString saveDir = home.filePath(u"Downloads/ZelVanOndrix"_qs);
        const auto partLength = [&saveDir] {
            const auto parts =
                QDir(saveDir).entryInfoList({u".zelvan_resume_*.part"_qs}, QDir::Files | QDir::Hidden);
            return parts.size() == 1 ? parts.first().size() : qint64(-1);
        };

        const QJsonObject first = prepare();
        const QString firstSession = first.value(u"sessionId"_qs).toString();
        QVERIFY2(!firstSession.isEmpty(), "the first offer was not accepted");
        QProcess killed;
        upload(killed, first, sender.filePath(u"big.bin"_qs), 0, u"16M"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(partLength() > size / 4, 30000);
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        // What arrived is written out; the part file then keeps its length.
        for (qint64 last = -2; last != partLength();) {
            last = partLength();
            QTest::qWait(300);
        }
        // The dead attempt's card waits for a retry or its idle end.
        QTest::qWait(1000);
        const QImage dead = m_x.grab(m_x.geometry(*window));
        QVERIFY(dead.save(screenshotPath(u"program_killed_sender.png"_qs)));
        QCOMPARE(cancelButtons(dead), 1);

        const QJsonObject retry = prepare();
        const qint64 held = retry.value(u"resumeOffsets"_qs).toObject().value(u"f"_qs).toInteger();
        QCOMPARE(held, partLength());
        test_files::write(sender.filePath(u"rest.bin"_qs), content.mid(held));
        QProcess resuming;
        upload(resuming, retry, sender.filePath(u"rest.bin"_qs), held, u"5M"_qs);
        // The first attempt is over at once, not after its idle time: it is in the history already, and
        // its sender's cancel finds no session.
        QTRY_VERIFY_WITH_TIMEOUT(historyText(home.path()).contains(firstSession.toUtf8()), 5000);
        QCOMPARE(curl({u"-o"_qs, u"/dev/null"_qs, u"-w"_qs, u"%{http_code}"_qs, u"-X"_qs, u"POST"_qs,
                       base + u"/cancel?sessionId="_qs + firstSession}),
                 QByteArray("404"));
        // Past the speed meter's first window, so that the card shows the retry's speed.
        QTest::qWait(3000);
        QCOMPARE(resuming.state(), QProcess::Running);
        const QImage live = m_x.grab(m_x.geometry(*window));
        QVERIFY(live.save(screenshotPath(u"program_resumed_receive.png"_qs)));
        QCOMPARE(cancelButtons(live), 1);

        QVERIFY(resuming.waitForFinished(60000));
        QCOMPARE(resuming.readAllStandardOutput(), QByteArray("200"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saveDir + u"/big.bin"_qs), 10000);
        QVERIFY(test_files::read(saveDir + u"/big.bin"_qs) == content);
        QCOMPARE(partLength(), qint64(-1));
        m_x.requestClose(*window);
        QCOMPARE(program.waitForExit(), 0);
    }

    // By keys alone from the start, as the window manager hands the new window the keyboard: Tab reaches the
    // rail with its focus ring, Enter there changes the tab, Ctrl+Tab and Ctrl+3 change it, and the own QR
    // code's sheet, opened by Enter, gives the keys back to its button when Esc closes it.
    void keyboardAloneFromTheStart() {
        constexpr quint32 tab = 0xff09, down = 0xff54, control = 0xffe3, one = 0x31, three = 0x33;
        Program program;
        // The own QR code waits for the engine.
        const auto window = listeningWindow();
        QVERIFY2(window, "the window did not appear, or its receiver did not answer");
        QTest::qWait(1500);
        const QRect frame = m_x.geometry(*window);
        m_x.focus(*window);
        // Of each rail destination (56 high, from 12 down, 8 apart): whether its icon has the accent colour
        // (the selected one) and whether the focus ring's top edge, above the icon, has it.
        const auto accentPixels = [](const QImage &rail, int destination, int top, int bottom) {
            const QColor accent(0x56, 0x58, 0xE8);
            int count = 0;
            for (int y = 12 + 64 * destination + top; y < 12 + 64 * destination + bottom; ++y) {
                for (int x = 12; x < 60; ++x) {
                    const QColor pixel = rail.pixelColor(x, y);
                    count += std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
                                 std::abs(pixel.blue() - accent.blue()) <
                             60;
                }
            }
            return count;
        };
        const auto rail = [&] {
            QTest::qWait(700);
            return m_x.grab(QRect(frame.topLeft(), QSize(72, 12 + 64 * 4)));
        };
        // The destinations with more than `least` accent pixels in that band.
        const auto marked = [&](const QImage &image, int top, int bottom, int least) {
            QList<int> found;
            for (int i = 0; i < 4; ++i) {
                if (accentPixels(image, i, top, bottom) > least)
                    found << i;
            }
            return found;
        };
        const auto selected = [&](const QImage &image) { return marked(image, 14, 42, 20); };
        const auto focused = [&](const QImage &image) { return marked(image, 3, 7, 40); };
        QImage picture = rail();
        QCOMPARE(selected(picture), QList<int>{0});
        QCOMPARE(focused(picture), QList<int>{});

        m_x.key(tab);
        picture = rail();
        QVERIFY(m_x.grab(frame).save(screenshotPath(u"program_keyboard_rail_focus.png"_qs)));
        QCOMPARE(focused(picture), QList<int>{0});
        m_x.key(down);
        m_x.key(keyReturn);
        picture = rail();
        QCOMPARE(focused(picture), QList<int>{1});
        QCOMPARE(selected(picture), QList<int>{1});
        m_x.key(tab, {control});
        QCOMPARE(selected(rail()), QList<int>{2});
        m_x.key(tab, {control});
        m_x.key(three, {control});
        QCOMPARE(selected(rail()), QList<int>{2});
        m_x.key(one, {control});
        QCOMPARE(selected(rail()), QList<int>{0});

        // On to "My QR code", the third action of the Transfer tab's bar, past the last two destinations.
        for (int i = 0; i < 5; ++i)
            m_x.key(tab);
        // The sheet's scrim darkens the page above it.
        const auto pageLightness = [&] {
            QTest::qWait(900);
            return lightness(m_x.grab(frame));
        };
        const double open = pageLightness();
        for (int round = 0; round < 2; ++round) {
            m_x.key(keyReturn);
            QVERIFY2(pageLightness() < open * 0.85, "the sheet did not open");
            if (round == 0)
                QVERIFY(m_x.grab(frame).save(screenshotPath(u"program_keyboard_qr_sheet.png"_qs)));
            m_x.key(keyEscape);
            QVERIFY2(pageLightness() > open * 0.97, "the sheet did not close");
        }
        QVERIFY(m_x.grab(frame).save(screenshotPath(u"program_keyboard_back_at_opener.png"_qs)));
        QCOMPARE(selected(rail()), QList<int>{0});
        m_x.requestClose(*window);
        QCOMPARE(program.waitForExit(), 0);
    }

private:
    // The program's window once its receiver answers too; nothing when either does not come.
    std::optional<xcb_window_t> listeningWindow() const {
        const auto window = waitForWindow(m_x, windowTitle);
        if (!window || !QTest::qWaitFor([] { return infoStatus() == 200; }, 20000))
            return std::nullopt;
        return window;
    }

    // Closes the window as a window manager's close button does: with a tray it only hides.
    bool hiddenInTray(xcb_window_t window) const {
        m_x.requestClose(window);
        return QTest::qWaitFor([&] { return !m_x.viewable(window); }, 10000);
    }

    // The transfer cards' Cancel buttons on the Transfer tab: bands of rows with red text in the window's
    // right half, where nothing else is red.
    static int cancelButtons(const QImage &window) {
        int bands = 0;
        int sinceRed = 1000;
        for (int y = 0; y < window.height(); ++y) {
            int red = 0;
            for (int x = window.width() / 2; x < window.width(); ++x) {
                const QColor pixel = window.pixelColor(x, y);
                red += pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90;
            }
            if (red >= 3 && sinceRed > 12)
                ++bands;
            sinceRed = red >= 3 ? 0 : sinceRed + 1;
        }
        return bands;
    }

    XDisplay m_x;
};

QTEST_GUILESS_MAIN(TestProgramXvfb)
#include "test_program_xvfb.moc"
