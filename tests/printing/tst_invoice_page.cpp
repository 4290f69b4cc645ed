/*
 * Prints invoices from a test database to PDF and checks the result from outside with Poppler's
 * command-line tools: page count and size, extracted text, rendered pixels and embedded pictures.
 * A typical test opens its own account, writes fixture rows and settings, points an MState at one
 * document and runs load(); after that it may override paper, theme or amounts, and then it calls
 * print(). print() hands the bytes to keep(), whose Printed result gives the text back normalized,
 * so expected texts that hold a lam-alef have to go through plain() first. Some tests make no PDF
 * and check font, size, colour or header layout on the MState itself.
 */
#include "InvoiceFixture.h"
#include "TestAccount.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "pdf/PdfBlocks.h"
#include "printing/MState.h"
#include "product/Product.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Adds one row to the setting table. Call it once the test account is open and before load(), so
// that the state being loaded finds the value.
void set(const char *key, const QString &value)
{
    DB::insert(QStringLiteral("setting"), {{"setting_key", QString::fromLatin1(key)}, {"setting_value", value}}, false);
}

// The path ends in a slash because callers append the file name directly. mkpath() also succeeds
// when the folder exists, so calling this again is harmless.
QString outputDir()
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/printing/");
    QDir().mkpath(dir);
    return dir;
}

// Blocks until the program ends or 30 seconds pass and returns what it wrote to standard output.
// Exit code and error output are not reported: a tool that is not installed or that rejects the
// file shows up as an empty string, which becomes empty text or 0 pages in the callers.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text as the PDF gives it back, comparable with our own: presentation forms to letters,
// direction marks dropped. A lam-alef ligature has no text of its own in the PDF, so
// expected texts drop "لا" as well (plain()).
QString normalized(QString t)
{
    // Compatibility composition turns the joined letter shapes a PDF may hold into plain letters,
    // for example U+FE8D into U+0627. Persian digits have no such mapping and stay as they are, so
    // tests can still tell them from Latin ones.
    t = t.normalized(QString::NormalizationForm_KC);
    // Covers the left-to-right and right-to-left marks, the embedding and override controls and
    // the isolates. They are invisible, but a single one inside a phrase would make contains()
    // fail.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    t.remove(marks);
    return t;
}

// For expected texts only; printed text has already been through normalized(). The pair is removed
// before normalizing, so "کالا" becomes "کا", which is what the PDF text gives for it.
QString plain(QString t) { return normalized(t.remove(QStringLiteral("لا"))); }

// One printed document on disk and what pdfinfo says of it, with the size in points. The default
// value, with an empty path and 0 pages, stands for a print that gave no document, so a check of
// the page count catches it.
struct Printed
{
    QString path;
    int pages = 0;
    QSizeF size;
    // Page 0 means the whole document; real pages count from 1. Each call runs pdftotext again, so
    // keep the result when several checks need the same text.
    QString text(int page = 0, bool layout = true) const
    {
        QStringList args;
        // -layout keeps the columns of the page apart with runs of spaces, which headerCells()
        // relies on. Without it the text comes in reading order, better suited to figures that
        // wrap inside a cell.
        if (layout)
            args << QStringLiteral("-layout");
        // First and last page are the same number, which limits the output to that one page.
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        return normalized(run(QStringLiteral("pdftotext"), args << path << QStringLiteral("-")));
    }
};

// Keeps the document as PDF and its first page as PNG under build/test-output/printing/.
Printed keep(const QString &name, const QByteArray &bytes)
{
    QString file = name;
    // Data tags hold spaces, commas and other signs. Each run of them becomes one underscore:
    // "totals_sale, buyer in credit" is stored as "totals_sale_buyer_in_credit". Names that differ
    // only in such signs would overwrite each other's files.
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    Printed p;
    p.path = outputDir() + file + QStringLiteral(".pdf");
    QFile f(p.path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // Closing flushes the buffered bytes; the tools started below read the file from disk and have
    // to find it complete.
    f.close();
    // -singlefile leaves out the page number suffix, so the PNG gets the same base name as the
    // PDF. No check reads this picture; it is there to be looked at.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), p.path, outputDir() + file});
    const QString info = run(QStringLiteral("pdfinfo"), {p.path});
    // Without a match captured(1) is empty and toInt() gives 0, the same page count as for no
    // document.
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    p.pages = pages.captured(1).toInt();
    // A line such as "Page size: 595 x 842 pts" gives 595 by 842. With no match both sides become
    // 0 and fail a size check.
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    p.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return p;
}

// The cells of the lines table's header row, from the right.
QStringList headerCells(const QString &layoutText)
{
    // Takes the first line that qualifies. In a text of several pages that is the header row of
    // the earliest page that has one.
    for (const QString &line : layoutText.split(u'\n')) {
        // Both headings must stand on the same line, so a product line or a total that happens to
        // hold one of them is not taken for the header row.
        if (!line.contains(plain(QStringLiteral("نام کالا یا خدمات"))) || !line.contains(QStringLiteral("ردیف")))
            continue;
        QStringList cells;
        // Only gaps of two or more spaces separate cells. Headings such as the product name column
        // contain single spaces and have to stay in one piece.
        for (QString c : line.split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts)) {
            c = c.trimmed();
            // Anything that follows the row sum heading in its cell is cut off, so the expected
            // lists need only the bare heading.
            if (c.startsWith(QStringLiteral("جمع ردیف")))
                c = QStringLiteral("جمع ردیف");
            // The extracted line runs from the left edge of the page, while the table is read from
            // the right. Prepending reverses the order, so the row number column comes first in
            // the result.
            cells.prepend(c);
        }
        return cells;
    }
    // An empty list means no header row was found; flowOverPages() uses that to detect a page
    // without one.
    return {};
}

