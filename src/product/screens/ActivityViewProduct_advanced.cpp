/*
 * Draws one product's screen from a record, its attribute text and its variants, which one reading
 * step keeps in members, plus a profit that arrives later. The constructor refreshes the stock
 * cache before that reading, asks for the profit, then builds. Later changes come back through
 * loadData, which reads again and replaces the whole frame instead of patching it. Callbacks
 * handed to the variant tiles and buttons hold a QPointer and test it, since they may fire after
 * the view has gone. The action menu is static and works from a record and two callbacks, so it
 * needs no open view.
 */
#include "product/screens/ActivityViewProduct_advanced.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/WhenDone.h"
#include "db/Tables.h"
#include "product/AdvancedViewData.h"
#include "product/ProductViewData.h"
#include "product/ProductionForm.h"
#include "product/screens/ActivityViewProduct_normal.h"
#include "product/screens/ActivityViewSKU.h"
#include "product/screens/CatalogChips.h"
#include "product/screens/ProductViewParts.h"
#include "product/screens/SkuTile.h"
#include "records/Benefit.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/ScreenClose.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace ProductViewParts;
using Line = ProductViewData::Line;

namespace {

// A section of the view; the frame places them side by side, so each takes at most half the
// window.
QWidget *viewSection(QWidget *content, QList<QWidget *> below, const QString &title, const QString &name)
{
    // 60 comes off the width before halving: 1000 gives (1000 - 60) / 2 = 470, 1400 gives 670 and
    // is capped at 500, 400 gives 170 and is raised to 200. In a narrow window the floor therefore
    // wins over the half.
    content->setMinimumWidth(std::clamp((Common::getScreenWidth(nullptr) - 60) / 2, 200, 500));
    // The list is this function's own copy, so the caller's list stays as it was; the content goes
    // first and the buttons follow it.
    below.prepend(content);
    return section(below, title, name);
}

QWidget *gap(int height)
{
    auto *g = new QWidget;
    g->setFixedHeight(height);
    return g;
}

// The profit line; its value is the progress circle until the worker has answered.
MyTableRow::Ptr profitRow(std::optional<double> profit)
{
    MyTableRow::Ptr r = tableRow(AdvancedViewData::profitLine(profit));
    // Tests whether there is an answer, not whether it is nonzero: a profit of 0 is shown as a
    // figure, without the circle.
    if (!profit)
        r->setValueWidget(progressCircle(QStringLiteral("profitProgress")));
    return r;
}

} // namespace

ActivityViewProduct_advanced::ActivityViewProduct_advanced(qint64 productId, QWidget *parent)
    : QWidget(parent), m_id(productId)
{
    // The column has to exist before build(), which puts the frame into it.
    m_col = PageLook::column(this, QStringLiteral("ActivityViewProduct_advanced"));
    // The rebuild reads the rows the statistics sum: the first build takes its figures from it.
    if (ProductViewData::showsSummary(m_id))
        m_startFigures = Inventory::updateWithFigures(m_id);
    else
        Inventory::update(m_id);
    // Read after the cache rebuild, so the record and the variants come from the tables as the
    // rebuild left them.
    readData();
    // Not repeated by loadData: after a reload the screen keeps showing the profit computed at the
    // opening.
    getBenefit();
    Product::plusView(m_id);
    build();
}

// Fills the members only and touches no widget, so the screen stays as it was until build() runs.
void ActivityViewProduct_advanced::readData()
{
    ++m_loads;
    m_product = Product::getInstance(m_id);
    m_variables = AdvancedViewData::variablesText(m_product.VARIABLES);
    m_unit = m_product.UNIT;
    m_arrayAll = AdvancedViewData::variants(m_id);
}

// The return path from the editor and the variant screens. It does not rebuild the stock cache.
void ActivityViewProduct_advanced::loadData()
{
    readData();
    build();
}

void ActivityViewProduct_advanced::getBenefit()
{
    // The future is kept so that profitWorkerRunning() can tell whether the answer is still due.
    // The value is stored as soon as it arrives and the redraw follows 50 ms later, so a build in
    // between already shows it.
    m_profitWorker = askProfit(this, m_id, [this](double profit) {
        m_profit = profit;
        QTimer::singleShot(50, this, PageLook::withView(this, [](ActivityViewProduct_advanced *v) {
                               // A hidden view is not redrawn. Nothing is lost, because m_profit
                               // keeps the value for the next build.
                               if (v->isVisible())
                                   v->build();
                           }));
    });
}

