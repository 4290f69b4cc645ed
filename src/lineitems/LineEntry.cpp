/*
 * Holds the rules by which scanned, searched or typed items become lines of the list maker and
 * change there. A typed code is matched against the candidates; a chosen candidate either raises a
 * line that is already there or fills a new one from the catalogue. The mobile entry works in two
 * steps: chooseMobile keeps the item and its price in the state, and finalizeAddToList turns them
 * into a line. Functions that add, move or remove lines call checkRowIds afterwards, and buy
 * prices hidden from the employee are blanked or set to 0 on the way.
 */
#include "lineitems/LineEntry.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/LOAD_DB.h"
#include "lineitems/ListMaker.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace LineEntry {

namespace {

// Each user has their own setting, as the login name is part of the key. One that was never stored
// reads as "0", off.
bool lineEntryPreference(const QString &name)
{
    return MyPreferences::getString(Login::getLoginUserName() + name, QStringLiteral("0")) == QLatin1String("1");
}

bool lineEntryWholeNumber(const QString &typed) { return Common::isInt(Common::faToEn(typed)); }

} // namespace

// Builds two views of the codes: a map from a code to its candidates' positions, and one text with
// every code followed by a newline for the search inside codes. The positions belong to this list,
// so match must be given the same candidates in the same order.
BarcodeIndex::BarcodeIndex(const QList<AllStruct> &candidates)
{
    m_exact.reserve(candidates.size());
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // Most codes are stored in Latin digits: those are taken as they stand.
        const QString &raw = candidates.at(i).barCode;
        if (raw.isEmpty())
            continue;
        const bool plain = std::all_of(raw.cbegin(), raw.cend(), [](QChar c) { return c.unicode() < 0x80; });
        // Other codes go through the conversion that match applies to the typed text, so both
        // sides compare in the same form. A stored "null" counts as no code.
        const QString stored = plain ? (raw == QLatin1String("null") ? QString() : raw) : Common::faToEnOnlyNum(raw);
        if (stored.isEmpty())
            continue;
        // Candidates sharing a code are kept together in list order; match offers them as choices.
        m_exact[stored].append(i);
        m_joined += stored.toUtf8();
        m_joined += '\n';
    }
}

BarcodeMatch BarcodeIndex::match(const QList<AllStruct> &candidates, const QString &typed) const
{
    BarcodeMatch out;
    if (typed.trimmed().isEmpty())
        return out;
    // The typed text is taken as it stands (a scanner sends no blanks of its own).
    const QString code = Common::faToEnOnlyNum(typed);
    // "null" reads as no code, and no code is part of every code.
    if (code.isEmpty()) {
        out.outcome = Outcome::NotFound;
        return out;
    }
    const QList<qsizetype> exact = m_exact.value(code);
    // A single equal code wins even when longer ones contain it: with "12" and "123" stored,
    // typing "12" finds the first at once.
    if (exact.size() == 1) {
        out.outcome = Outcome::Found;
        out.found = candidates.at(exact.first());
        return out;
    }
    if (exact.size() >= 2) {
        out.outcome = Outcome::Open;
        // Up to ten equal codes are all offered; from eleven on, the first nine.
        const qsizetype n = exact.size() <= 10 ? exact.size() : 9;
        for (qsizetype i = 0; i < n; ++i)
            out.choices.append(candidates.at(exact.at(i)));
        return out;
    }
    // No code equals it: open when some code contains it. A code never holds the separator,
    // so a match in the joined text lies inside one code; and a whole UTF-8 text found in
    // UTF-8 text starts and ends on whole characters, so it is the same test as on the codes'
    // own characters.
    bool contained = false;
    // A typed newline would match the separator and could join the end of one code to the start of
    // the next, so such text counts as not contained.
    if (!code.contains(QLatin1Char('\n'))) {
        const QByteArray part = code.toUtf8();
#if defined(__GLIBC__) || defined(__APPLE__)
        // The C library's search walks the codes several times faster than a skip table here.
        contained =
            memmem(m_joined.constData(), size_t(m_joined.size()), part.constData(), size_t(part.size())) != nullptr;
#else
        const std::boyer_moore_horspool_searcher searcher(part.cbegin(), part.cend());
        contained = std::search(m_joined.cbegin(), m_joined.cend(), searcher) != m_joined.cend();
#endif
    }
    // Open without choices here: some code contains the text, but none equals it.
    out.outcome = contained ? Outcome::Open : Outcome::NotFound;
    return out;
}

