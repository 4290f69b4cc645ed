// The dashboard's sales chart card with its day summary, and its alerts card.

#include "shell/screens/ActivityCounter.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ProductAlertHooks.h"
#include "core/Test.h"
#include "lists/DashboardAlerts.h"
#include "lists/DaySummary.h"
#include "lists/screens/DashboardAlertRows.h"
#include "lists/screens/DashboardCard.h"
#include "lists/screens/DashboardSalesChart.h"
#include "lists/screens/DashboardTapTile.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/WrappedLabel.h"

#include <QtCharts/QChartView>

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// Being static, both lists outlive any single dashboard: calculateChart replaces them and
// buildSalesChartCard hands them to the chart view. todaySales, yesterdaySales and
// salesChangePercent belong to each object instead and start at zero, so a new dashboard needs its
// own calculateChart before the tiles agree with the lists.
QList<SalesData> ActivityCounter::this_week;
QList<SalesData> ActivityCounter::previos_week;

namespace {

QLabel *plainLabel(const QString &text, qreal size, bool bold, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // QLabel guesses the format by default, so text that happens to look like markup would be
    // rendered as rich text without this.
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::font(size, bold));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color.name()));
    return l;
}

// An icon in a small rounded square tinted with its colour; the glyph takes the shade of its
// colour that stands out from the tint on the card.
QLabel *iconSquare(MyIcons::Kind kind, const QColor &color, int side, int iconSize, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFixedSize(side, side);
    l->setAlignment(Qt::AlignCenter);
    const QColor card = MyColors::bg_white();
    // This opaque mix of 15% colour and 85% card only serves legibleOn, which needs a solid
    // background to compare with. A channel of 200 over a card channel of 255 gives (3000 + 21675)
    // / 100 = 246. The share must stay equal to the 0.15 alpha painted below, or the glyph's shade
    // is chosen against a tint that is not shown.
    const QColor tint((color.red() * 15 + card.red() * 85) / 100, (color.green() * 15 + card.green() * 85) / 100,
                      (color.blue() * 15 + card.blue() * 85) / 100);
    l->setPixmap(MyIcons::icon(kind, MyColors::legibleOn(color, tint), iconSize).pixmap(iconSize, iconSize));
    // HexArgb keeps the alpha in the colour's name. The plain name() drops it, which would paint
    // the square in the full colour.
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                         .arg(MyColors::withAlpha(color, 0.15).name(QColor::HexArgb)));
    return l;
}

QToolButton *closeButton(const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(tip);
    b->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_gray(), 18));
    b->setIconSize(QSize(18, 18));
    b->setFixedSize(28, 28);
    return b;
}

// Moves each channel from the card's background towards the given colour by 12% when the selected
// theme id is 1 and by 8% otherwise. With 8%, a background channel of 1.0 and a colour channel of
// 0.5 give 0.96. The result is opaque, so it can serve both as the tile's background and as the
// reference for the icon's legible shade.
QColor tileTint(const QColor &color)
{
    const QColor base = MyColors::bg_white();
    const double a = G::selected_theme_id == 1 ? 0.12 : 0.08;
    return QColor::fromRgbF(base.redF() + (color.redF() - base.redF()) * a,
                            base.greenF() + (color.greenF() - base.greenF()) * a,
                            base.blueF() + (color.blueF() - base.blueF()) * a);
}

