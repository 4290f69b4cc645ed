// The product grid's row menu on screen: opened from a name, its title under a search, and the
// delete entry with its question.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BAText.h"
#include "bulk/BADraft.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BANameCell.h"
#include "bulk/screens/BulkScreens.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/grid/GridView.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Gathers texts from the sheet on screen at the moment of the call, so it has to run after the
// menu has opened. With no sheet shown the list comes back empty. The header check relies on the
// order of the list: title first, then the product's name.
QStringList baRowMenuTexts(const char *objectName)
{
    QStringList out;
    if (QWidget *sheet = MyBottomSheet::shown())
        for (QWidget *r : sheet->findChildren<QWidget *>(QString::fromLatin1(objectName)))
            for (MyText *t : r->findChildren<MyText *>())
                out << t->sourceText();
    return out;
}

// Finds the entry by its exact title and clicks the middle of its row. It returns right after
// settling, since the click may close the sheet and take the remaining rows in the loop with it.
// False means no sheet or no such entry, which is why the callers wrap it in QVERIFY.
bool baRowMenuTap(const QString &title)
{
    QWidget *sheet = MyBottomSheet::shown();
    if (!sheet)
        return false;
    for (QWidget *r : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")); t && t->sourceText() == title) {
            QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
            ScreenHost::settle();
            return true;
        }
    return false;
}

// Looks in the topmost popup alone and compares the whole text, so asking for "حذف" cannot match a
// longer caption such as "حذف این ردیف". It gives null when no popup is open or no button fits,
// and callers check that before clicking.
QPushButton *baRowMenuButton(const QString &text)
{
    if (MyPopupDialog *d = MyPopup::topmost())
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
    return nullptr;
}

// viewRow counts the rows the view shows, not those of the whole grid; the two differ under a
// search. The rectangle is in viewport coordinates, so the event goes to the viewport, with the
// same point mapped to the screen as its global position.
void baRowMenuRightClick(ActivityBulkAdd *page, int viewRow)
{
    QTableView *names = page->gridView()->names();
    const QPoint at = names->visualRect(names->model()->index(viewRow, 0)).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, names->viewport()->mapToGlobal(at));
    QApplication::sendEvent(names->viewport(), &e);
    ScreenHost::settle();
}

} // namespace

// Members are built in the order they are declared and destroyed in reverse, so env is there
// before the host window and outlives it. The account is made anew for each test function by
// init().
class tst_BARowMenuScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(800, 600)};
    std::unique_ptr<TestAccount> m_account;

    // Opens the page by its hook name, so BulkScreens::install() in init() must have run before.
    // Callers check the returned pointer with QVERIFY before they touch the page's state.
    ActivityBulkAdd *openPage()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"));
        ScreenHost::settle();
        return host.top<ActivityBulkAdd>();
    }

