/*
 * Drives the product grid's save from the key press or the save button to the rows in the
 * database. Cells are filled through the page's state; the save then stops at errors, asks about
 * warnings, shows a summary and writes only after its confirmation. The helpers read whichever
 * dialog is on top, so the screen must settle between a step and the look at its dialog. Each test
 * starts with a fresh account, no draft and no pause in the save flow, and counts the stored
 * products to see whether anything was written.
 */
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BADraft.h"
#include "bulk/BAText.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BANameCell.h"
#include "bulk/screens/BASaveFlow.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

using namespace testdb;

namespace {

// Searches the topmost dialog alone and matches the whole text. Null means no dialog or no such
// button, so callers check it before clicking.
QPushButton *dialogButton(const QString &text)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return nullptr;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Writes into the state without opening an editor. The row must exist and the key must be a known
// column, since both results are dereferenced unchecked.
void setCell(ActivityBulkAdd *page, int row, const char *key, const QString &text)
{
    _ActivityBulkAddState *s = page->state();
    s->_set(*s->row(row), *BAColumns::byKey(QString::fromLatin1(key)), text);
}

// Focus goes to the grid's body first, as the shortcut is meant to work from there; settling gives
// the dialog time to appear.
void pressCtrlS(ActivityBulkAdd *page)
{
    page->gridView()->body()->setFocus();
    QTest::keyClick(page->gridView()->body(), Qt::Key_S, Qt::ControlModifier);
    ScreenHost::settle();
}

} // namespace

