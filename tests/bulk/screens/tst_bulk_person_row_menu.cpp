// The person grid's name cell, row menu, selection bar, row pictures and column menu, driven on
// screen; loaded persons' thumbnails ask the stand-in server on the loopback.
#include "NetTestEnv.h"
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "bulk/BEImagePicker.h"
#include "bulk/BPDraft.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BENameCell.h"
#include "bulk/screens/BulkScreens.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyCrop.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridView.h"
#include "ui/grid/GridColumnMenu.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {

// The name column comes from BPColumns::name() rather than from the lookup by key. The result of
// byKey() is dereferenced unchecked, so the key has to be that of an existing column.
BPColumn col(const QString &key) { return key == QLatin1String("name") ? BPColumns::name() : *BPColumns::byKey(key); }

// Appends the id, the name and a fixed update time behind the caller's extra values and returns
// what DB::insert() returns. A person has to be inserted before openEdit() asks for its id.
qint64 addPerson(qint64 id, const QString &name, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("person_id"), id) << KeyValue(QStringLiteral("name"), name)
          << KeyValue(QStringLiteral("update_time_milli"), QStringLiteral("1700000500000"));
    return DB::insert(QStringLiteral("person"), extra, false, false);
}

// Paints a pattern computed from the coordinates, so equal sizes give equal pixels: at x = 10, y =
// 60 red is 70, green 300 % 256 = 44 and blue 600 % 256 = 88. The image is encoded through a
// buffer that writes straight into the returned array, so the buffer must be open before save().
QByteArray jpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 90);
    return out;
}

// Takes the first argument of every recorded emission, oldest first. The spy keeps collecting, so
// a later call returns the earlier notices too.
QStringList noticesOf(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.value(0).toString();
    return out;
}

} // namespace

class tst_BulkPersonRowMenu : public QObject
{
    Q_OBJECT
    std::unique_ptr<NetTestEnv> net;
    // Lives from initTestCase() to cleanupTestCase(), and its window is opened and closed anew
    // around each test. It is declared after net, so even without the explicit resets it would be
    // destroyed before net.
    std::unique_ptr<ScreenHost> host;
    // Replaced for every test: init() creates it and cleanup() drops it.
    std::unique_ptr<TestAccount> m_account;
    // Dereferences net, so it is valid only once initTestCase() has created the environment.
    StandInServer &server() { return net->server(); }

    // Opens the page by its hook name, as the program does, and lets the events settle before
    // asking the host for the top page. The tests check the pointer for null where a missing page
    // would otherwise crash them.
    ActivityBulkPerson *openAdd()
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.add"));
        ScreenHost::settle();
        return host->top<ActivityBulkPerson>();
    }
    // The ids travel as a QVariantList because hook arguments are variants. The rows come up in
    // the order of the ids, so callers can address persons by row index.
    ActivityBulkPerson *openEdit(const QList<qint64> &ids)
    {
        QVariantList list;
        for (qint64 id : ids)
            list << id;
        ScreenHooks::open(QStringLiteral("ActivityBulkPerson.edit"), {{QStringLiteral("ids"), list}});
        ScreenHost::settle();
        return host->top<ActivityBulkPerson>();
    }
    // Row 0 is person 601 with a phone, row 1 is person 602 without one. Both must be in the
    // database before the page loads them.
    ActivityBulkPerson *editedPage()
    {
        addPerson(601, QStringLiteral("علی"), {KeyValue(QStringLiteral("phone"), QStringLiteral("09121111111"))});
        addPerson(602, QStringLiteral("مینا"));
        return openEdit({601, 602});
    }
    // The shop code in this path has to match the one init() sets, or a scripted reply would never
    // be asked for. For id 701 the path ends in 1001/person_701.jpg.
    static QString imagePath(qint64 id) { return "/app/zolvani/img/1001/person_" + QString::number(id) + ".jpg"; }
    // Popup menus are top-level widgets, so they are found through the application and not among
    // the page's children. Menus that are already hidden are left alone.
    static void closeMenus()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
                m->close();
        ScreenHost::settle();
    }

