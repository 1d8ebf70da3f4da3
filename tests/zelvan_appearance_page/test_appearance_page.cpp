/*
 * Drives the appearance page in a QML window with clicks and keys, then checks what reached the
 * controller, the process-wide theme controller and the JSON file. openPage loads a controller
 * from the file, builds the scene and hands the controller to both QML objects; tap then scrolls
 * to an item and clicks it. Saving runs as a coroutine, so tests that expect a write poll the file
 * instead of reading it once. The theme and motion settings outlive a single test, so cleanup
 * restores them and deletes the file, which gives the next test a known start.
 */
#include "tests/support/screenshots.h"
#include "tests/support/wait_for_task.h"
#include "tests/vekton_ui/qml_harness.h"
#include "vekton_ui/core/appearance/color_picker.h"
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

// References the plugin of a statically linked QML module so that the linker keeps it and the
// import in openPage can resolve.
Q_IMPORT_QML_PLUGIN(Zelvan_AppearancePlugin)

namespace {

// Neither object has a controller yet; openPage finds both by these object names and sets it once
// the scene is loaded.
const QString pageScene = uR"(
    ZelvanAppearanceScope { objectName: "scope" }
    ZelvanAppearancePage { objectName: "page"; anchors.fill: parent; title: "Appearance" }
)"_qs;

// "appearance.json" in a temporary data folder, read and replaced as the application does.
struct AppearanceFile {
    // Must stay above the path, whose initialiser uses it: members are initialised in the order
    // they are declared.
    QTemporaryDir folder;
    QString path = folder.filePath(u"appearance.json"_qs);

    // Runs the controller's asynchronous load to its end and returns the result. Both callbacks
    // copy the path, so they do not refer back to this struct.
    std::unique_ptr<ZelvanAppearanceController> load() {
        const QString file = path;
        auto read = [file]() -> QCoro::Task<std::optional<QString>> {
            QFile f(file);
            // A missing file yields no value at all, which differs from a file holding empty text.
            // This is how a first start looks to the controller.
            if (!f.open(QIODevice::ReadOnly))
                co_return std::nullopt;
            co_return QString::fromUtf8(f.readAll());
        };
        // The text is taken by value, so the coroutine's frame owns it until the write has
        // finished.
        auto write = [file](QString text) -> QCoro::Task<> { co_await writeTextAtomic(file, text); };
        return waitForTask(
            ZelvanAppearanceController::load(QColor::fromRgba(VekAppearance::defaultSeed), read, write));
    }

    // A missing or unparsable file gives an empty object, whose members read as 0 or empty text. A
    // polling comparison can therefore start before the first write and simply tries again.
    QJsonObject stored() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
};

} // namespace

class TestAppearancePage : public QObject {
    Q_OBJECT

private:
    // The scene gets the controller as a raw pointer, so wherever both are torn down the harness
    // has to go before the controller.
    std::unique_ptr<QmlHarness> harness;
    AppearanceFile file;
    std::unique_ptr<ZelvanAppearanceController> controller;

    // Returns false when the scene does not load. Assigning the new controller destroys the former
    // one, so a test that opens the page a second time must reset the harness first.
    bool openPage(QSize size = QSize(560, 900), const QString &language = u"en"_qs) {
        controller = file.load();
        harness = std::make_unique<QmlHarness>();
        if (!harness->load(pageScene, size, u"import Zelvan.Appearance\n"_qs))
            return false;
        qmlEngine(harness->window())->setUiLanguage(language);
        // The variant carries only the pointer; ownership stays with the test's unique_ptr.
        const QVariant value = QVariant::fromValue(controller.get());
        harness->window()->findChild<QObject *>(u"scope"_qs)->setProperty("controller", value);
        harness->find(u"page"_qs)->setProperty("controller", value);
        // The settings tab names the page in the interface language.
        harness->find(u"page"_qs)->setProperty("title", language == u"zh"_qs ? u"外观"_qs : u"Appearance"_qs);
        return true;
    }

