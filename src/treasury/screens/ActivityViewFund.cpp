/*
 * Shows one cash box or bank account with its details, totals and balance, and builds the action
 * sheet for such a holder. The constructor prepares the column, recomputes the stored totals and
 * calls build(), which reads the record again and puts a new frame into m_page. Editors opened
 * from the page or its sheet get a rebuild callback, so control returns to build() and the page
 * follows the database. The sheet's rows work on a copy of the record and report back only through
 * the two callbacks, which lets callers other than this page use it too.
 */
#include "treasury/screens/ActivityViewFund.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/Settings.h"
#include "records/Deposit.h"
#include "records/Withdrawal.h"
#include "treasury/HolderEditing.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"

#include <QVBoxLayout>

namespace {

// Numbers keep their order of digit groups inside the right-to-left table; empty stays empty.
QString leftToRight(const QString &t) { return t.isEmpty() ? t : QChar(0x202A) + t + QChar(0x202C); }

// Anything that is not TYPE_CASH counts as a bank account, so a further type value would get the
// bank texts, right and editor.
bool isBank(const FundAcc_i &r) { return r.type != FundAcc::TYPE_CASH; }
QString holderEditorOf(const FundAcc_i &r)
{
    return isBank(r) ? QStringLiteral("ActivityAddOrEditAcc") : QStringLiteral("ActivityAddOrEditFund");
}
// The report's close callback is optional; the page's own button leaves it empty, so closing that
// report does not rebuild the page.
void openReport(qint64 id, std::function<void()> onClose = {})
{
    ScreenHooks::open(QStringLiteral("ActivityReport"), {{FundAcc::ID, id}}, std::move(onClose));
}

} // namespace

// The public constructor fixes the kind to cash; another kind has to come through the protected
// constructor below.
ActivityViewFund::ActivityViewFund(qint64 fundAccId, QWidget *parent)
    : ActivityViewFund(fundAccId, FundAcc::TYPE_CASH, parent)
{ }

ActivityViewFund::ActivityViewFund(qint64 fundAccId, int type, QWidget *parent)
    : QWidget(parent), m_id(fundAccId), m_type(type)
{
    // The column must be set before build(), because m_page adds each frame to it.
    m_page.setColumn(TreasuryPage::prepare(this, QStringLiteral("ActivityViewFund")));
    // The totals are recomputed once, when the view opens.
    TreasuryPage::write([fundAccId] { FundAcc::update(fundAccId); }, QString());
    // This runs whatever write() answered: a failed recomputation shows its message, then the page
    // is still built from the stored record.
    build();
}