// Builds the index for a single lookup; for repeated lookups in the same list, keeping a
// BarcodeIndex spares that work.
BarcodeMatch matchBarcode(const QList<AllStruct> &candidates, const QString &typed)
{
    return BarcodeIndex(candidates).match(candidates, typed);
}

bool barcodeFeedback(Outcome outcome, const QString &typed)
{
    // Text that is not a whole number, such as part of a name, gives no sound and no message; nor
    // does an open outcome.
    if ((outcome != Outcome::Found && outcome != Outcome::NotFound) || !lineEntryWholeNumber(typed))
        return false;
    if (lineEntryPreference(QStringLiteral("playBeepForBarcode")))
        LOAD_DB::playOkBeep(outcome == Outcome::Found);
    // True asks the caller to show the not-found message. It has its own setting, apart from the
    // beep's.
    return outcome == Outcome::NotFound && lineEntryPreference(QStringLiteral("barcodeScanFailed"));
}

QString notFoundText(const QString &typed)
{
    return QStringLiteral("بارکد ") + Test::bold(Common::faToEn(typed)) + QStringLiteral(" یافت نشد.");
}

QString checkSelectedItem(ListMakerState &state, const AllStruct &candidate)
{
    const bool variant = candidate.type == QLatin1String("sku");
    ListMaker &maker = state.widget();
    for (const auto &line : std::as_const(maker.lines)) {
        if (line->is_remove || (variant ? line->sku_id : line->product_id) != candidate.id)
            continue;
        // A variant's line carries its parent's product_id as well. With a line for variant 7 of
        // product 3, choosing product 3 must not raise that line.
        if (!variant && line->sku_id > 0)
            continue;
        line->count += 1;
        ListMaker::loadControllers(*line);
        state.checkRowIds();
        if (maker.refresh)
            maker.refresh();
        return QStringLiteral("کالای ") + candidate.name + QStringLiteral(" به ") + Formater::formater(line->count)
               + QStringLiteral(" افزایش یافت.");
    }
    // The item is passed as its type and id in one word, such as "sku12".
    state.loadProductToListFast((variant ? QStringLiteral("sku") : QStringLiteral("product"))
                                + QString::number(candidate.id));
    return QStringLiteral("کالای ") + candidate.name + QStringLiteral(" به لیست اضافه شد.");
}

// Drops what ties a line to its former item: the ids, tax, discounts, sub-unit state and
// remembered prices. Name, unit, fee, count and invoice text stay, so the caller has to fill them.
void _resetItemTypeFields(ListStruct &line)
{
    line.product_id = line.sku_id = line.service_id = line.invoice_cost_id = 0;
    line.service_fix_price = line.tax = line.off = line.off_percent = 0;
    line.expire_date_type = 0;
    line.productionFormula.clear();
    line.sub_unit.clear();
    line.expire_date.clear();
    line.isSub = line.haveSubProduct = false;
    line.firstPrice.reset();
    line.secondPrice.reset();
    line.lastSalePrice.reset();
    line.lastSaleToPersonPrice.reset();
    line.is_edited = true;
}

namespace {

// What a service and an invoice cost give a line alike: name, their one price, unit and invoice
// text.
template <typename Item>
void takePricedItem(ListStruct &line, const Item &item, bool catalogueFee)
{
    line.name = item.NAME;
    line.selectedPriceColumName = QStringLiteral("price");
    if (catalogueFee)
        line.fee = item.PRICE;
    line.unit = item.UNIT;
    line.invoice_info = item.INVOICE_INFO;
}

// Fills a new line's item fields from the chosen candidate. With `catalogueFee` its price comes
// too (the buy price, or the catalogue's column for the person); without, the fee stays as it
// is for the caller to set.
void takeCandidate(ListMakerState &state, ListStruct &line, const AllStruct &c, bool catalogueFee)
{
    if (c.type == QLatin1String("sku")) {
        const SKU_i sku = SKU::getInstance(c.id);
        // Both ids are set before the price lookups below, which are given the line itself.
        line.sku_id = c.id;
        line.product_id = sku.PRODUCT_ID;
        line.name = sku.NAME;
        line.selectedPriceColumName = state.priceColumnFor(line);
        if (catalogueFee && state.isBuyPrice) {
            line.fee = sku.BUY_PRICE;
            // The buy price goes in as a number and as its stored text, so that both forms speak
            // of the same price.
            line.longAmounts.set(ListStruct::FEE, sku.LONG_AMOUNTS.text(SKU::BUY_PRICE));
        } else if (catalogueFee) {
            ListMakerState::setCatalogueFee(line, line.selectedPriceColumName);
        }
        line.unit = Product::getUnit(sku.PRODUCT_ID, QString());
        line.invoice_info = sku.INVOICE_INFO;
        line.tax = Product::getTax(sku.PRODUCT_ID);
    } else if (c.type == QLatin1String("product")) {
        // Remembered before readItem, so whatever fee that call puts in is undone when the caller
        // sets its own.
        const double keep = line.fee;
        state.readItem(line, QStringLiteral("product") + QString::number(c.id), QString(), QString());
        if (!catalogueFee)
            line.fee = keep;
        line.tax = Product::getTax(c.id);
    } else if (c.type == QLatin1String("service")) {
        const Service_i s = Service::getInstance(c.id);
        line.service_id = c.id;
        takePricedItem(line, s, catalogueFee);
        line.tax = s.TAX;
        line.service_fix_price = s.FIX_PRICE;
    } else if (c.type == QLatin1String("invoice_cost")) {
        line.invoice_cost_id = c.id;
        takePricedItem(line, InvoiceCost::getInstance(c.id), catalogueFee);
    }
}

} // namespace

