// The post-save dialog of every kind of record and the record information block, driven on a
// real account through their widgets.
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "schema/screens/SchemaScreens.h"
#include "ui/DocInformation.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"
#include "ui/TablesUi.h"

#include <QFutureInterface>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>

using namespace testdb;

namespace {

// One call of a screen hook, kept so that a test can check afterwards which screen a button asked
// for and with which arguments.
struct Opened
{
    QString screen;
    ScreenHooks::Args args;
};

// Every screen the dialogs open, recorded instead of shown.
QList<Opened> *recordOpens()
{
    // The list is static because the hooks outlive this call and append to it later. Each call
    // empties it and returns the same address, so entries of one test do not count in the next.
    static QList<Opened> opened;
    opened.clear();
    // The hooks stand in for the real screens and ignore the closing callback, left unnamed in the
    // lambda. A screen whose name is not listed here is not recorded, so a new dialog button needs
    // its screen added before a row that expects it can pass.
    for (const char *name :
         {"ActivityViewCheque", "ActivityViewCost", "ActivityViewDeposit", "ActivityViewWithdrawal",
          "ActivityViewBackFromBuySell", "ActivityViewStore", "ActivityViewPayResive", "ActivityViewFund",
          "ActivityViewAcc", "ActivityViewBuySell", "ActivityViewInOut", "ActivityViewTransfer", "ActivityViewCatalog",
          "ActivityAddOrEditPreInvoice", "ActivityInvoiceA4", "SmsPanel.sendSellSms", "SmsPanel.sendReciveSms"}) {
        const QString screen = QString::fromLatin1(name);
        // The name is captured by value because the loop's string is gone when the hook runs. The
        // list needs no capture, being static.
        ScreenHooks::set(screen, [screen](const ScreenHooks::Args &args, std::function<void()>) {
            opened.append({screen, args});
        });
    }
    return &opened;
}

// The texts come in the order findChildren walks the dialog's children, so comparing the result
// with a list checks the order of the buttons as well as their wording.
QStringList buttonTexts(MyPopupDialog *d)
{
    QStringList out;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        out << b->text();
    return out;
}

// Compares the whole text, trailing blank included, as in the quick print label of a sale. Gives
// null when no button matches, which the callers check before they click.
QPushButton *button(MyPopupDialog *d, const QString &text)
{
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Inserts one row and returns the result of DB::insert, which the tests use as the row's id. A
// TestAccount has to exist first. The map hands over its pairs in key order, not in the order
// written, and an empty map gives a row with no values chosen by the test.
qint64 put(const QString &table, const QVariantMap &values)
{
    KeyValues kv;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        kv.append(KeyValue(it.key(), it.value()));
    return DB::insert(table, kv, true);
}

// Tells which of the known parts the block holds, searching by object name at any depth. The
// result follows the order of this fixed list and not the layout, so a comparison proves which
// parts are present or absent, not where they stand. A part under another name goes unnoticed.
QStringList rowNames(DocInformation *block)
{
    QStringList out;
    for (const char *name :
         {"docMissing", "docRestore", "docId", "docYear", "docInserted", "docEdited", "docSynced", "docNotSynced"})
        if (block->findChild<QWidget *>(QString::fromLatin1(name)))
            out << QString::fromLatin1(name);
    return out;
}

} // namespace

// Each test creates its own TestAccount before touching the database, and those that open dialogs
// add a ScreenHost to show them in. The env member is built before the first test and outlives
// them all. Button presses are judged by the calls that reach the hooks of recordOpens, so no real
// record screen has to be built.
class TestRecordDialogs : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // Qt Test runs this after every test function and every data row, failed ones too, so neither
    // an open dialog nor a recording hook is carried into the next one.
    void cleanup()
    {
        drive::closeDialogs();
        ScreenHooks::reset();
    }

