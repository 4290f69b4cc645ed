/*
 * Runs the cheque editor around one form value, m_form, which ChequeEditing opens, checks and
 * saves. Typed text and dates live in controls made once by the constructor, while the frame
 * around them is rebuilt when the payer or receiver changes, because the sides decide which fields
 * appear. Pickers put the chosen id straight into m_form and the matching name into a field; the
 * other values reach m_form through readFields(). A save therefore reads the fields first, then
 * checks, may ask a question and start over, and writes last.
 */
#include "treasury/screens/ActivityAddOrEditCheque.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/TextController.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "records/Cheque.h"
#include "records/Cheque_Draft.h"
#include "records/FundAcc.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/TablesUi.h"

#include <QVBoxLayout>

#include <exception>

namespace {
// Each string is both a controller's key in m_fields and the object name of its edit field, so
// field() and a widget lookup use the same word.
const QString kChequePayer = QStringLiteral("payer");
const QString kChequeReceiver = QStringLiteral("receiver");
const QString kChequeAmount = QStringLiteral("amount");
const QString kChequeAccount = QStringLiteral("acc");
const QString kChequeBank = QStringLiteral("bank_name");
const QString kChequeNumber = QStringLiteral("cheque_number");
const QString kChequeInfo = QStringLiteral("info");
const QString kChequeEndorsee = QStringLiteral("transfer_to");

void editorAttention(const QString &text)
{
    MyPopup::MessageOptions o;
    o.desc = text;
    MyPopup::message(QStringLiteral("توجه"), o);
}
} // namespace

