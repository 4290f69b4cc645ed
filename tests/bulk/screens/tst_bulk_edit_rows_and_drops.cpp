// New variants joining the bulk editor's rows without a reload (the rows as a reload would make
// them), and the screen's tint while files are dragged outside the rows' names.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BENewSku.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/CommonUi.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Checks that variants added to an open bulk editor stand as a reload would build them, and that
// the screen is tinted while files are dragged anywhere but over a row's name. The state tests
// write variants to the database, let _insertNewRows splice them into a started state, build a
// second state from the same keys through _loadRows, and compare the two row by row. The screen
// tests open a real page and drive it with entries, _takeNewSkus and drag events sent to it. init
// gives each data row a new account holding the same four products, so the ids can be reused.
qint64 rowsPut(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Every stored value of a row with its type, to compare a row made without reading it whole.
QStringList rowCells(const BERow &row)
{
    QStringList out;
    for (const QString &column : row.data.columns()) {
        const QVariant v = row.data.value(column);
        // The type name stands beside the text, so the number 5 and the string "5" make different
        // cells. An invalid value has no type name and is written as absent, which keeps it apart
        // from an empty string.
        out << column + u'=' + QString::fromLatin1(v.typeName() ? v.typeName() : "absent") + u':' + v.toString();
    }
    return out;
}

// What a row shows of itself, to compare two row lists.
QStringList rowsOutline(const _ActivityBulkEditState &s)
{
    // The lines follow the order of s._rows, so two outlines are equal only when the rows also
    // stand in the same places. The advanced flag is taken twice, from the row's field and from
    // its stored data, so a row where only one of them was updated shows up.
    QStringList out;
    for (const auto &row : s._rows)
        out << QStringLiteral("%1 h%2 a%3 n%4 %5 adv=%6")
                   .arg(row->key())
                   .arg(int(row->isHeader))
                   .arg(int(row->isAdvanced))
                   .arg(int(row->isNew))
                   .arg(row->name, row->data.text(QStringLiteral("is_advanced_product")));
    return out;
}

} // namespace

