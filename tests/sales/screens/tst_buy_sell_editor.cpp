#include "TestAccount.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "db/Settings.h"
#include "lineitems/ListMaker.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/SalesScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace testdb;

// The sale and purchase editor's page: its layout at the widths that change it, the person
// side, the quick product panel, and how the program reaches it.
class TestBuySellEditor : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("buy_sell_page_%1").arg(++serial); }

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    static qint64 product(const QString &name)
    {
        return DB::insert("product", {{"name", name}, {"sell_price", 1000.0}}, true);
    }
    static std::unique_ptr<ActivityAddOrEditBuySell> page(BuySellArgs args, int width)
    {
        auto p = std::make_unique<ActivityAddOrEditBuySell>(std::move(args));
        p->setScreenWidth(width);
        return p;
    }
    template <typename T>
    static T *named(QWidget *page, const QString &name)
    {
        for (T *w : page->findChildren<T *>(name))
            if (w->isVisibleTo(page))
                return w;
        return nullptr;
    }
    static bool shown(QWidget *page, const QString &name) { return named<QWidget>(page, name) != nullptr; }

private slots:
    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("personsInTopRow");
        QTest::addColumn<bool>("buttonsInBar");
        QTest::newRow("599") << 599 << false << false;
        QTest::newRow("600") << 600 << true << false;
        QTest::newRow("700") << 700 << true << false;
        QTest::newRow("701") << 701 << true << true;
    }
    void widths()
    {
        QFETCH(int, width);
        QFETCH(bool, personsInTopRow);
        QFETCH(bool, buttonsInBar);
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, width);
        QWidget *buttons = named<QWidget>(p.get(), "saveButtons");
        QVERIFY(buttons);
        QCOMPARE(p->bottomBar()->isAncestorOf(buttons), buttonsInBar);
        QWidget *buyer = named<QWidget>(p.get(), "buyerBox");
        QVERIFY(buyer);
        // In the top row the buyer box sits beside the picture, under it otherwise.
        QWidget *body = named<QWidget>(p.get(), "buySellBody");
        QCOMPARE(buyer->parentWidget() != body, personsInTopRow);
        QVERIFY(shown(p.get(), "saveAndNewBtn"));
        QVERIFY(shown(p.get(), "haveTax"));
        QVERIFY(shown(p.get(), "edtTrakingCode"));
    }

    void purchaseAndEdit()
    {
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = -1, .seller_id = 0}, 800);
        QCOMPARE(p->state().title(), QStringLiteral("خرید جدید"));
        QVERIFY(!shown(p.get(), "haveTax"));
        QVERIFY(!shown(p.get(), "edtTrakingCode"));
        QVERIFY(p->bottomTextView()->text().contains("مانده از خرید: "));
    }

    void flippingTheDiscountKindEmptiesIt()
    {
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        p->state().edtOff->setText("5000");
        named<QAbstractButton>(p.get(), "offKind")->click();
        QCOMPARE(p->state().offType, 1);
        QVERIFY(p->state().edtOff->text().isEmpty());
    }

    void typingAnAmount()
    {
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        ActivityAddOrEditBuySellState &s = p->state();
        s.listMaker->lines.append(std::make_shared<ListStruct>());
        s.listMaker->lines.first()->fee = 20000;
        s.listMaker->lines.first()->count = 1;
        s.calculateSum();
        QCoreApplication::processEvents();
        const QString key = QStringLiteral("pay_amount_%1").arg(s.quickPayDraftId);
        MyEditText *field = named<MyEditText>(p.get(), key);
        QVERIFY(field);
        QPointer<MyEditText> kept(field);
        QVERIFY(named<QWidget>(p.get(), "settle"));
        // Each keystroke writes the working row; the field is never rebuilt under the typing.
        p->show();
        QApplication::setActiveWindow(p.get());
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        field->editor()->setFocus();
        for (const char *key : {"1", "2", "3", "4", "5"}) {
            QTest::keyClicks(field->editor(), QString::fromUtf8(key));
            QCoreApplication::processEvents();
            QVERIFY(kept);
            QVERIFY(field->editor()->hasFocus());
        }
        QCOMPARE(Tables::getDoubleValue("pay_recive_draft", "amount", s.quickPayDraftId), 12345.0);
        QCOMPARE(named<MyEditText>(p.get(), key), field);
        QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->editor(), "20000");
        QCoreApplication::processEvents();
        QVERIFY(kept);
        QVERIFY(!named<QWidget>(p.get(), "settle")); // settled: no settle button
    }

    void ctrlSSaves()
    {
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        auto line = std::make_shared<ListStruct>();
        line->fee = 100;
        line->count = 1;
        line->name = "کرایه";
        p->state().listMaker->lines.append(line);
        QTest::keyClick(p.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1").arg(p->state().invoiceId())), qint64(1));
    }

    void speedPanel()
    {
        TestAccount acc(nextUser());
        const qint64 p12 = product("پیچ x12");
        const qint64 withVariants = product("پیراهن");
        const qint64 variant = DB::insert("sku", {{"product_id", withVariants}, {"name", "آبی"}}, true);
        Settings::setString("speed_panel_products", QStringLiteral("#%1##sku%2#abc").arg(p12).arg(variant), false);
        const auto items = ActivityAddOrEditBuySell::speedItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).productId, p12);
        QCOMPARE(items.at(1).skuId, variant);

        MyPreferences::setString(Login::getLoginUserName() + "showSpeedPanell", "1");
        auto narrow = page({.buyer_id = person("علی"), .seller_id = -1}, 699);
        QVERIFY(!narrow->speedPanelWidget());
        auto wide = page({.buyer_id = person("رضا"), .seller_id = -1}, 1280);
        QVERIFY(wide->speedPanelWidget());
        QCOMPARE(wide->speedPanelWidget()->minimumWidth(), 1280 / 5 - 2);

        QWidget host;
        host.resize(1280, 900);
        host.show();
        Common::setHost(&host, nullptr);
        // Three taps: one line of quantity 3. The variant button does not count the product line.
        ListMaker &lines = *wide->state().listMaker;
        for (int i = 0; i < 3; ++i)
            wide->tapSpeedItem(items.at(0));
        QCOMPARE(lines.lines.size(), 1);
        QCOMPARE(lines.lines.first()->count, 3.0);
        // A label holding "x" stays as it is in the increase message.
        QStringList said;
        QTRY_VERIFY(Common::currentSnackBar());
        for (QLabel *l : Common::currentSnackBar()->findChildren<QLabel *>())
            said << l->text();
        QVERIFY2(said.join(' ').contains("پیچ x12 به ") && said.join(' ').contains("3"), qPrintable(said.join(' ')));
        wide->tapSpeedItem(items.at(1));
        QCOMPARE(lines.lines.size(), 2);
        // A removed line is not counted.
        lines.lines.first()->is_remove = true;
        wide->tapSpeedItem(items.at(0));
        QCOMPARE(lines.lines.size(), 3);
        QCOMPARE(lines.lines.last()->count, 1.0);
        MyPreferences::setString(Login::getLoginUserName() + "showSpeedPanell", "0");
        Common::setHost(nullptr, nullptr);
    }

    void registeredByName()
    {
        TestAccount acc(nextUser());
        SalesScreens::install();
        QVERIFY(ScreenHooks::has("ActivityAddOrEditBuySell"));
        QVERIFY(ActivityAddOrEditBuySellState::removeDrafts);
    }
};

QTEST_MAIN(TestBuySellEditor)
#include "tst_buy_sell_editor.moc"
