// Prices stored with more digits than a double holds (as the server or an earlier version may
// have written them) are shown whole wherever a product, a variant or a service shows them: its
// view, its editor, the products tab's cards, the product picker's rows and the service list's
// rows; and an editor saved unchanged stores the very text it read.
#include "../CatalogFixture.h"
#include "screens/ScreenHost.h"
#include "TempEnv.h"

#include "core/G.h"
#include "core/Markup.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/ProductPicker.h"
#include "product/SKU.h"
#include "product/screens/ActivityAddOrEditProduct_normal.h"
#include "product/screens/ActivityAddOrEditSKU.h"
#include "product/screens/ActivityAddOrEditService.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ActivityListService.h"
#include "product/screens/ActivityViewProduct_normal.h"
#include "product/screens/ActivityViewSKU.h"
#include "product/screens/ActivityViewService.h"
#include "product/screens/CatalogRows.h"
#include "product/screens/ProductScreens.h"
#include "records/Service.h"
#include "core/TextController.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/PageNavigator.h"

#include <QListView>
#include <QPointer>
#include <QtTest>

namespace {

// The normal product, which carries its own prices. The four ids differ, so a lookup with the
// wrong one finds nothing instead of another record's equal price.
constexpr qint64 kProduct = 7001;
// The advanced product gets no price of its own. Whatever price its card shows must come from the
// variant below.
constexpr qint64 kAdvanced = 7002;
constexpr qint64 kVariant = 7101;
constexpr qint64 kService = 7201;

// Screens return their texts with markup, which is removed here so they compare as plain text.
QString plain(const QString &marked) { return Markup::stripTags(marked); }

QVariantMap stored(const QString &table, const QString &where) { return testdb::row(table, where); }

// The three prices of a product or variant row (one column names in both), all holding the text.
KeyValues prices(const QString &text)
{
    return {{Product::BUY_PRICE, text}, {Product::SELL_PRICE, text}, {Product::SELL_PRICE2, text}};
}

} // namespace

// One price text travels through the whole catalogue: it is stored as is, read back from each
// screen as grouped text, and after an unchanged save compared with the column again. A double
// holds only about 15 to 17 significant digits, so a detour through one anywhere on that path
// changes the longer texts and fails the comparison. The helpers turn table rows, cards and picker
// rows into plain strings, with a marker or empty text when something is missing.
class tst_LongPrices : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;

    // Stores the three related rows: a normal product with prices, an advanced product without
    // them, and a variant that is tied to the advanced one through its product id and has all
    // three prices.
    static void storeRows(const QString &text)
    {
        KeyValues normal{{Product::ID, kProduct},
                         {Product::NAME, QStringLiteral("ساعت")},
                         {Product::UNIT, QStringLiteral("عدد")},
                         {Product::IS_ADVANCED_PRODUCT, QStringLiteral("0")}};
        normal.append(prices(text));
        catalogtest::put(Product::TABLE, normal);
        catalogtest::put(Product::TABLE, {{Product::ID, kAdvanced},
                                          {Product::NAME, QStringLiteral("کیف")},
                                          {Product::UNIT, QStringLiteral("عدد")},
                                          {Product::IS_ADVANCED_PRODUCT, QStringLiteral("1")}});
        KeyValues variant{{SKU::ID, kVariant}, {SKU::PRODUCT_ID, kAdvanced}, {SKU::NAME, QStringLiteral("مشکی")}};
        variant.append(prices(text));
        catalogtest::put(SKU::TABLE, variant);
    }

    // Matches on the start of the title because the titles go on with the unit. The first match
    // wins. The prefixes for the first and second selling price differ before the word for "each",
    // so neither catches the other. A missing row gives "<absent>", which shows up readably in the
    // failed comparison.
    static QString valueStartingWith(const QList<QPair<QString, QString>> &rows, const QString &title)
    {
        for (const auto &[t, value] : rows)
            if (t.startsWith(title))
                return plain(value).trimmed();
        return QStringLiteral("<absent>");
    }

    // The index into the shown list is also the index for itemLines, so both must be in the same
    // order. A product that is not shown gives an empty map, whose lookups return empty text and
    // fail the comparison.
    static QMap<QString, QString> cardLines(ActivityListProduct *tab, qint64 id)
    {
        QMap<QString, QString> out;
        const QList<Product_i> &shown = tab->data().shownList();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].ID == id)
                for (const ProductItemLine &l : tab->itemLines(i))
                    out.insert(l.key, plain(l.text));
        return out;
    }

    // Looks for the pair of ids. A product's own row has 0 as its variant id, while a variant's
    // row carries the ids of both.
    static QString pickerInfo(ProductPicker &p, qint64 productId, qint64 skuId)
    {
        for (int i = 0; i < int(p.working().size()); ++i)
            if (p.row(i).productId == productId && p.row(i).skuId == skuId)
                return plain(p.info(i));
        return QStringLiteral("<absent>");
    }

    // Compares the raw column text, so "1500" in place of "1500.0" already counts as a change. A
    // failed QCOMPARE leaves only this helper: the test is marked as failed, but the caller goes
    // on.
    static void checkStored(const QString &table, const QString &where, const QString &text)
    {
        const QVariantMap row = stored(table, where);
        QCOMPARE(row.value(Product::BUY_PRICE).toString(), text);
        QCOMPARE(row.value(Product::SELL_PRICE).toString(), text);
        QCOMPARE(row.value(Product::SELL_PRICE2).toString(), text);
    }

