#include "BarcodePictures.h"
#include "ScriptedVideoSource.h"
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "core/Login.h"
#include "core/platform/ImageFileVideoSource.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "tools/BarcodeLookup.h"
#include "tools/BarcodeScannerController.h"
#include "tools/BarcodeDecoder.h"
#include "tools/screens/BarcodeScaner.h"
#include "tools/screens/ToolsScreens.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenFallback.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

using BarcodePictures::Kind;
using drive::settle;

namespace {

const QString kMilk = QStringLiteral("5901234123457");
const QString kShirt = QStringLiteral("SKU-RED-42");
const QString kUnknown = QStringLiteral("4006381333931");

} // namespace

// The barcode scanner screen driven as a user does, on a scripted video source whose frames
// are pictures of printed codes, over a small catalogue.
class TestBarcodeScannerScreen : public QObject
{
    Q_OBJECT

    TempEnv env;
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> account;
    std::shared_ptr<ScriptedVideoSource> source;
    QList<QVariant> results;
    int closes = 0;

    BarcodeScaner *open(bool multi, bool buy = false)
    {
        ScreenHooks::open(
            QStringLiteral("BarcodeScaner"),
            ScreenHooks::withResult({{QStringLiteral("multi"), multi}, {QStringLiteral("useBuyPrice"), buy}},
                                    [this](const QVariant &v) { results << v; }),
            [this] { ++closes; });
        settle();
        return host->top<BarcodeScaner>();
    }

    static QImage frameOf(const QString &code)
    {
        const Kind kind = code == kMilk || code == kUnknown ? Kind::Ean13 : Kind::Code128;
        return BarcodePictures::frame(kind, code, {1280, 720}, 240);
    }

    // Hands the frame and waits until it has been decoded and its report handled.
    void show(BarcodeScaner *s, const QImage &frame)
    {
        // Guarded: in single mode the first code closes the screen, and its decoder goes with it.
        QPointer<BarcodeDecoder> decoder(s->controller()->decoder());
        const int before = decoder->decodedCount();
        QVERIFY(source->hand(frame));
        QVERIFY(QTest::qWaitFor([&] { return !decoder || decoder->decodedCount() > before; }, 5000));
        QTest::qWait(5);
    }

    static QString rowsText(BarcodeScaner *s)
    {
        QStringList out;
        for (const auto &i : s->state()._items)
            out << i->code + u':' + QString::number(i->count);
        return out.join(u',');
    }

    static void setDelay(int seconds) { Settings::setInt(BarcodeScaner::_scanDelaySettingKey(), seconds); }

private slots:
    void init()
    {
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        account = std::make_unique<TestAccount>(ScreenHost::freshUser("scan"));
        ScreenFallback::install();
        ToolsScreens::install();
        source = ScriptedVideoSource::install();
        BarcodeScaner::setPauseSecondMs(1000);
        results.clear();
        closes = 0;
        DB::insert(QStringLiteral("product"),
                   {{"product_id", qint64(501)},
                    {"name", QStringLiteral("شیر")},
                    {"unit", QStringLiteral("بطری")},
                    {"bar_code", kMilk},
                    {"sell_price", QStringLiteral("12000")},
                    {"buy_price", QStringLiteral("9000")}},
                   false, false);
        DB::insert(QStringLiteral("sku"),
                   {{"sku_id", qint64(701)},
                    {"product_id", qint64(501)},
                    {"name", QStringLiteral("تیشرت قرمز")},
                    {"bar_code", kShirt},
                    {"sell_price", QStringLiteral("55000")}},
                   false, false);
    }
    void cleanup()
    {
        drive::closeDialogs();
        host.reset();
        account.reset();
        VideoSource::setService(nullptr);
    }

