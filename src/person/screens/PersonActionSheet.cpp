// The person action sheet and the online statement link (static parts of ActivityViewPerson).

#include "person/screens/ActivityViewPerson.h"

#include "account/Access.h"
#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/Settings.h"
#include "person/PersonView.h"
#include "person/StatementLink.h"
#include "ui/CommonUi.h"
#include "ui/LinkDialog.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"

#include <QApplication>
#include <QPointer>

#include <exception>

namespace {

using Callback = std::function<void()>;

// The sheet and the open dialogs are layers over the window, and a screen opened from them is
// pushed below those layers: they step aside while the screen is open and come back when it
// closes, so the screen stands above them as it should.
Callback stepAside()
{
    // QPointer, since a layer may be destroyed while the screen is open; its entry then reads null
    // and the restore below passes over it.
    QList<QPointer<QWidget>> hidden;
    if (QWidget *sheet = MyBottomSheet::shown())
        hidden << sheet;
    // The sheet is listed before the dialogs and the restore raises in list order, so the dialogs
    // come back above the sheet.
    for (MyPopupDialog *d : MyPopup::openDialogs())
        if (!d->isDismissed()) // the dialog whose button opened the screen is on its way out
            hidden << d;
    for (const QPointer<QWidget> &w : hidden)
        w->hide();
    return [hidden] {
        for (const QPointer<QWidget> &w : hidden) {
            // qobject_cast gives null for a destroyed layer and for the sheet, so w is tested
            // first and the dismissed check applies to dialogs alone. A dialog dismissed while it
            // was hidden must stay hidden, or a closed dialog would reappear.
            auto *d = qobject_cast<MyPopupDialog *>(w.data());
            if (w && !(d && d->isDismissed())) {
                w->show();
                w->raise();
            }
        }
    };
}

// Opens a screen above the sheet; `onClose` (may be empty) after the sheet is back.
void openAbove(const QString &name, const ScreenHooks::Args &args, Callback onClose)
{
    // The layers have to be hidden before the screen opens; the returned callback carries the list
    // of what was hidden until the screen closes.
    Callback back = stepAside();
    // back() comes first, so an onClose that rebuilds the view or opens a message finds the sheet
    // and the dialogs already shown again.
    ScreenHooks::open(name, args, [back, onClose] {
        back();
        if (onClose)
            onClose();
    });
}

// Closes the sheet, then opens the screen; `refresh` when it closes.
void closeAndOpen(const QString &name, const ScreenHooks::Args &args, Callback refresh)
{
    // The sheet is closed here, not hidden as in openAbove(), so there is nothing to bring back
    // and `refresh` itself serves as the close callback.
    MyBottomSheet::closeShown();
    ScreenHooks::open(name, args, std::move(refresh));
}

// Confirms a deletion after it has gone through; the history row and the remove-all row use it,
// while removing only the person ends without a message.
void done(const QString &title)
{
    MyPopup::MessageOptions o;
    o.desc = QStringLiteral("عملیات با موفقیت انجام شد.");
    MyPopup::message(title, o);
}

// Each catch block that calls this returns right after it, so the caller's refresh or afterDelete
// does not run for work that failed. The exception text is read as UTF-8 and put after the fixed
// wording.
void failed(const std::exception &e)
{
    MyPopup::MessageOptions o;
    o.desc = QStringLiteral("عملیات انجام نشد: ") + QString::fromUtf8(e.what());
    MyPopup::message(QStringLiteral("خطا"), o);
}

// The person stands on one side of the cheque and -1 on the other. For person 7 the received row
// passes payer 7 and receiver -1, and the paid row passes payer -1 and receiver 7. The empty
// onClose means that closing the screen just brings the layers back.
void chequeChooser(qint64 id)
{
    const auto cheque = [](qint64 payer, qint64 receiver) {
        openAbove(QStringLiteral("ActivityAddOrEditCheque"),
                  {{QStringLiteral("cheque_id"), qint64(0)},
                   {QStringLiteral("buy_sell_id"), qint64(0)},
                   {QStringLiteral("payer_id"), payer},
                   {QStringLiteral("receiver_id"), receiver},
                   {QStringLiteral("is_draft"), false}},
                  {});
    };
    BottomSheetStruct received{.title = QStringLiteral("چک دریافتی"),
                               .onClick = [id, cheque] { cheque(id, -1); },
                               .barColor = MyColors::back_from_sell_color()};
    BottomSheetStruct paid{.title = QStringLiteral("چک پرداختی"),
                           .onClick = [id, cheque] { cheque(-1, id); },
                           .barColor = MyColors::back_from_buy_color()};
    MyPopup::ListOptions o;
    o.title_icon = MyIcons::Kind::Payments;
    MyPopup::listAlert(QList<BottomSheetStruct>{received, paid}, o);
}

// Both buttons go through openAbove(), so the sheet returns and then `refresh` runs, whether a new
// pre-invoice or the stored list was opened.
void preInvoiceChooser(qint64 id, Callback refresh)
{
    MyPopup::AlertOptions o;
    o.yes = QStringLiteral("پیش‌فاکتور جدید");
    o.no = QStringLiteral("لیست پیش‌فاکتورهای ثبت شده");
    o.yes_work = [id, refresh] {
        openAbove(QStringLiteral("ActivityAddOrEditPreInvoice"),
                  {{QStringLiteral("pre_invoice_id"), qint64(0)}, {Person::ID, id}}, refresh);
    };
    o.no_work = [id, refresh] { openAbove(QStringLiteral("ActivityPreInvoiceList"), {{Person::ID, id}}, refresh); };
    o.title_icon = MyIcons::Kind::LongReceipt;
    MyPopup::dialogAlert(QStringLiteral("پیش‌فاکتور"), o);
}

// The person keeps the side it had in the original deal: for person 7 a return from a sale passes
// buyer 7 and seller -1, and a return from a purchase passes buyer -1 and seller 7.
void returnChooser(qint64 id)
{
    const auto giveBack = [](qint64 buyer, qint64 seller) {
        openAbove(QStringLiteral("ActivityAddOrEditProductBack"),
                  {{QStringLiteral("buyer_id"), buyer},
                   {QStringLiteral("seller_id"), seller},
                   {QStringLiteral("back_buy_sell_id"), qint64(0)}},
                  {});
    };
    BottomSheetStruct fromSell{.title = QStringLiteral("برگشت از فروش"),
                               .onClick = [id, giveBack] { giveBack(id, -1); },
                               .barColor = MyColors::back_from_sell_color()};
    BottomSheetStruct fromBuy{.title = QStringLiteral("برگشت از خرید"),
                              .onClick = [id, giveBack] { giveBack(-1, id); },
                              .barColor = MyColors::back_from_buy_color()};
    MyPopup::ListOptions o;
    o.title = QStringLiteral("برگشت کالا");
    MyPopup::listAlert(QList<BottomSheetStruct>{fromSell, fromBuy}, o);
}

// Offers three deletions that follow one path: check the right when the row is pressed, ask for
// confirmation, dismiss the chooser, delete, then tell the caller. `afterDelete` is for the two
// rows that remove the person, `refresh` for the one that keeps it.
void deleteChooser(const Person_i &person, Callback refresh, Callback afterDelete)
{
    const qint64 id = person.person_id;
    // The rows are built before the dialog exists, so they share a holder that is filled by the
    // last statement of this function. Capturing a plain pointer here would copy a null. The
    // QPointer inside also turns null if the dialog is destroyed before a row dismisses it.
    auto chooser = std::make_shared<QPointer<MyPopupDialog>>();
    const auto closeChooser = [chooser] {
        if (*chooser)
            (*chooser)->dismiss();
    };

    BottomSheetStruct removePerson;
    removePerson.title = QStringLiteral("حذف شخص");
    removePerson.icon = MyIcons::Kind::Clear;
    // The id and the name are copied because the row is pressed after this function has returned,
    // when the `person` reference may no longer be valid.
    removePerson.onClick = [id, name = person.name, closeChooser, afterDelete] {
        // This row asks for the edit right on this very person; the other two rows require an
        // admin.
        if (Access::isDeny(QStringLiteral("edit_person"), id)) {
            Access::noPermissionPopup();
            return;
        }
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral("آیا برای حذف شخص مطمئن هستید؟");
        o.yes = QStringLiteral("بله");
        o.yes_work = [id, closeChooser, afterDelete] {
            // The chooser goes before the removal is tried, so it is gone on failure too and the
            // error message does not open over a list of deletions.
            closeChooser();
            try {
                Person::remove(id);
            } catch (const std::exception &e) {
                failed(e);
                return;
            }
            // Calling an empty std::function throws, and this call stands outside the try block,
            // so the test is needed.
            if (afterDelete)
                afterDelete();
        };
        MyPopup::dialogAlert(Test::red(QStringLiteral("حذف شخص")) + QLatin1Char(' ') + name, o);
    };

    BottomSheetStruct clearHistory;
    clearHistory.title = QStringLiteral("حذف تاریخچه شخص");
    clearHistory.icon = MyIcons::Kind::Clock;
    // The person remains after this deletion, so success leads to `refresh` and not to
    // `afterDelete`, which is for a person that is gone.
    clearHistory.onClick = [id, closeChooser, refresh] {
        if (!Access::isAdmin()) {
            Access::noPermissionPopup();
            return;
        }
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral(
            "آیا از حذف تاریخچه این شخص اطمینان دارید؟\n"
            "با انجام این عملیات، تمام معاملات شخص حذف می‌شود اما آمار کالاها بدون تغییر باقی خواهد ماند.");
        o.yes = QStringLiteral("بله");
        o.no = QStringLiteral("خیر");
        o.no_work = [] {};
        o.yes_work = [id, closeChooser, refresh] {
            closeChooser();
            try {
                Person::setPersonClearHistory(id, false);
            } catch (const std::exception &e) {
                failed(e);
                return;
            }
            done(QStringLiteral("حذف تاریخچه شخص"));
            if (refresh)
                refresh();
        };
        MyPopup::dialogAlert(Test::red(QStringLiteral("حذف تاریخچه شخص: ")) + Person::getName(id), o);
    };

    BottomSheetStruct removeAll;
    removeAll.title = QStringLiteral("حذف شخص و تمامی معاملات مربوطه");
    removeAll.icon = MyIcons::Kind::Folder;
    removeAll.onClick = [id, closeChooser, afterDelete] {
        if (!Access::isAdmin()) {
            Access::noPermissionPopup();
            return;
        }
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral(
            "آیا از حذف معاملات این شخص اطمینان دارید؟\n"
            "با انجام این عملیات، تمام معاملات شخص حذف می‌شود و آمار کالاها به‌روزرسانی خواهد شد.");
        o.yes = QStringLiteral("بله");
        o.no = QStringLiteral("خیر");
        o.no_work = [] {};
        o.yes_work = [id, closeChooser, afterDelete] {
            closeChooser();
            // The person and its history go together or not at all; the callers hear of it
            // only once it is stored.
            try {
                PersonView::removeWithHistory(id);
            } catch (const std::exception &e) {
                failed(e);
                return;
            }
            // The caller is told before the message opens, so an afterDelete that closes the
            // person's view does so ahead of the confirmation.
            if (afterDelete)
                afterDelete();
            done(QStringLiteral("حذف شخص"));
        };
        MyPopup::dialogAlert(Test::red(QStringLiteral("حذف شخص: ")) + Person::getName(id), o);
    };

    MyPopup::ListOptions o;
    o.title = QStringLiteral(" حذف ") + person.name;
    *chooser = MyPopup::listAlert(QList<BottomSheetStruct>{removePerson, clearHistory, removeAll}, o);
}

} // namespace

