/*
 * Exercises the record picker from the outside: each test opens it for a kind of record, types,
 * taps, filters or edits in it, and compares the ids, texts and follow-up screens with a fixed set
 * of rows. Qt Test runs init() before every test function and data row, and cleanup() after it, so
 * each run gets its own account, a fixed clock and freshly stored rows. Most tests go through
 * open(), and settle() has to follow an action before its result is read. Screens the picker would
 * open are replaced by hooks from record(), which log the call in a shared list and close at once.
 */
#include "TestAccount.h"
#include "screens/Settle.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "core/G.h"
#include "db/KeyValue.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "lists/RecordSelectKinds.h"
#include "lists/SelectKinds.h"
#include "lists/screens/ActivitySelect.h"
#include "lists/screens/ListsScreens.h"
#include "lists/screens/ShippingBoxes.h"
#include "lists/screens/TimeRangeBar.h"
#include "product/ProductSelectKinds.h"
#include "stock/StockSelectKinds.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>

namespace {

using drive::settle;

// Second user of the fixture. Rows stamped with it must drop out wherever a right is limited to
// the user's own rows.
const QString other = QStringLiteral("other");

void put(const QString &table, KeyValues values) { DB::insert(table, values, false, false); }

// Takes the list by value, so the caller's order stays as it was. Only the actual ids pass through
// here, which means expected lists in the data tables have to be written in ascending order.
QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Fixture rows meant for a list have ids from 101 up, so the cut at 100 separates them from
// defaults. The cheque groups have ids 1 to 5 and would vanish here, hence withDefaults for that
// kind.
QList<qint64> idsOf(const QList<SelectKinds::Row> &rows, bool withDefaults = false)
{
    QList<qint64> out;
    for (const SelectKinds::Row &r : rows)
        if (withDefaults || r.id >= 100) // the schema's own default rows (cash box, store …) lie below
            out << r.id;
    return out;
}

// One captured request to open a screen, with the arguments the picker passed to it.
struct Opened
{
    QString screen;
    ScreenHooks::Args args;
};

} // namespace

