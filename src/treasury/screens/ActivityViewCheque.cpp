/*
 * Shows one cheque as a page and moves it between its states. Each build reads the record again,
 * draws the state row and the detail tables, and hands them to the page's column, replacing what
 * was there. A tap on a segment goes through the right check first, then either writes a plain
 * state change or asks for confirmation and, where the route needs one, for an account before the
 * money moves. The shown state is kept apart from the control, so a refused, cancelled or failed
 * move can be put back. After each write attempt the page is rebuilt or the control is reset to
 * that state.
 */
#include "treasury/screens/ActivityViewCheque.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "treasury/ChequeEditing.h"
#include "treasury/ChequePassing.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/SegmentedControl.h"
#include "ui/TablesUi.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

// The segments in their order and the state each stands for.
const QList<int> kSegmentStates{Cheque::PASSED, Cheque::PENDING, Cheque::NOT_PASSED};

// Shared by the page's edit button, the sheet's edit row and the confirmation after a pass, so
// these notices look alike.
void viewAttention(const QString &text)
{
    MyPopup::MessageOptions o;
    o.desc = text;
    MyPopup::message(QStringLiteral("توجه"), o);
}

// Reports an exception from passing a cheque; what() gives raw bytes, which are read as UTF-8 so
// that Persian text in it stays legible.
void passFailed(const std::exception &e)
{
    MyPopup::MessageOptions o;
    o.desc = QStringLiteral("ثبت انجام نشد: ") + QString::fromUtf8(e.what());
    MyPopup::message(QStringLiteral("خطا"), o);
}

// Kept once so that the page and the sheet refuse an edit with the same words.
const QString kPassedNoEdit = ChequeEditing::passedNoEdit();

// Arguments for editing an existing cheque: only the id carries information, while the others are
// passed as fixed values. The casts keep those literals 64-bit like the id.
ScreenHooks::Args editorArgs(qint64 id)
{
    return {{Cheque::ID, id},
            {Cheque::BUY_SELL_ID, qint64(0)},
            {Cheque::PAYER_ID, qint64(-1)},
            {Cheque::RECEIVER_ID, qint64(-1)},
            {QStringLiteral("is_draft"), false}};
}

} // namespace

// The stored state is read before the first build, because build() uses m_shown to choose the
// segment.
ActivityViewCheque::ActivityViewCheque(qint64 chequeId, QWidget *parent)
    : QWidget(parent), m_id(chequeId), m_shown(int(Cheque::pass_state(chequeId)))
{
    // A stored 0 counts as pending.
    if (m_shown == 0)
        m_shown = Cheque::PENDING;
    // The column has to be set before build(), which shows its content through m_page.
    m_page.setColumn(TreasuryPage::prepare(this, QStringLiteral("ActivityViewCheque")));
    build();
}

// Puts the day count in place of the X in the template. A blank date is caught before the calendar
// call, and any count below 1 gives an empty text, so the due date row then shows the date without
// a note.
QString ActivityViewCheque::daysLeftText(const QString &dueDate)
{
    if (dueDate.trimmed().isEmpty())
        return {};
    const int n = MyDate::howDayRemining(dueDate);
    if (n < 1)
        return {};
    return QStringLiteral("(X روز دیگر)").replace(QLatin1Char('X'), QString::number(n));
}

