// The roll page of the fixture documents read back through pdftotext and pdfinfo: both widths
// with the same text, one page growing with the lines, the item strips and totals, the
// delivery note's own form and the labels of a negative amount to pay.
#include "InvoiceFixture.h"
#include "TempEnv.h"
#include "TestAccount.h"

#include "core/G.h"
#include "printing/MState.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Roll
{
    QString text; // without direction marks, presentation forms as letters
    int pages = 0;
    QSizeF size;
};

Roll readBack(const QString &name, const QByteArray &pdf)
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/printing/");
    QDir().mkpath(dir);
    const QString path = dir + name + QStringLiteral(".pdf");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
    f.close();
    Roll r;
    r.text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    r.text.remove(marks);
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    r.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    r.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return r;
}

// pdftotext moves a colon across the figure that follows it (the order of mixed directions),
// so texts are compared without blanks and colons.
QString squash(QString t)
{
    static const QRegularExpression gaps(QStringLiteral("[\\s:]"));
    return t.remove(gaps);
}

bool has(const QString &text, const QString &expected) { return squash(text).contains(squash(expected)); }

} // namespace

class TestRollPage : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    InvoiceFixture f;

    std::unique_ptr<MState> loaded(qint64 buySell, qint64 back = 0, qint64 pre = 0, bool havale = false)
    {
        auto s = std::make_unique<MState>();
        s->buySellId = buySell;
        s->backBuySellId = back;
        s->preInvoiceId = pre;
        s->havale = havale;
        bool done = false;
        s->initState([&done] { done = true; });
        if (!QTest::qWaitFor([&done] { return done; }, 10000))
            qWarning() << "not loaded";
        return s;
    }
    Roll roll(MState &s, const QString &paper, const QString &name)
    {
        s.paper.paperType = paper;
        QString error;
        const auto pdf = s.getLargeInvoice(&error);
        if (!pdf)
            qWarning() << error;
        return pdf ? readBack(name, *pdf) : Roll{};
    }

private slots:
    void initTestCase()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("roll_page"));
        f = InvoiceFixture::write();
    }

    // The same text on both widths, one page each, as tall as its lines.
    void widths()
    {
        auto s = loaded(f.sale);
        const Roll narrow = roll(*s, QStringLiteral("5cm"), QStringLiteral("roll-sale-5cm"));
        const Roll wide = roll(*s, QStringLiteral("8cm"), QStringLiteral("roll-sale-8cm"));
        QCOMPARE(narrow.pages, 1);
        QCOMPARE(wide.pages, 1);
        // Whole points: the PDF writer rounds 57 and 72 mm (161.57 and 204.09 points).
        QCOMPARE(narrow.size.width(), 162.0);
        QCOMPARE(wide.size.width(), 204.0);
        // Lines break apart differently on the narrow page: the same letters, in any order.
        const auto letters = [](const QString &t) {
            QString l = squash(t);
            std::sort(l.begin(), l.end());
            return l;
        };
        QCOMPARE(letters(narrow.text), letters(wide.text));

        const qint64 big = InvoiceFixture::writeLargeSale(40, false);
        auto large = loaded(big);
        const Roll longer = roll(*large, QStringLiteral("8cm"), QStringLiteral("roll-sale-40"));
        QCOMPARE(longer.pages, 1);
        QVERIFY(longer.size.height() > 2 * wide.size.height());
    }

    // Row numbers 1 … n, none for the total row, whose sum carries the currency without a blank.
    void itemStrips()
    {
        auto s = loaded(f.sale);
        const Roll r = roll(*s, QStringLiteral("8cm"), QStringLiteral("roll-sale-items"));
        const int lines = int(s->rows.size()) - 2; // the header row and the total row
        for (int i = 1; i <= lines; ++i)
            QVERIFY2(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(i)).match(r.text).hasMatch(),
                     qPrintable(QString::number(i)));
        QVERIFY2(has(r.text, QStringLiteral("جمع کل: ") + s->rows.last().rowSum + G::currency()), qPrintable(r.text));
        QCOMPARE(squash(r.text).count(QRegularExpression(QStringLiteral("فی\\d"))), lines);
        QVERIFY(r.text.contains(QStringLiteral("شماره فاکتور")));
        QVERIFY(!r.text.contains(QStringLiteral("کالاها صحیح")));
    }

    // The delivery note: no fee or sums, the receipt box, the buyer only with its switch.
    void deliveryNote_data()
    {
        QTest::addColumn<bool>("buyerShown");
        QTest::newRow("buyer hidden") << false;
        QTest::newRow("buyer shown") << true;
    }
    void deliveryNote()
    {
        QFETCH(bool, buyerShown);
        auto s = loaded(f.sale, 0, 0, true);
        s->havaleShowBuyerInfo = buyerShown;
        const Roll r = roll(*s, QStringLiteral("5cm"), QStringLiteral("roll-delivery-note"));
        QVERIFY(!squash(r.text).contains(QRegularExpression(QStringLiteral("فی\\d"))));
        QVERIFY(!r.text.contains(QStringLiteral("جمع")));
        QVERIFY(r.text.contains(QStringLiteral("امضای تحویل گیرنده")));
        QCOMPARE(has(r.text, QStringLiteral("خریدار: ")), buyerShown);
    }

    // The number line only for a sale or purchase; a zero document discount leaves its line out.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("number");
        QTest::newRow("purchase") << 0 << true;
        QTest::newRow("return") << 1 << false;
        QTest::newRow("pre-invoice") << 2 << false;
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, number);
        auto s = kind == 0   ? loaded(f.purchase)
                 : kind == 1 ? loaded(0, f.returnFromCustomer)
                             : loaded(0, 0, f.walkInPreInvoice);
        s->otherOff = QStringLiteral("۰");
        const Roll r = roll(*s, QStringLiteral("8cm"), QStringLiteral("roll-kind-%1").arg(kind));
        QCOMPARE(r.text.contains(QStringLiteral("شماره فاکتور")), number);
        QVERIFY(!r.text.contains(QStringLiteral("سایر تخفیف ها")));
    }

    void negativePayable_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("previousDebt");
        QTest::addColumn<QString>("label");
        QTest::newRow("sale") << false << false << "طلب مشتری: 500";
        QTest::newRow("purchase") << true << false << "طلب خریدار: 500";
        QTest::newRow("purchase with the balance") << true << true << "طلب فروشنده: 500";
    }
    void negativePayable()
    {
        QFETCH(bool, purchase);
        QFETCH(bool, previousDebt);
        QFETCH(QString, label);
        auto s = loaded(purchase ? f.purchase : f.sale);
        s->payable = QStringLiteral("-500");
        s->showPreviosDebt = previousDebt;
        const Roll r = roll(*s, QStringLiteral("8cm"), QStringLiteral("roll-negative"));
        QVERIFY2(has(r.text, label), qPrintable(r.text));
        QVERIFY(!r.text.contains(QStringLiteral("-500")));
    }
};

QTEST_MAIN(TestRollPage)
#include "tst_roll_page.moc"