// initState() reports completion through a callback. qWaitFor() keeps the event loop running
// meanwhile, so queued work can finish, and returns false if the callback has not come within 10
// seconds.
bool load(MState &s)
{
    bool done = false;
    s.initState([&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 10000);
}

// Looks for both the Persian digits (U+06F0 to U+06F9) and the Arabic ones (U+0660 to U+0669).
// They look alike for most values but are different characters, so testing one range would miss
// the other.
bool hasPersianDigit(const QString &t)
{
    static const QRegularExpression digits(QStringLiteral("[\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}]"));
    return t.contains(digits);
}

} // namespace

// The printing tests. Apart from the output folder they are meant to be independent: a test that
// stores data opens an account under a fresh name from nextUser(), once for each data row.
class TestInvoicePage : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts the names handed out by nextUser(). It is raised before use, so the first account is
    // "page_1", and it runs on across test functions, so no name comes twice in one run.
    int serial = 0;
    QString nextUser() { return QStringLiteral("page_%1").arg(++serial); }

    // Turns the loaded state into a kept PDF. When no document is made it logs the error and
    // returns the default Printed, leaving it to the caller's checks to fail on 0 pages or missing
    // text.
    Printed print(MState &s, const QString &name)
    {
        QString error;
        const auto bytes = s.getLargeInvoice(&error);
        if (!bytes) {
            qWarning() << "no document:" << error;
            return {};
        }
        return keep(name, *bytes);
    }

private slots:
    // Qt Test runs this after each test function and each data row, also when a check failed
    // halfway. The asset reader is static, so one installed by fontOptions() or unloadableFont()
    // would otherwise serve the next test, and the latter's holds a reference to a local counter.
    void cleanup() { MState::setAssetReader({}); }

    void papers_data();
    void papers();
    void columns_data();
    void columns();
    void totals_data();
    void totals();
    void flowOverPages();
    void latinDigitsOnly();
    void longFooterOnSmallPage();
    void watermark();
    void contrast_data();
    void contrast();
    void diagonalHeaderWithoutLogo();
    void fontOptions_data();
    void fontOptions();
    void legacyPictureSize();
    void unloadableFont();
    void templates_data();
    void templates();
    void rowPictures();
    void longAmounts_data();
    void longAmounts();
};

// Sizes are millimetres times 72 / 25.4: the custom 80 x 200 mm becomes 226.77 x 566.93 points.
// Orientation 1 swaps the two sides. The expected stamp size depends on the paper and not on its
// orientation, so both A4 rows have 72.03.
void TestInvoicePage::papers_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("stamp");
    QTest::newRow("A4 portrait") << "A4" << 0 << QSizeF(595.28, 841.89) << 72.03;
    QTest::newRow("A4 landscape") << "A4" << 1 << QSizeF(841.89, 595.28) << 72.03;
    QTest::newRow("A5 portrait") << "A5" << 0 << QSizeF(419.53, 595.28) << 50.76;
    QTest::newRow("A5 landscape") << "A5" << 1 << QSizeF(595.28, 419.53) << 50.76;
    QTest::newRow("A6 portrait") << "A6" << 0 << QSizeF(297.64, 419.53) << 36.01;
    QTest::newRow("A6 landscape") << "A6" << 1 << QSizeF(419.53, 297.64) << 36.01;
    QTest::newRow("custom 80 x 200 mm") << "-1" << 0 << QSizeF(226.77, 566.93) << 35.2;
}

// Prints the same sale on each paper and compares the page size in the finished PDF, not the one
// in the state, then the stamp and signature sizes the state derives from the paper.
void TestInvoicePage::papers()
{
    QFETCH(QString, paper);
    QFETCH(int, orientation);
    QFETCH(QSizeF, size);
    QFETCH(double, stamp);
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    MState s;
    s.buySellId = f.sale;
    QVERIFY(load(s));
    // Assigned after load(), so these values hold whatever loading has put there.
    s.paper.paperType = paper;
    s.paper.paperOriation = orientation;
    // Set for all rows, although only paper type "-1" is expected to use them. The named papers
    // must keep their own size in spite of it.
    s.paper.paperWidth = 80;
    s.paper.paperHeight = 200;
    const Printed p = print(s, QStringLiteral("paper_%1_%2").arg(paper).arg(orientation));
    QVERIFY(p.pages >= 1);
    // The PDF writer keeps page sizes in whole points.
    QVERIFY2(std::abs(p.size.width() - size.width()) < 1 && std::abs(p.size.height() - size.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(p.size.width()).arg(p.size.height())));
    // The table holds values rounded to two decimals, hence a tolerance of 0.01 and not an exact
    // comparison.
    QVERIFY(std::abs(s.stampSize() - stamp) < 0.01);
    QVERIFY(std::abs(s.signSize() - stamp) < 0.01);
    // The stamp boxes (their labels wrap on the narrow pages).
    QVERIFY(p.text().contains(QStringLiteral("امضای")));
}

