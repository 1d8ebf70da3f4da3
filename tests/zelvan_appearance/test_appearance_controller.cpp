/*
 * Checks how appearance settings are read from stored JSON, changed in memory and written back,
 * with two coroutine functions in place of a file. load() turns the stored text into a controller,
 * and the setters return tasks that finish once the resulting write is done. Results are compared
 * with a complete default text in which a few keys are replaced, so keys a test does not mention
 * are checked as well. The log of write starts and ends reveals overlapping or needless writes.
 * Reduced motion also reaches the process-wide VekMotion instance, which outlives a single test.
 */
#include "tests/support/wait_for_task.h"
#include "vekton_ui/core/motion/motion.h"
#include "zelvan/appearance/appearance_controller.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// The text stored with every value at its default and the seed given to load.
QString defaultsWith(const QString &replacements = {}) {
    // Colours are stored as unsigned decimal ARGB: the seed 0xFF5658E8 passed by loadFrom is
    // 4283848936.
    QString text =
        uR"({"seed":4283848936,"bubble":null,"highContrast":false,"pureBlack":false,)"
        uR"("colorVision":"standard","reduceTransparency":false,"ambiance":"subtle","mode":"system",)"
        uR"("locale":"system","fontStep":1,"boldText":false,"reduceMotion":false})"_qs;
    // Each replacement is "key":value, put in place of the key's default.
    for (const QString &pair : replacements.split(u';', Qt::SkipEmptyParts)) {
        // The key keeps its quotes, so it cannot match the tail of a longer key. It must be one
        // that the default text contains.
        const QString key = pair.section(u':', 0, 0);
        const qsizetype start = text.indexOf(key + u":"_qs);
        // A value ends at the next comma, or at the closing brace for the last key. For
        // "fontStep":7 the span from the key up to the comma is replaced, so replacement pairs may
        // come in any order.
        const qsizetype end = text.indexOf(QRegularExpression(u"[,}]"_qs), start + key.size() + 1);
        text.replace(start, end - start, pair);
    }
    return text;
}

// A file store that records each write's start and end and lets a write fail on request.
struct FileDouble {
    // Has to stay the first member, because tests write FileDouble{text} to fill it. An empty
    // optional stands for a file that does not exist.
    std::optional<QString> stored;
    QStringList log;
    bool failNextWrite = false;

    // The functions made here and in writer() point back to this object, so it must outlive the
    // controller; tests therefore declare the file first.
    ZelvanAppearanceController::Read reader() {
        return [this]() -> QCoro::Task<std::optional<QString>> { co_return stored; };
    }
    ZelvanAppearanceController::Write writer() {
        // The text is taken by value because the coroutine suspends before using it, when a
        // referenced string could already be gone.
        return [this](QString text) -> QCoro::Task<> {
            log << u"start"_qs;
            // The pause hands control back to the event loop, giving a second write the chance to
            // start. Without it, overlapping writes could not show in the log.
            co_await QCoro::sleepFor(2ms);
            // The flag is read and cleared in one step, so a single write fails and the following
            // one succeeds. The throw comes before the assignment, leaving the stored text
            // untouched.
            if (std::exchange(failNextWrite, false)) {
                log << u"failed"_qs;
                throw std::runtime_error("disk full");
            }
            stored = text;
            log << u"end"_qs;
        };
    }
};

std::unique_ptr<ZelvanAppearanceController> loadFrom(FileDouble &file) {
    return waitForTask(
        ZelvanAppearanceController::load(QColor::fromRgba(0xFF5658E8), file.reader(), file.writer()));
}

} // namespace

