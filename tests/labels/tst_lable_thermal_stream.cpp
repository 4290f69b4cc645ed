// The label ticket without a printer: its bytes walked one command at a time, the roll classes,
// the page pictures of a document, the order of the printer list, and the network transport
// that keeps its printer between tickets and says why a step failed.
#include "StandInPrinter.h"

#include "core/platform/EscPos.h"
#include "labels/LableThermalPrinter.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QByteArray emptyLine = QByteArray::fromHex("1b61301b4d001d21001c2e1b45001b56001d42001b2d000a");

// One raster image as read back from the bytes.
struct ReadImage
{
    int widthBytes = 0;
    QList<int> bands;
    QList<QByteArray> rows;
};

// Walks a label ticket strictly: for each image ESC a 1, its GS v 0 bands and one line feed,
// then the empty text line; one cut at the very end. False, with what broke, otherwise.
bool readTicket(const QByteArray &b, QList<ReadImage> *images, QString *broke)
{
    qsizetype i = 0;
    const auto fail = [&](const QString &why) {
        *broke = why + QStringLiteral(" at byte ") + QString::number(i);
        return false;
    };
    while (i < b.size()) {
        if (b.mid(i) == QByteArray::fromHex("1d5630"))
            return true;
        if (b.mid(i, 3) != QByteArray::fromHex("1b6131"))
            return fail(QStringLiteral("no ESC a 1"));
        i += 3;
        ReadImage image;
        while (b.mid(i, 4) == QByteArray::fromHex("1d763000")) {
            const int wb = uchar(b[i + 4]) | (uchar(b[i + 5]) << 8);
            const int lines = uchar(b[i + 6]) | (uchar(b[i + 7]) << 8);
            i += 8;
            if (image.widthBytes && wb != image.widthBytes)
                return fail(QStringLiteral("bands of two widths"));
            image.widthBytes = wb;
            image.bands << lines;
            for (int y = 0; y < lines; ++y, i += wb)
                image.rows << b.mid(i, wb);
        }
        if (image.bands.isEmpty() || i >= b.size() || b[i] != '\n')
            return fail(QStringLiteral("no line feed after the bands"));
        ++i;
        if (b.mid(i, emptyLine.size()) != emptyLine)
            return fail(QStringLiteral("no empty text line"));
        i += emptyLine.size();
        images->append(image);
    }
    return fail(QStringLiteral("no cut at the end"));
}

QImage filled(int w, int h, QColor c, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    img.fill(c);
    return img;
}

// A document of `count` pages, 72 x 60 mm, each with a black bar as wide as its number.
QByteArray document(int count)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(72, 60), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    for (int i = 0; i < count; ++i) {
        if (i)
            writer.newPage();
        p.fillRect(QRectF(10, 10, 20 * (i + 1), 30), Qt::black);
    }
    p.end();
    return bytes;
}

} // namespace

class tst_LableThermalStream : public QObject
{
    Q_OBJECT

private slots:
    // One picture through the image command: its size on the printer, its bands and its dots.
    void imageCommand_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("dots");
        QTest::addColumn<int>("widthBytes");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("bands");
        QTest::addColumn<QByteArray>("firstRow"); // empty: not checked

