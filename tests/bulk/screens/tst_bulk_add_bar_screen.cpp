// The bulk product entry's selection bar and column menu on screen: rows selected with the
// mouse, values typed into the bar and applied, the bar's delete question, and the header
// cell's menu with its tools' dialogs.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BADraft.h"
#include "bulk/BAText.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BAHeaderView.h"
#include "bulk/screens/BulkAddColumnSelector.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "core/MyColors.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Drives the bulk entry page with simulated mouse and key input and checks the result in the
// page's state object as well as in its widgets. The tests start from openPage(), which gives the
// page a fixed set of columns; selecting rows then brings up the strip, whose fields write to a
// separate bulk row until the apply button copies them into the selected rows. The host, the
// account and the clipboard are shared state, so init() and cleanup() rebuild the first two around
// every test function and every data row. Input is followed by ScreenHost::settle() wherever the
// page has to react before the next check.
class tst_BulkAddBarScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1000, 640)};
    // Held by pointer so that init() can make a new account for a test and cleanup() can drop it
    // before the next one.
    std::unique_ptr<TestAccount> m_account;

    // Opens the page through its registered hook, so BulkScreens::install() must have run first.
    // Returns null when the top screen is not this page, which is why callers verify the result
    // before using it.
    ActivityBulkAdd *openPage()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        ActivityBulkAdd *page = host.top<ActivityBulkAdd>();
        if (page) {
            // Naming the columns here keeps the tests independent of the default set; the check
            // for four bar inputs counts exactly these four keys.
            page->_applyColumns(BulkAddColumnSelector::columnsOf({"bar_code", "buy_price", "sell_price", "is_online"}));
            ScreenHost::settle();
        }
        return page;
    }
    // Clicks a row in the names table with Ctrl held, so a second call adds to the selection
    // instead of replacing it. visualRect() answers in viewport coordinates, hence the click goes
    // to the viewport and not to the table itself.
    static void ctrlClickName(ActivityBulkAdd *page, int viewRow)
    {
        QTableView *names = page->gridView()->names();
        const QRect r = names->visualRect(names->model()->index(viewRow, 0));
        QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
        ScreenHost::settle();
    }
    // Finds a bar field by its object name, "bulk_input_" plus the column key, for example
    // bulk_input_buy_price. Returns null when the strip has no field for that column.
    static QWidget *barInput(ActivityBulkAdd *page, const QString &key)
    {
        for (QWidget *w : page->gridView()->bulkStrip()->inputs())
            if (w->objectName() == QStringLiteral("bulk_input_") + key)
                return w;
        return nullptr;
    }

