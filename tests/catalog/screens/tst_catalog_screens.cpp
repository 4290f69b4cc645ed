// The catalogue editor, list, view, its sheet and the online link, driven through their widgets
// on a signed-in account; the link against the stand-in server on loopback.
#define ZX_USE_UTF8
#include "NetTestEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "catalog/screens/ActivityAddOrEditCatalog.h"
#include "catalog/screens/ActivityViewCatalog.h"
#include "catalog/screens/ActivitycatalogList.h"
#include "catalog/screens/CatalogItemRows.h"
#include "catalog/screens/CatalogScreens.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "product/screens/ActivitySelectProduct.h"
#include "product/screens/CatalogRows.h"
#include "records/Catalog.h"
#include "ui/CommonUi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/SegmentedControl.h"
#include "ui/Waiting.h"

#include <ZXing/ReadBarcode.h>

#include <QAbstractButton>
#include <QListView>
#include <QtTest>

using namespace drive;
using Role = StandInServer::Role;

namespace {

// Writes the row straight into the table, past the editor, so a test can set up states the editor
// does not offer, such as is_online = 2. The extra columns follow the id and the title.
qint64 catalogue(qint64 id, const QString &title, KeyValues extra = {})
{
    KeyValues v{{Catalog::ID, id}, {Catalog::TITLE, title}};
    v.append(extra);
    DB::insert(Catalog::TABLE, v, false, false);
    return id;
}

void product(qint64 id, const QString &name)
{
    DB::insert(QStringLiteral("product"), {{"product_id", id}, {"name", name}}, false, false);
}

// Reads the database, not a screen, so a check on it shows what was really saved.
QVariantMap stored(qint64 id) { return testdb::row(Catalog::TABLE, QStringLiteral("catalog_id = %1").arg(id)); }

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

// List rows are painted by a delegate and are no widgets of their own, so the click goes to the
// viewport at a computed point. The row must be scrolled into view, or its rectangle lies outside
// the viewport. The delete button's place comes from the same delegate that handles it.
void clickRow(QListView *view, int row, bool onDelete = false)
{
    const QRect r = view->visualRect(view->model()->index(row, 0));
    const QPoint at = onDelete ? CatalogItemDelegate::deleteRect(r).center() : r.center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    settle();
}

// Gives the captions from top to bottom, or an empty list when no sheet is open, so a comparison
// then fails without a crash.
QStringList sheetTitles()
{
    QStringList out;
    if (QWidget *sheet = MyBottomSheet::shown())
        for (QWidget *r : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                out << t->sourceText();
    return out;
}

// Returns right after the click, since the tap may close the sheet whose rows are being walked.
// False means that no sheet is open or none of its rows has the caption.
bool tapSheet(const QString &title)
{
    QWidget *sheet = MyBottomSheet::shown();
    if (!sheet)
        return false;
    for (QWidget *r : sheet->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
        auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
        if (t && t->sourceText() == title) {
            click(r);
            return true;
        }
    }
    return false;
}

// Reads the code back from its pixels, so a test can compare the content and not just the presence
// of a picture. A failed decode gives an empty string.
QString decodeQr(const QPixmap &pixmap)
{
    // Adds 20 white pixels on each side, the quiet zone a reader needs to find the code. The
    // format has one byte per pixel, to match the luminance view below.
    QImage framed(pixmap.width() + 40, pixmap.height() + 40, QImage::Format_Grayscale8);
    framed.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&framed);
        p.drawPixmap(20, 20, pixmap);
    }
    // The line length is passed on because QImage pads its lines to a multiple of four bytes, so
    // it can exceed the width.
    const ZXing::Result r = ZXing::ReadBarcode(ZXing::ImageView(framed.constBits(), framed.width(), framed.height(),
                                                                ZXing::ImageFormat::Lum, int(framed.bytesPerLine())));
    return r.isValid() ? QString::fromStdString(r.text()) : QString();
}