        QTest::newRow("400 wide at 384 dots: scaled to 384")
            << filled(400, 101, Qt::black) << 384 << 48 << 97 << QList<int>{97} << QByteArray(48, char(0xff));
        QByteArray narrow(38, char(0xff));
        narrow[37] = char(0xf0); // 300 dots: the last 4 bits of each row stay undotted
        QTest::newRow("300 wide at 512 dots: as it is")
            << filled(300, 40, Qt::black) << 512 << 38 << 40 << QList<int>{40} << narrow;
        QImage greys = filled(16, 2, QColor(128, 128, 128));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                greys.setPixelColor(x, y, QColor(127, 127, 127));
        QTest::newRow("grey 127 dotted, 128 not")
            << greys << 576 << 2 << 2 << QList<int>{2} << QByteArray::fromHex("ff00");
        QTest::newRow("transparent page: white") << filled(64, 8, Qt::transparent, QImage::Format_ARGB32) << 576 << 8
                                                 << 8 << QList<int>{8} << QByteArray(8, '\0');
        QTest::newRow("a 60 mm label of 480 lines: two bands")
            << filled(575, 480, Qt::white) << 576 << 72 << 480 << QList<int>{256, 224} << QByteArray(72, '\0');
        QImage leftDot = filled(9, 1, Qt::white);
        leftDot.setPixelColor(0, 0, Qt::black);
        leftDot.setPixelColor(8, 0, Qt::black);
        QTest::newRow("leftmost dot in the top bit")
            << leftDot << 576 << 2 << 1 << QList<int>{1} << QByteArray::fromHex("8080");
    }
    void imageCommand()
    {
        QFETCH(QImage, picture);
        QFETCH(int, dots);
        QFETCH(int, widthBytes);
        QFETCH(int, height);
        QFETCH(QList<int>, bands);
        QFETCH(QByteArray, firstRow);
        const QByteArray bytes = LableThermalPrinter::labelStream({picture}, dots);
        QList<ReadImage> images;
        QString broke;
        QVERIFY2(readTicket(bytes, &images, &broke), qPrintable(broke));
        QCOMPARE(images.size(), 1);
        QCOMPARE(images[0].widthBytes, widthBytes);
        QCOMPARE(images[0].rows.size(), height);
        QCOMPARE(images[0].bands, bands);
        if (!firstRow.isEmpty())
            for (const QByteArray &row : std::as_const(images[0].rows))
                QCOMPARE(row.toHex(), firstRow.toHex());
        // The stand-in printer reads the same ticket with nothing left over.
        const DecodedTicket t = DecodedTicket::decode(bytes);
        QCOMPARE(t.resets, 0);
        QVERIFY(t.unknown.isEmpty());
        QCOMPARE(t.centred, 1);
        QCOMPARE(t.styleCommands, 1 + 8);
        QCOMPARE(t.images.size(), 1);
        QCOMPARE(t.lineFeedsAfterBands, 1);
        QVERIFY(t.complete);
    }

    // Three pages: three images each with its empty text line, one cut at the very end, and no
    // initialisation anywhere; the invoice's tickets still start with it.
    void threePages()
    {
        const QList<QImage> pages{filled(200, 30, Qt::black), filled(576, 300, Qt::white), filled(100, 10, Qt::gray)};
        const QByteArray bytes = LableThermalPrinter::labelStream(pages, 576);
        QList<ReadImage> images;
        QString broke;
        QVERIFY2(readTicket(bytes, &images, &broke), qPrintable(broke));
        QCOMPARE(images.size(), 3);
        QCOMPARE(images[1].bands, (QList<int>{256, 44}));
        QVERIFY(!bytes.contains(QByteArray::fromHex("1b40")));
        QCOMPARE(bytes.count(QByteArray::fromHex("1d5630")), 1);
        QVERIFY(bytes.endsWith(QByteArray::fromHex("1d5630")));
        QCOMPARE(bytes.count(emptyLine), 3);
        EscPos::Ticket invoice;
        QVERIFY(invoice.bytes().startsWith(QByteArray::fromHex("1b40")));
    }

    void rollClass_data()
    {
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<int>("dots");
        QTest::newRow("40") << 40.0 << 384;
        QTest::newRow("50") << 50.0 << 384;
        QTest::newRow("50.5") << 50.5 << 512;
        QTest::newRow("74") << 74.0 << 512;
        QTest::newRow("74.1") << 74.1 << 576;
        QTest::newRow("0") << 0.0 << 576;
        QTest::newRow("-3") << -3.0 << 576;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 576;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 576;
    }
    void rollClass()
    {
        QFETCH(double, widthMm);
        QTEST(LableThermalPrinter::rollDots(widthMm), "dots");
    }

    // The pages of a document: white-backed RGB at 203 dpi in order; the stream built page by
    // page is the stream of those pictures.
    void pagesOfADocument()
    {
        const QByteArray pdf = document(3);
        const QList<QImage> pages = LableThermalPrinter::_rasterToImages(pdf);
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pages[i].format(), QImage::Format_RGB888);
            QCOMPARE(pages[i].width(), int(std::lround(72 / 25.4 * 203)));
            QCOMPARE(pages[i].pixelColor(pages[i].width() - 5, pages[i].height() - 5), QColor(Qt::white));
            // The bar grows with the page's number: page order kept.
            QCOMPARE(pages[i].pixelColor(int((10 + 20 * (i + 1) - 3) * 203 / 72.0), 60), QColor(Qt::black));
        }
        LableThermalPrinter::PageStream stream;
        QVERIFY(stream.load(pdf));
        QCOMPARE(stream.pageCount(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(stream.add(i, 512));
        QCOMPARE(stream.added(), 3);
        QCOMPARE(stream.finish(), LableThermalPrinter::labelStream(pages, 512));

        // No labels: no page and no failure; bytes that are no PDF: a failure with its reason.
        QVERIFY(LableThermalPrinter::_rasterToImages(QByteArray()).isEmpty());
        LableThermalPrinter::PageStream empty;
        QVERIFY(empty.load(QByteArray()));
        QCOMPARE(empty.pageCount(), 0);
        QString error;
        QVERIFY(!empty.load("not a pdf", &error));
        QVERIFY(!error.isEmpty());
    }

    void rememberedFirst_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QStringList>("ordered");
        const QStringList scanned{"A", "P", "B", "P", ""};
        QTest::newRow("two of the name first") << scanned << "P" << QStringList{"P", "P", "A", "B", ""};
        QTest::newRow("nothing remembered") << scanned << "" << scanned;
        QTest::newRow("not found") << scanned << "Z" << scanned;
        QTest::newRow("exact name only") << QStringList{"p", "P ", "P"} << "P" << QStringList{"P", "p", "P "};
    }
    void rememberedFirst()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, remembered);
        QList<EscPos::Device> devices;
        for (const QString &n : names)
            devices.append({EscPos::Kind::Network, n, {}, 0});
        QStringList got;
        for (const EscPos::Device &d : LableThermalPrinter::rememberedFirst(devices, remembered))
            got << d.name;
        QTEST(got, "ordered");
    }

    void deviceTexts()
    {
        QCOMPARE(LableThermalPrinter::deviceTitle({EscPos::Kind::Usb, QString(), {}, 0}),
                 QStringLiteral("پرینتر ناشناس"));
        QCOMPARE(LableThermalPrinter::deviceTitle({EscPos::Kind::Usb, QStringLiteral("lp0"), {}, 0}),
                 QStringLiteral("lp0"));
        QCOMPARE(LableThermalPrinter::kindText(EscPos::Kind::Usb), QStringLiteral("USB"));
        QCOMPARE(LableThermalPrinter::kindText(EscPos::Kind::Bluetooth), QStringLiteral("بلوتوث"));
        QCOMPARE(LableThermalPrinter::kindText(EscPos::Kind::BluetoothLe), QStringLiteral("بلوتوث (BLE)"));
        QCOMPARE(LableThermalPrinter::kindText(EscPos::Kind::Network), QStringLiteral("شبکه"));
        QCOMPARE(LableThermalPrinter::kindText(EscPos::Kind::Other), QString());
    }

    // The network printer stays chosen between tickets (each on a connection of its own); a
    // printer gone away is a connection error, a printer dropping mid-ticket a printer error.
    void networkKeepsItsPrinter()
    {
        StandInPrinter printer;
        QVERIFY(printer.listen());
        EscPos::NetworkTransport net;
        const EscPos::Device device{EscPos::Kind::Network, QStringLiteral("p"), QStringLiteral("127.0.0.1"),
                                    printer.port()};
        struct Answer
        {
            int count = 0;
            bool ok = false;
            EscPos::Error error;
        };
        Answer a;
        const auto answer = [&a](bool ok, const EscPos::Error &e) {
            ++a.count;
            a.ok = ok;
            a.error = e;
        };
        const auto wait = [&a](int count) { return QTest::qWaitFor([&] { return a.count == count; }, 5000); };
        QVERIFY(!net.isConnected());
        net.connectTo(device, answer);
        QVERIFY(wait(1) && a.ok);
        QVERIFY(net.isConnected());
        const QByteArray ticket = LableThermalPrinter::labelStream({filled(100, 20, Qt::black)}, 384);
        for (int n = 2; n <= 3; ++n) {
            net.send(ticket, answer);
            QVERIFY(wait(n));
            QVERIFY2(a.ok, qPrintable(a.error.text));
            QVERIFY(net.isConnected());
        }
        QVERIFY(QTest::qWaitFor([&] { return printer.tickets().size() == 2; }, 5000));
        QVERIFY(printer.tickets()[1].complete && printer.tickets()[1].unknown.isEmpty());

        // More than the loopback's buffers take, so that the drop is seen before the last byte.
        printer.setDropAfter(10);
        const QByteArray big = LableThermalPrinter::labelStream(QList<QImage>(80, filled(576, 2000, Qt::black)), 576);
        net.send(big, answer);
        QVERIFY(wait(4));
        QVERIFY(!a.ok);
        QCOMPARE(int(a.error.kind), int(EscPos::ErrorKind::Other));

        printer.close();
        net.send(ticket, answer);
        QVERIFY(wait(5));
        QVERIFY(!a.ok);
        QCOMPARE(int(a.error.kind), int(EscPos::ErrorKind::Connection));
        QVERIFY(!a.error.text.isEmpty());
        QVERIFY(!net.isConnected());
        net.connectTo(device, answer);
        QVERIFY(wait(6) && !a.ok);
        QCOMPARE(int(a.error.kind), int(EscPos::ErrorKind::Connection));
    }

    // A Bluetooth adapter that refuses the program answers with a permission error of either
    // kind; the invoice's callers still read the text alone.
    void bluetoothRefusal()
    {
        EscPos::BluetoothTransport::setRefusal(QStringLiteral("refused"));
        EscPos::BluetoothTransport classic;
        EscPos::BleTransport le(classic.discovery());
        QList<EscPos::Error> errors;
        classic.scan(100, [&](bool ok, const QList<EscPos::Device> &, const EscPos::Error &e) {
            QVERIFY(!ok);
            errors << e;
        });
        le.connectTo({EscPos::Kind::BluetoothLe, QStringLiteral("x"), QStringLiteral("00:11:22:33:44:55"), 0},
                     [&](bool ok, const QString &text) {
                         QVERIFY(!ok);
                         errors << EscPos::Error(EscPos::ErrorKind::Permission, text);
                     });
        QVERIFY(QTest::qWaitFor([&] { return errors.size() == 2; }, 3000));
        EscPos::BluetoothTransport::setRefusal(QString());
        QCOMPARE(int(errors[0].kind), int(EscPos::ErrorKind::Permission));
        QCOMPARE(errors[0].text, QStringLiteral("refused"));
        QCOMPARE(errors[1].text, QStringLiteral("refused"));
    }
};

QTEST_MAIN(tst_LableThermalStream)
#include "tst_lable_thermal_stream.moc"
