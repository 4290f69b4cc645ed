/*
 * Shows one cost record as a table and offers to edit or delete it. refresh() reads the record by
 * m_id and replaces the whole view; the constructor, the page's refresh action and the closing
 * editor all lead to it. openBottomSheet() is static and works from a record and two callbacks, so
 * it needs no page of this class, though the page uses it for its own `more` action.
 */
#include "product/screens/ActivityViewInvoiceCost.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "product/screens/CatalogRows.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Opens the editor by name with the id as its argument, so this code does not depend on the
// editor's class.
void openCostEditor(qint64 id, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditInvoiceCost"), {{InvoiceCost::ID, id}}, std::move(onClose));
}

} // namespace

ActivityViewInvoiceCost::ActivityViewInvoiceCost(qint64 invoiceCostId, QWidget *parent)
    : QWidget(parent), m_id(invoiceCostId)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewInvoiceCost"));
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    // Needs m_col, so it comes after the layout is made.
    refresh();
}

void ActivityViewInvoiceCost::refresh()
{
    const InvoiceCost_i c = InvoiceCost::getInstance(m_id);
    const auto line = [](const QString &title, const QString &value) { return PageLook::tableLine(title, value); };
    // The price title is built around the unit: with "kg" it reads "قیمت (هر kg)", and the amount
    // is followed by the currency.
    QWidget *info = MyTableRow::myTable(
        {line(QStringLiteral("عنوان هزینه"), c.NAME), line(QStringLiteral("واحد شمارش"), c.UNIT),
         line(QStringLiteral("قیمت (هر ") + c.UNIT + u')',
              Formater::formaterBold(c.PRICE) + u' ' + G::currency() + u' '),
         line(QStringLiteral("اطلاعات بیشتر"), c.INFO), line(QStringLiteral("شرح در فاکتور"), c.INVOICE_INFO)});
    info->setObjectName(QStringLiteral("invoiceCostTable"));
    // The only section: wide enough that an amount and its currency stay on one line.
    info->setMinimumWidth(280);
    PageLook::replace(
        m_col, m_frame,
        PageLook::recordView(this,
                             {.id = m_id,
                              .table = InvoiceCost::TABLE,
                              .title = QStringLiteral("اطلاعات هزینه"),
                              .edit = PageLook::call(this, &ActivityViewInvoiceCost::edit),
                              .refresh = PageLook::call(this, &ActivityViewInvoiceCost::refresh),
                              .more = PageLook::withView(this,
                                                         [](ActivityViewInvoiceCost *v) {
                                                             // The record is read again when the sheet opens, so
                                                             // the delete question names the cost as it is now,
                                                             // not as it was at the last redraw.
                                                             openBottomSheet(
                                                                 v, InvoiceCost::getInstance(v->m_id),
                                                                 PageLook::call(v, &ActivityViewInvoiceCost::refresh),
                                                                 PageLook::closer(v));
                                                         })},
                             {new MyExpandLayout({info}, QStringLiteral("اطلاعات هزینه"))}));
}

void ActivityViewInvoiceCost::edit()
{
    // The page may be gone when the editor closes; the pointer is then null and the refresh is
    // dropped.
    QPointer<ActivityViewInvoiceCost> self(this);
    openCostEditor(m_id, [self] {
        if (self)
            self->refresh();
    });
}

void ActivityViewInvoiceCost::openBottomSheet(QWidget *context, const InvoiceCost_i &cost,
                                              std::function<void()> refresh, std::function<void()> afterDelete)
{
    // The id and name are copied for the lambdas, which run after this method has returned, when
    // `cost`, a temporary in the page's own call, no longer exists.
    const qint64 id = cost.ID;
    const QString name = cost.NAME;
    QList<BottomSheetStruct> items;
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, refresh] {
                      MyBottomSheet::closeShown();
                      openCostEditor(id, refresh);
                  }});
    items.append({.title = QStringLiteral("حذف"), .icon = MyIcons::Kind::Delete, .onClick = [id, name, afterDelete] {
                      // The right is tested at the tap, so the item is listed for everyone.
                      // Without it the popup is called and the handler returns before it closes
                      // the sheet.
                      if (!Access::isAdmin()) {
                          Access::noPermissionPopup();
                          return;
                      }
                      MyBottomSheet::closeShown();
                      // The removal sits inside the confirmation's callback, and afterDelete
                      // follows it. An empty afterDelete is allowed.
                      CatalogRows::confirmRemove(name, [id, afterDelete] {
                          InvoiceCost::remove(id);
                          if (afterDelete)
                              afterDelete();
                      });
                  }});
    MyBottomSheet(context, items).show();
}
