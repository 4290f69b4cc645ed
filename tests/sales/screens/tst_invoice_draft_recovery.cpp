/*
 * Checks that a half-typed sale survives a killed process, by running this same executable twice.
 * The parent seeds an account and starts itself again with --typing; the child fills a sale page
 * and prints the invoice id once the auto-save has written the draft. The parent then kills the
 * child, opens the same account and works through the offer, the restored page and the final save.
 * The two share the account's stored data and one line on standard output.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/DbWorker.h"
#include "lineitems/ListMaker.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/SalesScreens.h"
#include "schema/DBHelper.h"
#include "ui/CommonUi.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>

using namespace testdb;
using drive::answer;
using drive::dialogText;
using drive::settle;

namespace {

const QString kUser = QStringLiteral("draft_recovery");
const QString offer =
    QStringLiteral("کاربر گرامی، مایلید پیش‌نویس قبلی بارگذاری شود؟");

// The first working row of the invoice, column by column (the working tables have no `id`).
QVariantMap draftRow(const QString &table, qint64 invoiceId)
{
    // The table name goes in through arg because SQL cannot bind identifiers. Without a row the
    // map stays empty and every value() is null, so a null check tells something only after
    // another column has been compared.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT * FROM %1 WHERE buy_sell_id = ? LIMIT 1").arg(table));
    st.bind(1, invoiceId);
    QVariantMap out;
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            out.insert(st.columnName(i), st.value(i));
    return out;
}

// The account object ends with this function, before the child opens the same account.
void seed()
{
    TestAccount acc(kUser);
    DB::insert("person", {{"name", "مشتری"}}, true);
    for (const char *name : {"پیچ", "مهره", "واشر"})
        DB::insert("product", {{"name", QString::fromUtf8(name)}, {"sell_price", 1000.0}}, true);
}

QString draftEntry(qint64 id)
{
    return MyPreferences::getString(QStringLiteral("buy_sell_form_draft_v2_") + Login::getLoginUserName() + '_'
                                    + QString::number(id) + "_sell");
}

// The child: a new sale typed on its page until its auto-save wrote it, then waiting to be
// killed.
int runTyping()
{
    TestAccount acc(kUser);
    ScreenHost host(QSize(800, 600));
    SalesScreens::install();
    ActivityAddOrEditBuySellState::autoSaveIntervalMs = 50;
    ScreenHooks::open("ActivityAddOrEditBuySell", {{"buyer_id", qint64(0)}, {"seller_id", qint64(-1)}});
    settle();
    auto *page = host.top<ActivityAddOrEditBuySell>();
    if (!page)
        return 2;
    ActivityAddOrEditBuySellState &s = page->state();
    s.setPerson(column("SELECT person_id FROM person ORDER BY id LIMIT 1").value(0).toLongLong());
    for (const QString &p : column("SELECT product_id FROM product WHERE remove = 0 ORDER BY id")) {
        auto line = std::make_shared<ListStruct>();
        line->product_id = p.toLongLong();
        line->name = QStringLiteral("کالا");
        line->fee = 1000;
        line->count = 1;
        // A mark the restored lines must have lost: the parent expects 0 here.
        line->inout_id = 99;
        line->selectedPriceColumName = QStringLiteral("sell_price");
        line->invoice_row_id = s.listMaker->lines.size() + 1;
        ListMaker::loadControllers(*line);
        s.listMaker->lines.append(line);
    }
    s.setPayAmount(s.quickPayDraftId, "1500");
    // The cheque editor in draft mode writes the invoice's cheque row.
    DB::insert("cheque_draft",
               {{"buy_sell_id", s.invoiceId()},
                {"payer_id", s.widget.buyer_id},
                {"receiver_id", qint64(-1)},
                {"amount", 500.0},
                {"cheque_number", "4471"},
                {"is_passed", qint64(0)},
                {"due_date", "1405/10/01"}},
               false);
    s.edtOff->setText("1,000");
    s.invoice_number->setText("345");
    s.calculateSum();
    const qint64 id = s.invoiceId();
    QElapsedTimer waited;
    waited.start();
    // Both marks must be present, since an earlier tick may have saved only part of the form. The
    // quotes around 345 keep it from matching inside a longer number.
    while (!draftEntry(id).contains("4471") || !draftEntry(id).contains("\"345\"")) {
        if (waited.elapsed() > 20000)
            return 3;
        QTest::qWait(20);
    }
    std::printf("ticked %lld\n", id);
    // Output to a pipe is buffered, so without the flush the line would be lost with the killed
    // process.
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
}

} // namespace

// A sale being typed when the program is killed is offered to the next new sale.
class TestInvoiceDraftRecovery : public QObject
{
    Q_OBJECT
private slots:
    void aKilledFormIsOfferedAndSavedOnce()
    {
        // Made before the child starts: the child has no TempEnv of its own and inherits this
        // process's environment.
        TempEnv env;
        seed();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--typing"});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        // Ends on a full line, after 30 seconds or when the child exits. The child gives up
        // waiting for its draft after 20 seconds and returns 3 without printing, which the prefix
        // check below then reports.
        while (!out.contains('\n') && waited.elapsed() < 30000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(500);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.startsWith("ticked "), out.constData());
        // "ticked " is 7 characters long, so "ticked 12" gives 12.
        const qint64 id = out.mid(7).trimmed().toLongLong();
        child.kill(); // SIGKILL: nothing runs after the tick
        QVERIFY(child.waitForFinished());

        TestAccount acc(kUser);
        // The draft was written by another process, so the preferences are read again before a
        // page looks for it.
        MyPreferences::getPrefrences().reload();
        ScreenHost host(QSize(800, 600));
        SalesScreens::install();
        const qint64 customer = column("SELECT person_id FROM person ORDER BY id LIMIT 1").value(0).toLongLong();

        // A purchase is not offered a sale's draft.
        ScreenHooks::open("ActivityAddOrEditBuySell", {{"buyer_id", qint64(-1)}, {"seller_id", qint64(0)}});
        settle();
        QVERIFY(dialogText().isEmpty());
        Common::closePage(host.top());
        settle();

        // The draft's payment and cheque rows are gone: they are made again from the draft.
        DBHelper::removeDrafts(id, false);
        ScreenHooks::open("ActivityAddOrEditBuySell", {{"buyer_id", qint64(0)}, {"seller_id", qint64(-1)}});
        settle();
        QCOMPARE(dialogText(), offer);
        QVERIFY(answer(QStringLiteral("بله، بارگذاری شود")));
        auto *page = host.top<ActivityAddOrEditBuySell>();
        QVERIFY(page);
        ActivityAddOrEditBuySellState &s = page->state();
        QCOMPARE(s.invoiceId(), id);
        QCOMPARE(s.widget.buyer_id, customer);
        QCOMPARE(s.edtOff->text(), QStringLiteral("1,000"));
        QCOMPARE(s.invoice_number->text(), QStringLiteral("345"));
        QCOMPARE(s.listMaker->lines.size(), 3);
        for (const auto &line : s.listMaker->lines)
            QCOMPARE(line->inout_id, qint64(0));
        const QVariantMap pay = draftRow("pay_recive_draft", id);
        const QVariantMap cheque = draftRow("cheque_draft", id);
        QCOMPARE(pay.value("amount").toDouble(), 1500.0);
        QCOMPARE(pay.value("payer_id").toLongLong(), customer);
        QCOMPARE(pay.value("receiver_id").toLongLong(), qint64(-1));
        // Null means the payment is still only a draft. The amount compared above has already
        // shown that the row exists.
        QVERIFY(pay.value("pay_recive_id").isNull());
        QCOMPARE(cheque.value("cheque_number").toString(), QStringLiteral("4471"));
        QCOMPARE(cheque.value("payer_id").toLongLong(), customer);
        QVERIFY(cheque.value("cheque_id").isNull());
        // Three lines of 1000 make 3000; less the discount of 1000, the payment of 1500 and the
        // cheque of 500, nothing remains.
        QCOMPARE(s.remaining(), 0.0);

        // The seeded products have no stock entries, so the sale is saved without the stock check.
        s.checkStock = false;
        s.save();
        settle();
        // The counts below need the queued database work to be finished.
        DbWorker::waitForAll();
        QCOMPARE(count("buy_sell"), qint64(1));
        QCOMPARE(
            count("buy_sell", QStringLiteral("buy_sell_id = %1 AND CAST(invoice_number AS INTEGER) = 345").arg(id)),
            qint64(1));
        QCOMPARE(count("in_out", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id)), qint64(3));
        QCOMPARE(count("pay_recive", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(1));
        QCOMPARE(count("cheque", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(1));
        // A saved sale leaves no draft entry behind that could be offered again.
        QVERIFY(draftEntry(id).isEmpty());
        drive::closeDialogs();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Tested before qExec, which would reject --typing as an unknown option.
    if (argc >= 2 && qstrcmp(argv[1], "--typing") == 0)
        return runTyping();
    TestInvoiceDraftRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_invoice_draft_recovery.moc"