// Adds the candidate as a new line with count 1. The line returned is the one in the maker's list,
// so changes made through it are changes to the list.
std::shared_ptr<ListStruct> chooseCandidate(ListMakerState &state, const AllStruct &candidate)
{
    auto line = std::make_shared<ListStruct>();
    _resetItemTypeFields(*line);
    takeCandidate(state, *line, candidate, true);
    // Must follow takeCandidate, which has just put the catalogue's fee in, and come before the
    // texts are loaded. Variants are covered too, as takeCandidate gives them their parent's
    // product_id.
    if (state.isBuyPrice && line->product_id > 0 && ListMakerState::buyPriceHidden(line->product_id))
        line->fee = 0;
    line->count = 1;
    ListMaker::loadControllers(*line);
    line->countText->setText(QStringLiteral("1"));
    line->offText->setText(QStringLiteral("0"));
    ListMaker &maker = state.widget();
    maker.lines.append(line);
    state.checkRowIds();
    if (maker.refresh)
        maker.refresh();
    return line;
}

bool countUp(ListStruct &line, std::optional<double> from)
{
    // `from`, when given, takes the place of the line's count: from 2.5 the count becomes 3.5.
    line.count = from.value_or(line.count) + 1;
    ListMaker::loadControllers(line);
    return true;
}

bool countDown(ListStruct &line, std::optional<double> from)
{
    const double next = from.value_or(line.count) - 1;
    // A step to exactly 0 is refused and the line left as it was, so the caller decides what
    // happens then. From 3 the count becomes 2, from 1 the answer is false, and from 0.5 the step
    // to -0.5 is held at 0.
    if (next == 0)
        return false;
    line.count = next < 0 ? 0 : next;
    ListMaker::loadControllers(line);
    return true;
}

// Takes a cell's text into the line without loading the controllers, so the text being typed is
// not rewritten under the user.
void typed(ListStruct &line, Cell cell, const QString &text)
{
    switch (cell) {
    case Cell::Count:
        line.setAmountText(ListStruct::COUNT, text);
        break;
    case Cell::Fee:
        line.setAmountText(ListStruct::FEE, text);
        break;
    case Cell::Off:
        // A typed amount replaces a percent discount.
        line.setAmountText(ListStruct::OFF, text);
        line.off_percent = 0;
        break;
    case Cell::Info:
        line.invoice_info = text;
        break;
    }
    line.is_edited = true;
}

bool switchUnit(ListMakerState &state, ListStruct &line)
{
    // Only a plain product line with a non-zero zarib can change its unit; variants, services and
    // other lines are refused untouched.
    if (line.product_id <= 0 || line.sku_id > 0 || line.service_id > 0 || Product::getZarib(line.product_id) == 0)
        return false;
    line.isSub = !line.isSub;
    // These prices were read for the former unit, so they are dropped before loadHistoryPrice runs
    // with the new one.
    line.firstPrice.reset();
    line.secondPrice.reset();
    line.lastSalePrice.reset();
    line.lastSaleToPersonPrice.reset();
    state.loadHistoryPrice(line);
    line.selectedPriceColumName = state.priceColumnName(line.isSub);
    ListMakerState::setCatalogueFee(line, line.selectedPriceColumName);
    // A buy price the employee may not see is never put into the line.
    if (state.isBuyPrice && ListMakerState::buyPriceHidden(line.product_id))
        line.fee = 0;
    line.unit =
        line.isSub ? Product::getSubUnit(line.product_id, QString()) : Product::getUnit(line.product_id, QString());
    line.is_edited = true;
    ListMaker::loadControllers(line);
    return true;
}

