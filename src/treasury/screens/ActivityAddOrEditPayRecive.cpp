/*
 * Runs the editor page for a payment or receipt, or for a draft of one. The text controllers,
 * picture and date view are created once, while the frame around them is built anew when a person
 * is picked, the amount is settled or the settle button has to appear or go. Typed text therefore
 * survives a rebuild. The ids of the persons and the holder live in the form and their fields only
 * show names; save() reads the typed fields, has the form checked and hands it over for writing.
 */
#include "treasury/screens/ActivityAddOrEditPayRecive.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/TextController.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "person/PersonBalance.h"
#include "records/FundAcc.h"
#include "records/Pay_Recive.h"
#include "records/Pay_Recive_Draft.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/TablesUi.h"

#include <QVBoxLayout>

#include <exception>

namespace {
// Used as keys of m_fields and as the widgets' names, so field() and a search by object name use
// the same words.
const QString kPayer = QStringLiteral("payer");
const QString kReceiver = QStringLiteral("receiver");
const QString kAmount = QStringLiteral("amount");
const QString kFund = QStringLiteral("fund_acc");
const QString kMethod = QStringLiteral("method");
const QString kInfo = QStringLiteral("info");
} // namespace

ActivityAddOrEditPayRecive::ActivityAddOrEditPayRecive(qint64 payerId, qint64 receiverId, qint64 recordId,
                                                       qint64 buySellId, bool isDraft, QWidget *parent)
    : QWidget(parent), m_form(PayReciveEditing::open(payerId, receiverId, recordId, buySellId, isDraft))
{
    setObjectName(QStringLiteral("ActivityAddOrEditPayRecive"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    // Everything that outlives a rebuild is created here, before the first build(), which at once
    // gives the picture and the date a new parent.
    m_fields = TreasuryPage::texts(this, {{kPayer, Person::getName(m_form.payer)},
                                          {kReceiver, Person::getName(m_form.receiver)},
                                          {kAmount, m_form.amount},
                                          {kFund, FundAcc::getName(m_form.fundAccId)},
                                          {kMethod, m_form.method},
                                          {kInfo, m_form.info}});
    m_img = TreasuryPage::picture(isDraft ? Pay_Recive_Draft::preImageName : Pay_Recive::preImageName, recordId);
    m_date =
        new MyDateView(m_form.dateTime, m_form.pay ? QStringLiteral("تاریخ پرداخت") : QStringLiteral("تاریخ دریافت"));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The page helper needs its layout before build() can show a frame or a refusal in it.
    m_page.setColumn(col);
    build();
}

QString ActivityAddOrEditPayRecive::title() const
{
    if (!PayReciveEditing::isNew(m_form))
        return m_form.pay ? QStringLiteral("ویرایش پرداخت") : QStringLiteral("ویرایش دریافت");
    return m_form.pay ? QStringLiteral("پرداخت جدید") : QStringLiteral("دریافت جدید");
}

// With the balance, the result is the name followed by brackets holding the formatted amount and
// the currency. The constructor shows bare names; the balance appears once a person is picked.
QString ActivityAddOrEditPayRecive::personLabel(qint64 id, bool withBalance) const
{
    if (!withBalance)
        return Person::getName(id);
    const PersonBalance::Amount balance = Person::getDebit(id);
    return Person::getName(id) + QStringLiteral(" (مانده: ") + Formater::amount(balance.value, balance.longText)
           + QLatin1Char(' ') + G::currency() + QLatin1Char(')');
}

// Copies only what is typed. Payer, receiver and holder are left alone because their fields hold
// display names, while setSide() and setFundAcc() store the ids.
void ActivityAddOrEditPayRecive::readFields()
{
    m_form.amount = m_fields[kAmount]->text();
    m_form.method = m_fields[kMethod]->text();
    m_form.info = m_fields[kInfo]->text();
    m_form.dateTime = m_date->text();
}

bool ActivityAddOrEditPayRecive::calculateCheckOutBtn() const
{
    // Works on a copy with the amount as typed now, so the answer is current without changing the
    // form.
    PayReciveEditing::Form f = m_form;
    f.amount = m_fields[kAmount]->text();
    // The shop is -1 and nobody is 0, so the larger id is the person if there is one: -1 and 42
    // give 42. With -1 and 0 the result is 0, and the test below ends before a debt is looked up.
    const qint64 person = std::max(f.payer, f.receiver);
    return person >= 1 && PayReciveEditing::offersSettle(f, Person::getDebitOnly(person));
}

// Replaces the whole frame from the current form. Callers other than the constructor run
// readFields() first, so that the form matches what has been typed.
void ActivityAddOrEditPayRecive::build()
{
    // The kept controls outlive the frame they sit in.
    m_img->setParent(this);
    m_date->setParent(this);
    // Both widgets belong to the frame being replaced, and the new one may have neither; the
    // accessors then return null.
    m_fundField = nullptr;
    m_settleBtn = nullptr;

    const bool isNew = PayReciveEditing::isNew(m_form);
    const QString right = isNew ? (m_form.pay ? QStringLiteral("add_pay") : QStringLiteral("add_recive"))
                                : (m_form.pay ? QStringLiteral("edit_pay") : QStringLiteral("edit_recive"));
    // The picture and the date are now direct children of the page, outside any frame, so they are
    // hidden to keep them off the refusal page.
    if (m_page.refused(right, m_form.recordId)) {
        m_img->hide();
        m_date->hide();
        return;
    }
    // Qt hides a widget when its parent changes, so the kept controls must be shown again on each
    // rebuild.
    m_img->show();
    m_date->show();

    const bool pay = m_form.pay;
    const auto personField = [this](const QString &name, const QString &label, qint64 id, bool payer) {
        return TreasuryPage::personField(m_fields.value(name), name, label, id, std::nullopt,
                                         [this, payer] { openPersonPicker(payer); });
    };
    QList<QWidget *> fields{personField(kPayer, QStringLiteral("پرداخت کننده"), m_form.payer, true),
                            personField(kReceiver, QStringLiteral("دریافت کننده"), m_form.receiver, false)};

    MyEditText::Options ao;
    ao.controller = m_fields.value(kAmount);
    ao.labelText = pay ? QStringLiteral("مبلغ پرداختی") : QStringLiteral("مبلغ دریافتی");
    ao.isPrice = true;
    // Every change may offer or withdraw the settle button.
    ao.onChanged = [this](const QString &) {
        // The button pointer records what is on screen. A rebuild is queued only when that differs
        // from what the new amount calls for, so other keystrokes leave the frame alone. Queueing
        // lets this handler return first, as build() replaces the very field that is calling it.
        const bool offered = m_settleBtn != nullptr;
        if (offered != calculateCheckOutBtn())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    readFields();
                    build();
                },
                Qt::QueuedConnection);
    };
    // The button has to be in the options before the amount field is constructed from them.
    if (calculateCheckOutBtn()) {
        auto *btn = new MyBtn([this] { settle(); }, QStringLiteral("تسویه حساب"), {.type = 3});
        btn->setObjectName(QStringLiteral("settle"));
        m_settleBtn = btn;
        ao.left_icons << btn;
    }
    auto *amount = new MyEditText(ao);
    amount->setObjectName(kAmount);
    fields << amount;

    // When the form has no use for a holder the field is left out and m_fundField stays null, but
    // the controller keeps its text.
    if (PayReciveEditing::showsHolder(m_form)) {
        MyEditText::Options fo;
        fo.controller = m_fields.value(kFund);
        fo.labelText = pay ? QStringLiteral("برداشت از حساب یا صندوق") : QStringLiteral("واریز به حساب یا صندوق");
        fo.readOnly = true;
        fo.onTap = [this] { openFundAccPicker(); };
        auto *fund = new MyEditText(fo);
        fund->setObjectName(kFund);
        m_fundField = fund;
        fields << fund;
    }
    MyEditText::Options mo;
    mo.controller = m_fields.value(kMethod);
    mo.labelText = pay ? QStringLiteral("روش پرداخت") : QStringLiteral("روش دریافت");
    auto *method = new MyEditText(mo);
    method->setObjectName(kMethod);
    fields << method << m_date;
    fields << TreasuryPage::infoField(m_fields.value(kInfo), kInfo);

    m_page.show(TreasuryPage::editorFrame(
        this, m_img, fields, [this] { save(); }, title()));
}