void ActivityViewProduct_advanced::removeItem()
{
    // Deletion comes from a dialog's button: the view leaves once that has returned.
    QPointer<ActivityViewProduct_advanced> self(this);
    // A delay of 0 means the next turn of the event loop. The view is the timer's context, so if
    // it is destroyed before then the close is dropped.
    QTimer::singleShot(0, this, [self] {
        if (self)
            closeScreenOf(self);
    });
}

void ActivityViewProduct_advanced::edit()
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_advanced"), {{Product::ID, m_id}},
                      PageLook::call(this, &ActivityViewProduct_advanced::loadData));
}

void ActivityViewProduct_advanced::build()
{
    ++m_builds;
    // Takes the figures and empties the member in one step, so they serve a single build; a later
    // one gets nullopt and reads current figures. This stands before the access check so that a
    // refused first build uses them up too, rather than leaving old figures for a later build.
    const std::optional<InOut::Figures> startFigures = std::exchange(m_startFigures, std::nullopt);
    // Asked at each build, so a right that was given or withdrawn shows at the next reload.
    m_noAccess = Access::isDeny(QStringLiteral("view_product"), m_id);
    if (m_noAccess) {
        PageLook::replace(m_col, m_frame, Common::noPermissionUi());
        return;
    }
    const Product_i &p = m_product;
    QList<QWidget *> children{header()};
    if (p.MAIN_GROUP >= 1) {
        // The group lookup can yield no widget; then neither the scroll area nor the gap below it
        // is added.
        if (QWidget *chip = CatalogChips::getGroupWidget(p.MAIN_GROUP, p.SUB_GROUP,
                                                         {.group_clickable = true, .icon = MyIcons::Kind::Group})) {
            auto *groupScroll = new QScrollArea;
            groupScroll->setObjectName(QStringLiteral("groupChip"));
            groupScroll->setFrameShape(QFrame::NoFrame);
            groupScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The scroll area takes ownership of the chip.
            groupScroll->setWidget(chip);
            // The vertical bar is off, so the height must hold the whole chip: a hint of 32 gives
            // 36. A chip wider than the area can still be scrolled sideways.
            groupScroll->setFixedHeight(chip->sizeHint().height() + 4);
            groupScroll->viewport()->setAutoFillBackground(false);
            children << groupScroll << gap(30);
        }
    }
    children << information();
    // A null section means that it is not to be shown for this product; it is left out and takes
    // no space.
    if (QWidget *stock = inventorySection())
        children << stock;
    if (QWidget *summary = summarySection(startFigures))
        children << summary;
    children << gap(10) << variantsSection();

    // Nothing else in the class sets m_frame, so frame() and tableRows() depend on this call
    // having run.
    PageLook::replace(m_col, m_frame,
                      PageLook::recordView(this,
                                           {.id = m_id,
                                            .table = Product::TABLE,
                                            .title = QStringLiteral("اطلاعات کالا - ") + p.NAME,
                                            .edit = PageLook::call(this, &ActivityViewProduct_advanced::edit),
                                            .refresh = PageLook::call(this, &ActivityViewProduct_advanced::loadData),
                                            .more = PageLook::withView(
                                                this,
                                                [](ActivityViewProduct_advanced *v) {
                                                    // Runs at the click, so the menu gets the record of
                                                    // the latest load, not the one this build started
                                                    // with.
                                                    openBottomSheet(
                                                        v, PageLook::call(v, &ActivityViewProduct_advanced::loadData),
                                                        v->m_product,
                                                        PageLook::call(v, &ActivityViewProduct_advanced::removeItem));
                                                })},
                                           children));
}

QWidget *ActivityViewProduct_advanced::header()
{
    QWidget *w = nameHeader(m_product.NAME, QStringLiteral("productName"), true);
    w->setObjectName(QStringLiteral("productHeader"));
    return w;
}

QWidget *ActivityViewProduct_advanced::information()
{
    QList<MyTableRow::Ptr> rows;
    for (const Line &l : AdvancedViewData::informationLines(m_product, m_variables))
        rows << tableRow(l);
    // The value starts empty and the chips take its place; a product without tags keeps the row
    // with a blank value.
    MyTableRow::Ptr tags = tableRow(Line{.title = QStringLiteral("تگ‌ها"), .value = {}});
    if (QWidget *chips = CatalogChips::getTagsWidget(m_product.TAGS, {.clickable = true}))
        tags->setValueWidget(chips);
    rows << tags;
    // Here the profit depends on the admin right, while the summary adds it for whoever may see
    // the summary. An admin who is shown both sections sees the line twice.
    if (Access::isAdmin())
        rows << profitRow(m_profit);
    return viewSection(table(rows, QStringLiteral("informationTable")), {}, QStringLiteral("اطلاعات تکمیلی"),
                       QStringLiteral("informationSection"));
}