// A figure tile: the icon and label, the value with the currency, and an optional footer.
QWidget *buildMetricTile(const QColor &color, MyIcons::Kind icon, const QString &label, double value,
                         const QString &footer = {}, std::optional<QColor> footerColor = std::nullopt,
                         QWidget *parent = nullptr)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("metricTile"));
    // The selector names the object so that the border and background stay on the tile; a rule
    // without it would also reach the labels inside.
    tile->setStyleSheet(QStringLiteral("#metricTile { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(tileTint(color).name(), MyColors::withAlpha(color, 0.45).name(QColor::HexArgb)));
    auto *v = Boxes::column(tile, {10, 8, 10, 8}, 4);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    auto *i = new QLabel(tile);
    i->setPixmap(MyIcons::icon(icon, MyColors::legibleOn(color, tileTint(color)), 16).pixmap(16, 16));
    head->addWidget(i);
    head->addWidget(plainLabel(label, 9, false, MyColors::text_gray(), tile), 1);
    v->addLayout(head);
    auto *figure = new MyText(Formater::formaterBold(value) + QLatin1Char(' ') + Test::small(Test::bold(G::currency())),
                              {.size = 17, .maxLines = 1}, tile);
    figure->setObjectName(QStringLiteral("metricValue"));
    v->addWidget(figure);
    // An empty footer adds no widget at all, so a tile without one is shorter and its footerColor
    // is never looked at.
    if (!footer.isEmpty()) {
        auto *f = new MyText(footer, {.color = footerColor.value_or(MyColors::text_gray()), .size = 9}, tile);
        f->setObjectName(QStringLiteral("metricFooter"));
        v->addWidget(f);
    }
    return tile;
}

} // namespace

// Fills the figures for the period in monthlyChart but draws nothing; the chart card has to be
// rebuilt afterwards to show them. While the chart is hidden it returns before touching anything,
// so the earlier figures stay and showing the chart again calls for a new calculation.
void ActivityCounter::calculateChart()
{
    if (!showChart)
        return;
    // Clearing comes before the reading so that a failure leaves zeros and empty lists, not the
    // figures of the former period under the new period's title.
    todaySales = yesterdaySales = salesChangePercent = 0;
    this_week.clear();
    previos_week.clear();
    SalesChart::Result r;
    try {
        // The result goes into a local first and is copied to the members and shared lists after
        // the call has succeeded, so they never hold half of a reading.
        r = SalesChart::calculate(monthlyChart);
    } catch (const std::exception &e) {
        qWarning() << "reading the sales of the chart failed:" << e.what();
        return;
    }
    this_week = r.current;
    previos_week = r.previous;
    todaySales = r.todaySales;
    yesterdaySales = r.yesterdaySales;
    salesChangePercent = r.salesChangePercent;
}

// The order matters: calculateChart reads monthlyChart, so the flag is set first, and the card is
// rebuilt last, from the new figures. Choosing the period already shown returns early and costs
// neither a reading nor a rebuild.
void ActivityCounter::changeChartPeriod(bool monthly)
{
    if (monthly == monthlyChart)
        return;
    monthlyChart = monthly;
    DashboardPrefs::setMonthlyChart(monthly);
    calculateChart();
    _rebuildChart();
}

// Lists the documents of the point's date, one row per DaySummary line, in a popup. Returns null
// when the reading fails, so a caller that uses the dialog must check for it. A day without lines
// still opens the popup, with an empty table.
MyPopupDialog *ActivityCounter::viewSummury(const SalesData &point)
{
    QList<DaySummary::Line> lines;
    try {
        lines = DaySummary::lines(point.date);
    } catch (const std::exception &e) {
        qWarning() << "reading the day's documents failed:" << e.what();
        return nullptr;
    }
    auto [table, v] = Boxes::namedColumn(QStringLiteral("daySummary"), {0, 0, 0, 0}, 2);
    const QColor white = MyColors::text_always_white();
    for (const DaySummary::Line &line : lines) {
        auto *row = new QFrame(table);
        row->setObjectName(QStringLiteral("summaryLine"));
        // Both branches style the row by its object name, so the shading stays behind the row as a
        // whole and is not repeated on the label and value.
        row->setStyleSheet(
            line.shaded ? QStringLiteral("#summaryLine { background: rgba(255,255,255,0.10); border-radius: 6px; }")
                        : QStringLiteral("#summaryLine { background: transparent; }"));
        auto *h = Boxes::row(row, {8, 4, 8, 4});
        auto *label = new MyText(line.label, {.color = white, .size = 12}, row);
        label->setObjectName(QStringLiteral("summaryLabel"));
        auto *value = new MyText(
            Formater::amountBold(line.total.toDouble(), line.longTotal) + QLatin1Char(' ') + Test::small(G::currency())
                + Test::small(QStringLiteral(" (تعداد: ") + QString::number(line.count) + QStringLiteral(") ")),
            {.color = white, .size = 12}, row);
        value->setObjectName(QStringLiteral("summaryValue"));
        h->addWidget(label, 0, Qt::AlignVCenter);
        // The stretch gives the value all the width that the label leaves.
        h->addWidget(value, 1, Qt::AlignVCenter);
        v->addWidget(row);
    }
    return MyPopup::dialogAlert(
        DaySummary::title(point),
        {.yes = QStringLiteral("بستن"),
         .title_icon = MyIcons::icon(MyIcons::Kind::BarChart, MyColors::text_always_white(), 24),
         .extraWidget = table});
}

