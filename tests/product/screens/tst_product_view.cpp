// The normal product's view, its action menu and its online link, driven through the widgets on
// one small shop: two stores, a product sold by the kilo (no sub unit) and one in cartons of 12
// bottles, rows of this fiscal year and of the one before, expiry dates and two users.
#include "../../stock/StockFixture.h"
#include "NetTestEnv.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "TempEnv.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/Markup.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/ProductOnlineLink.h"
#include "product/ProductViewData.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivityViewProduct_normal.h"
#include "product/screens/ProductScreens.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"
#include "ui/MyTableRow.h"
#include "ui/MyExpandLayout.h"
#include "ui/PaintedTable.h"
#include "ui/ScreenFallback.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>
#include <QPointer>
#include <QtTest>

using namespace stocktest;
using View = ActivityViewProduct_normal;
using Role = StandInServer::Role;

namespace {

// The queries on the cache and the product table in the tests below spell this id and the next one
// out as 500 and 600, so a change here must be carried into those strings.
constexpr qint64 kKilo = 500; // "قند", by the kilo, no sub unit, the signed-in user's
constexpr qint64 kCarton = 600; // "نوشابه", cartons of 12 bottles, another user's
const QString kOther = QStringLiteral("someone_else");

// Writes straight to the table, past the product and inventory code, for states the fixture's
// helpers do not set here: an owner, an earlier year, a removed flag.
void sql(const QString &text, const QVariantList &values)
{
    SqlStatement st = DB::db().prepare(text);
    // The list index starts at 0 but bind positions start at 1, so values must stand in the order
    // of the question marks.
    for (int i = 0; i < values.size(); ++i)
        st.bindValue(i + 1, values.at(i), SqlStatement::Form::Sql);
    st.exec();
}

// Products, optionally the second store; no movement rows.
void shop(bool twoStores = true)
{
    // Only store 2 is added here. Movements also use store 1, which the stock cases expect under
    // the name "انبار اولیه". With twoStores false the stock table has no lines per store.
    if (twoStores)
        store(2, QStringLiteral("انبار مرکزی"));
    // A zarib of 0 means there is no sub unit to split into. The qty of 6 inside details is what
    // the information test expects back as the row "6 عدد".
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), kKilo},
                                    {QStringLiteral("name"), QStringLiteral("قند")},
                                    {QStringLiteral("unit"), QStringLiteral("کیلو")},
                                    {QStringLiteral("zarib"), 0.0},
                                    {QStringLiteral("buy_price"), QStringLiteral("1000")},
                                    {QStringLiteral("sell_price"), QStringLiteral("1200")},
                                    {QStringLiteral("details"), QStringLiteral("{\"qty\":6}")},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
    // The zarib of 12 drives the carton and bottle arithmetic in the stock tests. Code, barcode
    // and the online fields are filled here and left out of the kilo product, so the two cover
    // boxes that are shown and boxes that are absent.
    put(QStringLiteral("product"),
        {{QStringLiteral("product_id"), kCarton},
         {QStringLiteral("name"), QStringLiteral("نوشابه")},
         {QStringLiteral("product_code"), QStringLiteral("P-600")},
         {QStringLiteral("bar_code"), QStringLiteral("6260000000017")},
         {QStringLiteral("unit"), QStringLiteral("کارتن")},
         {QStringLiteral("unit_sub"), QStringLiteral("بطری")},
         {QStringLiteral("zarib"), 12.0},
         {QStringLiteral("buy_price"), QStringLiteral("120000")},
         {QStringLiteral("sell_price"), QStringLiteral("150000")},
         {QStringLiteral("buy_price_sub"), QStringLiteral("10000")},
         {QStringLiteral("sell_price_sub"), QStringLiteral("13000")},
         {QStringLiteral("is_online"), qint64(1)},
         {QStringLiteral("online_off"), QStringLiteral("5")},
         {QStringLiteral("online_key_value"), QStringLiteral("[{\"حجم\":\"300\"},{\"طعم\":\"لیمو\"}]")},
         {QStringLiteral("is_advanced_product"), qint64(0)}});
    // The owner is set after the insert because the cases with "view_buy_price" 1 depend on it:
    // this product must belong to the signed-in user and the next one must not.
    sql(QStringLiteral("UPDATE product SET insert_by_user = ? WHERE product_id = ?"),
        {Login::getLoginUserName(), kKilo});
    sql(QStringLiteral("UPDATE product SET insert_by_user = ? WHERE product_id = ?"), {kOther, kCarton});
}

// A movement row of this year, or of the year before when `lastYear`.
qint64 row(qint64 productId, qint64 storeId, double in, double out, KeyValues extra = {}, bool lastYear = false)
{
    // The id returned by the insert is needed twice: to find the row again for the change of year,
    // and by callers that later remove the movement or compare it with the one a tap opens.
    const qint64 id = move(productId, storeId, in, out, std::move(extra));
    // The row is first written as an ordinary movement and then moved back one year, so apart from
    // the year it is the same as its neighbours.
    if (lastYear)
        sql(QStringLiteral("UPDATE in_out SET year = ? WHERE in_out_id = ?"), {DB::currentYear() - 1, id});
    return id;
}

// Lets a test compare the wording alone. Where colour matters, the tests look at the tags in the
// unstripped value instead.
QString plain(const QString &marked) { return Markup::stripTags(marked); }

// One recorded attempt to open a screen. The close callback is kept rather than run, so a test
// decides when the screen "closes" and can count what that sets off.
struct Opened
{
    QString name;
    ScreenHooks::Args args;
    std::function<void()> onClose;
};

// Short names for the host's sheet helpers. Both act on the bottom sheet, not on popups, which are
// handled by answer, topDesc and hasButton.
QStringList sheetTitles() { return ScreenHost::sheetTitles(); }
bool tap(const QString &title) { return ScreenHost::tapSheetRow(title); }

// Presses the button whose text matches exactly in the topmost popup. False means there was no
// popup or no such button, so callers wrap it in QVERIFY.
bool answer(const QString &button)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button) {
            // The click may close the dialog and destroy its buttons while events settle, so the
            // function returns straight afterwards and does not touch the dialog or the button
            // list again.
            b->click();
            ScreenHost::settle();
            return true;
        }
    return false;
}

// Text of the topmost popup, or an empty string when none is open. The description can be a MyText
// or a QLabel under the same object name. MyText is tried first, and its source text still carries
// any markup.
QString topDesc()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *desc = d ? d->findChild<MyText *>(QStringLiteral("popupDesc")) : nullptr;
    if (desc)
        return desc->sourceText();
    auto *label = d ? d->findChild<QLabel *>(QStringLiteral("popupDesc")) : nullptr;
    return label ? label->text() : QString();
}

// Asks for visibility as well as text, so a button that exists but is hidden counts as missing.
// The link tests use this to show that no way to open the address is offered.
bool hasButton(const QString &text)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return true;
    return false;
}

} // namespace

