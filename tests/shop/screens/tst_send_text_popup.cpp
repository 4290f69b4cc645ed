/*
 * Exercises the dialogs that send a text to a person, by calling the SendTextPopup entry points
 * and then working the resulting widgets as a user would. A text goes from SendTextComposer into
 * an editable field; from there it reaches the clipboard, the share sheet or an SMS link,
 * depending on the button pressed and on whether the person has a usable phone. Links are caught
 * by a URL opener that records them in a list, so the tests can take scheme, path and query apart.
 * Every test starts with its own account, host window and two persons, and these are torn down
 * again after it.
 */
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"
#include "../../person/PersonDocs.h"

#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "shop/SendTextComposer.h"
#include "shop/screens/SendTextPopup.h"
#include "ui/CommonUi.h"
#include "ui/KitDemoPage.h"
#include "ui/TopActionCard.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>
#include <QtTest>

using namespace persontest;

namespace {

// Looks the field up afresh in the topmost dialog on each call, so the result follows whichever
// dialog is in front. Null means that no dialog is open or that the front one has no editor, which
// receiptBetweenPersonsAsksFirst uses to tell the person list from the editor.
MyEditText *field()
{
    MyPopupDialog *d = MyPopup::topmost();
    return d ? d->findChild<MyEditText *>(QStringLiteral("sendTextField")) : nullptr;
}

MyCheckBox *attachBox()
{
    MyPopupDialog *d = MyPopup::topmost();
    return d ? d->findChild<MyCheckBox *>(QStringLiteral("sendTextAttach")) : nullptr;
}

// The row titles of the topmost list dialog, in order.
QStringList rowTitles()
{
    // Every non-empty label in a row adds an entry, so comparing with a list of two titles also
    // proves that the rows hold no further text.
    QStringList out;
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return out;
    for (QWidget *row : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        for (QLabel *l : row->findChildren<QLabel *>())
            if (!drive::labelText(l).isEmpty())
                out << drive::labelText(l);
    return out;
}

} // namespace

class TestSendTextPopup : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counted up in init(), which Qt Test runs before each test function and each data row, so
    // account names run popup_1, popup_2 and so on without a repeat.
    int serial = 0;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QList<QUrl> urls;
    // Ali is stored with a phone and Reza without one; the tests choose between them to reach the
    // phone or the share path.
    qint64 ali = 0, reza = 0;

