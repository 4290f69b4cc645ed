/*
 * Drives the sale and purchase editor's page through its real widgets and checks layout, payment
 * rows, dialogs, shortcuts and stored settings. Most tests build the page directly with a given
 * width and find widgets by object name; those about leaving it open it by its registered screen
 * name on a ScreenHost. State changes are followed by drive::settle() or event processing before
 * widgets are looked at again, because a rebuild can replace them. Checks then compare the page's
 * state, the draft tables and the preferences.
 */
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/Settings.h"
#include "lists/DashboardMenu.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/SegmentedControl.h"
#include "lineitems/ListMaker.h"
#include "sales/screens/ActivityAddOrEditBuySell.h"
#include "sales/screens/SalesScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QScrollArea>
#include <QtTest>

using namespace testdb;

// The sale and purchase editor's page: its layout at the widths that change it, the person
// side, the quick product panel, and how the program reaches it.
class TestBuySellEditor : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Rises over all tests and data rows, so each account gets its own user name and none finds
    // the drafts or preferences of another.
    int serial = 0;
    QString nextUser() { return QStringLiteral("buy_sell_page_%1").arg(++serial); }

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    static qint64 product(const QString &name)
    {
        return DB::insert("product", {{"name", name}, {"sell_price", 1000.0}}, true);
    }
    // The width is handed to the page instead of resizing a window, so a layout can be tested
    // without ever showing it.
    static std::unique_ptr<ActivityAddOrEditBuySell> page(BuySellArgs args, int width)
    {
        auto p = std::make_unique<ActivityAddOrEditBuySell>(std::move(args));
        p->setScreenWidth(width);
        return p;
    }
    template <typename T>
    static T *named(QWidget *page, const QString &name)
    {
        // Visibility is asked relative to the page, so this also works while the page itself is
        // not shown. Hidden widgets of the same name are passed over, and null means that none is
        // visible.
        for (T *w : page->findChildren<T *>(name))
            if (w->isVisibleTo(page))
                return w;
        return nullptr;
    }
    static bool shown(QWidget *page, const QString &name) { return named<QWidget>(page, name) != nullptr; }
    // A tap that is never taken for the second half of a double click on the same spot.
    static void tap(QWidget *w)
    {
        // The empty point makes QTest click the middle of the widget.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(), QApplication::doubleClickInterval() + 50);
        drive::settle();
    }