// Builds one half of the week and month pair. The button is selected when its own period equals
// monthlyChart at this moment; it does not follow later changes, so a change of period needs the
// card to be built again.
QWidget *ActivityCounter::buildChartPeriodButton(const QString &label, bool monthly, QWidget *parent)
{
    const bool selected = monthly == monthlyChart;
    auto *b = new QToolButton(parent);
    b->setObjectName(monthly ? QStringLiteral("chartPeriodMonth") : QStringLiteral("chartPeriodWeek"));
    b->setText(label);
    b->setToolTip(label);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCheckable(true);
    b->setChecked(selected);
    const QColor text = selected ? MyColors::color_primary_dark() : MyColors::text_black();
    b->setIcon(MyIcons::icon(monthly ? MyIcons::Kind::Calendar : MyIcons::Kind::ListLines, text, 16));
    b->setIconSize(QSize(16, 16));
    b->setFont(AppFonts::font(10, selected));
    b->setStyleSheet(
        QStringLiteral(
            "QToolButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 4px 10px; }")
            .arg(selected ? MyColors::color_attention().name()
                          : MyColors::withAlpha(MyColors::bg_gray(), 0.56).name(QColor::HexArgb),
                 text.name()));
    // The selected button stays enabled, which keeps its normal look instead of the greyed one,
    // but lets mouse events pass through. It is checkable, so a mouse click would otherwise
    // uncheck it while its period is still the one shown.
    if (selected) {
        b->setEnabled(true);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, monthly] { changeChartPeriod(monthly); });
    }
    return b;
}

void ActivityCounter::confirmCloseChart()
{
    // The answer may come after this dashboard has been replaced by a newer one. The QPointer
    // turns null when the widget is destroyed, and the "yes" action then does nothing.
    QPointer<ActivityCounter> self(this);
    MyPopup::dialogAlert(QStringLiteral("نمودار"), {.desc = QStringLiteral("آیا برای بستن نمودار مطمئن هستید؟"),
                                                    .yes = QStringLiteral("بله"),
                                                    .no = QStringLiteral("لغو"),
                                                    .yes_work =
                                                        [self] {
                                                            if (self)
                                                                self->setChartVisibility(false);
                                                        },
                                                    .no_work = [] {}});
}

