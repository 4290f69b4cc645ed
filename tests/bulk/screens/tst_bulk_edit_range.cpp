// The bulk editor's block copy and paste, range edits and bulk apply with its own rules.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "bulk/BEBulkApply.h"
#include "bulk/BEClipboard.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "ui/CommonUi.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "db/DB.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTableView>
#include <QtTest>

namespace {

constexpr int kRangeRows = 100;

qint64 rangePut(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Products 1..100 (sell 120, "کالا i"); advanced product 101 with variants 201 and 202.
void rangePutRows()
{
    DB::db().exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                 "INSERT INTO product (product_id, name, sell_price, remove) "
                                 "SELECT i, 'کالا ' || i, '120', 0 FROM k")
                      .arg(kRangeRows));
    rangePut("product", {{"product_id", 101}, {"name", "پیراهن"}, {"is_advanced_product", 1}});
    rangePut("sku", {{"sku_id", 201}, {"product_id", 101}, {"name", "قرمز"}, {"sell_price", "500"}});
    rangePut("sku", {{"sku_id", 202}, {"product_id", 101}, {"name", "آبی"}, {"sell_price", "600"}});
}

} // namespace

class tst_BulkEditRange : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    int m_accounts = 0;

    ActivityBulkEdit *open(const QStringList &columns, QStringList keys = {})
    {
        if (keys.isEmpty())
            for (int i = 1; i <= kRangeRows; ++i)
                keys << QStringLiteral("product%1").arg(i);
        auto *page = new ActivityBulkEdit(keys);
        page->askColumnsOnStart = false;
        Common::openActivity(page);
        QList<BEColumn> cols;
        for (const QString &key : columns)
            for (const BEColumn &c : BEColumns::all())
                if (c.key == key)
                    cols << c;
        page->applyColumns(cols);
        ScreenHost::settle();
        return page;
    }
    static int col(ActivityBulkEdit *e, const QString &key) { return int(e->model()->columnKeys().indexOf(key)); }
    static QString typed(ActivityBulkEdit *e, const QString &cell)
    {
        return e->state()._inputs.value(cell).value_or(QStringLiteral("<none>"));
    }
    static QString picked(ActivityBulkEdit *e, const QString &cell)
    {
        return e->state()._picked.value(cell).value_or(QStringLiteral("<none>"));
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_edit_range_%1").arg(++m_accounts));
        rangePutRows();
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        m_account.reset();
    }

    // One value into one cell: the editor's rule per column type.
    void pasteRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typedEntry");
        QTest::addColumn<QString>("pickedEntry");
        QTest::addColumn<bool>("filled");
        QTest::newRow("name keeps digits and commas")
            << "name" << QStringLiteral("دفتر ۱۰۰، سیمی") << QStringLiteral("دفتر ۱۰۰، سیمی") << "<none>" << true;
        QTest::newRow("bar code digits made ascii") << "bar_code" << QStringLiteral("۶۲۶۰") << "6260"
                                                    << "<none>" << true;
        QTest::newRow("price grouped") << "sell_price" << QStringLiteral("۱۲٬۵۰۰") << "12,500"
                                       << "<none>" << true;
        QTest::newRow("switch yes") << "archive" << QStringLiteral("بله") << "<none>"
                                    << "1" << true;
        QTest::newRow("switch no") << "archive" << QStringLiteral(" FALSE ") << "<none>"
                                   << "0" << true;
        QTest::newRow("switch other word") << "archive" << QStringLiteral("شاید") << "<none>"
                                           << "<none>" << false;
        QTest::newRow("tags never") << "tags" << QStringLiteral("عمده") << "<none>"
                                    << "<none>" << false;
    }
    void pasteRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, typedEntry);
        QFETCH(QString, pickedEntry);
        QFETCH(bool, filled);
        ActivityBulkEdit *e = open({column});
        QApplication::clipboard()->setText(value);
        const int before = e->history()->undoCount();
        e->_pasteInto(0, 0);
        const QString cell = QStringLiteral("product1|") + column;
        QCOMPARE(typed(e, cell), typedEntry);
        QCOMPARE(picked(e, cell), pickedEntry);
        QCOMPARE(e->history()->undoCount(), before + (filled ? 1 : 0));
        QVERIFY(!drive::dialogTitle().contains(QStringLiteral("چسباندن اطلاعات"))); // one value: no question
    }

    // A block copied and pasted back over the same cells gives the same entries: the cell with
    // a tab, a quote and a line break, a 20-digit price, a relative price, a switch.
    void roundTrip()
    {
        ActivityBulkEdit *e = open({"name", "sell_price", "archive"});
        _ActivityBulkEditState &st = e->state();
        const QString odd = QStringLiteral("a\tb \"q\"\nc");
        st._inputs.set("product1|name", odd);
        st._inputs.set("product1|sell_price", "12345678901234567890");
        st._inputs.set("product2|sell_price", "+10%");
        st._picked.set("product2|archive", "1");
        const QList<QStringList> lines =
            BEClipboard::copyRows(st, e->visibleRows(), st._cols, 0, 1, 0, 2, false, false);
        QCOMPARE(lines[0][1], QStringLiteral("12345678901234567890"));
        QCOMPARE(lines[1][1], QStringLiteral("132"));
        QCOMPARE(lines[1][2], QStringLiteral("1"));
        e->view()->setCurrentCell(0, 0);
        e->_copyRange(0, 1, 0, 2);
        const QString text = QApplication::clipboard()->text();
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(BETsv::parse(text), lines);
        // Back two rows lower: the question, then the same values.
        e->_pasteInto(2, 0);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("چسباندن اطلاعات"));
        QVERIFY(drive::dialogText().startsWith(QStringLiteral("2 ردیف × 3 ستون از ردیف «کالا 3»")));
        QVERIFY(drive::answer(QStringLiteral("اعمال کن")));
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("تأیید شد"));
        ScreenHost::closeDialogs();
        QCOMPARE(typed(e, "product3|name"), odd);
        QCOMPARE(*st._pending(*st._rowByKey["product3"], st._cols[1]), QStringLiteral("12345678901234567890"));
        QCOMPARE(*st._pending(*st._rowByKey["product4"], st._cols[1]), QStringLiteral("132"));
        QCOMPARE(picked(e, "product4|archive"), QStringLiteral("1"));
        // One undo takes the whole paste away.
        e->history()->undoOnce();
        QCOMPARE(typed(e, "product3|name"), QStringLiteral("<none>"));
        QCOMPARE(picked(e, "product4|archive"), QStringLiteral("<none>"));
    }

    // Names and header copied: the header is dropped and the names land in the first column.
    void headerAndNames()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"});
        e->_copyRange(0, 1, 1, 1, true, true);
        QCOMPARE(BETsv::parse(QApplication::clipboard()->text()).first(),
                 QStringList({QStringLiteral("نام کالا"), QStringLiteral("قیمت فروش")}));
        e->_pasteInto(5, 0);
        QVERIFY(drive::dialogText().contains(QStringLiteral("2 ردیف × 2 ستون")));
        QVERIFY(drive::answer(QStringLiteral("اعمال کن")));
        ScreenHost::settle();
        ScreenHost::closeDialogs();
        QCOMPARE(typed(e, "product6|name"), QStringLiteral("کالا 1"));
        QCOMPARE(typed(e, "product7|sell_price"), QStringLiteral("120"));
        // Only a title: nothing to paste, no step.
        QApplication::clipboard()->setText(QStringLiteral("قیمت فروش\r\n"));
        const int steps = e->history()->undoCount();
        e->_pasteInto(0, 0);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("داده‌ای وجود ندارد"));
        ScreenHost::closeDialogs();
        QCOMPARE(e->history()->undoCount(), steps);
    }

    // Ten rows from row 95 of 100: the note of five extra rows, rows 95-99 filled; an empty
    // middle line leaves its row, trailing empty lines add nothing.
    void pasteNotes()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"});
        QString text;
        for (int i = 0; i < 10; ++i)
            text += i == 2 ? QStringLiteral("\t\r\n") : QStringLiteral("n%1\t%1\r\n").arg(i);
        text += QStringLiteral("\r\n\r\n");
        const BEClipboard::Plan p = BEClipboard::plan(text, kRangeRows, {"نام", "قیمت فروش"}, 95, 0);
        QCOMPARE(p.n, 5);
        QVERIFY(p.notes.contains(BEText::pasteNoteTooMany(5)));
        QApplication::clipboard()->setText(text);
        e->_pasteInto(95, 0);
        QVERIFY(drive::answer(QStringLiteral("اعمال کن")));
        ScreenHost::settle();
        ScreenHost::closeDialogs();
        QCOMPARE(typed(e, "product96|name"), QStringLiteral("n0"));
        QCOMPARE(typed(e, "product97|sell_price"), QStringLiteral("1"));
        QCOMPARE(typed(e, "product98|name"), QStringLiteral("<none>"));
        QCOMPARE(typed(e, "product100|name"), QStringLiteral("n4"));
        // One value with a bigger block selected: the start cell only, no question.
        QApplication::clipboard()->setText(QStringLiteral("7\r\n"));
        e->_pasteInto(0, 1);
        QCOMPARE(typed(e, "product1|sell_price"), QStringLiteral("7"));
        QCOMPARE(typed(e, "product2|sell_price"), QStringLiteral("<none>"));
    }

    // Delete on a block with an entry removes the entries; again, it marks the text, number and
    // price cells to be emptied, past a locked, a switch and a not-applying cell. A search drops
    // the block.
    void deleteTwice()
    {
        ActivityBulkEdit *e = open({"sell_price", "product_code", "archive"}, {"product1", "product101", "sku201"});
        _ActivityBulkEditState &st = e->state();
        QCOMPARE(e->visibleRows().size(), 3);
        QVERIFY(_ActivityBulkEditState::_lockReason(*st._rowByKey["product101"], st._cols[0]));
        QVERIFY(!BEColumns::applies(st._cols[1], *st._rowByKey["sku201"]));
        e->history()->history("t", [&] { e->model()->setEntry(0, 0, QStringLiteral("5")); });
        QTableView *body = e->view()->body();
        body->setFocus();
        e->view()->setCurrentCell(0, 0);
        QTest::keyClick(body, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(body, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(body, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(body, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(e->view()->selectedBlock(), QRect(0, 0, 3, 3));
        // The selection bar shows the block's size; its "کل ستون" takes the block's first column.
        QWidget *bar = e->findChild<QWidget *>(QStringLiteral("selection_bar"));
        QVERIFY(bar->isVisibleTo(e));
        QTRY_COMPARE(bar->height(), 50);
        QCOMPARE(e->findChild<QLabel *>(QStringLiteral("selection_size"))->text(), QStringLiteral("3 × 3"));
        QTest::keyClick(body, Qt::Key_Delete);
        QCOMPARE(typed(e, "product1|sell_price"), QStringLiteral("<none>"));
        QTest::keyClick(body, Qt::Key_Delete);
        QCOMPARE(typed(e, "product1|sell_price"), QStringLiteral("\\"));
        QCOMPARE(typed(e, "product1|product_code"), QStringLiteral("\\"));
        QCOMPARE(typed(e, "sku201|sell_price"), QStringLiteral("\\"));
        QCOMPARE(typed(e, "product101|sell_price"), QStringLiteral("<none>"));
        QCOMPARE(typed(e, "sku201|product_code"), QStringLiteral("<none>"));
        QCOMPARE(picked(e, "product1|archive"), QStringLiteral("<none>"));
        // One undo brings back the block as before the second Delete.
        e->history()->undoOnce();
        QCOMPARE(typed(e, "product1|product_code"), QStringLiteral("<none>"));
        e->view()->setCurrentCell(0, 1);
        QTest::keyClick(body, Qt::Key_Left, Qt::ShiftModifier);
        e->findChild<QToolButton *>(QStringLiteral("selection_کل ستون"))->click();
        QCOMPARE(e->view()->selectedBlock(), QRect(1, 0, 1, 3));
        e->findChild<QToolButton *>(QStringLiteral("selection_بستن"))->click();
        QTRY_VERIFY(!bar->isVisibleTo(e));
        emit static_cast<GridPage *>(e)->searchChanged(QStringLiteral("کالا"));
        QVERIFY(!e->view()->selectedBlock().isValid()
                || e->view()->selectedBlock().width() * e->view()->selectedBlock().height() == 1);
    }

    // The bar on screen: "select all" shows it with the count; a typed price applied from it
    // reaches every selected row; collapsed, the apply button keeps only its icon; closing
    // empties the selection and hides the bar.
    void bulkBarOnScreen()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"}, {"product1", "product2", "product3"});
        GridBulkStrip *bar = e->view()->bulkStrip();
        QVERIFY(!bar->isShown());
        QVERIFY(e->triggerMenuEntry(QStringLiteral("selall")));
        ScreenHost::settle();
        QVERIFY(bar->isShown());
        auto *count = e->findChild<QLabel *>(QStringLiteral("bulk_bar_count"));
        QCOMPARE(count->text(), QStringLiteral("3 مورد انتخاب‌شده"));
        auto *price = e->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price"));
        QVERIFY(price);
        QTest::keyClicks(price, QStringLiteral("2500"));
        QCOMPARE(price->text(), QStringLiteral("2,500"));
        auto *apply = e->findChild<QPushButton *>(QStringLiteral("bulk_bar_apply"));
        apply->click();
        QCOMPARE(typed(e, "product3|sell_price"), QStringLiteral("2,500"));
        QCOMPARE(*e->state()._pending(*e->state()._rowByKey["product2"], e->state()._cols[1]), QStringLiteral("2500"));
        QCOMPARE(e->model()->index(0, 1).data().toString(), QStringLiteral("2,500"));
        e->view()->setCollapseByUser(true);
        QTRY_VERIFY(apply->text().isEmpty());
        QVERIFY(!count->isVisible());
        e->findChild<QPushButton *>(QStringLiteral("bulk_bar_close"))->click();
        QVERIFY(e->state()._selRows.isEmpty());
        QVERIFY(!bar->isShown());
        // Shown again, the input kept its text.
        QVERIFY(e->triggerMenuEntry(QStringLiteral("selall")));
        QCOMPARE(e->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price"))->text(), QStringLiteral("2,500"));
    }

    // Bulk apply: 3 products and 2 variants selected; a sell price reaches 5 cells, a
    // product-only column 3; a header and a row hidden by the search; twice records one step.
    void bulkApply()
    {
        ActivityBulkEdit *e =
            open({"sell_price", "product_code"}, {"product1", "product2", "product3", "sku201", "sku202"});
        _ActivityBulkEditState &st = e->state();
        st._selRows = {"product1", "product2", "product3", "sku201", "sku202"};
        for (const auto &row : st._rows)
            if (row->isHeader)
                st._selRows.insert(row->key());
        BEBulkApply::ensureBulkRow(st);
        st._inputs.set(BEBulkApply::_bk(st._cols[0]), "+10%");
        emit static_cast<GridPage *>(e)->searchChanged(QStringLiteral("کالا 1"));
        ScreenHost::settle();
        QCOMPARE(e->_applyBulk(), 5);
        QCOMPARE(*st._pending(*st._rowByKey["product2"], st._cols[0]), QStringLiteral("132"));
        QCOMPARE(*st._pending(*st._rowByKey["sku201"], st._cols[0]), QStringLiteral("550"));
        const int steps = e->history()->undoCount();
        QCOMPARE(e->_applyBulk(), 5);
        QCOMPARE(e->history()->undoCount(), steps); // no change, no step
        st._inputs.set(BEBulkApply::_bk(st._cols[0]), {});
        st._inputs.set(BEBulkApply::_bk(st._cols[1]), "X-1");
        QCOMPARE(e->_applyBulk(), 3);
        e->history()->undoOnce();
        QCOMPARE(typed(e, "product1|product_code"), QStringLiteral("<none>"));
        e->history()->undoOnce();
        QCOMPARE(typed(e, "product1|sell_price"), QStringLiteral("<none>"));
        // The bulk inputs stay and are never in a step.
        QCOMPARE(typed(e, "__bulk__|product_code"), QStringLiteral("X-1"));
        st._inputs.set(BEBulkApply::_bk(st._cols[1]), {});
        QCOMPARE(e->_applyBulk(), 0);
    }

    // The apply finds the ticked rows by their store rows: it follows every change of the ticks
    // (all and none, one by one, untick, a new set), a search hiding ticked rows and an undo.
    void bulkApplyFollowsTicks()
    {
        ActivityBulkEdit *e = open({"sell_price"}, {"product1", "product2", "product3", "sku201", "sku202"});
        _ActivityBulkEditState &st = e->state();
        const BEColumn &price = st._cols[0];
        BEBulkApply::ensureBulkRow(st);
        st._inputs.set(BEBulkApply::_bk(price), "7");
        const auto changed = [&] {
            QStringList out;
            for (const auto &row : st._rows)
                if (!row->isHeader && st._inputs.value(_ActivityBulkEditState::_ck(*row, price)))
                    out << row->key();
            out.sort();
            return out;
        };
        const auto row = [&](const char *key) -> const BERow & { return *st._rowByKey[QString::fromLatin1(key)]; };
        st._toggleSelectAll();
        st._toggleSelectAll();
        QCOMPARE(e->_applyBulk(), 0);
        QCOMPARE(changed(), QStringList());
        st._setRowSelected(row("product2"), true);
        st._setRowSelected(row("sku201"), true);
        st._setRowSelected(row("product3"), true);
        st._setRowSelected(row("product3"), false);
        emit static_cast<GridPage *>(e)->searchChanged(QStringLiteral("کالا 1"));
        ScreenHost::settle();
        QCOMPARE(e->_applyBulk(), 2);
        QCOMPARE(changed(), QStringList({"product2", "sku201"}));
        e->history()->undoOnce();
        QCOMPARE(changed(), QStringList());
        st._selRows = {"product1", "sku202"};
        QCOMPARE(e->_applyBulk(), 2);
        QCOMPARE(changed(), QStringList({"product1", "sku202"}));
        e->history()->undoOnce();
        st._selRows.remove(QStringLiteral("sku202"));
        QCOMPARE(e->_applyBulk(), 1);
        QCOMPARE(changed(), QStringList({"product1"}));
    }

    // "+10%" over 3,000 rows whose prices have 4 decimals, are negative, too small to change or
    // empty, some with an entry already: the count is the recount's, one undo gives back every
    // entry exactly and the count before, redo the applied one; a paste over the same rows too.
    void bulkApplyUndoOverManyRows()
    {
        DB::db().exec(QStringLiteral(
            "WITH RECURSIVE k(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM k WHERE i < 4000) "
            "INSERT INTO product (product_id, name, sell_price, remove) SELECT i, 'ک ' || i, "
            "CASE i % 5 WHEN 0 THEN '' WHEN 1 THEN '-12.3455' WHEN 2 THEN '0.0001' WHEN 3 THEN i || '.1234' "
            "ELSE i END, 0 FROM k"));
        QStringList keys;
        for (int i = 1001; i <= 4000; ++i)
            keys << QStringLiteral("product%1").arg(i);
        ActivityBulkEdit *e = open({"name", "sell_price"}, keys);
        _ActivityBulkEditState &st = e->state();
        const BEColumn &price = st._cols[1];
        e->history()->history(QStringLiteral("t"), [&] {
            for (int i = 1001; i <= 4000; i += 7) {
                const QString key = QStringLiteral("product%1|sell_price").arg(i);
                st._inputs.set(key, i % 2 ? QStringLiteral("1,250") : QStringLiteral("\\"));
                st._touch(key, *st._rowByKey[key.section(u'|', 0, 0)], price);
            }
        });
        const auto entries = [&] {
            QStringList out;
            for (const QString &key : keys)
                out << st._inputs.value(key + QStringLiteral("|sell_price")).value_or(QStringLiteral("<none>"));
            return out;
        };
        const auto recounted = [&] {
            const int shown = st._changeCount.value();
            st._recountAll();
            return shown == st._changeCount.value() ? shown : -1;
        };
        const QStringList before = entries();
        const int countBefore = recounted();
        QVERIFY(countBefore > 0);
        for (const QString &key : keys)
            st._selRows.insert(key);
        BEBulkApply::ensureBulkRow(st);
        st._inputs.set(BEBulkApply::_bk(price), QStringLiteral("+10%"));
        const int steps = e->history()->undoCount();
        QCOMPARE(e->_applyBulk(), 3000);
        QCOMPARE(e->history()->undoCount(), steps + 1);
        const QStringList applied = entries();
        QCOMPARE(applied, QStringList(3000, QStringLiteral("+10%")));
        // Changed: the rows with 4 decimals and the whole numbers; not the empty, nor 0.0001.
        QCOMPARE(recounted(), 1800);
        QCOMPARE(*st._pending(*st._rowByKey["product1001"], price), QStringLiteral("-13.5801"));
        QCOMPARE(*st._pending(*st._rowByKey["product1003"], price), QStringLiteral("1103.4357"));
        QVERIFY(!st._pending(*st._rowByKey["product1002"], price));
        QVERIFY(e->history()->undoOnce());
        QCOMPARE(entries(), before);
        QCOMPARE(recounted(), countBefore);
        QVERIFY(e->history()->redoOnce());
        QCOMPARE(entries(), applied);
        QCOMPARE(recounted(), 1800);
        QVERIFY(e->history()->undoOnce());
        // A pasted column over the same rows: grouped, Persian, relative and empty cells.
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += QStringList{QStringLiteral("۱۲٬۵۰۰"), QStringLiteral("+10%"), QString(), QStringLiteral("7")}[i % 4]
                    + QStringLiteral("\r\n");
        QApplication::clipboard()->setText(text);
        e->_pasteInto(0, 1);
        QVERIFY(drive::answer(QStringLiteral("اعمال کن")));
        ScreenHost::settle();
        ScreenHost::closeDialogs();
        QCOMPARE(st._inputs.value("product1001|sell_price").value_or(QString()), QStringLiteral("12,500"));
        QCOMPARE(st._inputs.value("product1003|sell_price").value_or(QStringLiteral("<none>")), before[2]);
        QCOMPARE(recounted(), int(st._changes().size()));
        QVERIFY(e->history()->undoOnce());
        QCOMPARE(entries(), before);
        QCOMPARE(recounted(), countBefore);
    }
};

QTEST_MAIN(tst_BulkEditRange)
#include "tst_bulk_edit_range.moc"
