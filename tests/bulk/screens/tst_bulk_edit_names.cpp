// The bulk editor's name column and headers: the rows' check boxes and the corner's select-all
// (rows hidden by the search too), the tools that then work on the selected rows only, the
// second lines, opening a row's record by a click and the product by a right click, the header
// marks, the cell menu from the keyboard, copies with their notice, the bulk bar's keypad and
// the buy-price right.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "account/Access.h"
#include "bulk/BEClipboard.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "bulk/screens/BEHeaderMarks.h"
#include "bulk/screens/BENameTexts.h"
#include "bulk/screens/BulkScreens.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "db/DB.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/ScreenClose.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridColumnChooser.h"
#include "ui/grid/GridView.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace {

qint64 namesPut(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

GridColumnChooser *namesChooser()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<GridColumnChooser *>(w); c && c->isVisible())
            return c;
    return nullptr;
}

QMenu *namesOpenMenu()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            return m;
    return nullptr;
}

bool namesHasColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

} // namespace

class tst_BulkEditNames : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1280, 900)};
    std::unique_ptr<TestAccount> m_account;
    int m_accounts = 0;
    QList<QPair<QString, qint64>> m_opened;

    // Opened as the user does: the selector confirmed with its defaults, then the columns.
    ActivityBulkEdit *open(const QStringList &keys, const QStringList &columns)
    {
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.open"), {{QStringLiteral("keys"), keys}});
        ScreenHost::settle();
        auto *e = host.top<ActivityBulkEdit>();
        if (!e)
            return nullptr;
        for (int i = 0; i < 100 && !namesChooser(); ++i)
            QTest::qWait(20);
        if (!namesChooser())
            return nullptr;
        namesChooser()->confirmButton()->click();
        ScreenHost::settle();
        QList<BEColumn> cols;
        for (const QString &k : columns)
            cols << *e->columnOf(k);
        e->applyColumns(cols);
        ScreenHost::settle();
        return e;
    }
    static int rowOf(ActivityBulkEdit *e, const QString &key) { return int(e->model()->visibleRowKeys().indexOf(key)); }
    // A click of a button at a point of the named part of a row's name cell.
    static void clickName(ActivityBulkEdit *e, const QString &key, bool onCheck, Qt::MouseButton button)
    {
        const int row = rowOf(e, key);
        QVERIFY(row >= 0);
        const BENameCell::Layout l = e->nameCell()->layoutAt(row);
        const QPoint at = onCheck ? l.check.center() : l.text.center();
        QWidget *vp = e->view()->names()->viewport();
        if (button == Qt::RightButton) {
            QTest::mouseClick(vp, Qt::RightButton, {}, at);
            QContextMenuEvent ev(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
            QApplication::sendEvent(vp, &ev);
        } else {
            QTest::mouseClick(vp, button, {}, at);
        }
        ScreenHost::settle();
    }
    QMenu *clickHeader(ActivityBulkEdit *e, const QString &key)
    {
        QHeaderView *h = e->view()->body()->horizontalHeader();
        const int section = int(e->model()->columnKeys().indexOf(key));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
        ScreenHost::settle();
        return e->findChild<QMenu *>(QStringLiteral("beColumnMenu"));
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_edit_names_%1").arg(++m_accounts));
        namesPut("product", {{"product_id", 1},
                             {"name", "چای"},
                             {"buy_price", "1000"},
                             {"sell_price", "1200"},
                             {"product_code", "P-1"}});
        namesPut("product", {{"product_id", 2}, {"name", "قند"}, {"buy_price", "30"}, {"sell_price", "40"}});
        namesPut("product", {{"product_id", 3}, {"name", "پیراهن"}, {"is_advanced_product", 1}});
        namesPut(
            "sku",
            {{"sku_id", 31}, {"product_id", 3}, {"name", "پیراهن قرمز"}, {"sell_price", "500"}, {"sku_code", "S-31"}});
        namesPut("sku", {{"sku_id", 32}, {"product_id", 3}, {"name", "پیراهن آبی"}, {"sell_price", "600"}});
        BulkScreens::install();
        m_opened.clear();
        for (const char *name : {"ActivityViewProduct_normal", "ActivityViewProduct_advanced", "ActivityViewSKU"}) {
            const QString screen = QString::fromLatin1(name);
            ScreenHooks::set(screen, [this, screen](const ScreenHooks::Args &args, std::function<void()>) {
                m_opened.append({screen, args.first().toLongLong()});
            });
        }
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w))
                m->close();
        if (auto *c = namesChooser())
            c->reject();
        ScreenHost::settle();
        host.closePages(ActivityBulkEdit::staticMetaObject);
        Login::setLogAsMarketer(false);
        m_account.reset();
    }

    // A row's box ticks it and shows the bulk bar; the corner's box takes every row but the
    // header, hidden ones too, and again none; the column tools then say and do "selected only".
    void checkBoxesAndSelectAll()
    {
        ActivityBulkEdit *e = open({"product1", "product2", "sku31", "sku32"}, {"name", "sell_price"});
        QVERIFY(e);
        _ActivityBulkEditState &st = e->state();
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product1", "product2", "product3", "sku31", "sku32"}));
        QVERIFY(e->nameCell()->layoutAt(rowOf(e, "product3")).check.isEmpty()); // the header has none
        clickName(e, "product2", true, Qt::LeftButton);
        QCOMPARE(st._selRows, QSet<QString>({"product2"}));
        QVERIFY(e->view()->bulkStrip()->isShown());
        QCOMPARE(e->findChild<QLabel *>(QStringLiteral("bulk_bar_count"))->text(),
                 QStringLiteral("1 مورد انتخاب‌شده"));
        QVERIFY(!e->selectAllBox()->value());

        // Only the ticked row gets the column's emptying; the menu says so.
        QMenu *menu = clickHeader(e, "sell_price");
        QVERIFY(menu);
        QVERIFY(ScreenHost::menuEntry(menu, QStringLiteral("فقط برای 1 مورد انتخاب‌شده")));
        ScreenHost::menuEntry(menu, QStringLiteral("خالی کردن مقدار ستون"))->trigger();
        menu->close();
        ScreenHost::settle();
        QCOMPARE(st._inputs.value("product2|sell_price").value_or(QString()), QStringLiteral("\\"));
        QVERIFY(!st._inputs.value("product1|sell_price"));

        // A second click unticks.
        clickName(e, "product2", true, Qt::LeftButton);
        QVERIFY(st._selRows.isEmpty());
        QVERIFY(!e->view()->bulkStrip()->isShown());

        // The corner: with a search on, every row that is no header.
        emit static_cast<GridPage *>(e)->searchChanged(QStringLiteral("چای"));
        ScreenHost::settle();
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product1"}));
        QTest::mouseClick(e->selectAllBox()->box(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(st._selRows, QSet<QString>({"product1", "product2", "sku31", "sku32"}));
        QVERIFY(e->selectAllBox()->value());
        QCOMPARE(e->findChild<QLabel *>(QStringLiteral("bulk_bar_count"))->text(),
                 QStringLiteral("4 مورد انتخاب‌شده"));
        QTest::mouseClick(e->selectAllBox()->box(), Qt::LeftButton);
        ScreenHost::settle();
        QVERIFY(st._selRows.isEmpty());
        // The bar's close button empties the selection and unticks the corner.
        QVERIFY(e->triggerMenuEntry(QStringLiteral("selall")));
        QVERIFY(e->selectAllBox()->value());
        e->findChild<QPushButton *>(QStringLiteral("bulk_bar_close"))->click();
        QVERIFY(!e->selectAllBox()->value());
    }

    // The second line: a product's code, a variant's attributes or else its code, "کالای اصلی"
    // on a header.
    void subTitles()
    {
        ActivityBulkEdit *e = open({"product1", "product2", "sku31", "sku32"}, {"name"});
        QVERIFY(e);
        _ActivityBulkEditState &st = e->state();
        QCOMPARE(st._subTitle(*st._rowByKey["product1"]), QStringLiteral("P-1"));
        QCOMPARE(st._subTitle(*st._rowByKey["product2"]), QString());
        QCOMPARE(st._subTitle(*st._rowByKey["sku31"]), QStringLiteral("S-31"));
        QCOMPARE(st._subTitle(*st._rowByKey["product3"]), QStringLiteral("کالای اصلی"));
    }

    // A variant's attributes on its second line, each value's name read once for the rows
    // that share it; a value renamed shows its new name once the screen's values are read
    // again, not the name kept from before.
    void subTitlesOfAttributesFollowRenames()
    {
        namesPut("sku_attribute", {{"sku_attribute_id", 20}, {"name", "رنگ"}});
        namesPut("sku_attribute", {{"sku_attribute_id", 21}, {"name", "اندازه"}});
        namesPut("sku_value", {{"sku_value_id", 40}, {"sku_attribute_id", 20}, {"name", "قرمز"}});
        namesPut("sku_value", {{"sku_value_id", 41}, {"sku_attribute_id", 21}, {"name", "L"}});
        namesPut("sku_value", {{"sku_value_id", 42}, {"sku_attribute_id", 21}, {"name", "M"}});
        DB::db().exec(QStringLiteral("UPDATE sku SET attributes = '[{\"a\":20,\"b\":40},{\"a\":21,\"b\":41}]' "
                                     "WHERE sku_id = 31"));
        DB::db().exec(QStringLiteral("UPDATE sku SET attributes = '[{\"a\":20,\"b\":40},{\"a\":21,\"b\":42}]' "
                                     "WHERE sku_id = 32"));
        ActivityBulkEdit *e = open({"sku31", "sku32"}, {"name"});
        QVERIFY(e);
        _ActivityBulkEditState &st = e->state();
        QCOMPARE(st._subTitle(*st._rowByKey["sku31"]), QStringLiteral("قرمز ، L"));
        QCOMPARE(st._subTitle(*st._rowByKey["sku32"]), QStringLiteral("قرمز ، M"));
        DB::db().exec(QStringLiteral("UPDATE sku_value SET name = 'سرخ' WHERE sku_value_id = 40"));
        QCOMPARE(st._subTitle(*st._rowByKey["sku32"]), QStringLiteral("قرمز ، M")); // kept until read again
        st._clearValueCaches();
        QCOMPARE(st._subTitle(*st._rowByKey["sku31"]), QStringLiteral("سرخ ، L"));
        QCOMPARE(st._subTitle(*st._rowByKey["sku32"]), QStringLiteral("سرخ ، M"));
        // The product's values read in one go (as after new variants): the rows read none.
        DB::db().exec(QStringLiteral("UPDATE product SET variables = '#20#21' WHERE product_id = 3"));
        DB::db().exec(QStringLiteral("UPDATE sku_value SET name = 'S' WHERE sku_value_id = 41"));
        st._clearValueCaches();
        st._readValueNamesOf(3);
        DB::db().exec(QStringLiteral("ALTER TABLE sku_value RENAME TO sku_value_gone"));
        QCOMPARE(st._subTitle(*st._rowByKey["sku31"]), QStringLiteral("سرخ ، S"));
        QCOMPARE(st._subTitle(*st._rowByKey["sku32"]), QStringLiteral("سرخ ، M"));
        DB::db().exec(QStringLiteral("ALTER TABLE sku_value_gone RENAME TO sku_value"));
    }

    // The one-line name: drawn as its cut to the width is drawn, to the pixel, whether it fits,
    // fits exactly or is cut; the same text in another font is laid out again, not drawn from
    // the glyphs kept for the first font.
    void oneLineNamesDrawAsTheirCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width"); // 0: the text's own width
        QTest::newRow("fits") << QStringLiteral("پیراهن طرح‌دار طرح 3 ، اندازه 4") << 400;
        QTest::newRow("exactly") << QStringLiteral("پیراهن طرح‌دار طرح 3 ، اندازه 4") << 0;
        QTest::newRow("cut") << QStringLiteral("پیراهن طرح‌دار طرح 3 ، اندازه 4") << 90;
        QTest::newRow("latin cut") << QStringLiteral("Shirt with stripes, size XL") << 70;
    }
    void oneLineNamesDrawAsTheirCut()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFont font = QApplication::font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        if (width == 0)
            width = QFontMetrics(font).horizontalAdvance(text);
        const QRect line(10, 4, width, 20);
        const auto draw = [&](const std::function<void(QPainter &, BENameTexts &)> &how, BENameTexts &texts) {
            QImage image(width + 20, 28, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setLayoutDirection(Qt::RightToLeft);
            p.setPen(Qt::black);
            how(p, texts);
            return image;
        };
        BENameTexts kept, fresh;
        const QImage cut = draw(
            [&](QPainter &p, BENameTexts &t) {
                t.drawRight(&p, line, font, QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
            },
            fresh);
        const QImage drawn = draw([&](QPainter &p, BENameTexts &t) { t.drawRightElided(&p, line, font, text); }, kept);
        QCOMPARE(drawn, cut);
        QFont larger = font;
        larger.setPixelSize(16);
        BENameTexts fresher;
        const QImage largerCut = draw(
            [&](QPainter &p, BENameTexts &t) {
                t.drawRight(&p, line, larger, QFontMetrics(larger).elidedText(text, Qt::ElideRight, width));
            },
            fresher);
        QCOMPARE(draw([&](QPainter &p, BENameTexts &t) { t.drawRightElided(&p, line, larger, text); }, kept),
                 largerCut);
        QVERIFY(largerCut != cut);
    }

    // A click on a name opens the row's record; a right click the product's, from a variant too.
    void namesOpenRecords()
    {
        ActivityBulkEdit *e = open({"product1", "sku31"}, {"name"});
        QVERIFY(e);
        clickName(e, "product1", false, Qt::LeftButton);
        clickName(e, "sku31", false, Qt::LeftButton);
        clickName(e, "sku31", false, Qt::RightButton);
        QCOMPARE(m_opened,
                 (QList<QPair<QString, qint64>>{
                     {"ActivityViewProduct_normal", 1}, {"ActivityViewSKU", 31}, {"ActivityViewProduct_advanced", 3}}));
        QVERIFY(e->state()._selRows.isEmpty()); // a click on the name ticks nothing
    }

    // Every header carries its tools' mark; the sort column its arrow, which follows the
    // direction and stays off the other headers.
    void headerMarks()
    {
        ActivityBulkEdit *e = open({"product1", "product2"}, {"name", "buy_price", "sell_price"});
        QVERIFY(e);
        QHeaderView *h = e->view()->body()->horizontalHeader();
        BEHeaderMarks *marks = e->headerMarks();
        const int buy = int(e->model()->columnKeys().indexOf("buy_price"));
        const int sell = int(e->model()->columnKeys().indexOf("sell_price"));
        QImage before = h->viewport()->grab().toImage();
        QVERIFY(namesHasColour(before, marks->moreRect(sell), MyColors::text_gray()));
        QVERIFY(!namesHasColour(before, marks->arrowRect(sell), MyColors::color_attention()));
        e->view()->selectWholeColumn(buy); // the sort drops it
        QMenu *menu = clickHeader(e, "sell_price");
        ScreenHost::menuEntry(menu, QStringLiteral("مرتب‌سازی صعودی"))->trigger();
        menu->close();
        ScreenHost::settle();
        QCOMPARE(e->model()->visibleRowKeys(), QStringList({"product2", "product1"}));
        QVERIFY(!e->view()->body()->selectionModel()->hasSelection());
        const QImage after = h->viewport()->grab().toImage();
        QVERIFY(namesHasColour(after, marks->arrowRect(sell), MyColors::color_attention()));
        QVERIFY(!namesHasColour(after, marks->arrowRect(buy), MyColors::color_attention()));
        // The corner carries the chevron and the select-all box.
        QVERIFY(!e->cornerMarks()->chevronRect().isEmpty());
        QVERIFY(e->selectAllBox()->isVisible());
    }

    // The Menu key and Shift+F10 open the cell menu at the current cell, with the Part's title,
    // entries and keys; a new block of one cell.
    void cellMenuFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("shift f10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void cellMenuFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        ActivityBulkEdit *e = open({"product1", "product2"}, {"name", "sell_price"});
        QVERIFY(e);
        QTableView *body = e->view()->body();
        body->setFocus();
        e->view()->setCurrentCell(1, 1);
        QTest::keyClick(body, Qt::Key(key), Qt::KeyboardModifiers(mods));
        ScreenHost::settle();
        QMenu *menu = namesOpenMenu();
        QVERIFY(menu);
        const QStringList entries = ScreenHost::menuEntries(menu);
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("قند  •  قیمت فروش")); // the title
        for (const char *text :
             {"کپی", "چسباندن از این سلول به ردیف‌های پایین‌تر",
              "انتخاب همه این ستون", "خالی کردن مقدار", "پاک‌کردن ورودی", "لغو انتخاب"})
            QVERIFY2(entries.contains(QString::fromUtf8(text)), text);
        QCOMPARE(ScreenHost::menuEntry(menu, QStringLiteral("کپی"))->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(ScreenHost::menuEntry(menu, QStringLiteral("پاک‌کردن ورودی"))->shortcut(),
                 QKeySequence(Qt::Key_Delete));
        menu->close();
        ScreenHost::settle();
        QCOMPARE(e->view()->selectedBlock(), QRect(1, 1, 1, 1));
    }

    // Ctrl+C and the column menu's copies go through the editor's copy: its values and notice.
    void copiesTellTheirSize()
    {
        ActivityBulkEdit *e = open({"product1", "product2"}, {"name", "sell_price"});
        QVERIFY(e);
        e->state()._inputs.set("product1|sell_price", "+10%");
        QTableView *body = e->view()->body();
        body->setFocus();
        e->view()->selectWholeColumn(1);
        QApplication::setActiveWindow(body->window()); // the shortcut needs its window active
        QVERIFY(QTest::qWaitForWindowActive(body->window()));
        QTest::keyClick(body, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(BETsv::parse(QApplication::clipboard()->text()), (QList<QStringList>{{"1320"}, {"40"}}));
        QCOMPARE(e->lastNotice(), BEText::copyDone(2, 1));
        QMenu *menu = clickHeader(e, "sell_price");
        ScreenHost::menuEntry(menu, QStringLiteral("کپی نام کالا + این ستون"))->trigger();
        menu->close();
        ScreenHost::settle();
        QCOMPARE(BETsv::parse(QApplication::clipboard()->text()),
                 (QList<QStringList>{{"نام کالا", "قیمت فروش"}, {"چای", "1320"}, {"قند", "40"}}));
        QCOMPARE(e->lastNotice(), BEText::copyDone(2, 1));
    }

    // The bulk bar's number input opens the keypad by F4, subtitled with the rows it applies to;
    // its answer becomes the input, which the apply then writes as typed.
    void bulkKeypad()
    {
        ActivityBulkEdit *e = open({"product1", "product2"}, {"name", "sell_price"});
        QVERIFY(e);
        QVERIFY(e->triggerMenuEntry(QStringLiteral("selall")));
        ScreenHost::settle();
        auto *price = e->findChild<QLineEdit *>(QStringLiteral("bulk_input_sell_price"));
        QVERIFY(price);
        price->setFocus();
        QTest::keyClick(price, Qt::Key_F4);
        ScreenHost::settle();
        MyPopupDialog *pad = MyPopup::topmost();
        QVERIFY(pad);
        bool subtitled = false;
        for (QLabel *l : pad->findChildren<QLabel *>())
            subtitled = subtitled || l->text() == BEText::bulkApplyOn(2);
        QVERIFY(subtitled);
        QCOMPARE(BEText::bulkApplyOn(2), QStringLiteral("اعمال روی 2 مورد"));
        ScreenHost::closeDialogs();
        // The attributes input tells why it opens nothing.
        ActivityBulkEdit *v = open({"sku31", "sku32"}, {"name", "attributes"});
        QVERIFY(v);
        QVERIFY(v->triggerMenuEntry(QStringLiteral("selall")));
        ScreenHost::settle();
        auto *attrs = v->findChild<QPushButton *>(QStringLiteral("bulk_input_attributes"));
        QVERIFY(attrs && attrs->isEnabled());
        attrs->click();
        ScreenHost::settle();
        QCOMPARE(
            v->lastNotice(),
            QStringLiteral("ویژگی‌ها باید برای هر تنوع جداگانه انتخاب شوند."));
        QVERIFY(!MyPopup::topmost());
    }

    // Without "view_buy_price" the selector offers no buy-price column (the defaults lose it
    // too) and the sell columns lose the price from the buy price; with the right both are back.
    void buyPriceRight_data()
    {
        QTest::addColumn<int>("right");
        QTest::newRow("none") << 0;
        QTest::newRow("all") << 2;
    }
    void buyPriceRight()
    {
        QFETCH(int, right);
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("edit_product", 2);
        Access::setValue("view_buy_price", right);
        ScreenHooks::open(QStringLiteral("ActivityBulkEdit.open"),
                          {{QStringLiteral("keys"), QStringList({"product1", "product2"})}});
        ScreenHost::settle();
        ActivityBulkEdit *e = host.top<ActivityBulkEdit>();
        QVERIFY(e);
        QTRY_VERIFY(namesChooser());
        bool offered = false;
        for (const GridColumn &c : namesChooser()->choice().catalogue())
            offered = offered || c.key == QLatin1String("buy_price") || c.key == QLatin1String("buy_price_sub");
        QCOMPARE(offered, right > 0);
        namesChooser()->confirmButton()->click();
        ScreenHost::settle();
        QStringList chosen;
        for (const BEColumn &c : e->state()._cols)
            chosen << c.key;
        QCOMPARE(chosen.contains("buy_price"), right > 0);
        QVERIFY(chosen.contains("sell_price"));
        QMenu *menu = clickHeader(e, "sell_price");
        QVERIFY(menu);
        QCOMPARE(ScreenHost::menuEntries(menu).contains(QStringLiteral("محاسبه از قیمت خرید")), right > 0);
        menu->close();
    }

    // With the right for the employee's own products, the buy price of another's product is a
    // locked cell: no value shown or copied, nothing written by the tools.
    void buyPricesOfOwnProductsOnly()
    {
        Login::setLogAsMarketer(true);
        Access::setValue("admin", 0);
        Access::setValue("edit_product", 2);
        Access::setValue("view_buy_price", 1);
        DB::db().exec(QStringLiteral("UPDATE product SET insert_by_user = '%1' WHERE product_id = 1")
                          .arg(Login::getLoginUserName()));
        ActivityBulkEdit *e = open({"product1", "product2"}, {"name", "buy_price", "sell_price"});
        QVERIFY(e);
        _ActivityBulkEditState &st = e->state();
        const BEColumn buy = *e->columnOf("buy_price");
        QVERIFY(!_ActivityBulkEditState::_lockReason(*st._rowByKey["product1"], buy));
        QVERIFY(_ActivityBulkEditState::_lockReason(*st._rowByKey["product2"], buy));
        const int col = int(e->model()->columnKeys().indexOf("buy_price"));
        QVERIFY(!e->model()->cellState(rowOf(e, "product2"), col).lockReason.isEmpty());
        QCOMPARE(BEClipboard::_exportValue(st, *st._rowByKey["product2"], buy), QString());
        QCOMPARE(BEClipboard::_exportValue(st, *st._rowByKey["product1"], buy), QStringLiteral("1000"));
        // Price from the buy price: only the own product's sell price.
        e->syncVisible();
        QVERIFY(st._applyPriceFromBuy(*e->columnOf("sell_price"), QStringLiteral("10")));
        QCOMPARE(st._inputs.value("product1|sell_price").value_or(QString()), QStringLiteral("1100"));
        QVERIFY(!st._inputs.value("product2|sell_price"));
    }
};

QTEST_MAIN(tst_BulkEditNames)
#include "tst_bulk_edit_names.moc"