private slots:
    // The tests count on a blank page of five rows, for instance 5 + 8 = 13 after _addRows(8), so
    // the draft is removed before any page opens.
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("ba_row_menu_screen"));
        QVERIFY(host.open(800, 600));
        BulkScreens::install();
        BADraft::remove();
    }
    // QtTest calls this after a failed test too, where an early return from QVERIFY can leave a
    // sheet or a question open. Those are closed first, then the window, and the account goes last
    // because the screens were opened under it.
    void cleanup()
    {
        MyBottomSheet::closeShown();
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
    }

    void titleAndDuplicate()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        // The blank page has five rows, so eight more make 13 and the indexes 6 and 11 used below
        // exist.
        s->_addRows(8);
        s->_set(*s->row(6), s->_nameColumn, QStringLiteral("چای سیاه"));
        s->_set(*s->row(11), s->_nameColumn, QStringLiteral("چای سبز"));
        // The names were written straight into the state, so the page is told to show them.
        page->refreshRows();
        ScreenHost::settle();
        QCOMPARE(page->gridView()->names()->model()->rowCount(), 13);

        // Index 11 is the twelfth row, and the title counts from one: 11 + 1 = 12.
        baRowMenuRightClick(page, 11);
        QVERIFY(MyBottomSheet::shown());
        QCOMPARE(baRowMenuTexts("sheetHeader"),
                 QStringList({QStringLiteral("عملیات ردیف  12"), QStringLiteral("چای سبز")}));
        QCOMPARE(baRowMenuTexts("sheetRow").first(), QStringLiteral("تکثیر این ردیف"));

        // Duplicating from the menu puts the copy right below.
        QVERIFY(baRowMenuTap(QStringLiteral("تکثیر این ردیف")));
        QVERIFY(!MyBottomSheet::shown());
        // The copied row 11 leaves its copy at index 12. The view's count is compared as well,
        // with no refreshRows() here, so the menu action has to update the grid itself.
        QCOMPARE(s->rowCount(), 14);
        QCOMPARE(s->_raw(*s->row(12), s->_nameColumn), QStringLiteral("چای سبز"));
        QCOMPARE(page->gridView()->names()->model()->rowCount(), 14);
    }

    // Under a search the shown rows keep their numbers in the whole grid, in the name cells and
    // in the menu's title.
    void underASearch()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        s->_addRows(8);
        s->_set(*s->row(6), s->_nameColumn, QStringLiteral("چای سیاه"));
        s->_set(*s->row(11), s->_nameColumn, QStringLiteral("چای سبز"));
        // Both names contain the searched word and the other rows have no name, so two of the 13
        // rows stay shown.
        page->searchField()->setText(QStringLiteral("چای"));
        ScreenHost::settle();
        QTableView *names = page->gridView()->names();
        QCOMPARE(names->model()->rowCount(), 2);
        // gridRow() turns a shown row into its index in the whole grid: shown row 0 is index 6,
        // numbered 7, and shown row 1 is index 11, numbered 12.
        QCOMPARE(page->gridModel()->gridRow(0) + 1, 7);
        QCOMPARE(page->gridModel()->gridRow(1) + 1, 12);
        baRowMenuRightClick(page, 1);
        QCOMPARE(baRowMenuTexts("sheetHeader"),
                 QStringList({QStringLiteral("عملیات ردیف  12"), QStringLiteral("چای سبز")}));
        MyBottomSheet::closeShown();
        ScreenHost::settle();
        baRowMenuRightClick(page, 0);
        QCOMPARE(baRowMenuTexts("sheetHeader").value(0), QStringLiteral("عملیات ردیف  7"));
        // Inserting below the first shown row numbers the later ones on.
        QVERIFY(baRowMenuTap(QStringLiteral("افزودن ردیف زیر این ردیف")));
        page->refreshRows();
        ScreenHost::settle();
        // The new row at index 7 pushes the second tea from index 11 to 12, so its number becomes
        // 13. Taking the last shown row keeps the check independent of whether the new nameless
        // row is itself shown under the search.
        QCOMPARE(page->gridModel()->gridRow(names->model()->rowCount() - 1) + 1, 13);
    }

    // The name cell's parts: a variant is indented 10 (4 collapsed) with its arrow before the
    // thumbnail; a collapsed column has no more button and no name tile.
    void nameCellParts_data()
    {
        QTest::addColumn<bool>("sku");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<int>("thumbRight"); // the thumbnail's right edge from the cell's
        // The variant figures build on the product ones: 29 + 10 + 12 = 51 at full width and 25 +
        // 4 + 11 = 40 when collapsed.
        QTest::newRow("product") << false << false << 29;
        QTest::newRow("variant") << true << false << 51; // 10 indent, 12 arrow
        QTest::newRow("product collapsed") << false << true << 25;
        QTest::newRow("variant collapsed") << true << true << 40; // 4 indent, 11 arrow
    }
    // Checks the geometry first on a bare rectangle, with no page needed, then on a painted row.
    // The collapsed column of the data steers just the first half; the second asks the grid view
    // for its own state.
    void nameCellParts()
    {
        QFETCH(bool, sku);
        QFETCH(bool, collapsed);
        QFETCH(int, thumbRight);
        const QRect cell(0, 0, collapsed ? 74 : 260, 48);
        const BANameCell p = BANameCell::parts(cell, sku, collapsed);
        // Both edges come from QRect::right(), which is left + width - 1, so the difference is the
        // plain gap. For a product in the 260 wide cell that is 259 - 230 = 29.
        QCOMPARE(cell.right() - p.thumb.right(), thumbRight);
        QCOMPARE(p.thumb.size(), QSize(34, 34));
        QCOMPARE(p.arrow.isNull(), !sku);
        QCOMPARE(p.more.isNull(), collapsed);
        QCOMPARE(p.tile.isNull(), collapsed);
        QVERIFY(cell.contains(p.thumb) && cell.contains(p.check) && cell.contains(p.mark));
        // The cell is laid out from right to left: number, then arrow, then thumbnail. The strict
        // comparisons also keep the three from overlapping.
        if (sku)
            QVERIFY(p.arrow.right() < p.number.left() && p.arrow.left() > p.thumb.right());

        // On screen the variant's row shows its arrow there.
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        BARow &product = *s->row(0);
        // The flag is set by hand to get an advanced product without going through the attribute
        // dialog. The variant is appended, so it is the last row, and with no search its view row
        // equals its index in the state.
        product.advanced = true;
        s->appendRow(s->_makeSkuRow(product, QStringLiteral("[]")));
        const int variant = s->rowCount() - 1;
        page->refreshRows();
        ScreenHost::settle();
        QVERIFY(s->row(variant)->isSku);
        QTableView *names = page->gridView()->names();
        const QImage shot = names->viewport()->grab().toImage();
        // Counts the pixels inside the arrow's rectangle that differ from the ground. The ground
        // is sampled one pixel outside the top left corner, so the check does not depend on which
        // colour the row is painted in.
        const auto inked = [&](int viewRow) {
            const QRect r = names->visualRect(names->model()->index(viewRow, 0));
            const QRect arrow = BANameCell::parts(r, true, page->gridView()->collapsed()).arrow;
            const QColor ground = shot.pixelColor(arrow.left() - 1, arrow.top() - 1);
            int n = 0;
            for (int x = arrow.left(); x <= arrow.right(); ++x)
                for (int y = arrow.top(); y <= arrow.bottom(); ++y)
                    n += shot.pixelColor(x, y) != ground;
            return n;
        };
        QVERIFY(inked(variant) > 3);
    }

    // Goes through the question twice: the refusal must leave the five rows alone, the consent
    // must leave four. The second product then stands at index 0, which shows that the clicked row
    // was the one removed.
    void deleteAsksFirst()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        s->_set(*s->row(0), s->_nameColumn, QStringLiteral("کلاه"));
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("کفش"));
        page->refreshRows();
        ScreenHost::settle();

        baRowMenuRightClick(page, 0);
        QVERIFY(baRowMenuTap(QStringLiteral("حذف این ردیف")));
        QPushButton *no = baRowMenuButton(QStringLiteral("انصراف"));
        QVERIFY(no);
        QTest::mouseClick(no, Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(s->rowCount(), 5);

        baRowMenuRightClick(page, 0);
        QVERIFY(baRowMenuTap(QStringLiteral("حذف این ردیف")));
        QPushButton *yes = baRowMenuButton(QStringLiteral("حذف"));
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(s->rowCount(), 4);
        QCOMPARE(s->_raw(*s->row(0), s->_nameColumn), QStringLiteral("کفش"));
        QCOMPARE(page->gridView()->names()->model()->rowCount(), 4);
    }

    // Three rows are compared: row 0 has picture bytes, row 1 has just the file at its address,
    // and row 2 has neither and serves as the control.
    void thumbnailsFromBytesOrTheFile()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        QImage red(100, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray bytes;
        // The buffer writes into bytes, so the array is handed to the row after save() has filled
        // it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        s->_setPicture(*s->row(0), bytes);
        // A row that has a picture without its bytes shows the file at its address.
        const QString file = s->_imgAddress(*s->row(1));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QImage blue(100, 100, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(file, "JPG"));
        // The flag is set while the row's bytes stay empty, which is the case that leads to the
        // file. The file is written before the refresh so that it is there when the cell is
        // painted.
        s->row(1)->hasImage = true;
        page->refreshRows();
        ScreenHost::settle();
        QTableView *names = page->gridView()->names();
        const QImage shot = names->viewport()->grab().toImage();
        const auto centre = [&](int viewRow) {
            const QRect r = names->visualRect(names->model()->index(viewRow, 0));
            // The thumbnail stands after the number, 34 pixels square.
            return shot.pixelColor(QPoint(r.right() - 45, r.center().y()) * shot.devicePixelRatio());
        };
        QVERIFY2(centre(0).red() > 200 && centre(0).blue() < 60, qPrintable(centre(0).name()));
        QVERIFY2(centre(1).blue() > 200 && centre(1).red() < 60, qPrintable(centre(1).name()));
        // The row without a picture must not look like the blue file; the bounds are loose because
        // JPG does not keep colours exactly.
        QVERIFY2(centre(2).blue() < 200 || centre(2).red() > 60, qPrintable(centre(2).name()));
        QFile::remove(file);
    }

    void pictureEntries()
    {
        // "تصویر کالا" picks one file and crops it into the row; "حذف تصویر این ردیف" takes the
        // picture back and leaves the file a stored record keeps at the same address.
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        s->_set(*s->row(1), s->_nameColumn, QStringLiteral("چای"));
        page->refreshRows();
        ScreenHost::settle();
        QTemporaryDir dir;
        const QString picked = dir.filePath(QStringLiteral("tea.png"));
        QImage green(60, 40, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(picked, "PNG"));
        // Shared, because the crop function stored in the page's state holds on to the list and
        // the page lives until cleanup(), after this function's locals are gone.
        auto crops = std::make_shared<QList<QByteArray>>();
        // These two functions stand in for the file chooser and the crop dialog. Both answer at
        // once, so the result can be checked as soon as the tap has settled.
        s->_importUi.pickImageFile = [picked] { return picked; };
        s->_importUi.crop = [crops](const QByteArray &bytes, std::function<void(const QByteArray &)> answer) {
            crops->append(bytes);
            answer(QByteArrayLiteral("jpeg of the row"));
        };
        baRowMenuRightClick(page, 1);
        // The entry for removing a picture is offered once the row has one; the same menu stays
        // open for the tap on the next line.
        QVERIFY(!baRowMenuTexts("sheetRow").contains(QStringLiteral("حذف تصویر این ردیف")));
        QVERIFY(baRowMenuTap(QStringLiteral("تصویر کالا")));
        QCOMPARE(crops->size(), 1);
        // Equal sizes show that the crop step got the picked file's content in full, while the row
        // below keeps the cropped answer instead.
        QCOMPARE(crops->first().size(), QFileInfo(picked).size());
        QVERIFY(s->row(1)->hasImage);
        QCOMPARE(s->row(1)->image, QByteArrayLiteral("jpeg of the row"));
        QVERIFY(!s->row(0)->hasImage);

        const QString stored = s->_imgAddress(*s->row(1));
        QVERIFY(QDir().mkpath(QFileInfo(stored).absolutePath()));
        QVERIFY(green.save(stored, "JPG"));
        baRowMenuRightClick(page, 1);
        QVERIFY(baRowMenuTap(QStringLiteral("حذف تصویر این ردیف")));
        QVERIFY(!s->row(1)->hasImage);
        QVERIFY(s->row(1)->image.isEmpty());
        QVERIFY(QFileInfo::exists(stored));
        QFile::remove(stored);

        // A cancelled pick changes nothing.
        s->_importUi.pickImageFile = [] { return QString(); };
        baRowMenuRightClick(page, 1);
        QVERIFY(baRowMenuTap(QStringLiteral("تصویر کالا")));
        QCOMPARE(crops->size(), 1);
        QVERIFY(!s->row(1)->hasImage);
    }

    void checkBoxSelectsTheRow()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        _ActivityBulkAddState *s = page->state();
        QTableView *names = page->gridView()->names();
        const QRect r = names->visualRect(names->model()->index(1, 0));
        // The box stands over the row's number at the leading edge.
        const QPoint box(r.right() - 14, r.center().y() - 9);
        // Choosing a row is not an undo step: the tick taken here must be unchanged after the box
        // was set and cleared.
        const int tick = s->_historyTick();
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, box);
        ScreenHost::settle();
        // The selection holds row keys rather than indexes, and comparing the whole set also rules
        // out that a neighbour was chosen.
        QCOMPARE(s->_selected, QSet<QString>{s->row(1)->key()});
        QVERIFY(page->counters().contains(BAText::appBarSelected(1).trimmed()));
        QVERIFY(page->editingKey().isEmpty()); // no editor opened by the tap
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, box);
        ScreenHost::settle();
        QVERIFY(s->_selected.isEmpty());
        QCOMPARE(s->_historyTick(), tick);
    }

    void moreButtonOpensTheMenu()
    {
        ActivityBulkAdd *page = openPage();
        QVERIFY(page);
        QTableView *names = page->gridView()->names();
        const QRect r = names->visualRect(names->model()->index(2, 0));
        // The more button stands between the thumbnail (whose click asks for a picture file)
        // and the name's tile.
        bool opened = false;
        // The thumbnail ends 62 pixels from the right edge, so the walk starts at 66, clear of it,
        // and moves left in steps of 4 up to 118. It stops at the first sheet so that no further
        // click lands while the menu is open.
        for (int x = r.right() - 66; x > r.right() - 120 && !opened; x -= 4) {
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
            ScreenHost::settle();
            opened = MyBottomSheet::shown() != nullptr;
        }
        QVERIFY(opened);
        QCOMPARE(baRowMenuTexts("sheetHeader").first(), QStringLiteral("عملیات ردیف  3"));
    }
};

QTEST_MAIN(tst_BARowMenuScreen)
#include "tst_ba_row_menu_screen.moc"
