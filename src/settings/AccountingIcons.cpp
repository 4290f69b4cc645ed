/*
 * Computes an icon's look purely from its table entry, the loop position and the page size, so
 * nothing is kept between frames.
 */
#include "settings/AccountingIcons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace AccountingIcons {

const QList<AccountingIconData> &all()
{
    using K = MyIcons::Kind;
    static const QList<AccountingIconData> icons{
        {K::Calculator, 0.09, 30, 0.0},   {K::Percent, 0.78, 26, 0.17}, {K::BalanceScale, 0.22, 30, 0.33},
        {K::LongReceipt, 0.88, 28, 0.48}, {K::Wallet, 0.06, 28, 0.63},  {K::BarChart, 0.72, 27, 0.76},
        {K::Payments, 0.32, 30, 0.89},    {K::SumSign, 0.94, 25, 0.06}, {K::PieChart, 0.45, 29, 0.26},
    };
    return icons;
}

AccountingIconPlace place(const AccountingIconData &icon, double t, const QSizeF &page)
{
    constexpr double pi = std::numbers::pi;
    // The second fmod brings negative sums into 0 to 1 as well: 1.2 gives 0.2 and -0.3 gives 0.7.
    const double p = std::fmod(std::fmod(t + icon.phase, 1.0) + 1.0, 1.0);
    AccountingIconPlace out;
    // On a page 800 high the top edge runs from 842 at p = 0 to -78 at p = 1.
    out.topLeft = QPointF(page.width() * icon.x - icon.size / 2.0, 42 + page.height() - (page.height() + 120) * p);
    // Zero at both ends of the way, so the jump from the top back to the bottom is not seen.
    out.opacity = std::clamp(std::sin(p * pi), 0.0, 1.0);
    out.scale = 0.78 + 0.28 * out.opacity;
    out.turn = 0.12 * std::sin((p + icon.phase) * 2 * pi);
    const double towardWhite = std::min(p / 0.55, 1.0);
    const QColor gold(0xFF, 0xD1, 0x5C);
    out.color = QColor::fromRgbF(float(gold.redF() + (1 - gold.redF()) * towardWhite),
                                 float(gold.greenF() + (1 - gold.greenF()) * towardWhite),
                                 float(gold.blueF() + (1 - gold.blueF()) * towardWhite));
    return out;
}

} // namespace AccountingIcons