    // Collects text items depth first through the visual children, hidden ones included. The class
    // is matched by name because QQuickText is not part of Qt's public headers.
    static QList<QQuickItem *> allTexts(QQuickItem *item) {
        QList<QQuickItem *> found;
        if (item->inherits("QQuickText"))
            found << item;
        for (QQuickItem *child : item->childItems())
            found << allTexts(child);
        return found;
    }

    // Scrolls the page until the item is in view, then clicks it.
    void tap(const QString &name) {
        QQuickItem *item = harness->find(name);
        // A failed check returns from tap alone; the test that called it is marked as failed but
        // carries on with its next line.
        QVERIFY2(item, qPrintable(name));
        QQuickItem *list = harness->find(u"vekPageList"_qs);
        auto *content = list->property("contentItem").value<QQuickItem *>();
        // Measured in the content's own coordinates, so the result does not depend on how far the
        // list is scrolled already.
        const double y = item->mapToItem(content, QPointF(0, 0)).y();
        // The furthest the list can scroll, or 0 when the content is shorter than the list.
        const double room = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
        // Puts the item a third of the way down where the range allows. With a list 900 high and
        // content of 1880 the range is 0 to 980: an item at 1000 scrolls to 700, one at 100 stays
        // at 0 and one at 1800 stops at 980.
        list->setProperty("contentY", std::clamp(y - list->height() / 3, 0.0, room));
        // Lets the scene settle at the new position before the item is clicked.
        QTest::qWait(50);
        harness->click(item);
    }

    // Needs the exact text in the language the page was opened with. Returns the first match in
    // tree order, or null if there is none.
    QQuickItem *textShowing(const QString &text) const {
        const QList<QQuickItem *> texts = allTexts(harness->window()->contentItem());
        const auto found =
            std::ranges::find_if(texts, [&](QQuickItem *item) { return item->property("text") == text; });
        return found == texts.end() ? nullptr : *found;
    }

private Q_SLOTS:
    void init() { VekMotion::setAnimationsDisabled(false); }

    // The order matters: the scene goes before the controller it points to, and the theme is reset
    // only when no page is bound to it.
    void cleanup() {
        harness.reset();
        controller.reset();
        // With animations off the resets below apply at once, so no theme motion runs on into the
        // next test.
        VekMotion::setAnimationsDisabled(true);
        VekThemeController::instance()->setText(1, false);
        VekThemeController::instance()->setDark(false);
        VekThemeController::instance()->setAppearance(VekAppearance::defaults());
        VekMotion::setAnimationsDisabled(false);
        // Without this the next openPage would load this test's choices instead of the defaults.
        QFile::remove(file.path);
        // Comes last so that warnings raised while the scene is torn down count as well.
        QmlHarness::verifyNoWarnings();
    }

    // A palette swatch and a colour from the picker's sliders both become the controller's seed, and the
    // accent on screen is the readable form of it.
    void pickedColoursBecomeTheStoredSeed() {
        QVERIFY(openPage());
        tap(u"vek-palette-rose"_qs);
        QCOMPARE(controller->appearance().seed(), QColor::fromRgba(0xFFE8457A));
        // The seed is stored as an unsigned ARGB number. 0xFFE8457A is 4293412218, too large for a
        // 32-bit int, hence the 64-bit comparison.
        QTRY_COMPARE(file.stored().value(u"seed"_qs).toInteger(), qint64(0xFFE8457A));
        // Compares the target theme, not the one on screen, which may still be moving towards it
        // after the click.
        QCOMPARE(VekThemeController::instance()->target().tokens.accentColor(),
                 VekTokens::resolve(VekBrightness::light, controller->appearance()).accentColor());

        tap(u"vek-palette-custom"_qs);
        QQuickItem *hue = nullptr;
        // The lookup is repeated on each attempt, so a slider that appears only after the sheet
        // opens is still found.
        QTRY_VERIFY((hue = harness->find(u"vek-picker-hue-slider"_qs)) && hue->isVisible());
        QTest::qWait(300);
        hue->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(harness->window(), Qt::Key_End);
        // Starts from the rose seed that the picker opens with and changes the hue alone, since
        // End moves that slider to its maximum of 360. The expected colour thus comes from the
        // picker's own conversion.
        VekPickerValues expected = VekPickerValues::startingAt(QColor::fromRgba(0xFFE8457A));
        expected.hue = 360;
        harness->click(harness->find(u"vek-picker-apply"_qs));
        QTRY_COMPARE(controller->appearance().seed(), expected.color());
        QTRY_COMPARE(file.stored().value(u"seed"_qs).toInteger(), qint64(expected.color().rgba()));
        QVERIFY(harness->find(u"vek-palette-custom"_qs)->property("selected").toBool());
    }

