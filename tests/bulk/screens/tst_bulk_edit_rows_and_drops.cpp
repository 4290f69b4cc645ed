// New variants joining the bulk editor's rows without a reload (the rows as a reload would make
// them), and the screen's tint while files are dragged outside the rows' names.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenHost.h"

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

qint64 rowsPut(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// What a row shows of itself, to compare two row lists.
QStringList rowsOutline(const _ActivityBulkEditState &s)
{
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
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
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
        ScreenHost::closeDialogs();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        m_account.reset();
    }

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
            const qint64 id = product * 100 + i;
            rowsPut("sku", {{"sku_id", id}, {"product_id", product}, {"name", QStringLiteral("تازه %1").arg(i)}});
            made << QStringLiteral("sku%1").arg(id);
        }
        DB::update("product", {{"is_advanced_product", 1}}, {{"product_id", product}}, false);
        grown._keys.append(made);
        for (const QString &k : made)
            grown._newKeys.insert(k);
        const int before = grown._editableCount;
        const std::optional<int> first = grown._insertNewRows(made);
        QCOMPARE(first.has_value(), inPlace);
        if (!inPlace)
            return;
        _ActivityBulkEditState reloaded(keys, variantMode, product);
        reloaded.start();
        reloaded._keys.append(made);
        reloaded._newKeys = grown._newKeys;
        reloaded._loadRows();
        QCOMPARE(rowsOutline(grown), rowsOutline(reloaded));
        QCOMPARE(grown._editableCount, before + 3);
        QCOMPARE(grown._editableCount, reloaded._editableCount);
        QCOMPARE(grown._rowByKey.value(made[1]), grown._rows[size_t(*first + 1)].get());
    }

    // On the screen: the rows join, entries of the other rows stay, the product's row locks.
    void theScreenTakesThemInPlace()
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
        QCOMPARE(page->model()->entry(2, 1), QStringLiteral("5000"));
    }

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
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        QTableView *names = page->view()->names();
        const QPoint onRow = names->viewport()->mapTo(page, names->visualRect(names->model()->index(0, 0)).center());
        QTableView *body = page->view()->body();
        const QPoint onCells = body->viewport()->mapTo(page, body->visualRect(body->model()->index(0, 1)).center());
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
        QDragLeaveEvent leave;
        QApplication::sendEvent(page, &leave);
        QVERIFY(!page->state()._dragOutsideRows);
        QVERIFY(!tint());
    }
};

QTEST_MAIN(tst_BulkEditRowsAndDrops)
#include "tst_bulk_edit_rows_and_drops.moc"
