/*
 * Keeps a document's lines and the operations on the whole list: totals, copy and paste, emptying
 * and sorting. Removed lines stay in the list with a flag, so the totals and the negative check
 * skip them, while copying and sorting take them along. Paste, empty and sort end in changed(),
 * which renumbers before the frame is rebuilt.
 */
#include "lineitems/ListMaker.h"

#include "core/Decimal.h"
#include "core/FarsiUtils.h"
#include "core/Formater.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/Settings.h"
#include "lineitems/ListMakerState.h"

#include <algorithm>
#include <vector>

ListMaker::ListMaker(int mode_, Options options)
    : mode(mode_), buyer_id(options.buyer_id), seller_id(options.seller_id), rootRefresh(std::move(options.rootRefresh))
{
    // state() dereferences the pointer without a check, so the state has to exist from
    // construction on.
    createState();
}

ListMaker::~ListMaker() = default;

std::shared_ptr<ListMakerState> ListMaker::createState()
{
    listMakerState = std::make_shared<ListMakerState>(*this);
    return listMakerState;
}

void ListMaker::loadControllers(ListStruct &line)
{
    line._ensureControllers();
    line.feeText->setText(Formater::amount(line.fee, line.longText(ListStruct::FEE)));
    line.countText->setText(Formater::amount(line.count, line.longText(ListStruct::COUNT)));
    line.offText->setText(Formater::amount(line.off, line.longText(ListStruct::OFF)));
    line.infoText->setText(line.invoice_info);
}

ListMaker::Totals ListMaker::totals()
{
    std::vector<double> counts, sums;
    counts.reserve(lines.size());
    sums.reserve(lines.size());
    // The lines with a long amount are summed apart, exactly.
    Decimal longCounts, longSums;
    bool anyLong = false;
    for (const auto &line : std::as_const(lines)) {
        if (line->is_remove)
            continue;
        // One long amount sends the whole line to the Decimal side, its other amounts included.
        // With counts 2 and 3 on plain lines and 5 on a line whose fee is long, counts holds 2 and
        // 3, longCounts 5, and the total is 10.
        if (!line->longAmounts.isEmpty()) {
            anyLong = true;
            longCounts += line->exact(ListStruct::COUNT);
            longSums += listMakerState->rowSumDecimal(*line);
            continue;
        }
        counts.push_back(line->count);
        sums.push_back(listMakerState->rowSum(*line));
    }
    Totals t;
    if (anyLong) {
        const Decimal count = Decimal::sumOfDoubles(counts) + longCounts;
        const Decimal sum = Decimal::sumOfDoubles(sums) + longSums;
        t.count = count.toDouble();
        t.sum = sum.toDouble();
        t.countText = Test::longAmountText(count.toAmountText());
        t.sumText = Test::longAmountText(sum.toAmountText());
    } else {
        t.count = Decimal::sumOfDoubles(counts).toDouble();
        t.sum = Decimal::sumOfDoubles(sums).toDouble();
    }
    total = t.sum;
    // Overwritten even when empty, so that the text of an earlier long sum does not linger.
    totalText = t.sumText;
    return t;
}

Decimal ListMaker::Totals::exactSum() const
{
    if (!sumText.isEmpty()) {
        if (const std::optional<Decimal> d = Decimal::fromText(QStringView(sumText)))
            return *d;
    }
    // Without a readable text the double is the sum; one that does not convert gives a default
    // Decimal.
    return Decimal::fromDouble(sum).value_or(Decimal());
}

int ListMaker::firstNegativeLine() const
{
    // The index counts removed lines too: with a removed line first and a negative one second, the
    // result is 1.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ListStruct &line = *lines.at(i);
        if (!line.is_remove && ListMakerState::rowSumDecimal(line, haveTax).sign() < 0)
            return int(i);
    }
    return -1;
}

bool ListMaker::copyList()
{
    if (lines.isEmpty())
        return false;
    Settings::setString(copyKey, ListStruct::encode(lines));
    return true;
}

bool ListMaker::pasteList()
{
    const QString stored = Settings::getString(copyKey, QString());
    if (stored.isEmpty())
        return false;
    const std::optional<QList<ListStruct>> copied = ListStruct::decode(stored);
    if (!copied)
        return false;
    qsizetype added = 0;
    for (const ListStruct &from : *copied) {
        if (from.is_remove)
            continue;
        auto line = std::make_shared<ListStruct>(from);
        // The copy's movement rows belong to the document it came from.
        line->inout_id = 0;
        line->back_attach_id = 0;
        line->is_edited = false;
        loadControllers(*line);
        lines.append(std::move(line));
        ++added;
    }
    // A copy holding only removed lines adds nothing, and then no renumbering or refresh runs.
    if (added == 0)
        return false;
    changed();
    return true;
}

void ListMaker::emptyList()
{
    QList<std::shared_ptr<ListStruct>> kept;
    for (const auto &line : std::as_const(lines)) {
        // Lines with inout_id 0, 7 and 0 leave a single line, the one with 7, marked removed.
        if (line->inout_id > 0) {
            line->is_remove = true;
            kept.append(line);
        }
    }
    lines = kept;
    changed();
}

void ListMaker::sortLines(SortBy by)
{
    if (by == SortBy::Price)
        std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
            // b goes in first, which turns less into highest first: fees 5, 20, 5 become 20, 5, 5.
            return LongAmounts::less(b->fee, b->longText(ListStruct::FEE), a->fee, a->longText(ListStruct::FEE));
        });
    else
        std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
            return FarsiUtils::comparePersianSmart(a->name, b->name) < 0;
        });
    changed();
}

void ListMaker::changed()
{
    listMakerState->checkRowIds(true);
    if (refresh)
        refresh();
}