// Draws the page from the stored record and can be run any number of times; it is also the
// callback after an edit, a refresh or a sheet action. Whether the state can still be changed is
// decided by the record just read, while m_shown only picks the segment.
void ActivityViewCheque::build()
{
    // Cleared first because a refused page and a passed cheque both end up without a control, and
    // chooseState() tests this pointer before using it.
    m_control = nullptr;
    if (m_page.refused(QStringLiteral("view_cheque"), m_id))
        return;
    Cheque_i r = Cheque::getInstance(m_id);
    // The id is set by hand because the sheet opened from this copy takes its target from
    // cheque_id.
    r.cheque_id = m_id;
    // A receiver of -1 marks a cheque that came in; it changes the date label below and adds the
    // endorsement section.
    const bool received = r.RECEIVER_ID == -1;
    QPointer<ActivityViewCheque> self(this);

    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("stateRow"));
    auto *row = new QHBoxLayout(top);
    row->addStretch();
    row->addWidget(new MyText(QStringLiteral("وضعیت چک: ")));
    if (r.IS_PASSED == Cheque::PASSED) {
        MyText::Options o;
        o.bold = true;
        // The deep green reads on the light page, the light green on the dark one.
        const bool deep = MyColors::contrast(MyColors::green(), MyColors::bg_light()) >= 4.5;
        o.color = deep ? MyColors::green() : MyColors::lightGreen();
        auto *passed = new MyText(Cheque::stateName(Cheque::PASSED), o);
        passed->setObjectName(QStringLiteral("passedText"));
        row->addWidget(passed);
    } else {
        // Names are built from kSegmentStates, so a segment's index is also its place in that
        // list. A pending cheque, for example, sits at index 1, and a tap on index 2 is turned
        // back into NOT_PASSED.
        QStringList names;
        for (int s : kSegmentStates)
            names << Cheque::stateName(s);
        m_control = new SegmentedControl(names, QStringLiteral("state_"), [] { return MyColors::color_primary(); });
        m_control->setObjectName(QStringLiteral("stateControl"));
        m_control->setChosen(int(kSegmentStates.indexOf(m_shown)));
        // The index is checked against the list before it is used, since at() must not be called
        // outside the range.
        connect(m_control, &SegmentedControl::clicked, this, [self](int index) {
            if (self && index >= 0 && index < kSegmentStates.size())
                self->chooseState(kSegmentStates.at(index));
        });
        row->addWidget(m_control);
    }
    row->addStretch();

    QList<MyTableRow::Ptr> rows;
    rows << MyTableRow::line(QStringLiteral("پرداخت کننده"), TablesUi::getCircleImageByName(r.payer_id),
                             [id = r.payer_id] { Person::view(id); });
    rows << MyTableRow::line(QStringLiteral("دریافت کننده"), TablesUi::getCircleImageByName(r.RECEIVER_ID),
                             [id = r.RECEIVER_ID] { Person::view(id); });
    // The stored text goes along with the number so that an amount too long for a double can still
    // be written out in full.
    rows << MyTableRow::line(QStringLiteral("مبلغ چک"),
                             Formater::amountBold(r.AMOUNT, r.LONG_AMOUNTS.text(Cheque::AMOUNT)) + QLatin1Char(' ')
                                 + G::currency());
    rows << MyTableRow::line(QStringLiteral("تاریخ سررسید"),
                             Test::bold(r.due_date) + QLatin1Char(' ') + Test::small(daysLeftText(r.due_date)));
    rows << MyTableRow::line(QStringLiteral("شماره چک"), Test::bold(r.cheque_number));
    rows << MyTableRow::line(QStringLiteral("بانک صادر کننده"), Test::bold(r.bank_name));
    rows << MyTableRow::line(received ? QStringLiteral("تاریخ دریافت") : QStringLiteral("تاریخ پرداخت"),
                             Common::dateWithAge(r.DATE_TIME));
    rows << MyTableRow::line(QStringLiteral("اطلاعات بیشتر"), Test::bold(r.INFO));
    auto *info = new MyExpandLayout({MyTableRow::myTable(rows)}, QStringLiteral("اطلاعات چک"));
    info->setObjectName(QStringLiteral("chequeInfo"));
    QList<QWidget *> children{top, info};
    // Only a received cheque can show whom it was handed on to; for a cheque paid out the section
    // is left out altogether.
    if (received) {
        auto *endorsement = new MyExpandLayout(
            {MyTableRow::myTable({MyTableRow::line(QStringLiteral("واگذار شده به"), Person::getName(r.TRANSFER_TO_ID)),
                                  MyTableRow::line(QStringLiteral("تاریخ واگذاری"), r.transfer_date_time)})},
            QStringLiteral("اطلاعات واگذاری"));
        endorsement->setObjectName(QStringLiteral("endorsementInfo"));
        children << endorsement;
    }

    // One callback serves the editor, the refresh and the sheet, so each of them ends in a fresh
    // read of the cheque.
    const auto rebuild = PageLook::call(this, &ActivityViewCheque::build);
    m_page.show(PageLook::recordView(
        this,
        {.id = m_id,
         .table = Cheque::TABLE,
         .title = QStringLiteral("اطلاعات چک"),
         .edit =
             [rebuild, passedNow = r.IS_PASSED == Cheque::PASSED, id = m_id] {
                 // The flag is the state at this build; a rebuild makes a new callback with the
                 // new state.
                 if (passedNow) {
                     viewAttention(kPassedNoEdit);
                     return;
                 }
                 ScreenHooks::open(QStringLiteral("ActivityAddOrEditCheque"), editorArgs(id), rebuild);
             },
         .refresh = rebuild,
         .more = PageLook::withView(
             this, [r, rebuild](ActivityViewCheque *v) { openBottomSheet(r, v, rebuild, PageLook::closer(v)); })},
        children));
}

// Handles a tap on a segment. The control is first put back to m_shown, so every early return
// leaves it showing the stored state. The right is checked here for both paths; confirmPass() and
// pass() do no check of their own. Passing goes through the dialog, the other two states are
// written at once, and any other value is ignored.
void ActivityViewCheque::chooseState(int state)
{
    // The control shows the stored state until a move is written.
    if (m_control)
        m_control->setChosen(int(kSegmentStates.indexOf(m_shown)));
    // Every move writes the cheque, and passing moves money: the cheque's edit right.
    if (Access::isDeny(QStringLiteral("edit_cheque"), m_id)) {
        Access::noPermissionPopup();
        return;
    }
    if (state == Cheque::PASSED) {
        confirmPass();
        return;
    }
    if (state != Cheque::PENDING && state != Cheque::NOT_PASSED)
        return;
    // Filled in by the lambda, so two outcomes stay apart: write() returning false means the move
    // failed, while changed staying false means it ran but altered nothing.
    bool changed = false;
    if (!TreasuryPage::write([&] { changed = ChequePassing::setState(m_id, state); })) {
        if (m_control)
            m_control->setChosen(int(kSegmentStates.indexOf(m_shown)));
        return;
    }
    // Passed meanwhile (another window): the view shows the stored state.
    m_shown = changed ? state : int(Cheque::pass_state(m_id));
    // If the cheque was passed elsewhere while the user tapped "not passed", changed is false,
    // m_shown takes the stored state, and this build replaces the control with the passed text.
    build();
}