// Each row names a fixture document, the settings to switch on and the headings expected from
// right to left. The order counts, as the lists are compared whole.
void TestInvoicePage::columns_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("headers");
    // Of the headings used here only this one contains a lam-alef, so it alone needs plain() to
    // match the text from the PDF.
    const QString name = plain(QStringLiteral("نام کالا یا خدمات"));
    QTest::newRow("sale with tax") << "sale" << QStringList{}
                                   << QStringList{"ردیف",   name,      "تعداد", "واحد",
                                                  "فی",     "جمع",     "تخفیف", "جمع با کسر تخفیف",
                                                  "مالیات", "جمع ردیف"};
    // With neither discount nor tax, hide_off removes four columns: sum, discount, sum after
    // discount and tax. The row sum alone says the same.
    QTest::newRow("hideOff without discount or tax")
        << "saleNoTax" << QStringList{"hide_off"} << QStringList{"ردیف", name, "تعداد", "واحد", "فی", "جمع ردیف"};
    // This sale has tax but no discount on its line. The tax is enough to keep all ten columns in
    // spite of hide_off.
    QTest::newRow("hideOff with tax") << "saleDocPercent" << QStringList{"hide_off"}
                                      << QStringList{"ردیف",   name,      "تعداد", "واحد",
                                                     "فی",     "جمع",     "تخفیف", "جمع با کسر تخفیف",
                                                     "مالیات", "جمع ردیف"};
    // A delivery note shows no prices at all. The code switch adds a column between row number and
    // name; show_product_info adds no column of its own.
    QTest::newRow("delivery note") << "havale" << QStringList{"show_product_code", "show_product_info"}
                                   << QStringList{"ردیف", "کد", name, "تعداد", "واحد"};
    // The carton switch must not add a column to a return, while the pre-invoice below gets one
    // between unit and fee.
    QTest::newRow("return") << "return" << QStringList{"show_quantity_per_carton"}
                            << QStringList{"ردیف", name, "تعداد", "واحد", "فی", "جمع ردیف"};
    QTest::newRow("pre-invoice with the carton switch")
        << "pre" << QStringList{"show_quantity_per_carton"}
        << QStringList{"ردیف", name, "تعداد", "واحد", "تعداد در کارتن", "فی", "تخفیف", "جمع ردیف"};
}

void TestInvoicePage::columns()
{
    QFETCH(QString, doc);
    QFETCH(QStringList, switches);
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    // The settings are written before load() below, which reads them into the state.
    for (const QString &sw : switches)
        set(sw.toLatin1().constData(), QStringLiteral("true"));
    MState s;
    if (doc == QLatin1String("sale") || doc == QLatin1String("havale"))
        s.buySellId = f.sale;
    else if (doc == QLatin1String("saleNoTax"))
        s.buySellId = f.saleNoTax;
    else if (doc == QLatin1String("saleDocPercent"))
        s.buySellId = f.saleDocPercent;
    else if (doc == QLatin1String("return"))
        s.backBuySellId = f.returnFromCustomer;
    else
        s.preInvoiceId = f.walkInPreInvoice;
    // Has to be known before load(): a delivery note gets another title, footer and watermark than
    // the invoice with the same id.
    s.havale = doc == QLatin1String("havale");
    QVERIFY(load(s));
    // Landscape gives up to ten headings more width. headerCells() reads a single line of text, so
    // the headings it compares must not wrap.
    s.paper.paperOriation = 1;
    const Printed p = print(s, QStringLiteral("columns_") + QString::fromLatin1(QTest::currentDataTag()));
    QTEST(headerCells(p.text()), "headers");
    if (doc == QLatin1String("sale")) {
        // The percent line shows its percent; the total row the summed discount.
        QVERIFY(p.text().contains(QStringLiteral("% 10")) || p.text().contains(QStringLiteral("10 %")));
        // 340 is the sum of the two line discounts, 300 (10 % of 3,000) and 40.
        QVERIFY(p.text().contains(QStringLiteral("340")));
    }
    if (s.havale) {
        QVERIFY(
            p.text().remove(u' ').contains(plain(QStringLiteral("کالاها صحیح و سالم تحویل گرفته شد")).remove(u' ')));
        // No payment wording of any kind may reach a delivery note, neither the payment box nor an
        // amount to pay.
        QVERIFY(!p.text().contains(QStringLiteral("پرداخت")));
    }
}

