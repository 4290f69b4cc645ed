/*
 * Builds and drives the editor page for one stock movement. The constructor creates the InOutForm,
 * stops early when that form may not be opened, and otherwise lays out the fields its flags ask
 * for. Choices such as unit, variant and store go into the form first, and refresh() then copies
 * the result to the widgets. Typed texts stay in the text controllers until typed() gathers them,
 * and save() passes the form's refusal and its write to EditorParts::saveMovement.
 */
#include "stock/screens/ActivityAddOrEditInputOutput.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "product/SKU.h"
#include "product/screens/EditorParts.h"
#include "records/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// When opening is refused the body returns before any field is made, so the controller and widget
// pointers stay null. That is why refresh() and save() test m_noAccess first.
ActivityAddOrEditInputOutput::ActivityAddOrEditInputOutput(const InOutForm::Args &args, QWidget *parent)
    : QWidget(parent), m_form(std::make_unique<InOutForm>(args))
{
    QVBoxLayout *col = PageLook::column(this, QStringLiteral("ActivityAddOrEditInputOutput"));
    m_noAccess = EditorParts::refused(col, m_form->mayOpen());
    if (m_noAccess)
        return;
    const InOutForm &f = *m_form;
    // Must run before the fields below, which take these controllers. The store text starts empty
    // because refresh() derives it from the form's storeId.
    EditorParts::holdTexts(this, {{&m_name, f.name},
                                  {&m_sku, f.skuName},
                                  {&m_count, f.count.shown},
                                  {&m_fee, f.fee.shown},
                                  {&m_off, f.off.shown},
                                  {&m_offPercent, f.offPercent.shown},
                                  {&m_store, {}},
                                  {&m_info, f.info}});

    m_img = EditorParts::movementPicture(f.movementId);

    QList<QWidget *> fields;
    // Without this option m_noBenefit stays null. When shown, the box writes straight into the
    // form, so typed() does not carry its value.
    if (f.showsNoBenefit()) {
        m_noBenefit = new MyCheckBox({.text = QStringLiteral("این خروجی شامل سود نمی‌باشد."),
                                      .value = f.noBenefit,
                                      .onChanged = [this](bool v) { m_form->noBenefit = v; }});
        m_noBenefit->setObjectName(QStringLiteral("noBenefitBox"));
        m_noBenefit->label()->setWordWrap(false);
        fields << m_noBenefit;
    }
    fields << EditorParts::itemFields(
        this, m_name, m_sku, f.showsUnitToggle(), f.showsVariant(), &m_unitBtn, [this] { toggleUnit(); },
        [this] { pickVariant(); });
    m_countEdit = EditorParts::countField(m_count, f.countLabel());
    // An output shares the quantity's row with a stock line, where the stretch of 1 gives the
    // spare width to the quantity. For an input m_stock stays null.
    if (!f.input) {
        auto *line = new QWidget;
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_countEdit, 1);
        m_stock = new MyText({}, {.color = MyColors::text_black()});
        m_stock->setObjectName(QStringLiteral("stockLine"));
        row->addWidget(m_stock);
        fields << line;
    } else {
        fields << m_countEdit;
    }
    MyEditText::Options fee;
    fee.controller = m_fee;
    fee.labelText = QStringLiteral("قیمت") + G::currencyParantez();
    fee.isPrice = true;
    fee.prefixIconData = MyIcons::Kind::Payments;
    m_priceBtn = new QToolButton;
    m_priceBtn->setObjectName(QStringLiteral("priceUpdateButton"));
    m_priceBtn->setToolTip(QStringLiteral("بروزرسانی قیمت"));
    m_priceBtn->setIcon(MyIcons::icon(MyIcons::Kind::Refresh, MyColors::color_attention(), 20));
    m_priceBtn->setAutoRaise(true);
    connect(m_priceBtn, &QToolButton::clicked, this, [this] { updatePrice(); });
    fee.left_icons = {m_priceBtn};
    fields << new MyEditText(fee);

    auto *offs = new QWidget;
    auto *offRow = new QHBoxLayout(offs);
    offRow->setContentsMargins(0, 0, 0, 0);
    MyEditText::Options off;
    off.controller = m_off;
    off.labelText = QStringLiteral("مبلغ تخفیف") + G::currencyParantez();
    off.isPrice = true;
    MyEditText::Options percent;
    percent.controller = m_offPercent;
    percent.labelText = QStringLiteral("درصد تخفیف");
    percent.isPrice = true;
    offRow->addWidget(new MyEditText(off), 1);
    offRow->addWidget(new MyEditText(percent), 1);
    fields << offs;

    // The store field is optional but its controller is not: holdTexts has already been given
    // m_store, so refresh() can set the name without asking whether the field is shown.
    if (f.showsStore())
        fields << EditorParts::storeField(m_store, QStringLiteral("انبار"), [this] { pickStore(); });
    m_date = EditorParts::dateTimeField(f.dateTime);
    fields << m_date;
    fields << EditorParts::infoField(m_info);
    if (f.showsExpiry()) {
        MyDateView::Options eo;
        eo.onlyDate = true;
        eo.showClearBtn = true;
        eo.showChanger = true;
        eo.dateType = f.expiryType;
        // Keeps just the chosen date type in the form; the expiry date itself is read from the
        // view by typed().
        eo.onSelect = [this](const QString &, int type) { m_form->expiryType = type; };
        m_expiry = new MyDateView(f.expiry, QStringLiteral("تاریخ انقضا"), eo);
        m_expiry->setObjectName(QStringLiteral("expiryField"));
        fields << m_expiry;
    }
    col->addWidget(EditorParts::movementFrame(
        this, m_img, fields, [this] { save(); }, f.title()));
    // The price button follows the typed price.
    connect(m_fee, &TextController::textChanged, this, [this] { refresh(); });
    // The first fill: the stock line, store name and price button have no final state until this
    // call.
    refresh();
}