QWidget *ActivityViewProduct_advanced::inventorySection()
{
    if (!ProductViewData::showsStock(m_id))
        return nullptr;
    QList<MyTableRow::Ptr> rows;
    for (const Line &l : AdvancedViewData::stockLines(m_product))
        rows << tableRow(l);
    MyBtn *report = reportButton(m_id, 11, 6);
    report->setToolTip(report->text());
    return viewSection(table(rows, QStringLiteral("stockTable")), {report}, QStringLiteral("موجودی"),
                       QStringLiteral("stockSection"));
}

QWidget *ActivityViewProduct_advanced::summarySection(const std::optional<InOut::Figures> &read)
{
    if (!ProductViewData::showsSummary(m_id))
        return nullptr;
    QList<MyTableRow::Ptr> rows;
    // With figures from the opening rebuild the lines are worked out from those; without them the
    // id alone is passed and the figures are read anew.
    const QList<Line> lines = read ? ProductViewData::summaryLines(Product::getProductFigures(m_id, *read))
                                   : ProductViewData::summaryLines(m_id);
    for (const Line &l : lines)
        rows << tableRow(l);
    rows << profitRow(m_profit);
    return viewSection(table(rows, QStringLiteral("summaryTable")), {}, QStringLiteral("آمار کالا"),
                       QStringLiteral("summarySection"));
}

QWidget *ActivityViewProduct_advanced::variantsSection()
{
    QList<QWidget *> children;
    QPointer<ActivityViewProduct_advanced> self(this);
    auto *list = new QWidget;
    // Without variants there are no tiles and no button for the full list, but the button for
    // adding one is still appended below.
    if (m_arrayAll.isEmpty()) {
        auto *l = new QVBoxLayout(list);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Common::emptyUi());
    } else {
        list->setObjectName(QStringLiteral("variantRows"));
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(4, 4, 4, 4);
        rows->setSpacing(6);
        // mid() returns what there is when fewer variants exist than the limit. The list is newest
        // first, so the oldest are the ones left out.
        for (const SKU_i &s : m_arrayAll.mid(0, AdvancedViewData::shownVariants)) {
            // The loop variable refers into a temporary list that is gone after the loop. The
            // tile's callbacks run later, so they hold copies: the id for opening, the whole
            // record for the sheet.
            const qint64 skuId = s.ID;
            rows->addWidget(new SkuTile(
                s, AdvancedViewData::variantStockLine(m_id, skuId, m_unit),
                [self, skuId] {
                    if (self)
                        self->openVariant(skuId);
                },
                [self, s] {
                    if (self)
                        self->openVariantSheet(s);
                }));
        }
        // The count in the label is that of the full list, not of the tiles drawn above.
        auto *all = new MyBtn(
            [self] {
                if (self)
                    self->showAllVariants();
            },
            AdvancedViewData::showAllText(int(m_arrayAll.size())), {.text_size = 13, .type = 2});
        all->setObjectName(QStringLiteral("showAllVariants"));
        children << all;
    }
    children << gap(10);
    auto *add = new MyBtn(
        [self] {
            if (self)
                self->addVariant();
        },
        QStringLiteral("افزودن تنوع"), {.icon = MyIcons::Kind::Add, .text_size = 13, .type = 3});
    add->setObjectName(QStringLiteral("addVariant"));
    children << add;
    return viewSection(list, children, QStringLiteral("تنوع‌های کالا"), QStringLiteral("variantsSection"));
}

void ActivityViewProduct_advanced::openVariant(qint64 skuId)
{
    ScreenHooks::open(QStringLiteral("ActivityViewSKU"), {{SKU::ID, skuId}},
                      PageLook::call(this, &ActivityViewProduct_advanced::loadData));
}

void ActivityViewProduct_advanced::openVariantSheet(const SKU_i &sku)
{
    QPointer<ActivityViewProduct_advanced> self(this);
    // The two callbacks differ in effect: the first reloads this view, the second closes it, so
    // deleting a variant from its sheet also leaves the product's screen.
    ActivityViewSKU::openBottomSheet(
        this,
        [self] {
            if (self)
                self->loadData();
        },
        [self] {
            if (self)
                self->removeItem();
        },
        sku);
}

