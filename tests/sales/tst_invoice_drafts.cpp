/*
 * Runs the invoice editor without a window and checks what a draft leaves behind: a JSON text and
 * a list of ids in the preferences, and payment and cheque rows in the working tables. A scripted
 * Answers object replies to the prompts, and open() takes a form through its start, so an offer of
 * an older draft has been made and answered when open() returns. Claimed and open invoice ids are
 * shared by all forms, so a form has to be destroyed before its draft can be offered to another.
 * Each test works under an account name of its own.
 */
#include "TestAccount.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "db/DbWorker.h"
#include "lineitems/ListMaker.h"
#include "records/Buy_Sell.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "schema/DBHelper.h"

#include <QtTest>

using namespace testdb;

namespace {

using Form = ActivityAddOrEditBuySellState;

// Answers the editor headless: the two-way questions by `choice`, the others by `yes`.
class Answers : public BuySellPrompts
{
public:
    // None runs neither callback, like a question left unanswered; with it a draft can be offered
    // and stay untouched.
    enum Choice { None, Yes, No };
    QStringList messages, questions, snacks;
    bool yes = false;
    Choice choice = None;
    void message(const QString &text) override { messages << text; }
    void ask(const QString &, const QString &text, const QString &, const QString &,
             std::function<void()> onYes) override
    {
        // Recorded before the callback runs, so a further question asked from inside it lands
        // after this one.
        questions << text;
        if (yes)
            onYes();
    }
    void choose(const QString &, const QString &text, const QString &, const QString &, std::function<void()> onYes,
                std::function<void()> onNo) override
    {
        questions << text;
        if (choice == Yes)
            onYes();
        else if (choice == No)
            onNo();
    }
    void snack(const QString &text) override { snacks << text; }
};

// Compared word for word with what the editor asks, so a change of its wording has to be made here
// too.
const QString offer =
    QStringLiteral("کاربر گرامی، مایلید پیش‌نویس قبلی بارگذاری شود؟");

// The first working row of the invoice, column by column (the working tables have no `id`).
QVariantMap draftRow(const QString &table, qint64 invoiceId)
{
    // The table name is joined into the text because a placeholder can stand only for a value.
    // With several rows for one invoice there is no telling which comes back, so callers check
    // that the count is 1 first.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT * FROM %1 WHERE buy_sell_id = ? LIMIT 1").arg(table));
    st.bind(1, invoiceId);
    QVariantMap out;
    // No row gives an empty map, on which isNull() checks would pass; this is the other reason to
    // count the rows beforehand.
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            out.insert(st.columnName(i), st.value(i));
    return out;
}

qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }

// A new sale as the page opens it: the form, then what follows the first frame.
std::unique_ptr<Form> open(Answers &a, qint64 buyer, bool purchase = false)
{
    // `buyer` is the other party on either side: 7 gives buyer 7 and seller -1 for a sale, buyer
    // -1 and seller 7 for a purchase. A sale opened with 0 keeps buyer 0. The form is handed the
    // address of `a`, so the Answers object must outlive it.
    BuySellArgs args{.buyer_id = purchase ? -1 : buyer, .seller_id = purchase ? buyer : -1};
    auto f = std::make_unique<Form>(args, &a);
    // There is no page to leave here, so whatever was to follow the closing runs at once, inside
    // the call.
    f->popPage = [](std::function<void()> after) {
        if (after)
            after();
    };
    f->initState();
    f->afterFirstFrame();
    return f;
}

std::shared_ptr<ListStruct> addLine(Form &f, double fee, double count)
{
    // Puts the line straight into the form's list, with a name but no product. The returned
    // pointer shares the line with the list.
    auto line = std::make_shared<ListStruct>();
    line->name = QStringLiteral("کرایه");
    line->fee = fee;
    line->count = count;
    // Taken before the append, so the first line gets 1 and the second 2.
    line->invoice_row_id = f.listMaker->lines.size() + 1;
    ListMaker::loadControllers(*line);
    f.listMaker->lines.append(line);
    return line;
}

qint64 addCheque(Form &f, double amount)
{
    // Writes the row directly under the form's current invoice id and parties; for a sale the
    // receiver is -1. It has to be added before the draft is saved if the draft is to carry a copy
    // of it. The result is compared later with cheque_draft_id.
    return DB::insert("cheque_draft",
                      {{"buy_sell_id", f.invoiceId()},
                       {"payer_id", f.widget.buyer_id},
                       {"receiver_id", f.widget.seller_id},
                       {"amount", amount},
                       {"cheque_number", "88"},
                       {"is_passed", qint64(0)},
                       {"due_date", "1405/10/01"}},
                      false);
}

