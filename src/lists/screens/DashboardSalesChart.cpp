/*
 * Builds a complete chart view from two lists of daily figures and wires its mouse handling. A
 * point's x value is its index in its list; this lines the two periods up day by day and lets the
 * click and hover handlers turn a position back into a record. The value axis is scaled to the
 * larger of the two periods, and its labels and the tooltips share the compact number format. The
 * lists are copied into the handlers, so the view does not depend on the caller's data afterwards.
 */
#include "lists/screens/DashboardSalesChart.h"

#include "core/MyColors.h"
#include "ui/AppFonts.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>

#include <QCursor>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace DashboardSalesChart {

// The unit is chosen by absolute value, so negative amounts shorten too: -2500 becomes "-2.5K".
// 1234567 gives 1.234567, rounded to 1.2, hence "1.2M".
QString compact(double value)
{
    const double a = std::abs(value);
    double unit = 1;
    QLatin1String suffix("");
    if (a >= 1e9) {
        unit = 1e9;
        suffix = QLatin1String("B");
    } else if (a >= 1e6) {
        unit = 1e6;
        suffix = QLatin1String("M");
    } else if (a >= 1e3) {
        unit = 1e3;
        suffix = QLatin1String("K");
    } else {
        return QString::number(value, 'g', 6);
    }
    // One decimal at most, none when it is 0: 1.5K, 2K.
    const double shown = std::round(value / unit * 10) / 10;
    // The 'g' format drops a trailing ".0"; 12 digits of precision keep large billions from
    // switching to exponent notation.
    return QString::number(shown, 'g', 12).append(suffix);
}

namespace {

// A white disc in a ring of the line's colour.
QImage marker(const QColor &ring, qreal size, qreal ringWidth)
{
    // The image is drawn at double size for a sharper disc: size 9 gives 18 px, and the ring is
    // doubled to 4 px so that it shows as 2 once scaled to the marker size.
    const int px = int(std::ceil(size)) * 2;
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = ringWidth * 2;
    p.setPen(QPen(ring, w));
    p.setBrush(Qt::white);
    // A pen straddles its outline, so the ellipse is inset by half the ring's width to keep the
    // ring inside the image.
    p.drawEllipse(QRectF(w / 2, w / 2, px - w, px - w));
    return img;
}

QLineSeries *series(const QList<SalesData> &points, const QString &name, const QColor &color, qreal width,
                    qreal markerSize, bool dashed)
{
    auto *s = new QLineSeries;
    s->setName(name);
    for (int i = 0; i < points.size(); ++i)
        s->append(i, points[i].amount);
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    // Qt counts dash lengths in pen widths. Dividing by the width makes them pixels: at width 2
    // the pattern is 2.5 and 2, a 5 px dash and a 4 px gap before the round caps lengthen the
    // dash.
    if (dashed)
        pen.setDashPattern({5.0 / width, 4.0 / width});
    s->setPen(pen);
    s->setMarkerSize(markerSize);
    s->setLightMarker(marker(color, markerSize, 2));
    s->setPointLabelsVisible(false);
    return s;
}

QFont axisFont()
{
    QFont f = AppFonts::font(8);
    f.setWeight(QFont::Light);
    return f;
}

} // namespace