private slots:
    // Qt Test runs this before every test function and every data row. The screens are installed
    // before a test opens the page, and the draft is removed so that rows kept from an earlier run
    // cannot change the row counts or the empty cells the tests rely on.
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_add_bar_screen"));
        QVERIFY(host.open(1000, 640));
        BulkScreens::install();
        BADraft::remove();
    }
    // Runs after a failed test too, since a failing QVERIFY only returns from the test function.
    // Dialogs go first, then the host with its page, and the account last, so nothing on screen
    // outlives the account it was opened under.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    // Follows one page through the whole life of a selection, so the order matters: the later
    // counts depend on the two rows deleted in the middle.
    void selectApplyAndDelete()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        GridBulkStrip *strip = page->gridView()->bulkStrip();
        QVERIFY(!strip->isShown());
        ctrlClickName(page, 0);
        ctrlClickName(page, 2);
        // The selection holds row keys and not positions; comparing sets leaves the click order
        // out of it.
        QCOMPARE(s->_selected, QSet<QString>({s->row(0)->key(), s->row(2)->key()}));
        QVERIFY(strip->isShown());
        QVERIFY(!page->addRowButton()->isVisible());
        auto *count = page->bulkBarHead()->findChild<QLabel *>(QStringLiteral("bulkAddBarCount"));
        QCOMPARE(count->text(), QStringLiteral("2 ردیف"));
        // One input under each shown column; the buy price fills the bar's sell price by the margin.
        QCOMPARE(strip->inputs().size(), 4);
        // The margin has to be set before typing, because the sell price is worked out while the
        // buy price is entered: 2000 plus 10 percent gives 2,200.
        s->_defaults.margin = QStringLiteral("10");
        auto *buy = qobject_cast<QLineEdit *>(barInput(page, "buy_price"));
        QVERIFY(buy);
        buy->setFocus();
        QTest::keyClicks(buy, QStringLiteral("2000"));
        QCOMPARE(buy->text(), QStringLiteral("2,000"));
        QCOMPARE(qobject_cast<QLineEdit *>(barInput(page, "sell_price"))->text(), QStringLiteral("2,200"));
        // A switch in the bar can only be ticked on.
        auto *tick = barInput(page, "is_online")->findChild<MyCheckBox *>(QStringLiteral("tick"));
        QTest::mouseClick(tick, Qt::LeftButton);
        QCOMPARE(s->_rawKey(s->_bulkRow, "is_online"), QStringLiteral("1"));
        // The click below aims at the button's place on screen, so the slide must have ended; the
        // 60 ms are slack on top of the animation's length.
        QTest::qWait(GridBulkStrip::kAnimationMs + 60); // the bar slides in
        auto *apply = page->bulkBarHead()->findChild<QPushButton *>(QStringLiteral("bulkAddBarApply"));
        QTest::mouseClick(apply, Qt::LeftButton);
        ScreenHost::settle();
        // Row 2 was selected and takes the computed price along with the typed one, while row 1,
        // lying between the two selected rows, must stay empty. Applying then clears the bar's
        // fields but keeps both rows selected, so another value can follow.
        QCOMPARE(s->_rawKey(*s->row(2), "sell_price"), QStringLiteral("2,200"));
        QCOMPARE(s->_rawKey(*s->row(1), "buy_price"), QString());
        QCOMPARE(qobject_cast<QLineEdit *>(barInput(page, "buy_price"))->text(), QString());
        QCOMPARE(s->_rawKey(*s->row(0), "is_online"), QStringLiteral("1"));
        QVERIFY(!barInput(page, "is_online")->findChild<MyCheckBox *>(QStringLiteral("tick"))->value());
        QCOMPARE(s->_selected.size(), 2);

        // Delete outside an editor asks the bar's question; "حذف" removes the two rows.
        page->gridView()->body()->setFocus();
        QTest::keyClick(page->gridView()->body(), Qt::Key_Delete);
        ScreenHost::settle();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("آیا 2 ردیف انتخاب‌شده حذف شوند؟"));
        ScreenHost::pressYes();
        QCOMPARE(s->rowCount(), 3);
        QVERIFY(s->_selected.isEmpty());
        QVERIFY(!strip->isShown());

        // The corner's box: all, then none; Ctrl+click on the corner does the same.
        auto *all = qobject_cast<MyCheckBox *>(page->selectAllBox());
        QVERIFY(all && all->isVisible());
        QTest::mouseClick(all, Qt::LeftButton);
        ScreenHost::settle();
        // Three rows are left after the deletion, so a full selection is three keys.
        QCOMPARE(s->_selected.size(), 3);
        QVERIFY(all->value());
        QTest::mouseClick(all, Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(s->_selected.isEmpty() && !all->value());
        QHeaderView *corner = page->gridView()->names()->horizontalHeader();
        QTest::mouseClick(corner->viewport(), Qt::LeftButton, Qt::ControlModifier, corner->rect().center());
        ScreenHost::settle();
        QCOMPARE(s->_selected.size(), 3);
        // The bar's close button drops the selection as well, and the grid must not stay collapsed
        // afterwards.
        QTest::mouseClick(page->bulkBarHead()->findChild<QToolButton *>(QStringLiteral("bulkAddBarClose")),
                          Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(s->_selected.isEmpty());
        QVERIFY(!page->gridView()->collapsed());
    }

    // The bar's number fields carry the pad's sign; the pad is titled by the selected rows and
    // its answer is the bar's value, not a step. With the pad's option a click opens it.
    void barNumberPad()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        ctrlClickName(page, 0);
        ctrlClickName(page, 1);
        auto *buy = qobject_cast<QLineEdit *>(barInput(page, "buy_price"));
        QVERIFY(buy);
        QAction *sign = buy->findChild<QAction *>(QStringLiteral("numPad"));
        QVERIFY(sign);
        // The bar code is a field without the pad's sign, although its value is made of digits.
        QVERIFY(!qobject_cast<QLineEdit *>(barInput(page, "bar_code"))->findChild<QAction *>(QStringLiteral("numPad")));
        // The undo count is taken before the pad is used, to show afterwards that filling the bar
        // adds no step to the history.
        const int steps = s->history()->undoCount();
        // Gives the topmost popup only when it contains the number pad, otherwise null, so the
        // same helper proves both that the pad is open and that it is not.
        const auto topPad = [] {
            MyPopupDialog *d = MyPopup::topmost();
            return d && d->findChild<QWidget *>(QStringLiteral("bulkNumPad")) ? d : nullptr;
        };
        const auto hasSubtitle = [](MyPopupDialog *d, const QString &text) {
            for (QLabel *l : d->findChildren<QLabel *>())
                if (l->text() == text)
                    return true;
            return false;
        };
        // Triggering the action avoids having to find where its icon is drawn inside the field.
        sign->trigger();
        ScreenHost::settle();
        MyPopupDialog *d = topPad();
        QVERIFY(d);
        QVERIFY(hasSubtitle(d, BAText::bulkApplyOn(2)));
        // The keys are found by their Persian digit, not by position, so the pad's layout may
        // change. Pressing 1, 2, 0, 0 gives 1200, which the bar stores and shows with its
        // separator as 1,200.
        for (const QString &k : {"۱", "۲", "۰", "۰"})
            for (QToolButton *b : d->findChildren<QToolButton *>(QStringLiteral("numPadKey")))
                if (b->text() == k)
                    b->click();
        d->findChild<QPushButton *>(QStringLiteral("numPadConfirm"))->click();
        ScreenHost::settle();
        QCOMPARE(s->_rawKey(s->_bulkRow, "buy_price"), QStringLiteral("1,200"));
        QCOMPARE(buy->text(), QStringLiteral("1,200"));
        QCOMPARE(s->history()->undoCount(), steps);
        QCOMPARE(s->_rawKey(*s->row(0), "buy_price"), QString()); // only applying writes rows

        // Without the option a click types; with it the pad opens.
        auto *sell = qobject_cast<QLineEdit *>(barInput(page, "sell_price"));
        QTest::mouseClick(sell, Qt::LeftButton, {}, sell->rect().center());
        ScreenHost::settle();
        QVERIFY(!topPad());
        // The option is switched on in the state while the page is open; the next click on the
        // same field must already follow it.
        s->_numPad = true;
        QTest::mouseClick(sell, Qt::LeftButton, {}, sell->rect().center());
        ScreenHost::settle();
        QVERIFY(topPad());
        QVERIFY(hasSubtitle(topPad(), BAText::bulkApplyOn(2)));
    }

    // The header cells' titles take at most two lines, the second cut when more is needed.
    void headerTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::newRow("fits") << QStringLiteral("قیمت فروش") << 400 << 1;
        QTest::newRow("two") << QStringLiteral("ضریب واحد فرعی") << -1 << 2; // as wide as its first two words
        QTest::newRow("cut") << QStringLiteral("نمایش در فروشگاه اینترنتی برای همه مشتریان") << 60 << 2;
        QTest::newRow("empty") << QString() << 100 << 0;
    }
    void headerTitles()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        QFETCH(int, lines);
        QFont f;
        f.setPixelSize(12);
        f.setBold(true);
        // section(0, -2) drops the last word, so the three-word title is measured by its first
        // two; the 2 extra pixels keep rounding from pushing the second word down.
        if (width < 0)
            width = QFontMetrics(f).horizontalAdvance(title.section(QLatin1Char(' '), 0, -2)) + 2;
        const QStringList got = BAHeaderView::titleLines(title, f, width);
        QCOMPARE(got.size(), lines);
        const QFontMetrics fm(f);
        for (const QString &line : got)
            QVERIFY2(fm.horizontalAdvance(line) <= width, qPrintable(line));
        // The tag is compared through QByteArray so that its characters are compared and not two
        // pointers. A cut title ends in the single ellipsis character U+2026, not in three full
        // stops.
        if (lines == 2 && QTest::currentDataTag() == QByteArray("cut"))
            QVERIFY(got.last().endsWith(QChar(0x2026)));
        // Joining the lines must give back the whole title, so nothing was lost at the break.
        if (lines == 2 && QTest::currentDataTag() == QByteArray("two"))
            QCOMPARE(got.join(QLatin1Char(' ')), title);
        // The page's header is painted by these cells.
        if (lines == 1) {
            ActivityBulkAdd *page = openPage();
            QHeaderView *header = page->gridView()->body()->horizontalHeader();
            QVERIFY(header->findChild<QObject *>(QStringLiteral("baHeader")));
            QCOMPARE(header->height(), 44);
            // The three dots stand in the first cell, left of its centred title.
            const QImage shot = header->viewport()->grab().toImage();
            const int x = header->sectionViewportPosition(0), w = header->sectionSize(0);
            // Counts the pixels that differ from the background in the cell's left half, in rows
            // 16 to 27, a band around the middle of the 44 pixel height.
            int dark = 0;
            for (int px = x + 3; px < x + w / 2; ++px)
                for (int py = 16; py < 28; ++py)
                    dark += shot.pixelColor(px, py) != MyColors::bg_light();
            QVERIFY(dark > 0);
            // A pixel near the cell's top right corner shows the plain background, so the count
            // above is not caused by a differently filled cell.
            QCOMPARE(shot.pixelColor(x + w - 2, 2), MyColors::bg_light());
        }
    }

    void columnMenu()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        QHeaderView *header = page->gridView()->body()->horizontalHeader();
        // Reads the entries of whichever menu is open, without separators; the list is empty when
        // no menu is open, so a missing menu fails the comparison instead of crashing.
        const auto menuTexts = [] {
            QStringList out;
            if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                for (QAction *a : m->actions())
                    if (!a->isSeparator())
                        out << a->text();
            return out;
        };
        // The column is looked up by key in the model, so the click finds it wherever it stands
        // among the shown columns.
        const int sell = int(page->gridModel()->columnKeys().indexOf("sell_price"));
        const QPoint at(header->sectionViewportPosition(sell) + header->sectionSize(sell) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        ScreenHost::settle();
        QCOMPARE(
            menuTexts(),
            QStringList({QStringLiteral("قیمت فروش"),
                         QStringLiteral("تکرار مقدار ردیف اول در همهٔ ردیف‌ها"),
                         QStringLiteral("محاسبه از قیمت خرید (درصد سود)"), QStringLiteral("گرد کردن مقادیر این ستون"),
                         QStringLiteral("کپی‌کردن کل ستون"), QStringLiteral("چسباندن در این ستون"),
                         QStringLiteral("خالی کردن این ستون")}));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A panel under the header cell, not across the window.
        QVERIFY(menu->width() < page->width() / 2);
        // One pixel of overlap with the header's lower edge is allowed.
        QVERIFY(menu->geometry().top() >= header->mapToGlobal(QPoint(0, header->height())).y() - 1);
        QTest::keyClick(menu, Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!QApplication::activePopupWidget());
        // A right click opens it too; arrows and Enter choose an entry.
        QContextMenuEvent right(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &right);
        ScreenHost::settle();
        QCOMPARE(menuTexts().value(0), QStringLiteral("قیمت فروش"));
        // Puts a value in the column first, so that emptying it leaves a visible difference.
        s->_set(*s->row(1), *BAColumns::byKey("sell_price"), QStringLiteral("123"));
        // The earlier menu was closed with Escape, so the pointer has to be fetched again before
        // keys are sent to it.
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QTest::keyClick(menu, Qt::Key_Up); // the last entry: empty the column
        QTest::keyClick(menu, Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(s->_rawKey(*s->row(1), "sell_price"), QString());

        // The barcode column's menu offers its generator; its dialog asks the prefix.
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("چای"));
        page->_columnMenu(*BAColumns::byKey("bar_code"));
        ScreenHost::settle();
        QVERIFY(menuTexts().contains(QStringLiteral("تولید خودکار بارکد")));
        // Rounding belongs to the price column's menu and must not be offered for bar codes.
        QVERIFY(!menuTexts().contains(QStringLiteral("گرد کردن مقادیر این ستون")));
        // The menu is closed by hand, as the generator is called directly below and not chosen
        // from it.
        QApplication::activePopupWidget()->close();
        page->_genBarcodes(*BAColumns::byKey("bar_code"));
        ScreenHost::settle();
        auto *field = MyPopup::topmost()->findChild<QLineEdit *>(QStringLiteral("beFormulaField"));
        QVERIFY(field && field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("200"));
        ScreenHost::pressYes();
        // The prefix 200, the number 1 padded to nine digits and a check digit make the 13 digits.
        // For 200000000001 the weighted sum is 2 + 3 × 1 = 5, so the check digit is 10 - 5 = 5.
        QCOMPARE(s->_rawKey(*s->row(0), "bar_code"), QStringLiteral("2000000000015"));

        // The code dialog starts from the stored numbering; a click outside generates nothing.
        page->_applyColumns(BulkAddColumnSelector::columnsOf({"product_code"}));
        // Set before the dialog opens, since the prefix field is filled from it; with the number 1
        // the sample reads A1.
        s->_lastCodePrefix = QStringLiteral("A");
        MyPopupDialog *d = page->_genCodes(*BAColumns::byKey("product_code"));
        ScreenHost::settle();
        auto *prefix = d->findChild<QLineEdit *>(QStringLiteral("beCodeGenPrefix"));
        QCOMPARE(prefix->text(), QStringLiteral("A"));
        auto *sample = d->findChild<QLabel *>(QStringLiteral("beCodeGenSample"));
        QCOMPARE(sample->text(), QStringLiteral("نمونه:  A1"));
        QCOMPARE(d->findChild<QWidget *>(QStringLiteral("beCodeGenBody"))->width(), 380);
        d->dismiss();
        ScreenHost::settle();
        QCOMPARE(s->_rawKey(*s->row(0), "product_code"), QString());
        // Dismissing ended the first dialog, so a new one is opened and its pointer replaces the
        // old. This time it is confirmed, and the first row gets the code the sample had shown.
        d = page->_genCodes(*BAColumns::byKey("product_code"));
        ScreenHost::settle();
        QTest::mouseClick(d->findChild<QWidget *>(QStringLiteral("beCodeGenConfirm")), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(s->_rawKey(*s->row(0), "product_code"), QStringLiteral("A1"));

        // Copy and paste go through the clipboard.
        page->_copyColumn(*BAColumns::byKey("product_code"));
        // The copied text starts with the column's title, followed by the rows' values, separated
        // by CR LF; only the first two lines are compared.
        QCOMPARE(QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n")).mid(0, 2),
                 QStringList({QStringLiteral("کد کالا"), QStringLiteral("A1")}));
        // The pasted text has no title line and uses bare line feeds, so X1 belongs to the first
        // row and X2 to the second.
        QGuiApplication::clipboard()->setText(QStringLiteral("X1\nX2"));
        page->_pasteColumn(*BAColumns::byKey("product_code"));
        QCOMPARE(s->_rawKey(*s->row(1), "product_code"), QStringLiteral("X2"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_BulkAddBarScreen)
#include "tst_bulk_add_bar_screen.moc"
