/*
 * Builds a read-only page for one stock movement and holds the shared steps for removing such a
 * row. Each refresh() reads InOutViewData again, turns it into table lines and optional sections,
 * and swaps the new frame in for the old one. Edits and the finished control lead back to
 * refresh(), while a removal made from the page's own sheet closes it. The static sheet and
 * removal methods work on a row passed in, so lists can use them without a page, and the transfer
 * view reuses confirmRemove().
 */
#include "stock/screens/ActivityViewInOut.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Buy_Sell.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"
#include "records/Store.h"
#include "stock/InOutForm.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/SegmentedControl.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Deleting asks the edit right of the row's direction; an invoice or return line is that
// document's too, so its edit right is asked as well.
bool removeDenied(const InOut_i &row)
{
    // A positive INPUT makes the row an input. With INPUT 0 the row counts as an output and the
    // other right is asked.
    const QString right = row.INPUT > 0 ? QStringLiteral("edit_input") : QStringLiteral("edit_output");
    return Access::isDeny(right, row.ID) || InOutForm::documentDenied(row);
}

// Both the page's edit button and the sheet come through here, so the editor's hook name and
// argument key stand in one place.
void openEditor(qint64 movementId, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditInputOutput"), {{InOut::ID, movementId}}, std::move(onClose));
}

} // namespace

ActivityViewInOut::ActivityViewInOut(qint64 movementId, QWidget *parent) : QWidget(parent), m_id(movementId)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewInOut"));
    m_col = Boxes::column(this, {0, 0, 0, 0});
    refresh();
}

void ActivityViewInOut::refresh()
{
    // The right to view is part of the data read, so it is judged anew each time and a page can
    // change between refusal and content.
    m_data = InOutViewData::read(m_id);
    if (!m_data.mayView) {
        PageLook::replace(m_col, m_frame, Common::noPermissionUi());
        return;
    }
    const InOut_i &r = m_data.row;
    QPointer<ActivityViewInOut> self(this);
    QList<MyTableRow::Ptr> rows;
    // Appends a line and returns its pointer, so a caller can still adjust the line before the
    // table is built from the list.
    const auto line = [&rows](const QString &title, const QString &value, std::function<void()> onClick = {}) {
        rows << PageLook::tableLine(title, value, std::move(onClick));
        return rows.last();
    };
    const QString currency = G::currency();
    // Captures a copy of the row, since a click comes after refresh() has returned and m_data may
    // have been replaced by then. The most specific id wins: SKU_ID 4 with PRODUCT_ID 9 opens the
    // variant, not the product. A row with none of the four ids does nothing.
    line(QStringLiteral("نام کالا/خدمات"), Test::bold(m_data.name), [r] {
        if (r.SKU_ID >= 1)
            SKU::view(r.SKU_ID);
        else if (r.PRODUCT_ID >= 1)
            Product::view(r.PRODUCT_ID);
        else if (r.SERVICE_ID >= 1)
            Service::view(r.SERVICE_ID);
        else if (r.INVOICE_COST_ID > 0)
            InvoiceCost::view(r.INVOICE_COST_ID);
    });
    // The larger side is the quantity whatever the direction: INPUT 0 and OUTPUT 3 show 3.
    line(QStringLiteral("مقدار / تعداد"),
         Formater::formaterBold(std::max(r.INPUT, r.OUTPUT)) + QLatin1Char(' ') + m_data.unit);
    line(QStringLiteral("قیمت هر ") + m_data.unit, Formater::formaterBold(r.FEE) + QLatin1Char(' ') + currency);
    if (r.SERVICE_ID >= 1)
        line(QStringLiteral("قیمت تمام شده هر ") + Test::bold(m_data.unit),
             Formater::formaterBold(r.SERVICE_FIX_PRICE) + QLatin1Char(' ') + currency);
    line(QStringLiteral("تخفیف"), m_data.discount);
    if (r.PRODUCT_ID > 0)
        line(QStringLiteral("انبار"), Test::bold(Store::getName(r.STORE_ID)));
    if (r.BUY_SELL_ID > 0) {
        // Only the document's id is captured, so the handler does not depend on the row or on this
        // page.
        auto linked = line(QStringLiteral("سند متصل به"), m_data.linked, [id = r.BUY_SELL_ID] {
            ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{Buy_Sell::ID, id}});
        });
        linked->tooltip = QStringLiteral("مشاهده سند");
    }
    line(m_data.input ? QStringLiteral("تاریخ ورود") : QStringLiteral("تاریخ خروج"), m_data.dateLine);
    line(QStringLiteral("اطلاعات بیشتر"), Test::bold(r.INFO));
    if (m_data.productInput)
        line(QStringLiteral("تاریخ انقضا"), Test::bold(m_data.expiry));
    // A profit of zero or below adds no line.
    if (m_data.profit > 0)
        line(QStringLiteral("سود"), Test::bold(Formater::formater(m_data.profit)) + QLatin1Char(' ') + currency);
    QWidget *table = MyTableRow::myTable(rows);
    // On a screen 800 wide the minimum is 500, the smaller of 500 and 760. On one 400 wide it is
    // 360, which leaves 40 for the surroundings.
    table->setObjectName(QStringLiteral("inOutTable"));
    // The section takes the width of a column, not of its shortest value.
    table->setMinimumWidth(std::min(500, Common::getScreenWidth(this) - 40));

    QList<QWidget *> sections;
    // The sections are collected in the order shown: this note, then the finished question, then
    // the table. Either of the first two may be absent.
    if (r.NO_BENEFIT == 1) {
        auto *text = new MyText(QStringLiteral("این خروجی شامل سود نمی‌باشد."),
                                {.color = MyColors::text_black()});
        text->setObjectName(QStringLiteral("noBenefitText"));
        sections << text;
    }
    if (m_data.productInput) {
        auto *finished = new QWidget;
        auto *fr = new QHBoxLayout(finished);
        auto *question =
            new MyText(QStringLiteral("آیا این ورودی به اتمام رسیده است؟ "), {.color = MyColors::text_black()});
        question->setWordWrap(false);
        fr->addWidget(question);
        // The segments "خیر" (0) and "بله" (1).
        auto *control = new SegmentedControl({QStringLiteral("خیر"), QStringLiteral("بله")}, QStringLiteral("finished"),
                                             [] { return MyColors::color_attention(); });
        control->setObjectName(QStringLiteral("finishedControl"));
        // Set before the signal is connected, so showing the stored state cannot call
        // setFinished() and write it back.
        control->setChosen(r.IS_FINISH == 1 ? 1 : 0);
        // Index 1 means finished and index 0 reopens the input, matching the order of the labels
        // given to the control.
        connect(control, &SegmentedControl::clicked, this, [self](int index) {
            if (self)
                self->setFinished(index == 1);
        });
        fr->addWidget(control);
        fr->addStretch();
        sections << finished;
    }
    sections << new MyExpandLayout({table}, QStringLiteral("اطلاعات تکمیلی"));

    PageLook::replace(m_col, m_frame,
                      PageLook::recordView(this,
                                           {.id = m_id,
                                            .table = InOut::TABLE,
                                            .title = m_data.title,
                                            .edit = PageLook::call(this, &ActivityViewInOut::edit),
                                            .refresh = PageLook::call(this, &ActivityViewInOut::refresh),
                                            .more = PageLook::withView(
                                                this,
                                                [](ActivityViewInOut *v) {
                                                    // Runs when the sheet is asked for and takes the row
                                                    // from the view at that moment, so it uses the
                                                    // latest read. An edit redraws the page, while a
                                                    // removal closes it because its row no longer
                                                    // exists.
                                                    openBottomSheet(v, v->m_data.row,
                                                                    PageLook::call(v, &ActivityViewInOut::refresh),
                                                                    PageLook::closer(v));
                                                })},
                                           sections));
}

