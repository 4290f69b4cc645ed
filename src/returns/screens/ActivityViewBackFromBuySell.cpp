/*
 * Shows one saved return and offers to edit or remove it. Each build() checks the view right, has
 * the record updated, reads it and puts a new frame into the lasting column. The rebuild closure
 * goes to the frame, the editor and the bottom sheet, so each of them can ask for a fresh build
 * through refresh(). The closures hold the page weakly or carry copied values, as they may run
 * after it is gone.
 */
#include "returns/screens/ActivityViewBackFromBuySell.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "person/Person.h"
#include "sales/screens/BuyListView.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/TablesUi.h"

#include <QVBoxLayout>

#include <exception>

namespace {

MyTableRow::Ptr returnRow(const QString &title, const QString &value, QWidget *valueWidget = nullptr,
                          std::function<void()> onClick = {})
{
    // A value widget wins over the text, so callers that pass one leave the text empty.
    auto r = std::make_shared<MyTableRow>();
    r->title = title;
    if (valueWidget)
        r->valueWidget = valueWidget;
    else
        r->value = value;
    r->color = MyColors::text_black();
    r->onClick = std::move(onClick);
    r->titleWidth = 150;
    return r;
}

// A failed write is told, never thrown past the screen.
bool runOrTellReturn(const std::function<void()> &work)
{
    // Catches std::exception and its descendants; anything else still passes through. The result
    // lets the removal row learn whether the delete went through.
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("عملیات انجام نشد: ") + QString::fromUtf8(e.what());
        MyPopup::message(QStringLiteral("خطا"), o);
        return false;
    }
}

// The no-access dialog, shown for a denied removal.
bool backViewNoAccessShown()
{
    // The constant true lets this stand after && in the removal row's refusal check: the dialog
    // appears only when access is denied, and the whole check is then true.
    Access::noPermissionPopup();
    return true;
}

ScreenHooks::Args editorArgs(qint64 id)
{
    // A saved return is opened by its id alone, with both persons passed as 0.
    return {{QStringLiteral("buyer_id"), qint64(0)}, {QStringLiteral("seller_id"), qint64(0)}, {BackBuySell::ID, id}};
}

} // namespace