// The person fields call this on every tap, so whether a side may change is decided here;
// setPayer() and setReceiver() do not repeat the test.
void ActivityAddOrEditPayRecive::openPersonPicker(bool payer)
{
    // The sides of a saved record or of an invoice's payment are fixed.
    if (!PayReciveEditing::isNew(m_form) || m_form.buySellId >= 1)
        return;
    ActivitySelect::pickFor(this, QStringLiteral("person"), [this, payer](qint64 id) { setSide(payer, id); });
}

void ActivityAddOrEditPayRecive::setPayer(qint64 id) { setSide(true, id); }

void ActivityAddOrEditPayRecive::setReceiver(qint64 id) { setSide(false, id); }

void ActivityAddOrEditPayRecive::setSide(bool payer, qint64 id)
{
    readFields();
    (payer ? m_form.payer : m_form.receiver) = id;
    // build() does not refresh the controllers, so the new name has to be set here. The other side
    // keeps its person.
    m_fields[payer ? kPayer : kReceiver]->setText(personLabel(id, true));
    build();
}

void ActivityAddOrEditPayRecive::openFundAccPicker()
{
    ActivitySelect::pickFor(this, QStringLiteral("fund_acc"), [this](qint64 id) { setFundAcc(id); });
}

void ActivityAddOrEditPayRecive::setFundAcc(qint64 id)
{
    // No rebuild is needed, since only the shown name changes.
    m_form.fundAccId = id;
    m_fields[kFund]->setText(FundAcc::getName(id));
}