// The returned view owns the chart, which owns its series and axes, so deleting the view frees
// them all. With a null parent the caller must own the view.
QChartView *makeView(const QList<SalesData> &current, const QList<SalesData> &previous, bool monthly,
                     const QString &identity, std::function<void(const SalesData &)> onPoint, QWidget *parent)
{
    auto *chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(1500);
    chart->setLocalizeNumbers(false);

    const QColor accent = MyColors::color_attention();
    // The primary colour is a dark slate: on the dark theme's panel its line is drawn lighter.
    QColor primary = MyColors::color_primary();
    if (MyColors::isColorDark(MyColors::bg_white()))
        primary = primary.lighter(260);
    auto *now =
        series(current, monthly ? QStringLiteral("ماه جاری") : QStringLiteral("هفته جاری"), accent, 3, 9, false);
    auto *before =
        series(previous, monthly ? QStringLiteral("ماه قبلی") : QStringLiteral("هفته قبلی"), primary, 2, 8, true);
    // Series and axes must belong to the chart before attachAxis can join them, so both are added
    // ahead of the loop further down.
    chart->addSeries(now);
    chart->addSeries(before);

    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The axis spans the longer period. With 10 current days against 30 previous ones, indexes 10
    // to 29 take their labels from the previous period.
    const qsizetype n = std::max(current.size(), previous.size());
    for (qsizetype i = 0; i < n; ++i) {
        // A month labels every third day (indexes 0, 3, 6 and so on) to keep the labels from
        // crowding; a week labels each day.
        if (monthly && i % 3 != 0)
            continue;
        const SalesData &p = i < current.size() ? current[i] : previous[i];
        // QCategoryAxis accepts a label once, so the labels in a period must differ for all of
        // them to appear.
        x->append(p.label, qreal(i));
    }
    // The 0.3 on either side keeps the end markers off the chart's edge: seven days give -0.3 to
    // 6.3. With one point or none the upper end is held at 1.3, so the range never collapses.
    x->setRange(-0.3, std::max<qreal>(n - 1, 1) + 0.3);
    x->setGridLineVisible(false);
    x->setLineVisible(false);
    x->setLabelsFont(axisFont());
    x->setLabelsColor(MyColors::text_gray());

    // Compact figures on the value axis: its labels are categories at even steps.
    auto *y = new QCategoryAxis;
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    double top = 0;
    for (const SalesData &p : current)
        top = std::max(top, p.amount);
    for (const SalesData &p : previous)
        top = std::max(top, p.amount);
    // Four steps with 15% of headroom: a top of 8000 gives steps of 2300 and labels from 0 to
    // 9.2K. Empty or all-zero data falls back to a step of 1, as a zero step would leave the axis
    // without height.
    const double step = top > 0 ? top * 1.15 / 4 : 1;
    for (int i = 0; i <= 4; ++i)
        y->append(compact(step * i), step * i);
    y->setRange(0, step * 4);
    y->setLineVisible(false);
    y->setGridLinePen(QPen(MyColors::bg_gray(), 0.5));
    y->setLabelsFont(axisFont());
    y->setLabelsColor(MyColors::text_gray());
    // The figures are short: shown whole, never cut to "…" when the chart is narrow.
    y->setTruncateLabels(false);
    x->setTruncateLabels(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QLineSeries *s : {now, before}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }

    QLegend *legend = chart->legend();
    legend->setAlignment(Qt::AlignBottom);
    legend->setFont(AppFonts::font(9));
    legend->setLabelColor(MyColors::text_black());
    legend->setMarkerShape(QLegend::MarkerShapeFromSeries);

    auto *view = new QChartView(chart, parent);
    view->setObjectName(identity);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setFrameShape(QFrame::NoFrame);
    // tap(points) returns a handler with its own copy of one period's list, so the same code
    // serves both lines. A click between two days goes to the nearer one: x = 2.6 picks index 3.
    // The bounds check also covers an empty list.
    auto tap = [onPoint](const QList<SalesData> &points) {
        return [onPoint, points](const QPointF &at) {
            const qsizetype i = qRound(at.x());
            if (onPoint && i >= 0 && i < points.size())
                onPoint(points[i]);
        };
    };
    // Naming the view as context ends the connection when the view is destroyed.
    QObject::connect(now, &QLineSeries::clicked, view, tap(current));
    QObject::connect(before, &QLineSeries::clicked, view, tap(previous));
    auto hover = [view](const QList<SalesData> &points) {
        return [view, points](const QPointF &at, bool state) {
            const qsizetype i = qRound(at.x());
            // state is false when the pointer leaves the line; that hides the tip, as does a
            // position without a record.
            if (!state || i < 0 || i >= points.size()) {
                QToolTip::hideText();
                return;
            }
            QToolTip::showText(QCursor::pos(), points[i].date + QLatin1Char('\n') + compact(points[i].amount), view);
        };
    };
    QObject::connect(now, &QLineSeries::hovered, view, hover(current));
    QObject::connect(before, &QLineSeries::hovered, view, hover(previous));
    return view;
}

} // namespace DashboardSalesChart