void ActivityViewFund::build()
{
    // The kind given at construction decides the page's right, texts and refresh, while the sheet
    // and the choice of editor go by the record's own type.
    const bool bank = m_type != FundAcc::TYPE_CASH;
    // Called once at the start of each build: besides checking the right it counts the build and
    // discards the old frame. On a denial the no-permission page is already in the column, so
    // nothing more is added.
    if (m_page.refused(bank ? QStringLiteral("view_acc") : QStringLiteral("view_fund"), m_id))
        return;
    FundAcc_i r = FundAcc::getInstance(m_id);
    // The id is set from the page's own, since the edit button and the sheet's rows take their
    // target from this copy.
    r.fund_acc_id = m_id;
    // The leading space separates the unit from the amount, as the text is appended directly to
    // it.
    const QString currency = QLatin1Char(' ') + G::currency();

    QList<MyTableRow::Ptr> info;
    if (bank) {
        info << MyTableRow::line(QStringLiteral("عنوان حساب بانکی"), r.name)
             << MyTableRow::line(QStringLiteral("نام دارنده حساب"), r.owner_name)
             << MyTableRow::line(QStringLiteral("شماره حساب"), leftToRight(r.account_number))
             << MyTableRow::line(QStringLiteral("شماره کارت"), leftToRight(r.card_number))
             << MyTableRow::line(QStringLiteral("شبا"), leftToRight(r.shaba_number))
             << MyTableRow::line(QStringLiteral("شعبه بانک"), r.bank_branch);
    } else {
        info << MyTableRow::line(QStringLiteral("عنوان صندوق"), Test::bold(r.name));
    }
    info << MyTableRow::line(QStringLiteral("اطلاعات بیشتر"), r.info);
    const QString infoTitle = bank ? QStringLiteral("اطلاعات حساب بانکی") : QStringLiteral("اطلاعات صندوق");
    auto *infoSection = new MyExpandLayout({MyTableRow::myTable(info)}, infoTitle);
    infoSection->setObjectName(QStringLiteral("holderInfo"));

    const QList<MyTableRow::Ptr> totals{
        MyTableRow::line(QStringLiteral("مجموع واریزی"),
                         Formater::amountBold(r.deposit, r.LONG_AMOUNTS.text(FundAcc::DEPOSIT)) + currency),
        MyTableRow::line(QStringLiteral("مجموع برداشت"),
                         Formater::amountBold(r.withdrawal, r.LONG_AMOUNTS.text(FundAcc::WITHDRAWAL)) + currency),
        MyTableRow::line(QStringLiteral("موجودی"), Formater::amountBold(r.BALANCE, r.balanceText()) + currency)};
    // The id is copied so that the button's callback does not need the page object.
    const qint64 id = m_id;
    auto *report =
        new MyBtn([id] { openReport(id); }, QStringLiteral("برای مشاهده لیست واریزی و برداشت روی این قسمت کلیک کنید."),
                  {.text_size = 13, .type = 3, .wrap = true});
    report->setObjectName(QStringLiteral("reportButton"));
    auto *totalsSection = new MyExpandLayout({MyTableRow::myTable(totals)}, QStringLiteral("موجودی"));
    totalsSection->setObjectName(QStringLiteral("holderTotals"));
    // Side by side the two sections would shrink to their texts and break the amounts.
    for (MyExpandLayout *section : {infoSection, totalsSection})
        section->setMinimumWidth(320);

    // The callbacks below can run after a screen above has closed, when this page may be gone.
    // QPointer turns null once the widget is destroyed, so they then do nothing.
    QPointer<ActivityViewFund> self(this);
    const auto rebuild = [self] {
        if (self)
            self->build();
    };
    MyScaffold::ViewOptions o;
    o.table_name = FundAcc::TABLE;
    o.id = m_id;
    // A cash box's pull-down only synchronises; a bank account's reads it again afterwards.
    if (bank)
        o.onRefresh = rebuild;
    // The record is captured by value: the sheet shows the state of this build, and a rebuild
    // installs a new callback with the new record. Removal closes the page instead of rebuilding
    // it, as its record no longer exists.
    o.right_fun = [self, r, rebuild] {
        if (self)
            holderSheet(self, r, rebuild, [self] {
                if (self)
                    Common::closePage(self);
            });
    };
    m_page.show(MyScaffold::getViewUi(
        [r, rebuild] {
            ScreenHooks::open(holderEditorOf(r), {{FundAcc::ID, r.fund_acc_id}}, rebuild);
        },
        {infoSection, totalsSection, report}, this,
        bank ? QStringLiteral("اطلاعات حساب بانکی") : QStringLiteral("اطلاعات صندوق"), o));
}

void ActivityViewFund::openBottomSheet(QWidget *context, const FundAcc_i &record, std::function<void()> afterChange,
                                       std::function<void()> afterRemove)
{
    holderSheet(context, record, std::move(afterChange), std::move(afterRemove));
}

