// The program: opens the application's window, hands it with a QML engine to the application library
// "data/app.so" beside the program, shows the window once the root view is in it, and ends when the window
// is destroyed.
#include "zelvan_ondrix/entry/engine_entry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcHost, "zelvan.host", QtInfoMsg)

namespace {

constexpr QPoint windowOrigin{10, 10};
constexpr QSize windowSize{1280, 720};

struct Start {
    QQuickWindow *window;
    QElapsedTimer sinceStart;
    bool failed = false;
};

void fail(const QString &message) {
    std::fprintf(stderr, "zelvan_ondrix: %s\n", qPrintable(message));
}

// Why the window could not open on the X display that Qt would use, or nothing when it can or when another
// platform is chosen: Qt itself would abort with advice meant for a broken installation.
QString displayProblem(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0)
            return {};
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() ? qEnvironmentVariableIsSet("WAYLAND_DISPLAY") : !platform.startsWith("xcb"))
        return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return u"DISPLAY is not set"_qs;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers ? QString() : u"the display %1 does not answer"_qs.arg(QString::fromLocal8Bit(display));
}

void onReady(void *context, const char *error) {
    auto *start = static_cast<Start *>(context);
    if (error) {
        fail(u"the root view could not be made: "_qs + QString::fromUtf8(error));
        start->failed = true;
        QCoreApplication::exit(1);
        return;
    }
    QObject::connect(
        start->window, &QQuickWindow::frameSwapped, start->window,
        [start] { qCInfo(lcHost, "first frame drawn %lld ms after start", start->sinceStart.elapsed()); },
        Qt::SingleShotConnection);
    start->window->show();
}

} // namespace

int main(int argc, char **argv) {
    Start start{};
    start.sinceStart.start();
    if (const QString problem = displayProblem(argc, argv); !problem.isEmpty()) {
        fail(
            u"cannot open a window: %1; without a screen, run it on a virtual display: xvfb-run -a %2"_qs.arg(
                problem, QString::fromLocal8Bit(argv[0])));
        return 2;
    }
    QApplication application(argc, argv);
    // Closing to the tray hides the last window; the application ends only when the window is destroyed.
    QApplication::setQuitOnLastWindowClosed(false);

    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(u"data/app.so"_qs));
    const auto entry = reinterpret_cast<ZelvanEntryFunction>(library.resolve(zelvanEntryName));
    if (!entry) {
        fail(u"the application library could not be loaded: "_qs + library.errorString());
        return 1;
    }
    // The engine outlives the window, whose items it made.
    QQmlEngine engine;
    auto *window = new QQuickWindow;
    window->create();
    if (!window->handle()) {
        fail(u"the window could not be made"_qs);
        delete window;
        return 1;
    }
    window->setTitle(u"ZelvanOndrix"_qs);
    window->setGeometry(QRect(windowOrigin, windowSize));
    QObject::connect(window, &QObject::destroyed, &application, [] { QCoreApplication::exit(0); });
    start.window = window;

    const ZelvanEngineHost host{window, &engine, onReady, &start};
    entry(&host);
    const int code = start.failed ? 1 : application.exec();
    if (code != 0)
        delete window;
    return code;
}
