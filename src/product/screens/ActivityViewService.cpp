/*
 * Shows one service's record and its received and provided totals, and gives access to its report,
 * editor and removal. refresh() is the only place that builds the page: the constructor calls it
 * once, and the editor opened from the page calls it again on closing. The action sheet is static
 * and is given its callbacks, so it also works for a caller other than this view. The right to
 * view is checked on each build, the right to delete only when that entry is tapped.
 */
#include "product/screens/ActivityViewService.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "product/screens/CatalogRows.h"
#include "product/screens/EditorParts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Used by the page's button and by the sheet. The button passes an empty callback, so only a
// report opened from the sheet leads to a redraw on closing.
void openServiceReport(qint64 serviceId, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityReport"), {{Service::ID, serviceId}}, std::move(onClose));
}

void openServiceEditor(qint64 serviceId, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditService"), {{Service::ID, serviceId}}, std::move(onClose));
}

// Puts the unit in brackets after the label: "قیمت" with the unit "ساعت" becomes "قیمت (هر ساعت)".
QString perUnit(const QString &label, const QString &unit) { return label + QStringLiteral(" (هر ") + unit + u')'; }

// Takes the number together with the record's text for the same field and adds the currency with a
// space on both sides.
QString amount(double value, const QString &longText)
{
    return Formater::amountBold(value, longText) + u' ' + G::currency() + u' ';
}

} // namespace

ActivityViewService::ActivityViewService(qint64 serviceId, QWidget *parent) : QWidget(parent), m_id(serviceId)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewService"));
    // The column must exist before refresh(), which places the frame in it.
    m_col = Boxes::column(this, {0, 0, 0, 0});
    refresh();
}

// Reads the service and its totals anew and replaces the old frame. When the view right is denied,
// the notice takes the frame's place and the record is not read at all.
void ActivityViewService::refresh()
{
    m_noAccess = Access::isDeny(QStringLiteral("view_service"), m_id);
    if (m_noAccess) {
        PageLook::replace(m_col, m_frame, Common::noPermissionUi());
        return;
    }
    const Service_i s = Service::getInstance(m_id);
    // Kept because the totals below show the unit after each amount, while the price rows take it
    // from the record directly.
    m_unit = s.UNIT;
    const auto line = [](const QString &title, const QString &value) { return PageLook::tableLine(title, value); };
    QWidget *info = MyTableRow::myTable(
        {line(QStringLiteral("عنوان خدمت"), s.NAME), line(QStringLiteral("واحد شمارش"), s.UNIT),
         line(perUnit(QStringLiteral("هزینه تمام شده"), s.UNIT),
              amount(s.FIX_PRICE, s.LONG_AMOUNTS.text(Service::FIX_PRICE))),
         line(perUnit(QStringLiteral("قیمت"), s.UNIT), amount(s.PRICE, s.LONG_AMOUNTS.text(Service::PRICE))),
         line(QStringLiteral("اطلاعات بیشتر"), s.INFO), line(QStringLiteral("شرح در فاکتور"), s.INVOICE_INFO),
         line(QStringLiteral("درصد مالیات بر ارزش افزوده"),
              Formater::amountBold(s.TAX, s.LONG_AMOUNTS.text(Service::TAX)))});
    info->setObjectName(QStringLiteral("serviceTable"));

    // One call gives both sums, in the order received, then provided; swapping the two names would
    // exchange the rows' figures.
    const auto [received, provided] = Service::receivedAndProvided(m_id);
    QWidget *summary =
        MyTableRow::myTable({line(QStringLiteral("خدمت دریافت شده"), Formater::formaterBold(received) + u' ' + m_unit),
                             line(QStringLiteral("خدمت ارايه شده"), Formater::formaterBold(provided) + u' ' + m_unit)});
    summary->setObjectName(QStringLiteral("serviceSummary"));
    QPointer<ActivityViewService> self(this);
    // A button whose long text wraps on narrow windows.
    auto *report = new EditorParts::TapRow;
    // The style sheet below selects by this name, so the rounded border applies to the button
    // alone and not to the label inside it. Renaming one without the other loses the border.
    report->setObjectName(QStringLiteral("serviceReportButton"));
    report->setCursor(Qt::PointingHandCursor);
    report->setStyleSheet(QStringLiteral("#serviceReportButton{border:1px solid %1;border-radius:18px;}")
                              .arg(MyColors::text_black().name()));
    // The row belongs to the page but its action is a stored function, so it checks that the view
    // still exists before using it.
    report->onTap = [self] {
        if (self)
            self->openReport();
    };
    MyText::Options to;
    to.color = MyColors::text_black();
    to.align = Qt::AlignCenter;
    auto *reportText =
        new MyText(QStringLiteral("برای مشاهده لیست خدمات دریافت شده و ارائه شده روی این قسمت کلیک کنید."), to);
    reportText->setWordWrap(true);
    // The label covers the inside of the button. Letting mouse events pass through it makes a
    // click on the text reach the row that handles the tap.
    reportText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *reportInner = Boxes::column(report, {14, 6, 14, 6});
    reportInner->addWidget(reportText);
    // The outer widget adds 10 pixels above and below the border, while the margins of the inner
    // column lie between the border and the text.
    auto *reportRow = new QWidget;
    auto *reportLayout = Boxes::column(reportRow, {0, 10, 0, 10});
    reportLayout->addWidget(report);

    // The menu reads the service again when it is opened instead of keeping a copy in the view, so
    // its entries get the name as stored at that moment.
    PageLook::replace(m_col, m_frame,
                      PageLook::recordView(this,
                                           {.id = m_id,
                                            .table = Service::TABLE,
                                            .title = QStringLiteral("اطلاعات خدمت"),
                                            .edit = PageLook::call(this, &ActivityViewService::edit),
                                            .refresh = PageLook::call(this, &ActivityViewService::refresh),
                                            .more = PageLook::withView(
                                                this,
                                                [](ActivityViewService *v) {
                                                    openBottomSheet(v, PageLook::call(v, &ActivityViewService::refresh),
                                                                    PageLook::closer(v), Service::getInstance(v->m_id));
                                                })},
                                           {new MyExpandLayout({info}, QStringLiteral("اطلاعات خدمت")),
                                            new MyExpandLayout({summary, reportRow}, QStringLiteral("آمار خدمت"))}));
}