// Builds the card from the current figures and reads nothing itself, so calculateChart has to run
// first. The card is created without a parent; the caller must place it in the dashboard.
QWidget *ActivityCounter::buildSalesChartCard(int width)
{
    auto *card = new DashboardCard;
    card->setObjectName(QStringLiteral("salesChartCard"));
    card->setMinimumWidth(250);
    // The maximum never falls below the minimum of 250 set above. A width of 800 gives 700, 360
    // gives 336, and 260 gives 250 instead of 236.
    card->setMaximumWidth(width > 700 ? 700 : std::max(250, width - 24));
    // Estimates the room for the tiles before any layout has run: the card's width less the shadow
    // on both sides and the two side margins of 12 set below. The width - 16 limit takes effect
    // just above the 700 step: at 710 the card counts as 694, not 700. Changing the margins means
    // changing the 24 here.
    const int inner = std::min(width > 700 ? 700 : width - 24, width - 16) - 2 * DashboardCard::kShadow - 24;
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(DashboardCard::kShadow + 12, DashboardCard::kShadow + 10, DashboardCard::kShadow + 12,
                          DashboardCard::kShadow + 12);
    v->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(iconSquare(MyIcons::Kind::BarChart, MyColors::color_attention(), 34, 20, card));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(
        plainLabel(monthlyChart ? QStringLiteral("نمودار فروش ماهانه") : QStringLiteral("نمودار فروش هفتگی"), 12, true,
                   MyColors::text_black(), card));
    titles->addWidget(plainLabel(QStringLiteral("مقایسه فروش با دوره قبل"), 9, false, MyColors::text_gray(), card));
    head->addLayout(titles, 1);
    auto *close = closeButton(QStringLiteral("بستن نمودار"), card);
    close->setObjectName(QStringLiteral("closeChart"));
    connect(close, &QToolButton::clicked, this, [this] { confirmCloseChart(); });
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    // The period buttons sit at the card's left edge.
    auto *periods = new QHBoxLayout;
    periods->setSpacing(6);
    // The stretch comes first and takes the spare width, which pushes the buttons to the end of
    // the row; in a right-to-left layout that end is the left edge.
    periods->addStretch(1);
    periods->addWidget(buildChartPeriodButton(QStringLiteral("هفتگی"), false, card));
    periods->addWidget(buildChartPeriodButton(QStringLiteral("ماهانه"), true, card));
    v->addLayout(periods);

    // Joins the period and chartRevision, for example "sales-true-3" for the monthly chart at
    // revision 3, so a change of either gives a different identity.
    const QString identity = QStringLiteral("sales-%1-%2").arg(monthlyChart ? "true" : "false").arg(chartRevision);
    QPointer<ActivityCounter> self(this);
    QChartView *view = DashboardSalesChart::makeView(
        this_week, previos_week, monthlyChart, identity,
        [self](const SalesData &p) {
            if (self)
                self->viewSummury(p);
        },
        card);
    view->setFixedHeight(width > 420 ? 215 : 190);
    v->addWidget(view);

    QString change;
    QColor changeColor;
    // The wording carries the direction, so a fall is negated before formatting: -12 is written as
    // 12% with the word for a decrease. At exactly zero the text stays empty, the tile gets no
    // footer, and the unset changeColor is not used.
    if (salesChangePercent > 0) {
        change = Formater::formaterBold(salesChangePercent, 0) + QStringLiteral("%")
                 + QStringLiteral(" افزایش نسبت به دیروز");
        changeColor = MyColors::green();
    } else if (salesChangePercent < 0) {
        change = Formater::formaterBold(-salesChangePercent, 0) + QStringLiteral("%")
                 + QStringLiteral(" کاهش نسبت به دیروز");
        changeColor = MyColors::red();
    }
    auto *today = buildMetricTile(MyColors::sell_color(), MyIcons::Kind::ArrowUp, QStringLiteral("فروش امروز"),
                                  todaySales, change, changeColor, card);
    // Both tiles share the object name "metricTile"; this property is what tells them apart.
    today->setProperty("figure", QStringLiteral("today"));
    auto *yesterday = buildMetricTile(MyColors::color_primary(), MyIcons::Kind::Clock, QStringLiteral("فروش دیروز"),
                                      yesterdaySales, {}, std::nullopt, card);
    yesterday->setProperty("figure", QStringLiteral("yesterday"));
    auto *tiles = new QGridLayout;
    tiles->setSpacing(8);
    // The tiles stand side by side from 380 pixels of inner width and are stacked below that. At a
    // width of 420, inner is at most 396 - 24 = 372, so they are stacked.
    if (inner >= 380) {
        tiles->addWidget(today, 0, 0);
        tiles->addWidget(yesterday, 0, 1);
    } else {
        tiles->addWidget(today, 0, 0);
        tiles->addWidget(yesterday, 1, 0);
    }
    v->addLayout(tiles);
    return card;
}

