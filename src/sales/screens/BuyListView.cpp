/*
 * Turns the lines of an invoice or a return into a table widget. getBuyListAsView fetches one
 * BuyListTable and sends header, lines and totals through a single addRow lambda, which places
 * BuyListCell widgets in the grid purely by position. The table's invoice and haveTax flags add
 * the discount and tax columns, so header, lines and totals have to test them in the same order.
 * The grid's sizes are read after its rows are in, then it goes into a sideways scroll area above
 * the print button.
 */
#include "sales/screens/BuyListView.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/KitRules.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyText.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One cell: its text over the row's background, with the faint border of the table.
class BuyListCell : public QWidget
{
public:
    BuyListCell(const QString &text, Qt::Alignment align, const QColor &background, std::function<void()> onTap)
        : m_background(background), m_onTap(std::move(onTap))
    {
        auto *l = Boxes::column(this, {6, 4, 6, 4});
        MyText::Options o;
        // AlignAbsolute keeps left and right physical. Without it Qt mirrors the two in a
        // right-to-left layout, which the table has, and amounts would change sides with names.
        o.align = align | Qt::AlignVCenter | Qt::AlignAbsolute;
        o.color = MyColors::legibleOn(MyColors::text_black(), background);
        m_text = new MyText(text, o);
        l->addWidget(m_text);
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }
    MyText *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_background);
        QColor border = MyColors::text_black();
        border.setAlphaF(0.15);
        p.setPen(border);
        // A one-pixel pen draws the right and bottom edges one pixel past the rectangle, so at
        // full size those two lines would fall outside the cell and be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The release has to land inside the cell: dragging off it before letting go cancels the
        // tap.
        if (m_onTap && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    QColor m_background;
    std::function<void()> m_onTap;
    MyText *m_text = nullptr;
};

std::function<void()> openerOf(const BuyListRow &r)
{
    // The id is copied because the row belongs to a table local to getBuyListAsView, which is gone
    // by the time a tap comes.
    const qint64 id = r.itemId;
    switch (r.kind) {
    case BuyListRow::Kind::Product:
        return [id] { Product::view(id); };
    case BuyListRow::Kind::Variant:
        return [id] { SKU::view(id); };
    case BuyListRow::Kind::Service:
        return [id] { Service::view(id); };
    case BuyListRow::Kind::InvoiceCost:
        return [id] { InvoiceCost::view(id); };
    // A free line has no record to open; the empty function returned below leaves its cell without
    // tap or hand cursor.
    case BuyListRow::Kind::Free:
        break;
    }
    return {};
}

// A sum of a row or a table worked out from long texts is shown with every digit.
QString boldAmount(const Decimal &d, bool exact = false)
{
    // A double holds about 15 to 17 significant digits, so the exact branch passes text taken from
    // the Decimal along with it.
    return exact ? Formater::amountBold(d.toDouble(), Test::longAmountText(d.toAmountText()))
                 : Formater::formaterBold(d.toDouble());
}

} // namespace

namespace BuyListView {

QWidget *getBuyListAsView(qint64 buySellId, qint64 backBuySellId, QWidget *context)
{
    const BuyListTable t = Buy_Sell::getBuyListAsTable(buySellId, backBuySellId);
    if (t.rows.isEmpty()) {
        MyText::Options o;
        o.align = Qt::AlignHCenter;
        auto *empty = new MyText(QStringLiteral("لیست خالی می‌باشد."), o);
        empty->setObjectName(QStringLiteral("buyListEmpty"));
        return empty;
    }
    auto [box, col] = Boxes::namedColumn(QStringLiteral("buyList"), {0, 0, 0, 0});

    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("buyListTable"));
    grid->setLayoutDirection(Qt::RightToLeft);
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    int row = 0;
    const QString currency = QStringLiteral("(") + G::currency() + QStringLiteral(")");
    // Row by row, alternating by its place in the table (the header is place 0).
    const auto addRow = [&](const QList<QPair<QString, Qt::Alignment>> &cells, std::function<void()> nameTap = {}) {
        const QColor background = KitRules::oddRow(row) ? MyColors::bg_gray() : MyColors::bg_light();
        for (int c = 0; c < cells.size(); ++c) {
            // Column 1 is the name, the one cell that can open a record; header and totals pass no
            // tap and stay inert.
            auto *cell = new BuyListCell(cells[c].first, cells[c].second, background, c == 1 ? nameTap : nullptr);
            cell->setObjectName(QStringLiteral("cell_%1_%2").arg(row).arg(c));
            g->addWidget(cell, row, c);
        }
        ++row;
    };
    const Qt::Alignment centre = Qt::AlignHCenter, leading = Qt::AlignRight, trailing = Qt::AlignLeft;
    QList<QPair<QString, Qt::Alignment>> header{{QStringLiteral("ردیف"), centre},
                                                {QStringLiteral("عنوان کالا یا خدمت"), centre},
                                                {QStringLiteral("تعداد"), centre},
                                                {QStringLiteral("فی") + u'\n' + currency, centre}};
    // Six columns are fixed; discount and tax, when present, come between the fee and the sum,
    // making eight at most.
    if (t.invoice)
        header.append({QStringLiteral("تخفیف") + u'\n' + currency, centre});
    if (t.haveTax)
        header.append({QStringLiteral("مالیات") + u'\n' + currency, centre});
    header.append({QStringLiteral("مجموع") + u'\n' + currency, centre});
    header.append({QStringLiteral("شرح"), centre});
    addRow(header);

