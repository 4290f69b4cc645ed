// The view of a product with variants and its action menu, driven through the widgets on one
// small shop: two stores, a shirt sold by the piece with its variants, two attributes and two
// users.
#include "../../stock/StockFixture.h"
#include "screens/ScreenDriver.h"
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
#include "core/Login.h"
#include "core/Markup.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "product/AdvancedViewData.h"
#include "product/Product.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivitySKUList.h"
#include "product/screens/ActivityViewProduct_advanced.h"
#include "product/screens/ActivityViewSKU.h"
#include "product/screens/ProductScreens.h"
#include "ui/MyBtn.h"
#include "ui/MyTableRow.h"
#include "ui/ScreenFallback.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace stocktest;
using View = ActivityViewProduct_advanced;

namespace {

// The shirt's variants take their ids from this one, 701 being the first. Several queries below
// spell out product_id = 700 and the tests name 701 to 705 directly, so a new value here has to be
// carried into them.
constexpr qint64 kShirt = 700; // "پیراهن", by the piece ("دست"), the signed-in user's
constexpr qint64 kBare = 800; // "کلاه", no variants, another user's
const QString kOther = QStringLiteral("someone_else");
// Marks a row or label that is not there at all, as opposed to one that is there with empty text.
// missingProduct and rights rely on that difference.
const QString kAbsent = QStringLiteral("<absent>");

// Runs one statement with positional values. What exec gives back is not looked at, so a statement
// that fails shows up only through a later comparison.
void sql(const QString &text, const QVariantList &values = {})
{
    SqlStatement st = DB::db().prepare(text);
    // Placeholders count from 1 while the list counts from 0, hence i + 1: the first value goes to
    // the first question mark.
    for (int i = 0; i < values.size(); ++i)
        st.bindValue(i + 1, values.at(i), SqlStatement::Form::Sql);
    st.exec();
}

// Attributes 1 "A" and 3 "B".
void attributes()
{
    // Whatever rows already hold these two ids go first, so that the names A and B are the ones
    // found. The ids are deliberately not consecutive, which matches the shirt's stored "#1#3".
    sql(QStringLiteral("DELETE FROM sku_attribute WHERE sku_attribute_id IN (1, 3)"));
    put(QStringLiteral("sku_attribute"),
        {{QStringLiteral("sku_attribute_id"), qint64(1)}, {QStringLiteral("name"), QStringLiteral("A")}});
    put(QStringLiteral("sku_attribute"),
        {{QStringLiteral("sku_attribute_id"), qint64(3)}, {QStringLiteral("name"), QStringLiteral("B")}});
}

// The two products and the second store; `variants` variants of the shirt, ids 701 … in the
// order they were made (the newest has the highest id).
void shop(int variants)
{
    attributes();
    // Only store 2 is made here. Store 1 is used by the movements as well but has to exist before
    // this call.
    store(2, QStringLiteral("انبار مرکزی"));
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), kShirt},
                                    {QStringLiteral("name"), QStringLiteral("پیراهن")},
                                    {QStringLiteral("unit"), QStringLiteral("دست")},
                                    {QStringLiteral("tax"), QStringLiteral("9")},
                                    {QStringLiteral("variables"), QStringLiteral("#1#3")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)}});
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), kBare},
                                    {QStringLiteral("name"), QStringLiteral("کلاه")},
                                    {QStringLiteral("unit"), QStringLiteral("عدد")},
                                    {QStringLiteral("is_advanced_product"), qint64(1)}});
    // With variants = 2 this makes 701 and 702; with 0 the shirt has none and the view shows its
    // empty state. Tests that add variants of their own use 710 and 711, so the argument has to
    // stay below 10.
    for (int i = 1; i <= variants; ++i)
        put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), kShirt + i},
                                    {QStringLiteral("product_id"), kShirt},
                                    {QStringLiteral("name"), QStringLiteral("سایز %1").arg(i)}});
    // Ownership decides the "own rows only" cases in rights: the shirt belongs to whoever is
    // signed in when this runs, the other product to someone else.
    sql(QStringLiteral("UPDATE product SET insert_by_user = ? WHERE product_id = ?"),
        {Login::getLoginUserName(), kShirt});
    sql(QStringLiteral("UPDATE product SET insert_by_user = ? WHERE product_id = ?"), {kOther, kBare});
}

// A movement row of a variant.
qint64 skuMove(qint64 skuId, qint64 storeId, double in, double out, double price = 0)
{
    // The product is fixed to the shirt, so skuId has to be one of its variants. The one price
    // goes with whichever of in and out is not zero; left at 0, the row matters for quantities
    // only.
    return move(kShirt, storeId, in, out, {{QStringLiteral("sku_id"), skuId}, {QStringLiteral("price"), price}});
}

// Takes the markup out of a shown value so that figures are compared as text, whatever their
// colour. A test interested in the tags themselves has to look at the raw value instead.
QString plain(const QString &marked) { return Markup::stripTags(marked); }

// One screen that was asked for while its name was faked. The test plays the part of that screen:
// it checks the arguments, changes the database as the user would have, then calls onClose.
struct Opened
{
    QString name;
    ScreenHooks::Args args;
    // Empty when the opener asked for no notice on closing, as the variant list opened from the
    // menu does. Calling an empty std::function throws, so test it first where that can happen.
    std::function<void()> onClose;
};

QStringList sheetTitles() { return ScreenHost::sheetTitles(); }
bool tap(const QString &title) { return ScreenHost::tapSheetRow(title); }
using drive::answer;
QString topDesc() { return drive::dialogText(); }

} // namespace