// Asks before passing, then lets the cheque's route decide whether an account has to be chosen.
// The dialog and the picker answer through callbacks, so each of them checks that the page still
// exists.
void ActivityViewCheque::confirmPass()
{
    QPointer<ActivityViewCheque> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("چک پاس شده قابل ویرایش نیست. آیا مطمئن هستید؟");
    o.yes = QStringLiteral("بله");
    o.no = QStringLiteral("لغو");
    // Leaving the dialog keeps the stored state: a bounced cheque stays out of the balance.
    o.no_work = [] {};
    o.yes_work = [self] {
        if (!self)
            return;
        // Read again on the answer, not when the dialog opened, so the route follows the cheque as
        // it is stored at that moment.
        Cheque_i c = Cheque::getInstance(self->m_id);
        c.cheque_id = self->m_id;
        const ChequePassing::Route route = ChequePassing::route(c);
        if (route == ChequePassing::Route::Deposit || route == ChequePassing::Route::AskAccount) {
            ActivitySelect::Options so;
            so.kind = route == ChequePassing::Route::Deposit ? QStringLiteral("fund_acc") : QStringLiteral("acc");
            // Nothing is written until a holder is picked; closing the picker without a choice
            // leaves the cheque as it was.
            so.onPick = [self](qint64 holder) {
                if (self)
                    self->pass(holder);
            };
            ActivitySelect::select(so);
            return;
        }
        // These routes need no choice from the user, so 0 is passed in place of a holder.
        self->pass(0);
        // The page is tested again because it may have gone during the call. pass() sets m_shown
        // to PASSED only on success, so this notice does not follow a failure.
        if (self && route == ChequePassing::Route::StateOnly && self->m_shown == Cheque::PASSED)
            viewAttention(QStringLiteral("ثبت شد."));
    };
    MyPopup::dialogAlert(QStringLiteral("توجه"), o);
}

// Carries out the pass and redraws. On an exception m_shown keeps its old value and the page is
// built from the store again, so the screen does not claim a pass that was not written.
void ActivityViewCheque::pass(qint64 holder)
{
    try {
        ChequePassing::pass(m_id, holder);
    } catch (const std::exception &e) {
        passFailed(e);
        build();
        return;
    }
    m_shown = Cheque::PASSED;
    build();
}

// Works without a page: it needs only a record, a context widget and two callbacks. The edit row
// goes by the state in the record it was given, so that record should be freshly read.
void ActivityViewCheque::openBottomSheet(const Cheque_i &record, QWidget *context, std::function<void()> refresh,
                                         std::function<void()> afterDelete)
{
    // Copied out because the row callbacks run later, when the referenced record may no longer
    // exist.
    const qint64 id = record.cheque_id;
    QList<BottomSheetStruct> rows;
    rows << BottomSheetStruct{
        .title = QStringLiteral("چاپ رسید"), .icon = MyIcons::Kind::Print, .onClick = [id, refresh] {
            // The sheet is closed before the next screen opens, so it does not stay open over it.
            MyBottomSheet::closeShown();
            ScreenHooks::open(QStringLiteral("ActivityChapResid"),
                              {{QStringLiteral("pay_recive_id"), qint64(0)},
                               {QStringLiteral("person_id"), qint64(0)},
                               {Cheque::ID, id}},
                              refresh);
        }};
    rows << BottomSheetStruct{.title = QStringLiteral("ویرایش"),
                              .icon = MyIcons::Kind::Edit,
                              .onClick = [id, passed = record.IS_PASSED == Cheque::PASSED, refresh] {
                                  // The sheet stays open here, since nothing was started and its
                                  // other rows can still be used.
                                  if (passed) {
                                      viewAttention(kPassedNoEdit);
                                      return;
                                  }
                                  MyBottomSheet::closeShown();
                                  ScreenHooks::open(QStringLiteral("ActivityAddOrEditCheque"), editorArgs(id), refresh);
                              }};
    // Removal asks for the same right as editing; the title takes the name from the record given,
    // while the removal itself goes by id.
    rows << TreasuryPage::removalRow({.title = QStringLiteral("حذف چک"),
                                      .right = QStringLiteral("edit_cheque"),
                                      .id = id,
                                      .question = QStringLiteral("آیا برای حذف چک مطمئن هستید؟"),
                                      .dialogTitle = QStringLiteral("حذف چک ") + record.name,
                                      .remove = [id] { Cheque::remove(id); },
                                      .afterDelete = afterDelete});
    MyBottomSheet(context, rows).show();
}
