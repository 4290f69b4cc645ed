#include "BarcodePictures.h"
#include "TempEnv.h"
#include "TestAccount.h"
#include "core/Markup.h"
#include "core/platform/ImageFileVideoSource.h"
#include "db/DB.h"
#include "tools/BarcodeDecoder.h"
#include "tools/BarcodeLookup.h"
#include "tools/BarcodeScannerController.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

using BarcodePictures::Kind;

Q_DECLARE_METATYPE(BarcodePictures::Kind)

// The scanner's logic without its screen: reading codes in the scan window's crop, the worker
// that drops frames rather than queueing them, the picture source, and the look-ups of codes.
class TestBarcodeScanner : public QObject
{
    Q_OBJECT

    TempEnv env;

    static QRect centre(QSize frame, int side)
    {
        return QRect((frame.width() - side) / 2, (frame.height() - side) / 2, side, side);
    }

private slots:
    void decodesTheCommonFormats_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("ean-13") << Kind::Ean13 << QStringLiteral("5901234123457");
        QTest::newRow("code 128") << Kind::Code128 << QStringLiteral("KV-2048/x");
        QTest::newRow("qr, persian text") << Kind::Qr << QStringLiteral("کالای ۱۲ - آبی");
    }
    void decodesTheCommonFormats()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        const QImage frame = BarcodePictures::frame(kind, text, {1280, 720}, 240);
        QCOMPARE(BarcodeDecoding::decode(frame, centre(frame.size(), 320)), QStringList{text});
        // The same frame as a camera may deliver it, in another pixel layout.
        QCOMPARE(BarcodeDecoding::decode(frame.convertToFormat(QImage::Format_RGBA8888), centre(frame.size(), 320)),
                 QStringList{text});
        QCOMPARE(BarcodeDecoding::decode(frame.convertToFormat(QImage::Format_RGB16), centre(frame.size(), 320)),
                 QStringList{text});
    }

    // Only the crop is read: a code beside the window is not found.
    void readsOnlyTheCrop()
    {
        const QImage frame =
            BarcodePictures::frame(Kind::Ean13, QStringLiteral("5901234123457"), {1280, 720}, 240, {420, 0});
        QVERIFY(BarcodeDecoding::decode(frame, centre(frame.size(), 320)).isEmpty());
        QCOMPARE(BarcodeDecoding::decode(frame, centre(frame.size(), 320).translated(420, 0)),
                 QStringList{QStringLiteral("5901234123457")});
        QVERIFY(BarcodeDecoding::decode(BarcodePictures::blank({1280, 720}), centre({1280, 720}, 320)).isEmpty());
    }

    // A frame larger than the source's size is scaled down first, the crop with it, and the
    // code is still read; nothing is ever decoded beyond the hard bound.
    void scalesLargeFramesDown()
    {
        const QImage big = BarcodePictures::frame(Kind::Qr, QStringLiteral("big"), {5120, 2880}, 960);
        const QRect crop = centre(big.size(), 1280);
        const BarcodeDecoding::Prepared p = BarcodeDecoding::prepare(big, crop, {1280, 720});
        QCOMPARE(p.frame.size(), QSize(1280, 720));
        QCOMPARE(p.crop, QRect(480, 200, 320, 320));
        QCOMPARE(BarcodeDecoding::decode(p.frame, p.crop), QStringList{QStringLiteral("big")});
        // A portrait frame of the same camera fits the size turned.
        QCOMPARE(BarcodeDecoding::prepare(QImage(1440, 2560, QImage::Format_RGB32), {}, {1280, 720}).frame.size(),
                 QSize(720, 1280));
        // No limit from the source: the hard bound.
        const QSize bounded =
            BarcodeDecoding::prepare(QImage(9000, 100, QImage::Format_Grayscale8), {}, {}).frame.size();
        QVERIFY(bounded.width() <= 4096);
        // A small frame is left as it is.
        QCOMPARE(BarcodeDecoding::prepare(QImage(640, 480, QImage::Format_RGB32), {}, {1280, 720}).frame.size(),
                 QSize(640, 480));
    }

    // The window on the screen maps to the frame's pixels under it, with the picture scaled to
    // cover the area.
    void mapsTheWindowToTheFrame_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("window");
        QTest::addColumn<QRect>("crop");
        QTest::newRow("wide frame, taller area")
            << QSize(1280, 720) << QSizeF(800, 600) << QRectF(280, 180, 240, 240) << QRect(496, 216, 288, 288);
        QTest::newRow("same shape") << QSize(1600, 1200) << QSizeF(800, 600) << QRectF(280, 180, 240, 240)
                                    << QRect(560, 360, 480, 480);
        // List mode: a flat camera area crops the frame top and bottom.
        QTest::newRow("flat area") << QSize(1280, 720) << QSizeF(800, 200) << QRectF(280, -20, 240, 240)
                                   << QRect(448, 168, 384, 384);
    }
    void mapsTheWindowToTheFrame()
    {
        QFETCH(QSize, frame);
        QFETCH(QSizeF, area);
        QFETCH(QRectF, window);
        QFETCH(QRect, crop);
        QCOMPARE(BarcodeScannerController::cropFor(frame, area, window), crop);
    }

    // 100 frames in 100 ms on a slow decoder: the first is decoded, then only the newest of
    // those that came meanwhile; the rest are dropped, not queued.
    void dropsFramesRatherThanQueueing()
    {
        std::atomic<int> calls{0};
        std::atomic<int> lastTag{-1};
        BarcodeDecoder decoder([&](const QImage &frame, const QRect &) {
            ++calls;
            QThread::msleep(150);
            lastTag = qRed(frame.pixel(0, 0));
            return QStringList{QStringLiteral("x")};
        });
        QSignalSpy reports(&decoder, &BarcodeDecoder::detected);
        QThread *reportThread = nullptr;
        connect(&decoder, &BarcodeDecoder::detected, this, [&] { reportThread = QThread::currentThread(); });
        for (int i = 0; i < 100; ++i) {
            QImage f(8, 8, QImage::Format_RGB32);
            f.fill(QColor(i, 0, 0));
            decoder.submit(f, {}, {});
            QTest::qWait(1);
        }
        QVERIFY(QTest::qWaitFor([&] { return !decoder.isBusy(); }, 5000));
        QTest::qWait(50);
        QVERIFY2(calls <= 3, qPrintable(QString::number(calls)));
        QCOMPARE(decoder.decodedCount(), int(calls));
        QCOMPARE(int(lastTag), 99);
        QCOMPARE(reports.size(), int(calls));
        QCOMPARE(reportThread, QThread::currentThread());
    }

    // A cleared decoder reports nothing of the frame it was decoding.
    void clearedDecoderStaysSilent()
    {
        BarcodeDecoder decoder([](const QImage &, const QRect &) {
            QThread::msleep(50);
            return QStringList{QStringLiteral("x")};
        });
        QSignalSpy reports(&decoder, &BarcodeDecoder::detected);
        decoder.submit(QImage(4, 4, QImage::Format_RGB32), {}, {});
        decoder.clear();
        QVERIFY(QTest::qWaitFor([&] { return !decoder.isBusy(); }, 2000));
        QTest::qWait(20);
        QCOMPARE(reports.size(), 0);
    }

    // Pictures of a folder play in name order (numbers by value), round and round; an empty
    // folder, a missing path and an unreadable picture fail with a reason; a picture larger
    // than the source's size comes scaled down.
    void picturesPlayAsACamera()
    {
        const QString dir = env.path(QStringLiteral("frames"));
        QDir().mkpath(dir);
        const QStringList names{QStringLiteral("b10.png"), QStringLiteral("b2.png"), QStringLiteral("a.png")};
        for (int i = 0; i < names.size(); ++i) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(QColor(10 * (i + 1), 0, 0));
            QVERIFY(img.save(dir + u'/' + names.at(i)));
        }
        QFile notes(dir + QStringLiteral("/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("no picture");
        notes.close();
        ImageFileVideoSource source(dir, 30);
        QList<int> reds;
        connect(&source, &VideoSourceService::frame, this, [&](const QImage &f) { reds << qRed(f.pixel(0, 0)); });
        source.start();
        QCOMPARE(source.state(), VideoSourceService::State::Running);
        QCOMPARE(source.files().size(), 3);
        QVERIFY(QTest::qWaitFor([&] { return reds.size() >= 4; }, 3000));
        QCOMPARE(reds.mid(0, 4), (QList<int>{30, 20, 10, 30})); // a, b2, b10, a again
        bool stopped = false;
        source.stop([&] { stopped = true; });
        QCOMPARE(source.state(), VideoSourceService::State::Stopped);
        QVERIFY(QTest::qWaitFor([&] { return stopped; }, 1000));
        const qsizetype seen = reds.size();
        QTest::qWait(120);
        QCOMPARE(reds.size(), seen);

        const QString empty = env.path(QStringLiteral("empty"));
        QDir().mkpath(empty);
        for (const QString &path : {empty, env.path(QStringLiteral("missing"))}) {
            ImageFileVideoSource s(path);
            s.start();
            QCOMPARE(s.state(), VideoSourceService::State::Failed);
            QVERIFY(!s.errorText().isEmpty());
        }
        const QString broken = env.path(QStringLiteral("broken.png"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("\x89PNG not really");
        b.close();
        ImageFileVideoSource bad(broken);
        bad.start();
        QVERIFY(QTest::qWaitFor([&] { return bad.state() == VideoSourceService::State::Failed; }, 2000));

        const QString huge = env.path(QStringLiteral("huge.png"));
        QImage big(4000, 3000, QImage::Format_RGB32);
        big.fill(Qt::white);
        QVERIFY(big.save(huge));
        ImageFileVideoSource large(huge);
        QSize got;
        connect(&large, &VideoSourceService::frame, this, [&](const QImage &f) { got = f.size(); });
        large.start();
        QVERIFY(QTest::qWaitFor([&] { return got.isValid(); }, 3000));
        QCOMPARE(got, QSize(1440, 1080));
    }

    // Look-ups on a small catalogue: the live product wins over a variant with the same code,
    // a removed product gives way to the variant, a variant's unit is its product's, empty
    // units read "عدد", the price follows the choice, and codes that are no barcode of any
    // item (empty, SQL, markup) find nothing.
    void looksCodesUp_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("buy");
        QTest::addColumn<QString>("found"); // "table id name unit price", or empty for none
        QTest::newRow("live product") << QStringLiteral("111") << false << QStringLiteral("product 501 شیر کیلو 12000");
        QTest::newRow("buy price") << QStringLiteral("111") << true << QStringLiteral("product 501 شیر کیلو 9000.5");
        QTest::newRow("product without unit or price")
            << QStringLiteral("222") << false << QStringLiteral("product 502 ماست عدد 0");
        QTest::newRow("removed product, live variant")
            << QStringLiteral("333") << false << QStringLiteral("sku 701 تیشرت قرمز کیلو 55000");
        QTest::newRow("variant of a product without unit")
            << QStringLiteral("444") << true << QStringLiteral("sku 702 ماست کم‌چرب عدد 800");
        QTest::newRow("product and variant: the product")
            << QStringLiteral("555") << false << QStringLiteral("product 504 دفتر عدد 3000");
        QTest::newRow("removed variant") << QStringLiteral("666") << false << QString();
        QTest::newRow("empty code") << QString() << false << QString();
        QTest::newRow("blank code") << QStringLiteral("  ") << false << QString();
        QTest::newRow("sql") << QStringLiteral("' OR 1=1 --") << false << QString();
        QTest::newRow("markup") << QStringLiteral("<bold>x") << false << QString();
    }
    void looksCodesUp()
    {
        QFETCH(QString, code);
        QFETCH(bool, buy);
        QFETCH(QString, found);
        TestAccount account(QStringLiteral("scanlookup"));
        const auto product = [](qint64 id, const QString &name, const QString &unit, const QString &bar,
                                const QString &sell, const QString &buyPrice, int removed) {
            DB::insert(QStringLiteral("product"),
                       {{"product_id", id},
                        {"name", name},
                        {"unit", unit},
                        {"bar_code", bar},
                        {"sell_price", sell},
                        {"buy_price", buyPrice},
                        {"remove", removed}},
                       false, false);
        };
        const auto sku = [](qint64 id, qint64 productId, const QString &name, const QString &bar, const QString &sell,
                            const QString &buyPrice, int removed) {
            DB::insert(QStringLiteral("sku"),
                       {{"sku_id", id},
                        {"product_id", productId},
                        {"name", name},
                        {"bar_code", bar},
                        {"sell_price", sell},
                        {"buy_price", buyPrice},
                        {"remove", removed}},
                       false, false);
        };
        product(501, QStringLiteral("شیر"), QStringLiteral("کیلو"), QStringLiteral("111"), QStringLiteral("12000"),
                QStringLiteral("9000.5"), 0);
        product(502, QStringLiteral("ماست"), QString(), QStringLiteral("222"), QString(), QString(), 0);
        product(503, QStringLiteral("تیشرت"), QStringLiteral("کیلو"), QStringLiteral("333"), QStringLiteral("1"),
                QStringLiteral("1"), 1);
        product(504, QStringLiteral("دفتر"), QString(), QStringLiteral("555"), QStringLiteral("3000"),
                QStringLiteral("2000"), 0);
        // Items stored without a barcode: an empty code must not find them.
        product(505, QStringLiteral("بی‌بارکد"), QString(), QString(), QStringLiteral("1"),
                QStringLiteral("1"), 0);
        sku(701, 501, QStringLiteral("تیشرت قرمز"), QStringLiteral("333"), QStringLiteral("55000"),
            QStringLiteral("40000"), 0);
        sku(702, 502, QStringLiteral("ماست کم‌چرب"), QStringLiteral("444"), QStringLiteral("900"),
            QStringLiteral("800"), 0);
        sku(703, 504, QStringLiteral("دفتر خط‌دار"), QStringLiteral("555"), QStringLiteral("1"),
            QStringLiteral("1"), 0);
        sku(704, 501, QStringLiteral("کهنه"), QStringLiteral("666"), QStringLiteral("1"), QStringLiteral("1"), 1);
        sku(705, 501, QStringLiteral("بی‌بارکد"), QString(), QStringLiteral("1"), QStringLiteral("1"), 0);

        const std::optional<ScanStruct> s = BarcodeLookup::find(code, buy);
        if (found.isEmpty()) {
            QVERIFY(!s);
            return;
        }
        QVERIFY(s);
        const QString got =
            QStringList{s->table, QString::number(s->id), s->name, s->unit, QString::number(s->price)}.join(u' ');
        QCOMPARE(got, found);
        QCOMPARE(s->code, code);
        QCOMPARE(s->count, 1.0);
    }

    // Codes are shown as written: no markup of theirs takes effect, and a very long one is cut.
    void showsCodesAsPlainText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("bold") << QStringLiteral("<bold>x<//bold>");
        QTest::newRow("red open") << QStringLiteral("<red>x");
        QTest::newRow("plain") << QStringLiteral("5901234123457");
    }
    void showsCodesAsPlainText()
    {
        QFETCH(QString, code);
        const QString row = QStringLiteral("<bold>") + ScanText::plain(code) + QStringLiteral("<//bold>");
        const QList<Markup::Struct> pieces = Markup::split_text(row);
        QString shown;
        for (const Markup::Struct &p : pieces) {
            QCOMPARE(p.tags, QStringList{QStringLiteral("<bold>")});
            shown += p.text;
        }
        QCOMPARE(shown.remove(QChar(0x2060)), code);

        const QString longCode(500, u'7');
        const QString cut = ScanText::plain(longCode);
        QCOMPARE(cut.size(), ScanText::kMaxShown + 1);
        QVERIFY(cut.endsWith(u'…'));
    }
};

QTEST_GUILESS_MAIN(TestBarcodeScanner)
#include "tst_barcode_scanner.moc"
