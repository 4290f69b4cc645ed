#pragma once

#include "lists/SalesChart.h"

#include <QWidget>

#include <functional>

class QChartView;

// The sales chart of the dashboard: the current period's days as a solid accent line over the
// previous period's as a dashed one, the legend below. A tapped point is handed on.
namespace DashboardSalesChart {

// identity: "sales-<monthly>-<revision>"; a new identity makes a new view and its animation.
QChartView *makeView(const QList<SalesData> &current, const QList<SalesData> &previous, bool monthly,
                     const QString &identity, std::function<void(const SalesData &)> onPoint,
                     QWidget *parent = nullptr);

// Thousands and millions shortened: 1500 → "1.5K", 2000000 → "2M".
QString compact(double value);

} // namespace DashboardSalesChart