    // List mode, frames → rows, with the pause at 0: a repeated code raises its row's count
    // (and plays its highlight) without reading the database again; a code held in view keeps
    // raising it; rows come newest first.
    void listModeCountsReads_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<int>("pulse");
        QTest::newRow("same code twice") << QStringList{kMilk, kMilk} << (kMilk + QStringLiteral(":2")) << 1 << 1;
        QTest::newRow("held in view") << QStringList{kMilk, kMilk, kMilk, kMilk, kMilk}
                                      << (kMilk + QStringLiteral(":5")) << 1 << 4;
        QTest::newRow("two codes, newest first")
            << QStringList{kMilk, kShirt, kMilk} << (kShirt + QStringLiteral(":1,") + kMilk + QStringLiteral(":2")) << 2
            << 1;
        QTest::newRow("no code in view") << QStringList{QString(), kShirt, QString()} << (kShirt + QStringLiteral(":1"))
                                         << 1 << 0;
    }
    void listModeCountsReads()
    {
        QFETCH(QStringList, frames);
        QFETCH(QString, rows);
        QFETCH(int, lookups);
        QFETCH(int, pulse);
        setDelay(0);
        BarcodeScaner *s = open(true);
        QVERIFY(s);
        QVERIFY(!s->emptyText()->isHidden());
        const int before = BarcodeLookup::lookups();
        for (const QString &code : frames) {
            if (code.isEmpty()) {
                QVERIFY(source->hand(BarcodePictures::blank({1280, 720})));
                QTest::qWait(150);
            } else {
                show(s, frameOf(code));
            }
        }
        QCOMPARE(rowsText(s), rows);
        QCOMPARE(BarcodeLookup::lookups() - before, lookups);
        QCOMPARE(s->state()._highlightPulse, pulse);
        QCOMPARE(s->shownRows().size(), s->state()._items.size());
        QVERIFY(s->emptyText()->isHidden());
        if (pulse > 0) {
            ScanRowHolder *row = s->rowOf(s->state()._items.last());
            QCOMPARE(row->highlightPlays(), pulse);
            QCOMPARE(row->highlightKey(), row->key() + u'_' + QString::number(pulse));
        }
        // The row's three lines.
        const auto milk = s->state()._items.last();
        QVERIFY(
            s->rowOf(milk)->markup().startsWith(QStringLiteral("<bold>") + milk->name + QStringLiteral("<//bold>\n")));
    }

    // A report whose first code has no text, or only blanks, is dropped in both modes: it would
    // match every item stored without a barcode (the account has such rows).
    void emptyCodeIsDropped_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::newRow("list") << true;
        QTest::newRow("single") << false;
    }
    void emptyCodeIsDropped()
    {
        QFETCH(bool, multi);
        DB::insert(QStringLiteral("product"),
                   {{"product_id", qint64(509)}, {"name", QStringLiteral("بی‌بارکد")}}, false, false);
        setDelay(0);
        BarcodeScaner *s = open(multi);
        const int before = BarcodeLookup::lookups();
        for (const QStringList &report :
             {QStringList{}, QStringList{QString()}, QStringList{QStringLiteral("  ")}, QStringList{QString(), kMilk}})
            s->_onDetect(report);
        settle();
        QCOMPARE(host->top<BarcodeScaner>(), s);
        QVERIFY(s->state()._items.isEmpty());
        QVERIFY(!s->state()._isProcessing);
        QCOMPARE(BarcodeLookup::lookups(), before);
        QVERIFY(!MyPopup::topmost());
        QVERIFY(results.isEmpty());
    }

    // The pause (3 seconds on a test clock of 20 ms a second): a second code within it is
    // dropped, after it accepted; saving the pause while one runs ends it at once.
    void pauseDropsReads()
    {
        BarcodeScaner::setPauseSecondMs(20);
        setDelay(3);
        BarcodeScaner *s = open(true);
        QCOMPARE(s->state()._delaySeconds, 3);
        show(s, frameOf(kMilk));
        QVERIFY(s->state()._isPaused);
        show(s, frameOf(kShirt));
        QCOMPARE(rowsText(s), kMilk + QStringLiteral(":1"));
        QVERIFY(QTest::qWaitFor([&] { return !s->state()._isPaused; }, 1000));
        show(s, frameOf(kShirt));
        QCOMPARE(rowsText(s), kShirt + QStringLiteral(":1,") + kMilk + QStringLiteral(":1"));

        // Saved from the dialog during a pause: the pause ends, the value is stored.
        QVERIFY(QTest::qWaitFor([&] { return !s->state()._isPaused; }, 1000));
        BarcodeScaner::setPauseSecondMs(1000);
        show(s, frameOf(kMilk));
        QVERIFY(s->state()._isPaused);
        QTest::mouseClick(s->settingsButton(), Qt::LeftButton);
        settle();
        auto *dialog = MyPopup::topmost()->findChild<_ScanDelaySettingsDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("3"));
        // The camera keeps running under the dialog, and the pause still holds.
        show(s, frameOf(kShirt));
        QCOMPARE(rowsText(s), kShirt + QStringLiteral(":1,") + kMilk + QStringLiteral(":2"));
        dialog->field()->setText(QStringLiteral("0"));
        dialog->saveButton()->click();
        settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(!s->state()._isPaused);
        QCOMPARE(s->state()._delaySeconds, 0);
        QCOMPARE(Settings::getInt(BarcodeScaner::_scanDelaySettingKey(), -1), 0);
        show(s, frameOf(kShirt));
        QCOMPARE(rowsText(s), kShirt + QStringLiteral(":2,") + kMilk + QStringLiteral(":2"));
    }

    // What the pause field saves, by its button or Enter; a stored value outside 0..60 is
    // limited when the screen opens, none gives 1.
    void pauseFieldReading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("empty keeps the old value") << QString() << 7;
        QTest::newRow("above 60") << QStringLiteral("75") << 60;
        QTest::newRow("zero turns it off") << QStringLiteral("0") << 0;
        QTest::newRow("persian digits") << QStringLiteral("۱۲") << 12;
        QTest::newRow("not a number") << QStringLiteral("ab") << 7;
    }
    void pauseFieldReading()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        setDelay(7);
        BarcodeScaner *s = open(true);
        s->_openScanDelaySettings();
        settle();
        auto *dialog = MyPopup::topmost()->findChild<_ScanDelaySettingsDialog *>();
        QVERIFY(dialog);
        // Typed as the field holds it (QTest types Latin-1 only).
        dialog->field()->setText(typed);
        QTest::keyClick(dialog->field()->editor(), Qt::Key_Return);
        settle();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(Settings::getInt(BarcodeScaner::_scanDelaySettingKey(), -1), stored);
        QCOMPARE(s->state()._delaySeconds, stored);
    }
    void storedPauseIsLimited()
    {
        setDelay(600);
        QCOMPARE(open(true)->state()._delaySeconds, 60);
        host->top<BarcodeScaner>()->leave();
        settle();
        setDelay(-4);
        QCOMPARE(open(true)->state()._delaySeconds, 0);
        host->top<BarcodeScaner>()->leave();
        settle();
        DB::db().exec(QStringLiteral("DELETE FROM setting WHERE setting_key = '")
                      + BarcodeScaner::_scanDelaySettingKey() + QStringLiteral("'"));
        QCOMPARE(open(true)->state()._delaySeconds, 1);
    }

    // The row's buttons and keys: minus at 1 stays 1, plus then minus returns, Delete removes
    // the row with its collapse; neither button touches the highlight.
    void rowButtonsAndKeys()
    {
        setDelay(0);
        BarcodeScaner *s = open(true);
        show(s, frameOf(kMilk));
        const auto item = s->state()._items.first();
        ScanRowHolder *row = s->rowOf(item);
        QVERIFY(row);
        row->minusButton()->click();
        QCOMPARE(item->count, 1.0);
        row->plusButton()->click();
        row->plusButton()->click();
        QCOMPARE(item->count, 3.0);
        row->minusButton()->click();
        QCOMPARE(item->count, 2.0);
        QCOMPARE(s->state()._highlightPulse, 0);
        QVERIFY(row->text()->sourceText().contains(QStringLiteral("<bold>2<//bold> بطری")));
        row->row()->setFocus();
        QTest::keyClick(row->row(), Qt::Key_Plus);
        QCOMPARE(item->count, 3.0);
        QTest::keyClick(row->row(), Qt::Key_Minus);
        QCOMPARE(item->count, 2.0);
        QPointer<ScanRowHolder> gone(row);
        QTest::keyClick(row->row(), Qt::Key_Delete);
        QVERIFY(s->state()._items.isEmpty());
        QVERIFY(gone && gone->isCollapsing());
        QVERIFY(QTest::qWaitFor([&] { return !gone; }, 2000));
        QVERIFY(!s->emptyText()->isHidden());
    }

    // Applying: an empty list says so and hands nothing; a full one stops the source, closes
    // and hands the rows newest first.
    void applyingTheList()
    {
        setDelay(0);
        BarcodeScaner *s = open(true, true);
        s->applyButton()->click();
        settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QCOMPARE(drive::dialogText(), QStringLiteral("هیچ کالایی اسکن نشده است."));
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        QVERIFY(results.isEmpty());
        QCOMPARE(host->top<BarcodeScaner>(), s);
        show(s, frameOf(kMilk));
        show(s, frameOf(kShirt));
        show(s, frameOf(kMilk));
        s->applyButton()->click();
        settle();
        QCOMPARE(closes, 1);
        QCOMPARE(source->state(), VideoSourceService::State::Stopped);
        QCOMPARE(results.size(), 1);
        const QVariantList rows = results.first().toList();
        QCOMPARE(rows.size(), 2);
        const QVariantMap shirt = rows.at(0).toMap(), milk = rows.at(1).toMap();
        QCOMPARE(shirt.value(QStringLiteral("table")).toString(), QStringLiteral("sku"));
        QCOMPARE(shirt.value(QStringLiteral("id")).toLongLong(), 701);
        QCOMPARE(shirt.value(QStringLiteral("unit")).toString(), QStringLiteral("بطری"));
        QCOMPARE(shirt.value(QStringLiteral("price")).toDouble(), 0.0); // no buy price stored
        QCOMPARE(milk.value(QStringLiteral("count")).toDouble(), 2.0);
        QCOMPARE(milk.value(QStringLiteral("price")).toDouble(), 9000.0);
    }

    // A code of no item: the not-found dialog, shown once while it is open, with the code as
    // written; nothing is added and no pause follows.
    void notFoundDialog_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("ean") << kUnknown;
        QTest::newRow("sql") << QStringLiteral("' OR 1=1 --");
        QTest::newRow("markup") << QStringLiteral("<bold>x");
    }
    void notFoundDialog()
    {
        QFETCH(QString, code);
        setDelay(5);
        BarcodeScaner *s = open(true);
        const QImage frame =
            BarcodePictures::frame(code == kUnknown ? Kind::Ean13 : Kind::Code128, code, {1280, 720}, 300);
        show(s, frame);
        QCOMPARE(MyPopup::openDialogs().size(), 1);
        QString shown = drive::dialogText();
        QCOMPARE(shown.remove(QChar(0x2060)), QStringLiteral("بارکد ") + code + QStringLiteral(" یافت نشد."));
        auto *desc = MyPopup::topmost()->findChild<MyText *>(QStringLiteral("popupDesc"));
        for (const Markup::Struct &piece : desc->segments())
            QVERIFY(piece.tags.isEmpty());
        QVERIFY(!s->state()._isPaused);
        show(s, frame);
        QCOMPARE(MyPopup::openDialogs().size(), 1);
        QVERIFY(drive::answer(QStringLiteral("باشه")));
        QVERIFY(!s->state()._isNotFoundShown);
        QVERIFY(s->state()._items.isEmpty());
        show(s, frame);
        QCOMPARE(MyPopup::openDialogs().size(), 1);
    }

    // Single mode: the first code closes the screen and reaches the caller; the back button
    // and Esc close without an answer; the source is stopped every time.
    void singleMode()
    {
        BarcodeScaner *s = open(false);
        QVERIFY(s);
        show(s, frameOf(kShirt));
        settle();
        QCOMPARE(results, QList<QVariant>{kShirt});
        QCOMPARE(closes, 1);
        QCOMPARE(source->state(), VideoSourceService::State::Stopped);

        s = open(false);
        QCOMPARE(source->state(), VideoSourceService::State::Running);
        QToolButton *back = nullptr;
        for (QToolButton *b : s->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("بستن"))
                back = b;
        QVERIFY(back);
        back->click();
        settle();
        QCOMPARE(closes, 2);
        QCOMPARE(results.size(), 1);
        QCOMPARE(source->state(), VideoSourceService::State::Stopped);

        s = open(false);
        QTest::keyClick(s, Qt::Key_Escape);
        settle();
        QCOMPARE(closes, 3);
        QCOMPARE(results.size(), 1);
        QCOMPARE(source->state(), VideoSourceService::State::Stopped);
    }

    // The scan window: 240 pixels, centred in the camera area (the whole body, or its upper
    // third in list mode); the torch button toggles the torch.
    void scanWindowAndTorch_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QSize>("window");
        QTest::newRow("single") << false << QSize(800, 600);
        QTest::newRow("list") << true << QSize(1280, 900);
        QTest::newRow("list, low window") << true << QSize(800, 600);
    }
    void scanWindowAndTorch()
    {
        QFETCH(bool, multi);
        QFETCH(QSize, window);
        host.reset();
        host = std::make_unique<ScreenHost>(window);
        BarcodeScaner *s = open(multi);
        const QWidget *body = s->findChild<QWidget *>(QStringLiteral("scannerBody"));
        const QRectF w = s->scanWindow();
        // 240 pixels, or less where the camera area is lower (the list's third of a low window).
        const double side = std::min(240.0, s->cameraArea()->height() - 16.0);
        QCOMPARE(w.size(), QSizeF(side, side));
        QVERIFY(QRectF(s->cameraArea()->rect()).contains(w));
        QCOMPARE(w.center().x(), body->width() / 2.0);
        QCOMPARE(w.center().y(), multi ? body->height() / 6.0 : body->height() / 2.0);
        QCOMPARE(s->cameraArea()->height(), multi ? body->height() / 3 : body->height());
        QCOMPARE(s->controller()->scanWindow(), w);
        s->torchButton()->click();
        QVERIFY(source->torchOn);
        s->torchButton()->click();
        QVERIFY(!source->torchOn);
    }

    // A failing camera: the error view, one restart by itself and none after; its button
    // restarts the camera.
    void cameraFailure()
    {
        BarcodeScaner *s = open(true);
        QCOMPARE(source->starts, 1);
        source->failStarts = QStringLiteral("device lost");
        source->fail(QStringLiteral("device lost"));
        settle();
        QVERIFY(QTest::qWaitFor([&] { return source->starts == 2; }, 1000));
        QTest::qWait(100);
        QCOMPARE(source->starts, 2);
        QVERIFY(s->cameraArea()->errorShown());
        QCOMPARE(s->cameraArea()->errorButton()->text(), QStringLiteral("خطا در دوربین"));
        QVERIFY(s->cameraArea()->noCameraText()->isHidden());
        source->failStarts.clear();
        s->cameraArea()->errorButton()->click();
        QVERIFY(QTest::qWaitFor([&] { return source->starts == 3; }, 1000));
        QCOMPARE(source->state(), VideoSourceService::State::Running);
        QVERIFY(!s->cameraArea()->errorShown());
        // Once cleared, a later failure does not restart the camera by itself.
        source->fail(QStringLiteral("again"));
        QTest::qWait(100);
        QCOMPARE(source->starts, 3);
        QVERIFY(s->cameraArea()->errorShown());
    }

    // The picture source behind the screen, as kestrova-scanner and the gallery run it: a
    // folder of two pictures read into a counted list.
    void picturesIntoTheList()
    {
        const QString folder = env.path(QStringLiteral("codes"));
        QDir().mkpath(folder);
        QVERIFY(frameOf(kMilk).save(folder + QStringLiteral("/1.png")));
        QVERIFY(frameOf(kShirt).save(folder + QStringLiteral("/2.png")));
        VideoSource::setService(std::make_shared<ImageFileVideoSource>(folder, 20));
        setDelay(0);
        BarcodeScaner *s = open(true);
        QVERIFY(QTest::qWaitFor([&] { return s->state()._items.size() == 2 && s->state()._items.last()->count >= 2; },
                                10000));
        QCOMPARE(s->state()._items.first()->table, QStringLiteral("sku"));
        QCOMPARE(s->state()._items.last()->table, QStringLiteral("product"));
        s->applyButton()->click();
        settle();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().toList().size(), 2);
    }

    // The system's own source on this machine, which has no camera: the no-camera view, and
    // nothing decoded.
    void systemSourceWithoutCamera()
    {
        VideoSource::setService(nullptr);
        source.reset();
        BarcodeScaner *s = open(false);
        QVERIFY(s);
        QCOMPARE(s->controller()->state(), VideoSourceService::State::NoCamera);
        QVERIFY(s->cameraArea()->errorShown());
        QVERIFY(!s->cameraArea()->noCameraText()->isHidden());
        QCOMPARE(s->cameraArea()->noCameraText()->sourceText(), QStringLiteral("دوربینی به این رایانه وصل نیست."));
        s->cameraArea()->errorButton()->click();
        QTest::qWait(50);
        QVERIFY(s->cameraArea()->errorShown());
        QCOMPARE(s->controller()->decoder()->decodedCount(), 0);
        s->leave();
        settle();
        QCOMPARE(closes, 1);
    }
};

QTEST_MAIN(TestBarcodeScannerScreen)
#include "tst_barcode_scanner_screen.moc"