private slots:
    void init()
    {
        QVERIFY(host.open(900, 1000));
        host.navigator()->push(new QWidget);
    }
    void cleanup()
    {
        // Background work of the variant view is waited for before dialogs, hooks and pages are
        // taken down.
        ActivityViewSKU::waitForWorkers();
        // Closing one dialog can bring up another, so this goes on until none is left to close.
        while (MyPopup::closeTopmost())
            ScreenHost::settle();
        ScreenHooks::reset();
        host.close();
    }

    // Pairs the text in the column with its form on screen, without the currency. The first three
    // are beyond a double, the last three are everyday values that must keep working.
    void shownWholeAndKeptOnSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // As a double this would round to 1 followed by 23 zeros. The ".0" is not shown but has to
        // survive in the column.
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999";
        // Above 2 to the power of 53 a double can only hold even whole numbers here, so it would
        // end in 568 and not in 567.
        QTest::newRow("17 digits") << "12345678901234567.0"
                                   << "12,345,678,901,234,567";
        // The nearest double is 10000000000000000, which would lose the decimals and turn every
        // digit over.
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99";
        QTest::newRow("a half") << "0.5"
                                << "0.5";
        QTest::newRow("1500") << "1500.0"
                              << "1,500";
        // Zero is a value like the others: it is shown as 0 and not left blank, in the editor's
        // fields too.
        QTest::newRow("zero") << "0.0"
                              << "0";
    }
    void shownWholeAndKeptOnSave()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Gives each data row an account of its own, with spaces replaced: "23 nines" becomes
        // long_prices_23_nines.
        TestAccount account(QStringLiteral("long_prices_%1").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        ProductScreens::install(); // after the account, which puts every screen back
        storeRows(text);
        // The form with the currency, for example "1,500" followed by a space and the currency.
        // The editors' fields are compared with shown alone.
        const QString money = shown + u' ' + G::currency();

        // The product's view.
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal"), {{Product::ID, kProduct}});
        ScreenHost::settle();
        QPointer<ActivityViewProduct_normal> view = qobject_cast<ActivityViewProduct_normal *>(host.navigator()->top());
        QVERIFY(view);
        // The profit comes from a worker, so the rows are read only after it has stopped and a
        // profit is there, within 10 seconds at most. The pointer is tested first because the
        // lambda runs repeatedly while events are processed.
        QVERIFY(
            QTest::qWaitFor([&] { return view && !view->stockWorkerRunning() && view->profit().has_value(); }, 10000));
        ScreenHost::settle();
        const auto rows = view->tableRows();
        QCOMPARE(valueStartingWith(rows, QStringLiteral("قیمت خرید هر ")), money);
        QCOMPARE(valueStartingWith(rows, QStringLiteral("قیمت فروش هر ")), money);
        QCOMPARE(valueStartingWith(rows, QStringLiteral("قیمت فروش دوم هر ")), money);
        host.navigator()->pop();
        ScreenHost::settle();

        // The variant's view.
        QPointer<ActivityViewSKU> variantView = new ActivityViewSKU(kVariant);
        ActivityViewSKU::waitForWorkers();
        Common::openActivity(variantView);
        ScreenHost::settle();
        const auto variantRows = variantView->tableRows();
        QCOMPARE(valueStartingWith(variantRows, QStringLiteral("قیمت خرید هر ")), money);
        QCOMPARE(valueStartingWith(variantRows, QStringLiteral("قیمت فروش هر ")), money);
        QCOMPARE(valueStartingWith(variantRows, QStringLiteral("قیمت فروش دوم هر ")), money);
        host.navigator()->pop();
        ScreenHost::settle();

        // The products tab's cards: the product's own prices, and the advanced one's range.
        auto *tab = new ActivityListProduct;
        host.navigator()->push(tab);
        ScreenHost::settle();
        const QMap<QString, QString> card = cardLines(tab, kProduct);
        QCOMPARE(card.value(QStringLiteral("itemBuyPrice")), QStringLiteral("قیمت خرید: ") + money);
        QCOMPARE(card.value(QStringLiteral("itemSellPrice")), QStringLiteral("قیمت فروش: ") + money);
        QCOMPARE(card.value(QStringLiteral("itemSellPrice2")), QStringLiteral("قیمت فروش دوم: ") + money);
        // The advanced product has a single variant, so both ends of its range are equal and one
        // amount is expected instead of two.
        QCOMPARE(cardLines(tab, kAdvanced).value(QStringLiteral("itemSellPrice")),
                 QStringLiteral("قیمت فروش: ") + money);
        host.navigator()->pop();
        ScreenHost::settle();

        // The picker's rows of the product and of the variant.
        ProductPicker picker;
        picker.loadProduct();
        // The info text holds more than the prices, hence contains. If a row is missing, the
        // failure prints "<absent>".
        for (const QString &info : {pickerInfo(picker, kProduct, 0), pickerInfo(picker, kAdvanced, kVariant)}) {
            QVERIFY2(info.contains(QStringLiteral("قیمت فروش: ") + money), qPrintable(info));
            QVERIFY2(info.contains(QStringLiteral("قیمت خرید: ") + money), qPrintable(info));
        }

        // The editors show every digit, and saved unchanged store the texts they read.
        QPointer<ActivityAddOrEditProduct_normal> editor = new ActivityAddOrEditProduct_normal(kProduct, false);
        Common::openActivity(editor);
        ScreenHost::settle();
        QVERIFY(editor->editMode());
        QCOMPARE(editor->field(NormalProductForm::SellPrice)->text(), shown);
        QCOMPARE(editor->field(NormalProductForm::BuyPrice)->text(), shown);
        // Nothing was typed, so the save must go through without a question. A dialog would keep
        // the editor open and the null check below would fail.
        editor->save();
        ScreenHost::settle();
        QVERIFY(!editor);
        checkStored(Product::TABLE, QStringLiteral("product_id = %1").arg(kProduct), text);

        QPointer<ActivityAddOrEditSKU> variantEditor = new ActivityAddOrEditSKU(kAdvanced, kVariant);
        Common::openActivity(variantEditor);
        ScreenHost::settle();
        // Only this one field is read on screen, but checkStored then covers all three price
        // columns of the variant.
        QCOMPARE(variantEditor->field(SkuForm::SellPrice)->text(), shown);
        variantEditor->save();
        ScreenHost::settle();
        QVERIFY(!variantEditor);
        checkStored(SKU::TABLE, QStringLiteral("sku_id = %1").arg(kVariant), text);
    }

    // Calling the other data function fills this test's table with the same columns and rows, so
    // services and products are held to the same texts.
    void serviceShownWholeAndKeptOnSave_data() { shownWholeAndKeptOnSave_data(); }
    void serviceShownWholeAndKeptOnSave()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Another prefix than in the product test keeps the two sets of accounts apart, although
        // the data tags are equal.
        TestAccount account(QStringLiteral("long_services_%1").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        catalogtest::put(Service::TABLE, {{Service::ID, kService},
                                          {Service::NAME, QStringLiteral("نصب")},
                                          {Service::UNIT, QStringLiteral("ساعت")},
                                          {Service::PRICE, text},
                                          {Service::FIX_PRICE, text},
                                          {Service::TAX, text},
                                          {QStringLiteral("insert_by_user"), account.user}});
        const QString money = shown + u' ' + G::currency();

        // The service's view: its cost price, price and tax.
        QPointer<ActivityViewService> view = new ActivityViewService(kService);
        Common::openActivity(view);
        ScreenHost::settle();
        // Keyed by the whole title, which includes the service's unit, so the lookups below have
        // to name the unit too.
        QMap<QString, QString> lines;
        for (MyTableLine *line : view->findChildren<MyTableLine *>())
            lines.insert(line->row().title, plain(line->row().value.value_or(QString())).trimmed());
        QCOMPARE(lines.value(QStringLiteral("هزینه تمام شده (هر ساعت)")), money);
        QCOMPARE(lines.value(QStringLiteral("قیمت (هر ساعت)")), money);
        // The tax is a percentage and is shown without a currency, though it holds the same text
        // as the prices.
        QCOMPARE(lines.value(QStringLiteral("درصد مالیات بر ارزش افزوده")), shown);
        host.navigator()->pop();
        ScreenHost::settle();

        // The service list's row.
        auto *list = new ActivityListService;
        host.navigator()->push(list);
        ScreenHost::settle();
        const auto *model = qobject_cast<const CatalogRowModel *>(list->view()->model());
        // Both pointers are tested before they are used: the cast gives null for another kind of
        // model.
        QVERIFY(model && model->rowAt(0));
        QCOMPARE(model->rowAt(0)->id, kService);
        QCOMPARE(plain(model->priceLine(*model->rowAt(0))), QStringLiteral("قیمت: ") + money);
        host.navigator()->pop();
        ScreenHost::settle();

        // The editor shows every digit, and saved unchanged stores the texts it read.
        QPointer<ActivityAddOrEditService> editor = new ActivityAddOrEditService(kService);
        Common::openActivity(editor);
        ScreenHost::settle();
        QVERIFY(editor->isEdit());
        QCOMPARE(editor->edtPrice()->text(), shown);
        QCOMPARE(editor->edtFixPrice()->text(), shown);
        QCOMPARE(editor->edtTax()->text(), shown);
        // The same demand as for products: with untouched fields, the price, the cost price and
        // the tax go back as the texts that were read, for example "0.0" and not "0".
        editor->save();
        ScreenHost::settle();
        QVERIFY(!editor);
        const QVariantMap row = stored(Service::TABLE, QStringLiteral("service_id = %1").arg(kService));
        QCOMPARE(row.value(Service::PRICE).toString(), text);
        QCOMPARE(row.value(Service::FIX_PRICE).toString(), text);
        QCOMPARE(row.value(Service::TAX).toString(), text);
    }
};

QTEST_MAIN(tst_LongPrices)
#include "tst_long_prices.moc"