// Refreshes the product alerts first, then the two counts kept here. The three steps share one try
// block, so a failure skips those after it and leaves their earlier values: if the birthday count
// fails, the cheque count is already the new one.
void ActivityCounter::refreshDashboardAlerts()
{
    try {
        ProductAlertHooks::refreshForced();
        dueSoonChequeCount = DashboardAlerts::dueSoonChequeCount();
        birthdayAlertCount = DashboardAlerts::birthdayAlertCount();
    } catch (const std::exception &e) {
        qWarning() << "counting the dashboard's alerts failed:" << e.what();
    }
    // Every caller rebuilds the dashboard next.
}

void ActivityCounter::_openExpiryAlert() { ProductAlertHooks::openList(ProductAlertHooks::List::ExpireSoon); }

void ActivityCounter::_openLowInventoryAlert() { ProductAlertHooks::openList(ProductAlertHooks::List::LowInventory); }

// The host supplies this action, and the row can be tapped even when it supplied none; the check
// makes such a tap do nothing. _openBirthdayAlerts follows the same rule.
void ActivityCounter::_openDueSoonCheques()
{
    if (m_host.openDueCheques)
        m_host.openDueCheques();
}

void ActivityCounter::_openBirthdayAlerts()
{
    if (m_host.openBirthdays)
        m_host.openBirthdays();
}

namespace {

// The count in a red disc over the icon square's lower corner.
class AlertIcon : public QWidget
{
public:
    // The 37 pixel side holds the 32 pixel square at the top left and the 18 pixel disc at the
    // bottom right. The disc starts at 19, so the two overlap by 13 pixels. The count is fixed
    // here; a new one needs a new row.
    AlertIcon(MyIcons::Kind kind, int count, QWidget *parent) : QWidget(parent), m_kind(kind), m_count(count)
    {
        setFixedSize(37, 37);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor attention = MyColors::color_attention();
        const QRectF square(0, 0, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(MyColors::withAlpha(attention, 0.18));
        p.drawRoundedRect(square, 8, 8);
        // The glyph takes the accent's readable shade: the accent itself fades into its tint.
        MyIcons::paint(m_kind, p, QRectF(7, 7, 18, 18), MyColors::color_attention_text());
        const QRectF disc(37 - 18, 37 - 18, 18, 18);
        p.setBrush(MyColors::red());
        p.drawEllipse(disc);
        QFont f = AppFonts::font(9, true);
        const QString text = QString::number(m_count);
        QFontMetricsF fm(f);
        // The disc is 18 wide, and text wider than 14 is scaled down to keep about 2 pixels free
        // on each side. A text measuring 21 gets 14/21, or two thirds, of the font size.
        if (fm.horizontalAdvance(text) > 14)
            f.setPointSizeF(f.pointSizeF() * 14 / fm.horizontalAdvance(text));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, text);
    }

private:
    MyIcons::Kind m_kind;
    int m_count;
};

} // namespace

// The icon travels as an int and is cast back to MyIcons::Kind below, so callers must pass a value
// of that enumeration. The title is used twice, for the tap tile and for the visible label.
QWidget *ActivityCounter::_dashboardAlertRow(int count, const QString &subtitle, int icon, std::function<void()> onTap,
                                             const QString &title, QWidget *parent)
{
    auto *row = new DashboardTapTile(title, std::move(onTap), parent);
    row->setObjectName(QStringLiteral("alertRow"));
    // A custom QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes it do so.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("#alertRow { background: %1; border-radius: 8px; }")
                           .arg(MyColors::withAlpha(MyColors::bg_gray(), 0.22).name(QColor::HexArgb)));
    auto *h = Boxes::row(row, {8, 6, 8, 6}, 8);
    h->addWidget(new AlertIcon(MyIcons::Kind(icon), count, row), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plainLabel(title, 10, true, MyColors::text_black(), row));
    auto *sub = new WrappedLabel(subtitle, row);
    sub->setFont(AppFonts::font(8.5, false));
    sub->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; }").arg(MyColors::text_gray().name()));
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    return row;
}