QStringList itemNames(const CatalogItemModel *m)
{
    QStringList out;
    for (const CatalogItems::Row &r : m->rows())
        out << r.name;
    return out;
}

} // namespace

class tst_CatalogScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Made anew for each test by init() and dropped by cleanup(), the host before the account, so
    // the screens are gone before the account they work on.
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<TestAccount> acc;
    QStringList opened; // "screen id" of every item view opened
    QList<QUrl> urls;

    // Replaces the product and variant screens with a recorder: opening one adds a line such as
    // "ActivityViewSKU 4" to the opened list, and no real page appears.
    void fakeItemViews()
    {
        for (const QString &name : {QStringLiteral("ActivityViewProduct_normal"), QStringLiteral("ActivityViewSKU")})
            ScreenHooks::set(name, [this, name](const ScreenHooks::Args &args, std::function<void()>) {
                // The last letter decides which argument holds the id: a name ending in U takes
                // sku_id, the other product_id. An absent id becomes 0.
                opened << name + u' '
                              + QString::number(args.value(name.endsWith(u'U') ? "sku_id" : "product_id").toLongLong());
            });
    }

private slots:
    // Runs before each test and before each data row of a test.
    void init()
    {
        // Static, so the number goes on rising and each round gets an account name of its own; no
        // rows are carried over from the round before.
        static int round = 0;
        acc = std::make_unique<TestAccount>(QStringLiteral("cat_screens_%1").arg(++round));
        host = std::make_unique<ScreenHost>(QSize(800, 700));
        CatalogScreens::install();
        ActivitySelectProduct::install();
        fakeItemViews();
        // One test object serves all rounds, so its lists keep their content unless they are
        // cleared here.
        opened.clear();
        urls.clear();
        // Links are noted and reported as opened, so no browser starts and a test can count them.
        Common::setUrlOpener([this](const QUrl &u) {
            urls << u;
            return true;
        });
    }
    // Runs after a failed test too. The sheet and dialogs are closed while their host window still
    // exists.
    void cleanup()
    {
        MyBottomSheet::closeShown();
        closeDialogs();
        host.reset();
        acc.reset();
        // This switch is global; left on, it would apply the rights checks of an employee to the
        // next test.
        Login::setLogAsMarketer(false);
    }

    void editorOptionsAndNewCatalogue()
    {
        // Id 0 stands for a new catalogue; any row of the table is opened by its own id.
        auto *ed = new ActivityAddOrEditCatalog(0);
        Common::openActivity(ed);
        settle();
        QVERIFY(!ed->editing());
        QVERIFY(ed->showsEmpty());
        QVERIFY(keepShot(host->window(), QStringLiteral("catalog_editor_new"), 0));

        // Only an empty title is refused.
        ed->saveButton()->click();
        settle();
        QCOMPARE(dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(dialogText(), QStringLiteral("عنوان کاتالوگ وارد نشده است."));
        closeDialogs();
        // The refusal has to come before anything is written.
        QCOMPARE(testdb::count(Catalog::TABLE), qint64(0));

        // "order unavailable" hides under "only available" and keeps its value; turning "only
        // available" off clears it.
        click(ed->orderUnavailableBox());
        // The value is checked apart from the visibility, as the hidden box still counts when the
        // catalogue is saved.
        QVERIFY(ed->orderUnavailable());
        click(ed->onlyAvailableBox());
        QVERIFY(ed->orderUnavailableBox()->isHidden());
        QVERIFY(ed->orderUnavailable());
        click(ed->onlyAvailableBox());
        QVERIFY(!ed->orderUnavailableBox()->isHidden());
        QVERIFY(!ed->orderUnavailable() && !ed->orderUnavailableBox()->value());
        // The order of the clicks matters: "order unavailable" has to be ticked while it can still
        // be seen, before "only available" hides it. Both are then expected as 1 in the saved row.
        click(ed->orderUnavailableBox());
        click(ed->onlyAvailableBox());
        click(ed->unlimitedBox());
        // The second segment is price column 1, counted from 0, and is stored as price_id "1".
        ed->priceControl()->button(1)->click();
        settle();
        QCOMPARE(ed->priceColumn(), 1);

        // Two spaces are not an empty title: they pass the check and are stored as they are,
        // without trimming.
        ed->titleText()->setText(QStringLiteral("  "));
        ed->saveButton()->click();
        settle();
        QCOMPARE(testdb::count(Catalog::TABLE), qint64(1));
        // The condition "1" is true for any row. It finds the new catalogue because the line above
        // has shown that the table holds exactly one.
        const qint64 id = testdb::row(Catalog::TABLE, QStringLiteral("1")).value("catalog_id").toLongLong();
        QVariantMap r = stored(id);
        QCOMPARE(r.value("title").toString(), QStringLiteral("  "));
        QCOMPARE(r.value("content").toString(), QString());
        QCOMPARE(r.value("price_id").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("show_only_available_goods").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("order_unavailable_goods").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("inventory_unlimit").toString(), QStringLiteral("1"));
        // The page has closed; the post-save dialog offers the view.
        QVERIFY(!qobject_cast<ActivityAddOrEditCatalog *>(host->top()));
        QCOMPARE(dialogText(), QStringLiteral("کاتالوگ با موفقیت ثبت شد."));
        // The button opens the view on the id that the save has just made, which the test knows
        // from the table alone.
        QVERIFY(answer(QStringLiteral("مشاهده")));
        auto *view = host->top<ActivityViewCatalog>();
        QVERIFY(view);
        QCOMPARE(view->catalogId(), id);
    }

    void editorEditsItemsAndKeepsTheOnlineState()
    {
        product(12, QStringLiteral("سیب"));
        product(13, QStringLiteral("انار"));
        DB::insert(QStringLiteral("sku"), {{"sku_id", qint64(4)}, {"name", QStringLiteral("بلوز آبی")}}, false, false);
        // The content is a list of kind and id, each closed by a "#". product12 stands in it twice
        // on purpose. is_online and info are set so that the test can show a save leaves them as
        // they were.
        catalogue(50, QStringLiteral("بهار"),
                  {{"content", "product12#sku4#product12#product13#"},
                   {"is_online", 1},
                   {"inventory_unlimit", "1"},
                   {"info", "i"}});
        auto *ed = new ActivityAddOrEditCatalog(50);
        Common::openActivity(ed);
        settle();
        QVERIFY(ed->editing());
        QCOMPARE(ed->titleText()->text(), QStringLiteral("بهار"));
        QVERIFY(ed->unlimited());
        // The names come from the product and sku tables in the order of the content, and a
        // repeated item keeps both its rows.
        QCOMPARE(itemNames(ed->itemModel()), (QStringList{QStringLiteral("سیب"), QStringLiteral("بلوز آبی"),
                                                          QStringLiteral("سیب"), QStringLiteral("انار")}));
        QVERIFY(keepShot(host->window(), QStringLiteral("catalog_editor_edit"), 0));
        QListView *v = ed->itemList()->view();

        // A variant row has no delete button: a click there opens the variant.
        clickRow(v, 1, true);
        // All four items are still there, so the click on the delete area had no effect on the
        // list.
        QCOMPARE(ed->items().size(), 4);
        QCOMPARE(opened, QStringList{QStringLiteral("ActivityViewSKU 4")});
        clickRow(v, 3);
        QCOMPARE(opened.last(), QStringLiteral("ActivityViewProduct_normal 13"));
        // Deleting the second "product12" row takes the first equal item.
        clickRow(v, 2, true);
        // Items are removed by value, not by position: from product12, sku4, product12, product13
        // the first product12 goes, although the third row was clicked. With equal items the
        // difference shows in the order alone.
        QCOMPARE(ed->items(), (QStringList{"sku4", "product12", "product13"}));

        ed->saveButton()->click();
        settle();
        const QVariantMap r = stored(50);
        // Saved in the same form it was read, with a "#" after the last item too.
        QCOMPARE(r.value("content").toString(), QStringLiteral("sku4#product12#product13#"));
        QCOMPARE(r.value("is_online").toLongLong(), qint64(1));
        QCOMPARE(r.value("info").toString(), QStringLiteral("i"));
        // No post-save dialog after an edit.
        QVERIFY(!MyPopup::topmost());
        // Still one row: the save has updated the catalogue and not added a second.
        QCOMPARE(testdb::count(Catalog::TABLE), qint64(1));
    }

    void pickerChecksShowWhenItCloses()
    {
        product(7, QStringLiteral("نان"));
        product(8, QStringLiteral("شیر"));
        auto *ed = new ActivityAddOrEditCatalog(0);
        Common::openActivity(ed);
        settle();
        ed->openPicker();
        settle();
        auto *picker = host->top<ActivitySelectProduct>();
        QVERIFY(picker);
        // The toggle acts on the picker's own state, without a click on a row; the key has the
        // same form as an entry of the content.
        picker->state().toggle(QStringLiteral("product8"));
        // Left without confirming: the tick stays in the editor's list.
        Common::closePage(picker);
        settle();
        // Both sides are cast to QWidget pointers, as QCOMPARE needs operands of one type.
        QCOMPARE(host->top(), static_cast<QWidget *>(ed));
        QCOMPARE(ed->items(), QStringList{"product8"});
        QVERIFY(!ed->showsEmpty());
        QCOMPARE(itemNames(ed->itemModel()), QStringList{QStringLiteral("شیر")});

        // Confirmed: the picker's selection becomes the list.
        ed->openPicker();
        settle();
        picker = host->top<ActivitySelectProduct>();
        // The second picker starts with product8 ticked from the first visit. This toggle adds
        // product7 and the next one takes product8 away, so product7 alone is left.
        picker->state().toggle(QStringLiteral("product7"));
        picker->state().toggle(QStringLiteral("product8"));
        picker->apply();
        settle();
        QCOMPARE(ed->items(), QStringList{"product7"});
        QCOMPARE(itemNames(ed->itemModel()), QStringList{QStringLiteral("نان")});
    }

    void withoutTheRightEveryScreenRefuses()
    {
        catalogue(1, QStringLiteral("a"));
        // The right is set to 0 for an account that acts as a marketer; rights are not held
        // against the owner, as the delete test below shows.
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("catalog"), 0);
        ActivityAddOrEditCatalog ed(1);
        ActivitycatalogList list;
        ActivityViewCatalog view(1);
        QVERIFY(ed.showsNoAccess() && list.showsNoAccess() && view.showsNoAccess());
        // Calls save() directly, past the button, and the stored title must stay as it was.
        ed.save();
        QCOMPARE(stored(1).value("title").toString(), QStringLiteral("a"));
    }

    void listShowsOwnRowsAndSearches()
    {
        const QString other = QStringLiteral("someone");
        // Rows 1, 2 and 4 belong to the signed-in user and row 3 to someone else. Row 4 has a
        // fixed date so that a search by date can find it.
        catalogue(1, QStringLiteral("abc"),
                  {{"insert_by_user", acc->user}, {"content", "product1#sku2#"}, {"is_online", 1}});
        catalogue(2, QStringLiteral("xAb"), {{"insert_by_user", acc->user}});
        catalogue(3, QStringLiteral("bar"), {{"insert_by_user", other}});
        catalogue(4, QStringLiteral("Cat"), {{"insert_by_user", acc->user}, {"date_time", "1405/02/03"}});
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("catalog"), 1);
        // With these rights the marketer sees just their own rows, so id 3 must not turn up in any
        // of the results below.
        Access::setValue(QStringLiteral("view_order"), 1);
        auto *list = new ActivitycatalogList;
        Common::openActivity(list);
        settle();
        const auto shownIds = [list] {
            QList<qint64> out;
            for (const auto &r : list->arrayToShow())
                out << r.id;
            return out;
        };
        // The newest id comes first. The indexes used further down rely on this order: 0 is id 4,
        // 1 is id 2 and 2 is id 1.
        QCOMPARE(shownIds(), (QList<qint64>{4, 2, 1}));
        // Id 1 has the content "product1#sku2#", which counts as two items.
        QCOMPARE(CatalogListModel::titleLine(list->arrayToShow().at(2)),
                 QStringLiteral("abc<small> (2 کالا)<//small>"));
        QVERIFY(CatalogListModel::stateLine(list->arrayToShow().at(2))
                    .startsWith(QStringLiteral("<green>کاتالوگ آنلاین فعال")));
        QVERIFY(CatalogListModel::stateLine(list->arrayToShow().at(1))
                    .startsWith(QStringLiteral("کاتالوگ آنلاین غیرفعال<small> (")));
        QVERIFY(keepShot(host->window(), QStringLiteral("catalog_list"), 0));

        list->appBar()->toggleSearch();
        list->appBar()->setText(QStringLiteral("AB"));
        // The search ignores case and looks inside the title: "AB" is found in both "abc" and
        // "xAb".
        QCOMPARE(shownIds(), (QList<qint64>{2, 1}));
        list->appBar()->setText(QStringLiteral("a"));
        // "Cat" matches now as well but comes last, not first as in the full list: the two rows
        // already shown keep their place and the new match follows them.
        QCOMPARE(shownIds(), (QList<qint64>{2, 1, 4}));
        list->appBar()->setText(QStringLiteral("1405/02"));
        // No title holds this text; the row is found by its date.
        QCOMPARE(shownIds(), (QList<qint64>{4}));
        list->appBar()->setText(QStringLiteral("zz"));
        QVERIFY(list->showsEmpty());
        // A reload shows every row while the text stays.
        list->readData();
        QCOMPARE(shownIds(), (QList<qint64>{4, 2, 1}));
        QCOMPARE(list->appBar()->text(), QStringLiteral("zz"));

        // A tap opens the view; the "more" button the sheet.
        QListView *v = list->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
        settle();
        QVERIFY(host->top<ActivityViewCatalog>());
        QCOMPARE(host->top<ActivityViewCatalog>()->catalogId(), qint64(2));
        Common::closePage(host->top());
        settle();
        // The delegate gives the place of the "more" button inside the row. A click there opens
        // the sheet and not the view.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          CatalogRowDelegate::moreRect(v->visualRect(v->model()->index(0, 0))).center());
        settle();
        QVERIFY(sheetTitles().contains(QStringLiteral("لینک آنلاین کاتالوگ")));
    }

    void sheetSwitchesOnline_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("after");
        QTest::newRow("online goes offline") << qint64(1) << QStringLiteral("غیرفعال کردن لینک آنلاین") << qint64(0);
        QTest::newRow("offline goes online") << qint64(0) << QStringLiteral("فعال کردن لینک آنلاین") << qint64(1);
        // Exactly 1 counts as online. A value of 2 is treated as offline, so the switch leads to 1
        // and not to 0.
        QTest::newRow("any other value goes online")
            << qint64(2) << QStringLiteral("فعال کردن لینک آنلاین") << qint64(1);
    }
    void sheetSwitchesOnline()
    {
        // The local variable hides the helper stored(), which is why the check below goes to
        // testdb::row() directly.
        QFETCH(qint64, stored);
        QFETCH(QString, label);
        catalogue(9, QStringLiteral("t"), {{"is_online", stored}});
        int refreshes = 0;
        // The sheet is opened without the view behind it. The first callback is for a refresh and
        // the second for a deletion; the second is left empty, as this test deletes nothing.
        ActivityViewCatalog::openBottomSheet(Catalog::getInstance(9), host->window(), [&refreshes] { ++refreshes; },
                                             {});
        settle();
        QCOMPARE(sheetTitles(), (QStringList{QStringLiteral("لینک آنلاین کاتالوگ"), label, QStringLiteral("نمایش"),
                                             QStringLiteral("ویرایش"), QStringLiteral("حذف")}));
        QVERIFY(tapSheet(label));
        // QTEST compares with the "after" column of the current data row.
        QTEST(testdb::row(Catalog::TABLE, "catalog_id = 9").value("is_online").toLongLong(), "after");
        QCOMPARE(refreshes, 1);
        // Reopened with the fresh record: the other label.
        const QString other = label.startsWith(QStringLiteral("غیر")) ? QStringLiteral("فعال کردن لینک آنلاین")
                                                                      : QStringLiteral("غیرفعال کردن لینک آنلاین");
        // The switch is the second row of the sheet. value(1) gives an empty string if the sheet
        // has not come back, so the test then fails cleanly.
        QCOMPARE(sheetTitles().value(1), other);
    }

    void sheetDeleteFollowsTheOrderRight_data()
    {
        QTest::addColumn<bool>("employee");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("right 0") << true << 0 << false;
        // The catalogue belongs to this very user, and right 1 is still not enough to delete it.
        QTest::newRow("right 1, no such order") << true << 1 << false;
        QTest::newRow("right 2") << true << 2 << true;
        // The right is 0 here too, but it does not bind an account that is not an employee.
        QTest::newRow("owner") << false << 0 << true;
    }
    void sheetDeleteFollowsTheOrderRight()
    {
        QFETCH(bool, employee);
        QFETCH(int, right);
        QFETCH(bool, allowed);
        catalogue(9, QStringLiteral("بهار"), {{"insert_by_user", acc->user}});
        Login::setLogAsMarketer(employee);
        Access::setValue(QStringLiteral("edit_order"), right);
        int deletes = 0;
        ActivityViewCatalog::openBottomSheet(Catalog::getInstance(9), host->window(), {}, [&deletes] { ++deletes; });
        settle();
        QVERIFY(tapSheet(QStringLiteral("حذف")));
        // On a refusal the sheet stays open under the message and the row keeps remove = 0.
        if (!allowed) {
            QCOMPARE(dialogText(), QStringLiteral("دسترسی به این بخش محدود می‌باشد."));
            QVERIFY(MyBottomSheet::shown());
            QCOMPARE(stored(9).value("remove").toLongLong(), qint64(0));
            return;
        }
        // The sheet is gone before the question appears; nothing is deleted until the answer.
        QVERIFY(!MyBottomSheet::shown());
        QCOMPARE(dialogTitle(), QStringLiteral("حذف کاتالوگ بهار"));
        QCOMPARE(dialogText(), QStringLiteral("آیا برای حذف کاتالوگ مطمئن هستید؟"));
        QVERIFY(answer(QStringLiteral("بله")));
        // Deleting marks the row and leaves it in the table, so it can still be read here.
        QCOMPARE(stored(9).value("remove").toLongLong(), qint64(1));
        QCOMPARE(deletes, 1);
    }

    void viewShowsTheLiveRowAndItsItems()
    {
        product(12, QStringLiteral("سیب"));
        DB::insert(QStringLiteral("sku"), {{"sku_id", qint64(4)}, {"name", QStringLiteral("بلوز آبی")}}, false, false);
        // The middle entry, "product#", has no id. It must still take a row of its own, with an
        // empty name, and not shift the entries after it.
        catalogue(60, QStringLiteral("زمستان"), {{"content", "product12#product#sku4#"}, {"price_id", "1"}});
        auto *view = new ActivityViewCatalog(60);
        Common::openActivity(view);
        settle();
        QCOMPARE(view->shownTitle(), QStringLiteral("زمستان"));
        // price_id "1" is the second sale price, as the columns are counted from 0.
        QCOMPARE(view->shownPrice(), QStringLiteral("قیمت فروش دوم"));
        QCOMPARE(itemNames(view->itemModel()),
                 (QStringList{QStringLiteral("سیب"), QString(), QStringLiteral("بلوز آبی")}));
        QVERIFY(keepShot(host->window(), QStringLiteral("catalog_view"), 0));
        auto *v = view->findChild<MyList *>()->view();
        clickRow(v, 1);
        clickRow(v, 2);
        // The entry without an id opens the variant screen with id 0, although its text says
        // product; the entry after it opens variant 4 as usual.
        QCOMPARE(opened, (QStringList{QStringLiteral("ActivityViewSKU 0"), QStringLiteral("ActivityViewSKU 4")}));

        // The edit button opens the editor; the view reads the row again when it closes.
        view->editButton()->click();
        settle();
        auto *ed = host->top<ActivityAddOrEditCatalog>();
        QVERIFY(ed);
        ed->titleText()->setText(QStringLiteral("بهار"));
        ed->setPriceColumn(0);
        ed->save();
        settle();
        // Saving has closed the editor, and the view is on top again with no dialog in between.
        QCOMPARE(host->top(), static_cast<QWidget *>(view));
        QCOMPARE(view->shownTitle(), QStringLiteral("بهار"));
        QCOMPARE(view->shownPrice(), QStringLiteral("قیمت فروش اول"));

        // Removed: an empty title, the first price and the empty view.
        Catalog::remove(60);
        // The row is removed behind the view's back, so the view has to be told to read again.
        view->refresh();
        QCOMPARE(view->shownTitle(), QString());
        QCOMPARE(view->shownPrice(), QStringLiteral("قیمت فروش اول"));
        QVERIFY(view->showsEmpty());
    }

    void linkAgainstTheStandIn()
    {
        NetTestEnv net;
        QVERIFY2(net.ok(), qPrintable(net.error()));
        installConnectionErrorPresenter();
        StandInServer::AccountState a;
        a.userName = acc->user;
        a.password = QStringLiteral("secret-pw-77");
        net.server().addAccount(a);
        // The login must match the account given to the server, and its host must point there, so
        // that the request goes to the loopback server with valid data.
        Login::setLoginUserName(acc->user);
        Login::setServer(net.server().host(Role::Account));
        Login::setLoginPassword(a.password);
        catalogue(70, QStringLiteral("t"));
        const QString action = QStringLiteral("add_catalog_online");
        // Static, because a message handler is a plain function pointer and its lambda cannot
        // capture a local. It is cleared since a static keeps its content between runs.
        static QStringList logged;
        logged.clear();
        // From here on log messages are collected, so that the end of the test can search them for
        // the password. The old handler is kept to be put back.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { logged << m; });
        // One round of the user's steps: fetch the record, open its sheet and tap the link row,
        // which must close the sheet at once. The answer arrives later, so each caller waits for
        // it.
        const auto ask = [this](qint64 id) {
            ActivityViewCatalog::openBottomSheet(Catalog::getInstance(id), host->window(), {}, {});
            settle();
            QVERIFY(tapSheet(QStringLiteral("لینک آنلاین کاتالوگ")));
            QVERIFY(!MyBottomSheet::shown());
        };

        // The link: its dialog, the code reads back as the link, "مشاهده" opens it.
        ask(70);
        // The overlay covers the time of the request and has to be gone by the time the answer's
        // dialog is up.
        QVERIFY(Waiting::_shared().isShown());
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QVERIFY(!Waiting::_shared().isShown());
        // The expected link is made of the server, the user name and the catalogue id; the title
        // plays no part in it.
        const QString link = QStringLiteral("https://%1/c/%2/70").arg(net.server().host(Role::Account), acc->user);
        QCOMPARE(dialogTitle(), QStringLiteral("لینک کاتالوگ"));
        QCOMPARE(dialogText(), QStringLiteral("لینک : \n") + link);
        auto *qr = MyPopup::topmost()->findChild<QLabel *>(QStringLiteral("linkQr"));
        QVERIFY(qr && qr->size() == QSize(120, 120));
        QCOMPARE(decodeQr(qr->pixmap()), link);
        QVERIFY(keepShot(host->window(), QStringLiteral("catalog_link"), 0));
        QVERIFY(answer(QStringLiteral("مشاهده")));
        QTRY_COMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toString(), link);
        const auto req = net.server().requests(Role::Account, action);
        // One tap sends one request, with the catalogue id and the account's password among its
        // fields.
        QCOMPARE(req.size(), 1);
        QCOMPARE(req.first().http.field(QStringLiteral("catalog_id")), QStringLiteral("70"));
        QCOMPARE(req.first().http.field(QStringLiteral("password")), a.password);

        // A catalogue the server misses: its message.
        net.server().missCatalog(71);
        // The catalogue exists in the local table, so the sheet opens as usual; the server alone
        // does not know it.
        catalogue(71, QStringLiteral("u"));
        ask(71);
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QCOMPARE(dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(dialogText(), QStringLiteral("کاتالوگ یافت نشد."));
        closeDialogs();

        // A wrong password: the JSON "error".
        Login::setLoginPassword(QStringLiteral("wrong"));
        ask(70);
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QCOMPARE(dialogText(), QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."));
        closeDialogs();
        // Put back, or the cases below would end at the password and never reach their scripted
        // replies.
        Login::setLoginPassword(a.password);

        // Plain "error" and a script address are shown as links, never opened.
        for (const QByteArray &body : {QByteArray("error"), QByteArray("javascript:alert(1)")}) {
            // Replaces the server's normal answer to this action, so the client receives a body
            // that is not a web address. It is shown and encoded word for word.
            net.server().script(Role::Account, action, 0, StandInServer::Reply::text(body));
            ask(70);
            QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
            QCOMPARE(dialogText(), QStringLiteral("لینک : \n") + QString::fromUtf8(body));
            QCOMPARE(decodeQr(MyPopup::topmost()->findChild<QLabel *>(QStringLiteral("linkQr"))->pixmap()),
                     QString::fromUtf8(body));
            QVERIFY(answer(QStringLiteral("مشاهده")));
            // A short wait, so that a link opened with some delay would still be noticed.
            QTest::qWait(20);
            // The count is still 1 from the first link of this test; neither body was passed to
            // the opener.
            QCOMPARE(urls.size(), 1);
            closeDialogs();
        }

        // Status 500: "خطا" with its code.
        net.server().script(Role::Account, action, 0, StandInServer::Reply::text("x", 500));
        ask(70);
        QTRY_VERIFY_WITH_TIMEOUT(MyPopup::topmost(), 10000);
        QCOMPARE(dialogTitle(), QStringLiteral("خطا"));
        // The status is added to the general message, which tells this case from the wrong
        // password above.
        QCOMPARE(dialogText(), QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید. .Code: 500"));
        closeDialogs();

        // A time-out closes the overlay and shows nothing.
        net.server().script(Role::Account, action, 0, StandInServer::Reply::stall(5000));
        ask(70);
        // Checked first, because the wait for the overlay to vanish would also pass if it had
        // never appeared.
        QVERIFY(Waiting::_shared().isShown());
        QTRY_VERIFY_WITH_TIMEOUT(!Waiting::_shared().isShown(), 10000);
        // Gives a late dialog the chance to appear before the check that there is none.
        settle();
        QVERIFY(!MyPopup::topmost());
        // The old handler goes back before the messages are walked, so the list cannot grow during
        // the loop and a failure is printed as usual.
        qInstallMessageHandler(previous);
        // The list covers every request of this test, the failed ones included, and no message may
        // contain the account's password.
        for (const QString &m : std::as_const(logged))
            QVERIFY2(!m.contains(a.password), qPrintable(m));
    }
};

// The screens are widgets, so this needs the full application object, unlike a test without a GUI.
QTEST_MAIN(tst_CatalogScreens)
#include "tst_catalog_screens.moc"
