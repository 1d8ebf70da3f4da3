#include "tests/support/wait_for_task.h"
#include "tests/vekton_ui/qml_harness.h"
#include "vekton_ui/core/appearance/palette.h"
#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/quick/theme_controller.h"
#include "zelvan/appearance/appearance_controller.h"
#include "zelvan/storage/atomic_text_writer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zelvan_AppearancePlugin)

namespace {

const QString pageScene = uR"(
    ZelvanAppearanceScope { objectName: "scope" }
    ZelvanAppearancePage { objectName: "page"; anchors.fill: parent; title: "Appearance" }
)"_qs;

// "appearance.json" in a temporary data folder, read and replaced as the application does.
struct AppearanceFile {
    QTemporaryDir folder;
    QString path = folder.filePath(u"appearance.json"_qs);

    std::unique_ptr<ZelvanAppearanceController> load() {
        const QString file = path;
        auto read = [file]() -> QCoro::Task<std::optional<QString>> {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                co_return std::nullopt;
            co_return QString::fromUtf8(f.readAll());
        };
        auto write = [file](QString text) -> QCoro::Task<> { co_await writeTextAtomic(file, text); };
        return waitForTask(ZelvanAppearanceController::load(QColor::fromRgba(VekAppearance::defaultSeed), read, write));
    }

    QJsonObject stored() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
};

} // namespace

class TestAppearancePage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QmlHarness> harness;
    AppearanceFile file;
    std::unique_ptr<ZelvanAppearanceController> controller;

    bool openPage(QSize size = QSize(560, 900), const QString &language = u"en"_qs) {
        controller = file.load();
        harness = std::make_unique<QmlHarness>();
        if (!harness->load(pageScene, size, u"import Zelvan.Appearance\n"_qs))
            return false;
        qmlEngine(harness->window())->setUiLanguage(language);
        const QVariant value = QVariant::fromValue(controller.get());
        harness->find(u"scope"_qs) ? void() : void();
        harness->window()->findChild<QObject *>(u"scope"_qs)->setProperty("controller", value);
        harness->find(u"page"_qs)->setProperty("controller", value);
        return true;
    }

    void saveScreenshot(const QString &name) {
        const QImage image = harness->window()->grabWindow();
        QVERIFY(!image.isNull());
        const QDir folder(QStringLiteral(QT_TESTCASE_BUILDDIR) + u"/screenshots"_qs);
        QVERIFY(folder.mkpath(u"."_qs));
        QVERIFY(image.save(folder.filePath(name + u".png"_qs)));
    }

private Q_SLOTS:
    void init() { VekMotion::setAnimationsDisabled(false); }

    void cleanup() {
        harness.reset();
        controller.reset();
        VekMotion::setAnimationsDisabled(true);
        VekThemeController::instance()->setText(1, false);
        VekThemeController::instance()->setDark(false);
        VekThemeController::instance()->setAppearance(VekAppearance::defaults());
        VekMotion::setAnimationsDisabled(false);
        QFile::remove(file.path);
        const QStringList warnings = QmlHarness::takeWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void screenshots() {
        QVERIFY(openPage());
        QTest::qWait(300);
        saveScreenshot(u"page-light-en"_qs);
    }
};

int main(int argc, char **argv) {
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestAppearancePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_appearance_page.moc"
