// The bulk editor's new variants and row pictures on screen: the new-variant dialog's tiles and
// modes, the rows it adds under their product with the history emptied, the rights check and a
// failed creation; the thumbnails of the name column, a picture given through the crop page, a
// failed write, the picture menu and files dropped onto the grid.
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "bulk/BEImagePicker.h"
#include "bulk/BENewSku.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/BEImage.h"
#include "bulk/screens/BENameCell.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkScreens.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/grid/BPText.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/CommonUi.h"
#include "ui/MyCrop.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridView.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

using namespace testdb;

namespace {

// Drives the bulk edit page and its new-variant dialog as a user would, then checks the widgets,
// the page state, the database and the picture files. Each case starts with a new account filled
// by putRows, usually opens the page through openWith, and finds dialogs and widgets by object
// name. Clicks and closings take effect through the event loop, so ScreenHost::settle must run
// before their results are read. Cleanup closes dialogs and pages first and drops the account
// last.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Product 3 "Shirt" (advanced, attributes 1 and 3) with variants 31 and 32; product 4 "Cup"
// with no attributes and no variants; product 1 "Tea".
void putRows()
{
    // The code 1001 is what the dropped file 1001.jpg is matched to in manyDroppedFilesAskFirst.
    put("product", {{"product_id", 1}, {"name", "Tea"}, {"product_code", "1001"}});
    // The variables text joins the ids of the two sku_attribute rows below, 41 and 43, each behind
    // a "#".
    put("product", {{"product_id", 3}, {"name", "Shirt"}, {"is_advanced_product", 1}, {"variables", "#41#43"}});
    put("product", {{"product_id", 4}, {"name", "Cup"}});
    put("sku_attribute", {{"sku_attribute_id", 41}, {"name", "رنگ"}, {"type", 1}});
    put("sku_attribute", {{"sku_attribute_id", 43}, {"name", "سایز"}});
    put("sku_value", {{"sku_value_id", 411}, {"sku_attribute_id", 41}, {"name", "Red"}, {"color_code", "#ff0000"}});
    put("sku_value", {{"sku_value_id", 412}, {"sku_attribute_id", 41}, {"name", "Blue"}});
    put("sku_value", {{"sku_value_id", 420}, {"sku_attribute_id", 43}, {"name", "L"}});
    // Each pair holds an attribute id in "a" and one of its values in "b": 41 with 411 is Red, 43
    // with 420 is L. Variant 32 has no such list, but it has a code, which the copy case needs.
    put("sku", {{"sku_id", 31},
                {"product_id", 3},
                {"name", "Shirt Red ، L"},
                {"attributes", R"([{"a":41,"b":411},{"a":43,"b":420}])"}});
    put("sku", {{"sku_id", 32}, {"product_id", 3}, {"name", "Shirt Blue"}, {"sku_code", "S-32"}});
}

// Encodes a picture of one color in memory, so a case can hand over picture bytes without a source
// file. The buffer writes straight into out, which holds the whole JPEG once save returns.
QByteArray jpegOf(int w, int h, const QColor &color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 90);
    return out;
}

// Looks the dialog up again on each call and gives null when it is not open, so cases also use it
// to check that the dialog closed. A pointer kept from before a confirm or cancel must not be used
// after settling.
MyPopupDialog *skuDialog()
{
    for (MyPopupDialog *d : MyPopup::openDialogs())
        if (d->objectName() == QLatin1String("newSkuDialog"))
            return d;
    return nullptr;
}

// Gives the numbers of the tiles on offer. The prefix "newSkuTile" is 10 characters long, so
// "newSkuTile2" yields "2"; sorting makes the result independent of the order of the child
// widgets.
QStringList tiles(MyPopupDialog *d)
{
    QStringList out;
    for (QToolButton *t : d->findChildren<QToolButton *>())
        if (t->objectName().startsWith("newSkuTile"))
            out << t->objectName().mid(10);
    out.sort();
    return out;
}

// Finds a child by exact object name. Repeated widgets such as the value chips share one name, so
// a property like valueId picks the right one; without a property the first match wins. Null means
// no match.
template <typename T>
T *childNamed(QWidget *in, const QString &name, const char *property = nullptr, const QVariant &value = {})
{
    for (T *w : in->findChildren<T *>(name))
        if (!property || w->property(property) == value)
            return w;
    return nullptr;
}

} // namespace