// The lines are shared with the maker, not copied. Positions in this list skip removed lines, so
// they are not positions in maker.lines.
QList<std::shared_ptr<ListStruct>> shownLines(const ListMaker &maker)
{
    QList<std::shared_ptr<ListStruct>> out;
    for (const auto &line : maker.lines)
        if (!line->is_remove)
            out.append(line);
    return out;
}

bool moveLine(ListMaker &maker, const std::shared_ptr<ListStruct> &lineRef, int before)
{
    // A copy: the caller's reference may be a slot of the list that is about to move.
    const std::shared_ptr<ListStruct> line = lineRef;
    const QList<std::shared_ptr<ListStruct>> shown = shownLines(maker);
    const qsizetype from = shown.indexOf(line);
    // `before` is the place among the shown lines that the moved one is to take, from 0 to their
    // count less one.
    if (from < 0 || before < 0 || before >= shown.size())
        return false;
    if (from == before)
        return true;
    maker.lines.removeOne(line);
    // Put it right before the shown line that is to follow it, or after the last one.
    QList<std::shared_ptr<ListStruct>> rest = shown;
    // Places are counted without the moved line. With A B C D shown, moving A to 2 leaves B C D
    // and puts A before D, giving B C A D; moving it to 3 puts it after D.
    rest.removeAt(from);
    // The neighbour is looked up in maker.lines because removed lines may stand in between. `rest`
    // is never empty: two different places need at least two shown lines.
    if (before < rest.size())
        maker.lines.insert(maker.lines.indexOf(rest.at(before)), line);
    else
        maker.lines.insert(maker.lines.indexOf(rest.last()) + 1, line);
    maker.state().checkRowIds();
    return true;
}

QString rowIdRangeMessage(int shown)
{
    return QStringLiteral("مقدار باید بین ۱ تا ") + Common::enToFa(QString::number(shown)) + QStringLiteral(" باشد.");
}

std::optional<int> readRowId(const QString &text, int shown)
{
    const QString latin = Common::faToEn(text).trimmed();
    if (!Common::isInt(latin))
        return std::nullopt;
    const qint64 n = Test::tInt(latin);
    // Compared as 64 bits before narrowing: 4294967297 cut to an int would pass as row 1. With
    // five rows shown, 0 and 6 are refused.
    if (n < 1 || n > shown)
        return std::nullopt;
    return int(n);
}

void removeLine(ListMaker &maker, const std::shared_ptr<ListStruct> &line)
{
    // Only marked: the line stays in maker.lines, and shownLines and checkSelectedItem pass over
    // it.
    line->is_remove = true;
    maker.state().checkRowIds();
}

// Puts the item into the mobile entry with count 1. Its price is worked out on a temporary line,
// so the list itself does not change before finalizeAddToList.
void chooseMobile(ListMakerState &state, const AllStruct &candidate)
{
    state.mobile_selected_item = candidate;
    state.mobile_price_hidden = false;
    const QString column = state.isBuyPrice ? QStringLiteral("buy_price") : ListMakerState::sellPriceColumName(false);
    QString fee;
    if (candidate.type == QLatin1String("sku")) {
        const qint64 product = SKU::getInstance(candidate.id).PRODUCT_ID;
        // The right to see a buy price is asked by product, so a variant goes by its parent.
        state.mobile_price_hidden = state.isBuyPrice && ListMakerState::buyPriceHidden(product);
        ListStruct priced;
        priced.sku_id = candidate.id;
        ListMakerState::setCatalogueFee(priced, column);
        fee = Formater::amount(priced.fee, priced.longText(ListStruct::FEE));
    } else if (candidate.type == QLatin1String("product")) {
        state.mobile_price_hidden = state.isBuyPrice && ListMakerState::buyPriceHidden(candidate.id);
        ListStruct priced;
        priced.product_id = candidate.id;
        ListMakerState::setCatalogueFee(priced, column);
        // Kept for products alone, as showPriceUpdate offers an update for no other type. It is
        // the price the typed one is compared with.
        state.mobile_item_price = priced.fee;
        fee = Formater::amount(priced.fee, priced.longText(ListStruct::FEE));
    } else if (candidate.type == QLatin1String("service")) {
        fee = Formater::formater(Service::getInstance(candidate.id).PRICE);
    } else if (candidate.type == QLatin1String("invoice_cost")) {
        fee = Formater::formater(InvoiceCost::getInstance(candidate.id).PRICE);
    }
    // A buy price the employee may not see never reaches the entry, a variant's neither.
    state.mobile_fee_controller->setText(state.mobile_price_hidden ? QString() : fee);
    state.mobile_count_controller->setText(QStringLiteral("1"));
    state.mobile_name_controller->setText(candidate.name);
}

