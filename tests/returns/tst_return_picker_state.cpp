/*
 * Tests the data side of the returned-lines picker without any window: which invoices it lists,
 * how it titles them and their lines, how it searches and how it keeps a choice. Every test starts
 * from the same rows, written anew into a fresh account, then builds a SelectFromTransactionsState
 * for a kind and a person and loads it before filtering, expanding or ticking. Invoices are dated
 * by a running counter, so the order of the inserts sets both the expected order and the dates
 * that some tests spell out. The ids kept in members link the expected results to those rows.
 */
#include "TestAccount.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "db/DB.h"
#include "returns/SelectFromTransactionsState.h"

#include <QtTest>

#include <memory>

// The returned-lines picker's list on one fixture: a customer with sales in two fiscal years
// and by two users, a purchase from the same person, lines of a plain product, of a variant,
// in a sub-unit, of a service, a removed line and a return line, and an invoice of services
// only.
class TestReturnPickerState : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempEnv> env;
    // Made anew for each test, while env is created once in initTestCase and serves them all.
    std::unique_ptr<TestAccount> acc;
    int serial = 0;
    // Day of the month for the next invoice. init resets it, so bossSale, the second one, falls on
    // 1405/09/02 and newestSale, the seventh, on 1405/09/07. A new invoice inserted between them
    // would shift the dates the tests compare with.
    int day = 0;
    // The fiscal year the account is opened in; oldSale is written with year - 1, that is 2, and
    // must stay out of the lists.
    static constexpr qint64 year = 3;
    qint64 customer = 0, other = 0;
    qint64 oldSale = 0, bossSale = 0, clerkSale = 0, servicesOnly = 0, newestSale = 0, purchase = 0;
    qint64 plainLine = 0, variantLine = 0, subLine = 0, clerkLine = 0, newestLine = 0, purchaseLine = 0, oldLine = 0;

    // Writes an invoice dated one day after the previous one, with the day padded to two digits so
    // that dates also sort as text. -1 stands for the shop: as seller it makes a sale, as buyer a
    // purchase.
    qint64 invoice(qint64 buyer, qint64 seller, const QString &user, const QString &amount, qint64 y = year,
                   qint64 removed = 0)
    {
        return DB::insert(QStringLiteral("buy_sell"),
                          {{"buyer_id", buyer},
                           {"seller_id", seller},
                           {"amount", amount},
                           {"date_time", QStringLiteral("1405/09/%1 - 10:00:00").arg(++day, 2, 10, QLatin1Char('0'))},
                           {"insert_by_user", user},
                           {"remove", removed},
                           {"year", y}},
                          false);
    }
    // v is taken by value and completed with the invoice and the year, so a caller gives only what
    // sets its line apart. The year must be that of the invoice, which is why the line of oldSale
    // passes it explicitly.
    qint64 line(qint64 invoiceId, KeyValues v, qint64 y = year)
    {
        v << KeyValue(QStringLiteral("buy_sell_id"), invoiceId) << KeyValue(QStringLiteral("year"), y);
        return DB::insert(QStringLiteral("in_out"), v, false);
    }
    // The shown invoices by their names in the fixture.
    QStringList shown(const SelectFromTransactionsState &s) const
    {
        // Ids without a name are printed as numbers. The removed invoice and the one of the other
        // person are not named here, so if either were listed, the failure would show its id.
        const QHash<qint64, QString> names{{bossSale, "boss"},     {clerkSale, "clerk"},   {servicesOnly, "services"},
                                           {newestSale, "newest"}, {purchase, "purchase"}, {oldSale, "old"}};
        QStringList out;
        // shownInvoices holds positions in allInvoices, in display order, not invoice ids.
        for (int i : s.shownInvoices)
            out << names.value(s.allInvoices.at(i).buy_sell_id, QString::number(s.allInvoices.at(i).buy_sell_id));
        return out;
    }
    QList<Struct_InOut> linesOf(const SelectFromTransactionsState &s, qint64 id)
    {
        // An unknown invoice, lines not read yet and an invoice without lines all give an empty
        // list here, so an empty result alone does not tell which it was.
        for (const Struct_BuySell &e : s.allInvoices)
            if (e.buy_sell_id == id)
                return e.lines.value_or(QList<Struct_InOut>());
        return {};
    }

