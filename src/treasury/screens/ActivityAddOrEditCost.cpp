/*
 * Edits one cost through m_form, which CostEditing opens, checks and writes. The constructor makes
 * the text controllers and then builds the page once, unless permission is refused. Pickers store
 * an id in m_form and show its name, while typed text and dates are collected by readFields() at
 * the start of a save. The save then passes two gates, a refusal that stops it and a balance
 * question that the user may override, before it writes and closes.
 */
#include "treasury/screens/ActivityAddOrEditCost.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/TextController.h"
#include "lists/screens/ActivitySelect.h"
#include "records/Cost.h"
#include "records/Cost_Group.h"
#include "records/FundAcc.h"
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

namespace {
// Keys of m_fields, also passed on as the names of the edit fields; the header lists the same
// words for field().
const QString kCostName = QStringLiteral("name");
const QString kCostGroup = QStringLiteral("group");
const QString kCostAmount = QStringLiteral("amount");
const QString kCostHolder = QStringLiteral("holder");
const QString kCostInfo = QStringLiteral("info");
} // namespace

ActivityAddOrEditCost::ActivityAddOrEditCost(qint64 costId, QWidget *parent)
    : QWidget(parent), m_form(CostEditing::open(costId))
{
    m_col = TreasuryPage::prepare(this, QStringLiteral("ActivityAddOrEditCost"));
    // Made before build(), which looks the controllers up by key. A holder id of 0 or less shows
    // an empty field.
    m_fields =
        TreasuryPage::texts(this, {{kCostName, m_form.name},
                                   {kCostGroup, Cost_Group::getName(m_form.groupId)},
                                   {kCostAmount, m_form.amount},
                                   {kCostHolder, m_form.holder > 0 ? FundAcc::getName(m_form.holder) : QString()},
                                   {kCostInfo, m_form.info}});
    build();
}

QString ActivityAddOrEditCost::title() const
{
    return CostEditing::isNew(m_form) ? QStringLiteral("افزودن هزینه") : QStringLiteral("ویرایش هزینه");
}

// Called once, from the constructor; later picks update the controllers in place and do not
// rebuild the page.
void ActivityAddOrEditCost::build()
{
    const bool isNew = CostEditing::isNew(m_form);
    m_denied =
        TreasuryPage::refusedPage(m_col, isNew ? QStringLiteral("add_cost") : QStringLiteral("edit_cost"), m_form.id);
    // Leaving here means the picture and date views are not created and their pointers stay null,
    // which is why save() tests m_denied before it reads any field.
    if (m_denied)
        return;
    m_img = TreasuryPage::picture(Cost::preImageName, m_form.id);

    // `more` adjusts the options of a single field; the name field passes an empty function
    // because it has nothing to adjust.
    const auto field = [this](const QString &name, const QString &label,
                              const std::function<void(MyEditText::Options &)> &more) {
        return TreasuryPage::field(m_fields.value(name), name, label, more);
    };
    QList<QWidget *> fields;
    fields << field(kCostName, QStringLiteral("عنوان هزینه"), {});
    fields << field(kCostGroup, QStringLiteral("گروه هزینه"), [this](MyEditText::Options &o) {
        // Read-only, so the group's name changes through setGroup(), together with its id.
        o.readOnly = true;
        o.onTap = [this] { openGroupPicker(); };
    });
    fields << field(kCostAmount, QStringLiteral("مبلغ هزینه"), [](MyEditText::Options &o) { o.isPrice = true; });
    fields << field(kCostHolder, QStringLiteral("برداشت از صندوق یا حساب بانکی"), [this](MyEditText::Options &o) {
        o.readOnly = true;
        o.onTap = [this] { openHolderPicker(); };
    });
    // The period's two ends are optional, so each can be cleared again, and they carry no time of
    // day. The registration date below does not get these options.
    MyDateView::Options period;
    period.onlyDate = true;
    period.showClearBtn = true;
    const QString optional = QStringLiteral(" (اختیاری) ");
    m_from = new MyDateView(m_form.fromDate, QStringLiteral("از تاریخ") + optional, period);
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_to = new MyDateView(m_form.toDate, QStringLiteral("تا تاریخ") + optional, period);
    m_to->setObjectName(QStringLiteral("toDate"));
    m_date = new MyDateView(m_form.dateTime, QStringLiteral("تاریخ ثبت"));
    fields << m_from << m_to << m_date;
    fields << field(kCostInfo, QStringLiteral("اطلاعات بیشتر"), [](MyEditText::Options &o) { o.max_lenght = 1000; });

    MyScaffold::AddEditOptions so;
    so.img = m_img;
    m_col->addWidget(MyScaffold::getAddEditUi([this] { save(); }, fields, this, title(), so));
}