// Closes the form with the save-draft button, as "ذخیره و خروج" does.
void saveDraftByButton(Answers &a, Form &f)
{
    // Consent is given for this one call and withdrawn after it, so that later ask() questions are
    // recorded but not accepted. A failed QVERIFY here leaves just this helper; the calling test
    // runs on. The form object stays alive until the caller resets it.
    a.yes = true;
    f.saveDraft();
    a.yes = false;
    QVERIFY(f.closed);
}

QString entry(qint64 id, bool purchase = false)
{
    // For login name u and id 12 this reads "buy_sell_form_draft_v2_u_12_sell", the key the editor
    // itself must use. An empty result means that no draft is stored.
    return MyPreferences::getString(QStringLiteral("buy_sell_form_draft_v2_") + Login::getLoginUserName() + '_'
                                    + QString::number(id) + (purchase ? "_buy" : "_sell"));
}
// The raw JSON text, such as "[9,5]", with the newest draft first.
QString index(bool purchase = false) { return MyPreferences::getString(Form::recoverableDraftIndexKey(purchase)); }

} // namespace

// The form draft of a new invoice: written, offered, taken up, discarded and cleared.
class TestInvoiceDrafts : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Lives in the test object, so it also counts up between the data rows of one test and each
    // row gets a new name.
    int serial = 0;
    QString nextUser() { return QStringLiteral("invoice_drafts_%1").arg(++serial); }