    // Each font step changes the text scale of the page on screen at once; the sample in the sheet and the
    // rows behind it grow, the sheet's letters do not.
    void fontStepsScaleTheLivePage() {
        QVERIFY(openPage());
        QQuickItem *row = harness->find(u"vek-appearance-font-size"_qs);
        // The same item is measured again after the steps, so the check covers a page that updates
        // in place rather than one built anew.
        QQuickItem *boldTitle = textShowing(u"Bold text"_qs);
        QVERIFY(boldTitle);
        const int titleBefore = boldTitle->property("font").value<QFont>().pixelSize();
        const double before = VekThemeController::instance()->theme().bodyLarge.size;
        tap(u"vek-appearance-font-size"_qs);
        QQuickItem *track = nullptr;
        QTRY_VERIFY((track = harness->find(u"vekFontStepsTrack"_qs)) && track->isVisible());
        QTest::qWait(300);
        // Taken before any step, as the size that the sheet's own letters must still have at the
        // end.
        const double standardSize =
            harness->find(u"vekFontStepsStandard"_qs)->property("font").value<QFont>().pixelSize();
        track->forceActiveFocus(Qt::TabFocusReason);
        // Six presses must arrive at step 7, the largest, where the scale is 1.75.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(harness->window(), Qt::Key_Right);
        QTRY_COMPARE(controller->fontStep(), 7);
        QCOMPARE(controller->fontScale(), 1.75);
        QCOMPARE(VekThemeController::instance()->textScale(), 1.75);
        QCOMPARE(VekThemeController::instance()->theme().bodyLarge.size, before * 1.75);
        // Pixel sizes are whole numbers, so the product is rounded: 17 pixels would become 29.75
        // and then 30.
        QCOMPARE(boldTitle->property("font").value<QFont>().pixelSize(), qRound(titleBefore * 1.75));
        QCOMPARE(harness->find(u"vekFontStepsStandard"_qs)->property("font").value<QFont>().pixelSize(),
                 standardSize);
        QTRY_COMPARE(file.stored().value(u"fontStep"_qs).toInt(), 7);
        QCOMPARE(row->property("value").toString(), QString());
        // The sheet's sample grows with the scale and is never cut: every line is laid out whole.
        QQuickItem *sample = harness->find(u"vekFontSizeSample"_qs);
        QVERIFY(sample->height() > 3 * 17 * 1.75);
        QVERIFY(saveScreenshot(harness->window(), u"page-font-sheet-largest-en"_qs));
    }

    // The theme moves over 200 ms after a change; with reduced motion it is there at once.
    void reducedMotionCutsTheThemeAnimation() {
        QVERIFY(openPage());
        QTest::qWait(100);
        auto *motion = VekThemeController::instance()->findChild<QVariantAnimation *>(u"vekThemeMotion"_qs);
        QVERIFY(motion);
        tap(u"vek-mode-dark"_qs);
        QCOMPARE(controller->themeMode(), ZelvanThemeMode::dark);
        // Can be checked without polling because tap waits before its click, not after it, so the
        // 200 ms motion has only just begun.
        QCOMPARE(motion->state(), QAbstractAnimation::Running);
        QCOMPARE(motion->duration(), 200);
        QTRY_COMPARE(motion->state(), QAbstractAnimation::Stopped);

        tap(u"vek-appearance-reduce-motion"_qs);
        QVERIFY(controller->reduceMotion());
        QVERIFY(VekMotion::instance()->animationsDisabled());
        tap(u"vek-mode-light"_qs);
        // Checked at once, not polled: with reduced motion the change must not start the
        // animation.
        QCOMPARE(motion->state(), QAbstractAnimation::Stopped);
        QVERIFY(!VekThemeController::instance()->dark());
        // The tokens on screen already equal the target, so nothing is left to animate.
        QCOMPARE(VekThemeController::instance()->tokens().canvas(),
                 VekThemeController::instance()->target().tokens.canvas());
    }