    for (const BuyListRow &r : t.rows) {
        QList<QPair<QString, Qt::Alignment>> cells{
            {QString::number(r.number), centre},
            {r.name, leading},
            {Formater::amountBold(r.quantity, r.quantityText) + u' ' + r.unit, leading},
            {Formater::amountBold(r.fee, r.feeText), trailing}};
        if (t.invoice) {
            const QString d = boldAmount(r.discount, r.exact);
            cells.append({r.offPercent > 0
                              ? QStringLiteral("(") + Formater::formaterBold(r.offPercent) + QStringLiteral("%)  ") + d
                              : d,
                          trailing});
        }
        if (t.haveTax)
            cells.append({boldAmount(r.tax, r.exact), trailing});
        cells.append({boldAmount(r.total, r.exact), trailing});
        cells.append({r.info, leading});
        addRow(cells, openerOf(r));
    }

    QList<QPair<QString, Qt::Alignment>> totals{
        {QStringLiteral("*"), centre},
        {Test::bold(QStringLiteral("مجموع")), leading},
        {(t.exact ? boldAmount(t.exactQuantity, true) : Formater::formaterBold(t.quantity)) + QStringLiteral(" مورد"),
         leading},
        {QString(), trailing}};
    if (t.invoice)
        totals.append({boldAmount(t.discount, t.exact), trailing});
    // Tax has no total, but its empty cell is still needed: without it the sum would slide into
    // the tax column.
    if (t.haveTax)
        totals.append({QString(), trailing});
    totals.append({boldAmount(t.sum, t.exact), trailing});
    totals.append({QString(), leading});
    addRow(totals);
    // Shares of the spare width, set once the rows have fixed the column count. With eight columns
    // the name gets 20 parts of 83, the row number 3.
    for (int c = 0; c < g->columnCount(); ++c)
        g->setColumnStretch(c, c == 0 ? 3 : c == 1 ? 20 : 10);
    // Narrow windows scroll the table sideways rather than squeeze its columns.
    grid->setMinimumWidth(std::max(std::min(Common::getScreenWidth(context) - 20, grid->sizeHint().width()), 500));

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("buyListScroll"));
    scroll->setWidget(grid);
    // The grid follows the window's width but not below the minimum set above: on a 400-wide
    // screen, at most 380 is raised to 500, and the horizontal bar appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With the vertical bar off, rows beyond the area's height could not be reached by a bar, so
    // the area takes the grid's full height plus some room below.
    scroll->setMinimumHeight(grid->sizeHint().height() + 16);
    col->addWidget(scroll);

    auto *print = new MyBtn(
        [buySellId, backBuySellId] {
            if (buySellId < 1 && backBuySellId < 1)
                return;
            // At most one of the two ids is passed on, and the invoice wins: 12 and 5 open as 12
            // and 0, while 0 and 5 open as 0 and 5.
            ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"),
                              {{Buy_Sell::ID, buySellId >= 1 ? buySellId : qint64(0)},
                               {BackBuySell::ID, buySellId >= 1 ? qint64(0) : backBuySellId},
                               {QStringLiteral("pre_invoice_id"), qint64(0)},
                               {QStringLiteral("print_at_once"), false},
                               {QStringLiteral("delivery_note"), false}});
        },
        QStringLiteral("برای دریافت فایل چاپی فاکتور، کلیک کنید"), {.type = 2});
    print->setObjectName(QStringLiteral("buyListPrint"));
    col->addWidget(print);
    return box;
}

} // namespace BuyListView
