/*
 * Runs the real program, a tray and an X server as child processes for the tests, and reads the
 * results from the screen and the network. Each Program gets a home folder, filled before the
 * start, and its standard error goes both to the test's log and to one list of QML warnings shared
 * by the whole test process. The free functions poll for the window, ask the receiver for its
 * status, and find colours and lightness in pictures of the window. The destructors end the child
 * processes.
 */
#include "tests/zelvan_ondrix_program/program_harness.h"

#include "tests/support/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <cstdio>
#include <memory>
#include <utility>

namespace program_harness {

namespace {

// The list outlives each Program, so what a program prints while it is being destroyed is still
// there for the next takeQmlWarnings.
QStringList &qmlWarnings() {
    static QStringList warnings;
    return warnings;
}

void keepQmlWarnings(const QByteArray &printed) {
    static const QRegularExpression qml(
        uR"(\.qml:\d+|Binding loop|TypeError|ReferenceError|QML \w+:|qt\.qml)"_qs);
    for (const QByteArray &line : printed.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (qml.match(text).hasMatch())
            qmlWarnings() << text;
    }
}

} // namespace

QStringList takeQmlWarnings() {
    // Leaves an empty list behind, so a warning is handed out once and does not count against the
    // next test too.
    return std::exchange(qmlWarnings(), {});
}

Program::Program(const ProgramSetup &setup) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_qs, m_home.path());
    env.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    // Leak reports would change the exit code that the tests read.
    env.insert(u"ASAN_OPTIONS"_qs, u"detect_leaks=0"_qs);
    // Applied last, so an entry can replace the values above. One that replaces HOME does not move
    // home() or dataFolder(), which stay in m_home. Only the first = divides: A=b=c sets A to b=c.
    for (const QString &entry : setup.environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    // Without data files the folder is not made, and the program starts as in an empty home.
    if (!setup.dataFiles.isEmpty())
        QDir().mkdir(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (auto file = setup.dataFiles.cbegin(); file != setup.dataFiles.cend(); ++file) {
        QFile written(dataFolder() + u'/' + file.key());
        if (written.open(QIODevice::WriteOnly))
            written.write(file.value());
    }
    m_process.setProcessEnvironment(env);
    // Only standard output is forwarded straight on; standard error stays readable here, which
    // takeOutput needs.
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // What the program prints goes on to the test's log as it comes, and QML's warnings are kept.
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { takeOutput(); });
    // Without a launcher the program is the command itself; with one, the launcher's first word is
    // started and the program's path is its last argument.
    const QStringList command = setup.launcher + QStringList{setup.path};
    m_process.start(command.first(), command.mid(1));
}

Program::~Program() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Takes what came after the last readyRead signal, also when the process had ended before.
    takeOutput();
}

int Program::waitForExit(int milliseconds) {
    if (!m_process.waitForFinished(milliseconds) || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

void Program::takeOutput() {
    const QByteArray printed = m_process.readAllStandardError();
    std::fwrite(printed.constData(), 1, size_t(printed.size()), stderr);
    keepQmlWarnings(printed);
}

Tray::Tray(const QString &display) {
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_qs, display);
        m_process.setProcessEnvironment(env);
    }
    m_process.start(u"trayer"_qs, {u"--edge"_qs, u"bottom"_qs, u"--align"_qs, u"right"_qs, u"--widthtype"_qs,
                                   u"pixel"_qs, u"--width"_qs, u"32"_qs, u"--heighttype"_qs, u"pixel"_qs,
                                   u"--height"_qs, u"32"_qs, u"--SetDockType"_qs, u"false"_qs});
}

Tray::~Tray() {
    m_process.terminate();
    m_process.waitForFinished(5000);
}