ActivityViewBackFromBuySell::ActivityViewBackFromBuySell(qint64 back_buy_sell_id, QWidget *parent)
    : QWidget(parent), m_id(back_buy_sell_id)
{
    setObjectName(QStringLiteral("ActivityViewBackFromBuySell"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    m_col = Boxes::column(this, {0, 0, 0, 0});
    build();
}

void ActivityViewBackFromBuySell::build()
{
    // deleteLater, because a rebuild can start from a click inside this very frame, which must
    // live until that click is handled.
    if (m_frame)
        m_frame->deleteLater();
    // Sales and purchases have separate view rights, so the kind of return is looked up first. The
    // check is repeated on each build, and a denied one ends before the record is updated or read.
    m_denied = Access::isDeny(
        BackBuySell::isBackFromSell(m_id) ? QStringLiteral("view_back_sell") : QStringLiteral("view_back_buy"), m_id);
    if (m_denied) {
        m_frame = Common::noPermissionUi();
        m_col->addWidget(m_frame);
        return;
    }
    // The stored amount is recomputed from the live lines before anything is shown.
    runOrTellReturn([this] { BackBuySell::update(m_id); });
    // Read after the update, so the record carries the new amount. If the update failed, the user
    // has been told and the page still shows what is stored.
    m_state.record = BackBuySell::getInstance(m_id);
    const BackBuySell_i &r = m_state.record;
    QPointer<ActivityViewBackFromBuySell> self(this);
    const auto rebuild = [self] {
        if (self)
            self->refresh();
    };

    QList<MyTableRow::Ptr> rows;
    // The handler copies the id, since the record it comes from is replaced by the next build.
    rows << returnRow(QStringLiteral("خریدار"), {}, TablesUi::getCircleImageByName(r.buyer_id),
                      [id = r.buyer_id] { Person::view(id); });
    rows << returnRow(QStringLiteral("فروشنده"), {}, TablesUi::getCircleImageByName(r.seller_id),
                      [id = r.seller_id] { Person::view(id); });
    MyText::Options dateLook;
    dateLook.size = 13;
    // The return's date as it was entered, and beside it how long ago the row was written.
    const QString dateText = r.date_time.isEmpty() ? QString()
                                                   : Test::bold(QChar(0x202A) + r.date_time + QChar(0x202C))
                                                         + Common::ageNoteOfMilli(r.insert_time_milli);
    // U+202A and U+202C around the date open and close a left-to-right run, so its parts keep
    // their order on this right-to-left page. Without a date the cell stays empty, and the age
    // note is left out too.
    auto *date = new MyText(dateText, dateLook);
    date->setObjectName(QStringLiteral("returnDate"));
    rows << returnRow(QStringLiteral("تاریخ برگشت"), {}, date);
    rows << returnRow(QStringLiteral("شرح فاکتور"), Test::bold(r.invoice_info));
    rows << returnRow(QStringLiteral("اطلاعات بیشتر"), Test::bold(r.info));
    QWidget *table = MyTableRow::myTable(rows);
    table->setMinimumWidth(380);
    auto *info = new MyExpandLayout({table}, QStringLiteral("اطلاعات برگشت کالا"));
    info->setObjectName(QStringLiteral("returnInfo"));

    auto *gap = new QWidget;
    gap->setObjectName(QStringLiteral("returnGap"));
    gap->setFixedHeight(30);

    MyExpandLayout::Options full;
    full.single_view_in_row = true;
    // The lines of the return read in this build: none for an id without a row of the year.
    auto *lines = new MyExpandLayout({BuyListView::getBuyListAsView(0, r.back_buy_sell_id, this)},
                                     QStringLiteral("لیست برگشت کالا"), full);
    lines->setObjectName(QStringLiteral("returnLines"));

    MyScaffold::ViewOptions o;
    o.table_name = BackBuySell::TABLE;
    o.id = m_id;
    o.onRefresh = rebuild;
    // r is a reference, but capturing it by value copies the record: the sheet works on the return
    // as this build showed it, even if m_state.record changes later.
    o.right_fun = [self, r, rebuild] {
        if (self)
            openBottomSheet(r, self, rebuild, [self] {
                if (self)
                    Common::closePage(self);
            });
    };
    // A local copy keeps the edit handler free of the page pointer.
    const qint64 id = m_id;
    m_frame = MyScaffold::getViewUi(
        [id, rebuild] { ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductBack"), editorArgs(id), rebuild); },
        {info, gap, lines}, this, QStringLiteral("اطلاعات برگشت کالا"), o);
    m_col->addWidget(m_frame);
}

// Works without a page object, from its arguments alone: refresh goes along to the editor, removed
// runs after a delete.
void ActivityViewBackFromBuySell::openBottomSheet(const BackBuySell_i &record, QWidget *context,
                                                  std::function<void()> refresh, std::function<void()> removed)
{
    const qint64 id = record.back_buy_sell_id;
    // A return without a row of the year: nothing to edit, and a removal would remove nothing.
    if (id == 0) {
        Common::showSnackBar(QStringLiteral("سند برگشت کالا یافت نشد."), MyIcons::Kind::Warning);
        return;
    }
    // A buyer id of -1 marks a return of a purchase. Buyer 7 leads to edit_back_sell below, buyer
    // -1 to edit_back_buy.
    const bool ofSale = record.buyer_id != -1;
    QList<BottomSheetStruct> rows;
    rows << BottomSheetStruct{.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, refresh] {
                                  // The sheet goes first, so that it doesn't stay open over the
                                  // editor.
                                  MyBottomSheet::closeShown();
                                  ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductBack"), editorArgs(id),
                                                    refresh);
                              }};
    const QString right = ofSale ? QStringLiteral("edit_back_sell") : QStringLiteral("edit_back_buy");
    // The edit right is checked when the row is used, not when the sheet is built. A failed delete
    // shows its message and reports false to the row.
    rows << PageLook::removalRow(
        {.title = QStringLiteral("حذف برگشت کالا"),
         .question = QStringLiteral("آیا برای حذف مطمئن هستید؟"),
         .dialogTitle = QStringLiteral("حذف"),
         .refused = [right, id] { return Access::isDeny(right, id) && backViewNoAccessShown(); },
         .remove = [id] { return runOrTellReturn([id] { BackBuySell::remove(id); }); },
         .afterDelete = removed});
    MyBottomSheet(context, rows).show();
}