// Members are destroyed in reverse order of declaration, so env is built before the host and the
// account and outlives both. The account sits in a pointer because every case replaces it.
class tst_BulkEditVariantsScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    // Numbers the accounts, giving bulk_variants_screen_1, then _2 and so on, so no two cases in a
    // run share a name.
    int m_accounts = 0;

    // Opens the page for the given row keys and cuts it down to the name and sell price columns.
    // The columns keep the order of BEColumns::all(), not that of the condition in the loop.
    ActivityBulkEdit *openWith(const QStringList &keys)
    {
        auto *e = new ActivityBulkEdit(keys);
        // Must be set before the page opens, or the question about columns could stand in the way
        // of the case.
        e->askColumnsOnStart = false;
        Common::openActivity(e);
        ScreenHost::settle();
        QList<BEColumn> columns;
        for (const BEColumn &c : BEColumns::all())
            if (c.key == "name" || c.key == "sell_price")
                columns << c;
        e->applyColumns(columns);
        return e;
    }

private slots:
    // The account comes first because putRows writes into its database.
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_variants_screen_%1").arg(++m_accounts));
        putRows();
        BulkScreens::install();
    }
    // Runs after a failed case too, so it assumes nothing about what is still open. Dialogs go
    // before the pages under them, and the account goes last, when the pages that use its data are
    // closed.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        ScreenHost::settle();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        // Several dropped pictures can bring up crop pages one after another, so closing one may
        // reveal the next. The limit of five keeps a page that will not close from hanging the
        // run.
        for (int i = 0; i < 5 && host.top<MyCrop>(); ++i) {
            Common::closePage(host.top<MyCrop>());
            ScreenHost::settle();
        }
        // The login mode outlives a case. Resetting it here rather than in the rights case covers
        // an early return from a failed check as well.
        Login::setLogAsMarketer(false);
        m_account.reset();
    }

    void tilesFollowTheProduct()
    {
        // Starts with a value, so an answer of "nothing chosen" can be told from a callback that
        // never ran.
        std::optional<QStringList> answer{QStringList{"unset"}};
        // With attributes and live variants: all three, from attributes first.
        QVERIFY(BENewSku::show(host.window(), 3, [&](const std::optional<QStringList> &k) { answer = k; }));
        MyPopupDialog *d = skuDialog();
        QVERIFY(d);
        QCOMPARE(tiles(d), QStringList({"0", "1", "2"}));
        QVERIFY(childNamed<QToolButton>(d, "newSkuTile0")->isChecked());
        auto *countText = childNamed<QLabel>(d, "newSkuCountText");
        QCOMPARE(countText->text(), QStringLiteral("حداقل از یک ویژگی ، یک مقدار انتخاب کن."));
        // Confirming with no combination leaves the dialog open.
        childNamed<QPushButton>(d, "newSkuConfirm")->click();
        QVERIFY(skuDialog());
        // Ticking "all" for attribute 41 takes Red and Blue, and the chip adds L from attribute
        // 43. The combinations are 2 x 1, hence the count of 2 below.
        childNamed<QCheckBox>(d, "newSkuAll", "attributeId", qint64(41))->click();
        childNamed<BulkEditChip>(d, "newSkuValue", "valueId", qint64(420))->click();
        QCOMPARE(countText->text(), BEText::newSkuCount(2));
        QVERIFY(childNamed<QCheckBox>(d, "newSkuAll", "attributeId", qint64(41))->isChecked());
        // Copy mode without a source stays too.
        childNamed<QToolButton>(d, "newSkuTile2")->click();
        childNamed<QPushButton>(d, "newSkuConfirm")->click();
        QVERIFY(skuDialog());
        childNamed<QPushButton>(d, "newSkuCancel")->click();
        ScreenHost::settle();
        QVERIFY(!skuDialog());
        QVERIFY(!answer);
        // Still the two variants of putRows: neither the refused confirms nor the cancel wrote a
        // row.
        QCOMPARE(count("sku"), 2);

        // Neither attributes nor variants: the empty tile alone.
        QVERIFY(BENewSku::show(host.window(), 4, [&](const std::optional<QStringList> &k) { answer = k; }));
        // Product 4 has no attributes to combine and no variant to copy, so tiles 0 and 2 are
        // absent and tile 1 is checked from the start.
        QCOMPARE(tiles(skuDialog()), QStringList({"1"}));
        QVERIFY(childNamed<QToolButton>(skuDialog(), "newSkuTile1")->isChecked());
        QTest::keyClick(skuDialog(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(!skuDialog());
    }

    void newRowsComeUnderTheirProduct()
    {
        ActivityBulkEdit *e = openWith({"product1", "product3", "sku31", "sku32"});
        QVERIFY(e);
        // An edit before: the history is emptied afterwards.
        const int viewRow = int(e->model()->visibleRowKeys().indexOf("product1"));
        // The edit goes through the history so that there is an undo step to lose. Setting the
        // entry directly would not show that the stack is emptied later.
        e->history()->history("t", [&] { e->model()->setEntry(viewRow, 1, QStringLiteral("700")); });
        QVERIFY(e->history()->stack()->count() > 0);
        // The add button in the name cell of the advanced product.
        QTableView *names = e->view()->names();
        const QRect shirt =
            names->visualRect(names->model()->index(int(e->model()->visibleRowKeys().indexOf("product3")), 0));
        Q_UNUSED(shirt);
        // A block of cells, which the new rows drop.
        e->view()->selectWholeColumn(1);
        QVERIFY(e->view()->body()->selectionModel()->hasSelection());
        // The button is painted by the name cell and is no widget of its own, so the click goes to
        // the viewport at the place the cell's layout gives for it.
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                          e->nameCell()->layoutAt(int(e->model()->visibleRowKeys().indexOf("product3"))).add.center());
        ScreenHost::settle();
        MyPopupDialog *d = skuDialog();
        QVERIFY(d);
        // Copies of variant 32: its code stays behind.
        childNamed<QToolButton>(d, "newSkuTile2")->click();
        childNamed<BulkEditChip>(d, "newSkuSource", "skuId", qint64(32))->click();
        childNamed<BulkEditChip>(d, "newSkuCount3", "count", 3)->click();
        childNamed<QPushButton>(d, "newSkuConfirm")->click();
        ScreenHost::settle();
        QVERIFY(!skuDialog());
        QVERIFY(!e->view()->body()->selectionModel()->hasSelection());
        // The new ids are not known beforehand, so the query takes every variant of product 3
        // except the two from putRows. The 'sku' prefix turns the ids into row keys that compare
        // directly with the model's.
        const QStringList made =
            column("SELECT 'sku' || sku_id FROM sku WHERE product_id = 3 AND sku_id NOT IN (31, 32) ORDER BY id");
        QCOMPARE(made.size(), 3);
        // The copies stand after the last existing variant of the product, in the order of their
        // id column.
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product1", "product3", "sku31", "sku32"}) + made);
        QCOMPARE(e->history()->stack()->count(), 0);
        QCOMPARE(e->lastNotice(), BEText::newSkuDone(3));
        QVERIFY(e->state()._rowByKey.value(made.first())->isNew);
        QVERIFY(!e->state()._rowByKey.value("sku31")->isNew);
        // The entry typed before stays.
        QCOMPARE(e->model()->entry(int(e->model()->visibleRowKeys().indexOf("product1")), 1), QStringLiteral("700"));
        // Only variant 32 itself still has the code. Had the copies carried it, the count would be
        // 4.
        QCOMPARE(count("sku", "sku_code = 'S-32'"), 1);
    }

    // The refusal is immediate: show returns false and has already answered with no value, with no
    // settling in between. The flag becomes true only for such an empty answer.
    void anEmployeeWithoutTheRightGetsNoDialog()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("add_product", 0);
        bool answered = false;
        QVERIFY(!BENewSku::show(host.window(), 3, [&](const std::optional<QStringList> &k) { answered = !k; }));
        QVERIFY(answered);
        QVERIFY(!skuDialog());
        QVERIFY(MyPopup::topmost()); // the no-access dialog
    }

    void aFailedCreationShowsOneMessage()
    {
        // The table holds 2 variants at the start, so the first insert sees 2 and the second 3,
        // and both pass; the third sees 4 and is refused. Being temporary, the trigger exists on
        // this connection only.
        DB::db().exec("CREATE TEMP TRIGGER refuse_third BEFORE INSERT ON sku WHEN (SELECT count(*) FROM sku) >= 4 "
                      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        std::optional<QStringList> answer{QStringList{"unset"}};
        BENewSku::show(host.window(), 3, [&](const std::optional<QStringList> &k) { answer = k; });
        MyPopupDialog *d = skuDialog();
        childNamed<QToolButton>(d, "newSkuTile1")->click();
        childNamed<BulkEditChip>(d, "newSkuCount5", "count", 5)->click();
        childNamed<QPushButton>(d, "newSkuConfirm")->click();
        ScreenHost::settle();
        QVERIFY(!answer);
        // One dialog in all: the new-variant dialog is gone and the failure is reported once, not
        // once for each of the five variants asked for.
        QCOMPARE(MyPopup::openDialogs().size(), 1);
        QVERIFY(ScreenHost::dialogText().contains("refused by the test"));
        // The two inserts that passed the trigger are undone as well, so a failed creation leaves
        // no partial set.
        QCOMPARE(count("sku"), 2);
    }

    void aPictureGivenThroughTheCropPage()
    {
        ActivityBulkEdit *e = openWith({"product1", "product3", "sku31"});
        const BERow *tea = e->state()._rowByKey.value("product1");
        const QString path = e->state()._imgAddress(*tea);
        // The thumbnail draws the placeholder until the row has a picture.
        e->view()->names()->viewport()->repaint();
        QVERIFY(!e->nameCell()->images()->showsPicture("product1"));

        // One file dropped onto the name cell of a row opens the crop page for that row.
        const QString dropped = G::imgDir() + "incoming/tea.png";
        // QImage::save does not create folders, so the path has to exist first.
        QDir().mkpath(QFileInfo(dropped).absolutePath());
        QImage(60, 40, QImage::Format_RGB32).save(dropped, "PNG");
        const QRect cell = e->view()->names()->visualRect(e->view()->names()->model()->index(0, 0));
        // The row lookup and the drop handler take positions in page coordinates, while visualRect
        // gives them relative to the table's viewport.
        const QPoint onTea = e->view()->names()->viewport()->mapTo(e, cell.center());
        QCOMPARE(e->_rowAt(onTea), tea);
        e->_onDropFiles({dropped}, onTea);
        ScreenHost::settle();
        auto *crop = host.top<MyCrop>();
        QVERIFY(crop);
        // The crop page loads its picture in its own time, and finishing before that would leave
        // nothing to edit.
        QTRY_VERIFY(crop->pictureLoaded());
        crop->_finishCrop(crop->editedPng());
        ScreenHost::settle();
        QTRY_VERIFY(!host.top<MyCrop>());
        QVERIFY(QFile::exists(path));
        // A row without a picture has no entry in the map and reads as 0, so the first picture
        // makes it 1.
        QCOMPARE(e->state()._imageVersion.value("product1"), 1);
        QVERIFY(!e->state()._images.value("product1").isEmpty());
        // The first repaint asks for the new thumbnail, waitIdle lets the pending loading end, and
        // the second repaint draws the result.
        e->view()->names()->viewport()->repaint();
        e->nameCell()->images()->waitIdle();
        e->view()->names()->viewport()->repaint();
        QVERIFY(e->nameCell()->images()->showsPicture("product1"));

        // A gif alone does nothing.
        e->_onDropFiles({G::imgDir() + "incoming/x.gif"}, onTea);
        ScreenHost::settle();
        QVERIFY(!host.top<MyCrop>());
        QVERIFY(MyPopup::openDialogs().isEmpty());

        // A write that fails (a folder stands where the picture goes) shows the message and
        // keeps the row's picture and version.
        const QByteArray kept = e->state()._images.value("product1");
        // The file must go first, since a folder cannot be made under a name that a file holds.
        // The inner folder keeps the obstacle from being empty.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path + "/inside"));
        QVERIFY(!e->_applyImageTo("product1", jpegOf(30, 30, Qt::red)));
        QCOMPARE(e->state()._imageVersion.value("product1"), 1);
        QCOMPARE(e->state()._images.value("product1"), kept);
        QVERIFY(ScreenHost::dialogText().size() > 0);
        ScreenHost::closeDialogs();
        QVERIFY(QDir(path).removeRecursively());
        // Puts the picture back where the folder stood, so that the delete below has a file to
        // remove.
        QVERIFY(BEImagePicker::writeFile(path, kept, true));

        // The picture menu, by a right click on the thumbnail: delete after the question.
        QTest::mouseClick(e->view()->names()->viewport(), Qt::RightButton, {},
                          e->nameCell()->layoutAt(0).picture.center());
        ScreenHost::settle();
        QVERIFY(MyPopup::topmost());
        QWidget *deleteRow = nullptr;
        // The menu rows share one object name, so the delete row is recognized by the source text
        // of its title.
        for (QWidget *r : MyPopup::topmost()->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")); t && t->sourceText() == "حذف تصویر")
                deleteRow = r;
        QVERIFY(deleteRow);
        QTest::mouseClick(deleteRow, Qt::LeftButton, {}, deleteRow->rect().center());
        ScreenHost::settle();
        ScreenHost::pressYes();
        ScreenHost::settle();
        QVERIFY(!QFile::exists(path));
        // Deleting counts as a change too: the version moves on from 1 to 2 instead of falling
        // back to 0. The failed write in between did not count.
        QCOMPARE(e->state()._imageVersion.value("product1"), 2);
        QVERIFY(!e->state()._images.contains("product1"));
    }

    void manyDroppedFilesAskFirst()
    {
        ActivityBulkEdit *e = openWith({"product1", "product3", "sku31", "sku32"});
        // The name 1001 equals Tea's product code, while "unknown" matches no row. Tea is taken by
        // the first file, so the first free row for the second is Shirt.
        const QString a = G::imgDir() + "in/1001.jpg";
        const QString b = G::imgDir() + "in/unknown.jpg";
        QDir().mkpath(QFileInfo(a).absolutePath());
        QVERIFY(QImage(30, 30, QImage::Format_RGB32).save(a, "JPG"));
        QVERIFY(QImage(30, 30, QImage::Format_RGB32).save(b, "JPG"));
        // Over the cell area there is no target: the unknown name goes to the first free row.
        const QPoint onCells = e->view()->body()->viewport()->mapTo(e, QPoint(20, 20));
        QVERIFY(!e->_rowAt(onCells));
        e->_onDropFiles({a, b}, onCells);
        ScreenHost::settle();
        QVERIFY(ScreenHost::dialogText().contains(QStringLiteral("تصویر را روی همان ردیف رها کن")));
        ScreenHost::pressYes();
        ScreenHost::settle();
        // One crop page at a time: Tea's first, then Shirt's.
        for (const char *key : {"product1", "product3"}) {
            auto *crop = host.top<MyCrop>();
            QVERIFY2(crop, key);
            QTRY_VERIFY(crop->pictureLoaded());
            crop->_finishCrop(crop->editedPng());
            ScreenHost::settle();
            QTRY_COMPARE(e->state()._imageVersion.value(key), 1);
        }
        QTRY_VERIFY(!host.top<MyCrop>());
        QCOMPARE(e->lastNotice(), BPText::imgDone(2));
    }

    void theRowUnderThePointerWithOldValues()
    {
        ActivityBulkEdit *e = openWith({"product1", "product3", "sku31", "sku32"});
        e->view()->setShowOld(true);
        ScreenHost::settle();
        QTableView *names = e->view()->names();
        // Showing old values makes the rows taller. The point below lies 5 pixels above the bottom
        // edge of the third row, so a lookup that counted with a smaller row height would land on
        // a later row than sku31.
        QCOMPARE(names->rowHeight(2), 68);
        const QRect third = names->visualRect(names->model()->index(2, 0));
        const QPoint lowerHalf = names->viewport()->mapTo(e, QPoint(third.center().x(), third.bottom() - 5));
        QCOMPARE(e->_rowAt(lowerHalf), e->state()._rowByKey.value("sku31"));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(tst_BulkEditVariantsScreen)
#include "tst_bulk_edit_variants_screen.moc"
