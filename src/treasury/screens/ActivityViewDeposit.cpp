/*
 * Shows a deposit or a withdrawal with one page class, steered by the side it was made with. Both
 * records are first copied into one common shape, so the layout code differs only in labels and
 * rights. The page reads the movement again at each build, and its reason row leads to the records
 * linked with it. The action sheet serves both sides too; it gets plain values instead of a record
 * and reports an edit or a removal through callbacks.
 */
#include "treasury/screens/ActivityViewDeposit.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/FundAcc.h"
#include "records/Pay_Recive.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"

#include <QVBoxLayout>

using MovementEditing::Side;

namespace {

// What a view shows of either kind of movement.
struct Shown
{
    // The cash box or bank account the money went into or came out of.
    qint64 holder = 0;
    // A double is exact for whole numbers only up to 2^53: 9007199254740993 would become
    // 9007199254740992. That is why longPrice travels beside it.
    double price = 0;
    QString dateTime;
    QString info;
    qint64 insertTimeMilli = 0;
    QString longPrice; // the price's stored text where its double cannot hold it whole
};

// Reads the movement from the table of its side. The values are matched to the fields of Shown by
// position, so a change in the order there has to be made in both returns.
Shown shownOf(Side side, qint64 id)
{
    if (side == Side::Deposit) {
        const Deposit_i d = Deposit::getInstance(id);
        return {d.fund_acc_id, d.price, d.date_time, d.info, d.insert_time_milli, d.LONG_AMOUNTS.text(Deposit::PRICE)};
    }
    const Withdrawal_i w = Withdrawal::getInstance(id);
    return {w.fund_acc_id, w.price, w.date_time, w.info, w.insert_time_milli, w.LONG_AMOUNTS.text(Withdrawal::PRICE)};
}

QString movementEditorOf(Side side)
{
    return side == Side::Deposit ? QStringLiteral("ActivityAddOrEditDeposit")
                                 : QStringLiteral("ActivityAddOrEditWithdrawal");
}

// The id goes under the key of its own table, so the deposit editor is not given a withdrawal's
// id. The holder is sent as 0, as the movement already exists and has its own.
void openMovementEditor(Side side, qint64 id, std::function<void()> onClose)
{
    const QString &key = side == Side::Deposit ? Deposit::ID : Withdrawal::ID;
    ScreenHooks::open(movementEditorOf(side), {{key, id}, {FundAcc::ID, qint64(0)}}, std::move(onClose));
}

} // namespace

// The public way in is fixed to deposits; a withdrawal page has to come through the protected
// constructor with its own side.
ActivityViewDeposit::ActivityViewDeposit(qint64 depositId, QWidget *parent)
    : ActivityViewDeposit(Side::Deposit, depositId, parent)
{ }

// Side and id are set before build() runs, since both the right to check and the table to read
// depend on them.
ActivityViewDeposit::ActivityViewDeposit(Side side, qint64 id, QWidget *parent)
    : QWidget(parent), m_side(side), m_id(id)
{
    m_page.setColumn(TreasuryPage::prepare(this, QStringLiteral("ActivityViewDeposit")));
    build();
}

// Checks the view right of the side, reads the movement and shows a new scaffold. It is also the
// callback after an edit, so it takes nothing from the previous build.
void ActivityViewDeposit::build()
{
    const bool deposit = m_side == Side::Deposit;
    if (m_page.refused(deposit ? QStringLiteral("view_deposit") : QStringLiteral("view_withdrawal"), m_id))
        return;
    const Shown r = shownOf(m_side, m_id);
    QPointer<ActivityViewDeposit> self(this);
    const QString title = deposit ? QStringLiteral("اطلاعات واریزی") : QStringLiteral("اطلاعات برداشت");
    const QString reason = deposit ? Deposit::getResion(m_id) : Withdrawal::getResion(m_id);
    const QList<MyTableRow::Ptr> rows{
        MyTableRow::line(deposit ? QStringLiteral("واریز به") : QStringLiteral("برداشت از"), FundAcc::getName(r.holder),
                         [holder = r.holder] { FundAcc::view(holder); }),
        MyTableRow::line(deposit ? QStringLiteral("مبلغ واریزی") : QStringLiteral("مبلغ برداشت"),
                         Formater::amountBold(r.price, r.longPrice) + QLatin1Char(' ') + G::currency()),
        MyTableRow::line(deposit ? QStringLiteral("تاریخ واریز") : QStringLiteral("تاریخ برداشت"),
                         Common::dateWithAge(r.dateTime)),
        MyTableRow::line(deposit ? QStringLiteral("علت واریزی") : QStringLiteral("علت برداشت"), Test::bold(reason),
                         [self] {
                             // Links are looked up at the tap and not at the build, so the row
                             // opens what the movement is tied to by then.
                             if (self)
                                 self->openReason();
                         }),
        MyTableRow::line(QStringLiteral("اطلاعات بیشتر"), r.info)};
    auto *section = new MyExpandLayout({MyTableRow::myTable(rows)}, title);
    section->setObjectName(QStringLiteral("movementInfo"));

    const auto rebuild = [self] {
        if (self)
            self->build();
    };
    MyScaffold::ViewOptions o;
    o.table_name = MovementEditing::table(m_side);
    o.id = m_id;
    // The pull-down reads the movement again after its synchronisation run.
    o.onRefresh = rebuild;
    // Amount and text are captured as of this build for the title of the delete question, while
    // side and id come from the page, where they stay fixed.
    o.right_fun = [self, rebuild, price = r.price, longPrice = r.longPrice] {
        if (self)
            movementSheet(self, self->m_side, self->m_id, price, longPrice, rebuild, [self] {
                // After a removal there is nothing left to read, so the page closes instead of
                // rebuilding.
                if (self)
                    Common::closePage(self);
            });
    };
    const Side side = m_side;
    const qint64 id = m_id;
    m_page.show(MyScaffold::getViewUi([side, id, rebuild] { openMovementEditor(side, id, rebuild); }, {section}, this,
                                      title, o));
}

