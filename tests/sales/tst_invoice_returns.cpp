#include "TestAccount.h"

#include "core/AppEvents.h"
#include "db/DbWorker.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/InvoiceSave.h"
#include "returns/ReturnSave.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <tuple>

using namespace testdb;

namespace {

const QString kRaceUser = QStringLiteral("invoice_returns_race");

// A sale (or a purchase) of two lines, 5 of one product and 2 of another, saved as the editor
// saves it.
struct Invoice
{
    qint64 id = 0;
    qint64 person = 0;
    bool isBuy = false;
    qint64 lineA = 0, lineB = 0;
    qint64 productA = 0, productB = 0;
};

ListStruct newLine(qint64 product, const QString &name, double count)
{
    ListStruct l;
    l.product_id = product;
    l.name = name;
    l.fee = 1000;
    l.count = count;
    l.store_id = 1;
    return l;
}

Invoice writeInvoice(bool isBuy)
{
    Invoice inv;
    inv.isBuy = isBuy;
    inv.person = DB::insert("person", {{"name", isBuy ? "تأمین‌کننده" : "مشتری"}}, true);
    inv.productA = DB::insert("product", {{"name", "چای"}, {"sell_price", "1000"}}, true);
    inv.productB = DB::insert("product", {{"name", "قند"}, {"sell_price", "1000"}}, true);
    InvoiceSave::Request r;
    r.id = inv.id = DB::generateRandomNumber("buy_sell");
    r.isBuy = isBuy;
    r.buyer = isBuy ? -1 : inv.person;
    r.seller = isBuy ? inv.person : -1;
    r.dateTime = "1405/09/01 - 10:00:00";
    r.drawNumber = true;
    r.lines = {newLine(inv.productA, "چای", 5), newLine(inv.productB, "قند", 2)};
    InvoiceSave::write(r);
    const QStringList lines = column(
        QStringLiteral("SELECT in_out_id FROM in_out WHERE buy_sell_id = %1 ORDER BY invoice_row_id").arg(inv.id));
    inv.lineA = lines.value(0).toLongLong();
    inv.lineB = lines.value(1).toLongLong();
    return inv;
}

// The edit the editor would save: the stored lines with their rows, unchanged.
InvoiceSave::Request editOf(const Invoice &inv)
{
    InvoiceSave::Request r;
    r.isEdit = true;
    r.id = inv.id;
    r.isBuy = inv.isBuy;
    r.buyer = inv.isBuy ? -1 : inv.person;
    r.seller = inv.isBuy ? inv.person : -1;
    r.dateTime = "1405/09/01 - 10:00:00";
    r.number = Tables::getIntValue("buy_sell", "invoice_number", inv.id);
    ListStruct a = newLine(inv.productA, "چای", 5);
    a.inout_id = inv.lineA;
    ListStruct b = newLine(inv.productB, "قند", 2);
    b.inout_id = inv.lineB;
    r.lines = {a, b};
    return r;
}

// A return of `count` of the invoice's first line.
qint64 returnOf(const Invoice &inv, double count)
{
    ReturnSave::Request r;
    r.buyer = inv.isBuy ? -1 : inv.person;
    r.seller = inv.isBuy ? inv.person : -1;
    r.dateTime = "1405/09/02 - 10:00:00";
    ListStruct l = newLine(inv.productA, "چای", count);
    l.back_attach_id = inv.lineA;
    r.lines = {l};
    return ReturnSave::write(r);
}

// Every row of the tables a sale, its returns and its persons touch, each column as stored.
QString snapshot()
{
    QString out;
    for (const char *table : {"buy_sell", "in_out", "back_buy_sell", "person", "product", "inventory", "pay_recive"}) {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c)
                out += st.text(c) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Invoice lines that live returns take more of than the line holds (nothing, once the line or
// its invoice is removed).
qint64 overReturned()
{
    return column("SELECT count(*) FROM in_out s JOIN buy_sell i ON i.buy_sell_id = s.buy_sell_id WHERE "
                  "(SELECT coalesce(sum(max(CAST(r.input AS REAL), CAST(r.output AS REAL))), 0) FROM in_out r "
                  " JOIN back_buy_sell b ON b.back_buy_sell_id = r.back_buy_sell_id AND b.remove = 0 "
                  " WHERE r.back_attach_id = s.in_out_id AND r.remove = 0) > "
                  "CASE WHEN s.remove = 0 AND i.remove = 0 THEN max(CAST(s.input AS REAL), CAST(s.output AS REAL)) "
                  "ELSE 0 END")
        .value(0)
        .toLongLong();
}

// The child that edits: the first sale's first line set to 1 … 5 over and over, `rounds` times
// (0: until it is killed).
int runEditor(int rounds)
{
    TestAccount acc(kRaceUser);
    Invoice inv;
    inv.id = column("SELECT buy_sell_id FROM buy_sell ORDER BY id LIMIT 1").value(0).toLongLong();
    inv.person = Buy_Sell::get_buyer_id(inv.id);
    const QStringList lines =
        column(QStringLiteral("SELECT in_out_id, product_id FROM in_out WHERE buy_sell_id = %1 ORDER BY invoice_row_id")
                   .arg(inv.id));
    inv.lineA = lines.value(0).toLongLong();
    inv.lineB = lines.value(1).toLongLong();
    inv.productA = Tables::getIntValue("in_out", "product_id", inv.lineA);
    inv.productB = Tables::getIntValue("in_out", "product_id", inv.lineB);
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    std::puts("ready");
    std::fflush(stdout);
    for (int i = 0; rounds <= 0 || i < rounds; ++i) {
        InvoiceSave::Request r = editOf(inv);
        r.lines[0].count = rng.bounded(1, 6);
        try {
            InvoiceSave::write(r);
        } catch (const InvoiceSave::Refused &) { }
        if (overReturned() != 0)
            return 1;
        // A short pause between writes: a writer that takes the lock again at once can keep the
        // other waiting for all its rounds.
        QThread::msleep(rng.bounded(3));
    }
    return 0;
}

// The child that returns: returns of 1 … 3 of that line, and now and then one of them removed.
int runReturner(int rounds)
{
    TestAccount acc(kRaceUser);
    Invoice inv;
    inv.id = column("SELECT buy_sell_id FROM buy_sell ORDER BY id LIMIT 1").value(0).toLongLong();
    inv.person = Buy_Sell::get_buyer_id(inv.id);
    inv.lineA =
        column(
            QStringLiteral("SELECT in_out_id FROM in_out WHERE buy_sell_id = %1 ORDER BY invoice_row_id").arg(inv.id))
            .value(0)
            .toLongLong();
    inv.productA = Tables::getIntValue("in_out", "product_id", inv.lineA);
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    std::puts("ready");
    std::fflush(stdout);
    QList<qint64> returns;
    for (int i = 0; i < rounds; ++i) {
        if (!returns.isEmpty() && rng.bounded(3) == 0) {
            BackBuySell::remove(returns.takeAt(rng.bounded(int(returns.size()))));
            DbWorker::waitForAll();
            continue;
        }
        try {
            returns << returnOf(inv, rng.bounded(1, 4));
        } catch (const InvoiceSave::Refused &) { }
        if (overReturned() != 0)
            return 1;
        QThread::msleep(rng.bounded(3));
    }
    DbWorker::waitForAll();
    return 0;
}

} // namespace

// An invoice's edit and removal against what its returns took back of it.
class TestInvoiceReturns : public QObject
{
    Q_OBJECT
private slots:
    // Each saved or removed document tells the dashboard; a refused one does not.
    void documentsChangedReportsEachWrite()
    {
        TestAccount acc(QStringLiteral("invoice_returns_events"));
        QSignalSpy spy(&AppEvents::instance(), &AppEvents::documentsChanged);
        const Invoice inv = writeInvoice(false);
        QCOMPARE(spy.count(), 1);
        const qint64 back = returnOf(inv, 1);
        QCOMPARE(spy.count(), 2);
        QVERIFY_THROWS_EXCEPTION(InvoiceSave::Refused, Buy_Sell::remove(inv.id));
        QCOMPARE(spy.count(), 2);
        BackBuySell::remove(back).waitForFinished();
        QCOMPARE(spy.count(), 3);
        Buy_Sell::remove(inv.id);
        QVERIFY(spy.count() >= 4);
    }

    void refusedWhileReturned_data()
    {
        QTest::addColumn<bool>("isBuy");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        for (bool isBuy : {false, true}) {
            const char *kind = isBuy ? "purchase" : "sale";
            QTest::addRow("%s: line cut below the return", kind)
                << isBuy << "cut"
                << "از ردیف 1 (چای) 3 برگشت خورده است؛ تعداد آن نمی‌تواند کمتر از 3 باشد.";
            QTest::addRow("%s: returned line removed", kind)
                << isBuy << "remove line"
                << "از ردیف 1 (چای) 3 برگشت خورده است؛ ابتدا برگشت‌های آن را حذف کنید.";
            QTest::addRow("%s: returned line left out", kind)
                << isBuy << "leave out"
                << "از ردیف 1 (چای) 3 برگشت خورده است؛ ابتدا برگشت‌های آن را حذف کنید.";
            QTest::addRow("%s: invoice removed", kind)
                << isBuy << "remove invoice"
                << "این فاکتور برگشت دارد؛ ابتدا برگشت‌های آن را حذف کنید.";
        }
    }
    void refusedWhileReturned()
    {
        QFETCH(bool, isBuy);
        QFETCH(QString, change);
        QFETCH(QString, message);
        TempEnv env;
        TestAccount acc(QStringLiteral("invoice_returns"));
        const Invoice inv = writeInvoice(isBuy);
        const qint64 back = returnOf(inv, 3);
        DbWorker::waitForAll();
        const QString before = snapshot();

        InvoiceSave::Request r = editOf(inv);
        if (change == "cut")
            r.lines[0].count = 2;
        else if (change == "remove line")
            r.lines[0].is_remove = true;
        else if (change == "leave out")
            r.lines.removeFirst();
        QString refusal;
        try {
            if (change == "remove invoice")
                Buy_Sell::remove(inv.id);
            else
                InvoiceSave::write(r);
        } catch (const InvoiceSave::Refused &refused) {
            refusal = refused.text;
        }
        QCOMPARE(refusal, message);
        QCOMPARE(snapshot(), before);

        // Down to what was returned is allowed; once the return is gone, anything is.
        if (change == "cut") {
            r.lines[0].count = 3;
            InvoiceSave::write(r);
            QCOMPARE(Tables::getStringValue("in_out", isBuy ? "input" : "output", inv.lineA).toDouble(), 3.0);
        }
        BackBuySell::remove(back);
        DbWorker::waitForAll();
        if (change == "remove invoice")
            Buy_Sell::remove(inv.id);
        else
            InvoiceSave::write(r);
        QCOMPARE(overReturned(), qint64(0));
        QCOMPARE(count("buy_sell", "remove = 0"), change == "remove invoice" ? qint64(0) : qint64(1));
    }

    // Sub-unit lines compare in main units: a carton of 12 with 6 pieces returned keeps at
    // least half a carton.
    void subUnitsCompareInMainUnits()
    {
        TempEnv env;
        TestAccount acc(QStringLiteral("invoice_returns_sub"));
        Invoice inv = writeInvoice(false);
        DB::update("product", {{"zarib", "12"}}, {{"product_id", inv.productA}}, true);
        ReturnSave::Request back;
        back.buyer = inv.person;
        back.seller = -1;
        back.dateTime = "1405/09/02 - 10:00:00";
        ListStruct l = newLine(inv.productA, "چای", 6);
        l.isSub = true;
        l.back_attach_id = inv.lineA;
        back.lines = {l};
        ReturnSave::write(back);
        InvoiceSave::Request r = editOf(inv);
        r.lines[0].count = 0.25;
        QVERIFY_THROWS_EXCEPTION(InvoiceSave::Refused, InvoiceSave::write(r));
        r.lines[0].count = 5;
        r.lines[0].isSub = true;
        try {
            InvoiceSave::write(r);
            QFAIL("5 pieces saved against 6 returned");
        } catch (const InvoiceSave::Refused &refused) {
            QVERIFY2(refused.text.contains(QStringLiteral(" 6 ")), qPrintable(refused.text));
        }
        r.lines[0].isSub = false;
        r.lines[0].count = 0.5;
        InvoiceSave::write(r);
        QCOMPARE(Tables::getStringValue("in_out", "output", inv.lineA).toDouble(), 0.5);
    }

    // One process edits the line down and up while another returns it and removes returns:
    // whichever saves first, the other sees it, and the line never holds less than is returned.
    // The editor runs until the returner is done and is then killed, mid-save as it may be; four
    // rounds on the same sale.
    void editRacesReturn()
    {
        TempEnv env;
        {
            TestAccount acc(kRaceUser);
            writeInvoice(false);
        }
        for (int round = 0; round < 4; ++round) {
            QProcess editor, returner;
            for (auto [p, mode, rounds] :
                 {std::tuple{&editor, "--edit-loop", "0"}, std::tuple{&returner, "--return-loop", "200"}}) {
                p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                p->start(QCoreApplication::applicationFilePath(), {mode, rounds});
                QVERIFY(p->waitForStarted());
                QVERIFY(p->waitForReadyRead(20000));
            }
            // Each child checks after each of its writes and stops with 1 when a line holds less
            // than is returned of it.
            QVERIFY(returner.waitForFinished(180000));
            QCOMPARE(returner.exitCode(), 0);
            QCOMPARE(editor.state(), QProcess::Running);
            editor.kill();
            QVERIFY(editor.waitForFinished());
        }
        TestAccount acc(kRaceUser);
        QCOMPARE(overReturned(), qint64(0));
        QVERIFY(count("back_buy_sell") > 0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--edit-loop") == 0)
        return runEditor(QByteArray(argv[2]).toInt());
    if (argc >= 3 && qstrcmp(argv[1], "--return-loop") == 0)
        return runReturner(QByteArray(argv[2]).toInt());
    TestInvoiceReturns test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_invoice_returns.moc"
