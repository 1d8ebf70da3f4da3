/*
 * Builds a window from QML text, finds items in it by objectName and sends it mouse input through
 * QTest. Messages take a side path: while any harness lives, collect() stores those above info
 * level in one list shared by the process, and a test empties it through takeWarnings() or
 * verifyNoWarnings(). Callbacks and haptics go to the harness's own probe instead.
 * prepareQmlTesting() has to run before the application object exists, and load() has to succeed
 * before input is sent or frames are counted.
 */
#include "qml_harness.h"

#include "vekton_ui/core/motion/motion.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

// Static QML plugins are linked in only when something refers to them; the scene's import of
// VektonUi relies on these.
Q_IMPORT_QML_PLUGIN(VektonUiPlugin)
Q_IMPORT_QML_PLUGIN(VektonUi_NativePlugin)

namespace {

// Belongs to no harness, so warnings can still be read after the harness that was alive at the
// time is deleted.
QStringList &warnings() {
    static QStringList list;
    return list;
}

QtMessageHandler previousHandler = nullptr;
// Harnesses that live now. A test may make the next harness before the last one goes; the collector is
// installed by the first and removed by the last, so it never ends up passing messages on to itself.
int liveHarnesses = 0;
// The harness whose probe hears the haptics: the newest one.
const QmlHarness *hapticsOwner = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Critical messages land here too, not only warnings.
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings() << message;
    // Passed on so that the messages still reach the test's log.
    if (previousHandler)
        previousHandler(type, context, message);
}

// The offset counts from the centre: for an item 200 by 40, an offset of (-100, 0) means the
// item's point (0, 20), then mapped to the scene.
QPoint centreOf(QQuickItem *item, QPointF offset) {
    if (!item) {
        // With no item the mouse event is still sent; this warning is what makes
        // verifyNoWarnings() fail the test.
        qWarning("no such item to click");
        return {};
    }
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2) + offset).toPoint();
}

} // namespace

void prepareQmlTesting() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Static, so the folder stays until the process ends and the variable keeps naming an existing
    // one.
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QQuickStyle::setStyle(u"Basic"_qs);
}

QStringList QmlHarness::takeWarnings() {
    QStringList taken;
    taken.swap(warnings());
    return taken;
}