// The strings are put into the state as they stand, so a row can try a sign or a length the
// fixture does not produce. An empty previousDebt switches that line off; "0" leaves it on.
void TestInvoicePage::totals_data()
{
    QTest::addColumn<bool>("purchase");
    QTest::addColumn<QString>("payable");
    QTest::addColumn<QString>("previousDebt");
    QTest::addColumn<QString>("otherOff");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // A negative amount to pay is a credit. It is printed without its minus sign, under the
    // heading for a credit in place of the one for an amount to pay, and the words are those of
    // 1,500.
    QTest::newRow("sale, buyer in credit") << false << "-1,500"
                                           << ""
                                           << "0" << QStringList{"طلب خریدار", "1,500", "هزار و پانصد"}
                                           << QStringList{"-1,500", "مبلغ قابل پرداخت", "سایر تخفیف ها"};
    // The same figure on a purchase needs a different heading, since here the customer of the
    // document is the shop.
    QTest::newRow("purchase, shop in credit")
        << true << "-1,500"
        << ""
        << "0" << QStringList{"مانده خریدار", "هزار و پانصد"} << QStringList{"طلب خریدار", "-1,500"};
    // A previous balance of 0 is still shown, because the switch and not the value decides. An
    // other discount of 94.4 gets its own line.
    QTest::newRow("previous balance 0") << false << "2,200"
                                        << "0"
                                        << "94.4"
                                        << QStringList{"طلب قبلی خریدار", "مبلغ قابل پرداخت", "سایر تخفیف ها", "94.4"}
                                        << QStringList{"طلب قبلی فروشنده"};
    // The other discount is text, so zero may come in Persian digits. It must count as zero just
    // like "0" and leave its line out.
    QTest::newRow("a Persian zero leaves the other discount out")
        << false << "2,200"
        << "" << QStringLiteral("۰") << QStringList{"مبلغ قابل پرداخت"} << QStringList{"سایر تخفیف ها"};
    // Sixteen digits are beyond what the converter puts into words. The beginning of its message
    // is expected in their place.
    QTest::newRow("too long for words") << false << "1,234,567,890,123,456"
                                        << ""
                                        << "0" << QStringList{"طول عدد باید کمتر از"} << QStringList{};
}

// Loads a real sale or purchase for the headings, then replaces its figures. The document's own
// amounts play no part in the checks.
void TestInvoicePage::totals()
{
    QFETCH(bool, purchase);
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    MState s;
    s.buySellId = purchase ? f.purchase : f.sale;
    QVERIFY(load(s));
    QFETCH(QString, payable);
    QFETCH(QString, previousDebt);
    QFETCH(QString, otherOff);
    s.payable = payable;
    // An empty cell in the data table means the line is off; the text itself is still assigned
    // below.
    s.showPreviosDebt = !previousDebt.isEmpty();
    s.previousDebt = previousDebt;
    s.otherOff = otherOff;
    s.showLastPriceAsWord = true;
    const QString text = print(s, QStringLiteral("totals_") + QString::fromLatin1(QTest::currentDataTag())).text();
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    for (const QString &t : present)
        QVERIFY2(text.contains(plain(t)), qPrintable(t));
    // plain() matters here too: an absent text with a lam-alef left in it could not be found in
    // any PDF text, and the check would pass without testing anything.
    for (const QString &t : absent)
        QVERIFY2(!text.contains(plain(t)), qPrintable(t));
}

// Sixty lines on A5 portrait have to run over several pages. The header row must repeat on each
// page, the title must stand on the first one only, and the footer must give page and page count
// in Persian digits.
void TestInvoicePage::flowOverPages()
{
    TestAccount acc(nextUser());
    set("isFaNum", QStringLiteral("true"));
    MState s;
    s.buySellId = InvoiceFixture::writeLargeSale(60, false);
    QVERIFY(load(s));
    s.paper.paperType = QStringLiteral("A5");
    s.paper.paperOriation = 0;
    const Printed p = print(s, QStringLiteral("flow_a5_60_lines"));
    // Noto Naskh's tall lines give more pages than the two of a tighter font.
    QVERIFY(p.pages >= 2 && p.pages <= 9);
    for (int page = 1; page <= p.pages; ++page) {
        const QString t = p.text(page);
        QVERIFY2(!headerCells(t).isEmpty(), qPrintable(QStringLiteral("header row on page %1").arg(page)));
        // Counting, not just searching, also catches a title printed twice on the first page.
        QCOMPARE(t.count(QStringLiteral("فاکتور فروش")), page == 1 ? 1 : 0);
        // "صفحه: ۱ از ۲": the numbers as the page reads them, right to left.
        const QString footer = t.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("صفحه")).value(0);
        // Page 3 is looked up as U+06F0 + 3, the Persian 3. If no line mentions the page, value(0)
        // above gives an empty string and this fails.
        QVERIFY2(footer.contains(QChar(0x06F0 + page)) && footer.contains(QChar(0x06F0 + p.pages)), qPrintable(footer));
        QVERIFY(!footer.contains(QChar(u'0' + page)));
    }
}

// isFaNum is not set here, so no Persian digit may appear anywhere. The watermark holds a number
// and the payment box is switched on so that their digits, dates and amounts are covered as well.
void TestInvoicePage::latinDigitsOnly()
{
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    set("invoice_watermark", QStringLiteral("اصل 1405"));
    set("show_invoice_payment_details", QStringLiteral("true"));
    MState s;
    s.buySellId = f.sale;
    QVERIFY(load(s));
    s.paper.paperType = QStringLiteral("A5");
    const QString t = print(s, QStringLiteral("latin_digits")).text();
    // The sale's total: 5,010 after discounts plus 284.4 tax. It also proves that text was
    // extracted; an empty one would pass the next check.
    QVERIFY(t.contains(QStringLiteral("5,294.4")));
    QVERIFY(!hasPersianDigit(t));
}