class tst_BulkEditRowsAndDrops : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is built after it and destroyed before it.
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    // Goes up with each init and is not reset, so the accounts are named bulk_edit_rows_drops_1,
    // then _2 and so on.
    int m_accounts = 0;

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_edit_rows_drops_%1").arg(++m_accounts));
        // 1 plain; 2 advanced with variant 21; 3 plain; 4 advanced with variant 41.
        rowsPut("product", {{"product_id", 1}, {"name", "چای"}});
        rowsPut("product", {{"product_id", 2}, {"name", "پیراهن"}, {"is_advanced_product", 1}});
        rowsPut("sku", {{"sku_id", 21}, {"product_id", 2}, {"name", "پیراهن قرمز"}});
        rowsPut("product", {{"product_id", 3}, {"name", "قند"}});
        rowsPut("product", {{"product_id", 4}, {"name", "کفش"}, {"is_advanced_product", 1}});
        rowsPut("sku", {{"sku_id", 41}, {"product_id", 4}, {"name", "کفش مشکی"}});
    }
    void cleanup()
    {
        // Dialogs go first, then the pages, and the account last, so no editor page is still open
        // when the account it worked on is destroyed.
        ScreenHost::closeDialogs();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        m_account.reset();
    }

    // keys are the rows the editor is opened with, product is the one that gets the variants, and
    // inPlace tells whether _insertNewRows is expected to find a place for them. In the header
    // case only sku41 is picked, so product 4 is there just as the header above it.
    void newVariantsStandAsAReloadPutsThem_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("variantMode");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("a plain product, its first variants")
            << QStringList{"product1", "product3"} << false << qint64(1) << true;
        QTest::newRow("between two products")
            << QStringList{"product2", "sku21", "product3"} << false << qint64(2) << true;
        QTest::newRow("under a header") << QStringList{"product1", "sku41"} << false << qint64(4) << true;
        QTest::newRow("variant mode") << QStringList{"product2", "sku21"} << true << qint64(2) << true;
        QTest::newRow("variant mode, no variant yet") << QStringList{"product1"} << true << qint64(1) << true;
        QTest::newRow("a product not in the grid") << QStringList{"product1"} << false << qint64(3) << false;
    }
    void newVariantsStandAsAReloadPutsThem()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, variantMode);
        QFETCH(qint64, product);
        QFETCH(bool, inPlace);
        _ActivityBulkEditState grown(keys, variantMode, product);
        grown.start();
        QStringList made;
        for (int i = 0; i < 3; ++i) {
            // Product 2 gives the ids 200, 201 and 202, clear of the stored variants 21 and 41.
            const qint64 id = product * 100 + i;
            rowsPut("sku", {{"sku_id", id}, {"product_id", product}, {"name", QStringLiteral("تازه %1").arg(i)}});
            made << QStringLiteral("sku%1").arg(id);
        }
        // Products 1 and 3 start plain, so the flag is stored before the rows are inserted or
        // reloaded; both states then work from the same database. For products 2 and 4 it writes
        // the value they already have.
        DB::update("product", {{"is_advanced_product", 1}}, {{"product_id", product}}, false);
        // _insertNewRows is given the keys only after they are in _keys and _newKeys, the same two
        // members the reloaded state gets further down.
        grown._keys.append(made);
        for (const QString &k : made)
            grown._newKeys.insert(k);
        const int before = grown._editableCount;
        const std::optional<int> first = grown._insertNewRows(made);
        // An empty result means there was no place to put the rows, as for product 3 when only
        // product1 is open. There is nothing to compare then, so the test ends here.
        QCOMPARE(first.has_value(), inPlace);
        if (!inPlace)
            return;
        // Started with the old keys and loaded again with the new ones, as an open editor that
        // reloads. _newKeys is copied as well, because the outline compares isNew.
        _ActivityBulkEditState reloaded(keys, variantMode, product);
        reloaded.start();
        reloaded._keys.append(made);
        reloaded._newKeys = grown._newKeys;
        reloaded._loadRows();
        QCOMPARE(rowsOutline(grown), rowsOutline(reloaded));
        QCOMPARE(grown._editableCount, before + 3);
        QCOMPARE(grown._editableCount, reloaded._editableCount);
        // The result is the index of the first new row, so the second key has to be one further
        // on. Comparing pointers also proves that _rowByKey leads to the very row held in _rows.
        QCOMPARE(grown._rowByKey.value(made[1]), grown._rows[size_t(*first + 1)].get());
    }

    // Variants the dialog wrote in one go: one read whole, the others built from it and their own
    // ids, names, attributes and times, each cell as a reload reads it.
    void variantsWrittenAlikeMatchAReloadCellForCell_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("from attributes") << 0;
        QTest::newRow("empty") << 1;
        QTest::newRow("copies") << 2;
    }
    void variantsWrittenAlikeMatchAReloadCellForCell()
    {
        QFETCH(int, mode);
        // Each write a later time, so the rows' own times differ.
        qint64 clock = 1700000000000;
        // The first write is stamped 1700000000007 and each later reading is 7 ms on. The lambda
        // refers to the local clock, so it is taken out again below, before the first check that
        // could return early.
        DB::setClock([&clock] { return clock += 7; });
        const qint64 colour = rowsPut("sku_attribute", {{"sku_attribute_id", 7}, {"name", "رنگ"}});
        rowsPut("sku_value", {{"sku_value_id", 71}, {"sku_attribute_id", colour}, {"name", "سبز"}});
        rowsPut("sku_value", {{"sku_value_id", 72}, {"sku_attribute_id", colour}, {"name", "زرد"}});
        rowsPut("sku_value", {{"sku_value_id", 73}, {"sku_attribute_id", colour}, {"name", "آبی"}});
        DB::update("product", {{"variables", "#7"}}, {{"product_id", 2}}, false);
        // Variant 21 is the source for the copies. The spaces around its info text and its mix of
        // prices, weight and code would show up in rowCells if one path trimmed or converted a
        // value and the other did not.
        DB::update("sku", {{"sell_price", "120000"}, {"weight", "2.5"}, {"info", " یادداشت "}, {"sku_code", "K-1"}},
                   {{"sku_id", 21}}, false);
        _ActivityBulkEditState grown({"product2", "sku21", "product3"}, false, 0);
        grown.start();
        BENewSku::Made made;
        // The values are given as 73, 71, 72, not in the order of their ids, so an order taken
        // from the ids would not go unnoticed.
        if (mode == 0)
            made = BENewSku::_createFromAttrs(2, QStringLiteral("پیراهن"), {7}, {{7, {73, 71, 72}}});
        else if (mode == 1)
            made = BENewSku::_createEmpty(2, QStringLiteral("پیراهن"), 3);
        else
            made = BENewSku::_createCopy(2, 21, 3);
        DB::setClock({});
        QCOMPARE(made.keys.size(), 3);
        grown._keys.append(made.keys);
        for (const QString &k : std::as_const(made.keys))
            grown._newKeys.insert(k);
        // The test above leaves the second argument out; true is for variants written alike, where
        // a single one is read whole.
        QVERIFY(grown._insertNewRows(made.keys, true).has_value());
        _ActivityBulkEditState reloaded({"product2", "sku21", "product3"}, false, 0);
        reloaded.start();
        reloaded._keys.append(made.keys);
        reloaded._newKeys = grown._newKeys;
        reloaded._loadRows();
        QCOMPARE(rowsOutline(grown), rowsOutline(reloaded));
        QStringList times;
        for (const QString &k : std::as_const(made.keys)) {
            const BERow *a = grown._rowByKey.value(k);
            const BERow *b = reloaded._rowByKey.value(k);
            QVERIFY(a && b);
            QCOMPARE(rowCells(*a), rowCells(*b));
            times << a->data.text(QStringLiteral("insert_time_milli"));
        }
        // Without this the loop could pass for the wrong reason: if all three variants had the
        // same time, a time merely carried over from the first row would match as well.
        QCOMPARE(QSet<QString>(times.begin(), times.end()).size(), 3);
    }

    // On the screen: the rows join, entries of the other rows stay, the product's row locks.
    void theScreenTakesThemInPlace()
    {
        auto *page = new ActivityBulkEdit({"product1", "product3"});
        // Set before the page is opened, so no column selector comes up; applyColumns gives the
        // columns instead.
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        // The columns come out in the order of BEColumns::all(), whatever the order of the tests
        // in the condition. The entries below count on name being column 0 and sell_price column
        // 1.
        for (const BEColumn &c : BEColumns::all())
            if (c.key == QLatin1String("name") || c.key == QLatin1String("sell_price"))
                cols << c;
        page->applyColumns(cols);
        ScreenHost::settle();
        _ActivityBulkEditState &st = page->state();
        page->model()->setEntry(0, 1, QStringLiteral("5000"));
        page->model()->setEntry(1, 1, QStringLiteral("5000"));
        QCOMPARE(st._changeCount.value(), 2);
        rowsPut("sku", {{"sku_id", 101}, {"product_id", 1}, {"name", "چای سبز"}});
        DB::update("product", {{"is_advanced_product", 1}}, {{"product_id", 1}}, false);
        page->_takeNewSkus(1, {"sku101"});
        QCOMPARE(page->model()->visibleRowKeys(), QStringList({"product1", "sku101", "product3"}));
        QVERIFY(st._rowByKey.value("sku101")->isNew);
        QCOMPARE(page->lastNotice(), QStringLiteral("1 تنوع جدید اضافه شد"));
        // The advanced product's sell price is its variants' now: that change no longer counts,
        // as a recount of every entry also finds.
        QCOMPARE(st._changeCount.value(), 1);
        st._recountAll();
        QCOMPARE(st._changeCount.value(), 1);
        // product3 was row 1 when its entry was made and is row 2 now that sku101 stands above it,
        // so the entry has moved along with its row.
        QCOMPARE(page->model()->entry(2, 1), QStringLiteral("5000"));
    }

    // The events are made by hand and sent to the page itself with positions in its own
    // coordinates, so what is tested is how the page sorts a position into a row's name or
    // anywhere else. Nothing is dropped.
    void draggingOutsideTheRowsTintsTheScreen()
    {
        auto *page = new ActivityBulkEdit({"product1", "product3"});
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        for (const BEColumn &c : BEColumns::all())
            if (c.key == QLatin1String("name") || c.key == QLatin1String("sell_price"))
                cols << c;
        page->applyColumns(cols);
        ScreenHost::settle();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.jpg"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // The drag events keep only a pointer to this object, so it has to live until the last of
        // them is sent.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QTableView *names = page->view()->names();
        // visualRect is in the coordinates of the table's viewport, so the point is mapped from
        // there to the page. Names and cells are two separate tables, and each point is taken from
        // its own.
        const QPoint onRow = names->viewport()->mapTo(page, names->visualRect(names->model()->index(0, 0)).center());
        QTableView *body = page->view()->body();
        const QPoint onCells = body->viewport()->mapTo(page, body->visualRect(body->model()->index(0, 1)).center());
        // Looked up on each call, so a tint widget that does not exist yet counts as no tint, just
        // like a hidden one.
        const auto tint = [page] {
            auto *w = page->findChild<QWidget *>(QStringLiteral("bulk_drag_tint"));
            return w && w->isVisible();
        };

        QDragEnterEvent enter(onCells, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &enter);
        QVERIFY(page->state()._dragOutsideRows);
        QVERIFY(!page->state()._dragRowKey);
        QVERIFY(tint());
        QDragMoveEvent overRow(onRow, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &overRow);
        QVERIFY(!page->state()._dragOutsideRows);
        QCOMPARE(page->state()._dragRowKey.value_or(QString()), QStringLiteral("product1"));
        QVERIFY(!tint());
        QDragMoveEvent back(onCells, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &back);
        QVERIFY(tint());
        // The tint takes no pointer: the grid under it still gets the drag.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("bulk_drag_tint"))
                    ->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The drag leaves while the tint is on, so this proves that leaving clears it and not just
        // that it stays off.
        QDragLeaveEvent leave;
        QApplication::sendEvent(page, &leave);
        QVERIFY(!page->state()._dragOutsideRows);
        QVERIFY(!tint());
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_BulkEditRowsAndDrops)
#include "tst_bulk_edit_rows_and_drops.moc"