// The members are shared by all tests and rebuilt or emptied in init(). Their teardown order in
// cleanup() matters: the host goes before the account whose rows its screens display.
class TestSelectKinds : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts up on each init(), giving accounts kinds_1, kinds_2 and so on, so no two runs in one
    // process use the same account name.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    // The date text is read from the fixed clock in init(), and the fixture counts its sale dates
    // back from it.
    QString today, ali, reza;
    // Filled by the hooks of record() in the order of opening. A test that checks a second batch
    // clears it in between.
    QList<Opened> opened;

    // Records what the picker opens; `onOpen` may store a row before the screen "closes".
    void record(const QString &screen, std::function<void()> onOpen = {})
    {
        // The screen name and onOpen are captured by copy because the hook runs long after
        // record() has returned. Variables that onOpen itself captures by reference must still be
        // alive when the picker opens the screen.
        ScreenHooks::set(screen, [this, screen, onOpen](const ScreenHooks::Args &args, std::function<void()> onClose) {
            opened.append({screen, args});
            // Runs before onClose because the picker reloads when the editor closes, and the
            // reload can only find a row that is already stored.
            if (onOpen)
                onOpen();
            if (onClose)
                onClose();
        });
    }

    // Each kind has its own hundred of ids, so a wrong id in a failed comparison tells which table
    // it came from. Most tables hold one row of the account's user and one of the other user; some
    // add a removed row that no list may show. Needs the account and the date text, so init()
    // calls it after both are set. Changing a row here means checking the expected ids of every
    // test that lists its kind.
    void fixture()
    {
        const QString me = acc->user;
        const auto by = [](const QString &u) { return KeyValue(QStringLiteral("insert_by_user"), u); };
        const auto gone = KeyValue(QStringLiteral("remove"), 1);
        // In double arithmetic 0.1 + 0.2 gives 0.30000000000000004, so subtracting 0.3 naively
        // would leave a tiny remainder. rowTexts() expects this fund to show a balance of exactly
        // zero. Type 1 also keeps it out of the "acc" kind.
        put("fund_acc", {{"fund_acc_id", 101},
                         {"name", "صندوق"},
                         {"type", 1},
                         {"deposit", KeyValue::doubleText(0.1 + 0.2)},
                         {"withdrawal", "0.3"},
                         by(me)});
        // 100 in and 250 out leaves -150, the case for the shortage wording in rowTexts(). Being
        // of type 2 and not removed, it is the one row the "acc" kind should list.
        put("fund_acc", {{"fund_acc_id", 102},
                         {"name", "بانک ملت"},
                         {"type", 2},
                         {"deposit", "100"},
                         {"withdrawal", "250"},
                         by(other)});
        put("fund_acc", {{"fund_acc_id", 103}, {"name", "حذف شده"}, {"type", 2}, by(me), gone});
        put("cost_group", {{"cost_group_id", 201}, {"name", "اجاره"}, by(me)});
        put("cost_group", {{"cost_group_id", 202}, {"name", "حمل"}, by(other)});
        put("cost_group", {{"cost_group_id", 203}, {"name", "قدیمی"}, by(me), gone});
        put("service", {{"service_id", 301}, {"name", "نصب"}, by(me)});
        put("service", {{"service_id", 302}, {"name", "تعمیر"}, by(other)});
        put("service", {{"service_id", 303}, {"name", "حذف"}, by(me), gone});
        put("invoice_cost", {{"invoice_cost_id", 401}, {"name", "بسته‌بندی"}, by(me)});
        put("invoice_cost", {{"invoice_cost_id", 402}, {"name", "ارسال"}, by(other)});
        put("sku", {{"sku_id", 501}, {"product_id", 50}, {"name", "قرمز"}, by(me)});
        put("sku", {{"sku_id", 502}, {"product_id", 50}, {"name", "آبی"}, by(other)});
        // Belongs to product 60, so it must stay away when the picker is asked for product 50,
        // even though the same user entered it.
        put("sku", {{"sku_id", 503}, {"product_id", 60}, {"name", "سبز"}, by(me)});
        put("store", {{"store_id", 601}, {"name", "انبار من"}, by(me)});
        put("store", {{"store_id", 602}, {"name", "انبار دیگری"}, by(other)});
        // The row's label comes from the name inside the JSON value, not from the key. Without a
        // custom layout, its pencil leads to the profile editor.
        put("setting", {{"setting_id", 701},
                        {"setting_key", "paper_preset_1"},
                        {"setting_value", R"([{"name":"برچسب ۴۰×۲۵"}])"},
                        by(me)});
        // The custom_layout entry is what sends this template to the designer in
        // labelTemplateEditors().
        put("setting", {{"setting_id", 702},
                        {"setting_key", "paper_preset_2"},
                        {"setting_value", R"([{"name":"آزاد","custom_layout":{"elements":[{"type":"text"}]}}])"},
                        by(other)});
        // LIKE would take the underscores as wildcards and list this one.
        put("setting",
            {{"setting_id", 703}, {"setting_key", "paperXpresetX3"}, {"setting_value", R"([{"name":"no"}])"}});
        // A value that does not parse: the row is still expected in the list, with an empty name
        // and a working pencil.
        put("setting", {{"setting_id", 704}, {"setting_key", "paper_preset_bad"}, {"setting_value", "{broken"}});
        put("setting",
            {{"setting_id", 705}, {"setting_key", "paper_preset_5"}, {"setting_value", R"([{"name":"x"}])"}, gone});

        put("person", {{"person_id", 21}, {"name", "علی رضایی"}});
        put("person", {{"person_id", 22}, {"name", "رضا کریمی"}});
        // Stores a sale dated daysBack days before today at 10:00, eight hours before the fixed
        // time of 18:00. The seller is -1 and the buyer a person id; extra adds columns such as
        // the removal mark or another year.
        const auto sale = [&](qint64 id, qint64 buyer, int status, int daysBack, const QString &user,
                              KeyValues extra = {}) {
            KeyValues v{{"buy_sell_id", id},
                        {"seller_id", -1},
                        {"buyer_id", buyer},
                        {"amount", "1500000"},
                        {"send_status", status},
                        {"insert_time_milli", TestAccount::clock},
                        {"date_time", MyDate::dateAddDay(today, -daysBack) + QStringLiteral(" - 10:00:00")},
                        by(user)};
            v.append(extra);
            put("buy_sell", v);
        };
        // The four sales that should be listed lie 0, 3, 10 and 40 days back, so every period
        // choice cuts the list at a different place. Their send states 0, 3 and 7 serve the
        // shipping boxes.
        sale(801, 21, 0, 0, me);
        // Buyer 0 matches no person, so this row's text begins directly with the separator. Three
        // days before the third day of the year is already the old year.
        sale(802, 0, 3, 3, other);
        sale(803, 21, 7, 10, me);
        // The next three must never appear among the sales: this one carries year 7, 805 is
        // removed, and 806 has the person as seller and -1 as buyer, the reverse of a sale.
        sale(804, 21, 7, 0, me, {{"year", 7}});
        sale(805, 21, 0, 0, me, {gone});
        put("buy_sell", {{"buy_sell_id", 806},
                         {"seller_id", 21},
                         {"buyer_id", -1},
                         {"amount", "5"},
                         {"date_time", today + QStringLiteral(" - 10:00:00")}});
        // Forty days back is outside the last month, so it shows only when no period is set.
        sale(807, 22, 7, 40, other);
        put("catalog", {{"catalog_id", 901}, {"title", "بهار"}, by(me)});
        put("catalog", {{"catalog_id", 902}, {"title", "پاییز"}, by(other)});
    }

    // Opens a picker with the common options and settles, so its rows can be read as soon as this
    // returns. Tests that need hidden ids or a product fill in the options themselves.
    ActivitySelect *open(const QString &kind, std::function<void(qint64)> onPick = {}, bool multi = false)
    {
        ActivitySelect::Options o;
        o.kind = kind;
        o.onPick = std::move(onPick);
        o.is_multi_select = multi;
        auto *picker = ActivitySelect::select(o);
        settle();
        return picker;
    }

    // The picker's tap and edit calls take a position among the shown rows, not an id. A position
    // is only good until the next reload, so look it up again after each one; -1 means the id is
    // not shown.
    static int shownIndexOf(ActivitySelect *picker, qint64 id)
    {
        const auto &rows = picker->shownRows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).id == id)
                return i;
        return -1;
    }

