#pragma once

#include "core/Decimal.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One FIFO layer: one movement row of a product or variant, its quantities netted by the
// returns against it and turned into main units.
struct BenefitStruct
{
    qint64 inOutId = 0;
    qint64 dateKey = 0; // fourteen digits: a bare date counts from the start of its day
    double price = 0; // per main unit
    double input = 0; // less what was sent back to the supplier
    double output = 0; // less what the customer brought back
    bool isSub = false;
};

class SqlStatement;

// A movement row as the profit of a line needs it, read with Benefit::lineColumns().
struct BenefitLine
{
    qint64 id = 0, product = 0, sku = 0, service = 0, back = 0;
    Decimal output, price;
    bool sub = false, noBenefit = false;
    qint64 fromStore = 0, production = 0;
    Decimal fixPrice;
};

// First-in first-out profit of output lines and the value of stock on hand, computed from the
// live movement rows of one fiscal year (transfers, produced lines and return rows take no
// part; returns net the rows they are against). A profit depends on the data alone: the layers
// of a product or variant are built once per instance and reused, whatever the order in which
// lines are valued. An instance belongs to one thread.
class Benefit
{
public:
    // The instance reads the rows of this fiscal year (by default the calling thread's).
    Benefit();
    explicit Benefit(qint64 year);
    ~Benefit();
    Benefit(const Benefit &other);
    Benefit &operator=(const Benefit &other);

    // The profit of one line: revenue less the FIFO cost of what it takes out. 0 for return
    // lines, lines without profit, input rows, transfers, cost lines and the materials of a
    // produced line (whose cost the produced line carries).
    double getOutputBenefit(qint64 inOutId);
    // The same, exact.
    Decimal getOutputBenefitExact(qint64 inOutId);
    // The exact profits of many lines, in their order, from the rows a caller has already read
    // (each the live row of its id, read with lineColumnList() at readLineAt's column): the layers of
    // all their products and variants built in one pass over the year's rows, as the stock value
    // of many keys does. The same figures as line by line. `every` (when given) runs after each
    // 1,024 lines, for a caller that may stop.
    QList<Decimal> getOutputBenefitExact(const std::vector<BenefitLine> &lines,
                                         const std::function<void()> &every = {});
    // The columns a line is read with, and its reading from a statement's column `column` on.
    static QString lineColumnList();
    static BenefitLine readLineAt(const SqlStatement &st, int column);
    // What the outputs before the line have taken, in main units; with the line not among the
    // layers, every output of the year.
    double getUntilOutputStart(qint64 inOutId);
    // The layers of the line's product or variant in FIFO order (empty for an unknown line).
    QList<BenefitStruct> layersOf(qint64 inOutId);

    // Sale profit made on one customer in the year, less the invoices' discounts.
    double getPersonBenefit(qint64 personId);
    QFuture<double> getPersonBenefitByThread(qint64 personId) const;
    // The profit of one invoice, less its discount.
    static double getPersonBuyBenefit(qint64 buySellId);
    // Σ max(input, output) × price of an invoice's live lines, of every year.
    static Decimal linesAmount(qint64 buySellId);
    static double getPersonBuyBenefit(qint64 buySellId, Benefit &benefit);
    static QFuture<double> getPersonBuyBenefitByThread(const QList<qint64> &buySellIds);
    // The same, exact: a long stored price or quantity counts with every digit.
    static Decimal getPersonBuyBenefitExact(qint64 buySellId, Benefit &benefit);
    static QFuture<Decimal> getPersonBuyBenefitExactByThread(const QList<qint64> &buySellIds);
    // Σ profit of the lines of a product (kind "product", an advanced one with its variants)
    // or of a variant (kind "sku") in the year.
    static double getProductBenefit(qint64 id, const QString &kind);
    static QFuture<double> getProductBenefitByThread(qint64 id, const QString &kind);
    // FIFO value of the stock on hand of "product<id>" or "sku<id>"; 0 for a key without id.
    double getProductFundInventory(const QString &key);
    // The same for many keys, in their order: the layers of all of them built from one pass over
    // the year's rows, cheaper than key by key once there are more than a handful.
    QList<double> getProductFundInventory(const QStringList &keys);
    // The two in exact decimals.
    Decimal getProductFundInventoryExact(const QString &key);
    QList<Decimal> getProductFundInventoryExact(const QStringList &keys);

    qint64 year() const;

private:
    static double productBenefit(qint64 id, const QString &kind, qint64 year);
    struct Data;
    std::unique_ptr<Data> d;
};