// Each test gets its own account, window and navigator from init, fills the database with shop and
// skuMove, opens the view and reads what its widgets show. Other screens are either really opened
// or replaced through fake, after which the test itself reports them closed. Data goes in before
// the view opens; a later change is seen only after a loadData or a callback that leads to one.
class tst_ProductViewAdvanced : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;
    std::unique_ptr<TestAccount> acc;
    // Goes up with every init, which QtTest also runs for each data row, so no two runs share an
    // account name: adv_view_1, adv_view_2 and so on.
    int serial = 0;
    // In the order the screens were asked for. Tests clear it between steps, so index 0 is the
    // screen opened by the latest step.
    QList<Opened> opened;

    // Every screen named is recorded here instead of opened.
    void fake(const QStringList &names)
    {
        // The name is copied into the lambda because n is a reference that ends with its loop
        // pass, while the hook stays registered. Call this after init, whose installs would
        // otherwise come later and take the names back.
        for (const QString &n : names)
            ScreenHooks::set(n, [this, n](const ScreenHooks::Args &args, std::function<void()> onClose) {
                opened.append({n, args, std::move(onClose)});
            });
    }
    // The view opened through the registry; with `waitProfit`, once the profit is applied.
    QPointer<View> open(qint64 id, bool waitProfit = true)
    {
        // Goes by the registered name rather than the constructor, so the registration and the
        // Product::ID argument are tested along with the view. It returns null if the page on top
        // is not this view or if the profit does not arrive within ten seconds; callers check for
        // that.
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_advanced"), {{Product::ID, id}});
        ScreenHost::settle();
        QPointer<View> v = qobject_cast<View *>(host.navigator()->top());
        if (v && waitProfit) {
            // The condition tests v each time because the event loop runs during the wait and the
            // view may be deleted meanwhile; the QPointer then turns null instead of dangling.
            if (!QTest::qWaitFor([&] { return v && v->profit().has_value(); }, 10000))
                return nullptr;
            // profit() having a value does not yet mean the tables were drawn again. The extra 80
            // ms and the settling give that rebuild time to finish before a test reads the
            // widgets.
            QTest::qWait(80);
            ScreenHost::settle();
        }
        return v;
    }
    static QString valueOf(const View *v, const QString &title)
    {
        // Searches the rows of all tables and returns the first match, markup included. The profit
        // line stands in two tables under the same title; use titles() with a table name when it
        // matters which one has it.
        for (const auto &[t, value] : v->tableRows())
            if (t == title)
                return value;
        return kAbsent;
    }
    static QStringList titles(const View *v, const QString &tableName)
    {
        // Titles of one table in the order of its child lines. A separator line counts too and
        // gives an empty title, as the expected stock table shows.
        QStringList out;
        QWidget *t = v->frame()->findChild<QWidget *>(tableName);
        // The placeholder tells a missing table from one without lines. It also keeps last() valid
        // for callers, since last() must not be called on an empty list.
        if (!t)
            return {QStringLiteral("<no table>")};
        for (MyTableLine *l : t->findChildren<MyTableLine *>())
            out << l->row().title;
        return out;
    }
    // Only asks whether the widget exists below the frame, not whether it is visible. A section
    // that was built and then hidden would still count.
    static bool has(const View *v, const QString &name) { return v->frame()->findChild<QWidget *>(name) != nullptr; }
    // The variant rows shown, top to bottom, as their ids.
    static QList<qint64> shownVariants(const View *v)
    {
        QList<qint64> out;
        QWidget *rows = v->frame()->findChild<QWidget *>(QStringLiteral("variantRows"));
        if (!rows)
            return out;
        QList<QWidget *> tiles;
        // The pattern is anchored at both ends so that only the tiles match and not other widgets
        // whose names merely contain the prefix. It also ensures that digits follow, which the
        // conversion below needs.
        for (QWidget *w : rows->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^skuTile_\\d+$"))))
            tiles << w;
        // findChildren follows the object tree, not the screen, so the tiles are put in order by
        // position. y() is relative to the parent: the tiles have to share one, and the layout has
        // to be settled before this is called.
        std::sort(tiles.begin(), tiles.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        // "skuTile_" is eight characters long, so mid(8) of "skuTile_705" leaves "705". Renaming
        // the tiles means changing this number as well as the pattern.
        for (QWidget *w : tiles)
            out << w->objectName().mid(8).toLongLong();
        return out;
    }
    static QString stockUnder(const View *v, qint64 skuId)
    {
        // Three outcomes: the text without markup, an empty string when the label is there but
        // blank, and kAbsent when the tile or its label is missing. A user without the stock right
        // should give the second, not the third.
        QWidget *tile = v->frame()->findChild<QWidget *>(QStringLiteral("skuTile_%1").arg(skuId));
        auto *t = tile ? tile->findChild<MyText *>(QStringLiteral("skuStock")) : nullptr;
        return t ? plain(t->sourceText()) : kAbsent;
    }
    static void employee(const QList<QPair<QString, int>> &rights)
    {
        // Signs the user in as an employee with just the rights listed. Everything is denied first
        // and granted afterwards; the other way round the denial would wipe out the grants. Rights
        // not named stay denied.
        Login::setLogAsMarketer(true);
        Access::setAllPermitonsDeny();
        for (const auto &[r, value] : rights)
            Access::setValue(r, value);
    }

private slots:
    void init()
    {
        // As in the program: the preferences are loaded before a worker starts, so the profit
        // worker does not load them again under the screen.
        if (!MyPreferences::isLoaded())
            MyPreferences::loadPref(false);
        // The account has to exist before the window and the screens, which read its database. It
        // is made again for every test, so rows written by one test are not seen by the next.
        acc =
            std::make_unique<TestAccount>(QStringLiteral("adv_view_%1").arg(++serial), TestAccount::Create::Schema, 1);
        QVERIFY(host.open(1200, 1000));
        host.paintThemeBackground();
        // A plain page at the bottom of the stack. A view that closes itself then leaves another
        // page on top, which the deletion tests compare against.
        host.navigator()->push(new QWidget);
        // cleanup resets the hooks, so the screens are registered again for each test. A test's
        // own fakes are set after this and take the place of the entries with the same name.
        ScreenFallback::install();
        ProductScreens::install();
        // Entries left by the previous test may hold callbacks into screens that were closed
        // together with its window.
        opened.clear();
    }
    void cleanup()
    {
        // The order matters: dialogs and window go first so that no screen starts new work, then
        // the workers are waited for, and the account is released last because a worker may still
        // be reading from it.
        ScreenHost::closeDialogs();
        host.close();
        ActivityViewSKU::waitForWorkers();
        ScreenHooks::reset();
        // Sign-in kind and theme are global and outlive the test. They are put back here rather
        // than at the end of the tests that change them, since a failed QVERIFY leaves a test
        // early while cleanup still runs.
        Login::setLogAsMarketer(false);
        G::selected_theme_id = 0;
        acc.reset();
    }

    // --- the attribute names -------------------------------------------------------------------

    void variables_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two attributes") << QStringLiteral("#1#3") << QStringLiteral("A - B");
        QTest::newRow("one") << QStringLiteral("#3") << QStringLiteral("B");
        QTest::newRow("none") << QString() << QString();
        // The pieces 1, 99 and 3 become "A", an empty name and "B", joined with " - ". The missing
        // name keeps its place, which gives two spaces in the middle: "A -  - B".
        QTest::newRow("an id without a row") << QStringLiteral("#1#99#3") << QStringLiteral("A -  - B");
        QTest::newRow("an empty piece") << QStringLiteral("#1##3") << QStringLiteral("A -  - B");
        // A single piece needs no separator, so a lone unknown id gives an empty text and not a
        // dash.
        QTest::newRow("only the missing one") << QStringLiteral("#99") << QString();
    }
    void variables()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // Only the attribute rows are needed here. The text is worked out from the stored string
        // and that table, without a product or a view.
        attributes();
        QCOMPARE(AdvancedViewData::variablesText(stored), shown);
    }

    // --- sections ------------------------------------------------------------------------------

    void informationAndStock()
    {
        shop(2);
        // In: 10 + 4 = 14; out: 3. By store, the first has 10 - 3 = 7 and the second 4, so the
        // total is 11, equal to 14 - 3. The figures differ from each other, so a value in the
        // wrong row is noticed.
        skuMove(701, 1, 10, 0);
        skuMove(701, 2, 4, 0);
        skuMove(702, 1, 0, 3);
        // The cache is stale until the view rebuilds it when it opens.
        QPointer<View> v = open(kShirt);
        QVERIFY(v && !v->showsNoAccess());
        QCOMPARE(v->frame()->findChild<QLabel *>(QStringLiteral("viewTitle"))->text(),
                 QStringLiteral("اطلاعات کالا - پیراهن"));
        QCOMPARE(v->frame()->findChild<MyText *>(QStringLiteral("productName"))->sourceText(),
                 QStringLiteral("پیراهن"));
        // The whole list is compared, so both the order and the absence of further rows count. A
        // row added to the view has to be added here in its place.
        QCOMPARE(titles(v, QStringLiteral("informationTable")),
                 (QStringList{QStringLiteral("خصوصیات کالا"), QStringLiteral("واحد شمارش"),
                              QStringLiteral("درصد مالیات بر ارزش افزوده"), QStringLiteral("تگ‌ها"),
                              QStringLiteral("سود کل از فروش کالا")}));
        QCOMPARE(valueOf(v, QStringLiteral("خصوصیات کالا")), QStringLiteral("A - B"));
        QCOMPARE(valueOf(v, QStringLiteral("واحد شمارش")), QStringLiteral("دست"));
        QCOMPARE(plain(valueOf(v, QStringLiteral("درصد مالیات بر ارزش افزوده"))), QStringLiteral("9 %"));
        // Main units only; a separator, then every store in ascending id.
        QCOMPARE(
            titles(v, QStringLiteral("stockTable")),
            (QStringList{QStringLiteral("ورودی کل"), QStringLiteral("خروجی کل"), QString(),
                         QStringLiteral("انبار اولیه"), QStringLiteral("انبار مرکزی"), QStringLiteral("موجودی کل")}));
        QCOMPARE(plain(valueOf(v, QStringLiteral("ورودی کل"))), QStringLiteral("14 دست"));
        QCOMPARE(plain(valueOf(v, QStringLiteral("خروجی کل"))), QStringLiteral("3 دست"));
        QCOMPARE(plain(valueOf(v, QStringLiteral("انبار اولیه"))), QStringLiteral("7 دست"));
        QCOMPARE(plain(valueOf(v, QStringLiteral("انبار مرکزی"))), QStringLiteral("4 دست"));
        QCOMPARE(plain(valueOf(v, QStringLiteral("موجودی کل"))), QStringLiteral("11 دست"));
        QVERIFY(has(v, QStringLiteral("reportButton")));
        // By variant the same movements add up differently: 701 has 10 + 4 = 14 over both stores,
        // and 702 has only the 3 that went out, so it stands at -3. The sum is again 11.
        QCOMPARE(stockUnder(v, 701), QStringLiteral("موجودی 14 دست"));
        QCOMPARE(stockUnder(v, 702), QStringLiteral("موجودی -3 دست"));
    }

    void negativeTotalKeepsItsSign()
    {
        shop(1);
        skuMove(701, 1, 2, 0);
        skuMove(701, 1, 0, 5);
        QPointer<View> v = open(kShirt);
        QVERIFY(v);
        // 2 - 5 = -3. The value is kept with its markup because the next check looks for colour
        // tags, which plain() would already have removed.
        const QString total = valueOf(v, QStringLiteral("موجودی کل"));
        QCOMPARE(plain(total), QStringLiteral("-3 دست"));
        QVERIFY2(!total.contains(QStringLiteral("<red>")) && !total.contains(QStringLiteral("<blue>")),
                 qPrintable(total));
        // A negative total stays in the ordinary total row with its minus sign; there is no
        // separate shortage row.
        QVERIFY(valueOf(v, QStringLiteral("کسری")) == kAbsent);
    }

    // Both profit lines: the progress circle until the worker answers, then the figure; a loss of
    // exactly 1 is a loss, not "not computed yet".
    void profitLines()
    {
        // One piece bought at 10 and sold at 9 makes a profit of 9 - 10 = -1. The value is chosen
        // so that code treating -1 as a mark for "unknown" would fail here.
        shop(1);
        skuMove(701, 1, 1, 0, 10);
        skuMove(701, 1, 0, 1, 9);
        // Looked at before the event loop has run: the worker's answer is not applied yet.
        QPointer<View> v = new View(kShirt);
        // The view is made directly because open() settles the event loop, which could already
        // deliver the worker's answer. From here to the wait further down, nothing may run the
        // event loop.
        Common::openActivity(v);
        QVERIFY(!v->profit());
        // One circle for each table that has a profit line. While the result is unknown the line
        // carries the profit title; only a negative result changes it to the loss title.
        QCOMPARE(v->frame()->findChildren<QWidget *>(QStringLiteral("profitProgress")).size(), 2);
        QCOMPARE(titles(v, QStringLiteral("informationTable")).last(), QStringLiteral("سود کل از فروش کالا"));
        QCOMPARE(titles(v, QStringLiteral("summaryTable")).last(), QStringLiteral("سود کل از فروش کالا"));
        // The first build's figures come from the stock cache's rebuild; later builds read them.
        const QStringList figureTitles{QStringLiteral("میانگین قیمت خرید"), QStringLiteral("میانگین قیمت فروش"),
                                       QStringLiteral("کل مبلغ پرداختی در ازای خرید کالا"),
                                       QStringLiteral("کل مبلغ دریافتی در ازای فروش کالا")};
        // Reads the view at the moment of the call, so the same lambda gives the figures before
        // and after the rebuild. It uses v by reference and needs the view to be alive.
        const auto figures = [&] {
            QStringList out;
            for (const QString &t : figureTitles)
                out << plain(valueOf(v, t));
            return out;
        };
        const QStringList first = figures();
        const QString c = QLatin1Char(' ') + G::currency();
        // With a single piece on each side, the average prices equal the total amounts: 10 for
        // buying and 9 for selling.
        QCOMPARE(first, (QStringList{QStringLiteral("10") + c, QStringLiteral("9") + c, QStringLiteral("10") + c,
                                     QStringLiteral("9") + c}));
        QVERIFY(QTest::qWaitFor([&] { return v && v->profit().has_value(); }, 10000));
        QCOMPARE(*v->profit(), -1.0);
        QTest::qWait(80);
        ScreenHost::settle();
        QVERIFY(v->frame()->findChildren<QWidget *>(QStringLiteral("profitProgress")).isEmpty());
        const QString loss = QStringLiteral("ضرر کل از فروش کالا");
        QCOMPARE(titles(v, QStringLiteral("informationTable")).last(), loss);
        QCOMPARE(titles(v, QStringLiteral("summaryTable")).last(), loss);
        QCOMPARE(plain(valueOf(v, loss)), QStringLiteral("-1 ") + G::currency());
        QCOMPARE(titles(v, QStringLiteral("summaryTable")).mid(0, 4),
                 (QStringList{QStringLiteral("میانگین قیمت خرید"), QStringLiteral("میانگین قیمت فروش"),
                              QStringLiteral("کل مبلغ پرداختی در ازای خرید کالا"),
                              QStringLiteral("کل مبلغ دریافتی در ازای فروش کالا")}));
        QCOMPARE(plain(valueOf(v, QStringLiteral("کل مبلغ دریافتی در ازای فروش کالا"))),
                 QStringLiteral("9 ") + G::currency());
        // Without a second build the comparison below would hold the first figures against
        // themselves. At least two builds show that the later values were produced again and still
        // agree.
        QVERIFY(v->builds() >= 2);
        QCOMPARE(figures(), first);
    }

    void rights_data()
    {
        QTest::addColumn<qint64>("product");
        // From the row names, 0 refuses, 1 allows the user's own rows and 2 allows all of them;
        // admin is either 0 or 1. The profit and the summary follow admin or ownership of the
        // account: even 2 in view_report_part does not bring them back.
        QTest::addColumn<QList<int>>("rights"); // admin, view_inventory, view_report_part; empty: the owner
        QTest::addColumn<bool>("profitRows");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("stock");
        QTest::newRow("owner") << kShirt << QList<int>{} << true << true << true;
        QTest::newRow("admin employee") << kShirt << QList<int>{1, 0, 0} << true << true << true;
        QTest::newRow("employee, every right") << kShirt << QList<int>{0, 2, 2} << false << false << true;
        QTest::newRow("employee, no stock") << kShirt << QList<int>{0, 0, 2} << false << false << false;
        QTest::newRow("own rows only, own product") << kShirt << QList<int>{0, 1, 1} << false << false << true;
        // Same rights as the row above with another user's product, so ownership alone switches
        // the stock section off.
        QTest::newRow("own rows only, another's") << kBare << QList<int>{0, 1, 1} << false << false << false;
    }
    void rights()
    {
        QFETCH(qint64, product);
        QFETCH(QList<int>, rights);
        QFETCH(bool, profitRows);
        QFETCH(bool, summary);
        QFETCH(bool, stock);
        shop(2);
        // The other product gets a variant so that it has a tile whose stock label can be read.
        // Without it stockUnder would answer kAbsent, which is not empty, and the no-stock check
        // would fail.
        put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(801)},
                                    {QStringLiteral("product_id"), kBare},
                                    {QStringLiteral("name"), QStringLiteral("آبی")}});
        skuMove(701, 1, 5, 0);
        // An empty list means the owner stays signed in. The test is also needed because rights[0]
        // to rights[2] are read inside.
        if (!rights.isEmpty())
            employee({{QStringLiteral("view_product"), 2},
                      {QStringLiteral("admin"), rights[0]},
                      {QStringLiteral("view_inventory"), rights[1]},
                      {QStringLiteral("view_report_part"), rights[2]}});
        QPointer<View> v = open(product);
        QVERIFY(v && !v->showsNoAccess());
        const bool profitShown = valueOf(v, QStringLiteral("سود کل از فروش کالا")) != kAbsent
                                 || valueOf(v, QStringLiteral("ضرر کل از فروش کالا")) != kAbsent;
        QCOMPARE(profitShown, profitRows);
        // Stricter than the check before it, which accepts either title. Five pieces came in at
        // price 0 and none went out, so no loss is expected and the line has to carry the profit
        // title.
        QCOMPARE(titles(v, QStringLiteral("informationTable")).contains(QStringLiteral("سود کل از فروش کالا")),
                 profitRows);
        QCOMPARE(has(v, QStringLiteral("summarySection")), summary);
        QCOMPARE(has(v, QStringLiteral("stockSection")), stock);
        const qint64 sku = product == kShirt ? 701 : 801;
        // The label must be there and blank when the stock is refused. A missing tile gives
        // kAbsent and fails the rows without stock rather than passing for them.
        QCOMPARE(stockUnder(v, sku).isEmpty(), !stock);
    }

    void noViewRight()
    {
        shop(1);
        employee({{QStringLiteral("view_product"), 0}});
        // Read before the opening, because the check is on the difference of one and not on a
        // fixed count.
        const qint64 views =
            testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 700")).value("view").toLongLong();
        // open() does not wait here, so the refused view is checked without depending on a profit
        // being applied to it. The worker itself is waited for separately.
        QPointer<View> v = open(kShirt, false);
        QVERIFY(v && v->showsNoAccess());
        // The profit is computed all the same; the account stays open until it is.
        QVERIFY(QTest::qWaitFor([&] { return !v->profitWorkerRunning(); }, 10000));
        // The opening counts before the right is tested.
        QCOMPARE(testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 700")).value("view").toLongLong(),
                 views + 1);
    }

    // --- variants ------------------------------------------------------------------------------

    void fiveVariantsShowTheFourNewest()
    {
        shop(5);
        skuMove(705, 1, 3, 0);
        QPointer<View> v = open(kShirt);
        QVERIFY(v);
        // The view holds all five variants and limits only the rows: 705 down to 702 are shown and
        // 701 is left out. The button therefore has to name 5, not 4.
        QCOMPARE(v->variants().size(), 5);
        QCOMPARE(shownVariants(v), (QList<qint64>{705, 704, 703, 702}));
        QCOMPARE(stockUnder(v, 705), QStringLiteral("موجودی 3 دست"));
        auto *all = v->frame()->findChild<MyBtn *>(QStringLiteral("showAllVariants"));
        QVERIFY(all);
        QCOMPARE(all->text(), QStringLiteral("نمایش همه 5 تنوع"));
        QVERIFY(has(v, QStringLiteral("addVariant")));
        QVERIFY(!has(v, QStringLiteral("emptyUi")));
        // A removed variant is neither counted nor shown.
        sql(QStringLiteral("UPDATE sku SET remove = 1 WHERE sku_id = 705"));
        // The row was changed directly in the database, so nothing has told the view; it has to be
        // asked to read again. Four variants remain, 701 moves up into the rows, and the button is
        // still there with the new count.
        v->loadData();
        ScreenHost::settle();
        QCOMPARE(shownVariants(v), (QList<qint64>{704, 703, 702, 701}));
        QCOMPARE(v->frame()->findChild<MyBtn *>(QStringLiteral("showAllVariants"))->text(),
                 QStringLiteral("نمایش همه 4 تنوع"));
    }

    void noVariantsShowTheEmptyView()
    {
        shop(0);
        QPointer<View> v = open(kShirt);
        QVERIFY(v);
        // The empty view is looked for inside the variants section, so one belonging to another
        // part of the page would not satisfy the check.
        QWidget *section = v->frame()->findChild<QWidget *>(QStringLiteral("variantsSection"));
        QVERIFY(section);
        QVERIFY(section->findChild<QWidget *>(QStringLiteral("emptyUi")));
        QVERIFY(!section->findChild<QWidget *>(QStringLiteral("showAllVariants")));
        QVERIFY(section->findChild<QWidget *>(QStringLiteral("addVariant")));
    }

    // The list opened from "نمایش همه" reads the variants again when it closes, the one opened
    // from the menu does not; the add button and a row's tap read them again too.
    void variantScreensReadTheVariantsAgain()
    {
        shop(2);
        fake({QStringLiteral("ActivitySKUList"), QStringLiteral("ActivityAddOrEditSKU"),
              QStringLiteral("ActivityViewSKU")});
        QPointer<View> v = open(kShirt);
        QVERIFY(v);
        // Stands for what the user does in the faked screen. The ids used are higher than those of
        // the shop, so the new variant counts as the newest and has to appear first.
        const auto addVariant = [](qint64 id) {
            put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), id},
                                        {QStringLiteral("product_id"), kShirt},
                                        {QStringLiteral("name"), QStringLiteral("تازه")}});
        };

        QTest::mouseClick(v->frame()->findChild<MyBtn *>(QStringLiteral("showAllVariants")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].name, QStringLiteral("ActivitySKUList"));
        QCOMPARE(opened[0].args.value(Product::ID).toLongLong(), kShirt);
        // The variant is added while the faked list is open and onClose is called afterwards. Two
        // variants becoming three proves that closing led to a new read.
        addVariant(710);
        opened[0].onClose();
        ScreenHost::settle();
        QCOMPARE(v->variants().size(), 3);
        QCOMPARE(shownVariants(v).first(), qint64(710));

        opened.clear();
        View::openBottomSheet(
            host.window(),
            [v] {
                if (v)
                    v->loadData();
            },
            v->product(), [] {});
        ScreenHost::settle();
        QVERIFY(tap(QStringLiteral("لیست تنوع‌های کالا")));
        QVERIFY(MyBottomSheet::shown()); // the menu stays open underneath
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].name, QStringLiteral("ActivitySKUList"));
        QVERIFY(!opened[0].onClose);
        // The sheet stayed open after the tap. It has to go before the next step, which clicks a
        // button of the view underneath.
        MyBottomSheet::closeShown();
        ScreenHost::settle();

        opened.clear();
        QTest::mouseClick(v->frame()->findChild<MyBtn *>(QStringLiteral("addVariant")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].name, QStringLiteral("ActivityAddOrEditSKU"));
        QCOMPARE(opened[0].args.value(Product::ID).toLongLong(), kShirt);
        // An sku_id of 0 together with copy being false asks for a new variant, neither an edit
        // nor a copy of an existing one.
        QCOMPARE(opened[0].args.value(QStringLiteral("sku_id")).toLongLong(), qint64(0));
        QVERIFY(!opened[0].args.value(QStringLiteral("copy")).toBool());
        addVariant(711);
        opened[0].onClose();
        ScreenHost::settle();
        QCOMPARE(shownVariants(v).first(), qint64(711));

        opened.clear();
        QWidget *tile = v->frame()->findChild<QWidget *>(QStringLiteral("skuTile_702"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 8));
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].name, QStringLiteral("ActivityViewSKU"));
        QCOMPARE(opened[0].args.value(QStringLiteral("sku_id")).toLongLong(), qint64(702));
        // No variant changes in this step, so the rows could not show a new read. The load counter
        // does, and it has to go up by exactly one.
        const int loads = v->loads();
        opened[0].onClose();
        ScreenHost::settle();
        QCOMPARE(v->loads(), loads + 1);
    }

    // Deleting a variant from its row's menu removes the variant and closes the product view.
    void deletingAVariantClosesTheView()
    {
        shop(2);
        QPointer<View> v = open(kShirt);
        QVERIFY(v);
        QWidget *tile = v->frame()->findChild<QWidget *>(QStringLiteral("skuTile_702"));
        QVERIFY(tile);
        auto *more = tile->findChild<QToolButton *>(QStringLiteral("skuMore"));
        QVERIFY(more);
        more->click();
        ScreenHost::settle();
        QVERIFY(sheetTitles().contains(QStringLiteral("حذف تنوع کالا")));
        QVERIFY(tap(QStringLiteral("حذف تنوع کالا")));
        QCOMPARE(topDesc(), QStringLiteral("آیا برای حذف کالا مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("بله")));
        // The answer's effects may arrive through the event loop, so it gets a moment before the
        // database and the navigator are looked at.
        QTest::qWait(20);
        ScreenHost::settle();
        // Deletion marks the row and keeps it, so the test reads the remove column instead of
        // expecting the row to be gone. The product's own mark has to stay at 0.
        QCOMPARE(testdb::row(QStringLiteral("sku"), QStringLiteral("sku_id = 702")).value("remove").toLongLong(),
                 qint64(1));
        QCOMPARE(
            testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 700")).value("remove").toLongLong(),
            qint64(0));
        // Either outcome is fine: the view has been deleted already, which empties the QPointer,
        // or it still exists but is no longer the page on top.
        QVERIFY(!v || host.navigator()->top() != v.data());
    }

    // --- the action menu -----------------------------------------------------------------------

    void menuEntries()
    {
        shop(1);
        const QStringList screens{QStringLiteral("ActivityAddOrEditInputOutput"),
                                  QStringLiteral("ActivityTransferList"),
                                  QStringLiteral("ActivityAddOrEditProductTransfer"),
                                  QStringLiteral("ActivityReport"),
                                  QStringLiteral("ActivityAddOrEditSKU"),
                                  QStringLiteral("ActivityBulkEdit.openForProductSkus"),
                                  QStringLiteral("ActivitySKUList"),
                                  QStringLiteral("ActivityAddOrEditProduct_advanced")};
        fake(screens);
        int refreshes = 0;
        // The menu is static and needs no open view, only a window, a product and two callbacks:
        // one to refresh the caller and one for a deletion. The product is fetched anew for each
        // menu.
        const auto openMenu = [&] {
            View::openBottomSheet(
                host.window(), [&refreshes] { ++refreshes; }, Product::getInstance(kShirt), [] {});
            ScreenHost::settle();
        };
        openMenu();
        // Order matters as well as content. reachedFromTheProductsTab recognises this menu by its
        // 11 entries, so a change to the list also changes that number.
        QCOMPARE(
            sheetTitles(),
            (QStringList{QStringLiteral("ثبت ورودی جدید"), QStringLiteral("ثبت خروجی جدید"),
                         QStringLiteral("انتقال کالا به انبار دیگر"), QStringLiteral("لیست ورودی و خروجی کالا"),
                         QStringLiteral("ثبت تنوع جدید"), QStringLiteral("مدیریت گروهی تنوع‌ها"),
                         QStringLiteral("لیست تنوع‌های کالا"), QStringLiteral("لینک آنلاین کالا"),
                         QStringLiteral("ویرایش"), QStringLiteral("فرمول ساخت"), QStringLiteral("حذف کالا")}));
        // One way through the menu: what is tapped, which screen that has to open and with what,
        // and what happens to the sheet and the caller.
        struct Case
        {
            // More than one title where the first entry leads to a second sheet, as the two
            // transfer cases do.
            QStringList taps;
            QString screen;
            // Only the arguments that have to match; others that the menu passes along are not
            // looked at.
            ScreenHooks::Args args;
            bool staysOpen;
            // Whether closing the opened screen has to call the caller's refresh. It is false for
            // the variant list, which is opened without a callback.
            bool refreshes;
        };
        const QString pid = QStringLiteral("product_id");
        const QList<Case> cases{
            {{QStringLiteral("ثبت ورودی جدید")},
             screens[0],
             {{pid, kShirt}, {QStringLiteral("sku_id"), 0}, {QStringLiteral("input"), true}},
             false,
             true},
            {{QStringLiteral("ثبت خروجی جدید")},
             screens[0],
             {{pid, kShirt}, {QStringLiteral("sku_id"), 0}, {QStringLiteral("input"), false}},
             false,
             true},
            {{QStringLiteral("انتقال کالا به انبار دیگر"), QStringLiteral("لیست انتقالات کالا")},
             screens[1],
             {{pid, kShirt}},
             false,
             true},
            {{QStringLiteral("انتقال کالا به انبار دیگر"), QStringLiteral("انتقال جدید کالا")},
             screens[2],
             {{pid, kShirt}},
             false,
             true},
            {{QStringLiteral("لیست ورودی و خروجی کالا")}, screens[3], {{pid, kShirt}}, false, true},
            {{QStringLiteral("ثبت تنوع جدید")},
             screens[4],
             {{pid, kShirt}, {QStringLiteral("sku_id"), 0}, {QStringLiteral("copy"), false}},
             true,
             true},
            {{QStringLiteral("مدیریت گروهی تنوع‌ها")}, screens[5], {{pid, kShirt}}, false, true},
            {{QStringLiteral("لیست تنوع‌های کالا")}, screens[6], {{pid, kShirt}}, true, false},
            {{QStringLiteral("ویرایش")}, screens[7], {{pid, kShirt}}, false, true},
        };
        for (const Case &c : cases) {
            opened.clear();
            // The end of each pass closes the sheet, so every case normally starts from a newly
            // opened menu.
            if (!MyBottomSheet::shown())
                openMenu();
            for (const QString &t : c.taps)
                QVERIFY2(tap(t), qPrintable(t));
            QVERIFY2(bool(MyBottomSheet::shown()) == c.staysOpen, qPrintable(c.taps.last()));
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened[0].name, c.screen);
            // Compared as text because the variants hold different number types: 0 is an int here
            // while the menu may pass a 64-bit id. A missing argument gives an empty text and so
            // does not pass for "0" or "false".
            for (auto it = c.args.begin(); it != c.args.end(); ++it)
                QCOMPARE(opened[0].args.value(it.key()).toString(), it.value().toString());
            // The count runs on over all cases, so each one is measured against its own starting
            // value. A missing onClose leaves it unchanged, which is what the variant list
            // expects.
            const int before = refreshes;
            if (opened[0].onClose)
                opened[0].onClose();
            QCOMPARE(refreshes, before + (c.refreshes ? 1 : 0));
            MyBottomSheet::closeShown();
            ScreenHost::settle();
        }
    }

    void deleteNeedsTheEditRight()
    {
        shop(1);
        // Only viewing is granted, so everything else, editing included, is denied. The menu still
        // lists the delete entry; the refusal comes when it is tapped.
        employee({{QStringLiteral("view_product"), 2}});
        int deletes = 0;
        View::openBottomSheet(
            host.window(), [] {}, Product::getInstance(kShirt), [&deletes] { ++deletes; });
        ScreenHost::settle();
        QVERIFY(tap(QStringLiteral("حذف کالا")));
        QCOMPARE(topDesc(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
        // After a refusal nothing has moved: the sheet is still there, the deletion callback has
        // not run and the product keeps remove at 0.
        QVERIFY(MyBottomSheet::shown());
        QCOMPARE(deletes, 0);
        QCOMPARE(
            testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 700")).value("remove").toLongLong(),
            qint64(0));
    }

    // Deleting the product from the view's menu removes it with its variants and closes the view.
    void deleteClosesTheView()
    {
        shop(2);
        QPointer<View> v = open(kShirt);
        QVERIFY(v);
        QToolButton *more = v->frame()->findChild<QToolButton *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        more->click();
        ScreenHost::settle();
        QVERIFY(tap(QStringLiteral("حذف کالا")));
        QCOMPARE(topDesc(), QStringLiteral("آیا برای حذف کالا مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("بله")));
        QTest::qWait(20);
        ScreenHost::settle();
        QCOMPARE(
            testdb::row(QStringLiteral("product"), QStringLiteral("product_id = 700")).value("remove").toLongLong(),
            qint64(1));
        // Both variants have to carry the mark as well. Counting those still at 0 catches one that
        // was left behind.
        QCOMPARE(testdb::count(QStringLiteral("sku"), QStringLiteral("product_id = 700 AND remove = 0")), qint64(0));
        QVERIFY(!v || host.navigator()->top() != v.data());
    }

    void editShowsTheNewValues()
    {
        shop(1);
        // Plays the editor in one go: it saves new values and reports itself closed before the
        // click handler returns. The recorded entry has no callback because it has been used up
        // here.
        ScreenHooks::set(QStringLiteral("ActivityAddOrEditProduct_advanced"), [this](const ScreenHooks::Args &args,
                                                                                     std::function<void()> onClose) {
            opened.append({QStringLiteral("editor"), args, {}});
            sql(QStringLiteral("UPDATE product SET name = ?, unit = ?, variables = ? WHERE product_id = ?"),
                {QStringLiteral("پیراهن مردانه"), QStringLiteral("عدد"), QStringLiteral("#3"),
                 args.value(QStringLiteral("product_id")).toLongLong()});
            onClose();
        });
        QPointer<View> v = open(kShirt);
        QVERIFY(v);
        auto *edit = v->frame()->findChild<QToolButton *>(QStringLiteral("editButton"));
        QVERIFY(edit);
        edit->click();
        ScreenHost::settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(v->product().NAME, QStringLiteral("پیراهن مردانه"));
        // The stored variables went from "#1#3" to "#3", so "A - B" becomes "B". This shows that
        // the derived text is worked out again along with the name and unit.
        QCOMPARE(valueOf(v, QStringLiteral("خصوصیات کالا")), QStringLiteral("B"));
        QCOMPARE(valueOf(v, QStringLiteral("واحد شمارش")), QStringLiteral("عدد"));
        QCOMPARE(v->frame()->findChild<QLabel *>(QStringLiteral("viewTitle"))->text(),
                 QStringLiteral("اطلاعات کالا - پیراهن مردانه"));
    }

    // Product::view and the products tab reach this view and its menu for an advanced product;
    // the tab reads its list again after the menu's screens close and after a deletion.
    void reachedFromTheProductsTab()
    {
        shop(1);
        // Takes only the id, so the choice of the advanced view has to come from the product's own
        // row, where shop sets is_advanced_product to 1.
        Product::view(kShirt);
        ScreenHost::settle();
        QPointer<View> v = qobject_cast<View *>(host.navigator()->top());
        QVERIFY(v);
        // The page is closed next, so its profit worker is allowed to finish first.
        QVERIFY(QTest::qWaitFor([&] { return !v->profitWorkerRunning(); }, 10000));
        Common::closePage(v);
        ScreenHost::settle();

        fake({QStringLiteral("ActivityAddOrEditProduct_advanced")});
        int mainRefreshes = 0;
        QPointer<ActivityListProduct> tab = new ActivityListProduct([&mainRefreshes] { ++mainRefreshes; });
        Common::openActivity(tab);
        ScreenHost::settle();
        tab->openBottomSheet(kShirt);
        ScreenHost::settle();
        // Eleven entries identify the advanced product's menu without repeating their titles.
        QCOMPARE(sheetTitles().size(), 11);
        QVERIFY(tap(QStringLiteral("ویرایش")));
        QCOMPARE(opened.size(), 1);
        // The new name is written while the faked editor is open. Finding it in the tab's list
        // after onClose shows that the tab read the database again rather than redrawing what it
        // had.
        sql(QStringLiteral("UPDATE product SET name = ? WHERE product_id = ?"),
            {QStringLiteral("پیراهن تازه"), kShirt});
        opened[0].onClose();
        ScreenHost::settle();
        QCOMPARE(mainRefreshes, 1);
        bool renamed = false;
        for (const Product_i &p : tab->data().fullList())
            renamed = renamed || (p.ID == kShirt && p.NAME == QStringLiteral("پیراهن تازه"));
        QVERIFY(renamed);

        tab->openBottomSheet(kShirt);
        ScreenHost::settle();
        QVERIFY(tap(QStringLiteral("حذف کالا")));
        QVERIFY(answer(QStringLiteral("بله")));
        QTest::qWait(20);
        ScreenHost::settle();
        QVERIFY(!tab->data().shownIds().contains(kShirt));
        // Still 1 from the edit: a deletion makes the tab read its own list again but does not
        // call the main refresh.
        QCOMPARE(mainRefreshes, 1);

        // A normal product's menu answers the tab the same way.
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(900)},
                                        {QStringLiteral("name"), QStringLiteral("قند")},
                                        {QStringLiteral("is_advanced_product"), qint64(0)}});
        // The new product was written past the tab, so its list has to be read before the
        // product's menu can be opened from it.
        tab->loadData();
        ScreenHost::settle();
        QVERIFY(tab->data().shownIds().contains(900));
        tab->openBottomSheet(900);
        ScreenHost::settle();
        QVERIFY(tap(QStringLiteral("حذف کالا")));
        QVERIFY(answer(QStringLiteral("بله")));
        QTest::qWait(20);
        ScreenHost::settle();
        QVERIFY(!tab->data().shownIds().contains(900));
    }

    // An id without a row: the view builds with empty values and no variants.
    void missingProduct()
    {
        QPointer<View> v = open(9999);
        QVERIFY(v && !v->showsNoAccess());
        QCOMPARE(v->frame()->findChild<MyText *>(QStringLiteral("productName"))->sourceText(), QStringLiteral("-"));
        // Empty and not kAbsent: the attributes row is still built for a product that does not
        // exist, only without a value.
        QCOMPARE(valueOf(v, QStringLiteral("خصوصیات کالا")), QString());
        QVERIFY(v->variants().isEmpty());
        QVERIFY(v->frame()->findChild<QWidget *>(QStringLiteral("emptyUi")));
    }

    // --- both themes ---------------------------------------------------------------------------

    void rendersInBothThemes()
    {
        shop(5);
        sql(QStringLiteral("UPDATE sku SET attributes = ? WHERE product_id = ?"), {QString(), kShirt});
        // Variant 705 ends at 12 + 4 = 16 over two stores and 704 at -3, so the pictures show a
        // positive, a negative and several empty stocks side by side.
        skuMove(705, 1, 12, 0, 120000);
        skuMove(705, 2, 4, 0, 120000);
        skuMove(704, 1, 0, 3, 185000);
        for (int theme : {0, 1}) {
            // Set before the view is opened, so that its widgets are built under the theme being
            // pictured.
            G::selected_theme_id = theme;
            const QString suffix = theme ? QStringLiteral("_dark") : QStringLiteral("_light");
            for (const QSize size : {QSize(1280, 900), QSize(800, 600)}) {
                host.window()->resize(size);
                QPointer<View> v = open(kShirt);
                QVERIFY(v);
                const QString name = QStringLiteral("advanced_view_%1").arg(size.width());
                host.shot(name + suffix);
                // The page can be longer than the window, above all at 800 by 600. Scrolling to
                // the end lets the second picture show the lower sections.
                if (auto *area = v->frame()->findChild<QScrollArea *>())
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                host.shot(name + QStringLiteral("_end") + suffix);
                v->frame()->findChild<QToolButton *>(QStringLiteral("moreButton"))->click();
                ScreenHost::settle();
                host.shot(QStringLiteral("advanced_menu_%1").arg(size.width()) + suffix);
                // Sheet and page are both closed before the next size, so that a menu or an older
                // view does not end up in the following pictures.
                MyBottomSheet::closeShown();
                Common::closePage(v);
                ScreenHost::settle();
            }
        }
        G::selected_theme_id = 0;
        // The second product has no variants in this test, which makes its view the one for the
        // empty state.
        QPointer<View> empty = open(kBare);
        QVERIFY(empty);
        host.shot(QStringLiteral("advanced_view_empty_light"));
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated meta-object code has to
// be included here, after the class is complete.
QTEST_MAIN(tst_ProductViewAdvanced)
#include "tst_product_view_advanced.moc"