void QmlHarness::verifyNoWarnings() {
    // Taken before the check, so a failing test does not hand its warnings to the next one.
    const QStringList warnings = takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

QmlHarness::QmlHarness()
    : m_engine(std::make_unique<QQmlEngine>()) {
    // Installed here rather than before the test run starts: the test library puts its own handler in
    // place then, and that one passes nothing on.
    if (liveHarnesses++ == 0)
        previousHandler = qInstallMessageHandler(collect);
    m_engine->addImportPath(u"qrc:/"_qs);
    m_engine->rootContext()->setContextProperty(u"probe"_qs, &m_probe);
    hapticsOwner = this;
    VekHaptics::setSink([this](VekHapticKind kind) {
        // Indexed by the enum's value, so the order must match VekHapticKind: 0 gives
        // "haptic:tap".
        static const QStringList names{u"haptic:tap"_qs, u"haptic:confirm"_qs, u"haptic:warn"_qs};
        m_probe.entries << names.at(static_cast<int>(kind));
    });
}

QmlHarness::~QmlHarness() {
    // An older harness that goes after a newer one was made must leave the newer one's sink in
    // place.
    if (hapticsOwner == this) {
        VekHaptics::setSink({});
        hapticsOwner = nullptr;
    }
    // The QPointer does not own the window. It goes first, while the probe and engine its scene
    // uses still exist and the collector still hears warnings from its teardown.
    delete m_window;
    if (--liveHarnesses == 0)
        qInstallMessageHandler(previousHandler);
}

bool QmlHarness::load(const QString &body, QSize size, const QString &extraImports) {
    // The arg() calls bind to the Window line alone, so a "%1" inside the body or the extra
    // imports stays as written.
    const QString source =
        u"import QtQuick\nimport QtQuick.Window\nimport QtQuick.Controls\nimport VektonUi\n"_qs +
        extraImports +
        u"\nWindow {\n width: %1; height: %2; visible: true\n color: Vek.tokens.canvas\n"_qs.arg(size.width())
            .arg(size.height()) +
        body + u"\n}\n"_qs;
    QQmlComponent component(m_engine.get());
    component.setData(source.toUtf8(), QUrl(u"qrc:/scene.qml"_qs));
    QObject *object = component.create();
    m_window = qobject_cast<QQuickWindow *>(object);
    // Null both when the source has errors and when the root is no window; deleting a null object
    // does nothing.
    if (!m_window) {
        qWarning().noquote() << component.errorString();
        delete object;
        return false;
    }
    return QTest::qWaitForWindowExposed(m_window.data());
}

namespace {

void collectItems(QQuickItem *item, const QString &name, QList<QQuickItem *> &found) {
    // An item is added before its children, so find() returns the outermost match of a branch.
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        collectItems(child, name, found);
}

} // namespace

QList<QQuickItem *> QmlHarness::findAll(const QString &objectName) const {
    QList<QQuickItem *> found;
    if (m_window)
        collectItems(m_window->contentItem(), objectName, found);
    return found;
}

QList<double> QmlHarness::visibleTops(const QString &objectName) const {
    QList<double> tops;
    for (QQuickItem *item : findAll(objectName))
        if (item->isVisible())
            tops << item->y();
    std::sort(tops.begin(), tops.end());
    return tops;
}

QQuickItem *QmlHarness::find(const QString &objectName) const {
    const QList<QQuickItem *> found = findAll(objectName);
    if (!found.isEmpty())
        return found.first();
    // Reaches items that are not in the visual tree, so a found item is not necessarily shown.
    return m_window ? m_window->findChild<QQuickItem *>(objectName) : nullptr;
}

QStringList QmlHarness::runningAnimations() const {
    QStringList running;
    if (!m_window)
        return running;
    for (const QObject *object : m_window->findChildren<QObject *>()) {
        // Matched by class name because both types are private to Qt.
        const bool animation = object->inherits("QQuickAbstractAnimation") || object->inherits("QQmlTimer");
        if (animation && object->property("running").toBool())
            running << QString::fromLatin1(object->metaObject()->className()) + u" in "_qs +
                           (object->parent() ? object->parent()->objectName() : QString());
    }
    return running;
}

int QmlHarness::framesDrawnWithin(int ms) const {
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(m_window.data(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    QTest::qWait(ms);
    // The lambda refers to the local counter, so the connection must not outlive this call.
    QObject::disconnect(counting);
    return frames;
}

void QmlHarness::click(QQuickItem *item, QPointF offset) const {
    // A person clicks what the window shows: an item that is still sliding in (a page pushed a moment ago)
    // is waited for until its centre is on the window.
    if (item && m_window) {
        const QRect shown(QPoint(), m_window->size());
        // The result is not used: after five seconds the click is sent anyway.
        [[maybe_unused]] const bool onWindow =
            QTest::qWaitFor([&] { return !item || shown.contains(centreOf(item, offset)); }, 5000);
    }
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, centreOf(item, offset));
}

// Unlike click(), does not wait for the item to reach the window.
void QmlHarness::press(QQuickItem *item) const {
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, centreOf(item, {}));
}

void QmlHarness::release(QQuickItem *item) const {
    // The centre is worked out anew, so an item that moved since press() gets the release at its
    // new place.
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, centreOf(item, {}));
}

void QmlHarness::drag(QQuickItem *item, QPointF from, QPointF distance) const {
    const QPoint start = item->mapToScene(from).toPoint();
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, start);
    constexpr int steps = 12;
    // A distance of (120, 0) moves the pointer to 10, 20 and so on up to 120 from the start, so
    // the scene sees the values in between.
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(m_window.data(), start + (distance * i / steps).toPoint(), 16);
    }
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, start + distance.toPoint(), 16);
}
