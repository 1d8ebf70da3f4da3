#pragma once

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>

// Writes what the window shows to "screenshots/<name>.png" in the test's build folder.
inline bool saveScreenshot(QQuickWindow *window, const QString &name) {
    const QImage image = window->grabWindow();
    const QDir folder(QStringLiteral(QT_TESTCASE_BUILDDIR) + u"/screenshots"_qs);
    return !image.isNull() && folder.mkpath(u"."_qs) && image.save(folder.filePath(name + u".png"_qs));
}
