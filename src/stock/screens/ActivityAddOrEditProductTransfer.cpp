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
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditProductTransfer"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    if (!m_form->mayOpen()) {
        m_noAccess = true;
        col->addWidget(Common::noPermissionUi());
        return;
    }
    const TransferForm &f = *m_form;
    const auto holder = [this](const QString &text) { return new TextController(text, this); };
    m_name = holder(f.name);
    m_sku = holder(f.skuName);
    m_count = holder(f.count.shown);
    m_from = holder({});
    m_to = holder({});
    m_info = holder(f.info);

    m_img = EditorParts::movementPicture(f.transferId);

    QList<QWidget *> fields;
    if (f.showsUnitToggle()) {
        m_unitBtn = EditorParts::textButton({}, "unitToggle");
        connect(m_unitBtn, &QToolButton::clicked, this, [this] { toggleUnit(); });
    }
    fields << EditorParts::itemNameField(m_name, m_unitBtn);
    if (f.showsVariant())
        fields << EditorParts::variantField(m_sku, [this] { pickVariant(); });
    m_countEdit = EditorParts::countField(m_count, f.countLabel());
    m_countEdit->setObjectName(QStringLiteral("countField"));
    fields << m_countEdit;
    fields << EditorParts::storeField(m_from, QStringLiteral("انبار مبدأ"), [this] { pickFromStore(); });
    fields << EditorParts::storeField(m_to, QStringLiteral("انبار مقصد"), [this] { pickToStore(); });
    m_date = EditorParts::dateTimeField(f.dateTime);
    fields << m_date;
    fields << EditorParts::infoField(m_info);
    auto *space = new QWidget;
    space->setFixedHeight(60);
    fields << space;
    MyScaffold::AddEditOptions frame;
    frame.img = m_img;
    col->addWidget(MyScaffold::getAddEditUi([this] { save(); }, fields, this, f.title(), frame));
    refresh();
}

void ActivityAddOrEditProductTransfer::refresh()
{
    if (m_noAccess)
        return;
    const TransferForm &f = *m_form;
    m_from->setText(Store::getName(f.fromStoreId));
    m_to->setText(Store::getName(f.toStoreId));
    if (m_unitBtn)
        m_unitBtn->setText(f.isSub ? QStringLiteral("تغییر به واحد اصلی") : QStringLiteral("تغییر به واحد فرعی"));
    m_countEdit->setLabelText(f.countLabel());
}

void ActivityAddOrEditProductTransfer::toggleUnit()
{
    m_form->toggleUnit();
    refresh();
}

void ActivityAddOrEditProductTransfer::pickVariant()
{
    QPointer<ActivityAddOrEditProductTransfer> self(this);
    ScreenHooks::open(QStringLiteral("ActivitySelect"),
                      ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("sku")},
                                               {QStringLiteral("product_id"), m_form->productId}},
                                              [self](const QVariant &id) {
                                                  if (self && id.toLongLong() > 0)
                                                      self->chooseVariant(id.toLongLong());
                                              }));
}

void ActivityAddOrEditProductTransfer::chooseVariant(qint64 skuId)
{
    m_form->chooseVariant(skuId);
    m_sku->setText(m_form->skuName);
    refresh();
}

void ActivityAddOrEditProductTransfer::pickStore(bool source)
{
    QPointer<ActivityAddOrEditProductTransfer> self(this);
    ScreenHooks::open(QStringLiteral("ActivitySelect"),
                      ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("store")}},
                                              [self, source](const QVariant &id) {
                                                  if (!self || id.toLongLong() <= 0)
                                                      return;
                                                  if (source)
                                                      self->chooseFromStore(id.toLongLong());
                                                  else
                                                      self->chooseToStore(id.toLongLong());
                                              }));
}

void ActivityAddOrEditProductTransfer::pickFromStore() { pickStore(true); }

void ActivityAddOrEditProductTransfer::pickToStore() { pickStore(false); }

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
    const TransferForm::Typed t{m_count->text(), m_date->text(), m_info->text()};
    EditorParts::saveMovement(this, m_img, m_form->check(t), !m_form->edit,
                              [this, &t](Img::TakenPicture &picture) { return m_form->save(t, picture); });
}