private slots:
    void initTestCase() { env = std::make_unique<TempEnv>(); }
    void init()
    {
        acc =
            std::make_unique<TestAccount>(QStringLiteral("picker_%1").arg(++serial), TestAccount::Create::Schema, year);
        day = 0;
        // Fixes who counts as the current user; the cases limited to own documents keep the rows
        // entered by boss and drop those of clerk.
        Login::setLoginUserName(QStringLiteral("boss"));
        customer = DB::insert(QStringLiteral("person"), {{"name", "مشتری"}}, false);
        other = DB::insert(QStringLiteral("person"), {{"name", "دیگری"}}, false);
        const qint64 plain =
            DB::insert(QStringLiteral("product"), {{"name", "شیر"}, {"unit", "عدد"}, {"unit_sub", "بسته"}}, false);
        // Has no unit, so its lines show which word the title falls back to.
        const qint64 bare = DB::insert(QStringLiteral("product"), {{"name", "نان"}}, false);
        const qint64 advanced = DB::insert(QStringLiteral("product"),
                                           {{"name", "پیراهن"}, {"unit", "عدد"}, {"is_advanced_product", 1}}, false);
        const qint64 red = DB::insert(QStringLiteral("sku"), {{"product_id", advanced}, {"name", "قرمز"}}, false);
        const qint64 service = DB::insert(QStringLiteral("service"), {{"name", "نصب"}}, false);

        oldSale = invoice(customer, -1, "boss", "100", year - 1);
        oldLine = line(oldSale, {{"product_id", plain}, {"output", "1"}}, year - 1);
        bossSale = invoice(customer, -1, "boss", "1500");
        plainLine = line(bossSale, {{"product_id", plain}, {"output", "2"}});
        variantLine = line(bossSale, {{"product_id", advanced}, {"sku_id", red}, {"output", "1"}});
        // Same product as plainLine but counted in the sub-unit, so its title must use unit_sub.
        subLine = line(bossSale, {{"product_id", plain}, {"output", "3"}, {"is_sub", 1}});
        // This line and the two after it must not be offered: a service, a removed line and a line
        // that belongs to a return. Their ids are not kept because no result may contain them.
        line(bossSale, {{"service_id", service}, {"output", "1"}});
        line(bossSale, {{"product_id", plain}, {"output", "9"}, {"remove", 1}});
        line(bossSale, {{"product_id", plain}, {"input", "1"}, {"back_buy_sell_id", 777}});
        clerkSale = invoice(customer, -1, "clerk", "700");
        clerkLine = line(clerkSale, {{"product_id", bare}, {"output", "4"}});
        servicesOnly = invoice(customer, -1, "boss", "50");
        line(servicesOnly, {{"service_id", service}, {"output", "1"}});
        // Removed, and below it a sale to somebody else; neither may appear in any list of
        // customer.
        invoice(customer, -1, "boss", "900", year, 1);
        invoice(other, -1, "boss", "300");
        newestSale = invoice(customer, -1, "boss", "2000");
        newestLine = line(newestSale, {{"product_id", bare}, {"output", "1"}});
        // The only purchase in the fixture, entered by clerk, so it disappears when boss may see
        // only his own.
        purchase = invoice(-1, customer, "clerk", "400");
        purchaseLine = line(purchase, {{"product_id", plain}, {"input", "5"}});
    }
    void cleanup()
    {
        // The marketer flag and the rights are set through static calls and would otherwise carry
        // over into the next test.
        Login::setLogAsMarketer(false);
        for (const char *r : {"view_sell", "view_buy"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        acc.reset();
    }

    // Which invoices are listed: the person's live documents of the year and kind, newest
    // first, within the view right.
    void listing_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<int>("viewSell");
        QTest::addColumn<int>("viewBuy");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sales") << true << 2 << 2 << "لیست فروشها" << QStringList{"newest", "services", "clerk", "boss"};
        // The clerk's sale drops out at level 1. The purchase right stays at 2, so reading the
        // wrong right would leave the sale in and fail.
        QTest::newRow("own sales only") << true << 1 << 2 << "لیست فروشها" << QStringList{"newest", "services", "boss"};
        // The levels are crossed the other way here: the sale right is 1, yet the clerk's purchase
        // must still be listed.
        QTest::newRow("purchases") << false << 1 << 2 << "لیست خریدها" << QStringList{"purchase"};
        QTest::newRow("own purchases only") << false << 2 << 1 << "لیست خریدها" << QStringList{};
    }
    void listing()
    {
        QFETCH(bool, sale);
        QFETCH(int, viewSell);
        QFETCH(int, viewBuy);
        // The rights are tried as a marketer, so that the levels set below have an effect on the
        // list.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_sell"), viewSell);
        Access::setValue(QStringLiteral("view_buy"), viewBuy);
        SelectFromTransactionsState s(sale, customer);
        s.loadBuySellList();
        QTEST(s.title(), "title");
        QTEST(shown(s), "expected");
    }

    void titlesAndLines()
    {
        SelectFromTransactionsState s(true, customer);
        s.loadBuySellList();
        // The list runs from newest to oldest, so the last shown invoice is the earliest of the
        // year, bossSale.
        const Struct_BuySell &first = s.allInvoices.at(s.shownInvoices.last());
        QCOMPARE(first.buy_sell_id, bossSale);
        QCOMPARE(first.title, QStringLiteral("1405/09/02 - 10:00:00 (") + Formater::formaterBold(1500) + u' '
                                  + G::currency() + u')');
        const QList<Struct_InOut> lines = linesOf(s, bossSale);
        QList<qint64> ids;
        QStringList texts;
        for (const Struct_InOut &l : lines) {
            ids << l.in_out_id;
            texts << l.title;
        }
        // Service, removed and return lines cannot be returned.
        QCOMPARE(ids, (QList<qint64>{plainLine, variantLine, subLine}));
        // Each title is the product, the variant if there is one, then the amount in bold with the
        // unit. The third line takes unit_sub because of is_sub.
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("شیر (") + Formater::formaterBold(2) + QStringLiteral(" عدد)"),
                              QStringLiteral("پیراهن قرمز (") + Formater::formaterBold(1) + QStringLiteral(" عدد)"),
                              QStringLiteral("شیر (") + Formater::formaterBold(3) + QStringLiteral(" بسته)")}));
        // A product without a unit gets a general counting word in its place.
        QCOMPARE(linesOf(s, clerkSale).first().title,
                 QStringLiteral("نان (") + Formater::formaterBold(4) + QStringLiteral(" تعداد)"));
        QVERIFY(linesOf(s, servicesOnly).isEmpty());
        // Expanding an invoice without product lines adds no row; the lines follow their tile.
        s.toggleExpanded(servicesOnly);
        s.toggleExpanded(bossSale);
        // Four tiles plus the three lines of bossSale make seven rows; the expanded invoice of
        // services adds none.
        QCOMPARE(s.rows().size(), s.shownInvoices.size() + 3);
        // Lines are numbered from 0 within their invoice, so 2 is the third line of bossSale,
        // whose tile is the last one.
        QCOMPARE(s.rows().last().line, 2);
        // The reader of one invoice gives the same lines.
        Struct_BuySell fresh;
        // Only the id is filled in. The call both returns the lines and stores them in
        // fresh.lines, which the next check reads.
        fresh.buy_sell_id = bossSale;
        QCOMPARE(s.buildExpandableContent(fresh).size(), qsizetype(3));
        QCOMPARE(fresh.lines->at(1).title, lines.at(1).title);
        // An invoice's own title is searched too, without its markup.
        s.filter(QStringLiteral("1405/09/07"));
        // Only newestSale was written on the seventh day, so the date in its title is enough to
        // find it.
        QCOMPARE(shown(s), QStringList{"newest"});
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Two lines of one invoice match: the invoice is shown once.
        QTest::newRow("two lines of one invoice") << QStringLiteral("شیر") << QStringList{"boss"};
        QTest::newRow("variant name") << QStringLiteral("قرمز") << QStringList{"boss"};
        // No test step expands a tile before filtering, so the lines must be searchable without
        // having been opened.
        QTest::newRow("a product in invoices never opened") << QStringLiteral("نان") << QStringList{"newest", "clerk"};
        // The amounts in the titles are set in bold, so a search over the raw title would find the
        // tag in many invoices.
        QTest::newRow("markup is not text") << QStringLiteral("b>") << QStringList{};
        QTest::newRow("service lines are not searched") << QStringLiteral("نصب") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{"newest", "services", "clerk", "boss"};
    }
    void search()
    {
        QFETCH(QString, text);
        SelectFromTransactionsState s(true, customer);
        s.loadBuySellList();
        s.filter(text);
        QTEST(shown(s), "expected");
        // The typed text is kept as it came, including the empty one.
        QCOMPARE(s.searchText, text);
    }

    void selection()
    {
        SelectFromTransactionsState s(true, customer);
        s.loadBuySellList();
        // toggle returns the new state: true when the line is now ticked, false when the tick was
        // taken off.
        QVERIFY(s.toggle(subLine));
        QVERIFY(s.toggle(newestLine));
        QVERIFY(s.toggle(plainLine));
        QVERIFY(s.toggle(clerkLine));
        QVERIFY(!s.toggle(clerkLine));
        QVERIFY(!s.isSelected(clerkLine));
        // The choice lives beside the list: a search that hides its invoices keeps it.
        s.filter(QStringLiteral("قرمز"));
        // Only bossSale matches this text, so newestLine is hidden, yet it keeps its place between
        // the other two in the order of ticking.
        QCOMPARE(s.selected_inouts, (QList<qint64>{subLine, newestLine, plainLine}));
        // The label counts the ticked lines in Persian digits: four were ticked and one was taken
        // back, which leaves three.
        QVERIFY(s.applyLabel().contains(QStringLiteral("۳")));
        s.filter(QString());
        QCOMPARE(s.selected_inouts, (QList<qint64>{subLine, newestLine, plainLine}));
    }

    // Many lines of one product in one reading: each keeps its own variant and its own unit.
    void linesOfOneProduct()
    {
        // One product with two units and two variants, so anything remembered per product instead
        // of per line would show up as a wrong name or unit.
        const qint64 coat =
            DB::insert(QStringLiteral("product"),
                       {{"name", "کت"}, {"unit", "عدد"}, {"unit_sub", "جفت"}, {"is_advanced_product", 1}}, false);
        const qint64 black = DB::insert(QStringLiteral("sku"), {{"product_id", coat}, {"name", "مشکی"}}, false);
        const qint64 white = DB::insert(QStringLiteral("sku"), {{"product_id", coat}, {"name", "سفید"}}, false);
        const qint64 sale = invoice(customer, -1, "boss", "10");
        line(sale, {{"product_id", coat}, {"sku_id", black}, {"output", "1"}});
        // The only line in the sub-unit. The fourth line has the same variant in the main unit, so
        // a unit carried over from this one would be noticed.
        line(sale, {{"product_id", coat}, {"sku_id", white}, {"output", "2"}, {"is_sub", 1}});
        line(sale, {{"product_id", coat}, {"sku_id", black}, {"output", "3"}});
        line(sale, {{"product_id", coat}, {"sku_id", white}, {"output", "4"}});
        SelectFromTransactionsState s(true, customer);
        s.loadBuySellList();
        QStringList plain;
        // Reads plain, the title without markup, which is why the expected texts below use
        // formater and not formaterBold.
        for (const Struct_InOut &l : linesOf(s, sale))
            plain << l.plain;
        // The return type is spelled out so that the joined parts become a real QString before the
        // temporaries they were built from are gone.
        const auto text = [](const char *name, double n, const char *unit) -> QString {
            return QString::fromUtf8(name) + QStringLiteral(" (") + Formater::formater(n) + u' '
                   + QString::fromUtf8(unit) + u')';
        };
        QCOMPARE(plain, (QStringList{text("کت مشکی", 1, "عدد"), text("کت سفید", 2, "جفت"), text("کت مشکی", 3, "عدد"),
                                     text("کت سفید", 4, "عدد")}));
    }

    void noInvoices()
    {
        // This person has one sale but no purchase, so the empty result shows that the kind of
        // invoice is respected as well as the person.
        SelectFromTransactionsState s(false, other);
        s.loadBuySellList();
        QVERIFY(s.allInvoices.isEmpty());
        QVERIFY(s.rows().isEmpty());
    }
};

// No widget is created, so a core application object is enough and the test can run without a
// display.
QTEST_GUILESS_MAIN(TestReturnPickerState)
#include "tst_return_picker_state.moc"
