/*
 * Builds on the QML harness to load test scenes that import the screens' module, hand a
 * coordinator to an item, call into the window and photograph it. loadScene comes first, as the
 * other members work on the loaded window and its items.
 */
#include "screen_scene.h"

#include "vekton_ui/quick/theme_controller.h"
#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/ui/common/interface_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The plugin is linked into the test binary, and without this reference the import in loadScene
// would not find its module.
Q_IMPORT_QML_PLUGIN(ZelvanOndrix_UiPlugin)

bool UiScene::loadScene(const QString &body, QSize size) {
    return load(body, size, u"import ZelvanOndrix.Ui\n"_qs);
}

void UiScene::setCoordinator(const QString &objectName, ondrix::TransferCoordinator *coordinator) {
    QQuickItem *item = find(objectName);
    if (!item) {
        qWarning("no item %s", qPrintable(objectName));
        return;
    }
    item->setProperty("coordinator", QVariant::fromValue(coordinator));
}

QVariant UiScene::call(const char *function, const QVariantList &arguments) {
    QVariant result;
    // Slots left empty end the argument list for invokeMethod, so two values are passed as two; a
    // fifth value is not passed on.
    QGenericArgument args[4];
    for (int i = 0; i < arguments.size() && i < 4; ++i)
        args[i] = Q_ARG(QVariant, arguments.at(i));
    QMetaObject::invokeMethod(window(), function, Q_RETURN_ARG(QVariant, result), args[0], args[1], args[2],
                              args[3]);
    return result;
}

QString UiScene::screenshot(const QString &name) {
    const QString folder = QCoreApplication::applicationDirPath() + u"/screenshots"_qs;
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + u".png"_qs;
    window()->grabWindow().save(path);
    return path;
}

void useLook(const QString &language, bool dark) {
    ondrix::ui::UiLanguage::set(ondrix::lookupAppLocalizations(QLocale(language)));
    VekThemeController::instance()->setDark(dark);
}
