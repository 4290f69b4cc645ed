/*
 * Builds the editor page for one money movement of a holder; a side value switches it between
 * deposit and withdrawal labels, rights and pictures. The constructor opens a form, copies it into
 * text controllers and builds the widgets once. Typed edits stay in the controllers and the date
 * view until save() copies them back, has the form checked and passes it on for writing. The other
 * holder of a transfer goes into the form as soon as it is picked.
 */
#include "treasury/screens/ActivityAddOrEditDeposit.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/TextController.h"
#include "lists/screens/ActivitySelect.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Withdrawal.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/TablesUi.h"

#include <QPointer>
#include <QVBoxLayout>

using MovementEditing::Side;

namespace {
// These strings are both the keys of m_fields, as used by field(), and the object names of the
// widgets.
const QString kMovHolder = QStringLiteral("holder");
const QString kMovAmount = QStringLiteral("amount");
const QString kMovOther = QStringLiteral("other");
const QString kMovInfo = QStringLiteral("info");
} // namespace

ActivityAddOrEditDeposit::ActivityAddOrEditDeposit(qint64 depositId, qint64 fundAccId, QWidget *parent)
    : ActivityAddOrEditDeposit(Side::Deposit, depositId, fundAccId, parent)
{ }

ActivityAddOrEditDeposit::ActivityAddOrEditDeposit(Side side, qint64 id, qint64 fundAccId, QWidget *parent)
    : QWidget(parent), m_form(MovementEditing::open(side, id, fundAccId))
{
    m_col = TreasuryPage::prepare(this, QStringLiteral("ActivityAddOrEditDeposit"));
    // The controllers are made before build(), so field() finds them even when the page is
    // refused.
    for (const QString &c : {kMovHolder, kMovAmount, kMovOther, kMovInfo})
        m_fields.insert(c, new TextController({}, this));
    m_fields[kMovHolder]->setText(FundAcc::getName(m_form.holder));
    m_fields[kMovAmount]->setText(m_form.amount);
    // An id of 0 or less means no other holder, so the field starts empty and no name is looked
    // up.
    m_fields[kMovOther]->setText(m_form.other > 0 ? FundAcc::getName(m_form.other) : QString());
    m_fields[kMovInfo]->setText(m_form.info);
    build();
}

QString ActivityAddOrEditDeposit::title() const
{
    const bool deposit = m_form.side == Side::Deposit;
    if (MovementEditing::isNew(m_form))
        return deposit ? QStringLiteral("افزودن واریزی") : QStringLiteral("افزودن برداشت");
    return deposit ? QStringLiteral("ویرایش واریزی") : QStringLiteral("ویرایش برداشت");
}

void ActivityAddOrEditDeposit::build()
{
    const bool deposit = m_form.side == Side::Deposit;
    const bool isNew = MovementEditing::isNew(m_form);
    // Side and newness together pick one of four rights; an existing withdrawal, for example,
    // needs "edit_withdrawal".
    const QString right = deposit ? (isNew ? QStringLiteral("add_deposit") : QStringLiteral("edit_deposit"))
                                  : (isNew ? QStringLiteral("add_withdrawal") : QStringLiteral("edit_withdrawal"));
    // This has to come first: on refusal m_img and m_date stay null, which is why save() tests
    // m_denied before it touches them.
    m_denied = TreasuryPage::refusedPage(m_col, right, m_form.id);
    if (m_denied)
        return;
    m_img = TreasuryPage::picture(deposit ? Deposit::preImageName : Withdrawal::preImageName, m_form.id);

    const QString into = QStringLiteral("واریز به"), from = QStringLiteral("برداشت از");
    MyEditText::Options ho;
    ho.controller = m_fields.value(kMovHolder);
    ho.labelText = deposit ? into : from;
    // The movement's own holder is only shown; no tap handler is set, so it cannot be changed
    // here.
    ho.readOnly = true;
    auto *holder = new MyEditText(ho);
    holder->setObjectName(kMovHolder);

    MyEditText::Options ao;
    ao.controller = m_fields.value(kMovAmount);
    ao.labelText = (deposit ? QStringLiteral("مبلغ واریزی") : QStringLiteral("مبلغ برداشت")) + QStringLiteral(" (")
                   + G::currency() + QStringLiteral(") ");
    ao.isPrice = true;
    auto *amount = new MyEditText(ao);
    amount->setObjectName(kMovAmount);

    MyEditText::Options oo;
    oo.controller = m_fields.value(kMovOther);
    // The label is the opposite of the holder's: a deposit goes into the holder and comes from
    // this one.
    oo.labelText = deposit ? from : into;
    oo.readOnly = true;
    oo.alwaysShowClearBtn = false; // a chosen holder cannot be cleared
    oo.onTap = [this] { openOtherPicker(); };
    auto *other = new MyEditText(oo);
    other->setObjectName(kMovOther);

    m_date = new MyDateView(m_form.dateTime, deposit ? QStringLiteral("تاریخ برداشت") : QStringLiteral("تاریخ واریز"));

    MyEditText::Options io2;
    io2.controller = m_fields.value(kMovInfo);
    io2.labelText = QStringLiteral("اطلاعات بیشتر");
    io2.max_lenght = 1000;
    auto *info = new MyEditText(io2);
    info->setObjectName(kMovInfo);

    MyScaffold::AddEditOptions so;
    so.img = m_img;
    QList<QWidget *> fields{holder, amount, other, m_date, info};
    // A field left out of the list is not handed to the page's layout, so it must be deleted here.
    // Its controller stays in m_fields.
    if (!MovementEditing::canTransfer(m_form)) {
        fields.removeOne(other);
        other->deleteLater();
    }
    m_col->addWidget(MyScaffold::getAddEditUi([this] { save(); }, fields, this, title(), so));
}

void ActivityAddOrEditDeposit::openOtherPicker()
{
    // The pick may arrive after this page has been destroyed; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<ActivityAddOrEditDeposit> self(this);
    ActivitySelect::Options o;
    o.kind = QStringLiteral("fund_acc");
    o.hide_ids = {m_form.holder};
    o.onPick = [self](qint64 id) {
        if (self)
            self->setOther(id);
    };
    ActivitySelect::select(o);
}

void ActivityAddOrEditDeposit::setOther(qint64 fundAccId)
{
    // A transfer needs two different holders: with holder 5, a pick of 5 or of 0 leaves the form
    // as it was.
    if (fundAccId < 1 || fundAccId == m_form.holder)
        return;
    // Id and shown name must change together, because save() does not read this field back; its
    // text is only a name.
    m_form.other = fundAccId;
    m_fields[kMovOther]->setText(FundAcc::getName(fundAccId));
}

void ActivityAddOrEditDeposit::save()
{
    if (m_denied)
        return;
    m_form.amount = m_fields[kMovAmount]->text();
    m_form.info = m_fields[kMovInfo]->text();
    m_form.dateTime = m_date->text();
    // An empty string means the form is accepted; anything else is the message to show, and the
    // page stays open.
    if (const QString refused = MovementEditing::refusal(m_form); !refused.isEmpty()) {
        // The message is its title alone.
        MyPopup::message(refused);
        return;
    }
    // The first callback does the write; the second puts the id it receives into the form, so
    // form() and a later save() carry it.
    TreasuryPage::writeAndClose(
        this, m_img, MovementEditing::isNew(m_form), MovementEditing::table(m_form.side),
        [this](Img::TakenPicture *picture) { return MovementEditing::save(m_form, picture); },
        [this](qint64 id) { m_form.id = id; });
}
