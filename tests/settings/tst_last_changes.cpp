// The recent-changes log's reading, captions, filters and clicks on a signed-in account.
#include "TestAccount.h"

#include "core/G.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "settings/LastChanges.h"

#include <QtTest>

namespace {

// The clock's start in milliseconds. It is a fixed value, so the order of the changes does not
// depend on how fast a test runs.
constexpr qint64 t0 = 1700000000000;

// Every entry of the log keyed "table:id".
QHash<QString, LastChanges::Struct> byKey(const QList<LastChanges::Struct> &entries)
{
    // The table's name is part of the key because rows of two tables can have the same id. A
    // repeated key would replace the earlier entry, so this map cannot be used to count entries.
    QHash<QString, LastChanges::Struct> out;
    for (const LastChanges::Struct &e : entries)
        out.insert(e.tableName + u':' + QString::number(e.rowId), e);
    return out;
}

// Keeps the order of the entries, so comparing the result with a list checks the sorting along
// with the texts.
QStringList captions(const QList<LastChanges::Struct> &entries)
{
    QStringList out;
    for (const LastChanges::Struct &e : entries)
        out << e.caption;
    return out;
}

} // namespace

// Runs the log against a real account database. Before each test, init opens a new account, puts
// the database on a clock the test controls and writes the fixture; a test then adds its own
// changes, calls read and looks at arrayAll, or at arrayToShow once applyChk has filtered it.
// Names given to add lead to rows through keys, so no test has to know an id.
class TestLastChanges : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    qint64 now = t0;
    // Counted up in init, so that each run gets an account name of its own: lastchanges_1,
    // lastchanges_2 and so on.
    int serial = 0;
    QHash<QString, QString> keys; // the fixture's names -> "table:id"

    // Sets the time that later writes will carry; the database's clock reads this member at each
    // call.
    void at(qint64 ms) { now = ms; }

    // Inserts at the present time without moving the clock. Rows added one after another therefore
    // share a time until an edit, a removal or a call of at moves it on.
    qint64 add(const QString &name, const QString &table, KeyValues values)
    {
        const qint64 id = DB::insert(table, std::move(values), true, false);
        keys.insert(name, table + u':' + QString::number(id));
        return id;
    }
    void edit(const QString &table, const QString &idColumn, qint64 id, KeyValues values)
    {
        // The clock has to move before the write: a row whose time of change equals its time of
        // creation is listed as added, not as edited.
        at(now + 1000);
        DB::update(table, values, {{idColumn, id}}, true);
    }
    void remove(const QString &table, const QString &idColumn, qint64 id)
    {
        at(now + 1000);
        // The row stays in its table, marked as deleted, which is why the log can still give its
        // name.
        DB::softDelete(table, {{idColumn, id}}, true, false);
    }

    // One row of each kind, added, edited or deleted, a second apart.
    void fixture()
    {
        keys.clear();
        at(t0);
        // Both persons are added at t0. The edit below moves the clock to t0 + 1000, and hasan is
        // added at that time and removed at t0 + 2000.
        const qint64 ali = add("ali", "person", {{"name", QStringLiteral("علی")}});
        const qint64 reza = add("reza", "person", {{"name", QStringLiteral("رضا")}});
        edit("person", "person_id", reza, {{"name", QStringLiteral("رضا نو")}});
        const qint64 hasan = add("hasan", "person", {{"name", QStringLiteral("حسن")}});
        remove("person", "person_id", hasan);
        // An id of -1 stands for the account's own side: as seller it makes the row a sale, as
        // buyer a purchase.
        add("sale", "buy_sell", {{"seller_id", qint64(-1)}, {"buyer_id", ali}});
        const qint64 purchase = add("purchase", "buy_sell", {{"seller_id", reza}, {"buyer_id", qint64(-1)}});
        edit("buy_sell", "buy_sell_id", purchase, {{"info", QStringLiteral("x")}});
        // Neither side is -1, so the row is neither a sale nor a purchase of the account.
        add("between", "buy_sell", {{"seller_id", ali}, {"buyer_id", reza}});
        // The same rule as for sales: -1 as payer makes a payment, -1 as receiver a receipt.
        const qint64 payment = add("payment", "pay_recive", {{"payer_id", qint64(-1)}, {"receiver_id", ali}});
        edit("pay_recive", "pay_recive_id", payment, {{"amount", "10"}});
        const qint64 receipt = add("receipt", "pay_recive", {{"payer_id", ali}, {"receiver_id", qint64(-1)}});
        remove("pay_recive", "pay_recive_id", receipt);
        add("return", "back_buy_sell", {{"seller_id", qint64(-1)}, {"buyer_id", ali}});
        add("product", "product", {{"name", QStringLiteral("سیب")}});
        const qint64 sku = add("sku", "sku", {{"name", QStringLiteral("قرمز")}});
        remove("sku", "sku_id", sku);
        // The input field alone decides the direction: empty means goods going out, "5" means
        // goods coming in.
        add("exit", "in_out", {{"name", QStringLiteral("سیب")}, {"input", ""}});
        const qint64 entry = add("entry", "in_out", {{"name", QStringLiteral("سیب")}, {"input", "5"}});
        edit("in_out", "in_out_id", entry, {{"info", QStringLiteral("x")}});
        const qint64 cost = add("cost", "cost", {{"name", QStringLiteral("اجاره")}});
        edit("cost", "cost_id", cost, {{"info", QStringLiteral("x")}});
        // Seventeen digits are more than a double can hold exactly, so a detour through floating
        // point would change the last ones.
        add("cheque", "cheque", {{"payer_id", qint64(-1)}, {"amount", QStringLiteral("12345678901234567")}});
        // Type 1 is captioned as a cash box and type 2 as a bank account.
        const qint64 cash = add("cash", "fund_acc", {{"name", QStringLiteral("صندوق اصلی")}, {"type", qint64(1)}});
        const qint64 bank = add("bank", "fund_acc", {{"name", QStringLiteral("ملت")}, {"type", qint64(2)}});
        edit("fund_acc", "fund_acc_id", bank, {{"info", QStringLiteral("x")}});
        // This row and the next name no holder of their own and point at the same cash box, so
        // their captions depend on looking it up.
        add("deposit", "deposit", {{"fund_acc_id", cash}});
        add("withdrawal", "withdrawal", {{"fund_acc_id", cash}});
    }