void ActivityViewProduct_advanced::showAllVariants()
{
    ScreenHooks::open(QStringLiteral("ActivitySKUList"), {{Product::ID, m_id}},
                      PageLook::call(this, &ActivityViewProduct_advanced::loadData));
}

void ActivityViewProduct_advanced::addVariant()
{
    // The menu's entry for a new variant passes the same three arguments; a change to one belongs
    // in the other too.
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditSKU"),
                      {{Product::ID, m_id}, {SKU::ID, qint64(0)}, {QStringLiteral("copy"), false}},
                      PageLook::call(this, &ActivityViewProduct_advanced::loadData));
}

QList<QPair<QString, QString>> ActivityViewProduct_advanced::tableRows() const { return PageLook::tableRows(m_frame); }

void ActivityViewProduct_advanced::openBottomSheet(QWidget *context, std::function<void()> refresh,
                                                   const Product_i &product, std::function<void()> afterDelete)
{
    // Copied because the entries run after this function has returned, when the caller's record
    // may no longer exist.
    const qint64 id = product.ID;
    // Entries that leave the menu open underneath.
    const auto openOver = [](const QString &screen, ScreenHooks::Args args, std::function<void()> onClose) {
        // Captures by value, since the parameters of openOver end as soon as it returns this
        // closure.
        return [screen, args, onClose] { ScreenHooks::open(screen, args, onClose); };
    };
    QList<BottomSheetStruct> items = stockEntries(context, id, {{InOut::SKU_ID, qint64(0)}}, refresh);
    items.append(
        {.title = QStringLiteral("ثبت تنوع جدید"),
         .icon = MyIcons::Kind::Add,
         .onClick = openOver(QStringLiteral("ActivityAddOrEditSKU"),
                             {{Product::ID, id}, {SKU::ID, qint64(0)}, {QStringLiteral("copy"), false}}, refresh)});
    items.append(
        {.title = QStringLiteral("مدیریت گروهی تنوع‌ها"),
         .icon = MyIcons::Kind::Edit,
         .onClick = closeAndOpen(QStringLiteral("ActivityBulkEdit.openForProductSkus"), {{Product::ID, id}}, refresh)});
    items.append({.title = QStringLiteral("لیست تنوع‌های کالا"),
                  .icon = MyIcons::Kind::ListNumbered,
                  .onClick = openOver(QStringLiteral("ActivitySKUList"), {{Product::ID, id}}, {})});
    items.append({.title = QStringLiteral("لینک آنلاین کالا"), .icon = MyIcons::Kind::OpenInNew, .onClick = [id] {
                      ActivityViewProduct_normal::getProductOnlineLinkAndShow(id);
                  }});
    items.append(
        {.title = QStringLiteral("ویرایش"),
         .icon = MyIcons::Kind::Edit,
         .onClick = closeAndOpen(QStringLiteral("ActivityAddOrEditProduct_advanced"), {{Product::ID, id}}, refresh)});
    // Until invoice lines carry formulas, the product's own stored formula is edited here.
    items.append({.title = QStringLiteral("فرمول ساخت"), .icon = MyIcons::Kind::Box, .onClick = [id] {
                      // Closed before the formula is checked, so the message and the production
                      // screen both appear with the menu gone.
                      MyBottomSheet::closeShown();
                      // The table name followed directly by the id: for product 12 the key ends in
                      // 12.
                      const QString key = Product::TABLE + QString::number(id);
                      // A formula that cannot be read stops here with a message, and the
                      // production screen is not opened on it.
                      if (!ProductionForm::storedFormula(key)) {
                          MyPopup::message(QStringLiteral("فرمول ساخت"),
                                           {.desc = QStringLiteral("فرمول ساخت این کالا قابل خواندن نیست.")});
                          return;
                      }
                      // The formula is passed as the stored text, read at the click; the parsed
                      // result of the check above is not handed on.
                      ScreenHooks::open(
                          QStringLiteral("ActivityProduction"),
                          {{QStringLiteral("key"), key},
                           {QStringLiteral("formula"), Tables::getStringValue(Product::TABLE, Product::FORMULA, id)}});
                  }});
    items.append(ActivityViewProduct_normal::removeEntry(product, afterDelete));
    // The sheet object is a temporary that ends with this statement, so the entries must own what
    // they use.
    MyBottomSheet(context, items).show();
}