private slots:
    void init()
    {
        // These are static and outlast a test, so they are set anew before each test and data row;
        // autoSave() shortens the interval. Ten seconds is long enough that the other tests see
        // just the draft writes they cause themselves.
        Form::removeDrafts = [](qint64 id, bool image) { DBHelper::removeDrafts(id, image); };
        Form::autoSaveIntervalMs = 10000;
    }
    void cleanup()
    {
        // Runs after a failed test as well, so ids left in the static sets cannot hide drafts from
        // the next one.
        Form::_claimedRecoverableDraftIds.clear();
        Form::_openEditInvoiceIds.clear();
    }

    void twoDraftsTheNewerOfferedFirst()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto first = open(a, buyer);
        addLine(*first, 1000, 1);
        saveDraftByButton(a, *first);
        auto second = open(a, buyer);
        addLine(*second, 2000, 1);
        saveDraftByButton(a, *second);
        const qint64 id1 = first->invoiceId(), id2 = second->invoiceId();
        QCOMPARE(index(), QStringLiteral("[%1,%2]").arg(id2).arg(id1));
        // Both forms must be gone before the next opening, because an editor that still exists
        // keeps its draft from being offered.
        first.reset();
        second.reset();

        a.choice = Answers::No;
        a.questions.clear();
        auto third = open(a, buyer);
        QCOMPARE(a.questions, QStringList{offer});
        QCOMPARE(a.messages, QStringList{"پیش‌نویس حذف شد."});
        // Refusing deletes the offered draft alone: with ids 8 and then 9 saved, "[9,8]" becomes
        // "[8]" and the text of 8 remains.
        QVERIFY(entry(id2).isEmpty());
        QVERIFY(!entry(id1).isEmpty());
        QCOMPARE(index(), QStringLiteral("[%1]").arg(id1));
        // The refusal does not lead on to the older draft; the form keeps an invoice id of its
        // own.
        QCOMPARE(third->invoiceId() != id1, true);
        third.reset();

        // The other one is offered next; a purchase editor is offered neither.
        a.choice = Answers::None;
        auto purchase = open(a, person("تامین"), true);
        QVERIFY(!purchase->_hasSavedDraft());
        auto fourth = open(a, buyer);
        // Asks which draft would be taken up without taking it.
        QCOMPARE(fourth->_savedDraftId(), std::optional<qint64>(id1));
    }

    void aClaimedDraftIsOfferedToNoOtherEditor()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto writer = open(a, buyer);
        addLine(*writer, 1000, 2);
        saveDraftByButton(a, *writer);
        const qint64 id = writer->invoiceId();
        writer.reset();

        a.choice = Answers::Yes;
        auto slot0 = open(a, buyer);
        QCOMPARE(a.snacks, QStringList{"پیش‌نویس بارگذاری شد."});
        // Taking up replaces the id the new form started with, and the claim on that id is what
        // keeps slot1 from being asked.
        QCOMPARE(slot0->invoiceId(), id);
        QCOMPARE(slot0->claimedDraftId, id);
        a.questions.clear();
        auto slot1 = open(a, buyer);
        QVERIFY(a.questions.isEmpty());
        QVERIFY(slot1->invoiceId() != id);
        // Gone without clearing (the draft stays recoverable): offered again.
        slot0.reset();
        // Left unanswered, so the draft is still there to be named by _savedDraftId().
        a.choice = Answers::None;
        auto slot2 = open(a, buyer);
        QCOMPARE(slot2->_savedDraftId(), std::optional<qint64>(id));
    }

    // Taking up a draft continues its invoice: its own payment and cheque rows when they are
    // still there, else rows made anew from the draft for the draft's parties.
    void takingUpSwapsTheInvoice_data()
    {
        QTest::addColumn<bool>("rowsGone");
        QTest::newRow("rows kept") << false;
        QTest::newRow("rows gone") << true;
    }
    void takingUpSwapsTheInvoice()
    {
        QFETCH(bool, rowsGone);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto writer = open(a, buyer);
        addLine(*writer, 1000, 3);
        writer->setPayAmount(writer->quickPayDraftId, "1200");
        // Both amounts are entered before the draft is saved, and the row ids are noted while the
        // form exists, to tell kept rows from remade ones below.
        const qint64 chequeRow = addCheque(*writer, 800);
        const qint64 payRow = writer->quickPayDraftId;
        saveDraftByButton(a, *writer);
        const qint64 id = writer->invoiceId();
        writer.reset();
        // Removes the payment and cheque rows but not the stored draft text, which is then the one
        // source left to rebuild them from.
        if (rowsGone)
            DBHelper::removeDrafts(id, false);

        a.choice = Answers::Yes;
        // Opened with buyer 0, so the buyer found afterwards can have come only from the draft.
        auto f = open(a, 0);
        QCOMPARE(f->invoiceId(), id);
        QCOMPARE(f->widget.buyer_id, buyer);
        // The payment brought in by the draft does not count as this form's quick payment row,
        // which is why settling below adds a second row and leaves the 1200 alone.
        QCOMPARE(f->quickPayDraftId, qint64(0));
        // The editor's own empty payment row went with its id.
        QCOMPARE(count("pay_recive_draft", QStringLiteral("buy_sell_id <> %1").arg(id)), qint64(0));
        QCOMPARE(count("pay_recive_draft", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(1));
        QCOMPARE(count("cheque_draft", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(1));
        const QVariantMap pay = draftRow("pay_recive_draft", id);
        const QVariantMap cheque = draftRow("cheque_draft", id);
        QCOMPARE(pay.value("amount").toDouble(), 1200.0);
        QCOMPARE(cheque.value("amount").toDouble(), 800.0);
        QCOMPARE(cheque.value("cheque_number").toString(), QStringLiteral("88"));
        QCOMPARE(pay.value("payer_id").toLongLong(), buyer);
        QCOMPARE(cheque.value("receiver_id").toLongLong(), qint64(-1));
        if (rowsGone) {
            // Rows made anew get a new id and point to no stored payment or cheque.
            QVERIFY(pay.value("pay_recive_draft_id").toLongLong() != payRow);
            QVERIFY(pay.value("pay_recive_id").isNull());
            QVERIFY(cheque.value("cheque_id").isNull());
        } else {
            QCOMPARE(pay.value("pay_recive_draft_id").toLongLong(), payRow);
            QCOMPARE(cheque.value("cheque_draft_id").toLongLong(), chequeRow);
        }
        // 3 x 1000 = 3000, less 1200 paid and 800 by cheque, leaves 1000 for tasviye() to put in
        // its own row; then nothing remains.
        QCOMPARE(f->total, 3000.0);
        // Settling makes a payment row of its own for the rest.
        f->tasviye();
        QCOMPARE(count("pay_recive_draft", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(2));
        QVERIFY(f->quickPayDraftId > 0);
        QCOMPARE(f->remaining(), 0.0);
    }

    // Stored drafts of every shape, taken up by a new sale.
    void takingUp_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("headerTaken");
        QTest::addColumn<QString>("number");
        // The first line carries an old row id, removal and edit marks and escaped quotes, to show
        // what is dropped and what survives; the 7 stands where an object belongs.
        const QString lines =
            "[{\"count\":2.0,\"fee\":1500.0,\"inout_id\":55,\"is_remove\":true,\"is_edited\":true,\"name\":\"کرایه \\\"ویژه\\\"\",\"productionFormula\":\"[]\"}, 7]";
        // The %1 and %2 here stay open until takingUp() fills in the invoice id and buyer. The %1
        // in `fields` is filled by arg() before the two are joined, so the number cannot end up in
        // the id's place.
        const QString head =
            "{\"version\":1,\"buySellId\":%1,\"isBuy\":false,\"buyerId\":%2,\"sellerId\":-1,\"haveTax\":1,\"offType\":1,";
        const QString fields =
            "\"fields\":{\"off\":\"12.5\",\"date\":\"1405/09/01 10:00\",\"info\":\"i\",\"invoiceInfo\":\"ii\",\"trackingCode\":\"t\",\"invoiceNumber\":\"%1\"}";
        // The spaces around 77 must be trimmed off. In the next two rows 0 and an empty text are
        // no usable number, and the form shows 1 instead.
        QTest::newRow("whole") << head + fields.arg(" 77 ") + ",\"products\":" + lines + "}" << true << true << "77";
        QTest::newRow("number 0") << head + fields.arg("0") + ",\"products\":" + lines + "}" << true << true << "1";
        QTest::newRow("number empty") << head + fields.arg("") + ",\"products\":" + lines + "}" << true << true << "1";
        // Without a list of products the load reports failure although the id, buyer and number 5
        // have already been taken over.
        QTest::newRow("no products") << head + fields.arg("5") + "}" << false << true << "5";
        QTest::newRow("products not a list") << head + fields.arg("5") + ",\"products\":{}}" << false << true << "5";
        // The closing brace is left out, so the text does not parse and nothing is taken.
        QTest::newRow("malformed") << head + fields.arg("5") << false << false << "1";
        // `false` occurs once in the head, as the value of isBuy, so this makes a purchase draft
        // stored under a sale's key.
        QTest::newRow("other kind") << QString(head).replace("false", "true") + fields.arg("5") + ",\"products\":[]}"
                                    << false << false << "1";
        QTest::newRow("no invoice id") << "{\"isBuy\":false,\"buyerId\":%2,\"products\":[]}" << false << false << "1";
        QTest::newRow("invoice id 0") << "{\"buySellId\":\"0\",\"isBuy\":false,\"buyerId\":%2,\"products\":[]}" << false
                                      << false << "1";
    }
    void takingUp()
    {
        QFETCH(QString, draft);
        QFETCH(bool, loaded);
        QFETCH(bool, headerTaken);
        QFETCH(QString, number);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        const qint64 id = 424242;
        draft.replace("%1", QString::number(id)).replace("%2", QString::number(buyer));
        MyPreferences::setString(QStringLiteral("buy_sell_form_draft_v2_") + Login::getLoginUserName() + "_424242_sell",
                                 draft);
        MyPreferences::setString(Form::recoverableDraftIndexKey(false), "[424242]");

        // An offer made here goes unanswered, which leaves the draft for the direct call below,
        // whose return value is under test.
        auto f = open(a, 0);
        const qint64 own = f->invoiceId();
        QCOMPARE(f->_loadSavedDraft(), loaded);
        QCOMPARE(f->invoiceId(), headerTaken ? id : own);
        QCOMPARE(f->widget.buyer_id, headerTaken ? buyer : qint64(0));
        QCOMPARE(f->invoice_number->text(), number);
        // A failed load leaves the draft where it was.
        QCOMPARE(index() == QStringLiteral("[%1]").arg(id), true);
        // A successful load leaves the id in the index too; what it adds is the claim, and a
        // failed load must not hold one.
        QCOMPARE(Form::_claimedRecoverableDraftIds.contains(id), loaded);
        if (!loaded)
            return;
        QCOMPARE(f->offType, 1);
        QCOMPARE(f->haveTax, qint64(1));
        QCOMPARE(f->edtOff->text(), QStringLiteral("12.5"));
        QCOMPARE(f->edtTrakingCode->text(), QStringLiteral("t"));
        QCOMPARE(f->listMaker->lines.size(), 2); // a non-object element reads as an empty line
        const ListStruct &l = *f->listMaker->lines.first();
        // A line taken up counts as new: row id 55 becomes 0 and both marks are cleared, so it is
        // not tied to a stored row.
        QCOMPARE(l.inout_id, qint64(0));
        QVERIFY(!l.is_remove);
        QVERIFY(!l.is_edited);
        QCOMPARE(l.name, QStringLiteral("کرایه \"ویژه\""));
        QCOMPARE(l.productionFormula, QStringLiteral("[]"));
        // The line has its text controllers, and the tax setting has reached the list as well as
        // the form.
        QVERIFY(l.countText);
        QVERIFY(f->listMaker->haveTax);
    }

    // After the save or a confirmed close nothing of the draft is left to offer, also when a
    // write had started (waiting for its picture copy) before the save.
    void clearedAfterSaveOrClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "save";
        QTest::newRow("closed") << "close";
        QTest::newRow("write in flight, then saved") << "flight";
    }
    void clearedAfterSaveOrClose()
    {
        QFETCH(QString, how);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto f = open(a, buyer);
        f->checkStock = false;
        addLine(*f, 1000, 1);
        // Writes the draft at once, without the timer, so there is something to clear.
        f->_saveFormAsDraft(true);
        const qint64 id = f->invoiceId();
        QVERIFY(!entry(id).isEmpty());
        QVERIFY(index().contains(QString::number(id)));
        const QString picture = G::imgDir() + "picked.jpg";
        if (how == "flight") {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4 << 20 is 4,194,304 bytes, large enough that the copy is likely to be still running
            // when save() is called.
            file.write(QByteArray(4 << 20, 'x'));
            file.close();
            f->pickedImagePath = [picture] { return picture; };
            f->_saveFormAsDraft(true);
        }
        if (how == "close") {
            a.yes = true;
            f->askForClose();
        } else {
            // The sale is written by the worker, so its row can be counted only after the wait.
            f->save();
            DbWorker::waitForAll();
            QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(1));
        }
        // Waits until the picture copy has ended; checked earlier, the draft could look cleared
        // just because the late write had not had its turn.
        if (how == "flight")
            QTRY_COMPARE(f->preservedImageSource, picture);
        // Delivers callbacks still queued, so that the checks for absence below come after them.
        QCoreApplication::processEvents();
        QVERIFY(!f->autoSaveTimer);
        QVERIFY(!f->recoveredDraft);
        QVERIFY(entry(id).isEmpty());
        QVERIFY(!index().contains(QString::number(id)));
        f.reset();
        a.questions.clear();
        auto next = open(a, buyer);
        QVERIFY(a.questions.isEmpty());
    }

    // Quitting the program with a half-typed sale: kept as a draft and offered on the next
    // opening, dropped, or the program stays; an empty new form asks nothing.
    void quitQuestion_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("kept");
        QTest::newRow("keep as draft") << int(Answers::Yes) << true << true;
        QTest::newRow("drop") << int(Answers::No) << true << false;
        QTest::newRow("stay") << int(Answers::None) << false << false;
    }
    void quitQuestion()
    {
        QFETCH(int, choice);
        QFETCH(bool, quits);
        QFETCH(bool, kept);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto f = open(a, buyer);
        f->checkStock = false;
        // A buyer alone is not unsaved work; the first line makes it so.
        QVERIFY(!f->hasUnsavedWork());
        addLine(*f, 1000, 2);
        QVERIFY(f->hasUnsavedWork());
        const qint64 id = f->invoiceId();
        a.choice = Answers::Choice(choice);
        bool quit = false;
        f->askBeforeQuit([&quit] { quit = true; });
        // The callback may come after the call returns, hence the retry. In the "stay" row both
        // sides are false from the start, so this passes without waiting.
        QTRY_COMPARE(quit, quits);
        QCOMPARE(a.questions.size(), 1);
        QVERIFY(a.questions.first().contains(f->title()));
        QCOMPARE(!entry(id).isEmpty(), kept);
        QCOMPARE(index().contains(QString::number(id)), kept);
        // None of the answers stores the sale itself.
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(0));
        if (!quits)
            QVERIFY(f->autoSaveTimer); // still being worked on
        f.reset();
        a.questions.clear();
        a.choice = Answers::None;
        auto next = open(a, buyer);
        // The draft is offered again only in the row that kept it; the other two left no entry to
        // find.
        QCOMPARE(a.questions.contains(offer), kept);
    }

    // A draft of an invoice that was saved after all (a late write of an older version) is
    // cleared when found, never offered.
    void aSavedInvoicesDraftIsNotOffered()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto f = open(a, buyer);
        f->checkStock = false;
        addLine(*f, 1000, 1);
        const qint64 id = f->invoiceId();
        f->save();
        DbWorker::waitForAll();
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1").arg(id)), qint64(1));
        // What the late write left.
        f->recoveredDraft = true;
        // Saving has switched the form's draft writing off, so both flags are turned back by hand;
        // the entry check below shows that the write took place.
        f->closed = false;
        f->_saveFormAsDraft(true);
        QVERIFY(!entry(id).isEmpty());
        f.reset();

        // With Yes, a draft wrongly offered would also be taken up, and the id check below would
        // catch it.
        a.choice = Answers::Yes;
        auto next = open(a, buyer);
        QVERIFY(a.questions.isEmpty());
        QVERIFY(next->invoiceId() != id);
        QVERIFY(entry(id).isEmpty());
        QVERIFY(!index().contains(QString::number(id)));
    }

    // Every new editor's auto-save marks its draft recoverable; only the shown sale writes.
    void autoSave()
    {
        TestAccount acc(nextUser());
        Answers a;
        // Has to be set before the form is opened, since its timer is already running when open()
        // returns.
        Form::autoSaveIntervalMs = 20;
        const qint64 buyer = person("علی");
        auto f = open(a, buyer);
        QVERIFY(f->autoSaveTimer && f->autoSaveTimer->isActive());
        addLine(*f, 1000, 1);
        const qint64 id = f->invoiceId();
        QTRY_VERIFY(!entry(id).isEmpty());
        QVERIFY(index().contains(QString::number(id)));
        a.questions.clear();
        auto other = open(a, buyer);
        QVERIFY(a.questions.isEmpty()); // its editor is still open

        // The form gets a pointer to this index, so it is declared first and outlives the form.
        // Session 1 is hidden while the index holds 0.
        SaleSessionIndex shown(0);
        BuySellArgs args{.buyer_id = buyer, .seller_id = -1};
        args.saleSessionIndex = 1;
        args.activeSaleSessionIndex = &shown;
        Form hidden(args, &a);
        hidden.initState();
        hidden.afterFirstFrame();
        QVERIFY(!hidden._isActiveSaleSession());
        // About five intervals of 20 ms, in which a shown form would have written.
        QTest::qWait(100);
        QVERIFY(entry(hidden.invoiceId()).isEmpty());
        shown.setValue(1);
        // Showing the session is enough: this form has a buyer but no lines, and its draft is
        // written all the same.
        QTRY_VERIFY(!entry(hidden.invoiceId()).isEmpty());
        // Saving stops the writes.
        f->saving = true;
        // Read after the flag is set, so no write can fall between the two; the new line then
        // makes sure that a further write would change the text.
        const QString before = entry(id);
        addLine(*f, 5, 5);
        QTest::qWait(100);
        QCOMPARE(entry(id), before);
    }

    void indexReading()
    {
        TestAccount acc(nextUser());
        Answers a;
        auto f = open(a, person("علی"));
        MyPreferences::setString(Form::recoverableDraftIndexKey(false), "[5,\"7\",0,-2,5,\"x\",9]");
        MyPreferences::setString(
            QStringLiteral("buy_sell_form_draft_v2_") + Login::getLoginUserName() + "_sell_saved_id", "11");
        // "7" is accepted as a number, while 0, -2, "x" and the second 5 are dropped. The single
        // id 11 under the separate saved_id key is added at the end.
        QCOMPARE(f->_recoverableDraftIds(), (QList<qint64>{5, 7, 9, 11}));
        f->_consumeRecoverableDraft(7);
        // Removing 7 writes the merged list back, so 11 now stands in the index and its separate
        // key is emptied.
        QCOMPARE(index(), QStringLiteral("[5,9,11]"));
        QVERIFY(MyPreferences::getString(QStringLiteral("buy_sell_form_draft_v2_") + Login::getLoginUserName()
                                         + "_sell_saved_id")
                    .isEmpty());
        MyPreferences::setString(Form::recoverableDraftIndexKey(false), "{broken");
        // A broken index reads as empty, and 11 does not return because its own key is already
        // gone.
        QVERIFY(f->_recoverableDraftIds().isEmpty());
    }
};

// Makes a main() with a QCoreApplication, so timers and queued callbacks work without a display.
// The .moc include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestInvoiceDrafts)
#include "tst_invoice_drafts.moc"