private slots:
    // The server environment comes first. If it fails, QVERIFY2 returns before the host is made,
    // and Qt Test then runs none of the tests.
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        host = std::make_unique<ScreenHost>(QSize(1000, 700));
    }
    // Runs before every data row as well as every plain test. The account is set up first and the
    // login values are written after it; the window opens only when shop code and server are in
    // place.
    void init()
    {
        m_account = std::make_unique<TestAccount>(ScreenHost::freshUser("bulk_person_row_menu"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setServer(server().host(Role::Account));
        BPDraft::remove(); // the shop code is the same in every test: no draft carries over
        QVERIFY(host->open(1000, 700));
        BulkScreens::install();
    }
    // Qt Test calls this after a failed check too, so a menu or dialog left open by an aborted
    // test is closed here. Popups go before the window, and the account goes last because the page
    // may still use it until then.
    void cleanup()
    {
        closeMenus();
        ScreenHost::closeDialogs();
        host->close();
        m_account.reset();
    }
    void cleanupTestCase()
    {
        host.reset();
        net.reset();
    }

    // The lists are complete and in order. Copying, adding and deleting rows belong to add mode,
    // opening the person's page to edit mode, and the entry that removes a picture appears only
    // when the row has been given one.
    void rowMenus_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("edit mode") << true << false
                                   << QStringList{"باز کردن صفحه شخص", "تصویر شخص", "خالی کردن این ردیف"};
        QTest::newRow("edit mode, a picture given")
            << true << true
            << QStringList{"باز کردن صفحه شخص", "تصویر شخص", "حذف تصویر این ردیف", "خالی کردن این ردیف"};
        QTest::newRow("add mode") << false << false
                                  << QStringList{"تصویر شخص", "کپی این ردیف", "افزودن ردیف زیر این ردیف",
                                                 "خالی کردن این ردیف", "حذف این ردیف"};
    }
    // Opens the same menu in two ways, by the more button and by a right click on the thumbnail,
    // and expects identical entries from both.
    void rowMenus()
    {
        QFETCH(bool, edit);
        QFETCH(bool, picture);
        QFETCH(QStringList, entries);
        ActivityBulkPerson *page = edit ? editedPage() : openAdd();
        QVERIFY(page);
        BPRow &row = *page->state()->row(0);
        // A new row has no name, so one is typed to give the menu heading something to show. In
        // edit mode the heading takes the stored name.
        if (!edit)
            page->state()->_set(row, col("name"), QStringLiteral("رضا"));
        // The picture has to be in place before the menu opens, since the expected entries depend
        // on it.
        if (picture)
            page->state()->_applyImageTo(row, jpeg(20, 20));
        // The more button of the name cell opens it.
        QTableView *names = page->gridView()->names();
        // The rectangles are used as positions in the viewport of the names table. They are
        // checked for being non-empty first, because the centre of an empty one would send the
        // click to the wrong spot.
        const BENameCell::Layout l = page->nameCell()->layoutAt(0);
        QVERIFY(!l.more.isEmpty() && !l.check.isEmpty() && !l.picture.isEmpty());
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, l.more.center());
        QMenu *menu = page->lastMenu();
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(ScreenHost::menuEntries(menu), entries);
        // The first two actions are headings, the row number counted from 1 and the person's name.
        // menuEntries() leaves them out, which is why they are compared separately.
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("عملیات ردیف  1"));
        QCOMPARE(menu->actions().value(1)->text(), edit ? QStringLiteral("علی") : QStringLiteral("رضا"));
        menu->close();
        // A right click on the thumbnail opens it too; one on the name empties the name.
        QTest::mouseClick(names->viewport(), Qt::RightButton, {}, l.picture.center());
        // The right click must have built a new menu; the pointer to the closed one is only
        // compared here.
        QVERIFY(page->lastMenu() && page->lastMenu() != menu);
        QCOMPARE(ScreenHost::menuEntries(page->lastMenu()), entries);
        closeMenus();
    }

    // Builds the menu through _rowMenu() and triggers its entries directly, so this covers what
    // the entries do and not how the menu is opened.
    void rowActionsFromTheMenu()
    {
        ActivityBulkPerson *page = openAdd();
        _ActivityBulkPersonState *s = page->state();
        s->_set(*s->row(0), col("name"), QStringLiteral("رضا"));
        s->_set(*s->row(0), col("phone"), QStringLiteral("0912"));
        QMenu *menu = page->_rowMenu(*s->row(0));
        ScreenHost::menuEntry(menu, QStringLiteral("کپی این ردیف"))->trigger();
        ScreenHost::settle();
        // Add mode starts with five rows, and the copy makes six. State and grid model are
        // compared separately because the model has to follow each change of the state.
        QCOMPARE(s->rowCount(), 6);
        QCOMPARE(page->gridModel()->rowCount(), 6);
        QCOMPARE(s->_typed(*s->row(1), col("name")), QStringLiteral("رضا"));
        // The copy lands right below its source and takes the name, but the phone stays empty.
        QCOMPARE(s->_typed(*s->row(1), col("phone")), QString());
        closeMenus();
        menu = page->_rowMenu(*s->row(1));
        ScreenHost::menuEntry(menu, QStringLiteral("حذف این ردیف"))->trigger();
        ScreenHost::settle();
        // Deleting asks first; the row goes only after the yes below.
        QCOMPARE(ScreenHost::dialogText().contains(QStringLiteral("این ردیف حذف شود؟")), true);
        ScreenHost::pressYes();
        ScreenHost::settle();
        QCOMPARE(s->rowCount(), 5);
        QCOMPARE(page->gridModel()->rowCount(), 5);
    }

    void selectionBar_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("edit mode") << true;
        QTest::newRow("add mode") << false;
    }
    // Walks through one life of the bar: it appears with the selection, applies its values,
    // reports when it is empty, and goes away on delete or close. The steps build on each other,
    // so the two rows ticked at the start stay selected until then.
    void selectionBar()
    {
        QFETCH(bool, edit);
        ActivityBulkPerson *page = edit ? editedPage() : openAdd();
        _ActivityBulkPersonState *s = page->state();
        GridBulkStrip *strip = page->gridView()->bulkStrip();
        QVERIFY(!strip->isShown());
        // Ticking two rows' boxes in their name cells.
        QTableView *names = page->gridView()->names();
        for (int r : {0, 1})
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, page->nameCell()->layoutAt(r).check.center());
        QCOMPARE(s->_selected.size(), 2);
        QVERIFY(strip->isShown());
        // The strip counts as shown at once, but its height may reach the full value a little
        // later, so it is polled.
        QTRY_COMPARE(strip->height(), GridBulkStrip::kHeight);
        QCOMPARE(strip->findChild<QLabel *>(QStringLiteral("bulk_bar_count"))->text(), QStringLiteral("2 ردیف"));
        // The delete button must exist in add mode and be absent in edit mode.
        QCOMPARE(strip->findChild<QPushButton *>(QStringLiteral("bulk_bar_delete")) != nullptr, !edit);
        // Edit mode has no add-row button at all; in add mode it exists but is hidden while the
        // bar is up.
        QVERIFY(!page->addRowButton() || page->addRowButton()->isHidden());
        // One input per shown column; a typed phone goes into every selected row.
        QCOMPARE(strip->inputs().size(), page->gridModel()->columnKeys().size());
        auto *phone = strip->findChild<QLineEdit *>(QStringLiteral("bulk_input_phone"));
        QVERIFY(phone);
        QTest::keyClicks(phone, QStringLiteral("0935"));
        // The group is written straight into the bar's own row instead of going through the
        // chooser. With the phone that makes two columns for two rows, the 4 cells of the notice.
        s->_set(s->_bulkRow, col("person_group"), QStringLiteral("#11#"));
        // Created right before the click, so the list holds exactly the notice of this apply.
        QSignalSpy notices(s, &_ActivityBulkPersonState::notice);
        QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("bulk_bar_apply")), Qt::LeftButton);
        QCOMPARE(noticesOf(notices), QStringList{QStringLiteral("برای 4 سلول اعمال شد")});
        for (int r : {0, 1}) {
            QCOMPARE(s->_typed(*s->row(r), col("phone")), QStringLiteral("0935"));
            QCOMPARE(s->_typed(*s->row(r), col("person_group")), QStringLiteral("#11#"));
        }
        // Applying empties the bar's inputs, which is what makes the second click below find
        // nothing to apply. The field is looked up again by name instead of reusing the earlier
        // pointer.
        QVERIFY(strip->findChild<QLineEdit *>(QStringLiteral("bulk_input_phone"))->text().isEmpty());
        // An empty bar tells so.
        QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("bulk_bar_apply")), Qt::LeftButton);
        QCOMPARE(noticesOf(notices).last(), QStringLiteral("چیزی برای اعمال وجود ندارد"));
        if (!edit) {
            const int rows = s->rowCount();
            QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("bulk_bar_delete")), Qt::LeftButton);
            ScreenHost::settle();
            QVERIFY(
                ScreenHost::dialogText().contains(QStringLiteral("2 ردیف انتخاب‌شده حذف شود؟")));
            ScreenHost::pressYes();
            ScreenHost::settle();
            QCOMPARE(s->rowCount(), rows - 2);
        } else {
            QTest::mouseClick(strip->findChild<QPushButton *>(QStringLiteral("bulk_bar_close")), Qt::LeftButton);
        }
        // Deleting the selected rows and closing the bar both have to end with an empty selection.
        QVERIFY(s->_selected.isEmpty());
        QTRY_VERIFY(!strip->isShown());
        // The corner's box selects every row, hidden ones too, and then none.
        s->setSearch(QStringLiteral("هیچ‌کس"));
        MyCheckBox *all = page->selectAllBox();
        QVERIFY(all && all->isVisible());
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(s->_selected.size(), qsizetype(s->rowCount()));
        QVERIFY(all->value());
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(s->_selected.isEmpty());
        QVERIFY(!all->value());
        // Select-all of the menu is the same toggle; a row added later unticks the corner.
        s->_toggleSelectAll();
        QVERIFY(all->value());
        if (!edit) {
            s->_addRows(1);
            // The new row comes in unselected, so the box can no longer stand for all rows.
            QVERIFY(!all->value());
        }
    }

    // The scope line follows the selection alone: a search that hides rows still leaves it at all
    // rows. Add mode has one entry more, the one that pastes into the column.
    void columnMenus_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("entries");
        QTest::newRow("edit, none selected") << true << 0 << false << "روی همه ردیف‌ها" << 3;
        QTest::newRow("edit, two selected") << true << 2 << false << "روی 2 ردیف انتخاب‌شده" << 3;
        QTest::newRow("add, none selected") << false << 0 << false << "روی همه ردیف‌ها" << 4;
        QTest::newRow("add, none selected, a search") << false << 0 << true << "روی همه ردیف‌ها" << 4;
        QTest::newRow("add, two selected") << false << 2 << false << "روی 2 ردیف انتخاب‌شده" << 4;
    }
    // Opens the menu by a real click on the header of the phone column, checks its place, headings
    // and entries, and dismisses it without choosing anything.
    void columnMenus()
    {
        QFETCH(bool, edit);
        QFETCH(int, selected);
        QFETCH(bool, search);
        QFETCH(QString, scope);
        QFETCH(int, entries);
        ActivityBulkPerson *page = edit ? editedPage() : openAdd();
        _ActivityBulkPersonState *s = page->state();
        for (int r = 0; r < selected; ++r)
            s->_setSelected(*s->row(r), true);
        if (search)
            s->setSearch(QStringLiteral("هیچ‌کس"));
        QHeaderView *header = page->gridView()->body()->horizontalHeader();
        // The position of the key in the model's column list serves as the header section, so the
        // phone column has to be among the shown ones.
        const int section = int(page->gridModel()->columnKeys().indexOf(QStringLiteral("phone")));
        // Clicks 10 pixels inside the section at half the header's height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
        QMenu *menu = page->lastMenu();
        QVERIFY(menu && menu->isVisible());
        // QRect::right() is left + width - 1, so 1 is added to get the real edge: a menu at 100
        // with width 200 has right() 299 and ends at 300.
        QCOMPARE(menu->geometry().right() + 1, GridColumnMenu::anchorUnder(header, section).x()); // under the cell
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("تلفن"));
        QVERIFY(menu->actions().value(0)->font().bold());
        QCOMPARE(menu->actions().value(1)->text(), scope);
        QCOMPARE(ScreenHost::menuEntries(menu).size(), entries);
        QCOMPARE(ScreenHost::menuEntry(menu, QStringLiteral("چسباندن در این ستون")) != nullptr, !edit);
        // Esc closes it, and nothing ran.
        const QString before = s->_snapshot().section(QLatin1Char(','), 2);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(s->_snapshot().section(QLatin1Char(','), 2), before);
    }

    // The person has a stored picture while another one is being cropped. Closing the crop page
    // must answer with no bytes, not with the stored picture, and leave no work file behind.
    void aCancelledCropReturnsNoStoredPicture()
    {
        ActivityBulkPerson *page = editedPage();
        BPRow &ali = *page->state()->row(0);
        QVERIFY(BEImagePicker::writeFile(page->state()->_imgAddress(ali), jpeg(30, 30)));
        bool answered = false;
        // Starts with a value, so that an empty result can only come from the callback.
        std::optional<QByteArray> got{QByteArray("unset")};
        BEImagePicker::crop(page, page->state()->_imgWorkAddress(ali), jpeg(40, 40),
                            [&](const std::optional<QByteArray> &bytes) {
                                answered = true;
                                got = bytes;
                            });
        ScreenHost::settle();
        auto *crop = host->top<MyCrop>();
        QVERIFY(crop);
        Common::closePage(crop);
        QTRY_VERIFY(answered);
        QVERIFY(!got);
        QVERIFY(!QFile::exists(page->state()->_imgWorkAddress(ali)));
    }

    void onlyLoadedPersonsAskTheServer()
    {
        addPerson(701, QStringLiteral("سارا"));
        // The reply is scripted before the page opens, because the first paint of the row may
        // already send the request.
        server().script(Role::Account, imagePath(701), 0, Reply::text(jpeg(40, 30)));
        ActivityBulkPerson *page = openEdit({701});
        // repaint() paints at once instead of queueing, and painting the name cell is what asks
        // for the thumbnail.
        page->gridView()->names()->viewport()->repaint();
        QTRY_COMPARE(server().requests(Role::Account, imagePath(701)).size(), 1);
        QTRY_VERIFY(QFile::exists(G::imgDir() + "person_701.jpg"));
        // The file is there now, so another paint can pick it up. After waitIdle() one more paint
        // shows the result, and the request count below must still be 1.
        page->gridView()->names()->viewport()->repaint();
        page->nameCell()->images()->waitIdle();
        page->gridView()->names()->viewport()->repaint();
        QTRY_VERIFY(page->nameCell()->images()->showsPicture(page->state()->row(0)->key));
        QCOMPARE(server().requests(Role::Account, imagePath(701)).size(), 1);
        // The window is closed and opened again, so the add page starts without the edit page
        // beneath it.
        host->close();
        QVERIFY(host->open(1000, 700));

        // New rows never ask, whatever their id names.
        ActivityBulkPerson *add = openAdd();
        QVERIFY(add);
        QList<qint64> ids;
        for (int r = 0; r < add->state()->rowCount(); ++r)
            ids << add->state()->row(r)->id;
        add->gridView()->names()->viewport()->repaint();
        // That a request does not come cannot be polled for, so the test gives it a fixed 200 ms
        // to show up before counting.
        QTest::qWait(200);
        for (qint64 id : ids)
            QCOMPARE(server().requests(Role::Account, imagePath(id)).size(), 0);
    }
};

// Supplies main() with the application object. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_BulkPersonRowMenu)
#include "tst_bulk_person_row_menu.moc"
