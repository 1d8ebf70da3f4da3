#pragma once

#include "tests/zelvan_ondrix_program/x_display.h"

#include <QHash>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// What the tests of the real program share: the program itself, a tray and a display for it, and the ways
// to find its window and its controls on the screen.
namespace program_harness {

inline const QString windowTitle = u"ZelvanOndrix"_qs;
constexpr int infoPort = 53317;

// What the programs started by the tests printed that QML says about itself (binding loops, type and
// reference errors, warnings with a QML file's place), taken out of the list: each one fails a test.
QStringList takeQmlWarnings();

struct ProgramSetup {
    // NAME=value entries over the test's own environment.
    QStringList environment;
    // Files put in the data folder before the start, by name: appearance.json, settings.json.
    QHash<QString, QByteArray> dataFiles;
    // The command the program runs under, such as nsenter into another network namespace.
    QStringList launcher;
    // The program's file: the sanitizer build's, or another build's.
    QString path = QStringLiteral(ZELVAN_PROGRAM);
};

// One run of the real program with a home folder of its own.
class Program {
public:
    explicit Program(const ProgramSetup &setup = {});
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    QProcess &process() { return m_process; }
    QString home() const { return m_home.path(); }
    QString dataFolder() const { return m_home.filePath(u".zelvan-ondrix"_qs); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Exit code, or -1 when it did not end in time or crashed.
    int waitForExit(int milliseconds = 30000);

private:
    void takeOutput();

    QTemporaryDir m_home;
    QProcess m_process;
};

// Trayer as the desktop's notification area, in the bottom-right corner away from the window; on the
// display named `display`, or on $DISPLAY.
class Tray {
public:
    explicit Tray(const QString &display = {});
    ~Tray();

private:
    QProcess m_process;
};

// An Xvfb of its own, on a display number that no other server holds, whatever network namespace it is in.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    // ":N", or empty when the server did not start.
    const QString &name() const { return m_name; }

private:
    void stop();

    QProcess m_server;
    QString m_name;
};

std::optional<xcb_window_t> waitForWindow(const XDisplay &x, const QString &name, int milliseconds = 30000);

// The status of GET /api/localsend/v2/info on `host`; 0 when nothing answers.
int infoStatus(const QString &host = u"127.0.0.1"_qs);
bool listening(const QString &host = u"127.0.0.1"_qs);

// The middle of the incoming-request sheet's Accept button: the lowest long run of the accent colour, which
// nothing else on the window has while the sheet's scrim darkens the page.
std::optional<QPoint> acceptButton(const QImage &window);

// The mean lightness of `area` of the window's picture.
double meanLightness(const QImage &window, const QRect &area);
// How light the band of the page under the title bar is: the scrim of a dialog or a sheet darkens it.
double lightness(const QImage &window);

QString screenshotPath(const QString &name);

} // namespace program_harness