    // A row names a table and the values that make the kind of record, because one table can serve
    // several kinds: fund_acc is a cash box with type 1 and a bank account with type 2. The button
    // column is the full list in order, while press names the one button the row clicks.
    void postSaveDialog_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("sentence"); // empty: no dialog
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("opens");
        // True in two rows, the text message of a sale and the quick print of a pre-invoice. Every
        // other press is expected to close the dialog.
        QTest::addColumn<bool>("staysOpen");
        const QString view = QStringLiteral("مشاهده");
        const QStringList one{view};
        // Builds the row of a kind whose dialog has the view button alone, which opens the kind's
        // screen and closes the dialog.
        auto simple = [&](const char *tag, const char *table, QVariantMap values, const QString &sentence,
                          const char *screen) {
            QTest::newRow(tag) << QString::fromLatin1(table) << values << sentence << one << view
                               << QString::fromLatin1(screen) << false;
        };
        simple("cheque", "cheque", {}, QStringLiteral("چک با موفقیت ثبت شد."), "ActivityViewCheque");
        simple("cost", "cost", {}, QStringLiteral("هزینه با موفقیت ثبت شد."), "ActivityViewCost");
        simple("deposit", "deposit", {}, QStringLiteral("واریز با موفقیت ثبت شد."), "ActivityViewDeposit");
        simple("withdrawal", "withdrawal", {}, QStringLiteral("برداشت با موفقیت ثبت شد."), "ActivityViewWithdrawal");
        simple("return", "back_buy_sell", {}, QStringLiteral("برگشت از فروش با موفقیت ثبت شد."),
               "ActivityViewBackFromBuySell");
        simple("store", "store", {{"name", "انبار دوم"}}, QStringLiteral("انبار با موفقیت ثبت شد."),
               "ActivityViewStore");
        simple("catalog", "catalog", {}, QStringLiteral("کاتالوگ با موفقیت ثبت شد."), "ActivityViewCatalog");
        // The side that holds -1 decides the wording. A payer of -1 reads as a payment and a
        // receiver of -1 as a receipt; in buy_sell a buyer of -1 is a purchase and a seller of -1
        // a sale.
        simple("payment", "pay_recive", {{"payer_id", -1}, {"receiver_id", 5}},
               QStringLiteral("پرداخت با موفقیت ثبت شد."), "ActivityViewPayResive");
        simple("cash box", "fund_acc", {{"type", 1}}, QStringLiteral("صندوق با موفقیت ثبت شد."), "ActivityViewFund");
        simple("bank account", "fund_acc", {{"type", 2}}, QStringLiteral("حساب بانکی با موفقیت ثبت شد."),
               "ActivityViewAcc");
        simple("purchase", "buy_sell", {{"buyer_id", -1}, {"seller_id", 5}}, QStringLiteral("خرید با موفقیت ثبت شد."),
               "ActivityViewBuySell");
        simple("input", "in_out", {{"input", "5"}, {"output", "0"}}, QStringLiteral("ورودی با موفقیت ثبت شد."),
               "ActivityViewInOut");
        simple("output", "in_out", {{"input", "0"}, {"output", "5"}}, QStringLiteral("خروجی با موفقیت ثبت شد."),
               "ActivityViewInOut");
        // The input is 5, as in the input row above, yet the result is a transfer: a source store
        // outweighs the quantity when the kind is chosen.
        simple("transfer", "in_out", {{"from_store_id", 2}, {"input", "5"}},
               QStringLiteral("انتقال کالا با موفقیت ثبت شد."), "ActivityViewTransfer");
        // The receipt puts the text message before the view, while the sale puts the view first.
        // Both receipt rows use the same record and differ in the button pressed.
        QTest::newRow("receipt: text message")
            << "pay_recive" << QVariantMap{{"payer_id", 5}, {"receiver_id", -1}}
            << QStringLiteral("دریافت با موفقیت ثبت شد.") << QStringList{QStringLiteral("ارسال پیامک"), view}
            << QStringLiteral("ارسال پیامک") << "SmsPanel.sendReciveSms" << false;
        QTest::newRow("receipt: view") << "pay_recive" << QVariantMap{{"payer_id", 5}, {"receiver_id", -1}}
                                       << QStringLiteral("دریافت با موفقیت ثبت شد.")
                                       << QStringList{QStringLiteral("ارسال پیامک"), view} << view
                                       << "ActivityViewPayResive" << false;
        // The quick print label carries the paper size, A4 here where the test chooses none. The
        // blank after the bracket belongs to the label and must stay, since texts are compared
        // exactly.
        const QStringList sale{view, QStringLiteral("بازبینی فاکتور"), QStringLiteral("چاپ سریع (A4) "),
                               QStringLiteral("ارسال پیامک")};
        const QVariantMap saleRow{{"buyer_id", 5}, {"seller_id", -1}};
        QTest::newRow("sale: view") << "buy_sell" << saleRow << QStringLiteral("فروش با موفقیت ثبت شد.") << sale << view
                                    << "ActivityViewBuySell" << false;
        QTest::newRow("sale: review") << "buy_sell" << saleRow << QStringLiteral("فروش با موفقیت ثبت شد.") << sale
                                      << QStringLiteral("بازبینی فاکتور") << "ActivityInvoiceA4" << false;
        // Sending the text message leaves this dialog open, so its other buttons remain usable.
        // The same button on a receipt closes its dialog.
        QTest::newRow("sale: text message") << "buy_sell" << saleRow << QStringLiteral("فروش با موفقیت ثبت شد.") << sale
                                            << QStringLiteral("ارسال پیامک") << "SmsPanel.sendSellSms" << true;
        // Here the quick print label has no paper size. It is this plain text that postSaveDialog
        // compares with when it works out the expected print_at_once.
        const QStringList pre{view, QStringLiteral("چاپ پیش‌فاکتور"), QStringLiteral("چاپ سریع")};
        QTest::newRow("pre-invoice: view")
            << "pre_invoice" << QVariantMap{} << QStringLiteral("پیش‌فاکتور با موفقیت ثبت شد.")
            << pre << view << "ActivityAddOrEditPreInvoice" << false;
        QTest::newRow("pre-invoice: print")
            << "pre_invoice" << QVariantMap{} << QStringLiteral("پیش‌فاکتور با موفقیت ثبت شد.")
            << pre << QStringLiteral("چاپ پیش‌فاکتور") << "ActivityInvoiceA4" << false;
        QTest::newRow("pre-invoice: quick print")
            << "pre_invoice" << QVariantMap{} << QStringLiteral("پیش‌فاکتور با موفقیت ثبت شد.")
            << pre << QStringLiteral("چاپ سریع") << "ActivityInvoiceA4" << true;
        // A table the dialog has no sentence for. The test returns after seeing that nothing
        // opened, so the remaining columns are not read.
        QTest::newRow("unknown table") << "service" << QVariantMap{{"name", "نصب"}} << QString() << QStringList()
                                       << QString() << QString() << false;
    }
    void postSaveDialog()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        QFETCH(QString, sentence);
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(QString, opens);
        QFETCH(bool, staysOpen);
        TestAccount account(QStringLiteral("popup"));
        ScreenHost host(QSize(800, 600));
        QList<Opened> *opened = recordOpens();
        const qint64 id = put(table, values);

        // The guarded pointer turns null if the dialog is deleted on closing, which lets the
        // checks after the click run without touching freed memory.
        QPointer<MyPopupDialog> d = TablesUi::showChangePopup(table, id);
        drive::settle();
        if (sentence.isEmpty()) {
            QVERIFY(!d);
            QVERIFY(!MyPopup::topmost());
            return;
        }
        QVERIFY(d);
        QCOMPARE(drive::dialogTitle(), S::attention());
        QCOMPARE(drive::dialogText(), sentence);
        QCOMPARE(buttonTexts(d), buttons);
        QPushButton *b = button(d, press);
        QVERIFY(b);
        b->click();
        drive::settle();
        QCOMPARE(opened->size(), 1);
        QCOMPARE(opened->first().screen, opens);
        // The screen receives the id under the table's name plus "_id", so a buy_sell row arrives
        // as buy_sell_id.
        QCOMPARE(opened->first().args.value(table + QStringLiteral("_id")).toLongLong(), id);
        // Review, print and quick print all lead to this one screen; print_at_once is what tells
        // the quick print from the others. A missing argument reads as false too, so the false
        // cases do not require it to be passed.
        if (opens == QLatin1String("ActivityInvoiceA4")) {
            QCOMPARE(opened->first().args.value(QStringLiteral("print_at_once")).toBool(),
                     press == QStringLiteral("چاپ سریع"));
            QCOMPARE(opened->first().args.value(QStringLiteral("delivery_note")).toBool(), false);
        }
        // Closed means either deleted already or still alive but marked as dismissed, because the
        // two need not happen at the same moment.
        QCOMPARE(!d.isNull() && !d->isDismissed(), staysOpen);
    }

    // Esc and Enter typed while the focus was left on the page beneath (the editor that closed
    // as the dialog opened) are the dialog's: Esc closes it as its dismissal does, Enter presses
    // its default button, and the page's own Esc (its leave question) never runs.
    void postSaveDialogTakesEscAndEnter()
    {
        TestAccount account(QStringLiteral("popup_keys"));
        ScreenHost host(QSize(800, 600));
        QList<Opened> *opened = recordOpens();
        const qint64 id = put(QStringLiteral("cheque"), {});
        // Counts the Esc presses that get through to the focused editor. Together with the window
        // shortcut below it covers both ways the page could react to the key.
        struct Page : QLineEdit
        {
            using QLineEdit::QLineEdit;
            int escapes = 0;
            void keyPressEvent(QKeyEvent *e) override
            {
                if (e->key() == Qt::Key_Escape)
                    ++escapes;
                QLineEdit::keyPressEvent(e);
            }
        };
        auto *page = new Page(host.window());
        page->show();
        int leaves = 0;
        // Plays the page's leave question: a window shortcut that would fire on Esc if the dialog
        // did not take the key first.
        auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), host.window());
        QObject::connect(leave, &QShortcut::activated, [&leaves] { ++leaves; });
        // The first round presses Esc and the second Enter, on a new dialog each time. The
        // recorded list is not emptied between them, so it must hold 0 entries after Esc and 1
        // after Enter.
        for (const bool enter : {false, true}) {
            QPointer<MyPopupDialog> d = TablesUi::showChangePopup(QStringLiteral("cheque"), id);
            drive::settle();
            QVERIFY(d && !d->isDismissed());
            // Focus is put back on the page after the dialog has opened, which recreates the case
            // under test. It can arrive with a delay, hence the waiting check before the key is
            // sent.
            page->setFocus();
            QTRY_VERIFY(page->hasFocus());
            QTest::keyClick(page, enter ? Qt::Key_Return : Qt::Key_Escape);
            drive::settle();
            QVERIFY(!d || d->isDismissed());
            QVERIFY(!MyPopup::topmost());
            QCOMPARE(opened->size(), enter ? 1 : 0);
        }
        QCOMPARE(opened->first().screen, QStringLiteral("ActivityViewCheque"));
        QCOMPARE(page->escapes, 0);
        QCOMPARE(leaves, 0);
        // With no dialog open the page has its keys again.
        QTest::keyClick(page, Qt::Key_Escape);
        // Either the shortcut or the editor may take the key, but not both, so the sum is checked.
        // It also proves that the zeros above did not come from counters that cannot count.
        QCOMPARE(page->escapes + leaves, 1);
    }

    // The quick print of a sale: its paper in the label, the dialog closed at once, the buyer's
    // balance and then the seller's recomputed, and only then the print screen.
    void saleQuickPrint()
    {
        TestAccount account(QStringLiteral("quick"));
        ScreenHost host(QSize(800, 600));
        QList<Opened> *opened = recordOpens();
        // The choice is stored per account, under the user's name plus a fixed ending, and has to
        // be set before the dialog builds its label.
        MyPreferences::getPrefrences().setString(account.user + QStringLiteral("__selectedPaperSize"),
                                                 QStringLiteral("A5"));
        const qint64 id = put(QStringLiteral("buy_sell"), {{"buyer_id", 44}, {"seller_id", -1}});
        QList<qint64> recomputed;
        // Hand-driven futures: each starts as running and finishes when the test says so, which
        // makes the order of the steps visible. Copies of a QFutureInterface share one state, so
        // finishing the list's entry finishes the future the dialog code was given.
        QList<QFutureInterface<bool>> workers;
        TablesUi::setBalanceRecompute([&](qint64 person) {
            recomputed << person;
            workers.append(QFutureInterface<bool>(QFutureInterfaceBase::Started));
            return workers.last().future();
        });

        QPointer<MyPopupDialog> d = TablesUi::showChangePopup(QStringLiteral("buy_sell"), id);
        drive::settle();
        // The same label as in the A4 rows, with the chosen size in its place and the trailing
        // blank kept.
        QPushButton *quick = button(d, QStringLiteral("چاپ سریع (A5) "));
        QVERIFY(quick);
        quick->click();
        drive::settle();
        QVERIFY(!d || d->isDismissed());
        // The seller must wait for the buyer: as long as the first future runs, 44 is the sole
        // person asked for and no screen is opened.
        QCOMPARE(recomputed, QList<qint64>{44});
        QVERIFY(opened->isEmpty());
        workers[0].reportFinished();
        drive::settle();
        QCOMPARE(recomputed, (QList<qint64>{44, -1}));
        QVERIFY(opened->isEmpty());
        // Both balances have been asked for by now, but the print screen still has to wait for the
        // second one to finish.
        workers[1].reportFinished();
        drive::settle();
        QCOMPARE(opened->size(), 1);
        QCOMPARE(opened->first().screen, QStringLiteral("ActivityInvoiceA4"));
        QCOMPARE(opened->first().args.value(QStringLiteral("buy_sell_id")).toLongLong(), id);
        QCOMPARE(opened->first().args.value(QStringLiteral("print_at_once")).toBool(), true);
        // Overwrites the A5 choice so that it does not remain as this account's paper size.
        MyPreferences::getPrefrences().setString(account.user + QStringLiteral("__selectedPaperSize"), QString());
    }

    // The flag has three outcomes: 0 shows the not-synced part, 1 the synced part and -1 neither.
    // The edited part depends on a later update, and the fiscal year on the table, being expected
    // for in_out and pay_recive but not for person or product.
    void informationRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("sendToServer");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("person, never edited, not sent")
            << "person" << false << 0 << QStringList{"docId", "docInserted", "docNotSynced"};
        QTest::newRow("person, edited, sent")
            << "person" << true << 1 << QStringList{"docId", "docInserted", "docEdited", "docSynced"};
        QTest::newRow("person, awaiting the server") << "person" << false << -1 << QStringList{"docId", "docInserted"};
        QTest::newRow("movement: the fiscal year")
            << "in_out" << false << 0 << QStringList{"docId", "docYear", "docInserted", "docNotSynced"};
        QTest::newRow("payment: the fiscal year")
            << "pay_recive" << true << 1 << QStringList{"docId", "docYear", "docInserted", "docEdited", "docSynced"};
        QTest::newRow("product: no year")
            << "product" << false << 1 << QStringList{"docId", "docInserted", "docSynced"};
    }
    void informationRows()
    {
        QFETCH(QString, table);
        QFETCH(bool, edited);
        QFETCH(int, sendToServer);
        TestAccount account(QStringLiteral("info"));
        const qint64 id = put(table, {{"info", "x"}});
        if (edited) {
            // The clock moves on by 3600000 ms, one hour, so that the edit carries a later time
            // than the insert.
            DB::setClock([] { return TestAccount::clock + 3600000; });
            DB::update(table, {KeyValue(QStringLiteral("info"), "y")}, {KeyValue(table + QStringLiteral("_id"), id)},
                       true);
        }
        // Set by direct SQL and after the other writes, so that neither the insert nor the update
        // can change the flag again. The statement has no condition and marks all rows of the
        // table.
        DB::db()
            .prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET send_to_server = ?"))
            .bind(1, sendToServer)
            .exec();

        DocInformation block(table, id);
        QTEST(rowNames(&block), "rows");
        QVERIFY(block.maximumWidth() <= 400);
        // The id part is a container with its text inside, whereas the year part further down is
        // itself the text.
        const QString idText = block.findChild<QWidget *>(QStringLiteral("docId"))->findChild<MyText *>()->sourceText();
        QVERIFY2(idText.contains(QString::number(id)), qPrintable(idText));
        if (rowNames(&block).contains(QStringLiteral("docYear")))
            QVERIFY(block.findChild<MyText *>(QStringLiteral("docYear"))
                        ->sourceText()
                        .contains(QStringLiteral("دوره مالی")));
    }

    // Every record view with a table name shows the block of its row.
    void recordViewsShowTheBlock()
    {
        // The options decide: a page given an id and a table name must contain the block, and the
        // same call without options must not.
        TestAccount account(QStringLiteral("view"));
        SchemaScreens::install();
        const qint64 id = put(QStringLiteral("store"), {{"name", "انبار"}});
        MyScaffold::ViewOptions o;
        o.id = id;
        o.table_name = QStringLiteral("store");
        std::unique_ptr<QWidget> page(MyScaffold::getViewUi({}, {new QWidget}, nullptr, QStringLiteral("انبار"), o));
        auto *block = page->findChild<DocInformation *>();
        QVERIFY(block);
        QVERIFY(rowNames(block).contains(QStringLiteral("docInserted")));
        std::unique_ptr<QWidget> plain(MyScaffold::getViewUi({}, {new QWidget}, nullptr, QStringLiteral("انبار")));
        QVERIFY(!plain->findChild<DocInformation *>());
    }

    void unknownRecord()
    {
        TestAccount account(QStringLiteral("missing"));
        // Nothing was inserted with this id, so the block shows the missing notice and no other
        // part.
        DocInformation block(QStringLiteral("person"), 987654);
        QCOMPARE(rowNames(&block), QStringList{QStringLiteral("docMissing")});
        QCOMPARE(block.findChild<MyText *>(QStringLiteral("docMissing"))->sourceText(),
                 QStringLiteral("سند یافت نشد."));
        // A string that is not a table's name is answered like a missing record.
        DocInformation notATable(QStringLiteral("person; DROP TABLE person"), 1);
        QCOMPARE(rowNames(&notATable), QStringList{QStringLiteral("docMissing")});
    }

    void restore()
    {
        TestAccount account(QStringLiteral("restore"));
        ScreenHost host(QSize(800, 600));
        const qint64 id = put(QStringLiteral("person"), {{"name", "رضا"}});
        DB::softDelete(QStringLiteral("person"), {KeyValue(QStringLiteral("person_id"), id)}, true);
        // The record is marked as sent so that the 0 expected at the end can only come from the
        // restore, which has to queue the record for sending again.
        DB::db().prepare(QStringLiteral("UPDATE person SET send_to_server = 1")).exec();
        // Two hours later, so that the restore counts as an edit and the edited part appears.
        DB::setClock([] { return TestAccount::clock + 7200000; });
        auto *block = new DocInformation(QStringLiteral("person"), id);
        host.navigator()->push(block);
        drive::settle();
        QVERIFY(rowNames(block).contains(QStringLiteral("docRestore")));

        block->findChild<QPushButton *>(QStringLiteral("docRestore"))->click();
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("بازیابی سند"));
        QCOMPARE(drive::dialogText(), QStringLiteral("این سند حذف شده است. آیا مایلید از حالت حذف خارج شود؟"));
        // The question is answered through the driver, after which the success message is the
        // dialog on show.
        QVERIFY(drive::answer(S::yes()));
        QCOMPARE(drive::dialogText(), QStringLiteral("عملیات با موفقیت انجام شد."));
        const QVariantMap r = row(QStringLiteral("person"), QStringLiteral("person_id = %1").arg(id));
        QCOMPARE(r.value("remove").toLongLong(), 0);
        QCOMPARE(r.value("send_to_server").toLongLong(), 0);
        // The same block object is examined again: it has rebuilt itself, without the restore
        // button and with the edited and not-synced parts.
        QCOMPARE(rowNames(block), (QStringList{"docId", "docInserted", "docEdited", "docNotSynced"}));
    }
};

// QTEST_MAIN supplies a full QApplication, which widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestRecordDialogs)
#include "tst_record_dialogs.moc"