void TestInvoicePage::longFooterOnSmallPage()
{
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    QString footer;
    // The phrase has 11 characters, so the loop ends after 272 rounds at 2,992. The closing word
    // brings the footer to 2,997 and occurs nowhere else in it, which makes it a marker for the
    // end.
    while (footer.size() < 2990)
        footer += QStringLiteral("شرایط فروش ");
    footer += QStringLiteral("پایان");
    set("invoice_info", footer);
    MState s;
    s.buySellId = f.sale;
    QVERIFY(load(s));
    s.paper.paperType = QStringLiteral("A6");
    s.paper.paperOriation = 0;
    const Printed p = print(s, QStringLiteral("long_footer_a6"));
    // The end marker must be on the last page and not on the first: the footer flows on over the
    // pages and is neither cut off nor squeezed into one.
    QVERIFY(p.pages >= 2);
    QVERIFY(p.text(p.pages).contains(QStringLiteral("پایان")));
    QVERIFY(!p.text(1).contains(QStringLiteral("پایان")));
}

// Compares rendered pages pixel by pixel, with no watermark as the baseline. A blank watermark
// must change nothing, and a real one must show on each page without changing the number of pages.
void TestInvoicePage::watermark()
{
    TestAccount acc(nextUser());
    MState s;
    s.buySellId = InvoiceFixture::writeLargeSale(60, false);
    QVERIFY(load(s));
    // Prints the same loaded state each time and changes only the watermark, so a difference
    // between two results comes from the watermark alone.
    const auto pages = [this, &s](const QString &watermark, const QString &name) {
        s.invoiceWatermark = watermark;
        const Printed p = print(s, name);
        QList<QImage> images;
        for (int page = 1; page <= p.pages; ++page) {
            // All pages of one print use this one file name. That works because QImage reads the
            // file in its constructor, before the next page overwrites it.
            const QString png = outputDir() + name + QStringLiteral("_page");
            run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"),
                                             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), QStringLiteral("-singlefile"), p.path, png});
            images << QImage(png + QStringLiteral(".png"));
        }
        return images;
    };
    const QList<QImage> none = pages(QString(), QStringLiteral("watermark_none"));
    // Only spaces, which must count as no watermark at all.
    const QList<QImage> blank = pages(QStringLiteral("   "), QStringLiteral("watermark_blank"));
    const QList<QImage> real = pages(QStringLiteral("رونوشت"), QStringLiteral("watermark_real"));
    QVERIFY(none.size() >= 2);
    QCOMPARE(blank.size(), none.size());
    QCOMPARE(real.size(), none.size());
    for (qsizetype i = 0; i < none.size(); ++i) {
        // Two images that failed to load would compare equal below, so a null one is ruled out
        // first.
        QVERIFY(!none[i].isNull());
        QCOMPARE(blank[i], none[i]);
        int differing = 0;
        for (int y = 0; y < none[i].height(); ++y)
            for (int x = 0; x < none[i].width(); ++x)
                differing += real[i].pixel(x, y) != none[i].pixel(x, y);
        // More than 100 changed pixels at 30 dpi asks for visible lettering, not a few stray dots.
        QVERIFY2(differing > 100, qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(differing)));
    }
}

// Bright backgrounds, among them the two coloured ones, need black text; only the dark blue needs
// white.
void TestInvoicePage::contrast_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("#38BFC3") << QColor(QStringLiteral("#38BFC3")) << QColor(Qt::black);
    QTest::newRow("#FAAB1A") << QColor(QStringLiteral("#FAAB1A")) << QColor(Qt::black);
    QTest::newRow("dark blue") << QColor(QStringLiteral("#1A237E")) << QColor(Qt::white);
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
}

// textColorOn() works on the colour it is given, so this needs neither an account nor load().
void TestInvoicePage::contrast()
{
    QFETCH(QColor, background);
    MState s;
    QTEST(s.textColorOn(background), "text");
}

// Lays out the header of the diagonal template without printing. Nothing loads a logo here, and
// the room it would take must be kept all the same, or the seller and buyer blocks would move up
// into the slanted top.
void TestInvoicePage::diagonalHeaderWithoutLogo()
{
    TestAccount acc(nextUser());
    MState s;
    // load() is not called in this test, so the font has to be loaded by hand before the header's
    // texts can be laid out.
    QVERIFY(s._ensureInvoiceFontLoaded());
    s.selectedTheme = 2;
    // Derives the colours from selectedTheme, so it has to follow that assignment.
    s.loadColors();
    QCOMPARE(s.themeColor1, QColor(QStringLiteral("#FAAB1A")));
    // 2,835 dots per metre are 72 dpi (2,835 x 0.0254 = 72.009), so a pixel of this device is
    // about one point. The image serves only for measuring and must outlive the context that
    // points to it.
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    const pdf::Context c{&device};
    for (const char *option : {"medium", "large"}) {
        s.logoSizeOption = QString::fromLatin1(option);
        // The height the logo would have at this size. The header must exceed it by more than 12,
        // which leaves room for the blocks below the top row.
        const double expected = 60 * MState::_imageSizeScale(s.logoSizeOption);
        const auto header = s.getHeader2();
        header->layout(c, 500);
        // The top row keeps its height without a logo: the parties start below it.
        QVERIFY2(header->height() > expected + 12, qPrintable(QString::number(header->height())));
        s.logo.reset();
    }
}

