/*
 * Draws QR codes with QrImage, decodes them with ZXing and compares the text read with the text
 * given, so a drawing is judged by whether a reader understands it. The code is first painted onto
 * a larger white greyscale image, which gives the decoder a border and one byte per pixel.
 * ZX_USE_UTF8 has to be defined before the ZXing header, where it makes text() return UTF-8.
 */
#define ZX_USE_UTF8
#include "core/QrImage.h"

#include <ZXing/ReadBarcode.h>

#include <QPainter>
#include <QtTest>

// A QR code reads back as its text once a quiet zone is put around it, as the dialogs do.
class TestQrImage : public QObject
{
    Q_OBJECT

private slots:
    void readsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("link") << "https://127.0.0.1:8443/t/demo/42";
        QTest::newRow("persian") << "صورت حساب مریم";
        QTest::newRow("long") << QString(300, QLatin1Char('x'));
    }
    void readsBack()
    {
        QFETCH(QString, text);
        const QImage qr = QrImage::make(text, 104);
        QVERIFY(!qr.isNull());
        QCOMPARE(qr.width(), qr.height());
        // With 40 pixels more each way and the code drawn at (20, 20), a white border of 20 pixels
        // is left on every side.
        QImage framed(qr.width() + 40, qr.height() + 40, QImage::Format_Grayscale8);
        framed.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&framed);
            p.drawImage(20, 20, qr);
        }
        // QImage pads its lines to a multiple of four bytes, so the decoder needs the real line
        // length: an image 145 pixels wide has lines of 148 bytes.
        const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(
            framed.constBits(), framed.width(), framed.height(), ZXing::ImageFormat::Lum, int(framed.bytesPerLine())));
        QVERIFY(r.isValid());
        QCOMPARE(QString::fromStdString(r.text()), text);
    }
    // The shared-link form: round modules and eyes, a logo over the middle, level H.
    void roundedReadsBackAtLevelH()
    {
        const QString text = QStringLiteral("https://127.0.0.1:8443/c/demo/4242");
        QImage logo(64, 64, QImage::Format_RGB32);
        logo.fill(QColor(0x20, 0x60, 0xc0));
        // The logo hides modules in the middle, so reading the text back depends on error
        // correction.
        const QImage qr = QrImage::makeRounded(text, 180, logo, 24);
        QCOMPARE(qr.size(), QSize(180, 180));
        QImage framed(220, 220, QImage::Format_Grayscale8);
        framed.fill(Qt::white);
        {
            QPainter p(&framed);
            p.drawImage(20, 20, qr);
        }
        const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(
            framed.constBits(), framed.width(), framed.height(), ZXing::ImageFormat::Lum, int(framed.bytesPerLine())));
        QVERIFY(r.isValid());
        QCOMPARE(QString::fromStdString(r.text()), text);
        QCOMPARE(QString::fromStdString(r.ecLevel()), QStringLiteral("H"));
        QVERIFY(QrImage::makeRounded(QString(), 180).isNull());
    }
    // Text that is empty or does not fit gives a null image, so callers have to test isNull()
    // before drawing.
    void nothingToDraw()
    {
        QVERIFY(QrImage::make(QString(), 100).isNull());
        QVERIFY(QrImage::make(QString(5000, QLatin1Char('x')), 100).isNull()); // beyond a QR code
    }
};

QTEST_GUILESS_MAIN(TestQrImage)
#include "tst_qr_image.moc"