ActivityAddOrEditCheque::ActivityAddOrEditCheque(qint64 recordId, qint64 buySellId, qint64 payerId, qint64 receiverId,
                                                 bool isDraft, QWidget *parent)
    : QWidget(parent), m_form(ChequeEditing::open(recordId, buySellId, payerId, receiverId, isDraft))
{
    setObjectName(QStringLiteral("ActivityAddOrEditCheque"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    // These controllers are made once and reused by each build(), so text already typed survives a
    // change of payer or receiver. An account or endorsee id of 0 means none is chosen and gives
    // an empty field instead of a name lookup.
    m_fields = TreasuryPage::texts(
        this, {{kChequePayer, Person::getName(m_form.payer)},
               {kChequeReceiver, Person::getName(m_form.receiver)},
               {kChequeAmount, m_form.amount},
               {kChequeAccount, m_form.fundAccId > 0 ? FundAcc::getName(m_form.fundAccId) : QString()},
               {kChequeBank, m_form.bankName},
               {kChequeNumber, m_form.chequeNumber},
               {kChequeInfo, m_form.info},
               {kChequeEndorsee, m_form.transferToId > 0 ? Person::getName(m_form.transferToId) : QString()}});
    // A draft's key and a cheque's id come from different tables, so the picture is looked up
    // under the prefix of the table that recordId belongs to.
    m_img = TreasuryPage::picture(isDraft ? Cheque_Draft::preImageName : Cheque::preImageName, m_form.recordId);
    MyDateView::Options dueOptions;
    dueOptions.onlyDate = true;
    dueOptions.showClearBtn = true;
    // An empty date shows its label as the hint.
    dueOptions.hintColor = MyColors::text_gray();
    m_due = new MyDateView(m_form.dueDate, QStringLiteral("تاریخ سررسید"), dueOptions);
    m_due->setObjectName(QStringLiteral("due_date"));
    m_date = new MyDateView(m_form.dateTime, QStringLiteral("تاریخ ثبت"));
    m_date->setObjectName(QStringLiteral("date_time"));
    MyDateView::Options transferOptions;
    transferOptions.showClearBtn = true;
    transferOptions.hintColor = MyColors::text_gray();
    m_transferDate = new MyDateView(m_form.transferDate, QStringLiteral("تاریخ واگذاری"), transferOptions);
    m_transferDate->setObjectName(QStringLiteral("transfer_date_time"));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // build() hands its content to m_page, so the column has to be set before the first build.
    m_page.setColumn(col);
    build();
}

QString ActivityAddOrEditCheque::title() const
{
    return ChequeEditing::isNew(m_form) ? QStringLiteral("افزودن چک") : QStringLiteral("ویرایش چک");
}

// Copies what can be typed or dated into m_form. The payer, receiver, account and endorsee are
// left out because their setters store the ids directly; their fields hold just names.
void ActivityAddOrEditCheque::readFields()
{
    m_form.amount = m_fields[kChequeAmount]->text();
    m_form.bankName = m_fields[kChequeBank]->text();
    m_form.chequeNumber = m_fields[kChequeNumber]->text();
    m_form.info = m_fields[kChequeInfo]->text();
    m_form.dueDate = m_due->text();
    m_form.dateTime = m_date->text();
    m_form.transferDate = m_transferDate->text();
}

void ActivityAddOrEditCheque::build()
{
    // The kept controls outlive the frame they sit in.
    for (QWidget *kept : QList<QWidget *>{m_img, m_due, m_date, m_transferDate}) {
        // A Qt parent deletes its children, so the controls are moved back to the editor before
        // their old frame goes. Hiding them keeps one that this build does not place, such as the
        // transfer date of a cheque that is not a received one, from floating loose on the page.
        kept->setParent(this);
        kept->hide();
    }
    // The permission asked for depends on whether the cheque is new. After a refusal the kept
    // controls stay hidden, since the lines that show them are not reached.
    if (m_page.refused(ChequeEditing::isNew(m_form) ? QStringLiteral("add_cheque") : QStringLiteral("edit_cheque"),
                       m_form.recordId))
        return;
    // A field given onTap is a picker's: it is read-only, so its text changes through the setter
    // that also stores the id, and name and id stay in step.
    const auto text = [this](const QString &name, const QString &label, std::function<void()> onTap = {}) {
        MyEditText::Options o;
        o.controller = m_fields.value(name);
        o.labelText = label;
        if (onTap) {
            o.readOnly = true;
            o.autoFocus = false; // a picker's field: the typing starts at the amount
            o.onTap = std::move(onTap);
        }
        auto *e = new MyEditText(o);
        e->setObjectName(name);
        return e;
    };
    const auto personField = [this](const QString &name, const QString &label, qint64 id, bool payer) {
        return TreasuryPage::personField(m_fields.value(name), name, label, id, false,
                                         [this, payer] { openPersonPicker(payer); });
    };
    QList<QWidget *> first{personField(kChequePayer, QStringLiteral("پرداخت کننده"), m_form.payer, true),
                           personField(kChequeReceiver, QStringLiteral("دریافت کننده"), m_form.receiver, false)};
    MyEditText::Options ao;
    ao.controller = m_fields.value(kChequeAmount);
    ao.labelText = QStringLiteral("مبلغ چک");
    ao.isPrice = true;
    auto *amount = new MyEditText(ao);
    amount->setObjectName(kChequeAmount);
    first << amount;
    // When a change of side removes this field, its controller and m_form.fundAccId keep the last
    // account picked, and a later build that shows the field again shows that account.
    if (ChequeEditing::isPaid(m_form))
        first << text(kChequeAccount, QStringLiteral("حساب بانکی"), [this] { openAccountPicker(); });
    first << m_due << m_date << text(kChequeBank, QStringLiteral("بانک صادر کننده"))
          << text(kChequeNumber, QStringLiteral("شماره چک"));
    first << TreasuryPage::infoField(m_fields.value(kChequeInfo), kChequeInfo);
    for (QWidget *kept : QList<QWidget *>{m_due, m_date})
        kept->show();

    auto *basics = new MyExpandLayout(first, QStringLiteral("اطلاعات اولیه"));
    basics->setObjectName(QStringLiteral("basics"));
    QList<QWidget *> sections{basics};
    // The transfer date is shown just in this branch; otherwise it remains a hidden child of the
    // editor.
    if (ChequeEditing::isReceived(m_form)) {
        m_transferDate->show();
        auto *endorse = new MyExpandLayout(
            {text(kChequeEndorsee, QStringLiteral("واگذاری چک به"), [this] { openEndorseePicker(); }), m_transferDate},
            QStringLiteral("واگذاری چک"));
        endorse->setObjectName(QStringLiteral("endorsement"));
        sections << endorse;
    }
    m_img->show();
    m_page.show(TreasuryPage::editorFrame(
        this, m_img, sections, [this] { save(); }, title()));
}

// The test of whether this side may be changed sits here, in front of the picker; setPayer() and
// setReceiver() do not repeat it.
void ActivityAddOrEditCheque::openPersonPicker(bool payer)
{
    if (!ChequeEditing::canPickPerson(m_form, payer))
        return;
    ActivitySelect::pickFor(this, QStringLiteral("person"), [this, payer](qint64 id) { setSide(payer, id); });
}

void ActivityAddOrEditCheque::setPayer(qint64 id) { setSide(true, id); }

void ActivityAddOrEditCheque::setReceiver(qint64 id) { setSide(false, id); }

void ActivityAddOrEditCheque::setSide(bool payer, qint64 id)
{
    // m_form takes in the typed values first, so that build() decides on current data. For
    // setSide(true, 7), payer becomes 7, the payer field shows that person's name, and the frame
    // is rebuilt with the account field and endorsement section that now apply.
    readFields();
    (payer ? m_form.payer : m_form.receiver) = id;
    m_fields[payer ? kChequePayer : kChequeReceiver]->setText(Person::getName(id));
    build();
}

void ActivityAddOrEditCheque::openAccountPicker()
{
    ActivitySelect::pickFor(this, QStringLiteral("acc"), [this](qint64 id) { setAccount(id); });
}

void ActivityAddOrEditCheque::setAccount(qint64 id)
{
    // The id is what gets saved and the text is for display, so both change together. No rebuild
    // follows, unlike in setSide().
    m_form.fundAccId = id;
    m_fields[kChequeAccount]->setText(FundAcc::getName(id));
}

void ActivityAddOrEditCheque::openEndorseePicker()
{
    ActivitySelect::pickFor(this, QStringLiteral("person"), [this](qint64 id) { setEndorsee(id); },
                            {ChequeEditing::ownPerson(m_form)});
}

void ActivityAddOrEditCheque::setEndorsee(qint64 id)
{
    m_form.transferToId = id;
    m_fields[kChequeEndorsee]->setText(Person::getName(id));
}

void ActivityAddOrEditCheque::save()
{
    readFields();
    const ChequeEditing::Check check = ChequeEditing::check(m_form);
    // Tested after check(). Without an endorsee, the name and transfer date are emptied on screen,
    // even if the save is then refused or stops at the question below.
    if (m_form.transferToId == 0) {
        m_fields[kChequeEndorsee]->setText({});
        m_transferDate->setText({});
    }
    // A refusal comes before the payer question, so the user is not asked to confirm a form that
    // would be turned down anyway.
    if (!check.refusal.isEmpty()) {
        editorAttention(check.refusal);
        return;
    }
    if (check.askPayer) {
        QPointer<ActivityAddOrEditCheque> self(this);
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral("پرداخت کننده چک انتخاب نشده است.");
        o.yes = QStringLiteral("ذخیره کن");
        // The dialog is answered after this save() has returned with nothing written, and the
        // editor may be gone by then, which the QPointer detects. A yes clears askPayer and runs
        // save() from the top, so the fields are read and checked again.
        o.yes_work = [self] {
            if (!self)
                return;
            self->m_form.askPayer = false;
            self->save();
        };
        MyPopup::dialogAlert(QStringLiteral("توجه"), o);
        return;
    }
    // The table name is the cheque's in both modes; the draft flag beside it tells a working copy
    // from a real record.
    TreasuryPage::saveAndClose(this, m_img, ChequeEditing::isNew(m_form), m_form.draft, Cheque::TABLE,
                               [this](Img::TakenPicture *picture) { return ChequeEditing::save(m_form, picture); });
}