    // Every choice lands in "appearance.json"; a new controller loaded from it, as after a restart, shows
    // the same page.
    void choicesSurviveARestart() {
        QVERIFY(openPage());
        tap(u"vek-palette-teal"_qs);
        tap(u"vek-mode-dark"_qs);
        tap(u"vek-appearance-bold-text"_qs);
        tap(u"vek-appearance-high-contrast"_qs);
        tap(u"vek-appearance-pure-black"_qs);
        QQuickItem *ambiance = harness->find(u"vek-ambiance-slider"_qs);
        ambiance->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(harness->window(), Qt::Key_End);
        // The ambiance is the last choice made, so once it is in the file the earlier ones can be
        // read from a single snapshot.
        QTRY_COMPARE(file.stored().value(u"ambiance"_qs).toString(), u"rich"_qs);
        const QJsonObject stored = file.stored();
        QCOMPARE(stored.value(u"seed"_qs).toInteger(), qint64(0xFF00A3A3));
        QCOMPARE(stored.value(u"mode"_qs).toString(), u"dark"_qs);
        QCOMPARE(stored.value(u"boldText"_qs).toBool(), true);
        QCOMPARE(stored.value(u"highContrast"_qs).toBool(), true);
        QCOMPARE(stored.value(u"pureBlack"_qs).toBool(), true);
        // Pins the number of stored members, so adding or dropping one makes this test fail until
        // the count is changed too.
        QCOMPARE(stored.keys().size(), 12);

        // openPage replaces the controller, so the scene that points to the old one has to be gone
        // by then. The file stays, as cleanup has not run yet.
        harness.reset();
        QVERIFY(openPage());
        QCOMPARE(controller->appearance().seed(), QColor::fromRgba(0xFF00A3A3));
        QCOMPARE(controller->appearance().ambiance(), VekAmbiance::rich);
        QVERIFY(harness->find(u"vek-palette-teal"_qs)->property("selected").toBool());
        QVERIFY(harness->find(u"vek-mode-dark"_qs)->property("selected").toBool());
        QVERIFY(harness->find(u"vek-appearance-bold-text"_qs)->property("value").toBool());
        QVERIFY(VekThemeController::instance()->dark());
        QVERIFY(VekThemeController::instance()->boldText());
        QCOMPARE(VekThemeController::instance()->theme().bodyMedium.weight, 700);
    }

    // Choosing what is already chosen writes nothing.
    void unchangedChoicesWriteNothing() {
        QVERIFY(openPage());
        tap(u"vek-palette-indigo"_qs);
        tap(u"vek-mode-system"_qs);
        // Something that is no appearance is no change either.
        QObject *model = harness->find(u"page"_qs)->findChild<QObject *>(u"zelvanAppearanceModel"_qs);
        QVERIFY(model);
        // The call goes by name through the meta-object and returns false if no such method takes
        // a QVariant, so this also proves that the call arrived.
        QVERIFY(QMetaObject::invokeMethod(model, "apply", Q_ARG(QVariant, QVariant())));
        QVERIFY(QMetaObject::invokeMethod(model, "apply", Q_ARG(QVariant, QVariant(42))));
        QCOMPARE(controller->appearance(), VekAppearance::defaults());
        // An absent write cannot be polled for, so a mistaken one is given time to show up before
        // the file is looked for.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(file.path));
    }