// Builds the rows for one person and shows them. Rows that start a sale, a purchase, a payment or
// an edit close the sheet for good and run `refresh` when their screen closes. The two reports
// only step over the sheet, and the remaining rows open a chooser, a confirmation or a request.
// The callbacks hold copies, because they run after this function has returned.
void ActivityViewPerson::openBottomSheet(QWidget *context, std::function<void()> refresh, const Person_i &person,
                                         std::function<void()> afterDelete)
{
    const qint64 id = person.person_id;
    const QString buyer = QStringLiteral("buyer_id"), seller = QStringLiteral("seller_id");
    const QString payer = QStringLiteral("payer_id"), receiver = QStringLiteral("receiver_id");
    // Builds the arguments for both payment rows, which differ only in the order of the ids. For
    // person 7, payment(7, -1) makes the person the payer of a receipt, and payment(-1, 7) makes
    // it the receiver of a payment.
    const auto payment = [=](qint64 from, qint64 to) {
        return ScreenHooks::Args{{payer, from},
                                 {receiver, to},
                                 {QStringLiteral("pay_recive_id"), qint64(0)},
                                 {QStringLiteral("buy_sell_id"), qint64(0)},
                                 {QStringLiteral("is_draft"), false}};
    };

    QList<BottomSheetStruct> rows;
    rows << BottomSheetStruct{
        .title = QStringLiteral("فروش جدید"),
        .icon = MyIcons::Kind::Cart,
        .onClick =
            [=] {
                // Read when the row is pressed, so a setting changed while the sheet is open
                // counts. The three-session screen is given the buyer alone; the plain editor also
                // gets -1 as the seller.
                if (Settings::getBoolean(QStringLiteral("enable_three_sell_sessions"), true))
                    closeAndOpen(QStringLiteral("ActivityThreeSaleSessions"), {{buyer, id}}, refresh);
                else
                    closeAndOpen(QStringLiteral("ActivityAddOrEditBuySell"), {{buyer, id}, {seller, qint64(-1)}},
                                 refresh);
            },
        .barColor = MyColors::sell_color()};
    rows << BottomSheetStruct{
        .title = QStringLiteral("خرید جدید"),
        .icon = MyIcons::Kind::Cart,
        .onClick =
            [=] {
                // The mirror of the plain sale: the person is the seller and -1 stands as the
                // buyer.
                closeAndOpen(QStringLiteral("ActivityAddOrEditBuySell"), {{buyer, qint64(-1)}, {seller, id}}, refresh);
            },
        .barColor = MyColors::buy_color()};
    rows << BottomSheetStruct{
        .title = QStringLiteral("دریافتی جدید"),
        .icon = MyIcons::Kind::CreditCard,
        .onClick = [=] { closeAndOpen(QStringLiteral("ActivityAddOrEditPayRecive"), payment(id, -1), refresh); },
        .barColor = MyColors::recive_color()};
    rows << BottomSheetStruct{
        .title = QStringLiteral("پرداختی جدید"),
        .icon = MyIcons::Kind::CreditCard,
        .onClick = [=] { closeAndOpen(QStringLiteral("ActivityAddOrEditPayRecive"), payment(-1, id), refresh); },
        .barColor = MyColors::pay_color()};
    rows << BottomSheetStruct{
        .title = QStringLiteral("چک جدید"), .icon = MyIcons::Kind::Cheque, .onClick = [id] { chequeChooser(id); }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("لیست معاملات"), .icon = MyIcons::Kind::ListLines, .onClick = [=] {
            // The sheet is hidden, not closed, so the user returns to it from the report;
            // `refresh` follows, since documents may have been changed from there.
            openAbove(QStringLiteral("ActivityReport"), {{Person::ID, id}}, refresh);
        }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("گزارش معین"), .icon = MyIcons::Kind::LongReceipt, .onClick = [=] {
            openAbove(QStringLiteral("ActivityPersonLedgerReport"), {{Person::ID, id}}, refresh);
        }};
    rows << BottomSheetStruct{.title = QStringLiteral("پیش‌فاکتور"),
                              .icon = MyIcons::Kind::Percent,
                              .onClick = [=] { preInvoiceChooser(id, refresh); }};
    // The sheet stays open while the link is requested; getTransactionLink() closes it once a
    // reply is in.
    rows << BottomSheetStruct{.title = QStringLiteral("لینک آنلاین معاملات"),
                              .icon = MyIcons::Kind::Link,
                              .onClick = [id] { getTransactionLink(id); }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("ارسال مانده حساب (با سامانه پیامک)"), .icon = MyIcons::Kind::Sms, .onClick = [id] {
            // The SMS hook hangs on the yes button alone, so pressing the row by mistake sends
            // nothing.
            MyPopup::AlertOptions o;
            o.desc = QStringLiteral("(با سامانه پیامکی)");
            o.yes = QStringLiteral("ارسال");
            o.yes_work = [id] { ScreenHooks::open(QStringLiteral("SmsPanel.sendDebtSms"), {{Person::ID, id}}); };
            MyPopup::dialogAlert(QStringLiteral("ارسال مانده حساب"), o);
        }};
    rows << BottomSheetStruct{.title = QStringLiteral("ارسال پیام"), .icon = MyIcons::Kind::Sms, .onClick = [id] {
                                  MyBottomSheet::closeShown();
                                  ScreenHooks::open(QStringLiteral("SendTextPopup.debtSendText"), {{Person::ID, id}});
                              }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("برگشت کالا"), .icon = MyIcons::Kind::Undo, .onClick = [id] { returnChooser(id); }};
    rows << BottomSheetStruct{.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [=] {
                                  closeAndOpen(QStringLiteral("ActivityAddOrEditPerson"), {{Person::ID, id}}, refresh);
                              }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("حذف (حذف شخص یا تاریخچه ...)"), .icon = MyIcons::Kind::Delete, .onClick = [=] {
            // The sheet is closed first, so it is not left open for a person that the chooser may
            // delete. `person` was captured by value, which copies the whole record even though
            // the parameter is a reference.
            MyBottomSheet::closeShown();
            deleteChooser(person, refresh, afterDelete);
        }};
    // The MyBottomSheet object is a temporary that ends with this statement; the rows reach the
    // open sheet through the static shown() and closeShown().
    MyBottomSheet(context, rows).show();
}

