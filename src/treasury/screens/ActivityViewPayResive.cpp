/*
 * Shows one payment or receipt and builds the action sheet for such a record. A side with id -1 is
 * the shop: a payer of -1 makes the record a payment, anything else is treated as a receipt, and
 * this choice drives the rights, titles and labels. The constructor prepares the column and calls
 * build(), which reads the record, checks the right and shows a new frame. The editor, the refresh
 * and the sheet all get the same rebuild callback, so a change leads back to build(). The sheet is
 * static and takes all it needs as arguments, so record lists can open it without this page.
 */
#include "treasury/screens/ActivityViewPayResive.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "person/Person.h"
#include "records/FundAcc.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/MyTableRow.h"
#include "ui/TablesUi.h"

#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Builds the editor's arguments for an existing record, used by both the page's edit button and
// the sheet's edit row so that they open it alike. The purchase or sale id and the draft flag are
// fixed values, not taken from the record.
ScreenHooks::Args payEditorArgs(const Pay_Recive_i &r)
{
    return {{Pay_Recive::PAYER_ID, r.payer_id},
            {Pay_Recive::RECEIVER_ID, r.receiver_id},
            {Pay_Recive::ID, r.pay_recive_id},
            {Pay_Recive::BUY_SELL_ID, qint64(0)},
            {QStringLiteral("is_draft"), false}};
}

} // namespace

ActivityViewPayResive::ActivityViewPayResive(qint64 payReciveId, QWidget *parent) : QWidget(parent), m_id(payReciveId)
{
    // The column has to be in m_page before build() shows a frame in it.
    m_page.setColumn(TreasuryPage::prepare(this, QStringLiteral("ActivityViewPayResive")));
    build();
}

qint64 ActivityViewPayResive::personOf(const Pay_Recive_i &record)
{
    // With the shop on one side as -1, the larger id is the person's: payer -1 and receiver 42
    // give 42, and so do payer 42 and receiver -1. Ids 5 and 7 have no shop side and give 0.
    if (record.payer_id == -1 || record.receiver_id == -1)
        return std::max(record.payer_id, record.receiver_id);
    return 0;
}

void ActivityViewPayResive::build()
{
    // The record is read before the right is checked, because its direction decides which right
    // applies.
    Pay_Recive_i r = Pay_Recive::getInstance(m_id);
    const bool pay = r.payer_id == -1;
    // This also counts the build and removes the previous frame, so it must come before show(). A
    // refused build stops here with the no-permission page in place.
    if (m_page.refused(pay ? QStringLiteral("view_pay") : QStringLiteral("view_recive"), m_id))
        return;
    // The edit button and the sheet read the id from this copy, so it is set to the page's own.
    r.pay_recive_id = m_id;
    const QString title = pay ? QStringLiteral("اطلاعات پرداخت") : QStringLiteral("اطلاعات دریافتی");

    QList<MyTableRow::Ptr> rows;
    // The tap handlers capture only the id by value; they run long after the local record has
    // gone.
    rows << MyTableRow::line(QStringLiteral("پرداخت کننده"), TablesUi::getCircleImageByName(r.payer_id),
                             [id = r.payer_id] { Person::view(id); });
    rows << MyTableRow::line(QStringLiteral("دریافت کننده"), TablesUi::getCircleImageByName(r.receiver_id),
                             [id = r.receiver_id] { Person::view(id); });
    rows << MyTableRow::line(QStringLiteral("مبلغ") + QStringLiteral(" (") + G::currency() + QStringLiteral(") "),
                             Formater::amountBold(r.amount, r.LONG_AMOUNTS.text(Pay_Recive::AMOUNT)));
    // Ids below 1 mean that no holder is tied to the record, and the row is left out. For a
    // payment the label says the money was withdrawn from the holder, for a receipt that it was
    // deposited to it.
    if (r.fund_acc_id >= 1)
        rows << MyTableRow::line(pay ? QStringLiteral("برداشت از") : QStringLiteral("واریز به"),
                                 Test::bold(FundAcc::getName(r.fund_acc_id)),
                                 [id = r.fund_acc_id] { FundAcc::view(id); });
    rows << MyTableRow::line(pay ? QStringLiteral("روش پرداخت") : QStringLiteral("روش دریافت"), r.method);
    rows << MyTableRow::line(pay ? QStringLiteral("تاریخ و زمان پرداخت") : QStringLiteral("تاریخ و زمان دریافت"),
                             Common::dateWithAge(r.date_time));
    // The row appears only for a record attached to a purchase or sale, and a tap opens that one.
    if (r.buy_sell_id > 0)
        rows << MyTableRow::line(
            QStringLiteral("ضمیمه شده به"), Test::bold(QString::number(r.buy_sell_id)), [id = r.buy_sell_id] {
                ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{Pay_Recive::BUY_SELL_ID, id}});
            });
    rows << MyTableRow::line(QStringLiteral("اطلاعات بیشتر"), r.info);
    auto *section = new MyExpandLayout({MyTableRow::myTable(rows)}, title);
    section->setObjectName(QStringLiteral("payInfo"));

    // One callback serves the editor, the refresh and the sheet, so each of them ends in the same
    // full build.
    const auto rebuild = PageLook::call(this, &ActivityViewPayResive::build);
    m_page.show(PageLook::recordView(
        this,
        {.id = m_id,
         .table = Pay_Recive::TABLE,
         .title = title,
         .edit = [rebuild,
                  r] { ScreenHooks::open(QStringLiteral("ActivityAddOrEditPayRecive"), payEditorArgs(r), rebuild); },
         .refresh = rebuild,
         .more = PageLook::withView(this,
                                    [r, rebuild](ActivityViewPayResive *v) {
                                        // The sheet gets the record as read in this build, the
                                        // person's id or 0, and a closer as its delete callback,
                                        // since the page has nothing to show once the record is
                                        // removed.
                                        openBottomSheet(v, rebuild, r, personOf(r), PageLook::closer(v));
                                    })},
        {section}));
}

