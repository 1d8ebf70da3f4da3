#pragma once

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <initializer_list>

// Writes what the window shows to "screenshots/<name>.png" in the test's build folder.
inline bool saveScreenshot(QQuickWindow *window, const QString &name) {
    const QImage image = window->grabWindow();
    const QDir folder(QStringLiteral(QT_TESTCASE_BUILDDIR) + u"/screenshots"_qs);
    return !image.isNull() && folder.mkpath(u"."_qs) && image.save(folder.filePath(name + u".png"_qs));
}

// One data row per look of each scene, named "<prefix>-<scene>-<light|dark>-<en|zh>", with the columns
// <sceneColumn> (text), "dark" and "chinese".
inline void addLookRows(const char *prefix, const char *sceneColumn,
                        std::initializer_list<const char *> scenes) {
    QTest::addColumn<QString>(sceneColumn);
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    for (const char *scene : scenes)
        for (const bool dark : {false, true})
            for (const bool chinese : {false, true})
                QTest::addRow("%s-%s-%s-%s", prefix, scene, dark ? "dark" : "light", chinese ? "zh" : "en")
                    << QString::fromLatin1(scene) << dark << chinese;
}