void ActivityAddOrEditCost::openGroupPicker()
{
    QPointer<ActivityAddOrEditCost> self(this);
    ActivitySelect::Options o;
    o.kind = QStringLiteral("cost_group");
    // The pick arrives through a callback, possibly after the editor has been destroyed; the
    // QPointer is null then and the pick is dropped.
    o.onPick = [self](qint64 id) {
        if (self)
            self->setGroup(id);
    };
    ActivitySelect::select(o);
}

void ActivityAddOrEditCost::openHolderPicker()
{
    QPointer<ActivityAddOrEditCost> self(this);
    ActivitySelect::Options o;
    o.kind = QStringLiteral("fund_acc");
    // Guarded like the group's pick: a choice made after the editor is gone is ignored.
    o.onPick = [self](qint64 id) {
        if (self)
            self->setHolder(id);
    };
    ActivitySelect::select(o);
}

void ActivityAddOrEditCost::setGroup(qint64 id)
{
    m_form.groupId = id;
    m_fields[kCostGroup]->setText(Cost_Group::getName(id));
}

void ActivityAddOrEditCost::setHolder(qint64 id)
{
    // The balance question and the save work from this id; the field's text is for display.
    m_form.holder = id;
    m_fields[kCostHolder]->setText(FundAcc::getName(id));
}

// Needs the date views that build() makes, so it must not run on a refused page. The group and
// holder are absent because their setters already wrote them.
void ActivityAddOrEditCost::readFields()
{
    m_form.name = m_fields[kCostName]->text();
    m_form.amount = m_fields[kCostAmount]->text();
    m_form.info = m_fields[kCostInfo]->text();
    m_form.fromDate = m_from->text();
    m_form.toDate = m_to->text();
    m_form.dateTime = m_date->text();
}

void ActivityAddOrEditCost::save()
{
    if (m_denied)
        return;
    readFields();
    if (const QString refused = CostEditing::refusal(m_form); !refused.isEmpty()) {
        TreasuryPage::refuse(refused);
        return;
    }
    // m_askBalance is tested first, so the balance is not examined again once the user has
    // accepted it. The first pass opens the dialog and returns with nothing written.
    if (m_askBalance && CostEditing::exceedsBalance(m_form)) {
        QPointer<ActivityAddOrEditCost> self(this);
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral(
            "موجودی صندوق یا حساب بانکی انتخاب‌شده کافی نمی‌باشد.");
        o.yes = QStringLiteral("ذخیره کن");
        o.no = QStringLiteral("نه");
        o.no_work = [] {};
        // Yes lowers the flag and repeats the whole save, so values are read and refusals tested
        // anew before the write. No does nothing, which leaves the form open for changes.
        o.yes_work = [self] {
            if (!self)
                return;
            self->m_askBalance = false;
            self->save();
        };
        MyPopup::dialogAlert(QStringLiteral("توجه"), o);
        return;
    }
    TreasuryPage::writeAndClose(
        this, m_img, CostEditing::isNew(m_form), Cost::TABLE,
        [this](Img::TakenPicture *picture) { return CostEditing::save(m_form, picture); },
        [this](qint64 id) { m_form.id = id; });
}