// Works in two asynchronous steps, the connection check and then the request, under one wait
// indicator. Every path that ends the work has to call dismissWait(): the offline branch does it
// itself, and the reply handler does it before looking at the outcome. A new early return needs
// the same call.
void ActivityViewPerson::getTransactionLink(qint64 personId)
{
    QWidget *host = Common::hostWindow();
    Common::wait(host, QString(), false);
    // The application object is the context, not a widget: the sheet or the person's view may be
    // closed while the request runs, and the reply must still arrive to end the wait.
    QObject *context = qApp;
    Common::isConnectingToInternet(context, [personId, context](bool online) {
        if (!online) {
            Common::dismissWait();
            MyPopup::MessageOptions o;
            o.desc = QStringLiteral("اتصال به اینترنت یافت نشد.");
            o.title_icon = MyIcons::Kind::NoInternet;
            MyPopup::message(QStringLiteral("خطا"), o);
            // Nothing was requested, so the sheet is left open and the row can be pressed again.
            return;
        }
        StatementLink::request(personId, context, [](const HttpReply &reply) {
            // Done ahead of the switch for all outcomes, so the link dialog or the error message
            // opens without the wait indicator or the sheet around it.
            Common::dismissWait();
            MyBottomSheet::closeShown();
            // A refusal gets a plain request to try again in some minutes, while a failed call
            // goes to the shared connection error handler, which is given the whole reply.
            switch (StatementLink::outcomeOf(reply)) {
            case StatementLink::Outcome::Refused: {
                MyPopup::MessageOptions o;
                o.desc = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
                MyPopup::message(QStringLiteral("توجه"), o);
                break;
            }
            case StatementLink::Outcome::Link:
                // The reply's text is itself the link to show; the same text is tested by
                // isWebLink() and the result is handed to the dialog.
                LinkDialog::show(QStringLiteral("لینک آنلاین معاملات"), reply.text(),
                                 PersonView::isWebLink(reply.text()), true, MyIcons::Kind::Share);
                break;
            case StatementLink::Outcome::Failed:
                Common::handel_connection_error(reply);
                break;
            }
        });
    });
}