// Each row gives a font manifest and the stored choices, then the font, size option and scale that
// must come out of them. Font and size fall back separately: a bad value for one leaves the other
// alone.
void TestInvoicePage::fontOptions_data()
{
    QTest::addColumn<QString>("manifest"); // "<resources>" for the program's own, "<none>" for none
    QTest::addColumn<QString>("storedFont");
    QTest::addColumn<QString>("storedSize");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("size");
    QTest::addColumn<double>("scale");
    const QString naskh = MState::defaultFontAsset;
    QTest::newRow("no manifest") << "<none>"
                                 << ""
                                 << "" << naskh << "medium" << 1.0;
    // JSON that does not parse gives the default font, while the stored size "large" still counts,
    // with its scale of 1.15.
    QTest::newRow("malformed manifest") << "{["
                                        << ""
                                        << "large" << naskh << "large" << 1.15;
    // Mixes one usable asset with a family whose fonts are a text, a bare number, an asset that is
    // a number, one outside assets/fonts/ and a .woff file. Reading must get past all of these
    // without failing and settle on the usable one.
    QTest::newRow("entries of the wrong shape")
        << R"([{"family":"X","fonts":"none"},7,{"family":"Noto Sans","fonts":[{"asset":"assets/fonts/NotoSans-Regular.ttf"},{"asset":42},{"asset":"fonts/Other.ttf"},{"asset":"assets/fonts/Other.woff"}]}])"
        << ""
        << ""
        << "assets/fonts/NotoSans-Regular.ttf"
        << "medium" << 1.0;
    // A stored font that the manifest does not list is replaced by the default; the stored size is
    // kept.
    QTest::newRow("unlisted stored asset") << "<resources>"
                                           << "assets/fonts/YekanBakh-Regular.ttf"
                                           << "small" << naskh << "small" << 0.85;
    QTest::newRow("listed stored asset") << "<resources>"
                                         << "assets/fonts/NotoKufiArabic-Bold.ttf"
                                         << "extraLarge"
                                         << "assets/fonts/NotoKufiArabic-Bold.ttf"
                                         << "extraLarge" << 1.3;
    QTest::newRow("bad size") << "<resources>"
                              << ""
                              << "huge" << naskh << "medium" << 1.0;
}

// Stores the choices of the row, loads the font and checks both the state and what is left in the
// preferences.
void TestInvoicePage::fontOptions()
{
    QFETCH(QString, manifest);
    QFETCH(QString, storedFont);
    QFETCH(QString, storedSize);
    TestAccount acc(nextUser());
    if (manifest != QLatin1String("<resources>")) {
        // Replaces only the manifest. Other assets still come from the program's resources, so a
        // font picked from the test manifest can really be loaded. An empty optional means there
        // is no such asset.
        MState::setAssetReader([manifest](const QString &asset) -> std::optional<QByteArray> {
            if (asset == QLatin1String("FontManifest.json"))
                return manifest == QLatin1String("<none>") ? std::nullopt
                                                           : std::optional<QByteArray>(manifest.toUtf8());
            QFile f(QStringLiteral(":/") + asset);
            return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
        });
    }
    // Empty cells store nothing, which tests a missing preference and not an empty one.
    if (!storedFont.isEmpty())
        MyPreferences::setString(MState::_invoiceFontPrefKey(), storedFont);
    if (!storedSize.isEmpty())
        MyPreferences::setString(MState::_invoiceFontSizePrefKey(), storedSize);
    MState s;
    QString error;
    QVERIFY2(s._ensureInvoiceFontLoaded(&error), qPrintable(error));
    QTEST(s.invoiceFontAsset, "font");
    // The font settled on is also written back, so an unlisted choice does not come up again next
    // time.
    QTEST(MyPreferences::getString(MState::_invoiceFontPrefKey()), "font");
    QTEST(s.invoiceFontSize, "size");
    // The default passed here covers rows where no size was ever stored: both an absent entry and
    // a stored "medium" are accepted.
    QTEST(MyPreferences::getString(MState::_invoiceFontSizePrefKey(), QStringLiteral("medium")), "size");
    QTEST(s.fontScale, "scale");
    QVERIFY(s.invoiceFontFamily.has_value());
}