// Shows the counts as last refreshed, so refreshDashboardAlerts belongs before it. Like the chart
// card, this one is returned without a parent for the caller to place.
QWidget *ActivityCounter::buildDashboardAlertsCard(int width)
{
    auto *card = new DashboardCard;
    card->setObjectName(QStringLiteral("alertsCard"));
    const bool wide = width > 700;
    // Wide windows allow up to 900 with 18 free on each side, others up to 540 with 12. So 1000
    // gives 900, 800 gives 764, 600 gives 540 and 360 gives 336.
    const int cardWidth = std::min(wide ? 900 : 540, width - 2 * (wide ? 18 : 12));
    card->setMaximumWidth(cardWidth);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(DashboardCard::kShadow + 10, DashboardCard::kShadow + 10, DashboardCard::kShadow + 10,
                          DashboardCard::kShadow + 10);
    v->setSpacing(9);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(iconSquare(MyIcons::Kind::Bell, MyColors::color_attention(), 28, 16, card));
    head->addWidget(plainLabel(QStringLiteral("هشدارها"), 11, true, MyColors::text_black(), card), 1);
    auto *close = closeButton(QStringLiteral("پنهان کردن هشدارها"), card);
    close->setObjectName(QStringLiteral("closeAlerts"));
    // The alerts are hidden at once, whereas closing the chart asks for confirmation first.
    connect(close, &QToolButton::clicked, this, [this] { setAlertsVisibility(false); });
    head->addWidget(close);
    v->addLayout(head);

    // DashboardAlerts::rows decides which alerts appear and with what text. The product counts
    // come straight from ProductAlertHooks, the other two from this object's fields.
    const auto rows = DashboardAlerts::rows(ProductAlertHooks::counts(), dueSoonChequeCount, birthdayAlertCount);
    // With nothing to report the card still appears, with a single line of text, and returns
    // before the rows' container is created.
    if (rows.isEmpty()) {
        auto *none = plainLabel(QStringLiteral("هشداری برای نمایش نیست."), 9, false, MyColors::text_gray(), card);
        none->setObjectName(QStringLiteral("noAlerts"));
        v->addWidget(none);
        return card;
    }
    auto *flow = new DashboardAlertRows(card);
    for (const DashboardAlerts::RowInfo &r : rows) {
        // The calendar is the starting icon and the expiry case keeps it; the other cases replace
        // it. A new kind of row needs its own case here, or it would show the calendar and have an
        // empty tap action.
        MyIcons::Kind icon = MyIcons::Kind::Calendar;
        std::function<void()> tap;
        switch (r.row) {
        case DashboardAlerts::Row::Expiry:
            tap = [this] { _openExpiryAlert(); };
            break;
        case DashboardAlerts::Row::LowStock:
            icon = MyIcons::Kind::Box;
            tap = [this] { _openLowInventoryAlert(); };
            break;
        case DashboardAlerts::Row::DueCheques:
            icon = MyIcons::Kind::Cheque;
            tap = [this] { _openDueSoonCheques(); };
            break;
        case DashboardAlerts::Row::Birthdays:
            icon = MyIcons::Kind::Star;
            tap = [this] { _openBirthdayAlerts(); };
            break;
        }
        // tap is declared inside the loop, so moving it out leaves nothing behind for the next
        // row. The row is parented to flow, not to the card, because flow arranges it.
        flow->addRow(_dashboardAlertRow(r.count, r.subtitle, int(icon), std::move(tap), r.title, flow));
    }
    v->addWidget(flow);
    return card;
}