void ActivityViewFund::holderSheet(QWidget *context, const FundAcc_i &record, std::function<void()> afterChange,
                                   std::function<void()> afterRemove)
{
    // The id comes from the record passed in, so callers must have fund_acc_id filled before
    // opening the sheet.
    const qint64 id = record.fund_acc_id;
    const bool bank = isBank(record);
    const QString editRight = bank ? QStringLiteral("edit_acc") : QStringLiteral("edit_fund");
    // Closes the sheet before opening the next screen, so it does not stay over it, and hands
    // afterChange along as that screen's close callback. The lambda holds its own copy because it
    // is used after this method has returned.
    const auto openAbove = [afterChange](const QString &screen, const ScreenHooks::Args &args) {
        MyBottomSheet::closeShown();
        ScreenHooks::open(screen, args, afterChange);
    };
    QList<BottomSheetStruct> rows;
    // A zero record id goes with the holder's id, which tells the editor which holder the new
    // deposit belongs to.
    rows << BottomSheetStruct{
        .title = QStringLiteral("واریزی جدید"), .icon = MyIcons::Kind::ArrowDown, .onClick = [openAbove, id] {
            openAbove(QStringLiteral("ActivityAddOrEditDeposit"), {{Deposit::ID, qint64(0)}, {FundAcc::ID, id}});
        }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("برداشت جدید"), .icon = MyIcons::Kind::ArrowUp, .onClick = [openAbove, id] {
            openAbove(QStringLiteral("ActivityAddOrEditWithdrawal"), {{Withdrawal::ID, qint64(0)}, {FundAcc::ID, id}});
        }};
    rows << BottomSheetStruct{.title = QStringLiteral("لیست واریزی‌ها و برداشت‌ها"),
                              .icon = MyIcons::Kind::ListLines,
                              .onClick = [openAbove, id] {
                                  openAbove(QStringLiteral("ActivityReport"), {{FundAcc::ID, id}});
                              }};
    // The row is left out for the holder that is already the default; choosing it again would
    // change nothing.
    if (FundAcc::getDefId() != id) {
        // The default holder is what every new payment and cost proposes: changing it is an edit.
        rows << BottomSheetStruct{
            .title = bank ? QStringLiteral("انتخاب بعنوان حساب پیش‌فرض")
                          : QStringLiteral("انتخاب بعنوان صندوق پیش‌فرض"),
            .icon = MyIcons::Kind::Check,
            .onClick = [id, editRight, afterChange] {
                // The right is checked at the tap, not when the sheet is built, so the row is
                // visible to users who may not use it.
                if (Access::isDeny(editRight, id)) {
                    Access::noPermissionPopup();
                    return;
                }
                // On failure write() has shown the reason; the sheet stays open and afterChange is
                // not run.
                if (!TreasuryPage::write([id] { Settings::setInt(QStringLiteral("fund_def"), id); }))
                    return;
                MyBottomSheet::closeShown();
                // Callers may pass an empty callback, and calling an empty std::function throws.
                if (afterChange)
                    afterChange();
            }};
    }
    rows << BottomSheetStruct{
        .title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [openAbove, record] {
            openAbove(holderEditorOf(record), {{FundAcc::ID, record.fund_acc_id}});
        }};
    const QString removeTitle = bank ? QStringLiteral("حذف حساب بانکی") : QStringLiteral("حذف صندوق");
    rows << BottomSheetStruct{
        .title = removeTitle,
        .icon = MyIcons::Kind::Delete,
        .onClick = [record, bank, editRight, removeTitle, afterRemove] {
            const qint64 id = record.fund_acc_id;
            // A true answer ends the removal here, before the right is checked or the question
            // asked.
            if (FundAcc::checkFundAccIsRemovable(id))
                return;
            if (Access::isDeny(editRight, id)) {
                Access::noPermissionPopup();
                return;
            }
            // The sheet goes before the question appears; the dialog's callback holds its own
            // copies and needs nothing from the sheet.
            MyBottomSheet::closeShown();
            MyPopup::AlertOptions o;
            o.desc = bank ? QStringLiteral("آیا برای حذف حساب بانکی مطمئن هستید؟")
                          : QStringLiteral("آیا برای حذف صندوق مطمئن هستید؟");
            o.title_icon = MyIcons::Kind::Delete;
            o.yes_work = [id, afterRemove] {
                // If the removal throws, the message is shown and afterRemove is skipped, so the
                // page behind stays open on a record that still exists.
                if (!TreasuryPage::write([id] { HolderEditing::remove(id); }, QStringLiteral("حذف انجام نشد: ")))
                    return;
                if (afterRemove)
                    afterRemove();
            };
            MyPopup::dialogAlert(removeTitle + QLatin1Char(' ') + FundAcc::getName(id), o);
        }};
    MyBottomSheet(context, rows).show();
}
