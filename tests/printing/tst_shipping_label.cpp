// The shipping label sheet over the fixture documents: its text read back with pdftotext, its
// barcodes read back with zxing-cpp from the pages drawn on white, the page formats and the
// flow of many labels over pages.
#include "InvoiceFixture.h"
#include "TestAccount.h"

#include "core/MyPreferences.h"
#include "db/DB.h"
#include "printing/PdfPages.h"
#include "printing/ShippingLableState.h"
#include "records/Buy_Sell.h"

// Texts of results as UTF-8, as the reader will give them from its next release on.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace {

QString outputDir()
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/printing/");
    QDir().mkpath(dir);
    return dir;
}

// The text of the PDF: presentation forms to letters, direction marks dropped.
QString pdfText(const QByteArray &pdf, const QString &name, int page = 0)
{
    const QString path = outputDir() + name + QStringLiteral(".pdf");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
    f.close();
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    p.waitForFinished(30000);
    QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return t.remove(marks);
}

// The Code 128 texts of one page, top to bottom: read from strips down the page, one barcode
// at a time (this reader's many-at-once read trips over several linear codes on one page).
QStringList barcodes(const PdfPages &pages, int page)
{
    constexpr int dpi = 200;
    const QImage img = pages.render(page, dpi).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const int strip = 40 * dpi / 72, step = 20 * dpi / 72;
    QStringList out;
    QString last;
    for (int y = 0; y + strip <= img.height(); y += step) {
        const QImage band = img.copy(0, y, img.width(), strip);
        const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(band.constBits(), band.width(), band.height(),
                                                                    ZXing::ImageFormat::Lum, int(band.bytesPerLine())),
                                                   hints);
        const QString text = r.isValid() ? QString::fromStdString(r.text()) : QString();
        if (!text.isEmpty() && text != last)
            out << text;
        last = text;
    }
    return out;
}

} // namespace

class TestShippingLabel : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    InvoiceFixture f;

    ShippingLableState sheet(QList<qint64> ids, const QString &size = QStringLiteral("A5"), int orientation = 2,
                             double margin = 8)
    {
        ShippingLableState s(std::move(ids));
        s.load();
        s.paperSize = size;
        s.orientation = orientation;
        s.margin = margin;
        return s;
    }