// Logo, stamp and signature once shared one size preference. A picture without a valid size of its
// own takes the shared one and stores it under its own key; a valid one stays untouched.
void TestInvoicePage::legacyPictureSize()
{
    TestAccount acc(nextUser());
    MyPreferences::setString(MState::_legacyLogoStampSignSizePrefKey(), QStringLiteral("large"));
    MyPreferences::setString(MState::_stampSizePrefKey(), QStringLiteral("verySmall"));
    // Not a known size, so it counts as missing and the shared "large" replaces it.
    MyPreferences::setString(MState::_signSizePrefKey(), QStringLiteral("giant"));
    MState s;
    s._loadLogoStampSignSizes();
    QCOMPARE(s.logoSizeOption, QStringLiteral("large"));
    QCOMPARE(MyPreferences::getString(MState::_logoSizePrefKey()), QStringLiteral("large"));
    QCOMPARE(s.stampSizeOption, QStringLiteral("verySmall"));
    QCOMPARE(s.signSizeOption, QStringLiteral("large"));
    QCOMPARE(MyPreferences::getString(MState::_signSizePrefKey()), QStringLiteral("large"));
    QCOMPARE(s.logoSize(), 60.0);

    // With the shared value invalid as well, "medium" is the last resort, and it is stored too.
    MyPreferences::setString(MState::_legacyLogoStampSignSizePrefKey(), QStringLiteral("nope"));
    MyPreferences::setString(MState::_logoSizePrefKey(), QStringLiteral("xx"));
    QCOMPARE(MState::_loadImageSizeOption(MState::_logoSizePrefKey()), QStringLiteral("medium"));
    QCOMPARE(MyPreferences::getString(MState::_logoSizePrefKey()), QStringLiteral("medium"));
}

// A font that cannot be loaded must make printing fail with an error naming the asset, and the
// failure must be remembered so that the bytes are not read again.
void TestInvoicePage::unloadableFont()
{
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    // Counts each asset read other than the manifest. The reader holds it by reference, so it has
    // to be a local of this test and not of the loop.
    int fontReads = 0;
    MState::setAssetReader([&fontReads](const QString &asset) -> std::optional<QByteArray> {
        if (asset == QLatin1String("FontManifest.json"))
            return QByteArray(R"([{"family":"Broken","fonts":[{"asset":"assets/fonts/Broken.ttf"}]}])");
        ++fontReads;
        return QByteArray("not a font at all");
    });
    MState s;
    s.buySellId = f.sale;
    // Loading the invoice data succeeds despite the broken font; the error comes only from
    // getLargeInvoice().
    QVERIFY(load(s));
    // The second attempt must report the same error from memory, since the count below allows a
    // single read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        QVERIFY(!s.getLargeInvoice(&error));
        QVERIFY(error.contains(QStringLiteral("assets/fonts/Broken.ttf")));
    }
    QCOMPARE(fontReads, 1);
}

// The three templates, each as an invoice and as a delivery note.
void TestInvoicePage::templates_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("havale");
    QTest::newRow("plain") << 0 << false;
    QTest::newRow("colour band") << 1 << false;
    QTest::newRow("diagonal") << 2 << false;
    QTest::newRow("plain delivery note") << 0 << true;
    QTest::newRow("colour band delivery note") << 1 << true;
    QTest::newRow("diagonal delivery note") << 2 << true;
}

// Prints one sale in each template and checks which blocks appear. Most of the differences follow
// from havale alone, whatever the theme.
void TestInvoicePage::templates()
{
    QFETCH(int, theme);
    QFETCH(bool, havale);
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    set("show_invoice_payment_details", QStringLiteral("true"));
    set("show_invoice_info", QStringLiteral("true"));
    set("invoice_info", QStringLiteral("سپاس از خرید شما"));
    // The theme is stored per user under a prefixed key and not set on the state, so this also
    // tests that load() reads it.
    MyPreferences::getPrefrences().setInt(acc.user + QStringLiteral("__selectedTheme"), theme);
    // "0" keeps the buyer out of a delivery note, which the check for the buyer's name heading
    // below depends on.
    MyPreferences::setString(acc.user + QStringLiteral("__havaleShowBuyerInfo"), QStringLiteral("0"));
    MState s;
    s.buySellId = f.sale;
    s.havale = havale;
    QVERIFY(load(s));
    QCOMPARE(s.selectedTheme, theme);
    const QString t = print(s, QStringLiteral("template_") + QString::fromLatin1(QTest::currentDataTag())).text();
    QVERIFY(t.contains(QStringLiteral("فروشنده")));
    QCOMPARE(t.contains(QStringLiteral("خریدار")), !havale); // the buyer's stamp box, and the block
    // Seller official ids: not in a delivery note, except in the diagonal template.
    QCOMPARE(t.contains(QStringLiteral("411111111111")), !havale || theme == 2);
    QCOMPARE(t.contains(plain(QStringLiteral("جزییات پرداخت"))), !havale);
    // The state of the fixture's bounced cheque, part of the payment details and so absent from a
    // delivery note.
    QCOMPARE(t.contains(plain(QStringLiteral("پاس نشده"))), !havale);
    // The note stored with the invoice itself is printed in both kinds, unlike the shop's general
    // footer checked next.
    QVERIFY(t.contains(QStringLiteral("تحویل درب فروشگاه")));
    QCOMPARE(t.contains(QStringLiteral("سپاس از خرید شما")), !havale);
}