QList<QPair<QString, QString>> ActivityViewInOut::tableRows() const { return PageLook::tableRows(m_frame); }

void ActivityViewInOut::edit()
{
    QPointer<ActivityViewInOut> self(this);
    // The editor may outlive this page, so the guarded pointer is tested before redrawing.
    openEditor(m_id, [self] {
        if (self)
            self->refresh();
    });
}

void ActivityViewInOut::setFinished(bool finished)
{
    // Stores the mark first and then reads everything again, so the control shows the stored state
    // and not just the click.
    InOut::setFinish(m_id, finished);
    refresh();
}

void ActivityViewInOut::askRemove(const InOut_i &row, std::function<void()> afterRemove)
{
    // Tests the rights again although the sheet has done so, because this method is public and can
    // be called without a sheet.
    if (removeDenied(row)) {
        Access::noPermissionPopup();
        return;
    }
    confirmRemove(row, std::move(afterRemove));
}

// Checks no rights itself, so callers must do that first, each with its own rule. It returns once
// the question is shown, and the result arrives only through afterRemove.
void ActivityViewInOut::confirmRemove(const InOut_i &row, std::function<void()> afterRemove)
{
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Delete;
    // Row and callback are held by copy, because the answer comes after this method has returned.
    o.yes_work = [row, afterRemove] {
        try {
            InOutForm::removeRow(row);
        } catch (const std::exception &e) {
            // A failed removal shows its message and returns, so afterRemove runs only when
            // removeRow() did not throw.
            MyPopup::message(QStringLiteral("خطا"), {.desc = QString::fromUtf8(e.what())});
            return;
        }
        if (afterRemove)
            afterRemove();
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("حذف "), o);
}

// Both callbacks have the same type, so a swapped pair still compiles. Here the edit comes first,
// while the transfer view's sheet takes the removal first.
void ActivityViewInOut::openBottomSheet(QWidget *context, const InOut_i &row, std::function<void()> afterEdit,
                                        std::function<void()> afterRemove)
{
    QList<BottomSheetStruct> items;
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id = row.ID, afterEdit] {
                      MyBottomSheet::closeShown();
                      openEditor(id, afterEdit);
                  }});
    items.append({.title = QStringLiteral("حذف"), .icon = MyIcons::Kind::Delete, .onClick = [row, afterRemove] {
                      // A refusal returns before closeShown(), which leaves the sheet up for
                      // another choice.
                      if (removeDenied(row)) {
                          Access::noPermissionPopup();
                          return;
                      }
                      MyBottomSheet::closeShown();
                      askRemove(row, afterRemove);
                  }});
    MyBottomSheet(context, items).show();
}