// The guarded pointer covers the case where the view is closed before the editor is; the redraw is
// then skipped.
void ActivityViewService::edit()
{
    QPointer<ActivityViewService> self(this);
    openServiceEditor(m_id, [self] {
        if (self)
            self->refresh();
    });
}

void ActivityViewService::openReport() { openServiceReport(m_id, {}); }

// The reference is used only while the sheet is being built. Id and name are copied out of it,
// because the entries run after this function has returned.
void ActivityViewService::openBottomSheet(QWidget *context, std::function<void()> refresh,
                                          std::function<void()> afterDelete, const Service_i &service)
{
    const qint64 id = service.ID;
    const QString name = service.NAME;
    QList<BottomSheetStruct> items;
    items.append({.title = QStringLiteral("لیست خدمات دریافت شده و ارائه شده"),
                  .icon = MyIcons::Kind::ListNumbered,
                  .onClick = [id, refresh] {
                      MyBottomSheet::closeShown();
                      openServiceReport(id, refresh);
                  }});
    // The sheet closes before the editor opens, and the caller's refresh runs when the editor
    // closes.
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, refresh] {
                      MyBottomSheet::closeShown();
                      openServiceEditor(id, refresh);
                  }});
    // The right is tested at the tap, not when the sheet is built, so the entry is listed for
    // users who may not delete. A denial returns with the sheet still open; otherwise it closes
    // before the question appears.
    items.append({.title = QStringLiteral("حذف"), .icon = MyIcons::Kind::Delete, .onClick = [id, name, afterDelete] {
                      if (Access::isDeny(QStringLiteral("edit_service"), id)) {
                          Access::noPermissionPopup();
                          return;
                      }
                      MyBottomSheet::closeShown();
                      // Nothing is deleted until the question is confirmed. The service is removed
                      // before the callback runs, so a caller that reloads its list there no
                      // longer finds it, and an empty callback is skipped.
                      CatalogRows::confirmRemove(name, [id, afterDelete] {
                          Service::remove(id);
                          if (afterDelete)
                              afterDelete();
                      });
                  }});
    MyBottomSheet(context, items).show();
}