// Two lines have real pictures and one has a damaged file. The picture column must appear, and the
// PDF must hold just the two real ones.
void TestInvoicePage::rowPictures()
{
    TestAccount acc(nextUser());
    set("show_product_image", QStringLiteral("true"));
    MState s;
    s.buySellId = InvoiceFixture::writeLargeSale(20); // pictures for lines 1 and 11
    QVERIFY(load(s));
    // A file of the image folder that is no picture leaves its cell empty.
    QFile broken(G::imgDir() + Product::preImageName + QString::number(s.rows.at(2).productId)
                 + QStringLiteral(".jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The first bytes are a GIF signature, so a test of the file's beginning alone would accept
    // it; only decoding shows that it is no picture.
    broken.write("GIF89a not really");
    broken.close();
    const Printed p = print(s, QStringLiteral("row_pictures"));
    QVERIFY(headerCells(p.text()).contains(QStringLiteral("تصویر")));
    const QStringList images =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), p.path}).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(images.size() - 2, 2); // two header lines, then one line an image
}

// Spreads the three templates, both kinds of digits and the previous balance over five papers,
// down to a roll of 5 cm where the figures have least room.
void TestInvoicePage::longAmounts_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("persianDigits");
    QTest::addColumn<bool>("previousBalance");
    QTest::newRow("A4") << "A4" << 0 << false << false;
    QTest::newRow("A5, coloured, previous balance") << "A5" << 1 << false << true;
    QTest::newRow("A4, Persian digits") << "A4" << 2 << true << false;
    QTest::newRow("roll 8 cm, previous balance") << "8cm" << 0 << false << true;
    QTest::newRow("roll 5 cm") << "5cm" << 0 << true << false;
}

// A sale whose fee, line amount, total, payment and remainder have more digits than a double
// holds prints every digit of each, none rounded or in exponent form, on every paper; so do the
// customer's previous balance and the balance to pay, where the invoice shows them. A long
// figure wider than its cell goes on over lines of the cell: read back without the line
// breaks, each is whole.
void TestInvoicePage::longAmounts()
{
    QFETCH(QString, paper);
    QFETCH(int, theme);
    QFETCH(bool, persianDigits);
    QFETCH(bool, previousBalance);
    TestAccount acc(nextUser());
    const InvoiceFixture f = InvoiceFixture::write();
    if (persianDigits)
        set("isFaNum", QStringLiteral("true"));
    if (previousBalance)
        set("show_previos_debt", QStringLiteral("true"));
    set("show_last_price_as_word", QStringLiteral("true"));
    MState s;
    // Made for the customer of the fixture written above, whose other documents give the previous
    // balance of 6,681.04.
    s.buySellId = InvoiceFixture::writeLongSale(f.customer);
    QVERIFY(load(s));
    s.paper.paperType = paper;
    s.selectedTheme = theme;
    // Has to follow the change of theme, since the colours were loaded for the earlier one.
    s.loadColors();
    const Printed p = print(s, QStringLiteral("long_amounts_") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(p.pages >= 1);
    // pdftotext puts a colon or a cell's next line anywhere around a figure: compared without them.
    static const QRegularExpression gaps(QStringLiteral("[\\s:]"));
    // Reading order without layout keeps the lines of one cell together. With the gaps removed, a
    // figure split over two lines becomes one string again.
    const QString text = p.text(0, false).remove(gaps);
    // The expected figures are written in Latin digits and converted when the page prints Persian
    // ones.
    const auto digits = [&](const char *figure) {
        const QString t = QString::fromLatin1(figure);
        return persianDigits ? Common::enToFa(t) : t;
    };
    // Line amount, total and payment. The total is 99,999,999,999,999,999,999,999 plus 2,000.
    for (const char *figure :
         {"99,999,999,999,999,999,999,999", "100,000,000,000,000,000,001,999", "50,000,000,000,000,000,000,999"})
        QVERIFY2(text.contains(digits(figure)), figure);
    // What is left to pay: this invoice's remainder, or with the customer's previous balance of
    // 6,681.04 (the fixture's other documents) that balance and the whole.
    const QStringList toPay =
        previousBalance ? QStringList{QStringLiteral("6,681.04"), QStringLiteral("50,000,000,000,000,000,007,681.04")}
                        : QStringList{QStringLiteral("50,000,000,000,000,000,001,000")};
    // Total minus payment leaves 50,000,000,000,000,000,001,000; adding 6,681.04 gives the longer
    // figure ending in 007,681.04.
    for (const QString &figure : toPay)
        QVERIFY2(text.contains(digits(figure.toLatin1().constData())), qPrintable(figure));
    // What the figures would look like after passing through a double: the low digits gone, or an
    // exponent.
    for (const char *rounded : {"100,000,000,000,000,000,000,000", "50,000,000,000,000,000,000,000", "e+", "E+"})
        QVERIFY2(!text.contains(digits(rounded)), rounded);
    // Too long for words: the converter's own message, not the words of a rounded figure.
    QVERIFY(text.contains(plain(QStringLiteral("طول عدد باید کمتر از")).remove(gaps)));
}

// Fonts and painting need a GUI application object, which this macro creates. The .moc file is
// included after the class because Q_OBJECT stands in a .cpp file here.
QTEST_MAIN(TestInvoicePage)
#include "tst_invoice_page.moc"