void ActivityViewPayResive::openBottomSheet(QWidget *context, std::function<void()> refresh, const Pay_Recive_i &record,
                                            qint64 personId, std::function<void()> afterDelete)
{
    // The record's id must be filled by the caller; each row below acts on it.
    const qint64 id = record.pay_recive_id;
    const bool pay = record.payer_id == -1;
    QList<BottomSheetStruct> rows;
    // The SMS row is for receipts only, where the shop is the receiver.
    if (record.receiver_id == -1) {
        rows << BottomSheetStruct{
            .title = QStringLiteral("ارسال پیامک (سامانه پیامکی)"), .icon = MyIcons::Kind::Sms, .onClick = [id] {
                // The sheet is closed before the question opens, and the message is sent only once
                // the user confirms.
                MyBottomSheet::closeShown();
                MyPopup::AlertOptions o;
                o.yes = QStringLiteral("ارسال");
                o.yes_work = [id] {
                    ScreenHooks::open(QStringLiteral("SmsPanel.sendReciveSms"), {{Pay_Recive::ID, id}});
                };
                MyPopup::dialogAlert(QStringLiteral("ارسال پیامک دریافت"), o);
            }};
    }
    // Sharing changes nothing in the record, so no refresh callback is passed on. The person id
    // may be 0 when neither side is the shop.
    rows << BottomSheetStruct{
        .title = QStringLiteral("ارسال پیام"), .icon = MyIcons::Kind::Share, .onClick = [id, personId] {
            MyBottomSheet::closeShown();
            ScreenHooks::open(QStringLiteral("SendTextPopup.payReciveSendText"),
                              {{Pay_Recive::ID, id}, {QStringLiteral("person_id"), personId}});
        }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("چاپ رسید"), .icon = MyIcons::Kind::Print, .onClick = [id, personId] {
            MyBottomSheet::closeShown();
            ScreenHooks::open(QStringLiteral("ActivityChapResid"), {{Pay_Recive::ID, id},
                                                                    {QStringLiteral("person_id"), personId},
                                                                    {QStringLiteral("cheque_id"), qint64(0)}});
        }};
    // The editor opens from the copied record, and refresh goes along so the caller can read the
    // data again afterwards.
    rows << BottomSheetStruct{
        .title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [record, refresh] {
            MyBottomSheet::closeShown();
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditPayRecive"), payEditorArgs(record), refresh);
        }};
    const QString removeTitle = pay ? QStringLiteral("حذف پرداختی") : QStringLiteral("حذف دریافتی");
    // The shared row brings the permission check, the question and the error message. The remove
    // step may therefore simply throw on failure, and afterDelete follows only a removal that
    // succeeded.
    rows << TreasuryPage::removalRow({.title = removeTitle,
                                      .right = pay ? QStringLiteral("edit_pay") : QStringLiteral("edit_recive"),
                                      .id = id,
                                      .question = QStringLiteral("آیا برای حذف مطمئن هستید؟"),
                                      .dialogTitle = removeTitle,
                                      .remove = [id] { Pay_Recive::remove(id); },
                                      .afterDelete = afterDelete});
    MyBottomSheet(context, rows).show();
}
