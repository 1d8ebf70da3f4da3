/*
 * Checks the rules behind the screens without loading a QML scene: how speeds are sampled and
 * drawn, which icon a file gets, whether the QR code reads back, how list updates become row
 * signals and which files count as runnable. The tests share no state, so they can run in any
 * order. Time comes from a clock moved by hand, and list changes are counted by ModelChanges.
 */
#include "tests/support/coordinator_device.h"
#include "zelvan_ondrix/ui/common/file_type_icon.h"
#include "zelvan_ondrix/ui/common/keyed_list_model.h"
#include "zelvan_ondrix/ui/common/qr_code_item.h"
#include "zelvan_ondrix/ui/common/runnable_file.h"
#include "zelvan_ondrix/ui/curve/speed_curve_painter.h"
#include "zelvan_ondrix/ui/curve/speed_curve_sampler.h"
#include "zelvan_ondrix/ui/transfer/active_transfers_model.h"
#include "zelvan_ondrix/ui/transfer/transfer_tab_model.h"
#include "zelvan_scan/zelvan_scan.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrix::ui;
using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    transfer::MonotonicClock function() {
        // The function refers to this object, so the clock has to stay alive and in place as long
        // as the sampler uses it.
        return [this] { return now; };
    }
};

// The rows (from the top) where the curve's colour appears in a column of the image.
QList<int> curveRows(const QImage &image, int x, QRgb line) {
    QList<int> rows;
    // Exact matches alone count. Pixels smoothed at the line's edge or tinted by the translucent
    // fill have another colour and are left out.
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == line)
            rows << y;
    return rows;
}

// Counts the changes a list model announces.
struct ModelChanges {
    // Counting starts at construction, so earlier changes to the model are not included. The
    // counts add up over later updates and are never cleared.
    explicit ModelChanges(QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset) {}
    int total() const {
        return int(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size());
    }
    QSignalSpy inserted, removed, moved, changed, reset;
};

QStringList keysOf(const KeyedListModel &model) {
    QStringList keys;
    for (const KeyedListModel::Row &row : model.rows())
        keys << row.key;
    return keys;
}

// Gives each row one value made from its key, so "a" holds "va". Equal keys therefore give equal
// rows, which an update can recognise as unchanged.
QList<KeyedListModel::Row> rowsOf(const QStringList &keys, const QString &value = u"v"_qs) {
    QList<KeyedListModel::Row> rows;
    for (const QString &key : keys)
        rows.append({key, {value + key}});
    return rows;
}

// A running session with one file of 1000000 bytes; the id "f" ties the file to its progress.
// Calls with the same session id and a higher done describe the same transfer further on.
transfer::TransferSession sessionAt(const QString &id, const transfer::PeerDevice &peer, qint64 done) {
    using namespace transfer;
    OrderedMap<TransferFileMeta> files;
    files.insert(u"f"_qs, TransferFileMeta({.id = u"f"_qs, .fileName = u"big.bin"_qs, .size = 1000000}));
    OrderedMap<FileTransferProgress> progress;
    progress.insert(u"f"_qs, FileTransferProgress({.fileId = u"f"_qs,
                                                   .totalBytes = 1000000,
                                                   .transferredBytes = done,
                                                   .state = FileTransferState::transferring}));
    return TransferSession({.sessionId = id,
                            .direction = TransferDirection::receive,
                            .peer = peer,
                            .status = TransferStatus::transferring,
                            .files = files,
                            .progressByFile = progress,
                            .startedAt = QDateTime::currentDateTimeUtc()});
}

} // namespace

class TestScreenRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void samplerMeasuresRatesAndKeepsTheNewestWindow() {
        FakeClock clock;
        SpeedCurveSampler sampler(clock.function());
        // A rate needs two counts, so the first one just sets the base.
        QCOMPARE(sampler.sample(1000), std::nullopt);
        clock.now += 500ms;
        // 1000 more bytes in 0.5 s make 2000 per second.
        QCOMPARE(sampler.sample(2000), std::optional<double>(2000.0));
        // No time passed: nothing is measured or remembered.
        QCOMPARE(sampler.sample(5000), std::nullopt);
        clock.now += 500ms;
        // The rate is 0 because it is still measured from 2000. Had the 5000 been remembered, this
        // would be a lower count and give no sample.
        QCOMPARE(sampler.sample(2000), std::optional<double>(0.0));
        // A lower count re-bases: no sample, the old ones stay, the next tick measures from it.
        clock.now += 500ms;
        QCOMPARE(sampler.sample(100), std::nullopt);
        QCOMPARE(sampler.values(), (QList<double>{2000.0, 0.0}));
        clock.now += 1s;
        // 1000 bytes in the 1 s since the new base of 100.
        QCOMPARE(sampler.sample(1100), std::optional<double>(1000.0));
        // At one sample per 500 ms only the newest 48 stay, the 49th (exactly 24 s old) too is dropped.
        for (int i = 0; i < 60; ++i) {
            clock.now += 500ms;
            sampler.sample(1100 + (i + 1) * 10);
        }
        QCOMPARE(sampler.values().size(), 48);
        clock.now += 30s;
        sampler.sample(5000);
        // After a gap of 30 s the older samples lie outside the window, and the new one is left.
        QCOMPARE(sampler.values().size(), 1);
        sampler.reset();
        QCOMPARE(sampler.values().size(), 0);
        // After a reset the next count is a first one again and gives no rate.
        QCOMPARE(sampler.sample(6000), std::nullopt);
    }

    void painterDrawsOneValueFlatAtTheTopAndDropsBadValues() {
        // The translucent blue turns paler on the white image, so curveRows does not take it for
        // the line.
        const SpeedCurveColors colors{QColor(0, 0, 255), QColor(0, 0, 255, 30), QColor(200, 200, 200)};
        QImage image(200, 36, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter ends with its block, so drawing is finished before the image is read.
            QPainter painter(&image);
            paintSpeedCurve(painter, image.size(), {std::nan(""), -5.0, 1000.0}, colors);
        }
        // One kept value: a flat line across the width at 0.12 h - 1 from the top.
        const int top = int(0.12 * 36 - 1);
        // 0.12 * 36 - 1 is 3.32, so the line is looked for in rows 3 and 4, which allows for
        // rounding and smoothing. Finding it there in three columns far apart shows that it is
        // flat.
        for (int x : {20, 100, 180})
            QVERIFY2(curveRows(image, x, qRgb(0, 0, 255)).contains(top + 1) ||
                         curveRows(image, x, qRgb(0, 0, 255)).contains(top),
                     qPrintable(QString::number(x)));
        // The baseline, drawn in every case.
        QVERIFY(image.pixel(100, 35) != qRgb(255, 255, 255));

        // All rates 0: the line lies 0.1 h above the baseline.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintSpeedCurve(painter, image.size(), {0.0, 0.0, 0.0}, colors);
        }
        // 35 - 3.6 is 31.4, so the line is looked for in rows 31 and 32.
        const int zeroRow = int((36 - 1) - 0.1 * 36);
        QVERIFY(curveRows(image, 100, qRgb(0, 0, 255)).contains(zeroRow) ||
                curveRows(image, 100, qRgb(0, 0, 255)).contains(zeroRow + 1));

        // Width 0 draws only the baseline, without failing.
        QImage empty(1, 36, QImage::Format_ARGB32);
        QPainter painter(&empty);
        paintSpeedCurve(painter, QSizeF(0, 36), {1.0, 2.0}, colors);
    }

    void fillFollowsTheCanvasBrightness() {
        // A light canvas takes a fill of alpha 0.12 and a dark one 0.2. The tolerance leaves room
        // for alpha stored in steps: in eight bits it is off by up to about 0.002.
        QVERIFY(qAbs(speedCurveFill(Qt::blue, Qt::white).alphaF() - 0.12f) < 0.005f);
        QVERIFY(qAbs(speedCurveFill(Qt::blue, QColor(20, 20, 24)).alphaF() - 0.2f) < 0.005f);
    }

    void fileTypeIcons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("icon");
        QTest::newRow("upper-case extension") << u"IMG.JPG"_qs << QString() << int(FileTypeIcon::picture);
        // The last extension decides, so this is judged by gz and not by tar.
        QTest::newRow("last extension") << u"backup.tar.gz"_qs << QString() << int(FileTypeIcon::archive);
        QTest::newRow("mime without dot")
            << u"README"_qs << u"text/plain"_qs << int(FileTypeIcon::textDocument);
        QTest::newRow("nothing known") << u"README"_qs << QString() << int(FileTypeIcon::generic);
        // A known type beats the extension: the name alone would make this a text. The type's
        // letter case does not matter.
        QTest::newRow("mime wins") << u"clip.txt"_qs << u"Video/MP4"_qs << int(FileTypeIcon::film);
        QTest::newRow("staged text") << u"文本消息.txt"_qs << u"text/plain"_qs
                                     << int(FileTypeIcon::textDocument);
        QTest::newRow("pdf") << u"a.PDF"_qs << QString() << int(FileTypeIcon::pdf);
        QTest::newRow("source") << u"main.rs"_qs << QString() << int(FileTypeIcon::sourceCode);
    }

    void fileTypeIcons() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(int, icon);
        // An empty column stands for a type that is not known, which is passed as nullopt and not
        // as an empty text.
        QCOMPARE(int(fileTypeIcon(name, mime.isEmpty() ? std::nullopt : std::optional<QString>(mime))), icon);
    }

    void theOwnCodeReadsBackAndHasItsQuietZone() {
        const QString link = u"rodedidazov://pair?ip=192.168.1.20&port=53317&fp=abc&https=1&alias=Studio"_qs;
        QrCodeItem item;
        item.setSize(QSizeF(220, 220));
        item.setData(link);
        // The smallest QR code has 21 modules on a side, so a lower count means that no code was
        // made.
        QVERIFY(item.moduleCount() >= 21);
        QImage image(220, 220, QImage::Format_ARGB32);
        {
            QPainter painter(&image);
            item.paint(&painter);
        }
        // Four light modules around the code.
        const int module = 220 / (item.moduleCount() + 2 * QrCodeItem::quietZone);
        // Integer division rounds the module size down, so the tested strip is not taken too wide
        // and does not run into the code. Row 110 is halfway down the picture, where the code lies
        // to the right of the strip.
        for (int i = 0; i < 4 * module; ++i)
            QCOMPARE(image.pixel(i, 110), qRgb(255, 255, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The decoder takes the bytes of an encoded picture, so the image goes through PNG, which
        // keeps its pixels unchanged.
        image.save(&buffer, "PNG");
        QCOMPARE(ZelvanScan::decodeQrBytes(png), std::optional<QString>(link));
    }

    void listUpdatesBecomeRowChanges() {
        KeyedListModel model({"value"});
        ModelChanges changes(&model);
        model.update(rowsOf({u"a"_qs, u"b"_qs, u"c"_qs}));
        // Three rows give three signals, one for each, and not one for the whole range.
        QCOMPARE(changes.inserted.size(), 3);
        model.update(rowsOf({u"a"_qs, u"b"_qs, u"c"_qs}));
        // The total is still 3, so an update with equal rows announces nothing.
        QCOMPARE(changes.total(), 3);
        model.update(rowsOf({u"c"_qs, u"a"_qs, u"d"_qs}));
        QCOMPARE(keysOf(model), (QStringList{u"c"_qs, u"a"_qs, u"d"_qs}));
        // From a,b,c to c,a,d one row moves, b is removed and d is inserted. That brings the
        // insertions from 3 to 4, as the first update is still counted.
        QCOMPARE(changes.moved.size(), 1);
        QCOMPARE(changes.removed.size(), 1);
        QCOMPARE(changes.inserted.size(), 4);
        QList<KeyedListModel::Row> changed = rowsOf({u"c"_qs, u"a"_qs, u"d"_qs});
        changed[1].values = {u"new"_qs};
        model.update(changed);
        QCOMPARE(changes.changed.size(), 1);
        // The first argument of dataChanged is the top left index: row 1, the row of "a", whose
        // value was replaced while its key stayed.
        QCOMPARE(changes.changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(model.value(1, "value").toString(), u"new"_qs);
        QCOMPARE(changes.reset.size(), 0);
    }

    void aProgressTickChangesOneCardAndNoStagedRow() {
        coordinator_device::Device device;
        // This second device takes part just as the peer of the sessions.
        coordinator_device::Device other;
        device.start();
        other.start();
        TransferTabModel tab;
        tab.setCoordinator(device.coordinator.get());
        // Enough items to fill the staged list up to the number the tab shows.
        for (int i = 0; i < 500; ++i)
            device.coordinator->addTextItem(u"item %1"_qs.arg(i));
        const transfer::PeerDevice peer = other.asPeer();
        device.coordinator->upsertSession(sessionAt(u"one"_qs, peer, 0));
        device.coordinator->upsertSession(sessionAt(u"two"_qs, peer, 0));
        QCOMPARE(tab.transfers()->count(), 2);
        QCOMPARE(tab.staged()->count(), TransferTabModel::shownStaged);
        // Counting starts here, so the staged items and the two sessions added above are left out.
        ModelChanges staged(tab.staged());
        ModelChanges peers(tab.peers());
        ModelChanges cards(tab.transfers());
        for (int tick = 1; tick <= 10; ++tick)
            device.coordinator->upsertSession(sessionAt(u"two"_qs, peer, tick * 1000));
        QCOMPARE(staged.total(), 0);
        QCOMPARE(peers.total(), 0);
        // Each of the ten ticks gives one signal, and all of them are for row 1, where the second
        // session stands; the card of the first is not touched.
        QCOMPARE(cards.total(), 10);
        for (const QList<QVariant> &change : cards.changed)
            QCOMPARE(change.at(0).value<QModelIndex>().row(), 1);
    }

    void runnableFilesAreRecognised() {
        // The extension is enough here, in upper or lower case, and the files need not exist.
        QVERIFY(isRunnableFile(u"/tmp/setup.EXE"_qs));
        QVERIFY(isRunnableFile(u"/tmp/install.sh"_qs));
        QVERIFY(!isRunnableFile(u"/tmp/photo.jpg"_qs));
        QTemporaryDir folder;
        const QString script = folder.filePath(u"tool"_qs);
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A name without an extension is judged by the file's permissions: not runnable as
        // created, runnable once its owner may execute it.
        QVERIFY(!isRunnableFile(script));
        file.setPermissions(file.permissions() | QFile::ExeUser);
        QVERIFY(isRunnableFile(script));
    }
};

int main(int argc, char **argv) {
    // Has to be set before the application is constructed, since Qt picks its platform then.
    // Drawing into images needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestScreenRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen_rules.moc"
