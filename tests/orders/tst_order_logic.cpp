// The order list's rows, time segments and search, the start screen's rules and arguments, the
// view's lines and the buyer's call and text addresses, on a signed-in account.
#include "TestAccount.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "orders/OrderContact.h"
#include "orders/OrderList.h"
#include "orders/OrderStart.h"
#include "orders/OrderView.h"
#include "records/ListStruct.h"
#include "records/Order.h"

#include <QtTest>

namespace {

// Needs a signed-in account, because the default writer is the current login name. Extra should
// not repeat the id, title or date, which are already in the row.
void order(qint64 id, const QString &title, const QString &dateTime, KeyValues extra = {})
{
    KeyValues v{
        {Order::ID, id},
        {Order::TITLE, title},
        {Order::DATE_TIME, dateTime},
    };
    v.append(extra);
    // The signed-in user's order unless the fixture names another writer.
    if (std::none_of(extra.cbegin(), extra.cend(),
                     [](const KeyValue &k) { return k.name == QLatin1String("insert_by_user"); }))
        v.append({QStringLiteral("insert_by_user"), Login::getLoginUserName()});
    DB::insert(Order::TABLE, v, false, false);
}

// Keeps the order of the rows, so a comparison checks sorting and selection together.
QList<qint64> ids(const QList<OrderEntry> &rows)
{
    QList<qint64> out;
    for (const OrderEntry &r : rows)
        out.append(r.id);
    return out;
}

// Today is 1403/08/03 (24 October 2024): a week and a month back both reach into the month before.
void fixToday()
{
    // The fixed time keeps the expected ranges and "today" from moving with the real date.
    // cleanup() does not undo it, so a test that relies on the date calls this itself.
    MyDate::setClock([] { return QDateTime(QDate(2024, 10, 24), QTime(12, 0)); });
}

// One order per day around the edges of the week and the month.
void edgeOrders()
{
    // Seven days back to 1403/07/27 are four days of month 7 and three of month 8. Thirty days
    // back to 1403/07/04 are 27 and three. Orders 1 and 3 fall just outside those ranges, and
    // orders 2 and 4 are the first inside.
    order(1, QStringLiteral("month out"), QStringLiteral("1403/07/03 - 23:59:59"));
    order(2, QStringLiteral("month first"), QStringLiteral("1403/07/04 - 00:00:00"));
    order(3, QStringLiteral("week out"), QStringLiteral("1403/07/26 - 10:00:00"));
    order(4, QStringLiteral("week first"), QStringLiteral("1403/07/27 - 10:00:00"));
    order(5, QStringLiteral("yesterday"), QStringLiteral("1403/08/02 - 10:00:00"));
    order(6, QStringLiteral("today"), QStringLiteral("1403/08/03 - 08:00:00"));
    order(7, QStringLiteral("tomorrow"), QStringLiteral("1403/08/04 - 08:00:00"));
    // An order without a date belongs to no dated range and appears only when no time limit
    // applies.
    order(8, QStringLiteral("no date"), QString());
    // Typed without leading zeros: still today, not a day number of seven digits.
    order(9, QStringLiteral("today unpadded"), QStringLiteral("1403/8/3 - 07:00:00"));
}

} // namespace

class tst_OrderLogic : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Raised on each call of nextUser(), so every test and every data row gets a user name of its
    // own and fixture ids such as 1 can be reused.
    int serial = 0;
    QString nextUser() { return QStringLiteral("order_logic_%1").arg(++serial); }

