// The bulk editor's save on its screen: the question with the preview, Enter and Esc, the
// result, the errors at their rows with the re-check after edits, and a failed write that
// keeps every input.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "bulk/BEColumns.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/BEChangesPreview.h"
#include "ui/CommonUi.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/MyPopup.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridView.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace testdb;

namespace {

constexpr int kSaveScreenRows = 60;

void putSaveScreenRows()
{
    DB::db().exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                 "INSERT INTO product (product_id, name, sell_price, bar_code, remove) "
                                 "SELECT i, 'کالا ' || i, '100', CASE WHEN i = 50 THEN '444' ELSE '' END, 0 FROM k")
                      .arg(kSaveScreenRows));
}

} // namespace

class tst_BulkEditSaveScreen : public QObject
{
    Q_OBJECT
    TempEnv env; // a fresh database for each run
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    int m_accounts = 0;

    ActivityBulkEdit *open(const QStringList &columns)
    {
        QStringList keys;
        for (int i = 1; i <= kSaveScreenRows; ++i)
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
    void enter(ActivityBulkEdit *e, int productId, const QString &column, const QString &text)
    {
        const int r = int(e->model()->visibleRowKeys().indexOf(QStringLiteral("product%1").arg(productId)));
        const int c = int(e->model()->columnKeys().indexOf(column));
        QVERIFY(r >= 0 && c >= 0);
        e->history()->history(QStringLiteral("test"), [&] { e->model()->setEntry(r, c, text); });
    }
    static QString cell(int productId, const QString &column)
    {
        return QStringLiteral("product%1|").arg(productId) + column;
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_save_screen_%1").arg(++m_accounts));
        putSaveScreenRows();
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        m_account.reset();
    }

    // The button and Ctrl+S ask with the preview; Esc keeps everything, Enter writes; the grid
    // then shows the values as stored with no input and no history.
    void saveAsksThenWrites()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"});
        QVERIFY(e->saveButton()->isVisibleTo(e));
        enter(e, 1, "sell_price", "1500");
        enter(e, 2, "name", "قند زرد");
        enter(e, 2, "sell_price", "+10%");
        QCOMPARE(e->saveBadge()->text(), QStringLiteral("3"));

        QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ثبت تغییرات"));
        QCOMPARE(drive::dialogText(), QStringLiteral("2 مورد و 3 تغییر ثبت شود؟"));
        auto *preview = MyPopup::topmost()->findChild<BEChangesPreview *>();
        QVERIFY(preview);
        QCOMPARE(preview->lineCount(), 3);
        QCOMPARE(preview->lines().at(0).name, QStringLiteral("کالا 1"));
        QCOMPARE(preview->lines().at(0).title, QStringLiteral("قیمت فروش"));
        QVERIFY(preview->lines().at(0).values.contains(QStringLiteral("  ←  ")));
        QVERIFY(preview->moreText().isEmpty());
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(count("product", "update_by_user != ''"), qint64(0));
        QCOMPARE(e->state()._changeCount.value(), 3);

        e->saveButton()->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ثبت تغییرات"));
        m_account->resetSyncStarts();
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ثبت شد"));
        QCOMPARE(drive::dialogText(), QStringLiteral("2 مورد با موفقیت ذخیره شد."));
        QCOMPARE(column("SELECT sell_price FROM product WHERE product_id IN (1, 2) ORDER BY product_id"),
                 QStringList({"1500", "110"}));
        QCOMPARE(column("SELECT name FROM product WHERE product_id = 2").value(0), QStringLiteral("قند زرد"));
        QCOMPARE(m_account->syncStarts(), 1);
        QCOMPARE(e->state()._changeCount.value(), 0);
        QVERIFY(e->state()._changes().isEmpty());
        QVERIFY(!e->history()->canUndo());
        QVERIFY(!e->saveBadge()->isVisible());
        const int sell = int(e->model()->columnKeys().indexOf("sell_price"));
        QCOMPARE(e->model()->index(0, sell).data().toString(), QStringLiteral("1,500"));
        QCOMPARE(e->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("قند زرد"));
    }

