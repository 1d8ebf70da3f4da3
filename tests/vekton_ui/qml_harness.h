#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <memory>

// What a QML scene records: callbacks and haptics in the order they happened.
class Probe : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void record(const QString &entry) { entries << entry; }
    QStringList entries;
};

// Loads one QML scene of the kit into a window with the offscreen platform. Every warning printed
// while a harness lives is collected; tests fail on any.
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    // The scene's root is a Window; `body` is placed inside it. Returns false (and says why) on errors.
    bool load(const QString &body, QSize size = QSize(480, 640), const QString &extraImports = {});
    QQuickWindow *window() const { return m_window; }
    // Searches the visual tree (delegates and popups included), then the object tree.
    QQuickItem *find(const QString &objectName) const;
    QList<QQuickItem *> findAll(const QString &objectName) const;
    // The y (within its parent) of each visible item of that name, smallest first.
    QList<double> visibleTops(const QString &objectName) const;
    // Clicks the centre of the item (in window coordinates) with the primary button, once that lies on the
    // window.
    void click(QQuickItem *item, QPointF offset = {}) const;
    void press(QQuickItem *item) const;
    void release(QQuickItem *item) const;
    // Drags with the primary button from a point of the item by the given distance, in small steps.
    void drag(QQuickItem *item, QPointF from, QPointF distance) const;
    // The scene's animations and timers that run now, each as its class and its parent's objectName.
    QStringList runningAnimations() const;
    // How many frames the window draws while the test waits `ms` milliseconds.
    int framesDrawnWithin(int ms) const;
    Probe &probe() { return m_probe; }
    static QStringList takeWarnings();
    // Takes the warnings and fails the running test, naming them, when there are any. For cleanup().
    static void verifyNoWarnings();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    Probe m_probe;
};

// For test mains: offscreen, software rendering, the Basic style and the warning collector.
void prepareQmlTesting();