class tst_BulkAddSaveScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(800, 600)};
    std::unique_ptr<TestAccount> m_account;

    // Null when the page did not become the top screen, so callers verify the result before using
    // it.
    ActivityBulkAdd *openPage()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        return host.top<ActivityBulkAdd>();
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_add_save_screen"));
        QVERIFY(host.open(800, 600));
        BulkScreens::install();
        BADraft::remove();
        // Without the pause the save goes on at once and the tests need not sit through it.
        BASaveFlow::setPauseMs(0);
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    // Ctrl+S over rows with faults: the first twelve errors in the dialog, the faulty cells
    // marked, the first of them scrolled to; nothing written.
    void errorsStopTheSave()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        // Forty rows on top of the opening five give 45, enough for the indexes up to 43 used
        // below.
        page->state()->_addRows(40);
        // Fourteen faulty rows, two more than the dialog lists.
        for (int i = 30; i < 44; ++i) {
            setCell(page, i, "bar_code", QStringLiteral("%1").arg(i)); // no name: one error each
        }
        pressCtrlS(page);
        const QString text = ScreenHost::dialogText();
        // One error stands on each line, so the number of lines is the number of errors listed.
        QCOMPARE(text.split(QLatin1Char('\n')).size(), 12);
        // Messages count rows from 1: index 30 is told as row 31.
        QVERIFY(text.startsWith(QStringLiteral("ردیف 31: نام کالا نمی‌تواند خالی باشد.")));
        QVERIFY(page->state()->_rowHasError(*page->state()->row(30)));
        // With rows 48 high the position is 29 * 48 = 1392, which leaves one row visible above the
        // faulty one. The bar cannot pass its maximum, hence the smaller of the two.
        QCOMPARE(page->gridView()->body()->verticalScrollBar()->value(),
                 qMin(29 * 48, page->gridView()->body()->verticalScrollBar()->maximum()));
        QCOMPARE(count(QStringLiteral("product")), 0);
    }

    // The app bar's save button checks as Ctrl+S does; the faulty row's name cell carries the
    // mark, whose click tells the row's findings.
    void saveButtonAndIssueMark()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        // Row 1 has a barcode but no name and is faulty; row 2 has a name and serves as the clean
        // one.
        setCell(page, 1, "bar_code", QStringLiteral("123"));
        setCell(page, 2, "name", QStringLiteral("A"));
        QVERIFY(page->saveButton()->isVisible());
        page->saveButton()->click();
        ScreenHost::settle();
        const QString finding = QStringLiteral("ردیف 2: نام کالا نمی‌تواند خالی باشد.");
        QCOMPARE(ScreenHost::dialogText(), finding);
        ScreenHost::closeDialogs();
        QCOMPARE(count(QStringLiteral("product")), 0);
        QTableView *names = page->gridView()->names();
        const QRect cell = names->visualRect(names->model()->index(1, 0));
        // The mark's place comes from the cell's own layout function, fed with the current
        // collapsed state, so the click follows the layout if it changes.
        const QRect mark = BANameCell::parts(cell, false, page->gridView()->collapsed()).mark;
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, mark.center());
        // The tooltip may take a moment to show, so the check is repeated until it does.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), finding);
        // Hidden so that the last check can tell whether the second click showed one.
        QToolTip::hideText();
        // A row without findings has no mark to tell.
        const QRect clean = BANameCell::parts(names->visualRect(names->model()->index(2, 0)), false, false).mark;
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, clean.center());
        ScreenHost::settle();
        QVERIFY(!QToolTip::isVisible());
    }

    // Warnings are asked about; going on shows the summary, and "ثبت" writes the rows, which
    // leave the grid; the result offers more rows.
    void warningThenConfirmThenSaved()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        setCell(page, 0, "name", QStringLiteral("A"));
        // Ten pieces at 1000 make the purchase total of 10,000 expected in the summary; selling at
        // 900, below the buying price, raises the single warning.
        setCell(page, 0, "__inventory", QStringLiteral("10"));
        setCell(page, 0, "buy_price", QStringLiteral("1000"));
        setCell(page, 0, "sell_price", QStringLiteral("900"));
        setCell(page, 1, "name", QStringLiteral("B"));
        pressCtrlS(page);
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("ردیف 1: قیمت فروش از قیمت خرید کمتر است."));
        QPushButton *goOn = dialogButton(QStringLiteral("با وجود هشدار ثبت شود"));
        QVERIFY(goOn);
        goOn->click();
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().startsWith(BAText::saveConfirm(2)));
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("مجموع ارزش خرید: 10,000")));
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d->findChild<QScrollArea *>(QStringLiteral("bulkAddSavePreview")));
        // One preview line for each of the two rows to be saved.
        QCOMPARE(d->findChildren<QWidget *>(QStringLiteral("bulkAddSavePreviewLine")).size(), 2);
        QPushButton *save = dialogButton(QStringLiteral("ثبت"));
        QVERIFY(save);
        save->click();
        // The writing goes on after the click returns, so the result dialog is waited for.
        QTRY_VERIFY(ScreenHost::dialogText() == BAText::savedDesc(2));
        QCOMPARE(count(QStringLiteral("product")), 2);
        // Five opening rows less the two saved leave three, and those are blank.
        QCOMPARE(page->state()->rowCount(), 3);
        QVERIFY(!page->state()->anyRowFilled());
        QVERIFY(dialogButton(QStringLiteral("ثبت کالاهای بیشتر")));
        QVERIFY(dialogButton(QStringLiteral("خروج")));
    }

    // The long-save line above 300 rows, and the preview's count of the rows not shown.
    void longSaveLine()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        // Five opening rows and 300 more make 305; the 301 that get a name are just over the
        // limit, and the four blank ones are not among the rows to save.
        page->state()->_addRows(300);
        for (int i = 0; i < 301; ++i)
            setCell(page, i, "name", QStringLiteral("P%1").arg(i));
        QList<BARow *> rows = page->state()->_rowsToSave();
        QCOMPARE(rows.size(), 301);
        QVERIFY(BASaveFlow::confirmText(page, rows).endsWith(QStringLiteral("به نظر برسد.")));
        // Down to exactly 300 rows, where the line must be gone: the limit itself still counts as
        // short.
        rows.removeLast();
        QVERIFY(!BASaveFlow::confirmText(page, rows).contains(QStringLiteral("به نظر برسد.")));
        // Built without a parent, so the test owns the widget and deletes it.
        std::unique_ptr<QWidget> preview(BASaveFlow::_savePreview(page, rows));
        // The preview stops at 15 lines; a label starting with "… " speaks for the rest of the
        // 300.
        QCOMPARE(preview->findChildren<QWidget *>(QStringLiteral("bulkAddSavePreviewLine")).size(), 15);
        bool more = false;
        for (QLabel *l : preview->findChildren<QLabel *>())
            more = more || l->text().startsWith(QStringLiteral("… "));
        QVERIFY(more);
    }

    // Blank rows are not products: saving them opens no dialog, not even an error, and writes
    // nothing.
    void nothingToSave()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        pressCtrlS(page);
        QVERIFY(!MyPopup::topmost());
        QCOMPARE(count(QStringLiteral("product")), 0);
    }
};

QTEST_MAIN(tst_BulkAddSaveScreen)
#include "tst_bulk_add_save_screen.moc"