    bool shareShown() const { return MyBottomSheet::shown() && MyBottomSheet::shown()->isVisible(); }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("popup_%1").arg(++serial));
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        // Latin digits, because expected texts such as "2  فی 500" are written with them.
        MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("0"));
        SendTextPopup::install();
        urls.clear();
        // Records the link in place of opening it; an empty list at the end of a test therefore
        // proves that no link was opened.
        Common::setUrlOpener([this](const QUrl &u) {
            urls << u;
            return true;
        });
        ali = person(QStringLiteral("علی"), {{"phone", QStringLiteral("09120000001")}});
        reza = person(QStringLiteral("رضا"));
    }
    void cleanup()
    {
        // Sheets and dialogs go before the host window they were opened over, and pending events
        // are run before the account is dropped, so that late handlers still find it.
        MyBottomSheet::closeShown();
        drive::closeDialogs();
        host.reset();
        drive::settle();
        Common::setUrlOpener({});
        acc.reset();
    }

    void invoiceDialogRebuildsOnAttach()
    {
        const qint64 sale = invoice(ali, -1, QStringLiteral("1000"));
        line(QStringLiteral("buy_sell_id"), sale, "0", "2", "500",
             {{"name", QStringLiteral("قند")}, {"invoice_row_id", 1}});
        // Composed from the same stored sale as the dialog's text, so both forms, without and with
        // the attachment, can be compared whole.
        const SendTextComposer::InvoiceText expected(sale);
        SendTextPopup::buySellSendText(host->window(), sale);
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ارسال پیام"));
        QVERIFY(field());
        QVERIFY(field()->isMultiLine());
        QCOMPARE(field()->labelText(), QStringLiteral("متن ارسالی"));
        QCOMPARE(MyPopup::topmost()->findChild<QWidget *>(QStringLiteral("sendTextBody"))->width(), 600);
        QCOMPARE(field()->text(), expected.text(false));
        QVERIFY(attachBox());
        QVERIFY(!attachBox()->value());

        // The edit makes the next comparison meaningful: ticking the box must replace the whole
        // field, and the user's changes are lost with it.
        field()->setText(QStringLiteral("ویرایش شده"));
        QTest::mouseClick(attachBox(), Qt::LeftButton);
        drive::settle();
        QVERIFY(attachBox()->value());
        QCOMPARE(field()->text(), expected.text(true));
        QVERIFY(field()->text().contains(QStringLiteral("قند 2  فی 500\n")));

        // The same in the other direction: unticking also discards an edit and brings back the
        // short form.
        field()->setText(QStringLiteral("باز هم"));
        QTest::mouseClick(attachBox(), Qt::LeftButton);
        drive::settle();
        QCOMPARE(field()->text(), expected.text(false));
    }

    void copyTakesTheEditedText()
    {
        const qint64 sale = invoice(ali, -1, QStringLiteral("1000"));
        SendTextPopup::buySellSendText(host->window(), sale);
        drive::settle();
        field()->setText(QStringLiteral("متن من"));
        QVERIFY(drive::answer(QStringLiteral("کپی")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("متن من"));
        // Copying ends the dialog and must not start any sending on the side.
        QVERIFY(!MyPopup::topmost());
        QVERIFY(urls.isEmpty());
        QVERIFY(!shareShown());
    }

    void invoiceWithoutCustomerSharesAtOnce()
    {
        // Customer 0 means there is no person to take a phone from, so sending skips the choice
        // list and goes to the share sheet.
        const qint64 walkIn = invoice(0, -1, QStringLiteral("50"));
        SendTextPopup::buySellSendText(host->window(), walkIn);
        drive::settle();
        // The line break separates subject from body, and a bare "&" would end the body early in
        // the mail link's query.
        field()->setText(QStringLiteral("سطر اول\nسطر دوم & +"));
        QVERIFY(drive::answer(QStringLiteral("ارسال")));
        QVERIFY(!MyPopup::topmost());
        QVERIFY(shareShown());
        QVERIFY(urls.isEmpty());
        // The share sheet's e-mail carries the text as its body and its first line as subject.
        bool tapped = false;
        // The label identifies the row but the click goes to the row itself. The flag limits this
        // to one click and makes a missing e-mail row fail on its own check.
        for (QWidget *row : MyBottomSheet::shown()->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            for (QLabel *l : row->findChildren<QLabel *>())
                if (!tapped && drive::labelText(l) == QStringLiteral("ارسال با ایمیل")) {
                    QTest::mouseClick(row, Qt::LeftButton);
                    tapped = true;
                }
        QVERIFY(tapped);
        drive::settle();
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().scheme(), QStringLiteral("mailto"));
        const QUrlQuery mail(urls.first());
        QCOMPARE(mail.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("سطر اول\nسطر دوم & +"));
        QCOMPARE(mail.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("سطر اول"));
    }

    // A payment between two persons asks first, payer first; the chosen person's text follows.
    void receiptBetweenPersonsAsksFirst()
    {
        const qint64 pay = payment(ali, reza, QStringLiteral("250000"));
        SendTextPopup::payReciveSendText(host->window(), pay, 0);
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ارسال پیام به: "));
        QVERIFY(!field());
        QCOMPARE(rowTitles(), (QStringList{QStringLiteral("علی"), QStringLiteral("رضا")}));
        QVERIFY(drive::tapRow(QStringLiteral("رضا")));
        // The editor has taken the list's place and is not stacked on top of it.
        QCOMPARE(MyPopup::openDialogs().size(), 1);
        QVERIFY(field());
        QCOMPARE(field()->text(), SendTextComposer::payReciveText(pay, reza).text);
        // A receipt's dialog has neither the attach box nor a copy button, unlike an invoice's.
        QVERIFY(!attachBox());
        QVERIFY(!drive::answer(QStringLiteral("کپی")));
        // Reza has no phone: his text goes to the share sheet.
        QVERIFY(drive::answer(QStringLiteral("ارسال")));
        QVERIFY(shareShown());
    }

    void tapOutsideSendsNothing()
    {
        SendTextPopup::debtSendText(host->window(), ali);
        drive::settle();
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        // The dialog widget reaches beyond its visible box, so a point 3 pixels from its corner
        // counts as outside.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        drive::settle();
        QVERIFY(!MyPopup::topmost());
        QVERIFY(urls.isEmpty());
        QVERIFY(!shareShown());
    }

    // Stored phones: the link opened carries "+" and digits only and the text as its body;
    // a phone without a digit goes to the share sheet.
    void sending_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("phone");
        QTest::newRow("plain") << "09123456789"
                               << "09123456789";
        QTest::newRow("Persian digits") << "۰۹۱۲ ۳۴۵ ۶۷۸۹"
                                        << "09123456789";
        QTest::newRow("international") << "+98 912 345 6789"
                                       << "+989123456789";
        // Nothing after "0912" is a digit, so the "?" and "&" cannot add a query to the link.
        QTest::newRow("a body in the phone") << "0912?body=x&y"
                                             << "0912";
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void sending()
    {
        QFETCH(QString, stored);
        QFETCH(QString, phone);
        const qint64 p = person(QStringLiteral("مریم"), {{"phone", stored}});
        // Unescaped, this code would bring a second "body" into the link; the item count of 1
        // below rules that out.
        SendTextPopup::trackingCodeSendText(host->window(), p, QStringLiteral("X&body=y"));
        drive::settle();
        // Appending to the composed text shows that the link carries the field's content at the
        // moment of sending. The "+" must survive as well.
        const QString text = field()->text() + QStringLiteral(" + ویرایش");
        field()->setText(text);
        QVERIFY(drive::answer(QStringLiteral("ارسال")));
        // An empty expected phone marks the rows that go straight to the share sheet; the list
        // checks below don't apply to them.
        if (phone.isEmpty()) {
            QVERIFY(!MyPopup::topmost());
            QVERIFY(shareShown());
            return;
        }
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ارسال پیام بصورت: "));
        QCOMPARE(rowTitles(), (QStringList{QStringLiteral("اشتراک‌گذاری"), QStringLiteral("پیامک")}));
        QVERIFY(drive::tapRow(QStringLiteral("پیامک")));
        drive::settle();
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().scheme(), QStringLiteral("sms"));
        // In an sms link the path is the number: "+98 912 345 6789" arrives here as
        // "+989123456789".
        QCOMPARE(urls.first().path(), phone);
        QCOMPARE(QUrlQuery(urls.first()).queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(QUrlQuery(urls.first()).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
        // Neither choice closes the list.
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ارسال پیام بصورت: "));
        QVERIFY(drive::tapRow(QStringLiteral("اشتراک‌گذاری")));
        QVERIFY(shareShown());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ارسال پیام بصورت: "));
    }

    void openedByName()
    {
        ScreenHooks::open(
            QStringLiteral("SendTextPopup.sendTextBySMS_Share"),
            {{QStringLiteral("text"), QStringLiteral("سلام")}, {QStringLiteral("phone"), QStringLiteral("0912")}});
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ارسال پیام بصورت: "));
        drive::closeDialogs();
        // Counts the callback given to ScreenHooks::open. It stays 0 while the dialog is open and
        // becomes 1 when it closes.
        int closed = 0;
        ScreenHooks::open(QStringLiteral("SendTextPopup.debtSendText"), {{QStringLiteral("person_id"), ali}},
                          [&] { ++closed; });
        drive::settle();
        QCOMPARE(field()->text(), SendTextComposer::debtText(ali).text);
        QCOMPARE(closed, 0);
        drive::closeDialogs();
        QCOMPARE(closed, 1);
        // Without a phone no dialog is left open, so the callback has already run while the share
        // sheet is still showing.
        ScreenHooks::open(QStringLiteral("SendTextPopup.sendTextBySMS_Share"),
                          {{QStringLiteral("text"), QStringLiteral("سلام")}}, [&] { ++closed; });
        drive::settle();
        QVERIFY(shareShown());
        QCOMPARE(closed, 2);
        MyBottomSheet::closeShown();

        // The kit's demo page sends a sample text to a sample phone.
        auto *demo = new KitDemoPage;
        Common::openActivity(demo);
        drive::settle();
        TopActionCard *card = demo->findChild<TopActionCard *>();
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        drive::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ارسال پیام بصورت: "));
        QVERIFY(drive::tapRow(QStringLiteral("پیامک")));
        drive::settle();
        // The first list in this test was closed without a choice, so the demo's link is the only
        // one recorded.
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().path(), QStringLiteral("09123456789"));
    }
};

// The Q_OBJECT class is declared in a .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestSendTextPopup)
#include "tst_send_text_popup.moc"