private slots:
    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("personsInTopRow");
        QTest::addColumn<bool>("buttonsInBar");
        // The two limits are tested on both sides and differ in kind: the persons move to the top
        // row from 600 on, the buttons go to the bar only above 700, so 700 itself still has them
        // in the form.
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
        // Tells the two places apart by ancestry, as the buttons carry the same name in either.
        QCOMPARE(p->bottomBar()->isAncestorOf(buttons), buttonsInBar);
        QWidget *buyer = named<QWidget>(p.get(), "buyerBox");
        QVERIFY(buyer);
        // In the top row the buyer box sits beside the picture, under it otherwise.
        QWidget *body = named<QWidget>(p.get(), "buySellBody");
        QCOMPARE(buyer->parentWidget() != body, personsInTopRow);
        // These three must be there at every width; only their place may change.
        QVERIFY(shown(p.get(), "saveAndNewBtn"));
        QVERIFY(shown(p.get(), "haveTax"));
        QVERIFY(shown(p.get(), "edtTrakingCode"));
    }

    void purchaseAndEdit()
    {
        TestAccount acc(nextUser());
        // -1 as buyer makes this a purchase, and 0 as seller means that no supplier is chosen yet.
        // The tax and tracking fields belong to sales only.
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
        // 5000 entered as one kind of discount would mean something quite different as the other,
        // so the switch must clear the text along with changing offType.
        p->state().edtOff->setText("5000");
        named<QAbstractButton>(p.get(), "offKind")->click();
        QCOMPARE(p->state().offType, 1);
        QVERIFY(p->state().edtOff->text().isEmpty());
    }

    // Flipping the discount's kind lays the form out anew where the user was, not at its top:
    // the switch just used stays in sight.
    void flippingTheDiscountKindKeepsThePlace()
    {
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        // The page is kept low so that the form is taller than its view; without a scroll range
        // there would be no place to lose.
        p->resize(800, 500);
        p->show();
        drive::settle();
        auto *scroll = named<QScrollArea>(p.get(), "documentScroll");
        QVERIFY(scroll);
        // The range is only known once the layout has run, hence the repeated check instead of a
        // single one.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 100);
        auto *kind = named<QAbstractButton>(p.get(), "offKind");
        scroll->ensureWidgetVisible(kind);
        drive::settle();
        // Makes sure that the view really left the top, otherwise the same check after the flip
        // would prove little.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        kind->click();
        drive::settle();
        QCOMPARE(p->state().offType, 1);
        // The flip lays the form out anew, so both widgets are looked up again instead of using
        // the earlier pointers.
        scroll = named<QScrollArea>(p.get(), "documentScroll");
        kind = named<QAbstractButton>(p.get(), "offKind");
        QVERIFY(scroll && kind);
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
        // The switch's rectangle in the view's own coordinates; it has to lie wholly inside, and a
        // failure prints its y and the view's height.
        const QRect seen(kind->mapTo(scroll->viewport(), QPoint(0, 0)), kind->size());
        QVERIFY2(scroll->viewport()->rect().contains(seen),
                 qPrintable(QStringLiteral("%1,%2").arg(seen.y()).arg(scroll->viewport()->height())));
    }

    void typingAnAmount()
    {
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        ActivityAddOrEditBuySellState &s = p->state();
        // One line of 1 × 20000 gives the invoice something to pay, which brings up the settle
        // button checked below.
        s.listMaker->lines.append(std::make_shared<ListStruct>());
        s.listMaker->lines.first()->fee = 20000;
        s.listMaker->lines.first()->count = 1;
        s.calculateSum();
        QCoreApplication::processEvents();
        // A payment field's object name ends in the id of its draft row, so the widget and the
        // table row can be matched.
        const QString key = QStringLiteral("pay_amount_%1").arg(s.quickPayDraftId);
        MyEditText *field = named<MyEditText>(p.get(), key);
        QVERIFY(field);
        // A QPointer turns null when its object is deleted, so it shows whether the field survived
        // the typing.
        QPointer<MyEditText> kept(field);
        QVERIFY(named<QWidget>(p.get(), "settle"));
        // Each keystroke writes the working row; the field is never rebuilt under the typing.
        p->show();
        // Keyboard focus only goes to a widget in an active window, so the hasFocus checks need
        // this wait.
        QApplication::setActiveWindow(p.get());
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        field->editor()->setFocus();
        auto *line = qobject_cast<QLineEdit *>(field->editor());
        QVERIFY(line);
        // Events are processed after each key, giving the page a chance to react to every
        // intermediate amount. The same field must keep focus, with the caret at the end of
        // whatever the text has become.
        for (const char *key : {"1", "2", "3", "4", "5"}) {
            QTest::keyClicks(field->editor(), QString::fromUtf8(key));
            QCoreApplication::processEvents();
            QVERIFY(kept);
            QCOMPARE(p->payAmountField(s.quickPayDraftId), field);
            QVERIFY(field->editor()->hasFocus());
            QCOMPARE(line->cursorPosition(), int(line->text().size()));
        }
        // A rebuild of the page (a line added by the scanner) shows the same field and holder,
        // with what was typed.
        p->build();
        drive::settle();
        QCOMPARE(p->payAmountField(s.quickPayDraftId), field);
        QVERIFY(field->isVisibleTo(p.get()));
        QCOMPARE(Test::tDouble(line->text()), 12345.0);
        QCOMPARE(p->focusWidget(), field->editor());
        // The typed amount is already in the draft table, although nothing has been saved.
        QCOMPARE(Tables::getDoubleValue("pay_recive_draft", "amount", s.quickPayDraftId), 12345.0);
        QCOMPARE(Test::tDouble(line->text()), 12345.0);
        QCOMPARE(named<MyEditText>(p.get(), key), field);
        // Selecting all makes the new digits replace 12345. With 20000 paid on a total of 20000
        // nothing is left, so the settle button must go.
        QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->editor(), "20000");
        QCoreApplication::processEvents();
        QVERIFY(kept);
        QVERIFY(!named<QWidget>(p.get(), "settle")); // settled: no settle button
    }

    // A rebuild of the page gives the focus back to the payment field that was being typed in:
    // the same row's field of the same kind, kept or made anew (another cash box, or no room for
    // its picture), with its caret where it was; typing then goes on in it.
    void rebuildGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("secondRow");
        QTest::addColumn<bool>("fundField");
        QTest::addColumn<int>("rebuild"); // 0 the page built again, 1 another cash box, 2 narrow
        QTest::newRow("amount, row kept") << false << false << 0;
        QTest::newRow("second row's amount, row kept") << true << false << 0;
        QTest::newRow("amount, another cash box") << true << false << 1;
        QTest::newRow("amount, narrow page") << false << false << 2;
        QTest::newRow("cash box field") << true << true << 0;
        QTest::newRow("cash box field, narrow page") << false << true << 2;
    }
    void rebuildGivesTheFocusBack()
    {
        QFETCH(bool, secondRow);
        QFETCH(bool, fundField);
        QFETCH(int, rebuild);
        TestAccount acc(nextUser());
        // A second cash box to switch the payment row to; that switch is one of the three ways to
        // rebuild the field.
        const qint64 bank = DB::insert("fund_acc", {{"name", "بانک ملت"}, {"type", qint64(2)}}, false);
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        ActivityAddOrEditBuySellState &s = p->state();
        p->show();
        QApplication::setActiveWindow(p.get());
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        drive::settle();
        qint64 id = s.quickPayDraftId;
        // The new row is only shown after the sum is worked out again and the events have run.
        if (secondRow) {
            id = s.addPayAsDraft(0);
            s.calculateSum();
            drive::settle();
        }
        // Looks the field up on each call, because the rebuild may have put another widget in its
        // place.
        auto fieldOf = [&] { return fundField ? p->payFundField(id) : p->payAmountField(id); };
        QPointer<MyEditText> field = fieldOf();
        QVERIFY(field);
        auto *line = qobject_cast<QLineEdit *>(field->editor());
        QVERIFY(line);
        line->setFocus();
        if (!fundField) {
            QTest::keyClicks(line, "12345");
            drive::settle();
        }
        // The text must be longer than two characters, or a caret at 2 would be the same as one at
        // the end.
        QVERIFY(line->text().size() > 2);
        line->setCursorPosition(2);
        const QString text = line->text();

        if (rebuild == 0)
            p->build();
        else if (rebuild == 1)
            s.setPayFund(id, bank);
        else
            p->setScreenWidth(440);
        drive::settle();

        MyEditText *now = fieldOf();
        QVERIFY(now && now->isVisible());
        // A plain rebuild keeps the widget itself; another cash box or a narrow page makes a new
        // one, and the focus has to pass over to it.
        QCOMPARE(now == field.data(), rebuild == 0);
        QCOMPARE(QApplication::focusWidget(), now->editor());
        auto *nowLine = qobject_cast<QLineEdit *>(now->editor());
        QCOMPARE(nowLine->cursorPosition(), 2);
        // After a change of cash box the text is not compared here; the amount stored below shows
        // that the digits came through.
        if (rebuild != 1)
            QCOMPARE(nowLine->text(), text);
        if (!fundField) {
            QTest::keyClicks(nowLine, "9");
            drive::settle();
            // With the caret after "12" in 12345, typing 9 gives 129345. A caret put at the end
            // would give 123459.
            QCOMPARE(Tables::getDoubleValue("pay_recive_draft", "amount", id), 129345.0);
            QCOMPARE(QApplication::focusWidget(), now->editor());
        }
    }

    // A row added with the button takes the focus, wherever it was, and typing goes on in it.
    void addedRowTakesTheFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("first row's amount") << "amount";
        QTest::newRow("second row's amount") << "second";
        QTest::newRow("discount") << "discount";
        // The empty text stands for taking the focus away from any widget before the button is
        // pressed.
        QTest::newRow("nowhere") << "";
    }
    void addedRowTakesTheFocus()
    {
        QFETCH(QString, from);
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        ActivityAddOrEditBuySellState &s = p->state();
        p->show();
        QApplication::setActiveWindow(p.get());
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        drive::settle();
        const qint64 first = s.quickPayDraftId;
        // Two rows exist before the button is used, so the focus could wrongly land on either of
        // them.
        const qint64 second = s.addPayAsDraft(0);
        s.calculateSum();
        drive::settle();
        if (from == "amount")
            p->payAmountField(first)->editor()->setFocus();
        else if (from == "second")
            p->payAmountField(second)->editor()->setFocus();
        else if (from == "discount")
            named<MyEditText>(p.get(), "edtOff")->editor()->setFocus();
        else if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        drive::settle();
        named<QAbstractButton>(p.get(), "addPayRow")->click();
        drive::settle();
        // After the click quickPayDraftId names the row just added, which is how the test learns
        // its id.
        const qint64 added = s.quickPayDraftId;
        QVERIFY(added != first && added != second);
        MyEditText *field = p->payAmountField(added);
        QVERIFY(field && field->isVisible());
        QCOMPARE(QApplication::focusWidget(), field->editor());
        // Typed into whatever holds the focus, not into the field found above, so the digits show
        // where a user's typing would really go.
        QTest::keyClicks(QApplication::focusWidget(), "500");
        drive::settle();
        QCOMPARE(Tables::getDoubleValue("pay_recive_draft", "amount", added), 500.0);
        // The other rows stay at 0: no digit was lost to a row that had the focus before.
        QCOMPARE(Tables::getDoubleValue("pay_recive_draft", "amount", first), 0.0);
        QCOMPARE(Tables::getDoubleValue("pay_recive_draft", "amount", second), 0.0);
    }

    // A row added with the button is shown beside the others; a row closed goes with its field
    // and holders after the frame, the other rows stay as they are.
    void paymentRowsComeAndGo()
    {
        TestAccount acc(nextUser());
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        ActivityAddOrEditBuySellState &s = p->state();
        p->show();
        QApplication::setActiveWindow(p.get());
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        drive::settle();
        const qint64 first = s.quickPayDraftId;
        // Held as a QPointer to check two things later: the same widget stays while other rows
        // come and go, and it dies with the page.
        QPointer<MyEditText> firstField = p->payAmountField(first);
        QVERIFY(firstField);
        auto *add = named<QAbstractButton>(p.get(), "addPayRow");
        QVERIFY(add);
        add->click();
        drive::settle();
        const qint64 added = s.quickPayDraftId;
        QVERIFY(added != first);
        QPointer<MyEditText> addedField = p->payAmountField(added);
        QVERIFY(addedField && addedField->isVisibleTo(p.get()));
        QCOMPARE(p->payAmountField(first), firstField.data());

        // The text holder is a separate object from the field, so its lifetime is followed
        // separately.
        QPointer<TextController> holder = s.payAmountControllers.value(added);
        QVERIFY(holder);
        auto *close = named<QAbstractButton>(p.get(), QStringLiteral("pay_close_%1").arg(added));
        QVERIFY(close);
        close->click();
        // The close button sits in the row it removes, so the row's objects have to outlive the
        // click and are let go later.
        QVERIFY(addedField && holder); // the frame that showed it is not over yet
        drive::settle();
        QVERIFY(!addedField && !holder);
        QVERIFY(!p->payAmountField(added));
        QCOMPARE(p->payAmountField(first), firstField.data());
        QVERIFY(firstField->isVisibleTo(p.get()));
        // Disposal takes the rest.
        QPointer<TextController> firstHolder = s.payAmountControllers.value(first);
        // Destroying the page must free the remaining field and its holder too; the state keeps no
        // holder alive on its own.
        p.reset();
        QVERIFY(!firstField && !firstHolder);
    }

    // A cheque chip's close asks first: "لغو" keeps the cheque, "بله" removes it.
    void chequeChipAsksBeforeRemoving()
    {
        TestAccount acc(nextUser());
        ScreenHost host(QSize(1000, 700));
        const qint64 buyer = person("علی");
        auto p = page({.buyer_id = buyer, .seller_id = -1}, 800);
        ActivityAddOrEditBuySellState &s = p->state();
        // The cheque is written straight into the draft table under this invoice's id, and the
        // page picks it up when the sum is worked out again.
        const qint64 cheque = DB::insert("cheque_draft",
                                         {{"buy_sell_id", s.invoiceId()},
                                          {"amount", 5000.0},
                                          {"is_passed", "1"},
                                          {"payer_id", buyer},
                                          {"receiver_id", qint64(-1)}},
                                         false);
        s.calculateSum();
        drive::settle();
        const QString name = QStringLiteral("cheque_%1").arg(cheque);
        auto *chip = named<MyTag>(p.get(), name);
        QVERIFY(chip && chip->closeButton());
        // The amount is shown in bold, with none of the markup's tags.
        auto *amount = chip->findChild<QLabel *>(QStringLiteral("name"));
        QVERIFY(amount);
        QVERIFY2(!amount->text().contains(u'<'), qPrintable(amount->text()));
        QVERIFY(amount->text().contains(G::currency()));
        chip->closeButton()->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("توجه"));
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای حذف مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("لغو")));
        // Refusing must change neither the table, nor the state's rows, nor the chip.
        QCOMPARE(Tables::getIntValue("cheque_draft", "remove", cheque), qint64(0));
        QCOMPARE(s.chequeRows.size(), 1);
        QVERIFY(named<MyTag>(p.get(), name));

        // The chip is fetched again by name rather than through the earlier pointer, as the page
        // may have been laid out anew in between.
        named<MyTag>(p.get(), name)->closeButton()->click();
        drive::settle();
        QVERIFY(drive::answer(QStringLiteral("بله")));
        drive::settle();
        // The cheque is flagged as removed, not deleted, while its row and chip disappear from the
        // page.
        QCOMPARE(Tables::getIntValue("cheque_draft", "remove", cheque), qint64(1));
        QVERIFY(s.chequeRows.isEmpty());
        QVERIFY(!named<MyTag>(p.get(), name));
        drive::closeDialogs();
    }

    // The picture taken in the picture view becomes the invoice's picture with the save; one
    // that cannot be put in place is told, and the invoice stays saved.
    void theInvoicePictureIsSavedWithIt_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("moved into place") << false;
        QTest::newRow("a folder in the way") << true;
    }
    void theInvoicePictureIsSavedWithIt()
    {
        QFETCH(bool, blocked);
        TestAccount acc(nextUser());
        ScreenHost host(QSize(1000, 700));
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        ActivityAddOrEditBuySellState &s = p->state();
        // The line is only a name with a price and no product, and stock checking is off, so the
        // picture is the one thing that varies between the two cases.
        s.checkStock = false;
        auto line = std::make_shared<ListStruct>();
        line->fee = 100;
        line->count = 1;
        line->name = "کرایه";
        s.listMaker->lines.append(line);
        const QString taken = G::imgDir() + "crop_taken.jpg";
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("picture");
        file.close();
        // Sets by hand what the picture view holds after a picture was taken: the edited flag and
        // the path of the cropped file.
        p->imageView()->is_edited = true;
        p->imageView()->cropFilePath = taken;
        const QString target = G::imgDir() + QStringLiteral("buy_sell_%1.jpg").arg(s.invoiceId());
        // Makes the target path a folder with something in it, so a file can neither be moved
        // there nor simply replace it.
        if (blocked)
            QVERIFY(QDir().mkpath(target + "/inside"));
        s.save();
        drive::settle();
        // Holds in both cases: a picture that cannot be moved must not undo the saved invoice.
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(s.invoiceId())), qint64(1));
        QStringList said;
        // There may be no bar at all; the list then stays empty, which still satisfies the
        // successful case.
        if (QWidget *bar = Common::currentSnackBar())
            for (QLabel *l : bar->findChildren<QLabel *>())
                said << drive::labelText(l);
        if (blocked) {
            QVERIFY2(said.join(' ').contains("فاکتور ذخیره شد، اما ذخیرهٔ یکی از تصاویر انجام نشد."),
                     qPrintable(said.join(' ')));
            // When the move fails the picture taken stays where it was; when it works the source
            // is gone and its bytes are at the target.
            QVERIFY(QFile::exists(taken));
        } else {
            QVERIFY2(!said.join(' ').contains("تصاویر"), qPrintable(said.join(' ')));
            QVERIFY(!QFile::exists(taken));
            QFile saved(target);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), QByteArray("picture"));
        }
        drive::closeDialogs();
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
        // The shortcut is sent to the page itself, with no field focused and no window shown, and
        // the row must exist as soon as the key has been handled.
        QTest::keyClick(p.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1").arg(p->state().invoiceId())), qint64(1));
    }

    void speedPanel()
    {
        TestAccount acc(nextUser());
        const qint64 p12 = product("پیچ x12");
        const qint64 withVariants = product("پیراهن");
        const qint64 variant = DB::insert("sku", {{"product_id", withVariants}, {"name", "آبی"}}, true);
        // The stored list separates its entries with "#". The empty entry and "abc" here must be
        // skipped, leaving one product and one variant in their stored order.
        Settings::setString("speed_panel_products", QStringLiteral("#%1##sku%2#abc").arg(p12).arg(variant), false);
        const auto items = ActivityAddOrEditBuySell::speedItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).productId, p12);
        QCOMPARE(items.at(1).skuId, variant);

        MyPreferences::setString(Login::getLoginUserName() + "showSpeedPanell", "1");
        // The preference is on for both pages, so at 699 it is the width alone that keeps the
        // panel away.
        auto narrow = page({.buyer_id = person("علی"), .seller_id = -1}, 699);
        QVERIFY(!narrow->speedPanelWidget());
        auto wide = page({.buyer_id = person("رضا"), .seller_id = -1}, 1280);
        QVERIFY(wide->speedPanelWidget());
        // A fifth of the page's width less 2: 1280 / 5 - 2 = 254.
        QCOMPARE(wide->speedPanelWidget()->minimumWidth(), 1280 / 5 - 2);

        QWidget host;
        host.resize(1280, 900);
        host.show();
        // The host is shared by the whole program, so it is cleared at the end of the test, before
        // this local widget is destroyed.
        Common::setHost(&host, nullptr);
        // Three taps: one line of quantity 3. The variant button does not count the product line.
        ListMaker &lines = *wide->state().listMaker;
        for (int i = 0; i < 3; ++i)
            wide->tapSpeedItem(items.at(0));
        QCOMPARE(lines.lines.size(), 1);
        QCOMPARE(lines.lines.first()->count, 3.0);
        // A label holding "x" stays as it is in the increase message.
        QStringList said;
        // The bar may come up a little after the tap, so its presence is waited for before its
        // labels are read.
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
        // The tap starts a new line at 1. Raising the removed line would have given 4 and left the
        // list at two lines.
        QCOMPARE(lines.lines.last()->count, 1.0);
        MyPreferences::setString(Login::getLoginUserName() + "showSpeedPanell", "0");
        Common::setHost(nullptr, nullptr);
    }

    // The gear's dialogs: which options they offer and what a tap stores.
    void settingsOffered_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        // Both sides of the 700 limit are tried for sales and for purchases, since the title and
        // two of the options depend on the kind of invoice and one on the width.
        QTest::newRow("sale 699") << false << 699 << "تنظیمات صفحه فروش جدید";
        QTest::newRow("sale 700") << false << 700 << "تنظیمات صفحه فروش جدید";
        QTest::newRow("purchase 699") << true << 699 << "تنظیمات صفحه خرید جدید";
        QTest::newRow("purchase 700") << true << 700 << "تنظیمات صفحه خرید جدید";
    }
    void settingsOffered()
    {
        QFETCH(bool, purchase);
        QFETCH(int, width);
        QFETCH(QString, title);
        TestAccount acc(nextUser());
        ScreenHost host(QSize(1000, 700));
        auto p = page({.buyer_id = purchase ? -1 : person("علی"), .seller_id = purchase ? 0 : -1}, width);
        named<QAbstractButton>(p.get(), "settingsBtn")->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), title);
        MyPopupDialog *d = MyPopup::topmost();
        // findChild gives null for an option that is not offered, so each comparison demands
        // presence in one case and absence in the other.
        QCOMPARE(d->findChild<MyCheckBox *>("showSpeedPanel") != nullptr, width >= 700);
        QCOMPARE(d->findChild<MyCheckBox *>("updateBuyPrice") != nullptr, purchase);
        QCOMPARE(d->findChild<MyCheckBox *>("threeSales") != nullptr, !purchase);
        QVERIFY(d->findChild<MyCheckBox *>("playBeepForBarcode"));
        drive::closeDialogs();
    }

    void settingsStore()
    {
        TestAccount acc(nextUser());
        ScreenHost host(QSize(1280, 1100)); // the whole dialog on screen
        const QString user = Login::getLoginUserName();
        const qint64 regular = person("مشتری ثابت");
        MyPreferences::setString(user + "playBeepForBarcode", "1");
        MyPreferences::setString(user + "barcodeScanFailed", "1");
        // The stored default buyer is a different person from the page's own buyer, so the
        // button's text shows which of the two the dialog reads.
        MyPreferences::setString(user + "def_buyer_id", QString::number(regular));
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 800);
        QVERIFY(!p->speedPanelWidget());
        p->sellSettingsPopup();
        drive::settle();
        QVERIFY(MyPopup::topmost());
        // Looks in the topmost dialog on every call, because a change may rebuild the dialog and
        // leave an earlier pointer stale.
        auto box = [](const char *name) { return MyPopup::topmost()->findChild<MyCheckBox *>(name); };
        // Checked as stored, unchecked at the first tap although the editor's flag was off.
        for (const char *name : {"playBeepForBarcode", "barcodeScanFailed"}) {
            QVERIFY(box(name)->value());
            tap(box(name));
            // A tap on an option must not close the dialog.
            QVERIFY2(MyPopup::topmost(), name);
            QCOMPARE(MyPreferences::getString(user + name), QStringLiteral("0"));
            QVERIFY(!box(name)->value());
        }
        // The open editor follows the change too, not just the stored preference.
        QVERIFY(!p->state().playBeepForBarcode);
        tap(box("showSpeedPanel"));
        QCOMPARE(MyPreferences::getString(user + "showSpeedPanell"), QStringLiteral("1"));
        QVERIFY(p->speedPanelWidget()); // shown at once

        auto button = [](const char *name) { return MyPopup::topmost()->findChild<QAbstractButton *>(name); };
        QCOMPARE(button("defaultBuyer")->text(), QStringLiteral("مشتری ثابت"));
        button("removeDefaultBuyer")->click();
        drive::settle();
        // Removing stores "0" for nobody; the button then asks for a choice, and the remove button
        // goes because there is nothing left to remove.
        QCOMPARE(MyPreferences::getString(user + "def_buyer_id"), QStringLiteral("0"));
        QCOMPARE(button("defaultBuyer")->text(), QStringLiteral("انتخاب کنید"));
        QVERIFY(!button("removeDefaultBuyer"));

        // Nothing stored: the first sale price.
        auto *price = MyPopup::topmost()->findChild<SegmentedControl *>();
        QCOMPARE(price->chosen(), 0);
        QCOMPARE(price->button(0)->text(), QStringLiteral("قیمت فروش اول"));
        // Choosing the second segment stores the name of the price column, not the segment's
        // index.
        price->button(1)->click();
        QCOMPARE(MyPreferences::getString(user + "def_sell_price"), QStringLiteral("sell_price2"));

        // Three sales off: the dashboard's next new sale opens the single editor.
        QCOMPARE(DashboardMenu::newSellTarget().screen, QStringLiteral("ActivityThreeSaleSessions"));
        QVERIFY(box("threeSales")->value());
        tap(box("threeSales"));
        // This option lives in Settings and not in the user's preferences. Reading it with a
        // default of true shows that an explicit false was written.
        QVERIFY(!Settings::getBoolean("enable_three_sell_sessions", true));
        QCOMPARE(DashboardMenu::newSellTarget().screen, QStringLiteral("ActivityAddOrEditBuySell"));
        MyPreferences::setString(user + "showSpeedPanell", "0");
        drive::closeDialogs();
    }

    // Esc typed in a field of the pushed page asks before leaving; the stack keeps the page.
    void escapeAsksBeforeLeaving()
    {
        TestAccount acc(nextUser());
        ScreenHost host(QSize(800, 600));
        // Registers the screens by name; the open call below relies on it.
        SalesScreens::install();
        ScreenHooks::open("ActivityAddOrEditBuySell", {{"buyer_id", person("علی")}, {"seller_id", qint64(-1)}});
        drive::settle();
        auto *p = host.top<ActivityAddOrEditBuySell>();
        QVERIFY(p);
        QWidget *field = named<MyEditText>(p, "edtInfo")->editor();
        field->setFocus();
        // The key goes to the text field, not to the page, so this shows that Esc reaches the page
        // although a child has the focus.
        QTest::keyClick(field, Qt::Key_Escape);
        drive::settle();
        QCOMPARE(drive::dialogText(), QStringLiteral("آیا برای خروج مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("لغو")));
        // The very same page object must still be on top, not a new one opened in its place.
        QCOMPARE(host.top(), p);
        // A cancelled question must not use up the key: the second Esc asks again, and confirming
        // it takes the page off the stack.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(drive::answer(QStringLiteral("خروج")));
        drive::settle();
        QVERIFY(!host.top<ActivityAddOrEditBuySell>());
    }

    // The save-draft button keeps the form for the next new sale and leaves.
    void saveDraftButton()
    {
        TestAccount acc(nextUser());
        ScreenHost host(QSize(800, 600));
        SalesScreens::install();
        const qint64 buyer = person("علی");
        ScreenHooks::open("ActivityAddOrEditBuySell", {{"buyer_id", buyer}, {"seller_id", qint64(-1)}});
        drive::settle();
        auto *p = host.top<ActivityAddOrEditBuySell>();
        // Read while the page still exists, because confirming the draft takes the page away.
        const qint64 id = p->state().invoiceId();
        named<QAbstractButton>(p, "saveDraftBtn")->click();
        drive::settle();
        QCOMPARE(drive::dialogText(),
                 QStringLiteral("آیا برای ذخیره پیش‌نویس مطمئن هستید؟"));
        QVERIFY(drive::answer(QStringLiteral("ذخیره و خروج")));
        drive::settle();
        QVERIFY(!host.top<ActivityAddOrEditBuySell>());
        // The index of drafts to recover is stored as a bracketed list, here holding just this
        // invoice's id.
        QCOMPARE(MyPreferences::getString(ActivityAddOrEditBuySellState::recoverableDraftIndexKey(false)),
                 QStringLiteral("[%1]").arg(id));
        // A saved invoice's editor has none.
        auto edit =
            page({.buy_sell_id = DB::insert("buy_sell", {{"buyer_id", buyer}, {"seller_id", qint64(-1)}}, true)}, 800);
        QVERIFY(!shown(edit.get(), "saveDraftBtn"));
        drive::closeDialogs();
    }

    // The quick panel's edit button opens the product picker with its own argument names and
    // keys, and stores what it answers.
    void speedPanelEditsThroughThePicker()
    {
        TestAccount acc(nextUser());
        const qint64 p12 = product("پیچ");
        const qint64 variant = DB::insert("sku", {{"product_id", product("پیراهن")}, {"name", "آبی"}}, true);
        // Settings and picker write the same things differently. With product 7 and variant 3, the
        // settings hold "#7#sku3" while the picker is given "product7" and "sku3".
        Settings::setString("speed_panel_products", QStringLiteral("#%1#sku%2").arg(p12).arg(variant), false);
        MyPreferences::setString(Login::getLoginUserName() + "showSpeedPanell", "1");
        ScreenHooks::Args given;
        // Replaces the picker with a hook that only keeps its arguments, so the test can look at
        // them and answer in the picker's place.
        ScreenHooks::set("ActivitySelectProduct",
                         [&given](const ScreenHooks::Args &args, std::function<void()>) { given = args; });
        auto p = page({.buyer_id = person("علی"), .seller_id = -1}, 1280);
        named<QAbstractButton>(p.get(), "speedPanelEdit")->click();
        QCOMPARE(given.value("multi").toBool(), true);
        QCOMPARE(given.value("selected_ids").toStringList(),
                 (QStringList{QStringLiteral("product%1").arg(p12), QStringLiteral("sku%1").arg(variant)}));
        // The answer comes in the opposite order to the selection, which shows that the stored
        // order follows the answer.
        ScreenHooks::giveResult(
            given, QStringList{QStringLiteral("sku%1").arg(variant), QStringLiteral("product%1").arg(p12)});
        // On the way back the "product" prefix is dropped and "sku" is kept, the reverse of what
        // was done for the picker.
        QCOMPARE(Settings::getString("speed_panel_products"), QStringLiteral("#sku%1#%2").arg(variant).arg(p12));
        MyPreferences::setString(Login::getLoginUserName() + "showSpeedPanell", "0");
    }

    void registeredByName()
    {
        TestAccount acc(nextUser());
        SalesScreens::install();
        QVERIFY(ScreenHooks::has("ActivityAddOrEditBuySell"));
        QVERIFY(ScreenHooks::has("ActivityThreeSaleSessions"));
        // Installing the screens must also set this hook on the editor's state, besides
        // registering the two names.
        QVERIFY(ActivityAddOrEditBuySellState::removeDrafts);
    }
};

// The tests create real widgets, so they need the full application object that this main sets up.
QTEST_MAIN(TestBuySellEditor)
#include "tst_buy_sell_editor.moc"