// Copies the form's state to the widgets and never writes to the form, so it can be called after
// any change.
void ActivityAddOrEditInputOutput::refresh()
{
    if (m_noAccess)
        return;
    const InOutForm &f = *m_form;
    if (m_stock)
        m_stock->setText(f.stockText());
    m_store->setText(Store::getName(f.storeId));
    EditorParts::showUnit(m_unitBtn, f.isSub);
    if (m_countEdit)
        m_countEdit->setLabelText(f.countLabel());
    // Visibility depends on the text now in the price field, not on the price the page opened
    // with.
    m_priceBtn->setVisible(f.priceButtonShown(m_fee->text()));
}

// The form flips its unit and hands back the text for the price field. The quantity is left alone:
// a typed 5 stays 5 and is then read in the other unit.
void ActivityAddOrEditInputOutput::toggleUnit()
{
    m_fee->setText(m_form->toggleUnit());
    refresh();
}

void ActivityAddOrEditInputOutput::pickVariant()
{
    EditorParts::pickVariant(this, m_form->productId, [this](qint64 id) { chooseVariant(id); });
}

// The form must take the variant first, since skuName, copied on the next line, belongs to the
// form and follows its choice.
void ActivityAddOrEditInputOutput::chooseVariant(qint64 skuId)
{
    m_fee->setText(m_form->chooseVariant(skuId));
    m_sku->setText(m_form->skuName);
    refresh();
}

void ActivityAddOrEditInputOutput::pickStore()
{
    EditorParts::pickStore(this, [this](qint64 id) { chooseStore(id); });
}

void ActivityAddOrEditInputOutput::chooseStore(qint64 storeId)
{
    m_form->storeId = storeId;
    refresh();
}

// The price field's text does not change here, so its textChanged signal cannot update the button;
// the explicit refresh() does.
void ActivityAddOrEditInputOutput::updatePrice()
{
    m_form->updatePrice(m_fee->text());
    refresh();
}

// Gathers the texts alone. Unit, variant, store, the no-benefit mark and the expiry type are
// missing on purpose, as the form already holds them. Without an expiry view the expiry is an
// empty string.
InOutForm::Typed ActivityAddOrEditInputOutput::typed() const
{
    InOutForm::Typed t;
    t.name = m_name->text();
    t.count = m_count->text();
    t.fee = m_fee->text();
    t.off = m_off->text();
    t.offPercent = m_offPercent->text();
    t.dateTime = m_date->text();
    t.info = m_info->text();
    t.expiry = m_expiry ? m_expiry->text() : QString();
    return t;
}

void ActivityAddOrEditInputOutput::save()
{
    if (m_noAccess)
        return;
    const InOutForm::Typed t = typed();
    // The check runs before saveMovement is entered, and its text is passed along as the refusal,
    // empty meaning none. The write callback holds t by reference, so it must run before save()
    // returns; keeping it for later would leave it pointing at a dead local.
    EditorParts::saveMovement(this, m_img, m_form->check(t), !m_form->edit,
                              [this, &t](Img::TakenPicture &picture) { return m_form->save(t, picture); });
}