void ActivityAddOrEditPayRecive::settle()
{
    // Picks the person as calculateCheckOutBtn() does; if neither side is one, the user is told
    // and the amount stays.
    const qint64 person = std::max(m_form.payer, m_form.receiver);
    if (person <= 0) {
        Common::showSnackBar(QStringLiteral("شخص انتخاب نشده است."));
        return;
    }
    const PersonBalance::Amount balance = Person::getDebit(person);
    const QString text = PayReciveEditing::settleText(m_form, balance.value, balance.longText);
    // An empty result means there is no amount to fill in, so the typed one is kept.
    if (!text.isEmpty())
        m_fields[kAmount]->setText(text);
    // Must follow setText(), or the form would keep the old amount. The rebuild then decides again
    // whether the button is offered.
    readFields();
    build();
}

void ActivityAddOrEditPayRecive::save()
{
    readFields();
    if (const QString refused = PayReciveEditing::refusal(m_form); !refused.isEmpty()) {
        MyPopup::MessageOptions o;
        o.desc = refused;
        // The missing amount is recognised by its wording, so this text must match the one
        // refusal() returns, or the icon is not set.
        if (refused == QStringLiteral("مبلغ وارد نشده است"))
            o.title_icon = MyIcons::Kind::Close;
        MyPopup::message(QStringLiteral("توجه"), o);
        return;
    }
    // The draft flag goes along with the newness, and the callback writes the form as just read
    // and checked.
    TreasuryPage::saveAndClose(this, m_img, PayReciveEditing::isNew(m_form), m_form.draft, Pay_Recive::TABLE,
                               [this](Img::TakenPicture *picture) { return PayReciveEditing::save(m_form, picture); });
}