// The remembered price and the hidden flag stay as they were: showPriceUpdate looks for a selected
// item first, and chooseMobile sets the flag afresh.
void clearMobileEntry(ListMakerState &state)
{
    state.mobile_selected_item.reset();
    state.mobile_name_controller->clear();
    state.mobile_count_controller->clear();
    state.mobile_fee_controller->clear();
}

std::shared_ptr<ListStruct> finalizeAddToList(ListMakerState &state)
{
    std::shared_ptr<ListStruct> line;
    if (state.mobile_selected_item) {
        const AllStruct c = *state.mobile_selected_item;
        const QString fee = state.mobile_fee_controller->text();
        const QString count = state.mobile_count_controller->text();
        line = std::make_shared<ListStruct>();
        _resetItemTypeFields(*line);
        line->is_edited = false;
        // Without the catalogue's fee, because the price standing in the entry, perhaps changed by
        // the user, is the one that counts.
        takeCandidate(state, *line, c, false);
        line->setAmountText(ListStruct::FEE, fee);
        line->setAmountText(ListStruct::COUNT, count);
        // Whatever the entry holds, a hidden buy price leaves the line with a fee of 0.
        if (state.isBuyPrice && line->product_id > 0 && ListMakerState::buyPriceHidden(line->product_id))
            line->fee = 0;
        ListMaker::loadControllers(*line);
        state.widget().lines.append(line);
        state.checkRowIds();
    }
    // Also done when no item was chosen: the answer is then null, but the entry is emptied and the
    // search gets the focus.
    clearMobileEntry(state);
    state.focusSearchOnBuild = true;
    if (state.widget().refresh)
        state.widget().refresh();
    return line;
}

bool showPriceUpdate(const ListMakerState &state)
{
    const auto &c = state.mobile_selected_item;
    if (!c || c->type != QLatin1String("product") || state.mobile_price_hidden)
        return false;
    if (Access::isDeny(QStringLiteral("edit_product"), c->id))
        return false;
    // True once the typed price differs from the remembered one: 120 against 100 offers the
    // update, and 100 does not.
    return Test::tDouble(state.mobile_fee_controller->text()) != state.mobile_item_price;
}

void updateMobilePrice(ListMakerState &state)
{
    // The conditions are tested again here, so an item, price or permission that no longer fits
    // changes nothing in the catalogue.
    if (!showPriceUpdate(state))
        return;
    const double value = Test::tDouble(state.mobile_fee_controller->text());
    Product::updatePrice(state.mobile_selected_item->id,
                         state.isBuyPrice ? QStringLiteral("buy_price") : ListMakerState::sellPriceColumName(false),
                         value);
    // The new price becomes the one compared with, so showPriceUpdate answers false until the fee
    // is edited again.
    state.mobile_item_price = value;
}

QList<ListMakerState::PriceChoice> mobilePriceChoices(const ListMakerState &state, ListStruct &history)
{
    const auto &c = state.mobile_selected_item;
    // No choices for buying, without an item, or while the fee is empty.
    if (state.isBuyPrice || !c || state.mobile_fee_controller->text().isEmpty())
        return {};
    // The history line carries the chosen item; a new choice starts it again.
    const qint64 sku = c->type == QLatin1String("sku") ? c->id : 0;
    const qint64 product = c->type == QLatin1String("product") ? c->id : sku > 0 ? SKU::getInstance(sku).PRODUCT_ID : 0;
    // The name serves as a key of type and id. Service 12 and invoice cost 12 both have 0 for
    // variant and product, so the ids alone would not tell them apart. While the key stays the
    // same, what the history line has gathered is kept between calls.
    if (history.sku_id != sku || history.product_id != product || history.name != c->type + QString::number(c->id)) {
        history = ListStruct();
        history.sku_id = sku;
        history.product_id = product;
        history.name = c->type + QString::number(c->id);
    }
    return state.priceChoices(history, state.mobile_fee_controller->text());
}

} // namespace LineEntry