private slots:
    void initTestCase()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("shipping_label"));
        f = InvoiceFixture::write();
    }
    void cleanupTestCase() { acc.reset(); }

    // Nothing stored: A5 portrait, margin 8; the stored choices are read back.
    void storedChoices()
    {
        ShippingLableState first;
        first.initState();
        QCOMPARE(first.paperSize, QStringLiteral("A5"));
        QCOMPARE(first.orientation, 2);
        QCOMPARE(first.margin, 8.0);
        QVERIFY(first.fontFamily.has_value());
        first.setPaperSize(QStringLiteral("A6"));
        first.setOrientation(1);
        first.setMargin(13);
        ShippingLableState again;
        again.initState();
        QCOMPARE(again.paperSize, QStringLiteral("A6"));
        QCOMPARE(again.orientation, 1);
        QCOMPARE(again.margin, 13.0);
        PrefStore &p = MyPreferences::getPrefrences();
        for (const QString &k : {ShippingLableState::paperSizePrefKey(), ShippingLableState::orientationPrefKey(),
                                 ShippingLableState::marginPrefKey()})
            p.remove(k);
    }

    void pageFormat_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("A4 portrait") << "A4" << 2 << QSizeF(595.28, 841.89);
        QTest::newRow("A5 landscape") << "A5" << 1 << QSizeF(595.28, 419.53);
        QTest::newRow("A6 portrait") << "A6" << 2 << QSizeF(297.64, 419.53);
        QTest::newRow("unknown size") << "B5" << 2 << QSizeF(841.89, 595.28);
    }
    void pageFormat()
    {
        QFETCH(QString, size);
        QFETCH(int, orientation);
        QFETCH(QSizeF, points);
        QCOMPARE(sheet({}, size, orientation).getPageFromat(), points);
    }

    // A sale goes from the shop to the customer, a purchase from the supplier to the shop; the
    // phones print without their blanks and each label carries the barcode of its id.
    void partiesByKind_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::newRow("sale") << false;
        QTest::newRow("purchase") << true;
    }
    void partiesByKind()
    {
        QFETCH(bool, purchase);
        const qint64 id = purchase ? f.purchase : f.sale;
        ShippingLableState s = sheet({id});
        const auto pdf = s.getLargeInvoice();
        QVERIFY(pdf);
        const QString t = pdfText(*pdf, purchase ? QStringLiteral("label_purchase") : QStringLiteral("label_sale"));
        const QString shop = QStringLiteral("فروشگاه نمونه");
        const QString other = purchase ? QStringLiteral("پخش البرز") : QStringLiteral("علی رضایی");
        const QString sender = purchase ? other : shop, receiver = purchase ? shop : other;
        const qsizetype to = t.indexOf(QStringLiteral("گیرنده"));
        QVERIFY2(to > 0, qPrintable(t));
        QVERIFY(t.indexOf(sender) >= 0 && t.indexOf(sender) < to);
        QVERIFY(t.indexOf(receiver) > to);
        QVERIFY(t.contains(QStringLiteral("02112345678")));
        QVERIFY(t.contains(purchase ? QStringLiteral("02633334444") : QStringLiteral("09121234567")));
        QVERIFY(!t.contains(QStringLiteral("021 1234")));
        QVERIFY(t.contains(purchase ? QStringLiteral("1234567890") : QStringLiteral("8134567890")));
        QVERIFY(t.contains(QStringLiteral("فرستنده")));
        PdfPages pages;
        QVERIFY(pages.load(*pdf));
        QCOMPARE(barcodes(pages, 0), QStringList{QString::number(id)});
    }

    // An id without an invoice: the shop sends, nobody receives, the barcode is the id's; a
    // removed invoice still prints its parties.
    void unknownAndRemovedInvoices()
    {
        const qint64 removed = InvoiceFixture::writeLargeSale(1, false);
        Buy_Sell::remove(removed);
        const qint64 unknown = 987654321;
        ShippingLableState s = sheet({unknown, removed});
        const auto pdf = s.getLargeInvoice();
        QVERIFY(pdf);
        PdfPages pages;
        QVERIFY(pages.load(*pdf));
        QStringList codes;
        for (int i = 0; i < pages.pageCount(); ++i)
            codes << barcodes(pages, i);
        QCOMPARE(codes, (QStringList{QString::number(unknown), QString::number(removed)}));
        s.getSellerBuyerInformations(unknown);
        QCOMPARE(s.seller_name, QStringLiteral("فروشگاه نمونه"));
        QCOMPARE(s.buyer_name + s.buyer_phone + s.buyer_address + s.buyer_code_post, QString());
        s.getSellerBuyerInformations(removed);
        QVERIFY(!s.buyer_name.isEmpty());
        QCOMPARE(s.seller_name, QStringLiteral("فروشگاه نمونه"));
    }

    // Ten labels on A4 portrait: in the order of the ids, over pages, none split between two.
    void tenLabelsInOrder()
    {
        QList<qint64> ids;
        for (int i = 0; i < 10; ++i)
            ids << 5000 + i * 7;
        ShippingLableState s = sheet(ids, QStringLiteral("A4"), 2, 8);
        const auto pdf = s.getLargeInvoice();
        QVERIFY(pdf);
        PdfPages pages;
        QVERIFY(pages.load(*pdf));
        QVERIFY(pages.pageCount() > 1);
        QStringList codes;
        for (int i = 0; i < pages.pageCount(); ++i) {
            const QStringList onPage = barcodes(pages, i);
            const QString t = pdfText(*pdf, QStringLiteral("label_ten"), i + 1);
            // Every label that starts on the page ends on it: one receiver line per barcode.
            QCOMPARE(t.count(QStringLiteral("گیرنده")), onPage.size());
            QCOMPARE(t.count(QStringLiteral("شماره تماس")), 2 * onPage.size());
            codes << onPage;
        }
        QStringList expected;
        for (qint64 id : ids)
            expected << QString::number(id);
        QCOMPARE(codes, expected);
    }

    // A label taller than the page's content goes alone on its page, cut at the margin, and
    // the next label starts a page of its own.
    void tooTallLabel()
    {
        const qint64 longAddress = DB::insert(QStringLiteral("person"),
                                              {{"name", QStringLiteral("مشتری با نشانی بلند")},
                                               {"address", QStringLiteral("خیابان بلند، کوچه دراز ").repeated(60)}},
                                              false);
        const qint64 sale = DB::insert(QStringLiteral("buy_sell"),
                                       {{"buyer_id", longAddress},
                                        {"seller_id", qint64(-1)},
                                        {"date_time", QStringLiteral("1405/09/24 - 10:30:00")}},
                                       false);
        ShippingLableState s = sheet({sale, f.sale}, QStringLiteral("A6"), 2, 40);
        QString error;
        const auto pdf = s.getLargeInvoice(&error);
        QVERIFY2(pdf, qPrintable(error));
        PdfPages pages;
        QVERIFY(pages.load(*pdf));
        QCOMPARE(pages.pageCount(), 2);
        QCOMPARE(barcodes(pages, 1), QStringList{QString::number(f.sale)});
    }
};

QTEST_MAIN(TestShippingLabel)
#include "tst_shipping_label.moc"