// Drives the real view through a ScreenHost window. Each test gets a fresh account, calls shop(),
// adds movements and rights, and only then opens the view, because what is shown depends on the
// data and rights at that moment. Screens reached from the view are replaced by hooks that record
// into opened, and web addresses are collected in urls.
class tst_ProductView : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is built later and destroyed earlier: C++ destroys members in
    // reverse order and the window goes while the environment still stands.
    ScreenHost host;
    // Held by pointer so that init can make a new account for each test, and for each data row,
    // and cleanup can drop it at a chosen moment.
    std::unique_ptr<TestAccount> acc;
    // Counts up through the whole run and gives each account its own name, "product_view_1",
    // "product_view_2" and so on, so no test meets rows left by an earlier one.
    int serial = 0;
    // Filled by the hooks from fake and by the editor hook in editShowsTheNewValues. Tests that
    // count entries rely on init, or their own clear, having emptied it.
    QList<Opened> opened;
    QList<QUrl> urls;

    // Every screen the view and its menu open is recorded here instead.
    void fake(const QStringList &names)
    {
        // The hook outlives the loop, so it copies the name. It also captures this, which is why
        // cleanup has to reset the hooks.
        for (const QString &n : names)
            ScreenHooks::set(n, [this, n](const ScreenHooks::Args &args, std::function<void()> onClose) {
                opened.append({n, args, std::move(onClose)});
            });
    }
    // The view opened through the registry, with its workers done and their redraws applied.
    QPointer<View> open(qint64 id, bool waitWorkers = true)
    {
        // The registry returns no view, so the new one is taken from the top of the navigator
        // after settling. If another kind of page is on top, the cast gives null and the caller's
        // QVERIFY fails.
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal"), {{Product::ID, id}});
        ScreenHost::settle();
        QPointer<View> v = qobject_cast<View *>(host.navigator()->top());
        if (v && waitWorkers) {
            // Stock and profit arrive separately, so both are awaited, for up to ten seconds. The
            // pointer is tested again in the condition because the view could be destroyed while
            // events are processed. A timeout returns null.
            if (!QTest::qWaitFor([&] { return v && !v->stockWorkerRunning() && v->profit().has_value(); }, 10000))
                return nullptr;
            // The condition above says that the results exist, not that they are drawn. The short
            // wait lets the queued redraws run before a test reads the tables.
            QTest::qWait(80);
            ScreenHost::settle();
        }
        return v;
    }
    // Value of the first row with this title, markup included. A missing row gives "<absent>", so
    // it cannot be confused with a row that is there but empty.
    static QString valueOf(const View *v, const QString &title)
    {
        for (const auto &[t, value] : v->tableRows())
            if (t == title)
                return value;
        return QStringLiteral("<absent>");
    }
    // Titles in the order of the line widgets, looked up by the table's object name. This suits
    // tables built from MyTableLine. The expiry table paints its rows itself and is read through
    // PaintedTable::rows instead.
    static QStringList titles(const View *v, const QString &tableName)
    {
        QStringList out;
        QWidget *t = v->frame()->findChild<QWidget *>(tableName);
        if (!t)
            return {QStringLiteral("<no table>")};
        for (MyTableLine *l : t->findChildren<MyTableLine *>())
            out << l->row().title;
        return out;
    }
    // Turns the signed-in user into an employee with exactly the given rights: everything is
    // denied first, then the pairs are set. Call it before opening the view. The marketer flag is
    // taken back in cleanup.
    static void employee(const QList<QPair<QString, int>> &rights)
    {
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        for (const auto &[r, value] : rights)
            Access::setValue(r, value);
    }
    // Settles first, so that pending layout and paint work is in the picture.
    void shoot(const QString &name)
    {
        ScreenHost::settle();
        host.shot(name);
    }