VirtualDisplay::VirtualDisplay() {
    // The lock file /tmp/.X<n>-lock is what Xvfb and xvfb-run take a display number by: a server that finds
    // it held by a live server ends at once. A listening socket is no such sign: its abstract name belongs to
    // one network namespace only, so that servers in other namespaces would take the same number.
    for (int number = 99; number < 1000 && m_name.isEmpty(); ++number) {
        const QString name = u':' + QString::number(number);
        const QString lock = u"/tmp/.X%1-lock"_qs.arg(number);
        if (QFileInfo::exists(lock))
            continue;
        m_server.start(u"Xvfb"_qs,
                       {name, u"-screen"_qs, u"0"_qs, u"1920x1200x24"_qs, u"-nolisten"_qs, u"tcp"_qs});
        // Another server can take the number between the check for the lock and this start. The
        // process number in the lock shows who won it, and the connection shows that the server
        // answers.
        const auto ours = [&] {
            return test_files::read(lock).trimmed() == QByteArray::number(m_server.processId()) &&
                   XDisplay(name.toLatin1()).connected();
        };
        QElapsedTimer timer;
        timer.start();
        // qWait runs the event loop, through which a server that gave up is noticed before the 20
        // seconds are over.
        while (m_server.state() != QProcess::NotRunning && !ours() && timer.elapsed() < 20000)
            QTest::qWait(50);
        // The loop also ends on a time-out, so both conditions are asked again. On failure the
        // process is stopped, since the same QProcess starts the server for the next number.
        if (m_server.state() != QProcess::NotRunning && ours())
            m_name = name;
        else
            stop();
    }
}

VirtualDisplay::~VirtualDisplay() {
    stop();
}

void VirtualDisplay::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    m_server.waitForFinished(5000);
}

std::optional<xcb_window_t> waitForWindow(const XDisplay &x, const QString &name, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // The time is checked before each look, so a limit of 0 returns nothing without looking.
    while (timer.elapsed() < milliseconds) {
        if (auto window = x.findViewable(name))
            return window;
        QTest::qWait(100);
    }
    return std::nullopt;
}

int infoStatus(const QString &host) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(u"https://%1:%2/api/localsend/v2/info"_qs.arg(host).arg(infoPort)));
    request.setTransferTimeout(5000);
    // Declared after the manager, so the reply is deleted first; the manager would otherwise
    // delete it as its child.
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // The device's certificate is its own, self-signed.
    reply->ignoreSslErrors();
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // Longer than the 5-second transfer timeout, so a peer that stalls ends the request before
    // this wait gives up.
    finished.wait(10000);
    // Without an HTTP answer the attribute is invalid, and toInt makes it 0.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool listening(const QString &host) {
    // Asks only for a TCP connection, unlike infoStatus, which needs an HTTP answer as well.
    QTcpSocket socket;
    socket.connectToHost(host, infoPort);
    return socket.waitForConnected(2000);
}

std::optional<QPoint> acceptButton(const QImage &window) {
    const QColor accent(0x56, 0x58, 0xE8);
    for (int y = window.height() - 1; y >= window.height() / 3; --y) {
        int run = 0;
        for (int x = 0; x < window.width(); ++x) {
            const QColor pixel = window.pixelColor(x, y);
            // The three channel differences are added: 8 + 8 + 7 = 23 still counts as the accent
            // colour, 24 does not.
            const bool near = std::abs(pixel.red() - accent.red()) +
                                  std::abs(pixel.green() - accent.green()) +
                                  std::abs(pixel.blue() - accent.blue()) <
                              24;
            run = near ? run + 1 : 0;
            // The search goes up from the bottom row, and one pixel of another colour sets the run
            // back to 0. A run from x = 400 reaches 301 pixels at x = 700 and gives 700 - 150 =
            // 550; the 20 rows up lead from the button's lower edge into it.
            if (run > 300)
                return QPoint(x - run / 2, y - 20);
        }
    }
    return std::nullopt;
}

// The area must not be empty, as its pixel count is the divisor, and should lie within the
// picture: copy fills what lies outside with zero pixels, which would shift the mean.
double meanLightness(const QImage &window, const QRect &area) {
    const QImage part = window.copy(area);
    qint64 sum = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            sum += part.pixelColor(x, y).lightness();
    return double(sum) / (part.width() * part.height());
}

double lightness(const QImage &window) {
    // Leaves out 100 pixels at each side, so the window must be wider than 200; at 1280 the band
    // is 1080 by 100.
    return meanLightness(window, QRect(100, 60, window.width() - 200, 100));
}

QString screenshotPath(const QString &name) {
    // Makes missing parent folders too and accepts a folder that exists, so each call can repeat
    // it.
    QDir().mkpath(QStringLiteral(ZELVAN_SCREENSHOTS));
    return QDir(QStringLiteral(ZELVAN_SCREENSHOTS)).filePath(name);
}

} // namespace program_harness