private slots:
    void init()
    {
        // QtTest calls init before each test function and again for each data row, so changes made
        // by one case cannot reach the next.
        acc = std::make_unique<TestAccount>(QStringLiteral("lastchanges_%1").arg(++serial));
        // Must come before the fixture, whose rows take their times from this clock.
        DB::setClock([this] { return now; });
        ScreenHooks::reset();
        fixture();
    }
    void cleanup()
    {
        // The clock's function reads a member of this object, so it is taken out before the
        // account is closed.
        DB::setClock({});
        acc.reset();
    }

    // The status column holds 1 for added, 2 for edited and 3 for deleted. Captions are compared
    // in full, so blanks and punctuation count too.
    void statusAndCaption_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("status");
        QTest::newRow("person added") << "ali"
                                      << "شخص جدید: علی" << 1;
        QTest::newRow("person edited") << "reza"
                                       << "ویرایش شخص: رضا نو" << 2;
        QTest::newRow("person deleted") << "hasan"
                                        << "حذف شخص: حسن" << 3;
        QTest::newRow("sale") << "sale"
                              << "فروش جدید: علی" << 1;
        QTest::newRow("purchase edited") << "purchase"
                                         << "ویرایش خرید: رضا نو" << 2;
        // The caption is empty, yet the entry is still listed with its status.
        QTest::newRow("between two persons") << "between"
                                             << "" << 1;
        QTest::newRow("payment edited, two blanks") << "payment"
                                                    << "ویرایش  پرداخت: علی" << 2;
        QTest::newRow("receipt deleted") << "receipt"
                                         << "حذف دریافت؛ علی" << 3;
        // The seller is -1 and the buyer is ali's id, so the larger of the two is the person to
        // name.
        QTest::newRow("return: the larger side") << "return"
                                                 << "برگشت کالای جدید: علی" << 1;
        QTest::newRow("product") << "product"
                                 << "کالای جدید: سیب" << 1;
        QTest::newRow("variant deleted") << "sku"
                                         << "حذف کالا: قرمز" << 3;
        QTest::newRow("in_out without input: exit") << "exit"
                                                    << "خروجی جدید: سیب" << 1;
        QTest::newRow("in_out entry edited") << "entry"
                                             << "ویرایش ورودی: سیب" << 2;
        // Caption and status are set apart from each other: the status says edited while the text
        // is that of a new cost, so the status must not be worked out from the text.
        QTest::newRow("cost edited reads as new") << "cost"
                                                  << "هزینه جدید: اجاره" << 2;
        QTest::newRow("cash box") << "cash"
                                  << "صندوق جدید: صندوق اصلی" << 1;
        QTest::newRow("bank account edited") << "bank"
                                             << "ویرایش حساب بانکی: ملت" << 2;
        QTest::newRow("deposit: holder's name") << "deposit"
                                                << "واریزی جدید: صندوق اصلی" << 1;
        // Same cash box as the deposit above, but here the caption ends in the word for its type
        // instead of its name.
        QTest::newRow("withdrawal: holder's type") << "withdrawal"
                                                   << "برداشت جدید: صندوق" << 1;
    }
    void statusAndCaption()
    {
        QFETCH(QString, row);
        QFETCH(QString, caption);
        QFETCH(int, status);
        LastChanges log;
        log.read();
        const auto entries = byKey(log.arrayAll);
        // Checked first because value() gives an empty entry for a missing key, and the failure
        // would then look like a wrong caption.
        QVERIFY2(entries.contains(keys.value(row)), qPrintable(keys.value(row)));
        const LastChanges::Struct e = entries.value(keys.value(row));
        QCOMPARE(e.caption, caption);
        QCOMPARE(e.status, status);
    }

    void newestFirstWithTheTimeOfTheChange()
    {
        LastChanges log;
        log.read();
        // Equal times are allowed, since several fixture rows are added at the same reading of the
        // clock.
        for (qsizetype i = 1; i < log.arrayAll.size(); ++i)
            QVERIFY(log.arrayAll.at(i - 1).timeMilli >= log.arrayAll.at(i).timeMilli);
        // A deletion carries the time of the deletion.
        const LastChanges::Struct hasan = byKey(log.arrayAll).value(keys.value("hasan"));
        // The expected time comes from the stored row rather than from counting the fixture's
        // steps, so adding steps to the fixture does not break this.
        QCOMPARE(hasan.timeMilli, testdb::row("person", "name = 'حسن'").value("update_time_milli").toLongLong());
        QVERIFY(hasan.timeMilli > t0);
        // With no search text and the kinds at their defaults, read leaves nothing out of the list
        // on view.
        QCOMPARE(log.arrayToShow.size(), log.arrayAll.size());
    }

    void longChequeAmountKeepsEveryDigit()
    {
        LastChanges log;
        log.read();
        const QString caption = byKey(log.arrayAll).value(keys.value("cheque")).caption;
        QVERIFY2(caption.startsWith(QStringLiteral("چک جدید: مبلغ پرداختی: ")), qPrintable(caption));
        QString digits;
        // Collects the digits in Latin form whatever script the caption uses; grouping marks are
        // no digits and drop out, so only the amount itself is compared.
        for (const QChar c : caption)
            if (c.isDigit())
                digits += QChar(u'0' + c.digitValue());
        QCOMPARE(digits, QStringLiteral("12345678901234567"));
        QVERIFY(caption.endsWith(u' ' + G::currency()));
    }

    // Persons compare their two times as numbers, the other tables as texts.
    void personTimesCompareAsIntegers()
    {
        // Gives "01700000000000", the same number as t0 but a different text. The person ali was
        // created at t0, so compared as numbers the two times are equal and the entry stays Added.
        const QString padded = QStringLiteral("0") + QString::number(t0);
        DB::db().prepare("UPDATE person SET update_time_milli = ?1 WHERE name = 'علی'").bind(1, padded).exec();
        DB::db().prepare("UPDATE product SET update_time_milli = ?1 WHERE name = 'سیب'").bind(1, padded).exec();
        LastChanges log;
        log.read();
        const auto entries = byKey(log.arrayAll);
        QCOMPARE(entries.value(keys.value("ali")).status, int(LastChanges::Added));
        QCOMPARE(entries.value(keys.value("product")).status, int(LastChanges::Edited));
    }

    void searchAndKinds()
    {
        LastChanges log;
        log.read();
        log.search = QStringLiteral("فروش");
        // Filters what was last read into arrayToShow; a changed search text or kind has no effect
        // on the list until this is called.
        log.applyChk();
        QCOMPARE(captions(log.arrayToShow), QStringList{QStringLiteral("فروش جدید: علی")});
        // A person whose name holds the word is found too; the kinds narrow what is found.
        at(now + 1000);
        add("seller", "person", {{"name", QStringLiteral("فروشگاه نور")}});
        // The new person is not in the list until the log is read again, and applyChk then applies
        // the search text that is still set.
        log.read();
        log.applyChk();
        QCOMPARE(log.arrayToShow.size(), 2);
        // Both finds, the sale and the new person, are of the added kind, so this one switch
        // empties the list.
        log.showAdded = false;
        log.applyChk();
        QVERIFY(log.arrayToShow.isEmpty());
        log.showAdded = true;
        log.showEdited = log.showDeleted = false;
        log.applyChk();
        QCOMPARE(log.arrayToShow.size(), 2);

        // Latin letters are matched in their case.
        log = LastChanges();
        // A fresh object replaces the log, which also puts the search text and the kinds back to
        // their defaults.
        at(now + 1000);
        add("latin", "product", {{"name", QStringLiteral("Pen")}});
        log.read();
        log.search = QStringLiteral("pen");
        log.applyChk();
        QVERIFY(log.arrayToShow.isEmpty());
        log.search = QStringLiteral("Pen");
        log.applyChk();
        QCOMPARE(log.arrayToShow.size(), 1);

        log.search.clear();
        // With no kind chosen nothing is shown, even though an empty search text would match all
        // entries.
        log.showAdded = log.showEdited = log.showDeleted = false;
        log.applyChk();
        QVERIFY(log.arrayToShow.isEmpty());
    }

    void sectionsChooseTheSources()
    {
        LastChanges log;
        // Leaves the persons' section on, which covers trades, payments and returns besides the
        // persons themselves.
        log.products = log.finance = false;
        log.read();
        QSet<QString> tables;
        for (const auto &e : std::as_const(log.arrayAll))
            tables.insert(e.tableName);
        QCOMPARE(tables, (QSet<QString>{"person", "buy_sell", "pay_recive", "back_buy_sell"}));
        log.persons = false;
        log.finance = true;
        // Reading again replaces the earlier entries; if it added to them, the persons' tables
        // would still turn up in the set below.
        log.read();
        tables.clear();
        for (const auto &e : std::as_const(log.arrayAll))
            tables.insert(e.tableName);
        QCOMPARE(tables, (QSet<QString>{"cost", "cheque", "fund_acc", "deposit", "withdrawal"}));
        log.finance = false;
        log.read();
        QVERIFY(log.arrayAll.isEmpty());
        // With every section off, read has to empty the list on view as well, or old entries would
        // stay on screen.
        QVERIFY(log.arrayToShow.isEmpty());
    }

    void oneUsersChanges()
    {
        QString user = QStringLiteral("ahmad");
        // The function holds a reference to the local variable, so assigning to user changes who
        // the following writes are made by.
        DB::setUserNameSource([&user] { return user; });
        at(now + 1000);
        const qint64 made = add("made", "product", {{"name", QStringLiteral("ساخت احمد")}});
        user = QStringLiteral("sara");
        edit("product", "product_id", made, {{"info", QStringLiteral("x")}});
        const qint64 edited = add("edited", "product", {{"name", QStringLiteral("ساخت سارا")}});
        user = QStringLiteral("ahmad");
        edit("product", "product_id", edited, {{"info", QStringLiteral("y")}});
        user = QStringLiteral("sara");
        add("other", "product", {{"name", QStringLiteral("فقط سارا")}});
        user = QStringLiteral("o'neil");
        add("quoted", "product", {{"name", QStringLiteral("نقل")}});
        // Taken out as soon as the writes are done, because the function refers to a variable of
        // this test.
        DB::setUserNameSource({});

        // A row counts for a user who created it or changed it last. "made" was created by ahmad
        // and edited by sara, "edited" the other way round, and both are listed; the row that is
        // sara's alone is not. The later edit comes first.
        LastChanges ahmad(QStringLiteral("ahmad"));
        ahmad.read();
        QCOMPARE(captions(ahmad.arrayAll),
                 (QStringList{QStringLiteral("ویرایش کالا: ساخت سارا"), QStringLiteral("ویرایش کالا: ساخت احمد")}));
        // The apostrophe would end a quoted SQL text too early, so the name must reach the query
        // as a value.
        LastChanges quoted(QStringLiteral("o'neil"));
        quoted.read();
        QCOMPARE(captions(quoted.arrayAll), QStringList{QStringLiteral("کالای جدید: نقل")});
    }

    void yearlyRowsOfTheCurrentYearOnly()
    {
        const qint64 other = G::year() + 7;
        // Rows written while this source is set belong to a year seven later than the account's
        // own.
        DB::setCurrentYearSource([other] { return other; });
        at(now + 1000);
        add("old sale", "buy_sell", {{"seller_id", qint64(-1)}, {"buyer_id", qint64(0)}});
        add("old person", "person", {{"name", QStringLiteral("سال دیگر")}});
        // Put back before the log is read, so that it reads for the account's own year and the two
        // rows above are the odd ones.
        DB::setCurrentYearSource({});
        LastChanges log;
        log.read();
        const auto entries = byKey(log.arrayAll);
        // Trades are kept by year and vanish from the log of another year, while persons carry
        // over from year to year.
        QVERIFY(!entries.contains(keys.value("old sale")));
        QVERIFY(entries.contains(keys.value("old person")));
    }

    void clicksOpenTheRecordsView()
    {
        QList<QPair<QString, ScreenHooks::Args>> opened;
        // Stands in for the screens: it notes the name and the arguments of each opening and shows
        // nothing.
        ScreenHooks::setFallback([&](const QString &name, const ScreenHooks::Args &args, std::function<void()>) {
            opened.append({name, args});
        });
        LastChanges log;
        log.read();
        QSet<QString> seen;
        for (const LastChanges::Struct &e : std::as_const(log.arrayAll)) {
            // Entries come newest first, so the one clicked for each table is its latest change.
            if (seen.contains(e.tableName))
                continue;
            seen.insert(e.tableName);
            // Cleared before each click, so a size of exactly 1 means this click opened one view,
            // no more and no fewer.
            opened.clear();
            LastChanges::handelClick(e);
            QVERIFY2(opened.size() == 1, qPrintable(e.tableName));
            bool hasId = false;
            // Any argument may hold the id, so the test does not depend on the views' argument
            // order. Values that are not numbers convert to 0.
            for (const QVariant &v : opened.first().second)
                hasId = hasId || v.toLongLong() == e.rowId;
            QVERIFY2(hasId, qPrintable(e.tableName + u' ' + opened.first().first));
        }
        // Makes sure that no table was missed: four of the persons' section, five of finance, and
        // product, sku and in_out.
        QCOMPARE(seen.size(), 12);
        // A deleted record's view opens all the same.
        opened.clear();
        LastChanges::handelClick(byKey(log.arrayAll).value(keys.value("hasan")));
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLastChanges)
#include "tst_last_changes.moc"
