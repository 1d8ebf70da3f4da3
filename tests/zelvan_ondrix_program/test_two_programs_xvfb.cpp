#include "tests/support/test_files.h"
#include "tests/zelvan_ondrix_program/network_namespace.h"
#include "tests/zelvan_ondrix_program/program_harness.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <ranges>
#include <utility>

using namespace program_harness;

namespace {

constexpr quint32 keyReturn = 0xff0d, keySpace = 0x20, keyTab = 0xff09, keyEscape = 0xff1b;
// The PIN in B's settings.
const QString rightPin = u"4821"_qs;
// Tall enough that the Transfer tab needs no scrolling with a file staged.
const QSize windowSize(1280, 1100);
// The Transfer tab's buttons in the staging card, at the window's width above.
const QPoint chooseFilesButton(444, 248), textButton(916, 248);

// Polls `condition` until it holds or `milliseconds` pass; says what it gave up on. Unlike QTRY_VERIFY it
// counts the time the checks take, as a picture of the window costs a good part of a second under load.
bool waitUntil(const char *what, const std::function<bool()> &condition, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            qWarning("gave up waiting for %s", what);
            return false;
        }
        QTest::qWait(100);
    }
    return true;
}

int differingPixels(const QImage &one, const QImage &other) {
    if (one.size() != other.size() || one.format() != QImage::Format_RGB32 || other.format() != one.format())
        return one.width() * one.height();
    int count = 0;
    for (int y = 0; y < one.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(one.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(other.constScanLine(y));
        count += int(std::ranges::count_if(std::views::iota(0, one.width()),
                                           [&](int x) { return left[x] != right[x]; }));
    }
    return count;
}

// Whether a toast's dark pill lies in the middle of the window, where toasts show for two seconds.
bool toastShown(const QImage &window) {
    return meanLightness(window, QRect(window.rect().center() - QPoint(50, 15), QSize(100, 30))) < 160;
}

// The middle of the one device row the Transfer tab lists: the list of nearby devices ends the page, and a
// single device row is the lowest white card, about 60 pixels high. Looked for right of the page's middle,
// where neither the row's texts nor a toast lie.
std::optional<QPoint> deviceRow(const QImage &window) {
    const int x = 72 + (window.width() - 72) / 2 + 150;
    const QRgb white = qRgb(255, 255, 255);
    int bottom = window.height() - 1;
    while (bottom > 0 && window.pixel(x, bottom) != white)
        --bottom;
    int top = bottom;
    while (top > 0 && window.pixel(x, top - 1) == white)
        --top;
    if (bottom - top < 40 || bottom - top > 90)
        return std::nullopt;
    return QPoint(x, (top + bottom) / 2);
}

// One of the two programs on a display of its own, with its window.
class Desk {
public:
    Desk(const QString &name, const QString &display, const ProgramSetup &setup)
        : m_name(name)
        , m_x(display.toLatin1())
        , m_program(onDisplay(setup, display)) {}

    XDisplay &x() { return m_x; }
    Program &program() { return m_program; }
    xcb_window_t window() const { return m_window; }
    // Waits for the program's window and gives it the size the page positions are taken at.
    bool open() {
        const auto window = waitForWindow(m_x, windowTitle);
        if (!window)
            return false;
        m_window = *window;
        m_x.resize(m_window, windowSize);
        return waitFor("the window's size", [this] { return frame().size() == windowSize; });
    }
    QRect frame() const { return m_x.geometry(m_window); }
    QImage picture() const { return m_x.grab(frame()); }
    bool viewable() const { return m_x.viewable(m_window); }
    void click(QPoint inWindow) const { m_x.click(frame().topLeft() + inWindow, 1); }
    // The window as it is now, kept under the moment's and the desk's name.
    bool keep(const QString &moment) const {
        return picture().save(screenshotPath(u"two_programs_%1_%2.png"_qs.arg(moment, m_name)));
    }
    // As waitUntil; on giving up the window is kept as it was then.
    bool waitFor(const char *what, const std::function<bool()> &condition, int milliseconds = 10000) const {
        if (waitUntil(what, condition, milliseconds))
            return true;
        keep(u"gave_up_on_"_qs + QString::fromLatin1(what).replace(u' ', u'_'));
        return false;
    }
    QByteArray history() const { return test_files::read(m_program.dataFolder() + u"/history.json"_qs); }

    // Closes the window as a window manager's close button does; with a tray the program stays.
    bool toTray() {
        m_x.requestClose(m_window);
        return waitFor("the window to hide", [this] { return !viewable(); }) && m_program.running();
    }
    // What is staged shows above the device row, which moves down from `unstaged` once it does.
    bool waitForStaged(const std::optional<QPoint> &unstaged) const {
        return waitFor("the staged items", [&] {
            const std::optional<QPoint> row = deviceRow(picture());
            return row && row != unstaged;
        });
    }
    // A taps the one device it lists, which wants a PIN: the prompt once it has opened.
    std::optional<QImage> openPinPrompt() {
        // The prompt opens over the middle of the window, where a toast would cover its field.
        if (!waitFor("the toast to go", [this] { return !toastShown(picture()); }))
            return std::nullopt;
        const double before = lightness(picture());
        // The row moves down as the staged items' rows appear: it is tapped once it stays in place.
        std::optional<QPoint> row;
        const auto settled = [&] {
            const std::optional<QPoint> now = deviceRow(picture());
            return std::exchange(row, now) == now && now;
        };
        if (!waitFor("the device row", settled))
            return std::nullopt;
        click(*row);
        if (!waitFor("the PIN prompt", [&] { return lightness(picture()) < before * 0.85; }))
            return std::nullopt;
        // The prompt's entrance ends.
        QTest::qWait(800);
        return picture();
    }
    // Writes `text` in the text prompt and sends it, with the right PIN.
    bool sendText(const QString &text, const QString &moment) {
        const double before = lightness(picture());
        const std::optional<QPoint> unstaged = deviceRow(picture());
        click(textButton);
        if (!waitFor("the text prompt", [&] { return lightness(picture()) < before * 0.85; }))
            return false;
        QTest::qWait(600);
        m_x.type(text);
        QTest::qWait(300);
        if (!keep(moment))
            return false;
        m_x.key(keyReturn);
        if (!waitFor("the text prompt to close", [&] { return lightness(picture()) > before * 0.97; }) ||
            !waitForStaged(unstaged) || !openPinPrompt())
            return false;
        m_x.type(rightPin);
        m_x.key(keyReturn);
        return true;
    }
    // B back from the tray with an incoming request's sheet.
    bool awaitRequest(const QString &moment) {
        if (!waitFor(
                "the window to come back", [this] { return viewable(); }, 20000) ||
            !waitFor("the request's sheet", [this] { return acceptButton(picture()).has_value(); }))
            return false;
        QTest::qWait(600);
        return keep(moment);
    }

private:
    static ProgramSetup onDisplay(ProgramSetup setup, const QString &display) {
        setup.environment << u"DISPLAY="_qs + display;
        return setup;
    }

    QString m_name;
    XDisplay m_x;
    Program m_program;
    xcb_window_t m_window = XCB_NONE;
};

} // namespace