    // Two languages, four looks and three overlays give 24 rows, and two keyboard-focus rows make
    // 26. The row's name also names its image, for example "page-dark-high-contrast-zh-picker", so
    // names must be unique.
    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QString>("overlay");
        for (const QString &language : {u"en"_qs, u"zh"_qs}) {
            for (const auto &[name, mode, contrast] :
                 {std::tuple{"light", ZelvanThemeMode::light, false},
                  std::tuple{"dark", ZelvanThemeMode::dark, false},
                  std::tuple{"light-high-contrast", ZelvanThemeMode::light, true},
                  std::tuple{"dark-high-contrast", ZelvanThemeMode::dark, true}}) {
                for (const QString &overlay : {QString(), u"picker"_qs, u"font"_qs}) {
                    const QString suffix = overlay.isEmpty() ? QString() : u"-"_qs + overlay;
                    QTest::addRow("page-%s-%s%s", name, qPrintable(language), qPrintable(suffix))
                        << language << int(mode) << contrast << overlay;
                }
            }
        }
        QTest::addRow("page-light-en-keyboard-focus")
            << u"en"_qs << int(ZelvanThemeMode::light) << false << u"focus"_qs;
        QTest::addRow("page-dark-en-keyboard-focus")
            << u"en"_qs << int(ZelvanThemeMode::dark) << false << u"focus"_qs;
    }

    void screenshots() {
        QFETCH(QString, language);
        QFETCH(int, mode);
        QFETCH(bool, highContrast);
        QFETCH(QString, overlay);
        // The plain page gets a window 1880 high to show more of its length; rows with a sheet or
        // keyboard focus use 900.
        QVERIFY(openPage(QSize(560, overlay.isEmpty() ? 1880 : 900), language));
        // Both changes are awaited, so the controller has finished with them before a sheet is
        // opened or a picture taken.
        waitForTask(controller->setMode(static_cast<ZelvanThemeMode>(mode)));
        waitForTask(controller->apply(controller->appearance().copyWith({.highContrast = highContrast})));
        if (overlay == u"picker"_qs)
            tap(u"vek-palette-custom"_qs);
        if (overlay == u"font"_qs)
            tap(u"vek-appearance-font-size"_qs);
        if (overlay == u"focus"_qs) {
            // Focus is given with the Tab reason so that it counts as keyboard focus. The final
            // step is a real Tab key, which moves on from the green swatch to the next item in the
            // tab order.
            harness->find(u"vek-mode-light"_qs)->forceActiveFocus(Qt::TabFocusReason);
            QTest::qWait(50);
            harness->find(u"vek-palette-green"_qs)->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(harness->window(), Qt::Key_Tab);
        }
        // Longer than the 200 ms theme motion, so the picture shows the final colours.
        QTest::qWait(500);
        QVERIFY(saveScreenshot(harness->window(), QString::fromLatin1(QTest::currentDataTag())));
    }

    // At the largest step every text of the page is laid out whole: nothing is elided or cut.
    void largestFontStepClipsNoText() {
        QVERIFY(openPage(QSize(560, 2600), u"zh"_qs));
        waitForTask(controller->setFontStep(7));
        QTest::qWait(300);
        QVERIFY(saveScreenshot(harness->window(), u"page-largest-font-zh"_qs));
        const QList<QQuickItem *> texts = allTexts(harness->window()->contentItem());
        // Keeps the loop below from passing merely because the page came up nearly empty.
        QVERIFY(texts.size() > 40);
        for (QQuickItem *text : texts) {
            // Hidden and empty items show no letters that could be cut.
            if (!text->isVisible() || text->property("text").toString().isEmpty())
                continue;
            // Qt sets this property when text is elided or exceeds its maximum number of lines.
            // The message names the text concerned.
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(text->property("text").toString()));
        }
    }
};

// Written out instead of using QTEST_MAIN because the QML preparation has to run before the
// application object exists.
int main(int argc, char **argv) {
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestAppearancePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_appearance_page.moc"
