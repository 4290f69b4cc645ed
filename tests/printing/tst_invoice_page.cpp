#include "InvoiceFixture.h"
#include "TestAccount.h"

#include "core/MyPreferences.h"
#include "db/DB.h"
#include "printing/MState.h"

#include <QProcess>
#include <QtTest>

class TestInvoicePage : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;

private slots:
    void smoke();
};

void TestInvoicePage::smoke()
{
    TestAccount acc(QStringLiteral("page_%1").arg(++serial));
    const InvoiceFixture f = InvoiceFixture::write();
    MState s;
    s.buySellId = f.sale;
    bool done = false;
    s.initState([&done] { done = true; });
    QVERIFY(QTest::qWaitFor([&done] { return done; }, 10000));
    QString error;
    const auto pdf = s.getLargeInvoice(&error);
    QVERIFY2(pdf, qPrintable(error));
    QFile out(QStringLiteral("/tmp/prefs-smoke.pdf"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(*pdf);
}

QTEST_MAIN(TestInvoicePage)
#include "tst_invoice_page.moc"