class TestTwoProgramsXvfb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        const QStringList warnings = takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // Desk A and desk B, each in a network of its own joined by a veth pair and each on a display of its
    // own, find each other. A sends B a file, picked in the file dialog by typing its path, and then texts.
    // B asks for a PIN: A types a wrong one first and is asked again. B waits in the tray, comes back for
    // each request and for a trusted sender's text, and is answered by keys alone.
    void aFileAndTextsCrossByClicksAndKeys() {
        NeighbourNetwork network;
        QVERIFY2(network.error().isEmpty(), qPrintable(network.error()));
        VirtualDisplay displayB;
        QVERIFY2(!displayB.name().isEmpty(), "Xvfb did not start");
        Tray trayB(displayB.name());
        Desk a(u"A"_qs, qEnvironmentVariable("DISPLAY"),
               {.dataFiles = {{u"settings.json"_qs, R"({"alias":"Desk A"})"}}});
        Desk b(u"B"_qs, displayB.name(),
               {.dataFiles = {{u"settings.json"_qs, R"({"alias":"Desk B","requirePin":true,"pin":"4821"})"}},
                .launcher = network.launcher()});
        QVERIFY2(a.x().connected() && b.x().connected(), "no X display: run under xvfb-run -a");
        QVERIFY(!a.x().hasSystemTray());
        QTRY_VERIFY_WITH_TIMEOUT(b.x().hasSystemTray(), 10000);
        QVERIFY2(a.open(), "A's window did not appear");
        QVERIFY2(b.open(), "B's window did not appear");

        // Each lists the other with no address typed, found by multicast alone (see NeighbourNetwork).
        QVERIFY(a.waitFor(
            "B's row", [&] { return deviceRow(a.picture()).has_value(); }, 30000));
        QVERIFY(b.waitFor(
            "A's row", [&] { return deviceRow(b.picture()).has_value(); }, 30000));
        QVERIFY(a.keep(u"1_found"_qs));
        QVERIFY(b.keep(u"1_found"_qs));
        const double openB = lightness(b.picture());
        QVERIFY2(b.toTray(), "B's window did not go to the tray");

        // A picks the file in the file dialog by typing its path.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"harbour-plan.bin"_qs);
        QByteArray content(3 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((quint64(i) * 2654435761u) >> 13);
        test_files::write(path, content);
        const std::optional<QPoint> unstaged = deviceRow(a.picture());
        a.click(chooseFilesButton);
        std::optional<xcb_window_t> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = a.x().findViewable(u"Open"_qs)).has_value(), 10000);
        // The keyboard goes to the dialog, as a window manager hands it to a window it maps.
        a.x().focus(*dialog);
        QTest::qWait(500);
        a.x().type(path);
        QTest::qWait(300);
        QVERIFY(
            a.x().grab(a.x().geometry(*dialog)).save(screenshotPath(u"two_programs_2_file_dialog_A.png"_qs)));
        a.x().key(keyReturn);
        QTRY_VERIFY_WITH_TIMEOUT(!a.x().viewable(*dialog), 10000);
        a.x().focus(a.window());
        QVERIFY(a.waitForStaged(unstaged));
        // The toast that says so goes before the PIN prompt opens where it shows.
        QVERIFY(a.waitFor("the toast", [&] { return toastShown(a.picture()); }));
        QVERIFY(a.keep(u"2_staged"_qs));

        // The device row sends what is staged; B wants a PIN, and a wrong one brings the prompt back empty.
        const std::optional<QImage> emptyPrompt = a.openPinPrompt();
        QVERIFY2(emptyPrompt, "A asked for no PIN");
        QVERIFY(a.keep(u"3_pin_prompt"_qs));
        a.x().type(u"1234"_qs);
        QTest::qWait(300);
        QVERIFY(differingPixels(a.picture(), *emptyPrompt) > 200);
        QVERIFY(a.keep(u"3_wrong_pin"_qs));
        a.x().key(keyReturn);
        QVERIFY(a.waitFor("the PIN prompt again",
                          [&] { return differingPixels(a.picture(), *emptyPrompt) < 100; }));
        QVERIFY(a.keep(u"4_asked_again"_qs));
        QVERIFY2(!b.viewable(), "B showed itself for a request with a wrong PIN");
        a.x().type(rightPin);
        a.x().key(keyReturn);

        // B comes back from the tray with the request, its Accept button holding the keys.
        QVERIFY2(b.awaitRequest(u"5_file_request"_qs), "B did not come back with the file's request");
        b.x().key(keyReturn);
        const QString received = b.program().home() + u"/Downloads/ZelVanOndrix/harbour-plan.bin"_qs;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(received), 30000);
        QVERIFY(test_files::read(received) == content);
        QTest::qWait(800);
        QVERIFY(a.keep(u"6_file_sent"_qs));
        QVERIFY(b.keep(u"6_file_received"_qs));

        // A text, written in A's text prompt; B answers with Tab to "Accept and trust" and Space, and the
        // text's dialog follows.
        const QString text = u"see you at the harbour at eight"_qs;
        QVERIFY2(b.toTray(), "B's window did not go to the tray");
        QVERIFY2(a.sendText(text, u"7_text_prompt"_qs), "A did not send the text");
        QVERIFY2(b.awaitRequest(u"7_text_request"_qs), "B did not come back with the text's request");
        b.x().key(keyTab);
        b.x().key(keySpace);
        QTRY_VERIFY_WITH_TIMEOUT(b.history().contains(text.toUtf8()), 20000);
        QVERIFY(b.waitFor("the text's dialog", [&] { return lightness(b.picture()) < openB * 0.85; }));
        QTest::qWait(800);
        QVERIFY(b.keep(u"8_text_received"_qs));
        b.x().key(keyEscape);

        // A trusted sender's text needs no answer: B, in the tray, comes back for the text's dialog alone.
        const QString next = u"and bring the charts"_qs;
        QVERIFY2(b.toTray(), "B's window did not go to the tray");
        QVERIFY2(a.sendText(next, u"9_text_prompt"_qs), "A did not send the second text");
        QTRY_VERIFY_WITH_TIMEOUT(b.history().contains(next.toUtf8()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(b.viewable(), 10000);
        QVERIFY(
            b.waitFor("the trusted text's dialog", [&] { return lightness(b.picture()) < openB * 0.85; }));
        QTest::qWait(800);
        QVERIFY(b.keep(u"9_trusted_text"_qs));
        QVERIFY2(!acceptButton(b.picture()), "B asked about a trusted sender's text");
        b.x().key(keyEscape);

        // A has no tray and ends with its window; B ends from its tray's menu, whose last item is "Quit".
        a.x().requestClose(a.window());
        QCOMPARE(a.program().waitForExit(), 0);
        QVERIFY2(b.toTray(), "B's window did not go to the tray");
        const auto trayWindow = b.x().findViewable(u"trayer"_qs);
        QVERIFY2(trayWindow, "trayer shows no window");
        // A hand takes a moment to reach the tray: a right-click at once after the window hides opens no
        // menu about one time in four, and the next click does.
        QTest::qWait(500);
        b.x().click(b.x().geometry(*trayWindow).center(), 3);
        std::optional<QRect> menu;
        if (!waitUntil("the tray menu", [&] { return (menu = b.x().popup()).has_value(); }))
            b.x()
                .grab(QRect(0, 0, 1920, 1200))
                .save(screenshotPath(u"two_programs_gave_up_on_the_tray_menu_B.png"_qs));
        QVERIFY2(menu, "the tray icon's menu did not open");
        QTest::qWait(500);
        menu = b.x().popup();
        QVERIFY(menu);
        b.x().click(QPoint(menu->center().x(), menu->bottom() - 12), 1);
        QCOMPARE(b.program().waitForExit(), 0);
        QVERIFY(!listening());
        QVERIFY(!listening(NeighbourNetwork::farAddress));
    }
};

QTEST_GUILESS_MAIN(TestTwoProgramsXvfb)
#include "test_two_programs_xvfb.moc"