private slots:
    // The order counts: the account comes first because the fixture stamps rows with its user, and
    // the clock is set before the date is read, or the sales would be dated from the real day.
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("kinds_%1").arg(++serial));
        // Today is the third day of the year: the last week reaches back into the old year.
        const QDateTime now(MyDate::jalali().dateFromParts(1404, 1, 3), QTime(18, 0));
        // Captures the moment by value, since the clock function is called long after init() has
        // returned.
        MyDate::setClock([now] { return now; });
        today = MyDate::currentDate();
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        // cleanup() resets the screen hooks and the registered kinds, so they have to be installed
        // again for every run.
        ListsScreens::install();
        ProductSelectKinds::install();
        StockSelectKinds::install();
        fixture();
        opened.clear();
    }
    // Undoes global state as well as members, because rights, theme, clock and hooks are not tied
    // to the test object. It also runs after a failed test, which may have left a sheet or popup
    // open.
    void cleanup()
    {
        // Sheets and popups go first, while the window they belong to still exists.
        MyBottomSheet::closeShown();
        // Popups can be stacked, so this closes one at a time until none is left to close.
        while (MyPopup::closeTopmost())
            settle();
        host.reset();
        settle();
        Login::setLogAsMarketer(false);
        // Lists every right the big table sets. A row there that uses a new right needs it added
        // here, or its level would leak into later runs.
        for (const char *r : {"view_fund", "view_service", "view_product", "view_store", "view_sell", "catalog"})
            Access::setValue(QString::fromUtf8(r), std::nullopt);
        G::selected_theme_id = 0;
        MyDate::setClock({});
        ScreenHooks::reset();
        SelectKinds::reset();
        // Last, after the host and its pending events are gone, so no screen outlives the account
        // it reads from.
        acc.reset();
    }

    // Kind × right level: the ids listed, the title, and the id a tap hands back.
    void kindsAsOneTable_data()
    {
        // The values in each row below are streamed in the order of these columns. As the rows
        // show, level 0 usually denies, 1 limits to the user's own rows and 2 lists everything;
        // the kinds that deviate have a row of their own.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("level"); // -1: the owner, who is never denied
        // Ids the caller asks the picker to leave out. Some kinds honour this and others ignore
        // it, and the table pins down which.
        QTest::addColumn<QList<qint64>>("hide");
        // Matters for the sku kind; the other rows pass 0.
        QTest::addColumn<qint64>("product");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<QString>("title");
        using L = QList<qint64>;
        const QString funds = QStringLiteral("لیست صندوق و حساب");
        // The removed fund 103 is missing even for the owner.
        QTest::newRow("fund_acc owner") << "fund_acc"
                                        << "" << -1 << L{} << qint64(0) << L{101, 102} << false << funds;
        QTest::newRow("fund_acc own rows") << "fund_acc"
                                           << "view_fund" << 1 << L{} << qint64(0) << L{101} << false << funds;
        QTest::newRow("fund_acc hidden") << "fund_acc"
                                         << "view_fund" << 2 << L{102} << qint64(0) << L{101} << false << funds;
        QTest::newRow("fund_acc denied") << "fund_acc"
                                         << "view_fund" << 0 << L{} << qint64(0) << L{} << true << funds;
        // Reads the same rows as fund_acc but keeps type 2, so 101 falls away although level 2
        // would allow it.
        QTest::newRow("acc banks only") << "acc"
                                        << "view_fund" << 2 << L{} << qint64(0) << L{102} << false
                                        << QStringLiteral("لیست حساب‌ها");
        // Two exceptions in one: level 0 of view_fund does not deny this kind, and the hidden id
        // 201 is listed all the same.
        QTest::newRow("cost_group ignores hidden")
            << "cost_group"
            << "view_fund" << 0 << L{201} << qint64(0) << L{201, 202} << false << QStringLiteral("لیست گروه هزینه");
        QTest::newRow("service own rows")
            << "service"
            << "view_service" << 1 << L{} << qint64(0) << L{301} << false << QStringLiteral("لیست خدمات");
        QTest::newRow("service hidden") << "service"
                                        << "view_service" << 2 << L{301} << qint64(0) << L{302} << false
                                        << QStringLiteral("لیست خدمات");
        // This kind has no right of its own here; it follows view_service, as the denied row below
        // confirms.
        QTest::newRow("invoice_cost all")
            << "invoice_cost"
            << "view_service" << 2 << L{} << qint64(0) << L{401, 402} << false << QStringLiteral("لیست هزینه فاکتور");
        QTest::newRow("invoice_cost denied")
            << "invoice_cost"
            << "view_service" << 0 << L{} << qint64(0) << L{} << true << QStringLiteral("لیست هزینه فاکتور");
        QTest::newRow("sku ignores hidden") << "sku"
                                            << "view_product" << 2 << L{501} << qint64(50) << L{501, 502} << false
                                            << QStringLiteral("لیست تنوع‌ها");
        QTest::newRow("sku own rows") << "sku"
                                      << "view_product" << 1 << L{} << qint64(50) << L{501} << false
                                      << QStringLiteral("لیست تنوع‌ها");
        // Product 0 gives an empty list that is not a denial: the empty view shows, but the
        // no-access state must stay off.
        QTest::newRow("sku without product")
            << "sku"
            << "view_product" << 2 << L{} << qint64(0) << L{} << false << QStringLiteral("لیست تنوع‌ها");
        QTest::newRow("store hidden") << "store"
                                      << "view_store" << 2 << L{602} << qint64(0) << L{601} << false
                                      << QStringLiteral("لیست انبارها");
        // 703 is absent because its key only resembles the prefix, 705 because it is removed,
        // while the unreadable 704 stays in.
        QTest::newRow("lable_settings for everybody")
            << "lable_settings"
            << "view_fund" << 0 << L{} << qint64(0) << L{701, 702, 704} << false << QStringLiteral("لیست قالب لیبل");
        QTest::newRow("lable_settings hidden")
            << "lable_settings"
            << "" << -1 << L{704} << qint64(0) << L{701, 702} << false << QStringLiteral("لیست قالب لیبل");
        const QString sales = QStringLiteral("لیست فروش‌ها");
        // 804, 805 and 806 are left out even at full level: another year, removed, and not a sale.
        QTest::newRow("sells of the year")
            << "sells"
            << "view_sell" << 2 << L{} << qint64(0) << L{801, 802, 803, 807} << false << sales;
        QTest::newRow("sells own rows") << "sells"
                                        << "view_sell" << 1 << L{} << qint64(0) << L{801, 803} << false << sales;
        QTest::newRow("sells hidden") << "sells"
                                      << "view_sell" << 2 << L{802} << qint64(0) << L{801, 803, 807} << false << sales;
        QTest::newRow("sells denied") << "sells"
                                      << "view_sell" << 0 << L{} << qint64(0) << L{} << true << sales;
        // Unlike the other kinds, level 1 does not narrow this one to the user's own rows: 902
        // belongs to the other user and is still expected.
        QTest::newRow("catalog level 1 lists all")
            << "catalog"
            << "catalog" << 1 << L{} << qint64(0) << L{901, 902} << false << QStringLiteral("لیست کاتالوگ");
        QTest::newRow("catalog hidden") << "catalog"
                                        << "catalog" << 2 << L{901} << qint64(0) << L{902} << false
                                        << QStringLiteral("لیست کاتالوگ");
        QTest::newRow("catalog denied") << "catalog"
                                        << "catalog" << 0 << L{} << qint64(0) << L{} << true
                                        << QStringLiteral("لیست کاتالوگ");
        // Hiding id 2 has no effect on these groups, so all five remain.
        QTest::newRow("cheque_groups") << "cheque_groups"
                                       << "" << -1 << L{2} << qint64(0) << L{1, 2, 3, 4, 5} << false
                                       << QStringLiteral("لیست گروه چک");
    }
    void kindsAsOneTable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, right);
        QFETCH(int, level);
        QFETCH(QList<qint64>, hide);
        QFETCH(qint64, product);
        QFETCH(QList<qint64>, expected);
        QFETCH(bool, denied);
        QFETCH(QString, title);
        // With level -1 the session stays that of the owner and the right's name, empty in those
        // rows, is not used.
        if (level >= 0) {
            Login::setLogAsMarketer(true);
            Access::setValue(right, level);
        }
        // An optional, so that "nothing picked" cannot be mistaken for some id.
        std::optional<qint64> picked;
        ActivitySelect::Options o;
        o.kind = kind;
        o.hide_ids = hide;
        o.product_id = product;
        o.onPick = [&](qint64 id) { picked = id; };
        auto *picker = ActivitySelect::select(o);
        settle();
        QCOMPARE(picker->title(), title);
        QCOMPARE(picker->showsNoAccess(), denied);
        QCOMPARE(sorted(idsOf(picker->shownRows(), kind == "cheque_groups")), expected);
        // Covers both the denied kinds and the ones that are merely empty. There is no row to tap,
        // so the test ends here.
        if (expected.isEmpty()) {
            QVERIFY(picker->showsEmptyView());
            return;
        }
        // Copied before the tap, because the tap closes the picker and its rows may go with it.
        const qint64 first = picker->shownRows().first().id;
        picker->tapRow(0);
        settle();
        QCOMPARE(picked, std::optional<qint64>(first));
        // Compares addresses only; the picker is not used again once it has closed.
        QVERIFY(host->top() != picker);
    }

    // The values are the stored sort choices; the empty one stands for a kind that was never
    // sorted.
    void chequeGroupsKeepTheirPositionUnderEverySort_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::newRow("unset") << QString();
        QTest::newRow("by name") << QStringLiteral("1");
        QTest::newRow("oldest") << QStringLiteral("2");
        QTest::newRow("balance") << QStringLiteral("4");
    }
    // Finds each group by its name and checks the id it hands back. If sorting moved the names
    // against their ids, tapping one group would return another's number.
    void chequeGroupsKeepTheirPositionUnderEverySort()
    {
        QFETCH(QString, sort);
        // Set before the picker opens, so that its first load already uses this sort.
        SelectKinds::setSortValue(QStringLiteral("cheque_groups"), sort);
        std::optional<qint64> picked;
        // Opens a new picker on each call, since a tap closes the one before. The result survives
        // between calls: if the second tap did nothing, it would still read 1 and fail against 5.
        const auto pick = [&](const QString &name) {
            auto *picker = open(QStringLiteral("cheque_groups"), [&](qint64 id) { picked = id; });
            const auto &rows = picker->shownRows();
            const auto it =
                std::find_if(rows.begin(), rows.end(), [&](const SelectKinds::Row &r) { return r.name == name; });
            picker->tapRow(int(it - rows.begin()));
            settle();
            return picked.value_or(-1);
        };
        QCOMPARE(pick(QStringLiteral("دریافتی")), qint64(1));
        QCOMPARE(pick(QStringLiteral("پاس نشده")), qint64(5));
        SelectKinds::setSortValue(QStringLiteral("cheque_groups"), QString());
    }

    // Calls each kind's loader directly, without a screen, so that only the texts and flags of its
    // rows are under test.
    void rowTexts()
    {
        // Keys the rows by id, which makes the checks independent of the load order. Looking up an
        // absent id yields a default row instead of failing.
        const auto rows = [](const QString &kind) {
            SelectKinds::Request r;
            r.userName = QStringLiteral("kinds");
            QHash<qint64, SelectKinds::Row> out;
            for (const SelectKinds::Row &row : SelectKinds::find(kind)->load(r).rows)
                out.insert(row.id, row);
            return out;
        };
        const auto sales = rows(QStringLiteral("sells"));
        // Sale 802 has no buyer name, so its text starts with the bare separator; 801 shows the
        // name of person 21 in the same place.
        QVERIFY2(sales.value(802).name.startsWith(QStringLiteral("  |  ")), qPrintable(sales.value(802).name));
        QVERIFY(sales.value(801).name.startsWith(QStringLiteral("علی رضایی  |  ")));
        QVERIFY(sales.value(801).name.endsWith(G::currencyParantez()));
        QVERIFY(sales.value(801).subtitle.startsWith(today + QStringLiteral(" - 10:00:00 <small>  (")));
        QCOMPARE(sales.value(803).shippingState, 7);
        QCOMPARE(sales.value(802).shippingState, 3);

        // Deposits 0.1 and 0.2 against a withdrawal of 0.3: exactly nothing left.
        const auto funds = rows(QStringLiteral("fund_acc"));
        QCOMPARE(funds.value(101).subtitle, RecordSelectKinds::fundBalanceText(0));
        QVERIFY(funds.value(101).subtitle.startsWith(QStringLiteral("موجودی:  0 ")));
        QVERIFY(funds.value(102).subtitle.startsWith(QStringLiteral("کسری: ")));

        const auto labels = rows(QStringLiteral("lable_settings"));
        QCOMPARE(labels.value(701).name, QStringLiteral("برچسب ۴۰×۲۵"));
        // The empty name alone would also match a row that was never loaded, so the edit flag is
        // checked along with it.
        QCOMPARE(labels.value(704).name, QString());
        QVERIFY(labels.value(704).hasEdit);
        QCOMPARE(rows(QStringLiteral("cost_group")).value(201).hasEdit, true);
        QCOMPARE(rows(QStringLiteral("catalog")).value(902).name, QStringLiteral("پاییز"));
    }

    // The search text and the shipping boxes narrow together, and a reload (sort, period)
    // keeps what they show.
    // A sale row's age is that of its own date against the program's clock; the notes are made
    // once per distinct age for a whole list, and each row still gets its own. A date that
    // cannot be read shows no age.
    void saleRowsTellTheirOwnAge()
    {
        // Replaces the clock from init(), because the ages below are worked out from noon of
        // 1405/09/25.
        MyDate::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); }); // 1405/09/25
        // One object serves the whole loop, so an age text remembered for one row would show up
        // wrongly in the next if it were not kept per age.
        const RecordSelectKinds::SaleTexts texts;
        // The first entry is 49 hours old and the third 48, both two days; the second is three
        // hours old, and the fourth is the clock's own moment. A date without a time and an empty
        // one get no age, so their subtitle is the date text alone.
        const QList<std::pair<QString, QString>> ages{
            {QStringLiteral("1405/09/23 - 11:00:00"), QStringLiteral("2 روز پیش")},
            {QStringLiteral("1405/09/25 - 09:00:00"), QStringLiteral("3 ساعت پیش")},
            {QStringLiteral("1405/09/23 - 12:00:00"), QStringLiteral("2 روز پیش")},
            {QStringLiteral("1405/09/25 - 12:00:00"), QStringLiteral("چند لحظه پیش")},
            {QStringLiteral("1405/09/24"), QString()},
            {QString(), QString()}};
        for (const auto &[date, text] : ages) {
            const SelectKinds::Row row = RecordSelectKinds::saleRow(1, 2, QStringLiteral("مریم"), 5, date, 0, texts);
            QCOMPARE(row.subtitle, text.isEmpty()
                                       ? date
                                       : date + QStringLiteral(" <small>  (") + text + QStringLiteral(")<//small>"));
        }
        MyDate::setClock({});
    }

    // The filters are added one by one and then one is taken away, so each comparison shows that
    // the earlier ones still hold after a reload.
    void shippingAndSearchNarrowTogether()
    {
        auto *picker = open(QStringLiteral("sells"));
        QVERIFY(picker->timeBar());
        QVERIFY(picker->shippingBoxes());
        // Matches the buyer of 801 and 803. Sale 802 has no buyer and 807 belongs to another
        // person.
        picker->appBar()->searchField()->setText(QStringLiteral("علی"));
        settle();
        QCOMPARE(sorted(idsOf(picker->shownRows())), (QList<qint64>{801, 803}));
        // A click switches that state off instead of selecting it: 803 with state 7 disappears and
        // 801 with state 0 stays.
        QTest::mouseClick(picker->shippingBoxes()->box(7), Qt::LeftButton);
        settle();
        QCOMPARE(idsOf(picker->shownRows()), (QList<qint64>{801}));
        // Sorting reloads the rows; the list must still be 801 alone, and the search text must
        // still stand in the bar.
        picker->chooseSort(QStringLiteral("2"));
        QCOMPARE(idsOf(picker->shownRows()), (QList<qint64>{801}));
        QCOMPARE(picker->appBar()->text(), QStringLiteral("علی"));
        // The last month by itself would hold 801, 802 and 803, so a lost search or box would show
        // here.
        picker->timeBar()->choose(TimeRange::LastMonth);
        settle();
        QCOMPARE(idsOf(picker->shownRows()), (QList<qint64>{801}));
        picker->appBar()->searchField()->clear();
        settle();
        // Without the search 802 comes back. 803 is still held back by its shipping state, and 807
        // is outside the month.
        QCOMPARE(sorted(idsOf(picker->shownRows())), (QList<qint64>{801, 802}));
        SelectKinds::setSortValue(QStringLiteral("sells"), QString());
    }

    // The sales lie 0, 3, 10 and 40 days back: today keeps the first, a week the first two, a
    // month the first three. The week has to cross into the previous year to reach 802.
    void periodNarrowsTheSales_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("all") << int(TimeRange::All) << QList<qint64>{801, 802, 803, 807};
        QTest::newRow("today") << int(TimeRange::Today) << QList<qint64>{801};
        QTest::newRow("last week, across the new year") << int(TimeRange::LastWeek) << QList<qint64>{801, 802};
        QTest::newRow("last month") << int(TimeRange::LastMonth) << QList<qint64>{801, 802, 803};
    }
    void periodNarrowsTheSales()
    {
        QFETCH(int, choice);
        auto *picker = open(QStringLiteral("sells"));
        picker->timeBar()->choose(choice);
        settle();
        QTEST(sorted(idsOf(picker->shownRows())), "expected");
    }

    // Checks a valid range first, so the second half starts from a narrowed list and a full list
    // at the end proves that the filter was dropped, not left as it was.
    void rangeEndingBeforeItsStartListsEveryDate()
    {
        auto *picker = open(QStringLiteral("sells"));
        picker->timeBar()->choose(TimeRange::Range);
        // From five to two days back, which holds only 802 at three days. The dates are taken over
        // by applyDates(), not by setting them.
        picker->timeBar()->setDates(MyDate::dateAddDay(today, -5), MyDate::dateAddDay(today, -2));
        picker->timeBar()->applyDates();
        settle();
        QCOMPARE(sorted(idsOf(picker->shownRows())), (QList<qint64>{802}));
        // Now the end lies two days before the start. The picker is expected to show a popup and
        // list every sale, 807 included.
        picker->timeBar()->setDates(today, MyDate::dateAddDay(today, -2));
        picker->timeBar()->applyDates();
        settle();
        QVERIFY(MyPopup::topmost());
        QVERIFY(MyPopup::closeTopmost());
        settle();
        QCOMPARE(sorted(idsOf(picker->shownRows())), (QList<qint64>{801, 802, 803, 807}));
    }

    // The pencil of a template opens the designer for a free layout, the profile editor
    // otherwise, also for a value that does not decode; both reload the picker.
    void labelTemplateEditors()
    {
        record(QStringLiteral("ActivityLabelDesigner"));
        // Stands in for an editor that saves: it stores template 710 before closing, which the
        // picker can only show if it reloads afterwards.
        record(QStringLiteral("ActivityLableSetting"), [] {
            put("setting",
                {{"setting_id", 710}, {"setting_key", "paper_preset_10"}, {"setting_value", R"([{"name":"تازه"}])"}});
        });
        auto *picker = open(QStringLiteral("lable_settings"));
        // A free layout, a plain profile and a value that does not decode, in that order. The
        // position is looked up on each pass because the reload after the previous editor may have
        // moved the rows.
        for (qint64 id : {702, 701, 704}) {
            picker->editRow(shownIndexOf(picker, id));
            settle();
        }
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(0).screen, QStringLiteral("ActivityLabelDesigner"));
        QCOMPARE(opened.at(0).args.value("setting_id").toLongLong(), qint64(702));
        QCOMPARE(opened.at(1).screen, QStringLiteral("ActivityLableSetting"));
        QCOMPARE(opened.at(1).args.value("setting_id").toLongLong(), qint64(701));
        QCOMPARE(opened.at(2).screen, QStringLiteral("ActivityLableSetting"));
        QCOMPARE(opened.at(2).args.value("setting_id").toLongLong(), qint64(704));
        QVERIFY(shownIndexOf(picker, 710) >= 0); // the editor's new row after the reload

        // The new-template sheet: two entries, each opening its editor for a new template.
        opened.clear();
        // For templates the add button leads to a sheet with a choice, not straight to an editor
        // as in the other kinds tested.
        picker->addNew();
        settle();
        QWidget *sheet = MyBottomSheet::shown();
        QVERIFY(sheet);
        const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        QCOMPARE(rows.size(), 2);
        // The second entry is the designer. It must close the sheet and pass id 0, which marks a
        // new template.
        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        settle();
        QVERIFY(!MyBottomSheet::shown());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).screen, QStringLiteral("ActivityLabelDesigner"));
        QCOMPARE(opened.at(0).args.value("setting_id").toLongLong(), qint64(0));
    }

    // The key column names the argument that carries the id. Adding expects 0 there, editing the
    // id of the row; 202 belongs to the other user and can be edited by the owner.
    void addAndEditOpenTheirEditors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        // The "acc" kind adds through the editor of its underlying funds, so the argument is
        // fund_acc_id.
        QTest::newRow("acc add") << "acc" << false << qint64(0) << "ActivityAddOrEditAcc"
                                 << "fund_acc_id";
        QTest::newRow("cost_group add") << "cost_group" << false << qint64(0) << "ActivityAddOrEditCostGroup"
                                        << "cost_group_id";
        QTest::newRow("cost_group edit") << "cost_group" << true << qint64(202) << "ActivityAddOrEditCostGroup"
                                         << "cost_group_id";
        QTest::newRow("invoice_cost add") << "invoice_cost" << false << qint64(0) << "ActivityAddOrEditInvoiceCost"
                                          << "invoice_cost_id";
    }
    void addAndEditOpenTheirEditors()
    {
        QFETCH(QString, kind);
        QFETCH(bool, edit);
        QFETCH(qint64, row);
        QFETCH(QString, screen);
        QFETCH(QString, key);
        record(screen);
        // QFAIL returns only from this callback, but the failure is recorded and the test counts
        // as failed.
        auto *picker = open(kind, [](qint64) { QFAIL("an editor that closes does not pick"); });
        if (edit)
            picker->editRow(shownIndexOf(picker, row));
        else
            picker->addNew();
        settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().screen, screen);
        QCOMPARE(opened.first().args.value(key).toLongLong(), row);
        // Closing the editor brings back the same picker, still waiting for a choice.
        QCOMPARE(host->top(), picker);
    }

    // The service editor gives no id: the row it stored answers for it; without one the
    // picker stays.
    void newServiceInSingleMode()
    {
        bool save = true;
        // The flag is captured by reference, so the second half can turn saving off without
        // setting the hook again.
        record(QStringLiteral("ActivityAddOrEditService"), [&] {
            if (save)
                put("service", {{"service_id", 350}, {"name", "نصب دوربین"}});
        });
        std::optional<qint64> picked;
        auto *picker = open(QStringLiteral("service"), [&](qint64 id) { picked = id; });
        picker->addNew();
        settle();
        // 350 was not in the fixture, so it can only come from the row the hook stored. Finding it
        // counts as the choice and closes the picker.
        QCOMPARE(picked, std::optional<qint64>(350));
        QVERIFY(host->top() != picker);

        // In the second round the editor closes without saving. 350 is already in the list by then
        // and must not be taken for a new row. The earlier result is cleared first, or it would
        // hide a wrong pick.
        save = false;
        picked.reset();
        picker = open(QStringLiteral("service"), [&](qint64 id) { picked = id; });
        picker->addNew();
        settle();
        QVERIFY(!picked);
        QCOMPARE(host->top(), picker);
        QVERIFY(shownIndexOf(picker, 350) >= 0);
    }

    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    // A rough drawing check: it catches a page that stays blank, not a wrong layout or colour. The
    // theme is set before the pickers are built, and cleanup() puts it back to light.
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        G::selected_theme_id = theme;
        // Optional. When the variable is set, each page is also saved as an image for viewing by
        // eye; the folder has to exist, since saving does not create it.
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        for (const QString kind : {"sells", "lable_settings", "fund_acc", "cost_group"}) {
            // Funds open in multi-select mode, so the loop draws that variant as well as the
            // single one.
            auto *picker = open(kind, {}, kind == QLatin1String("fund_acc"));
            // Chooses the free range so that the time bar is drawn in that state too.
            if (kind == QLatin1String("sells"))
                picker->timeBar()->choose(TimeRange::Range);
            settle();
            const QImage img = host->window()->grab().toImage();
            QSet<QRgb> colours;
            // Sampling every seventh pixel is enough for counting colours: an 800 by 600 image
            // needs 115 by 86, or 9890, reads instead of 480000.
            for (int y = 0; y < img.height(); y += 7)
                for (int x = 0; x < img.width(); x += 7)
                    colours.insert(img.pixel(x, y));
            // A blank or single-coloured page has one or two colours; text and icons bring in many
            // more.
            QVERIFY(colours.size() > 3);
            if (!shots.isEmpty())
                img.save(shots + QStringLiteral("/picker_") + kind + (theme ? "_dark.png" : "_light.png"));
            // Closes the page before the next kind opens, so that each grab shows a picker on its
            // own.
            Common::closePage(picker);
            settle();
        }
    }
};

// Supplies main() with an application object. The include after it is needed because the Q_OBJECT
// class is defined in a source file, so its generated code has to be compiled in here.
QTEST_MAIN(TestSelectKinds)
#include "tst_select_kinds.moc"
