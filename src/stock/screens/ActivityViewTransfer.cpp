/*
 * Shows one transfer between stores and guards its removal with the transfer's own right check.
 * refresh() asks the view right, reads the row into m_row, builds the table and replaces the
 * frame. The sheet takes its row from m_row when opened from the page, or from the caller when
 * opened by a list. Removal passes through askRemove() and then the confirmation shared with the
 * movement view.
 */
#include "stock/screens/ActivityViewTransfer.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Store.h"
#include "stock/TransferForm.h"
#include "stock/screens/ActivityViewInOut.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Used both as the page title and as the heading of the expandable section, so the two stay alike.
const QString kTransferTitle = QStringLiteral("اطلاعات انتقال کالا");

// A transfer is stored as an InOut row, so its id travels under InOut::ID even though the editor
// is a different one from that of plain movements.
void openTransferEditor(qint64 transferId, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductTransfer"), {{InOut::ID, transferId}},
                      std::move(onClose));
}

} // namespace

ActivityViewTransfer::ActivityViewTransfer(qint64 transferId, QWidget *parent) : QWidget(parent), m_id(transferId)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewTransfer"));
    m_col = Boxes::column(this, {0, 0, 0, 0});
    refresh();
}

void ActivityViewTransfer::refresh()
{
    // The right is asked for this very row, and again at every redraw.
    m_noAccess = Access::isDeny(QStringLiteral("view_input"), m_id);
    if (m_noAccess) {
        PageLook::replace(m_col, m_frame, Common::noPermissionUi());
        // Leaves m_row as it was: default-made if no read came before, otherwise the row from the
        // last permitted redraw.
        return;
    }
    // Kept in a member because the sheet needs the row after this method has returned. The
    // reference below serves only this call.
    m_row = InOut::getInstance(m_id);
    const InOut_i &r = m_row;
    QList<MyTableRow::Ptr> rows;
    const auto line = [&rows](const QString &title, const QString &value) {
        rows << PageLook::tableLine(title, value);
    };
    line(QStringLiteral("کالا"), Product::getName(r.PRODUCT_ID));
    // A transfer of a product without variants gets no variant line, so the number of lines
    // differs between rows.
    if (r.SKU_ID > 0)
        line(QStringLiteral("تنوع"), SKU::getName(r.SKU_ID));
    line(QStringLiteral("انبار مبدأ"), Store::getName(r.FROM_STORE_ID));
    line(QStringLiteral("انبار مقصد"), Store::getName(r.STORE_ID));
    // For a transfer INPUT holds the moved amount. The unit is chosen by TransferForm from the row
    // itself.
    line(QStringLiteral("مقدار انتقال"), Formater::formaterBold(r.INPUT) + QLatin1Char(' ') + TransferForm::unitOf(r));
    const QString age = Common::timeDifferentOf(r.DATE_TIME);
    // The age is added in parentheses only when there is one, so an empty age leaves the plain
    // date and time.
    line(QStringLiteral("زمان"),
         age.isEmpty() ? r.DATE_TIME : r.DATE_TIME + QStringLiteral(" (") + age + QStringLiteral(")"));
    line(QStringLiteral("اطلاعات بیشتر"), r.INFO);
    QWidget *table = MyTableRow::myTable(rows);
    table->setObjectName(QStringLiteral("transferTable"));
    // The same width rule as in the movement view: a screen 1000 wide gives 500, one 300 wide
    // gives 260.
    table->setMinimumWidth(std::min(500, Common::getScreenWidth(this) - 40));
    // A fixed empty strip of 20 pixels placed after the section.
    auto *gap = new QWidget;
    gap->setFixedHeight(20);

    PageLook::replace(m_col, m_frame,
                      PageLook::recordView(this,
                                           {.id = m_id,
                                            .table = InOut::TABLE,
                                            .title = kTransferTitle,
                                            .edit = PageLook::call(this, &ActivityViewTransfer::edit),
                                            .refresh = PageLook::call(this, &ActivityViewTransfer::refresh),
                                            .more = PageLook::withView(
                                                this,
                                                [](ActivityViewTransfer *v) {
                                                    // The removal callback comes first in this
                                                    // signature: it closes the page, whose row is then
                                                    // gone, while the edit callback redraws it.
                                                    // Exchanging them would still compile, but would
                                                    // close the page after an edit.
                                                    openBottomSheet(v, v->m_row, PageLook::closer(v),
                                                                    PageLook::call(v, &ActivityViewTransfer::refresh));
                                                })},
                                           {new MyExpandLayout({table}, kTransferTitle), gap}));
}

QList<QPair<QString, QString>> ActivityViewTransfer::tableRows() const { return PageLook::tableRows(m_frame); }

void ActivityViewTransfer::edit()
{
    QPointer<ActivityViewTransfer> self(this);
    // Runs when the editor closes, possibly after this page is gone, which the guarded pointer
    // detects.
    openTransferEditor(m_id, [self] {
        if (self)
            self->refresh();
    });
}

void ActivityViewTransfer::askRemove(const InOut_i &row, std::function<void()> onDelete)
{
    // Repeats the sheet's test, because callers may come here directly and confirmRemove() asks
    // for no right.
    if (TransferForm::removeDenied(row)) {
        Access::noPermissionPopup();
        return;
    }
    // Goes to confirmRemove() and not to the movement view's askRemove(), which would apply the
    // rule for plain movements in addition to the transfer's.
    ActivityViewInOut::confirmRemove(row, std::move(onDelete));
}

void ActivityViewTransfer::openBottomSheet(QWidget *context, const InOut_i &row, std::function<void()> onDelete,
                                           std::function<void()> onEdit)
{
    QList<BottomSheetStruct> items;
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id = row.ID, onEdit] {
                      MyBottomSheet::closeShown();
                      openTransferEditor(id, onEdit);
                  }});
    items.append({.title = QStringLiteral("حذف انتقال"), .icon = MyIcons::Kind::Delete, .onClick = [row, onDelete] {
                      // Tested while the sheet is still open, so a refusal leaves the other action
                      // within reach. Only a permitted removal closes the sheet and goes on to the
                      // question.
                      if (TransferForm::removeDenied(row)) {
                          Access::noPermissionPopup();
                          return;
                      }
                      MyBottomSheet::closeShown();
                      askRemove(row, onDelete);
                  }});
    MyBottomSheet(context, items).show();
}