    // Ctrl+S with an editor open: the text typed in it is part of the save.
    void anOpenEditorIsSaved()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"});
        e->view()->startEdit(2, int(e->model()->columnKeys().indexOf("sell_price")));
        QTableView *body = e->view()->body();
        auto *editor = qobject_cast<QLineEdit *>(body->indexWidget(body->currentIndex()));
        QVERIFY(editor);
        QTest::keyClicks(editor, "250");
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QVERIFY(!e->view()->editing());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ثبت تغییرات"));
        QVERIFY(drive::answer(QStringLiteral("ثبت")));
        QCOMPARE(column("SELECT sell_price FROM product WHERE product_id = 3").value(0), QStringLiteral("250"));
    }

    void nothingToSave()
    {
        ActivityBulkEdit *e = open({"name", "sell_price"});
        enter(e, 1, "sell_price", "100"); // the stored value: no change
        e->_save();
        ScreenHost::settle();
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(e->lastNotice(), QStringLiteral("تغییری برای ذخیره‌سازی وجود ندارد"));
    }

    void previewShowsFifteen()
    {
        ActivityBulkEdit *e = open({"sell_price"});
        for (int i = 1; i <= 16; ++i)
            enter(e, i, "sell_price", "200");
        e->_save();
        ScreenHost::settle();
        auto *preview = MyPopup::topmost()->findChild<BEChangesPreview *>();
        QVERIFY(preview);
        QCOMPARE(preview->lineCount(), 15);
        QCOMPARE(preview->moreText(), QStringLiteral("و 1 مورد دیگر…"));
        QVERIFY(preview->height() <= BEChangesPreview::kMaxHeight + 4);
    }

    // The errors: listed (12 at most), marked at their cells and beside the names, the grid
    // scrolled to the first; a fix clears its mark about 400 ms after the last key, with one
    // check for a burst of keys and no repaint while the set of marked cells stays.
    void errorsMarkedAndRechecked()
    {
        ActivityBulkEdit *e = open({"name", "bar_code"});
        for (int i = 21; i <= 33; ++i)
            enter(e, i, "name", "\\");
        for (int i : {40, 41, 42})
            enter(e, i, "bar_code", "999");
        e->_save();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا در اطلاعات"));
        const QString text = drive::dialogText();
        const QStringList listed = text.section(QStringLiteral("\n\n"), 0, 0).split(u'\n');
        QCOMPARE(listed.size(), 12);
        QCOMPARE(listed.first(), QStringLiteral("نام «کالا 21» نمی‌تواند خالی باشد."));
        QVERIFY(text.endsWith(
            QStringLiteral("پس از رفع خطا، آیکن به‌طور خودکار حذف می‌شود.")));
        QCOMPARE(e->state()._errors.size(), 16);
        QVERIFY(e->state()._marks.hasError(cell(40, "bar_code")));
        // The first marked row (index 20) with the row above it at the top.
        QCOMPARE(e->view()->body()->verticalScrollBar()->value(), 19 * 48);
        const auto nameMark = [e](int productId) {
            const int r = int(e->model()->visibleRowKeys().indexOf(QStringLiteral("product%1").arg(productId)));
            return e->view()->names()->model()->index(r, 0).data(GridModel::ErrorRole).toString();
        };
        QCOMPARE(nameMark(41), QStringLiteral("بارکد در «کالا 40» و «کالا 41» تکراری است."));
        QVERIFY(nameMark(39).isEmpty());
        ScreenHost::closeDialogs();

        // The names fixed in one step: the set shrinks, one repaint.
        QSignalSpy repaints(&e->state()._marks, &GridValidationMarks::marksChanged);
        e->history()->history(QStringLiteral("test"), [&] {
            for (int i = 21; i <= 33; ++i) {
                const int r = int(e->model()->visibleRowKeys().indexOf(QStringLiteral("product%1").arg(i)));
                e->model()->setEntry(r, int(e->model()->columnKeys().indexOf("name")), QStringLiteral("نو"));
            }
        });
        QTRY_COMPARE(e->state()._errors.size(), 3);
        QCOMPARE(repaints.size(), 1);

        // A cell wrong in another way keeps the set: a check, no repaint.
        int runs = e->state()._validateRuns;
        enter(e, 42, "bar_code", "444");
        QTRY_COMPARE(e->state()._validateRuns, runs + 1);
        QCOMPARE(e->state()._errors.value(cell(42, "bar_code")),
                 QStringLiteral("بارکد «444» پیش‌تر استفاده شده است (کالا 42)."));
        QCOMPARE(e->state()._errors.size(), 3);
        QCOMPARE(repaints.size(), 1);

        // Three keys within the delay: one check once the last is 400 ms old; the mark goes.
        runs = e->state()._validateRuns;
        QElapsedTimer clock;
        clock.start();
        enter(e, 42, "bar_code", "4");
        QTest::qWait(100);
        enter(e, 42, "bar_code", "45");
        QTest::qWait(100);
        enter(e, 42, "bar_code", "455");
        const qint64 lastKey = clock.elapsed();
        QTRY_COMPARE(e->state()._validateRuns, runs + 1);
        QVERIFY(clock.elapsed() - lastKey >= 390);
        QVERIFY(!e->state()._errors.contains(cell(42, "bar_code")));
        QVERIFY(nameMark(42).isEmpty());
        QCOMPARE(repaints.size(), 2);

        // The last wrong cell fixed: nothing is marked, and later edits check nothing.
        enter(e, 41, "bar_code", "998");
        QTRY_VERIFY(e->state()._errors.isEmpty());
        QVERIFY(e->state()._marks.isEmpty());
        QVERIFY(nameMark(40).isEmpty());
        runs = e->state()._validateRuns;
        enter(e, 41, "bar_code", "999");
        QTest::qWait(600);
        QCOMPARE(e->state()._validateRuns, runs);
    }

    // A write the database refuses: the error shown, nothing written, the inputs and the
    // history kept; the same save goes through once the cause is gone.
    void aFailedWriteKeepsEverything()
    {
        ActivityBulkEdit *e = open({"sell_price"});
        enter(e, 1, "sell_price", "300");
        enter(e, 7, "sell_price", "700");
        DB::db().exec(
            QStringLiteral("CREATE TRIGGER bulk_screen_refuse BEFORE UPDATE ON product WHEN NEW.product_id = 7 "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        e->_save();
        ScreenHost::settle();
        QVERIFY(drive::answer(QStringLiteral("ثبت")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا در ثبت"));
        QVERIFY(drive::dialogText().contains(QStringLiteral("refused by the test")));
        QCOMPARE(count("product", "sell_price != '100'"), qint64(0));
        QCOMPARE(e->state()._changeCount.value(), 2);
        QVERIFY(e->history()->canUndo());
        ScreenHost::closeDialogs();

        DB::db().exec(QStringLiteral("DROP TRIGGER bulk_screen_refuse"));
        e->_save();
        ScreenHost::settle();
        QVERIFY(drive::answer(QStringLiteral("ثبت")));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ثبت شد"));
        QCOMPARE(column("SELECT sell_price FROM product WHERE product_id IN (1, 7) ORDER BY product_id"),
                 QStringList({"300", "700"}));
    }
};

QTEST_MAIN(tst_BulkEditSaveScreen)
#include "tst_bulk_edit_save_screen.moc"
