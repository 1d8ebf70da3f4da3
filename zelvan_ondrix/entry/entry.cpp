#include "zelvan_desktop/qt_desktop_platform.h"
#include "zelvan_ondrix/entry/engine_entry.h"
#include "zelvan_ondrix/root/application_root.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_platform/stop_signals.h"

#include <QLocale>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VektonUiPlugin)
Q_IMPORT_QML_PLUGIN(VektonUi_NativePlugin)
Q_IMPORT_QML_PLUGIN(ZelvanOndrix_UiPlugin)

namespace {

using namespace ondrix;

// Makes the root view inside the window; returns why it could not.
QString mountRootView(const ZelvanEngineHost &host, ZelVanOndrixApp &app) {
    host.engine->addImportPath(u"qrc:/"_qs);
    QQmlComponent component(host.engine, QUrl(u"qrc:/ZelvanOndrix/Ui/root/AppRoot.qml"_qs));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{u"coordinator"_qs, QVariant::fromValue(&app.coordinator())},
                                               {u"appearance"_qs, QVariant::fromValue(&app.appearance())},
                                               {u"title"_qs, app.title()}}));
    auto *root = qobject_cast<QQuickItem *>(object.get());
    if (!root)
        return component.errorString().trimmed();
    // Owned by the window's content, which goes before the application root that the window also owns.
    QQuickItem *content = host.window->contentItem();
    root->setParentItem(content);
    root->setParent(content);
    object.release();
    return {};
}

QCoro::Task<> runApplication(ZelvanEngineHost host) {
    const QPointer<QQuickWindow> window(host.window);
    QString error;
    try {
        // The kit's controls are drawn on the Basic style, which must be chosen before any is made.
        QQuickStyle::setStyle(u"Basic"_qs);
        ApplicationStart start = co_await loadApplication();
        if (!window) {
            host.ready(host.context, "the window went before the application was loaded");
            co_return;
        }
        // The window owns the application root, so that it goes when the window is destroyed.
        auto *app = new ZelVanOndrixApp(std::move(start), std::make_unique<ZelvanQtDesktopPlatform>(window),
                                        ZelVanOndrixApp::Options{}, window);
        ui::UiLanguage::set(app->texts());
        // The framework's pages pick their texts from the default locale and the engine's interface language.
        QLocale::setDefault(QLocale(app->texts().localeName()));
        host.engine->setUiLanguage(app->texts().localeName());
        error = mountRootView(host, *app);
        if (error.isEmpty()) {
            app->setUp();
            // Ctrl+C, `kill` and the end of the session quit as the tray's "Quit" does.
            zelvan_platform::onStopSignals(
                app, [app] { app->desktopShell().quitInBackground(u"Quit on a stop signal failed: "_qs); });
        } else {
            delete app;
        }
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    }
    host.ready(host.context, error.isEmpty() ? nullptr : error.toUtf8().constData());
}

} // namespace

extern "C" Q_DECL_EXPORT void zelvan_ondrix_main(const ZelvanEngineHost *host) {
    [[maybe_unused]] const QCoro::Task<> running = runApplication(*host);
}