class TestAppearanceController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadReadsEachKeyOrItsDefault_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("loaded");

        // The third argument lists just the deviations from the defaults; an empty one means that
        // the stored text must have no effect.
        const auto row = [](const char *name, std::optional<QString> stored, const QString &replacements) {
            QTest::newRow(name) << stored << defaultsWith(replacements);
        };
        row("no file", std::nullopt, {});
        row("broken json", u"{"_qs, {});
        row("not an object", u"[1]"_qs, {});
        row("flat form",
            uR"({"seed":4279246896,"bubble":4278190335,"highContrast":true,"pureBlack":true,"colorVision":"redGreen",)"
            uR"("reduceTransparency":true,"ambiance":"rich","mode":"dark","locale":"en","fontStep":4,"boldText":true,)"
            uR"("reduceMotion":true})"_qs,
            uR"("seed":4279246896;"bubble":4278190335;"highContrast":true;"pureBlack":true;"colorVision":"redGreen";)"
            uR"("reduceTransparency":true;"ambiance":"rich";"mode":"dark";"locale":"en";"fontStep":4;"boldText":true;)"
            uR"("reduceMotion":true)"_qs);
        // Once "appearance" is an object, the flat appearance keys are ignored even where it lacks
        // them: "pureBlack" falls back to false. "mode" is not one of those keys and is still read
        // from the top level.
        row("nested form wins for the appearance keys",
            uR"({"seed":1,"pureBlack":true,"mode":"light","appearance":{"seed":4279246896,"ambiance":"vivid"}})"_qs,
            uR"("seed":4279246896;"ambiance":"vivid";"mode":"light")"_qs);
        row("nested value that is no object", uR"({"seed":4279246896,"appearance":"x"})"_qs,
            uR"("seed":4279246896)"_qs);
        row("empty locale falls back to language", uR"({"locale":"","language":"zh"})"_qs,
            uR"("locale":"zh")"_qs);
        row("locale of another kind falls back", uR"({"locale":5,"language":"en"})"_qs,
            uR"("locale":"en")"_qs);
        // "language" is consulted when "locale" is missing, empty or not a string. A non-empty
        // unknown code ends the search and gives the default.
        row("unknown locale ignores language", uR"({"locale":"fr","language":"zh"})"_qs, {});
        row("language alone", uR"({"language":"en"})"_qs, uR"("locale":"en")"_qs);
        // Integers outside 0 to 7 are clamped to the nearer end, while numbers written as floats,
        // 3.0 included, give the default step 1.
        row("font step above the range", uR"({"fontStep":12})"_qs, uR"("fontStep":7)"_qs);
        row("font step below the range", uR"({"fontStep":-3})"_qs, uR"("fontStep":0)"_qs);
        row("font step with a fraction", uR"({"fontStep":2.5})"_qs, {});
        row("font step written as a float", uR"({"fontStep":3.0})"_qs, {});
        row("font step beyond 64 bits", uR"({"fontStep":99999999999999999999})"_qs, {});
        // Still an integer, so it is clamped to 7. Converted to a signed 64-bit value it would
        // turn into -1 and end up as 0.
        row("font step at the unsigned limit", uR"({"fontStep":18446744073709551615})"_qs,
            uR"("fontStep":7)"_qs);
        row("font step at the signed limit", uR"({"fontStep":-9223372036854775808})"_qs,
            uR"("fontStep":0)"_qs);
        // Flags accept JSON booleans alone; the text "true" and the number 1 both leave the
        // default.
        row("flag as text", uR"({"highContrast":"true","boldText":1})"_qs, {});
        row("names are case-sensitive", uR"({"colorVision":"RedGreen","mode":"Dark","ambiance":"Rich"})"_qs,
            {});
        // The fraction is cut off and the low 32 bits are kept: 17164214835 minus 3 times
        // 4294967296 is 4279312947. In the next row -1.5 becomes -1, which wraps to 4294967295.
        row("seed with a fraction above 32 bits", uR"({"seed":17164214835.75})"_qs,
            uR"("seed":4279312947)"_qs);
        row("negative seed", uR"({"seed":-1.5})"_qs, uR"("seed":4294967295)"_qs);
        row("huge seed", uR"({"seed":1e300,"bubble":-1e300})"_qs, uR"("seed":0;"bubble":0)"_qs);
        // The double nearest to this number is 2 to the power of 64, whose low 32 bits are 0;
        // exact integer arithmetic would give 1.
        row("seed above 64 bits", uR"({"seed":18446744073709551617})"_qs, uR"("seed":0)"_qs);
        row("seed of another kind", uR"({"seed":"4279246896","bubble":true})"_qs, {});
    }

    void loadReadsEachKeyOrItsDefault() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, loaded);
        FileDouble file{stored};
        const auto controller = loadFrom(file);
        QCOMPARE(controller->toJsonText(), loaded);
        // Loading must not write, even when a value was clamped or replaced by its default.
        QVERIFY(file.log.isEmpty());
    }

    void unreadableFileGivesDefaults() {
        // The reader contains no co_return, so it is a plain function that throws at the call,
        // before a task exists. load() has to guard the call itself as well as the awaiting.
        const auto controller = waitForTask(ZelvanAppearanceController::load(
            QColor::fromRgba(0xFF5658E8),
            []() -> QCoro::Task<std::optional<QString>> { throw std::runtime_error("not UTF-8"); },
            [](QString) -> QCoro::Task<> { co_return; }));
        QCOMPARE(controller->toJsonText(), defaultsWith());
        QCOMPARE(controller->fontScale(), 1.0);
        // The stored locale "system" is reported as an empty optional, not as the system's current
        // locale.
        QCOMPARE(controller->locale(), std::optional<QLocale>());
    }

    void changeNotifiesThenWritesTheFlatForm() {
        FileDouble file{uR"({"locale":"zh","appearance":{"seed":4279246896}})"_qs};
        const auto controller = loadFrom(file);
        // The slot copies the write log at the moment of the signal; a "start" in that copy would
        // mean the write had begun before listeners were told.
        QStringList seenAtNotify;
        connect(controller.get(), &ZelvanAppearanceController::changed, this,
                [&] { seenAtNotify = file.log; });

        waitForTask(controller->setMode(ZelvanThemeMode::dark));

        QCOMPARE(seenAtNotify, QStringList());
        // The seed came from the nested object and is written at the top level, so saving converts
        // an old nested file to the flat form.
        QCOMPARE(file.stored, defaultsWith(uR"("seed":4279246896;"mode":"dark";"locale":"zh")"_qs));
        QCOMPARE(controller->locale()->language(), QLocale::Chinese);
    }

    void unchangedValuesWriteNothing() {
        FileDouble file;
        const auto controller = loadFrom(file);
        QSignalSpy changes(controller.get(), &ZelvanAppearanceController::changed);

        // Setting an equal value still has to return a task that finishes, or this wait would not
        // end.
        waitForTask(controller->apply(VekAppearance(QColor::fromRgba(0xFF5658E8))));
        waitForTask(controller->setMode(ZelvanThemeMode::system));
        // 9 is clamped to 7, which differs from the default 1 and causes the one write. The 8 that
        // follows is clamped to 7 as well and counts as unchanged, so the comparison must come
        // after clamping.
        waitForTask(controller->setFontStep(9));
        waitForTask(controller->setFontStep(8));
        waitForTask(controller->setBoldText(false));

        QCOMPARE(controller->fontStep(), 7);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(file.log, (QStringList{u"start"_qs, u"end"_qs}));
    }

    void quickChangesWriteInTurnEndingWithTheLast() {
        FileDouble file;
        const auto controller = loadFrom(file);
        // None of the five tasks is awaited before the next change, so the later changes arrive
        // while the first write is still in its pause.
        auto first = controller->setFontStep(3);
        auto second = controller->setBoldText(true);
        auto third = controller->setMode(ZelvanThemeMode::light);
        auto fourth = controller->apply(controller->appearance().copyWith({.highContrast = true}));
        auto fifth = controller->setReduceMotion(true);

        // The last task is awaited first: its write is the end of the queue, so the others are
        // done by then and must still be awaitable after completion.
        waitForTask(fifth);
        for (auto *task : {&first, &second, &third, &fourth})
            waitForTask(*task);
        // Strict alternation shows that writes do not overlap, and five pairs show that none is
        // merged or dropped.
        QCOMPARE(file.log.join(u' '), u"start end start end start end start end start end"_qs);
        QCOMPARE(file.stored,
                 defaultsWith(uR"("highContrast":true;"mode":"light";"fontStep":3;"boldText":true;)"
                              uR"("reduceMotion":true)"_qs));
        QCOMPARE(controller->fontScale(), 1.25);
        QVERIFY(VekMotion::instance()->animationsDisabled());
        // Motion is global to the process, so switching it back also keeps the disabled state from
        // leaking into later tests.
        waitForTask(controller->setReduceMotion(false));
        QVERIFY(!VekMotion::instance()->animationsDisabled());
    }

    void failedWriteKeepsTheValueAndTheNextChangeWritesAll() {
        FileDouble file;
        const auto controller = loadFrom(file);
        file.failNextWrite = true;
        // The write error reaches the caller through the setter's task. The new value stays in
        // memory while the stored text remains absent.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(controller->setBoldText(true)));
        QVERIFY(controller->boldText());
        QCOMPARE(file.stored, std::optional<QString>());

        // A failed write must not block the ones after it. This one saves the full state, so the
        // bold text setting that was lost before is stored along with the font step.
        waitForTask(controller->setFontStep(0));
        QCOMPARE(file.stored, defaultsWith(uR"("fontStep":0;"boldText":true)"_qs));
    }

    void languageFollowsStoredCodeThenSystem_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");

        // A stored code wins over the preferred languages, which name the other language in both
        // of these rows.
        QTest::newRow("stored zh") << uR"({"locale":"zh"})"_qs << QStringList{u"en-US"_qs} << u"zh"_qs;
        QTest::newRow("stored en") << uR"({"locale":"en"})"_qs << QStringList{u"zh-CN"_qs} << u"en"_qs;
        // The list is searched in order by language part: "fr" is skipped, "zh-Hant-TW" counts as
        // "zh", and "en-GB" is not reached. With no match or an empty list the answer is "en".
        QTest::newRow("first known language")
            << u"{}"_qs << QStringList{u"fr-FR"_qs, u"zh-Hant-TW"_qs, u"en-GB"_qs} << u"zh"_qs;
        QTest::newRow("english before chinese")
            << u"{}"_qs << QStringList{u"en-AU"_qs, u"zh-CN"_qs} << u"en"_qs;
        QTest::newRow("chinese of another region") << u"{}"_qs << QStringList{u"zh-HK"_qs} << u"zh"_qs;
        QTest::newRow("neither") << u"{}"_qs << QStringList{u"de-DE"_qs, u"ja-JP"_qs} << u"en"_qs;
        QTest::newRow("no preference") << u"{}"_qs << QStringList{} << u"en"_qs;
    }

    void languageFollowsStoredCodeThenSystem() {
        QFETCH(QString, stored);
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        FileDouble file{stored};
        // The controller is a temporary that lives to the end of this statement, long enough for
        // the call on it.
        QCOMPARE(loadFrom(file)->language(preferred), language);
    }
};

// The pauses in FileDouble need an event loop, which a core application provides without a
// display.
QTEST_GUILESS_MAIN(TestAppearanceController)
#include "test_appearance_controller.moc"