// Opens the records behind the movement. An id of 0 or less counts as no link, so a movement with
// no links opens nothing. The tests do not exclude one another: if two ids were set, both views
// would be opened.
void ActivityViewDeposit::openReason()
{
    const MovementEditing::Links l = MovementEditing::liveLinks(m_side, m_id);
    if (l.payment > 0)
        Pay_Recive::view(l.payment);
    if (l.cheque > 0)
        Cheque::view(l.cheque);
    // The other half of a transfer is of the opposite kind: for a deposit whose pair is 12,
    // withdrawal 12 is opened.
    if (l.pair > 0) {
        if (m_side == Side::Deposit)
            Withdrawal::view(l.pair);
        else
            Deposit::view(l.pair);
    }
    if (l.cost > 0)
        Cost::view(l.cost);
}

// Unpacks a deposit record for the shared sheet, passing the stored text of the amount along with
// its number.
void ActivityViewDeposit::openBottomSheet(QWidget *context, const Deposit_i &record, std::function<void()> reload,
                                          std::function<void()> removeItem)
{
    movementSheet(context, Side::Deposit, record.deposit_id, record.price, record.LONG_AMOUNTS.text(Deposit::PRICE),
                  std::move(reload), std::move(removeItem));
}

// Builds the sheet for either side. The row callbacks keep copies of all they need, so they do not
// depend on the caller's variables. The edit row hands afterChange to the editor; the delete row
// runs afterRemove only once the removal has been written.
void ActivityViewDeposit::movementSheet(QWidget *context, Side side, qint64 id, double price, const QString &longPrice,
                                        std::function<void()> afterChange, std::function<void()> afterRemove)
{
    const bool deposit = side == Side::Deposit;
    QList<BottomSheetStruct> rows;
    rows << BottomSheetStruct{
        .title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [side, id, afterChange] {
            MyBottomSheet::closeShown();
            openMovementEditor(side, id, afterChange);
        }};
    const QString removeTitle = deposit ? QStringLiteral("حذف واریزی") : QStringLiteral("حذف برداشت");
    rows << BottomSheetStruct{
        .title = removeTitle,
        .icon = MyIcons::Kind::Delete,
        .onClick = [side, id, price, longPrice, removeTitle, afterRemove] {
            const bool deposit = side == Side::Deposit;
            // The right is tested at the tap, before the sheet closes, and follows the side, so a
            // user may be allowed to remove deposits but not withdrawals.
            if (Access::isDeny(deposit ? QStringLiteral("edit_deposit") : QStringLiteral("edit_withdrawal"), id)) {
                Access::noPermissionPopup();
                return;
            }
            MyBottomSheet::closeShown();
            MyPopup::AlertOptions o;
            o.desc = deposit ? QStringLiteral("آیا برای حذف واریزی مطمئن هستید؟")
                             : QStringLiteral("آیا برای حذف برداشت مطمئن هستید؟");
            o.title_icon = MyIcons::Kind::Delete;
            o.yes = QStringLiteral("بله");
            o.no = QStringLiteral("نه");
            o.no_work = [] {};
            o.yes_work = [side, id, afterRemove] {
                // Either half of a transfer takes the other with it.
                const auto remove = [side, id] {
                    if (side == Side::Deposit)
                        Deposit::remove(id);
                    else
                        Withdrawal::remove(id);
                };
                // A failed removal ends here, so afterRemove does not close a page or drop a row
                // whose movement still exists.
                if (!TreasuryPage::write(remove, QStringLiteral("حذف انجام نشد: ")))
                    return;
                if (afterRemove)
                    afterRemove();
            };
            // The amount stands in the title so the user can tell which movement is about to go;
            // the long text is passed too, as a rounded figure would mislead here.
            MyPopup::dialogAlert(removeTitle + QLatin1Char(' ') + Formater::amountBold(price, longPrice), o);
        }};
    MyBottomSheet(context, rows).show();
}