private slots:
    void init()
    {
        // The account comes first because the window, the screens and the tests' rows all work on
        // its database.
        acc = std::make_unique<TestAccount>(QStringLiteral("product_view_%1").arg(++serial),
                                            TestAccount::Create::Schema, 1);
        QVERIFY(host.open(900, 1000));
        host.paintThemeBackground();
        // An empty page at the bottom of the navigator, so the view is opened above something and
        // closing it has a page to go back to.
        host.navigator()->push(new QWidget);
        // Hooks are emptied by cleanup after each test, so the real screens have to be registered
        // again here. Tests that want a recorder then overwrite single names through fake.
        ScreenFallback::install();
        ProductScreens::install();
        opened.clear();
        urls.clear();
        // Stands in for the browser: the address is kept for comparison, and true reports it as
        // opened.
        Common::setUrlOpener([this](const QUrl &u) {
            urls << u;
            return true;
        });
        // Fixes today, since the day counts in the expiry test are distances from this date.
        // Moving it changes the expected 10, 37 and 5 days.
        MyDate::setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); }); // 1405/09/24
    }
    void cleanup()
    {
        // Dialogs go first, then the window with its pages, then the global hooks, which hold
        // callbacks into this object, and last the account whose database the views were using.
        // This also runs after a failed check, so global state changed by a test is put back here.
        ScreenHost::closeDialogs();
        host.close();
        ScreenHooks::reset();
        Common::setUrlOpener({});
        MyDate::setClock({});
        Login::setLogAsMarketer(false);
        G::selected_theme_id = 0;
        // Last on purpose: dropping the account earlier could leave an open view working on a
        // database that is gone.
        acc.reset();
    }

    // --- product information -----------------------------------------------------------------

    void information_data()
    {
        // Columns are the product, the value of the employee's buy price right, the price titles
        // in order, and whether the pieces row and the equivalence line are expected.
        QTest::addColumn<qint64>("product");
        QTest::addColumn<int>("buyRight"); // -1: the owner
        QTest::addColumn<QStringList>("priceTitles");
        QTest::addColumn<bool>("piecesRow");
        QTest::addColumn<bool>("equivalence");
        const QString kBuy = QStringLiteral("قیمت خرید هر "), kSell = QStringLiteral("قیمت فروش هر "),
                      kSell2 = QStringLiteral("قیمت فروش دوم هر ");
        const QString kilo = QStringLiteral("کیلو"), carton = QStringLiteral("کارتن"), bottle = QStringLiteral("بطری");
        // The second selling price is expected although shop() sets none, so a price without a
        // value still has its row. With no sub unit there is one group of three prices and the row
        // for pieces in a kilo.
        QTest::newRow("zarib 0") << kKilo << -1 << QStringList{kBuy + kilo, kSell + kilo, kSell2 + kilo} << true
                                 << false;
        // With a sub unit the three prices come twice, the carton group before the bottle group,
        // and the equivalence line takes the place of the pieces row.
        QTest::newRow("zarib 12") << kCarton << -1 << QStringList{kBuy + carton, kSell + carton, kSell2 + carton,
                                                                  kBuy + bottle, kSell + bottle, kSell2 + bottle}
                                  << false << true;
        // Right 0 takes away the buying price of both units and leaves the four selling prices in
        // their order.
        QTest::newRow("zarib 12, no buy price right")
            << kCarton << 0 << QStringList{kSell + carton, kSell2 + carton, kSell + bottle, kSell2 + bottle} << false
            << true;
        // "view_buy_price" 1: buy prices of the employee's own products only.
        QTest::newRow("own products: own")
            << kKilo << 1 << QStringList{kBuy + kilo, kSell + kilo, kSell2 + kilo} << true << false;
        // The carton product belongs to someone else, so right 1 gives the same titles here as
        // right 0 does above.
        QTest::newRow("own products: another's")
            << kCarton << 1 << QStringList{kSell + carton, kSell2 + carton, kSell + bottle, kSell2 + bottle} << false
            << true;
    }
    void information()
    {
        // The variable names must match the column names, since QFETCH looks the data up by name
        // and type.
        QFETCH(qint64, product);
        QFETCH(int, buyRight);
        QFETCH(QStringList, priceTitles);
        QFETCH(bool, piecesRow);
        QFETCH(bool, equivalence);
        shop();
        // With -1 the account stays as init made it, so the owner's view is tested without any
        // rights being set.
        if (buyRight >= 0)
            employee({{QStringLiteral("view_product"), 2}, {QStringLiteral("view_buy_price"), buyRight}});
        QPointer<View> v = open(product);
        QVERIFY(v && !v->showsNoAccess());
        // The full list is kept because it is used three times: filtered for prices, searched for
        // the pieces row, and cut at its end for the fixed rows.
        const QStringList all = titles(v, QStringLiteral("informationTable"));
        QStringList prices;
        for (const QString &t : all)
            if (t.startsWith(QStringLiteral("قیمت")))
                prices << t;
        // The filter keeps the order of the table, so this checks the order of the price rows as
        // well as which ones exist.
        QCOMPARE(prices, priceTitles);
        const QString pieces = QStringLiteral("تعداد در کیلو");
        QCOMPARE(all.contains(pieces), piecesRow);
        // The 6 comes from the qty in the details column. The value ends in a space, which belongs
        // to the expected text.
        if (piecesRow)
            QCOMPARE(plain(valueOf(v, pieces)), QStringLiteral("6 عدد "));
        // The fixed rows follow, in order, empty ones included; the tags close the table.
        const QStringList tail{QStringLiteral("حداقل روز برای هشدار تاریخ انقضا"),
                               QStringLiteral("حداقل موجودی"),
                               QStringLiteral("درصد مالیات بر ارزش افزوده"),
                               QStringLiteral("شرح در فاکتور"),
                               QStringLiteral("اطلاعات بیشتر"),
                               QStringLiteral("وزن"),
                               QStringLiteral("طول - عرض - ارتفاع"),
                               QStringLiteral("تگ‌ها")};
        // Compares the last eight titles, so a row added after the tags or between the fixed rows
        // fails here, while the varying price rows above do not matter.
        QCOMPARE(all.mid(all.size() - tail.size()), tail);
        // The line is looked for even when it is not expected, because its absence is part of the
        // check. Its 12 is the product's zarib.
        auto *line = v->frame()->findChild<MyText *>(QStringLiteral("equivalenceLine"));
        QCOMPARE(line != nullptr, equivalence);
        if (line)
            QCOMPARE(plain(line->sourceText()), QStringLiteral("هر کارتن معادل است با  12 بطری"));
    }

    // --- stock ---------------------------------------------------------------------------------

    void stock_data()
    {
        // Each inner list of rows is one movement: store, in, out, and 1 when the quantities are
        // in sub units. The titles are the complete table in order, and the last one names the
        // line whose value and colour are checked.
        QTest::addColumn<bool>("twoStores");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<QList<QList<double>>>("rows"); // store, in, out, is_sub
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("total"); // plain text of the last line's value
        QTest::addColumn<bool>("red");
        const QString in = QStringLiteral("ورودی کل"), out = QStringLiteral("خروجی کل"),
                      all = QStringLiteral("موجودی کل"), shortage = QStringLiteral("کسری"),
                      second = QStringLiteral("انبار مرکزی"), first = QStringLiteral("انبار اولیه");
        // 5 in and 2 out leave 3. With a single store the table goes from the totals straight to
        // the stock, without lines per store.
        QTest::newRow("one store") << false << kKilo << QList<QList<double>>{{1, 5, 2, 0}} << QStringList{in, out, all}
                                   << QStringLiteral("3 کیلو") << false;
        // Store 1 holds 5 - 2 = 3 and store 2 holds 4, together 7. The empty title is the
        // separating line before the stores.
        QTest::newRow("two stores") << true << kKilo << QList<QList<double>>{{1, 5, 2, 0}, {2, 4, 0, 0}}
                                    << QStringList{in, out, QString(), first, second, all} << QStringLiteral("7 کیلو")
                                    << false;
        // 13 bottles out with nothing in is 13 = 1 x 12 + 1 below zero. The last title changes to
        // the shortage and the amount is written without a minus sign, so title and red colour
        // carry the meaning.
        QTest::newRow("-13 sub units") << false << kCarton << QList<QList<double>>{{1, 0, 13, 1}}
                                       << QStringList{in, out, shortage} << QStringLiteral("1 کارتن و 1 بطری") << true;
        // Exactly zero is not a shortage: the usual title and blue stay, and no bottle part is
        // written beside "0 کارتن".
        QTest::newRow("zero") << false << kCarton << QList<QList<double>>{{1, 2, 2, 0}} << QStringList{in, out, all}
                              << QStringLiteral("0 کارتن") << false;
    }
    void stock()
    {
        QFETCH(bool, twoStores);
        QFETCH(qint64, product);
        QFETCH(QList<QList<double>>, rows);
        QFETCH(QStringList, titles);
        QFETCH(QString, total);
        QFETCH(bool, red);
        shop(twoStores);
        // The lists hold doubles, so the store and the sub unit flag are converted back to
        // integers before they are stored.
        for (const QList<double> &r : rows)
            row(product, qint64(r[0]), r[1], r[2], {{QStringLiteral("is_sub"), qint64(r[3])}});
        // A row of last year never counts.
        row(product, 1, 100, 0, {}, true);
        QPointer<View> v = open(product);
        QVERIFY(v);
        // Needs this-> because the fetched variable titles hides the method of the same name.
        QCOMPARE(this->titles(v, QStringLiteral("stockTable")), titles);
        const auto shown = v->tableRows();
        QString last;
        // Runs on without a break, so if the title occurred twice the later row would be taken,
        // which is the closing line the test is about.
        for (const auto &[t, value] : shown)
            if (t == titles.last())
                last = value;
        QCOMPARE(plain(last), total);
        // The colour tag must open the value. Red and blue are checked as opposites, so a value
        // with neither tag fails one of the two lines.
        QCOMPARE(last.startsWith(QStringLiteral("<red>")), red);
        QCOMPARE(last.startsWith(QStringLiteral("<blue>")), !red);
    }

    void stockNeedsTheRight()
    {
        shop();
        row(kKilo, 1, 5, 0);
        // Only the right to view the product is given. The same employee with "view_inventory"
        // does get the section in statisticsOnlyForAdministrators.
        employee({{QStringLiteral("view_product"), 2}});
        QPointer<View> v = open(kKilo);
        QVERIFY(v);
        QVERIFY(!v->frame()->findChild<QWidget *>(QStringLiteral("stockSection")));
    }

    // The build reads the cache only: the worker rebuilds it once per opening, a refresh after
    // an opened screen once more.
    void workerKeepsTheCache()
    {
        shop();
        // The store number alternates between 1 and 2, so each store gets 20 rows of 3, which is
        // 60 cartons.
        for (int i = 0; i < 40; ++i)
            row(kCarton, 1 + i % 2, 3, 0);
        // Six bottles leave store 2. Being less than a carton, they show whether sub units are
        // kept apart in the cache and joined only for display.
        row(kCarton, 2, 0, 6, {{QStringLiteral("is_sub"), qint64(1)}});
        // Writing movements alone leaves the cache empty, so the rows found further down must come
        // from the opening.
        QCOMPARE(testdb::count(QStringLiteral("inventory"), QStringLiteral("product_id = 600")), qint64(0));
        // Does not wait inside open, since this test is about the stock worker only and waits for
        // that one itself.
        QPointer<View> v = open(kCarton, false);
        QVERIFY(v);
        QVERIFY(QTest::qWaitFor([&] { return v && !v->stockWorkerRunning(); }, 10000));
        QTest::qWait(80);
        ScreenHost::settle();
        // One cache row for each store, not one for each movement.
        QCOMPARE(testdb::count(QStringLiteral("inventory"), QStringLiteral("product_id = 600")), qint64(2));
        QCOMPARE(Inventory::getProductInventoryInStore(kCarton, 1).INVENTORY, 60.0);
        QCOMPARE(Inventory::getProductInventoryInStore(kCarton, 2).SUB_OUTPUT, 6.0);
        // 120 cartons are 1440 bottles. Less 6 that is 1434, or 119 x 12 + 6.
        QCOMPARE(plain(valueOf(v, QStringLiteral("موجودی کل"))), QStringLiteral("119 کارتن و 6 بطری"));
        // 60 cartons are 720 bottles. Less 6 that is 714, or 59 x 12 + 6.
        QCOMPARE(plain(valueOf(v, QStringLiteral("انبار مرکزی"))), QStringLiteral("59 کارتن و 6 بطری"));
        QCOMPARE(v->builds(), 1); // the answers redrew their sections only

        // A row written behind the cache's back is not seen by a build, only by a refresh.
        row(kCarton, 1, 10, 0);
        for (int i = 0; i < 3; ++i)
            v->build();
        // Three more builds leave the counter where the opening put it. If a build recalculated
        // the stock, the new 10 cartons would show up in the next line.
        QCOMPARE(v->stockRebuilds(), 1);
        QCOMPARE(plain(valueOf(v, QStringLiteral("موجودی کل"))), QStringLiteral("119 کارتن و 6 بطری"));
        v->refresh();
        // Read directly after the call without waiting, so with no worker running, refresh has to
        // finish its rebuild before it returns.
        QCOMPARE(v->stockRebuilds(), 2);
        // The 10 cartons written above now count: 119 + 10 = 129, with the same 6 bottles.
        QCOMPARE(plain(valueOf(v, QStringLiteral("موجودی کل"))), QStringLiteral("129 کارتن و 6 بطری"));
        // Still two rows: a rebuild replaces the product's cache rows rather than adding to them.
        QCOMPARE(testdb::count(QStringLiteral("inventory"), QStringLiteral("product_id = 600")), qint64(2));
    }

    // A refresh while the opening's worker still runs waits for it and rebuilds once.
    void refreshWaitsForTheWorker()
    {
        shop();
        // Many rows give the worker enough to do that it may still be running when the refreshes
        // come. Each store receives 200 kilos.
        for (int i = 0; i < 400; ++i)
            row(kKilo, 1 + i % 2, 1, 0);
        QPointer<View> v = open(kKilo, false);
        QVERIFY(v);
        // Must be read before the first refresh, because it decides which number of rebuilds is
        // acceptable below.
        const bool running = v->stockWorkerRunning();
        v->refresh();
        v->refresh();
        QVERIFY(QTest::qWaitFor([&] { return v && !v->stockWorkerRunning(); }, 10000));
        QTest::qWait(80);
        ScreenHost::settle();
        // Seen running, the worker may still end in the moment before the first refresh looks:
        // then both refreshes rebuild. Seen ended, it cannot run again.
        if (running)
            QVERIFY2(v->stockRebuilds() == 2 || v->stockRebuilds() == 3,
                     qPrintable(QString::number(v->stockRebuilds())));
        else
            QCOMPARE(v->stockRebuilds(), 3);
        // However the refreshes and the worker fell together, there is one cache row per store.
        // Two rebuilds mixing their writes would show here or in the total of 400.
        QCOMPARE(testdb::count(QStringLiteral("inventory"), QStringLiteral("product_id = 500")), qint64(2));
        QCOMPARE(plain(valueOf(v, QStringLiteral("موجودی کل"))), QStringLiteral("400 کیلو"));
    }

    // --- expiry --------------------------------------------------------------------------------

    void expiry()
    {
        shop();
        // Adds a date and its calendar to a movement: type 0 is read as a Persian date, type 1 as
        // a Gregorian one. Other fields can be passed in and are kept.
        const auto dated = [](const QString &date, qint64 type, KeyValues more = {}) {
            more.append({QStringLiteral("expiry_date"), date});
            more.append({QStringLiteral("expiry_date_type"), type});
            return more;
        };
        // Equal to the fixed clock's day, so its distance is 0. The id is kept to recognise the
        // movement when the first line is tapped.
        const qint64 today = row(kKilo, 1, 1, 0, dated(QStringLiteral("1405/09/24"), 0));
        row(kKilo, 1, 1, 0, dated(QStringLiteral("1405/09/14"), 0));
        // Marked as finished, so it must not be listed although its date is still ahead.
        row(kKilo, 1, 1, 0, dated(QStringLiteral("1405/10/01"), 0, {{QStringLiteral("is_finish"), qint64(1)}}));
        const qint64 removed = row(kKilo, 1, 1, 0, dated(QStringLiteral("1405/10/02"), 0));
        // The row is written normally and then flagged as removed, which must also keep it out of
        // the list.
        sql(QStringLiteral("UPDATE in_out SET remove = 1 WHERE in_out_id = ?"), {removed});
        // Unlike the stock figures, the expiry list does take in rows of the year before: goods
        // bought then can still expire now.
        row(kKilo, 1, 1, 0, dated(QStringLiteral("1405/11/01"), 0), true); // last year's row
        row(kKilo, 1, 1, 0, dated(QStringLiteral("2026/12/20"), 1)); // Gregorian
        row(kKilo, 1, 1, 0); // no date
        row(kKilo, 1, 1, 0, dated(QStringLiteral("13x5/1"), 0)); // unreadable
        // The Gregorian display changes nothing: each date counts in its own calendar.
        MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("1"));
        QPointer<View> v = open(kKilo);
        // Put back before the first check. A failing QVERIFY leaves the function at once and would
        // otherwise carry the setting on.
        MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("0"));
        QVERIFY(v);
        // This table draws its lines itself instead of holding a widget for each, so the test
        // reads its rows, measures its line rectangles and later examines its pixels.
        auto *table = v->frame()->findChild<PaintedTable *>(QStringLiteral("expiryTable"));
        QVERIFY(table);
        QStringList values;
        for (const MyTableRow::Ptr &l : table->rows()) {
            QCOMPARE(l->title, QStringLiteral("تاریخ انقضا"));
            values << l->value.value_or(QString());
        }
        // Eight movements were written. The finished one, the removed one and the one without a
        // date drop out, and the other five stay in the order they were entered.
        QCOMPARE(values.size(), 5);
        QCOMPARE(plain(values[0]), QStringLiteral("1405/09/24 (روز بعد 0)"));
        QCOMPARE(plain(values[1]), QStringLiteral("1405/09/14 (روز گذشته 10)"));
        // The count is wrapped in small inside red, so only the bracketed part is coloured and the
        // date itself is not.
        QVERIFY(values[1].contains(Test::red(Test::small(QStringLiteral("(روز گذشته 10)")))));
        QVERIFY(!values[0].contains(QStringLiteral("<red>")));
        // From 1405/09/24 there are 6 days to the end of month 9, 30 in month 10 and 1 more: 37.
        QCOMPARE(plain(values[2]), QStringLiteral("1405/11/01 (روز بعد 37)"));
        // From 15 to 20 December is 5 days. Reading the year 2026 as a Persian one would give a
        // distance of centuries.
        QCOMPARE(plain(values[3]), QStringLiteral("2026/12/20 (روز بعد 5)"));
        // A date that cannot be read is shown as it was typed with a count of 0, neither dropped
        // nor marked as past.
        QCOMPARE(plain(values[4]), QStringLiteral("13x5/1 (روز بعد 0)"));
        // Drawn as shown: the lines one under another on alternating backgrounds, the past
        // date's count in red.
        QCOMPARE(table->height(), 5 * table->lineHeight());
        QVERIFY(table->lineBackground(0) != table->lineBackground(1));
        const QImage drawn = table->grab().toImage();
        // Looks for one clearly red pixel in the left half of a line. The limits are wide because
        // the smoothed edges of small letters blend with the background.
        const auto reddish = [&](int line) {
            const QRect r = table->lineRect(line);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x < r.left() + r.width() / 2; ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                        return true;
                }
            return false;
        };
        QVERIFY(reddish(1));
        QVERIFY(!reddish(0));

        // A tap opens the movement.
        fake({QStringLiteral("ActivityViewInOut")});
        // The lines are not widgets, so the click goes to the table at a position inside the line,
        // and the table must work out which movement lies there.
        QTest::mouseClick(table, Qt::LeftButton, {}, table->lineRect(0).center());
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].args.value(QStringLiteral("in_out_id")).toLongLong(), today);
        // Close to the left and bottom edges, to see that the last line is hit up to its border.
        // The recorded screen was not closed in between, so no refresh has touched the table.
        QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(4, table->height() - 1));
        ScreenHost::settle();
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened[1].args.value(QStringLiteral("in_out_id")).toLongLong() != today);
    }

    void noExpiry()
    {
        shop();
        // The movement has no expiry date, so a product with stock but no dates is tested, not one
        // without movements.
        row(kCarton, 1, 1, 0);
        QPointer<View> v = open(kCarton);
        QVERIFY(v);
        // The table is left out altogether rather than shown empty, and the text takes its place.
        QVERIFY(!v->frame()->findChild<QWidget *>(QStringLiteral("expiryTable")));
        auto *text = v->frame()->findChild<MyText *>(QStringLiteral("noExpiry"));
        QVERIFY(text);
        QCOMPARE(text->sourceText(), ProductViewData::noExpiryText);
    }

    // --- statistics ----------------------------------------------------------------------------

    void statistics_data()
    {
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("colour");
        // Ten are bought at 100 and two sold at 150, so the profit is 2 x (150 - 100) = 100. The
        // eight unsold ones do not count as a loss.
        QTest::newRow("profit") << 150.0 << QStringLiteral("سود کل از فروش کالا") << QStringLiteral("100")
                                << QStringLiteral("<green>");
        // Two sold at 50 give 2 x (50 - 100) = -100. The amount is shown without its sign, and the
        // title and the red tag say that it is a loss.
        QTest::newRow("loss") << 50.0 << QStringLiteral("ضرر کل از فروش کالا") << QStringLiteral("100")
                              << QStringLiteral("<red>");
    }
    void statistics()
    {
        QFETCH(double, salePrice);
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(QString, colour);
        shop();
        row(kKilo, 1, 10, 0, {{QStringLiteral("price"), 100.0}});
        row(kKilo, 1, 0, 2, {{QStringLiteral("price"), salePrice}});
        // Opened without waiting, so that the state before the profit is known can be seen if the
        // worker is not yet done.
        QPointer<View> v = open(kKilo, false);
        QVERIFY(v);
        const int builds = v->builds();
        // Kept to compare identity later: if the answer rebuilt the whole view, the section found
        // then would be another widget.
        QPointer<QWidget> information = v->frame()->findChild<QWidget *>(QStringLiteral("informationSection"));
        QVERIFY(information);
        // Until the worker answers, the profit line shows the circle.
        const bool answered = v->profit().has_value();
        if (!answered) {
            QVERIFY(v->frame()->findChild<QWidget *>(QStringLiteral("profitProgress")));
            // While the sign is unknown the line carries the profit title, also in the run that
            // ends in a loss.
            QCOMPARE(titles(v, QStringLiteral("summaryTable")).last(), QStringLiteral("سود کل از فروش کالا"));
            // Closed by the user, it stays closed when the answer is shown.
            v->frame()->findChild<MyExpandLayout *>(QStringLiteral("summarySection"))->toggle();
        }
        QVERIFY(QTest::qWaitFor([&] { return v && v->profit().has_value(); }, 10000));
        QTest::qWait(80);
        ScreenHost::settle();
        QVERIFY(!v->frame()->findChild<QWidget *>(QStringLiteral("profitProgress")));
        // The answer redraws its section only.
        QCOMPARE(v->builds(), builds);
        QCOMPARE(v->frame()->findChild<QWidget *>(QStringLiteral("informationSection")), information.data());
        auto *summary = v->frame()->findChild<MyExpandLayout *>(QStringLiteral("summarySection"));
        QVERIFY(summary);
        // If the answer was there from the start, nobody touched the section and it is open.
        // Otherwise it was closed above and the redraw must have left it so.
        QCOMPARE(summary->isOpen(), answered);
        const QStringList shown = titles(v, QStringLiteral("summaryTable"));
        // The fifth title comes from the data row, so the line changes its name from profit to
        // loss once the result is negative.
        QCOMPARE(shown, (QStringList{QStringLiteral("میانگین قیمت خرید"), QStringLiteral("میانگین قیمت فروش"),
                                     QStringLiteral("کل مبلغ پرداختی در ازای خرید کالا"),
                                     QStringLiteral("کل مبلغ دریافتی در ازای فروش کالا"), title}));
        const QString profit = valueOf(v, title);
        QCOMPARE(plain(profit), value + QLatin1Char(' ') + G::currency());
        QVERIFY(profit.startsWith(colour));
        // 10 x 100 paid for the purchase, written with a thousands separator.
        QCOMPARE(plain(valueOf(v, QStringLiteral("کل مبلغ پرداختی در ازای خرید کالا"))),
                 QStringLiteral("1,000 ") + G::currency());
    }

    void statisticsOnlyForAdministrators()
    {
        shop();
        // Full rights to the stock and the reports are given on purpose: the stock section
        // appears, but the statistics stay hidden without the administrator right.
        employee({{QStringLiteral("view_product"), 2},
                  {QStringLiteral("view_inventory"), 2},
                  {QStringLiteral("view_report_part"), 2}});
        QPointer<View> v = open(kKilo);
        QVERIFY(v);
        QVERIFY(v->frame()->findChild<QWidget *>(QStringLiteral("stockSection")));
        QVERIFY(!v->frame()->findChild<QWidget *>(QStringLiteral("summarySection")));
        Access::setValue(QStringLiteral("admin"), 1);
        // Rights are asked at each build, so building again is enough and the view need not be
        // reopened.
        v->build();
        QVERIFY(v->frame()->findChild<QWidget *>(QStringLiteral("summarySection")));
    }

    void noViewRight()
    {
        shop();
        employee({});
        // Read before opening, as the check below is about the difference and not the starting
        // value.
        const qint64 views = Tables::getIntValue(QStringLiteral("product"), QStringLiteral("view"), kKilo);
        QPointer<View> v = open(kKilo);
        QVERIFY(v && v->showsNoAccess());
        // The view counter is raised before the right is asked.
        QCOMPARE(Tables::getIntValue(QStringLiteral("product"), QStringLiteral("view"), kKilo), views + 1);
    }

    // --- the header and the online-shop section -------------------------------------------------

    void headerAndOnlineShop()
    {
        shop();
        QPointer<View> v = open(kCarton);
        QVERIFY(v);
        auto *code = v->frame()->findChild<QWidget *>(QStringLiteral("codeBox"));
        QVERIFY(code && v->frame()->findChild<QWidget *>(QStringLiteral("barcodeBox")));
        // A double click on the box copies the code. The clipboard must hold the bare text without
        // label or markup.
        QTest::mouseDClick(code, Qt::LeftButton, {}, code->rect().center());
        ScreenHost::settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("P-600"));
        auto *units = v->frame()->findChild<QWidget *>(QStringLiteral("unitBox"));
        QVERIFY(units);
        // The box holds several texts and the last one is the value. It is searched rather than
        // compared whole because the source text may have markup around it.
        QVERIFY(units->findChildren<MyText *>().last()->sourceText().contains(QStringLiteral("کارتن - بطری")));
        QCOMPARE(titles(v, QStringLiteral("onlineShopTable")),
                 (QStringList{QStringLiteral("وضعیت نمایش در آنلاین شاپ"), QStringLiteral("تخفیف آنلاین شاپ"),
                              QStringLiteral("معرفی کالا"), QStringLiteral("ویژگی‌های کالا")}));
        QCOMPARE(plain(valueOf(v, QStringLiteral("وضعیت نمایش در آنلاین شاپ"))), QStringLiteral("فعال"));
        // Each object of the stored JSON list becomes one line, led by a line break, so the value
        // starts with one too.
        QCOMPARE(plain(valueOf(v, QStringLiteral("ویژگی‌های کالا"))),
                 QStringLiteral("\nحجم : 300\nطعم : لیمو"));
        // The plain product has no code or barcode box.
        QPointer<View> k = open(kKilo);
        QVERIFY(k && !k->frame()->findChild<QWidget *>(QStringLiteral("codeBox")));
        QVERIFY(!k->frame()->findChild<QWidget *>(QStringLiteral("barcodeBox")));
    }

    // --- the action menu -------------------------------------------------------------------------

    void menuEntries()
    {
        shop();
        // The cases below address this list by index. Index 5, the sharing entry, is also the
        // exception in the refresh check, so the order must be kept.
        const QStringList screens{QStringLiteral("ActivityAddOrEditInputOutput"),
                                  QStringLiteral("ActivityTransferList"),
                                  QStringLiteral("ActivityAddOrEditProductTransfer"),
                                  QStringLiteral("ActivityReport"),
                                  QStringLiteral("ActivityAddOrEditProduct_normal"),
                                  QStringLiteral("ActivityViewProduct_normal.shareProduct")};
        fake(screens);
        int refreshes = 0;
        const auto openMenu = [&] {
            // Opened directly, without a view behind it: the callbacks for refresh and deletion
            // are the sheet's only link to its caller, which lets the test count refreshes.
            View::openBottomSheet(
                host.window(), [&refreshes] { ++refreshes; }, Product::getInstance(kKilo), [] {});
            ScreenHost::settle();
        };
        openMenu();
        // Also fixes the order of the nine rows. The signed-in user owns the product and has no
        // employee limits here.
        QCOMPARE(sheetTitles(), (QStringList{QStringLiteral("ثبت ورودی جدید"), QStringLiteral("ثبت خروجی جدید"),
                                             QStringLiteral("انتقال کالا به انبار دیگر"),
                                             QStringLiteral("لیست ورودی و خروجی کالا"), QStringLiteral("ویرایش"),
                                             QStringLiteral("کپی کالا"), QStringLiteral("اشتراک‌گذاری"),
                                             QStringLiteral("لینک آنلاین کالا"), QStringLiteral("حذف کالا")}));
        // The rows to tap in turn, the screen that must open, and the arguments it must at least
        // receive.
        struct Case
        {
            QStringList taps;
            QString screen;
            ScreenHooks::Args args;
        };
        const QString pid = QStringLiteral("product_id");
        // The transfer entry does not open a screen itself but leads to a second sheet, so its two
        // cases need two taps. Entry and exit share one screen and differ in the input argument,
        // as editing and copying differ in copy.
        const QList<Case> cases{
            {{QStringLiteral("ثبت ورودی جدید")}, screens[0], {{pid, kKilo}, {QStringLiteral("input"), true}}},
            {{QStringLiteral("ثبت خروجی جدید")}, screens[0], {{pid, kKilo}, {QStringLiteral("input"), false}}},
            {{QStringLiteral("انتقال کالا به انبار دیگر"), QStringLiteral("لیست انتقالات کالا")},
             screens[1],
             {{pid, kKilo}}},
            {{QStringLiteral("انتقال کالا به انبار دیگر"), QStringLiteral("انتقال جدید کالا")},
             screens[2],
             {{pid, kKilo}}},
            {{QStringLiteral("لیست ورودی و خروجی کالا")}, screens[3], {{pid, kKilo}}},
            {{QStringLiteral("ویرایش")}, screens[4], {{pid, kKilo}}},
            {{QStringLiteral("کپی کالا")}, screens[4], {{pid, kKilo}, {QStringLiteral("copy"), true}}},
            {{QStringLiteral("اشتراک‌گذاری")},
             screens[5],
             {{pid, kKilo}, {QStringLiteral("form"), qint64(-1)}}},
        };
        for (const Case &c : cases) {
            opened.clear();
            // The first case uses the sheet opened above for the title check. Later ones find it
            // closed by the tap before them and open a new one.
            if (!MyBottomSheet::shown())
                openMenu();
            for (const QString &t : c.taps)
                QVERIFY2(tap(t), qPrintable(t));
            QVERIFY2(!MyBottomSheet::shown(), qPrintable(c.taps.last()));
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened[0].name, c.screen);
            // Compared as text, so a number stored as another integer type still matches.
            // Arguments beyond the listed ones are not looked at.
            for (auto it = c.args.begin(); it != c.args.end(); ++it)
                QCOMPARE(opened[0].args.value(it.key()).toString(), it.value().toString());
            // Taken just before the callback runs, so the comparison shows what closing this one
            // screen causes: one refresh, or none after sharing, which changes nothing in the
            // product.
            const int before = refreshes;
            if (opened[0].onClose)
                opened[0].onClose();
            QCOMPARE(refreshes, before + (c.screen == screens[5] ? 0 : 1));
        }
    }

    void deleteNeedsTheEditRight()
    {
        shop();
        employee({{QStringLiteral("view_product"), 2}});
        int deletes = 0;
        // The employee may see the product but not edit it. The last callback would run after a
        // deletion, and here it must not.
        View::openBottomSheet(
            host.window(), [] {}, Product::getInstance(kKilo), [&deletes] { ++deletes; });
        ScreenHost::settle();
        QVERIFY(tap(QStringLiteral("حذف کالا")));
        QCOMPARE(topDesc(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        // The refusal appears over the sheet, which stays open so that another entry can be
        // chosen.
        QVERIFY(MyBottomSheet::shown());
        QCOMPARE(deletes, 0);
        // Looks in the table itself, since the message alone does not prove that the row was left
        // as it was.
        QCOMPARE(
            testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 500")).value("remove").toLongLong(),
            qint64(0));
    }

    void deleteClosesTheView()
    {
        shop();
        QPointer<View> v = open(kKilo);
        QVERIFY(v);
        QToolButton *more = v->frame()->findChild<QToolButton *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        // Opens the menu from the view's own button this time, so the callback that closes the
        // page after deletion is the one the view passes.
        more->click();
        ScreenHost::settle();
        QVERIFY(tap(QStringLiteral("حذف کالا")));
        QCOMPARE(topDesc(), QStringLiteral("آیا برای حذف کالا مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("بله")));
        // Gives the closing a moment to run after the answer has been handled.
        QTest::qWait(20);
        ScreenHost::settle();
        // Deletion sets a flag and keeps the row, so movements that refer to the product still
        // find it.
        QCOMPARE(
            testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 500")).value("remove").toLongLong(),
            qint64(1));
        // The page may already be destroyed, which empties the QPointer, or merely be gone from
        // the top. Either is accepted.
        QVERIFY(!v || host.navigator()->top() != v.data());
    }

    void editShowsTheNewValues()
    {
        shop();
        // The editor saves a new price and a new name, then closes.
        ScreenHooks::set(QStringLiteral("ActivityAddOrEditProduct_normal"), [this](const ScreenHooks::Args &args,
                                                                                   std::function<void()> onClose) {
            // The callback is not stored, because this hook calls it itself a few lines further
            // on.
            opened.append({QStringLiteral("editor"), args, {}});
            sql(QStringLiteral("UPDATE product SET sell_price = '1500', name = ? WHERE product_id = ?"),
                {QStringLiteral("قند سفید"), args.value(QStringLiteral("product_id")).toLongLong()});
            // Called while the screen is still being opened, like an editor that closes at once.
            // The database is written before it, since closing is what makes the view read again.
            onClose();
        });
        QPointer<View> v = open(kKilo);
        QVERIFY(v);
        auto *edit = v->frame()->findChild<QToolButton *>(QStringLiteral("editButton"));
        QVERIFY(edit);
        edit->click();
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        // Editing and copying open the same screen, so the copy argument must be missing or false
        // here.
        QVERIFY(!opened[0].args.value(QStringLiteral("copy")).toBool());
        // Checked in three places: the loaded product, the price table and the header, because a
        // refresh that reached only one of them would leave old values on show.
        QCOMPARE(v->product().NAME, QStringLiteral("قند سفید"));
        QCOMPARE(plain(valueOf(v, QStringLiteral("قیمت فروش هر کیلو"))),
                 QStringLiteral("1,500 ") + G::currency() + QLatin1Char(' '));
        auto *name = v->frame()->findChild<MyText *>(QStringLiteral("productName"));
        QVERIFY(name && name->sourceText() == QStringLiteral("قند سفید"));
    }

    // The products tab's sheet and Product::view reach this view for a normal product.
    void registeredForTheProductsTab()
    {
        shop();
        // Does not name the screen, so this passes only if the product is recognised as a normal
        // one and the registration leads to this view.
        Product::view(kKilo);
        ScreenHost::settle();
        QVERIFY(qobject_cast<View *>(host.navigator()->top()));
        Common::closePage(host.navigator()->top());
        ScreenHost::settle();
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal.openBottomSheet"), {{Product::ID, kCarton}});
        ScreenHost::settle();
        // The same nine entries as in menuEntries, this time reached through the registered name
        // and for a product with a sub unit.
        QCOMPARE(sheetTitles().size(), 9);
    }

    // --- the online link -----------------------------------------------------------------------

    void onlineLink()
    {
        NetTestEnv net;
        QVERIFY2(net.ok(), qPrintable(net.error()));
        // User name, password and server must agree with the login set below, or the local server
        // would not know the account that asks.
        StandInServer::AccountState a;
        a.userName = acc->user;
        a.password = QStringLiteral("pw");
        net.server().addAccount(a);
        Login::setLoginUserName(acc->user);
        Login::setServer(net.server().host(Role::Account));
        Login::setLoginPassword(QStringLiteral("pw"));
        shop();
        const QString action = QStringLiteral("get_online_product_link");
        // Closes what is open before asking, so that the wait cannot be satisfied by the popup of
        // the previous question. A popup that is already on its way out does not count either.
        const auto ask = [&](qint64 id) {
            ScreenHost::closeDialogs();
            View::getProductOnlineLinkAndShow(id);
            return QTest::qWaitFor([] { return MyPopup::topmost() && !MyPopup::topmost()->isDismissed(); }, 10000);
        };
        const auto stored = [](qint64 id) { return Product::getOnlineLink(id); };

        // The stand-in's link: stored and shown with its code; "مشاهده" opens it.
        QVERIFY(ask(kKilo));
        // Rebuilt from the same parts the server uses: its own host, the user name and the product
        // id.
        const QString link =
            QStringLiteral("https://%1/p/%2/%3").arg(net.server().host(Role::Account), acc->user).arg(kKilo);
        QCOMPARE(topDesc(), QStringLiteral("لینک : \n") + link);
        QCOMPARE(stored(kKilo), link);
        auto *qr = MyPopup::topmost()->findChild<QLabel *>(QStringLiteral("linkQr"));
        // The code is checked for its presence and size, not for its content.
        QVERIFY(qr && qr->size() == QSize(120, 120));
        QVERIFY(hasButton(QStringLiteral("کپی")));
        QVERIFY(MyPopup::topmost()->findChild<QWidget *>(QStringLiteral("shareLink")));
        shoot(QStringLiteral("product_link_light"));
        QVERIFY(answer(QStringLiteral("مشاهده")));
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toString(), link);
        // The number of requests is the measure for the next step, where a second question about
        // the same product must not raise it.
        const QList<StandInServer::Request> sent = net.server().requests(Role::Account, action);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].http.field(QStringLiteral("product_id")), QString::number(kKilo));
        QCOMPARE(sent[0].http.field(QStringLiteral("username")), acc->user);

        // A stored link asks nothing.
        QVERIFY(ask(kKilo));
        QCOMPARE(topDesc(), QStringLiteral("لینک : \n") + link);
        QCOMPARE(net.server().requests(Role::Account, action).size(), 1);

        // Failures: each its message, nothing stored.
        const QString retry = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
        // From here on the carton product is used, as the kilo product has its link stored and
        // would not ask again.
        net.server().missProduct(kCarton);
        QVERIFY(ask(kCarton));
        QCOMPARE(topDesc(), QStringLiteral("کالا یافت نشد."));
        // An answer of "error" and an empty answer are both treated as a passing failure with the
        // same message to try later.
        for (const QByteArray &body : {QByteArray("error"), QByteArray()}) {
            net.server().script(Role::Account, action, 0, StandInServer::Reply::text(body));
            QVERIFY(ask(kCarton));
            QCOMPARE(topDesc(), retry);
        }
        // The status decides here: the body is plain text that might otherwise be taken for a
        // link.
        net.server().script(Role::Account, action, 0, StandInServer::Reply::text("x", 500));
        QVERIFY(ask(kCarton));
        QCOMPARE(topDesc(), retry);
        // Checked once after four failures: had one of them stored something, it would still be
        // there.
        QCOMPARE(stored(kCarton), QString());

        // Outside text that is no https address: shown and drawn, never stored nor opened.
        for (const QByteArray &body : {QByteArray("http://x"), QByteArray("javascript:alert(1)")}) {
            net.server().script(Role::Account, action, 0, StandInServer::Reply::text(body));
            // Set before asking, because the popup takes its colours when it is built. Light is
            // restored straight after the picture, and cleanup does it too if a check fails in
            // between.
            G::selected_theme_id = 1;
            QVERIFY(ask(kCarton));
            QCOMPARE(topDesc(), QStringLiteral("لینک : \n") + QString::fromUtf8(body));
            QVERIFY(MyPopup::topmost()->findChild<QLabel *>(QStringLiteral("linkQr")));
            shoot(QStringLiteral("product_link_dark"));
            G::selected_theme_id = 0;
            QVERIFY(!hasButton(QStringLiteral("مشاهده")));
            QVERIFY(answer(QStringLiteral("کپی")));
            // Copying stays possible and hands over the text unchanged. Only opening is held back.
            QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(body));
            // Still the single address opened at the start of the test.
            QCOMPARE(urls.size(), 1);
            QCOMPARE(stored(kCarton), QString());
        }
        // A stored link that came by synchronisation is outside text too.
        Product::setOnlineLink(kCarton, QStringLiteral("javascript:alert(2)"));
        QVERIFY(ask(kCarton));
        QCOMPARE(topDesc(), QStringLiteral("لینک : \njavascript:alert(2)"));
        QVERIFY(!hasButton(QStringLiteral("مشاهده")));
        // One request for the kilo product, one for the missing product, two for the bodies above,
        // one for status 500 and two for the texts that are no https address make 7. The stored
        // links added none.
        QCOMPARE(net.server().requests(Role::Account, action).size(), 7);
        // Cleared, because a stored link would be shown without asking and the connection failure
        // below would never be reached.
        Product::setOnlineLink(kCarton, QString());

        // A stand-in that does not answer.
        Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        // Nothing listens on this port, so the connection itself fails. That has its own message,
        // different from the one for a bad answer.
        QVERIFY(ask(kCarton));
        QCOMPARE(topDesc(), QStringLiteral("خطا در برقراری ارتباط. لطفا اتصال اینترنت را بررسی نمایید."));
        QCOMPARE(stored(kCarton), QString());
    }

    void linkCheck_data()
    {
        // The column is a QString although the rows pass plain literals: Qt Test stores a const
        // char pointer as a QString.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://shop.example/p/1" << true;
        // Spaces and line breaks around the address are tolerated, as a server's answer may end
        // with a newline.
        QTest::newRow("padded") << "  https://shop.example/p/1\n" << true;
        QTest::newRow("upper scheme") << "HTTPS://shop.example/p/1" << true;
        QTest::newRow("http") << "http://x" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The right scheme is not enough. Three slashes leave the host empty, and without a host
        // the text is not accepted.
        QTest::newRow("no host") << "https:///p/1" << false;
        QTest::newRow("word") << "https" << false;
        QTest::newRow("empty") << "" << false;
    }
    void linkCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, web);
        QCOMPARE(ProductOnlineLink::isWebLink(text), web);
    }

    // --- both themes ---------------------------------------------------------------------------

    void rendersInBothThemes()
    {
        shop();
        // One batch past its date and, in the next row, one still ahead, so both colours of the
        // expiry lines are in the pictures. The later sale adds a profit.
        row(kCarton, 1, 20, 0,
            {{QStringLiteral("price"), 120000.0}, {QStringLiteral("expiry_date"), QStringLiteral("1405/09/14")}});
        row(kCarton, 2, 3, 0,
            {{QStringLiteral("price"), 120000.0}, {QStringLiteral("expiry_date"), QStringLiteral("1406/01/10")}});
        row(kCarton, 1, 0, 4, {{QStringLiteral("price"), 150000.0}});
        for (int theme : {0, 1}) {
            // Must come before open, as the widgets take their colours while they are built. For
            // the same reason the view is opened anew for each theme.
            G::selected_theme_id = theme;
            QPointer<View> v = open(kCarton);
            QVERIFY(v);
            shoot(theme == 0 ? QStringLiteral("product_view_light") : QStringLiteral("product_view_dark"));
            // The whole scrolling column, every section below the window's edge too.
            auto *column = v->frame()->findChild<QWidget *>(QStringLiteral("productViewColumn"));
            QVERIFY(column);
            // The column's parent is grabbed rather than the window, which would show only the
            // part scrolled into sight.
            const QImage whole = column->parentWidget()->grab().toImage();
            QVERIFY(!whole.isNull());
            // Files are written only when a folder is named in the environment. Without it the
            // test still draws everything and checks that the picture is not empty.
            if (const QString dir = qEnvironmentVariable("KESTROVA_SHOTS"); !dir.isEmpty())
                whole.save(dir
                           + (theme == 0 ? QStringLiteral("/product_view_whole_light.png")
                                         : QStringLiteral("/product_view_whole_dark.png")));
            v->frame()->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
            ScreenHost::settle();
            shoot(theme == 0 ? QStringLiteral("product_menu_light") : QStringLiteral("product_menu_dark"));
            // The sheet lies over the page, so it is closed before the page is.
            MyBottomSheet::closeShown();
            ScreenHost::settle();
            // Leaves the empty base page on top, so the second theme does not open its view over
            // the first.
            Common::closePage(v);
            ScreenHost::settle();
        }
    }
};

// Creates the application object that widgets need and runs the slots above. The moc file included
// after it is required because a class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(tst_ProductView)
#include "tst_product_view.moc"
