/*
 * Builds and drives the page that moves a quantity of one product between two stores. The
 * constructor creates the TransferForm, checks the right to open it and lays out the fields.
 * Variant, unit and both store ids are kept in the form and shown through refresh(), while the
 * quantity, date and information are read from the widgets at the save.
 */
#include "stock/screens/ActivityAddOrEditProductTransfer.h"

#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "product/screens/EditorParts.h"
#include "records/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

ActivityAddOrEditProductTransfer::ActivityAddOrEditProductTransfer(const TransferForm::Args &args, QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<TransferForm>(args))
{
    QVBoxLayout *col = PageLook::column(this, QStringLiteral("ActivityAddOrEditProductTransfer"));
    m_noAccess = EditorParts::refused(col, m_form->mayOpen());
    if (m_noAccess)
        return;
    const TransferForm &f = *m_form;
    // Both store texts start empty; the refresh() at the end of the constructor fills them from
    // the form's ids.
    EditorParts::holdTexts(this, {{&m_name, f.name},
                                  {&m_sku, f.skuName},
                                  {&m_count, f.count.shown},
                                  {&m_from, {}},
                                  {&m_to, {}},
                                  {&m_info, f.info}});
    m_img = EditorParts::movementPicture(f.transferId);

    QList<QWidget *> fields = EditorParts::itemFields(
        this, m_name, m_sku, f.showsUnitToggle(), f.showsVariant(), &m_unitBtn, [this] { toggleUnit(); },
        [this] { pickVariant(); });
    m_countEdit = EditorParts::countField(m_count, f.countLabel());
    m_countEdit->setObjectName(QStringLiteral("countField"));
    fields << m_countEdit;
    fields << EditorParts::storeField(m_from, QStringLiteral("انبار مبدأ"), [this] { pickFromStore(); });
    fields << EditorParts::storeField(m_to, QStringLiteral("انبار مقصد"), [this] { pickToStore(); });
    m_date = EditorParts::dateTimeField(f.dateTime);
    fields << m_date;
    fields << EditorParts::infoField(m_info);
    col->addWidget(EditorParts::movementFrame(
        this, m_img, fields, [this] { save(); }, f.title()));
    refresh();
}

// After the access test the count field needs no null check, because the constructor makes it for
// every page it does not refuse.
void ActivityAddOrEditProductTransfer::refresh()
{
    if (m_noAccess)
        return;
    const TransferForm &f = *m_form;
    m_from->setText(Store::getName(f.fromStoreId));
    m_to->setText(Store::getName(f.toStoreId));
    EditorParts::showUnit(m_unitBtn, f.isSub);
    m_countEdit->setLabelText(f.countLabel());
}

// No text comes back from the form here, as a transfer page has no price. A typed 3 stays 3 under
// the new unit label.
void ActivityAddOrEditProductTransfer::toggleUnit()
{
    m_form->toggleUnit();
    refresh();
}

void ActivityAddOrEditProductTransfer::pickVariant()
{
    EditorParts::pickVariant(this, m_form->productId, [this](qint64 id) { chooseVariant(id); });
}

void ActivityAddOrEditProductTransfer::chooseVariant(qint64 skuId)
{
    m_form->chooseVariant(skuId);
    m_sku->setText(m_form->skuName);
    refresh();
}

// Serves both store fields. The flag is captured by value because the callback may run after this
// method has returned.
void ActivityAddOrEditProductTransfer::pickStore(bool source)
{
    EditorParts::pickStore(this, [this, source](qint64 id) {
        if (source)
            chooseFromStore(id);
        else
            chooseToStore(id);
    });
}

void ActivityAddOrEditProductTransfer::pickFromStore() { pickStore(true); }

void ActivityAddOrEditProductTransfer::pickToStore() { pickStore(false); }

// Makes no comparison with the destination; refusals come from TransferForm::check() at the save.
void ActivityAddOrEditProductTransfer::chooseFromStore(qint64 storeId)
{
    m_form->fromStoreId = storeId;
    refresh();
}

void ActivityAddOrEditProductTransfer::chooseToStore(qint64 storeId)
{
    m_form->toStoreId = storeId;
    refresh();
}

void ActivityAddOrEditProductTransfer::save()
{
    if (m_noAccess)
        return;
    // Filled by position, so the order must match Typed: count, dateTime, info. All three are
    // strings, and a swap would still compile.
    const TransferForm::Typed t{m_count->text(), m_date->text(), m_info->text()};
    // The write callback uses t by reference and so has to run before save() returns. The negated
    // edit flag tells saveMovement that the row is new.
    EditorParts::saveMovement(this, m_img, m_form->check(t), !m_form->edit,
                              [this, &t](Img::TakenPicture &picture) { return m_form->save(t, picture); });
}
