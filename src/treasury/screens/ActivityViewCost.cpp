/*
 * Shows one cost as a page and offers its editing and removal. Each build checks the view right,
 * reads the cost again and hands a new scaffold to the page's column, so the callbacks given to
 * the editor and the sheet need only call build() to bring the screen up to date. The sheet is
 * independent of the page and reports back through two callbacks, one after an edit and one after
 * a removal. Here the second one closes the page, since its cost is gone.
 */
#include "treasury/screens/ActivityViewCost.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/ScreenHooks.h"
#include "core/TimeAgo.h"
#include "records/Cost_Group.h"
#include "records/FundAcc.h"
#include "treasury/CostEditing.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"

#include <QVBoxLayout>

namespace {
// Common way into the editor for the page and the sheet; onClose is handed to the screen opener so
// that the caller can redraw afterwards.
void openCostEditor(qint64 id, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditCost"), {{Cost::ID, id}}, std::move(onClose));
}
} // namespace

ActivityViewCost::ActivityViewCost(qint64 costId, QWidget *parent) : QWidget(parent), m_id(costId)
{
    // Must come before build(), which places its content in this column.
    m_page.setColumn(TreasuryPage::prepare(this, QStringLiteral("ActivityViewCost")));
    build();
}

// Safe to call repeatedly: nothing from an earlier build is reused except the id and the column. A
// refused view right ends it before the record is read.
void ActivityViewCost::build()
{
    if (m_page.refused(QStringLiteral("view_cost"), m_id))
        return;
    Cost_i r = Cost::getInstance(m_id);
    // The sheet finds its cost through record.cost_id, so the id is set on this copy explicitly.
    r.cost_id = m_id;
    const QList<MyTableRow::Ptr> rows{
        MyTableRow::line(QStringLiteral("عنوان هزینه"), r.name),
        MyTableRow::line(QStringLiteral("مبلغ هزینه"), Formater::amountBold(r.price, r.LONG_AMOUNTS.text(Cost::PRICE))
                                                           + QLatin1Char(' ') + G::currency()),
        MyTableRow::line(QStringLiteral("گروه هزینه"), Cost_Group::getName(r.cost_group_id)),
        MyTableRow::line(QStringLiteral("از تاریخ"), r.from_date),
        MyTableRow::line(QStringLiteral("تا تاریخ"), r.to_date),
        MyTableRow::line(QStringLiteral("تاریخ ثبت"), Common::dateWithAge(r.date_time)),
        MyTableRow::line(QStringLiteral("برداشت از"), FundAcc::getName(r.pay_from_id))};
    auto *section = new MyExpandLayout({MyTableRow::myTable(rows)}, QStringLiteral("اطلاعات هزینه"));
    section->setObjectName(QStringLiteral("costInfo"));

    // The callbacks below may run after the page has been closed; the QPointer then turns null and
    // they do nothing.
    QPointer<ActivityViewCost> self(this);
    const auto rebuild = [self] {
        if (self)
            self->build();
    };
    MyScaffold::ViewOptions o;
    o.table_name = Cost::TABLE;
    o.id = m_id;
    o.onRefresh = rebuild;
    // The record is captured by value, so the sheet gets the cost as it was at this build; an edit
    // rebuilds the page and with it this callback.
    o.right_fun = [self, r, rebuild] {
        if (self)
            openBottomSheet(self, r, rebuild, [self] {
                if (self)
                    Common::closePage(self);
            });
    };
    // A copy lets the edit callback open the editor without touching the page; only rebuild
    // depends on it, and that checks for itself.
    const qint64 id = m_id;
    m_page.show(MyScaffold::getViewUi([id, rebuild] { openCostEditor(id, rebuild); }, {section}, this,
                                      QStringLiteral("اطلاعات هزینه"), o));
}

// Builds the edit and delete rows around the id, not the record reference, because they are run
// after this call may have returned.
void ActivityViewCost::openBottomSheet(QWidget *context, const Cost_i &record, std::function<void()> refresh,
                                       std::function<void()> removeItem)
{
    const qint64 id = record.cost_id;
    QList<BottomSheetStruct> rows;
    rows << BottomSheetStruct{.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, refresh] {
                                  MyBottomSheet::closeShown();
                                  openCostEditor(id, refresh);
                              }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("حذف هزینه"),
        .icon = MyIcons::Kind::Delete,
        .onClick = [id, name = record.name, removeItem] {
            // Checked at the tap and before the sheet closes, so a refusal leaves the sheet open
            // and no question is asked.
            if (Access::isDeny(QStringLiteral("edit_cost"), id)) {
                Access::noPermissionPopup();
                return;
            }
            MyBottomSheet::closeShown();
            MyPopup::AlertOptions o;
            o.desc = QStringLiteral("آیا برای حذف هزینه مطمئن هستید؟");
            o.title_icon = MyIcons::Kind::Delete;
            o.no_work = [] {};
            o.yes_work = [id, removeItem] {
                // The cost and the withdrawal that paid it go together.
                if (!TreasuryPage::write([id] { CostEditing::remove(id); }, QStringLiteral("حذف انجام نشد: ")))
                    return;
                // Reached only after a successful removal; after a failed one the caller keeps its
                // row or page. An empty callback is allowed here.
                if (removeItem)
                    removeItem();
            };
            MyPopup::dialogAlert(QStringLiteral("حذف هزینه ") + name, o);
        }};
    MyBottomSheet(context, rows).show();
}
