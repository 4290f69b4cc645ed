/*
 * Builds the editor page for a cash box or a bank account. The constructor settles which fields
 * exist by creating a controller for each one, and build() and readFields() then go by what is in
 * that map, so one path serves both types. On save the texts are copied into the form, which is
 * checked and then handed over for writing with the picture.
 */
#include "treasury/screens/ActivityAddOrEditFund.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/TextController.h"
#include "records/FundAcc.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyScaffold.h"
#include "ui/TablesUi.h"

#include <QVBoxLayout>

namespace {
// Key of the opening balance field, which has no FundAcc constant of its own here; it goes to the
// form's openingBalance.
const QString kOpening = QStringLiteral("opening");
} // namespace

ActivityAddOrEditFund::ActivityAddOrEditFund(qint64 fundAccId, QWidget *parent)
    : ActivityAddOrEditFund(fundAccId, FundAcc::TYPE_CASH, parent)
{ }

// Any type other than cash is treated as a bank account, here and in title() and build().
ActivityAddOrEditFund::ActivityAddOrEditFund(qint64 fundAccId, int type, QWidget *parent)
    : QWidget(parent), m_form(HolderEditing::open(type, fundAccId))
{
    m_col = TreasuryPage::prepare(this, QStringLiteral("ActivityAddOrEditFund"));
    const bool bank = type != FundAcc::TYPE_CASH;
    // This list decides which fields exist, not their order on screen: the hash keeps no order,
    // and build() sets the sequence.
    QStringList columns{FundAcc::NAME};
    if (bank)
        columns << FundAcc::OWNER_NAME << FundAcc::ACCOUNT_NUMBER << FundAcc::CARD_NUMBER << FundAcc::SHABA_NUMBER
                << FundAcc::BANK_BRANCH;
    // The opening balance is offered only while the holder is new, so editing a stored one has no
    // such field.
    if (HolderEditing::isNew(m_form))
        columns << kOpening;
    columns << FundAcc::INFO;
    for (const QString &c : columns)
        m_fields.insert(c, new TextController({}, this));
    const QHash<QString, QString> stored{{FundAcc::NAME, m_form.name},
                                         {FundAcc::OWNER_NAME, m_form.ownerName},
                                         {FundAcc::ACCOUNT_NUMBER, m_form.accountNumber},
                                         {FundAcc::CARD_NUMBER, m_form.cardNumber},
                                         {FundAcc::SHABA_NUMBER, m_form.shabaNumber},
                                         {FundAcc::BANK_BRANCH, m_form.bankBranch},
                                         {FundAcc::INFO, m_form.info}};
    // A key without an entry in the stored values, such as the opening balance, gets an empty
    // text.
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        it.value()->setText(stored.value(it.key()));
    build();
}

QString ActivityAddOrEditFund::title() const
{
    const bool bank = m_form.type != FundAcc::TYPE_CASH;
    if (HolderEditing::isNew(m_form))
        return bank ? QStringLiteral("افزودن حساب بانکی") : QStringLiteral("افزودن صندوق");
    return bank ? QStringLiteral("ویرایش حساب بانکی") : QStringLiteral("ویرایش صندوق");
}

void ActivityAddOrEditFund::build()
{
    const bool bank = m_form.type != FundAcc::TYPE_CASH;
    const bool isNew = HolderEditing::isNew(m_form);
    const QString right = bank ? (isNew ? QStringLiteral("add_acc") : QStringLiteral("edit_acc"))
                               : (isNew ? QStringLiteral("add_fund") : QStringLiteral("edit_fund"));
    // After a refusal there are no input widgets and no picture; the early return in save()
    // depends on the flag kept here.
    m_denied = TreasuryPage::refusedPage(m_col, right, m_form.id);
    if (m_denied)
        return;
    m_img = TreasuryPage::picture(FundAcc::preImageName, m_form.id);

    QList<QWidget *> fields;
    // Skips names that have no controller, so the calls below can list every possible field in
    // screen order. A new cash box ends up with three: name, opening balance and info.
    const auto add = [this, &fields](const QString &name, const QString &label,
                                     const std::function<void(MyEditText::Options &)> &more) {
        if (m_fields.contains(name))
            fields << TreasuryPage::field(m_fields.value(name), name, label, more);
    };
    add(FundAcc::NAME, bank ? QStringLiteral("عنوان حساب بانکی") : QStringLiteral("عنوان صندوق"), {});
    add(FundAcc::OWNER_NAME, QStringLiteral("نام دارنده حساب"), {});
    add(FundAcc::ACCOUNT_NUMBER, QStringLiteral("شماره حساب"), {});
    add(FundAcc::CARD_NUMBER, QStringLiteral("شماره کارت"), [](MyEditText::Options &o) { o.isCard = true; });
    add(FundAcc::SHABA_NUMBER, QStringLiteral("شبا"), {});
    add(FundAcc::BANK_BRANCH, QStringLiteral("شعبه بانک"), {});
    add(kOpening, QStringLiteral("موجودی اولیه"), [](MyEditText::Options &o) { o.isPrice = true; });
    add(FundAcc::INFO, QStringLiteral("اطلاعات بیشتر"), [](MyEditText::Options &o) { o.max_lenght = 1000; });

    MyScaffold::AddEditOptions so;
    so.img = m_img;
    m_col->addWidget(MyScaffold::getAddEditUi([this] { save(); }, fields, this, title(), so));
}

void ActivityAddOrEditFund::readFields()
{
    // The contains() test matters because operator[] on a missing key would insert a null
    // controller and then call it. A field that is not shown yields an empty string instead, so a
    // cash box gets empty bank details.
    const auto text = [this](const QString &name) {
        return m_fields.contains(name) ? m_fields[name]->text() : QString();
    };
    m_form.name = text(FundAcc::NAME);
    m_form.ownerName = text(FundAcc::OWNER_NAME);
    m_form.accountNumber = text(FundAcc::ACCOUNT_NUMBER);
    m_form.cardNumber = text(FundAcc::CARD_NUMBER);
    m_form.shabaNumber = text(FundAcc::SHABA_NUMBER);
    m_form.bankBranch = text(FundAcc::BANK_BRANCH);
    m_form.openingBalance = text(kOpening);
    m_form.info = text(FundAcc::INFO);
}

void ActivityAddOrEditFund::save()
{
    if (m_denied)
        return;
    // The form must be refreshed before the check, since typing changes only the controllers.
    readFields();
    if (const QString refused = HolderEditing::refusal(m_form); !refused.isEmpty()) {
        TreasuryPage::refuse(refused);
        return;
    }
    // The callback with the id updates the form, so the page refers to the written record from
    // then on.
    TreasuryPage::writeAndClose(
        this, m_img, HolderEditing::isNew(m_form), FundAcc::TABLE,
        [this](Img::TakenPicture *picture) { return HolderEditing::save(m_form, picture); },
        [this](qint64 id) { m_form.id = id; });
}