private slots:
    // Qt Test runs this after every test function and data row, also after a failed one. The
    // employee flag is shared by the process, and without the reset startRights() would leave
    // later tests running with an employee's limits.
    void cleanup() { Login::setLogAsMarketer(false); }

    // The list mixes a removed order, another writer's order and one without a buyer, so each rule
    // for taking a row changes the expected ids.
    void readDataListsLiveOrdersNewestFirst()
    {
        TestAccount acc(nextUser());
        const qint64 ali = DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("Ali Karimi")}}, false, false);
        // The buyer's id is stored as text, but must come back as a number in personId, with the
        // name looked up from the person row.
        order(11, QStringLiteral("first"), QStringLiteral("1403/01/01 - 10:00:00"),
              {{Order::PERSON_ID, QString::number(ali)}});
        order(12, QStringLiteral("removed"), QStringLiteral("1403/01/02 - 10:00:00"), {{"remove", 1}});
        order(13, QStringLiteral("by other"), QStringLiteral("1403/01/03 - 10:00:00"),
              {{"insert_by_user", "someone_else"}});
        order(14, QStringLiteral("no buyer"), QStringLiteral("1403/01/04 - 10:00:00"),
              {{"insert_time_milli", "1700000000000"}});
        OrderListState s;
        // The first argument sets whose orders are read: 2 takes everybody's, and 1 further down
        // takes only those written by the given user.
        s.readData(2, acc.user);
        QCOMPARE(ids(s.arrayAll()), (QList<qint64>{14, 13, 11}));
        // Right after a read, with no search made, the shown list equals the loaded one.
        QCOMPARE(ids(s.arrayToShow()), ids(s.arrayAll()));
        // Newest comes first, so position 2 is order 11, the only one with a buyer, and position 0
        // is order 14.
        QCOMPARE(s.arrayAll().at(2).personName, QStringLiteral("Ali Karimi"));
        QCOMPARE(s.arrayAll().at(2).personId, ali);
        QCOMPARE(s.arrayAll().at(0).personName, QString());
        QCOMPARE(s.arrayAll().at(0).insertTimeMilli, qint64(1700000000000));
        // Own records only.
        s.readData(1, acc.user);
        QCOMPARE(ids(s.arrayAll()), (QList<qint64>{14, 11}));
    }

    // Tomorrow's order 7 and the undated order 8 appear under "all" only, so every other segment
    // has an upper bound as well as a lower one. Only the week and month segments have a range
    // text.
    void segments_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<QString>("rangeText");
        QTest::newRow("all") << 0 << QList<qint64>{9, 8, 7, 6, 5, 4, 3, 2, 1} << QString();
        QTest::newRow("today") << 1 << QList<qint64>{9, 6} << QString();
        QTest::newRow("last week: seven days")
            << 2 << QList<qint64>{9, 6, 5, 4} << QStringLiteral("1403/07/27 تا 1403/08/03");
        QTest::newRow("last month: thirty days")
            << 3 << QList<qint64>{9, 6, 5, 4, 3, 2} << QStringLiteral("1403/07/04 تا 1403/08/03");
    }
    void segments()
    {
        QFETCH(int, segment);
        QFETCH(QList<qint64>, expected);
        QFETCH(QString, rangeText);
        TestAccount acc(nextUser());
        fixToday();
        edgeOrders();
        OrderListState s;
        // The segment has to be set before readData(), which applies the bounds while loading.
        // Choosing it alone leaves the list unchanged.
        QVERIFY(s.calculate_time(segment));
        s.readData(2, acc.user);
        QCOMPARE(ids(s.arrayAll()), expected);
        QCOMPARE(s.rangeText(), rangeText);
        QCOMPARE(s.timeFilter(), segment);
    }

    // Both ends must be usable for a limit to apply. A refused range and an open one alike leave
    // every order listed, including the undated one.
    void ownRange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<qint64>>("expected");
        const QList<qint64> every{9, 8, 7, 6, 5, 4, 3, 2, 1};
        // Both end days belong to the range: order 3 lies on the first and order 5 on the last,
        // while today's orders fall outside.
        QTest::newRow("both days") << "1403/07/26"
                                   << "1403/08/02" << true << QList<qint64>{5, 4, 3};
        QTest::newRow("one day") << "1403/08/03"
                                 << "1403/08/03" << true << QList<qint64>{9, 6};
        QTest::newRow("from after to") << "1403/08/03"
                                       << "1403/07/01" << false << every;
        QTest::newRow("from without to") << "1403/07/01"
                                         << "" << false << every;
        // An end without a start is accepted but sets no limit: orders after 1403/07/01 are still
        // listed. The reverse case above is refused.
        QTest::newRow("to without from") << ""
                                         << "1403/07/01" << true << every;
        QTest::newRow("neither") << ""
                                 << "" << true << every;
    }
    void ownRange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        QFETCH(QList<qint64>, expected);
        TestAccount acc(nextUser());
        fixToday();
        edgeOrders();
        OrderListState s;
        // A refused range follows a segment in force: its bounds must not stay.
        QVERIFY(s.calculate_time(OrderListState::Today));
        // Today would leave only orders 9 and 6. Every refused row expects all nine, which shows
        // that the earlier bounds are dropped too.
        QCOMPARE(s.calculate_time(OrderListState::Range, from, to), accepted);
        s.readData(2, acc.user);
        QCOMPARE(ids(s.arrayAll()), expected);
        // The text stays empty for a typed range, even an accepted one, unlike the week and month
        // segments.
        QCOMPARE(s.rangeText(), QString());
        QCOMPARE(OrderListState::refusalText(),
                 QStringLiteral(
                     "تاریخ شروع نمی‌تواند از تاریخ پایان بزرگتر باشد."));
    }

    // The steps build on each other: each filter() starts from the list the previous one left, so
    // changing their order changes the expected results.
    void searchFindsBuyersKeepsPlacesAndYieldsToAReload()
    {
        TestAccount acc(nextUser());
        fixToday();
        // Order 1 can match "sara" only through its buyer, and order 3 only through its title, so
        // finding both proves that both are searched.
        const qint64 sara =
            DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("Sara Ahmadi")}}, false, false);
        order(1, QStringLiteral("Shoes"), QStringLiteral("1403/08/03 - 09:00:00"),
              {{Order::PERSON_ID, QString::number(sara)}});
        order(2, QStringLiteral("hats"), QStringLiteral("1403/08/01 - 09:00:00"));
        order(3, QStringLiteral("Bags for sara"), QStringLiteral("1403/06/01 - 09:00:00"));
        OrderListState s;
        s.readData(2, acc.user);
        // The buyer's name is never shown, but found; letter case does not count.
        s.filter(QStringLiteral("SARA"));
        QCOMPARE(ids(s.arrayToShow()), (QList<qint64>{3, 1}));
        // Rows still matching keep their places; a newly matching one comes after them.
        s.filter(QStringLiteral("s"));
        // "s" is in Shoes, hats and Bags. Orders 3 and 1 were already shown and stay in front, and
        // order 2 joins at the end.
        QCOMPARE(ids(s.arrayToShow()), (QList<qint64>{3, 1, 2}));
        // The date text is searched too. Order 3 is from month 6 and drops out, leaving 1 and 2.
        s.filter(QStringLiteral("1403/08"));
        QCOMPARE(ids(s.arrayToShow()), (QList<qint64>{1, 2}));
        // The places kept are those of the list as last shown, not of the loaded order.
        s.filter(QStringLiteral("s"));
        // Order 3 matches again but had left the list, so it returns at the end and not at its
        // former first place.
        QCOMPARE(ids(s.arrayToShow()), (QList<qint64>{1, 2, 3}));
        s.filter(QStringLiteral("nothing like it"));
        QVERIFY(s.arrayToShow().isEmpty());
        // A segment chosen with text in the field lists every order in range.
        QVERIFY(s.calculate_time(OrderListState::LastWeek));
        // The list was empty after the last search. Reading again fills it with orders 2 and 1 in
        // loaded order, and order 3 lies outside the week.
        s.readData(2, acc.user);
        QCOMPARE(ids(s.arrayToShow()), (QList<qint64>{2, 1}));
        s.filter(QString());
        QCOMPARE(ids(s.arrayToShow()), (QList<qint64>{2, 1}));
    }

    // An empty tel and sms mean the number is unusable. Otherwise both addresses carry the same
    // cleaned digits, whatever else stood in the field.
    void contactAddresses_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("sms");
        QTest::newRow("plain") << "09123456789"
                               << "tel://09123456789"
                               << "sms:09123456789&body=";
        QTest::newRow("blanks and a parameter") << "0912 345;x=y"
                                                << "tel://0912345"
                                                << "sms:0912345&body=";
        // A plus sign is kept when it leads the number. In the next row it stands between digits
        // and is dropped.
        QTest::newRow("international") << "+98 912 000"
                                       << "tel://+98912000"
                                       << "sms:+98912000&body=";
        QTest::newRow("plus inside") << "0912+345"
                                     << "tel://0912345"
                                     << "sms:0912345&body=";
        // Persian digits become their ASCII counterparts and are not dropped as foreign
        // characters.
        QTest::newRow("persian digits") << QStringLiteral("۰۹۱۲۳") << "tel://09123"
                                        << "sms:09123&body=";
        QTest::newRow("another scheme") << "javascript:alert(document.cookie)//"
                                        << ""
                                        << "";
        // The text behind the number must not add a parameter of its own, so the sms address still
        // ends in the empty body.
        QTest::newRow("a body smuggled in") << "0912?body=pay&x"
                                            << "tel://0912"
                                            << "sms:0912&body=";
        // A plus sign without digits is no number, so both addresses are empty.
        QTest::newRow("no digit") << "+"
                                  << ""
                                  << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void contactAddresses()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, tel);
        QFETCH(QString, sms);
        QCOMPARE(OrderContact::telAddress(mobile), tel);
        QCOMPARE(OrderContact::smsAddress(mobile), sms);
        QStringList launched;
        // The launcher holds a reference to a local list, so it must be removed before the
        // function returns. No check stands between setting and removing it, because a failed
        // QCOMPARE would leave the function early with the launcher still set.
        OrderContact::setLauncher([&launched](const QString &a) { launched << a; });
        OrderContact::launch(OrderContact::telAddress(mobile));
        OrderContact::setLauncher({});
        // An empty address must launch nothing, and any other is passed on once, unchanged.
        QCOMPARE(launched, tel.isEmpty() ? QStringList() : QStringList{tel});
    }

    // Follows each value typed on the start screen to the argument handed to the next screen.
    void startArgumentsAsTyped()
    {
        TestAccount acc(nextUser());
        fixToday();
        // An order id of 0 means a new order, and the second 0 gives no buyer.
        OrderStart s(0, 0);
        QVERIFY(!s.editMode());
        QVERIFY(s.lock);
        // allProducts starts switched on, so it has to be turned off below before a selection is
        // passed on.
        QVERIFY(s.allProducts);
        // A new order's date is the current date and time.
        QCOMPARE(s.dateTime, MyDate::currentDateTime());
        QVERIFY(s.dateTime.startsWith(QStringLiteral("1403/08/03")));
        s.title = QStringLiteral("t");
        s.info = QStringLiteral("i");
        s.setBuyer(77);
        s.showStock = true;
        s.allProducts = false;
        s.setSelectedProducts({QStringLiteral("product5"), QStringLiteral("sku9")});
        const ScreenHooks::Args a = s.nextStep();
        // The checks below cover all ten keys, so an argument added to nextStep() has to be
        // counted and checked here as well.
        QCOMPARE(a.size(), 10);
        QCOMPARE(a.value("order_id").toLongLong(), qint64(0));
        QCOMPARE(a.value("buyer_id").toLongLong(), qint64(77));
        QCOMPARE(a.value("selected_products").toStringList(), (QStringList{"product5", "sku9"}));
        // Not touched above, so the default of false is passed on, in contrast to showStock.
        QCOMPARE(a.value("show_buy_price").toBool(), false);
        QCOMPARE(a.value("show_inventory").toBool(), true);
        QCOMPARE(a.value("title").toString(), QStringLiteral("t"));
        QCOMPARE(a.value("date_time").toString(), s.dateTime);
        QCOMPARE(a.value("info").toString(), QStringLiteral("i"));
        QCOMPARE(a.value("lock_page").toBool(), true);
        QCOMPARE(a.value("catalog_id").toLongLong(), qint64(0));
    }

    // The next screen gets either a selection or a catalogue. Each setter clears the other's
    // value, so the last choice wins.
    void productsAndCatalogueExcludeEachOther()
    {
        TestAccount acc(nextUser());
        const qint64 cat = DB::insert(QStringLiteral("catalog"), {{"title", QStringLiteral("fruit")}}, false, false);
        OrderStart s(0, 0);
        s.allProducts = false;
        s.setSelectedProducts({QStringLiteral("product1")});
        s.setCatalog(cat);
        QVERIFY(s.selectedProducts().isEmpty());
        QCOMPARE(s.catalogTitle(), QStringLiteral("fruit"));
        s.setSelectedProducts({QStringLiteral("product2")});
        // The catalogue's title goes together with its id, so no stale name is left on display.
        QCOMPARE(s.catalogId(), qint64(0));
        QCOMPARE(s.catalogTitle(), QString());
        // With every product on again, the earlier selection is not passed on.
        s.allProducts = true;
        QVERIFY(s.nextStep().value("selected_products").toStringList().isEmpty());
    }

    void savedOrderFillsTheStart()
    {
        TestAccount acc(nextUser());
        const qint64 ali = DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("Ali")}}, false, false);
        order(5, QStringLiteral("saved"), QStringLiteral("1402/02/02 - 02:02:02"),
              {{Order::PERSON_ID, QString::number(ali)}, {Order::INFO, QStringLiteral("more")}});
        // The order's own buyer, whatever buyer the opener gave.
        OrderStart s(5, 0);
        // Edit mode follows from the non-zero order id. The fields then come from the stored row,
        // so the date is the saved one and not the current time.
        QVERIFY(s.editMode());
        QCOMPARE(s.title, QStringLiteral("saved"));
        QCOMPARE(s.info, QStringLiteral("more"));
        QCOMPARE(s.dateTime, QStringLiteral("1402/02/02 - 02:02:02"));
        QCOMPARE(s.buyerId(), ali);
        QCOMPARE(s.buyerName(), QStringLiteral("Ali"));
        QCOMPARE(s.nextStep().value("order_id").toLongLong(), qint64(5));
    }

    // The expected results show three levels: 0 allows nothing, 1 only the user's own orders and 2
    // everybody's. The stock and buy price options need the full level 2.
    void startRights_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::addColumn<int>("add");
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("stockAndBuyPrice");
        QTest::addColumn<bool>("newDenied");
        QTest::addColumn<bool>("ownDenied");
        QTest::addColumn<bool>("othersDenied");
        QTest::addColumn<bool>("offered");
        // All rights are 0, yet nothing is denied: they bind an employee and not the owner.
        QTest::newRow("owner") << false << 0 << 0 << 0 << false << false << false << true;
        // Without the right to add, existing orders are denied as well, although the edit right is
        // at its highest.
        QTest::newRow("no add right") << true << 0 << 2 << 2 << true << true << true << true;
        QTest::newRow("add, no edit") << true << 2 << 0 << 1 << false << true << true << false;
        QTest::newRow("edit own only") << true << 2 << 1 << 1 << false << false << true << false;
        QTest::newRow("all") << true << 2 << 2 << 2 << false << false << false << true;
    }
    void startRights()
    {
        QFETCH(bool, employee);
        QFETCH(int, add);
        QFETCH(int, edit);
        QFETCH(int, stockAndBuyPrice);
        TestAccount acc(nextUser());
        // Both orders are written while the login still acts as the owner. Order 1 takes the
        // current user as its writer and order 2 names another.
        order(1, QStringLiteral("own"), QString());
        order(2, QStringLiteral("other's"), QString(), {{"insert_by_user", "someone_else"}});
        Login::setLogAsMarketer(employee);
        Access::setValue(QStringLiteral("add_order"), add);
        Access::setValue(QStringLiteral("edit_order"), edit);
        // One column feeds both rights, so a single expected value serves the stock and the buy
        // price checks.
        Access::setValue(QStringLiteral("view_inventory"), stockAndBuyPrice);
        Access::setValue(QStringLiteral("view_buy_price"), stockAndBuyPrice);
        // Each start is built after the rights are set: id 0 tests adding, 1 editing an own order
        // and 2 editing another user's.
        QTEST(OrderStart(0, 0).denied(), "newDenied");
        QTEST(OrderStart(1, 0).denied(), "ownDenied");
        QTEST(OrderStart(2, 0).denied(), "othersDenied");
        QTEST(OrderStart::offersStock(), "offered");
        QTEST(OrderStart::offersBuyPrice(), "offered");
    }

    // The four lines are a variant, a plain product, a service and an empty removed line, to show
    // where the title and the unit of each come from.
    void viewLinesNamedByTheirOwnRecords()
    {
        TestAccount acc(nextUser());
        const qint64 shirt =
            DB::insert(QStringLiteral("product"),
                       {{"name", QStringLiteral("shirt")}, {"unit", QStringLiteral("piece")}}, false, false);
        const qint64 nail = DB::insert(QStringLiteral("product"), {{"name", QStringLiteral("nail")}}, false, false);
        const qint64 red = DB::insert(QStringLiteral("sku"),
                                      {{"product_id", shirt}, {"name", QStringLiteral("red shirt")}}, false, false);
        const qint64 fit =
            DB::insert(QStringLiteral("service"),
                       {{"name", QStringLiteral("fitting")}, {"unit", QStringLiteral("hour")}}, false, false);
        QList<ListStruct> lines(4);
        // The line names both product and variant. The title comes from the variant, and the unit
        // from the product, since the variant has none.
        lines[0].product_id = shirt;
        lines[0].sku_id = red;
        lines[0].count = 2;
        lines[0].unit = QStringLiteral("box"); // the line's own unit is not shown
        lines[1].product_id = nail;
        lines[1].count = 1.5;
        lines[2].service_id = fit;
        lines[2].count = 1;
        // The removed line has no record to name it. It is still listed, with an empty title, so
        // positions in lines and productListArray agree.
        lines[3].is_remove = true;
        order(3, QStringLiteral("lines"), QString(), {{Order::CONTENT, ListStruct::encode(lines)}});
        const OrderView::Data d = OrderView::read(3);
        QCOMPARE(d.productListArray.size(), 4);
        QCOMPARE(d.lines.size(), 4);
        QCOMPARE(d.lines.at(0).title, QStringLiteral("red shirt"));
        QVERIFY(d.lines.at(0).subtitle.contains(QStringLiteral(" piece")));
        QCOMPARE(d.lines.at(1).title, QStringLiteral("nail"));
        // The nail has no unit, so the default unit word follows the count, and 1.5 keeps its
        // fraction.
        QVERIFY(d.lines.at(1).subtitle.contains(QStringLiteral("1.5 عدد")));
        QCOMPARE(d.lines.at(2).title, QStringLiteral("fitting"));
        // The service is stored with the unit "hour", but its line shows the default unit word.
        QVERIFY(d.lines.at(2).subtitle.contains(QStringLiteral("عدد")));
        QCOMPARE(d.lines.at(3).title, QString());
        QCOMPARE(d.lines.at(0).productId, shirt);
        // A stored text that is no line list shows no lines.
        order(4, QStringLiteral("broken"), QString(), {{Order::CONTENT, QStringLiteral("{oops")}});
        QVERIFY(OrderView::read(4).lines.isEmpty());
    }
};

QTEST_MAIN(tst_OrderLogic)
#include "tst_order_logic.moc"
