/*
 * Holds the state of the page that adds or edits a product return, from loading it to saving it.
 * initState has to run first: it settles edit or add, then the direction, then the access right,
 * and only then builds the line list. The direction follows from which party is -1 and decides the
 * right, the stored quantity column and the party the user may choose. Saving copies the state
 * into a request, writes it, refreshes the persons concerned and closes the page.
 */
#include "returns/ActivityAddOrEditProductBackState.h"

#include "account/Access.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "lineitems/ListMaker.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/BackBuySell.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <exception>

// Only stores its arguments; the editors and the line list don't exist until initState. The
// prompts object isn't owned and is used without a null check, so it must be given and outlive
// this one.
ActivityAddOrEditProductBackState::ActivityAddOrEditProductBackState(ProductBackArgs args, BuySellPrompts *prompts,
                                                                     QObject *parent)
    : QObject(parent), widget(args), m_prompts(prompts)
{ }

ActivityAddOrEditProductBackState::~ActivityAddOrEditProductBackState() = default;

QString ActivityAddOrEditProductBackState::rightName() const
{
    // Needs isEdit and isBackFromSell already settled, which is why initState asks for the right
    // only after both.
    if (isEdit)
        return isBackFromSell ? QStringLiteral("edit_back_sell") : QStringLiteral("edit_back_buy");
    return isBackFromSell ? QStringLiteral("add_back_sell") : QStringLiteral("add_back_buy");
}

QString ActivityAddOrEditProductBackState::title() const
{
    return isEdit ? QStringLiteral("ویرایش برگشت کالا") : QStringLiteral("افزودن برگشت کالا");
}

void ActivityAddOrEditProductBackState::initState()
{
    isEdit = widget.back_buy_sell_id > 0;
    edtDate = std::make_unique<TextController>(MyDate::currentDateTime());
    edtInfo = std::make_unique<TextController>();
    edtInvoiceInfo = std::make_unique<TextController>();
    BackBuySell_i stored;
    if (isEdit) {
        stored = BackBuySell::getInstance(widget.back_buy_sell_id);
        // An id of 0 means the return wasn't found. Leaving here keeps the line list unset, and
        // save then does nothing.
        if (stored.back_buy_sell_id == 0) {
            missing = true;
            return;
        }
        // The stored parties replace those passed in, and must do so before the direction is
        // worked out from them.
        widget.buyer_id = stored.buyer_id;
        widget.seller_id = stored.seller_id;
    }
    // Buyer 12 with seller -1 is a return from a sale; buyer -1 with seller 7 is a return of a
    // purchase.
    isBackFromSell = widget.seller_id == -1;
    // Checked before the stored texts and lines are loaded, so a refused user's page never
    // receives them.
    if (Access::isDeny(rightName(), isEdit ? widget.back_buy_sell_id : 0)) {
        denied = true;
        return;
    }
    if (isEdit) {
        edtDate->setText(stored.date_time);
        edtInfo->setText(stored.info);
        edtInvoiceInfo->setText(stored.invoice_info);
    }
    edtBuyer = Person::getName(widget.buyer_id);
    edtSeller = Person::getName(widget.seller_id);
    // Built last, so a line list that exists means the return was found and access was granted.
    listMaker =
        std::make_unique<ListMaker>(isBackFromSell ? 5 : 4, ListMaker::Options{widget.buyer_id, widget.seller_id});
    if (isEdit)
        loadLines();
}

void ActivityAddOrEditProductBackState::loadLines()
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT * FROM in_out WHERE back_buy_sell_id = ? AND remove = 0 AND year = ?"));
    st.bind(1, widget.back_buy_sell_id);
    st.bind(2, DB::currentYear());
    // Columns are looked up by name, so the reading doesn't depend on the order SELECT * gives
    // them.
    QHash<QString, int> col;
    for (int i = 0; i < st.columnCount(); ++i)
        col.insert(st.columnName(i), i);
    const auto text = [&](const char *name) { return st.text(col.value(QLatin1String(name))); };
    while (st.step()) {
        auto line = std::make_shared<ListStruct>();
        // Goods coming back from a sale were stored as input, goods going back to a seller as
        // output.
        line->takeStoredRow(text, isBackFromSell ? "input" : "output");
        line->back_attach_id = Test::tInt(text("back_attach_id"));
        // A line without a product keeps just what its stored row gave.
        if (line->product_id > 0) {
            const Product_i p = Product::getInstance(line->product_id);
            line->haveSubProduct = p.ZARIB != 0;
            line->name = line->sku_id > 0 ? p.NAME + QLatin1Char(' ') + SKU::getName(line->sku_id) : p.NAME;
            line->unit = p.UNIT;
            line->sub_unit = p.UNIT_SUB;
            line->tax = p.TAX;
            const QString column = isBackFromSell ? QStringLiteral("buy_price") : QStringLiteral("sell_price");
            // For a line in the sub-unit, buy_price becomes buy_price_sub, for example.
            line->selectedPriceColumName = line->isSub ? column + QStringLiteral("_sub") : column;
        }
        ListMaker::loadControllers(*line);
        listMaker->lines.append(line);
    }
    // The query sets no order, so the lines are put in invoice order here; lines with equal row
    // ids keep the order they were read in.
    std::stable_sort(listMaker->lines.begin(), listMaker->lines.end(),
                     [](const auto &a, const auto &b) { return a->invoice_row_id < b->invoice_row_id; });
}

void ActivityAddOrEditProductBackState::setPerson(qint64 id)
{
    // Only the party the direction leaves open changes. The other keeps its -1, so the direction
    // stays the same while the page is open.
    if (isBackFromSell) {
        widget.buyer_id = id;
        edtBuyer = Person::getName(id);
    } else {
        widget.seller_id = id;
        edtSeller = Person::getName(id);
    }
    // The line list has its own copies of the ids and would go on using the former person without
    // this.
    if (listMaker) {
        listMaker->buyer_id = widget.buyer_id;
        listMaker->seller_id = widget.seller_id;
    }
    if (rebuild)
        rebuild();
}

ReturnSave::Request ActivityAddOrEditProductBackState::request() const
{
    ReturnSave::Request r;
    r.isEdit = isEdit;
    r.id = widget.back_buy_sell_id;
    r.buyer = widget.buyer_id;
    r.seller = widget.seller_id;
    r.dateTime = edtDate->text();
    r.info = edtInfo->text();
    r.invoiceInfo = edtInvoiceInfo->text();
    // The line values are copied, not the shared pointers, so the request is a snapshot of the
    // page at this moment.
    if (listMaker)
        for (const auto &line : listMaker->lines)
            r.lines.append(*line);
    return r;
}

void ActivityAddOrEditProductBackState::save()
{
    // The closed test matters after a successful add: isEdit is still false then, so another save
    // would ask for a second new return.
    if (saving || closed || denied || missing || !listMaker)
        return;
    // One party is -1 by design, so the person is lacking only when neither is above 0: buyer 0
    // with seller -1 is refused, buyer 12 with seller -1 passes.
    if (widget.buyer_id <= 0 && widget.seller_id <= 0) {
        m_prompts->message(QStringLiteral("شخص انتخاب نشده است."));
        return;
    }
    if (listMaker->firstNegativeLine() != -1) {
        m_prompts->message(QStringLiteral("جمع ردیف نمی‌تواند منفی باشد"));
        return;
    }
    // The unused party is stored as -1, so the larger id is the person: max(12, -1) is 12. It has
    // to be read before the write replaces it.
    const qint64 oldPerson = isEdit ? std::max(BackBuySell::getBuyerId(widget.back_buy_sell_id),
                                               BackBuySell::getSellerId(widget.back_buy_sell_id))
                                    : 0;
    saving = true;
    qint64 id = 0;
    try {
        id = ReturnSave::write(request());
    } catch (const InvoiceSave::Refused &refused) {
        // Cleared on both failure paths, so the page stays open with its contents and the user can
        // try again.
        saving = false;
        m_prompts->message(refused.text);
        return;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Unable to save the return: ") + QString::fromUtf8(e.what());
        saving = false;
        m_prompts->message(QStringLiteral("ذخیره انجام نشد. لطفاً دوباره تلاش کنید."));
        return;
    }
    widget.back_buy_sell_id = id;

    // Committed: what follows tidies up; a failure of it leaves a saved return (the persons
    // stay flagged for the next recomputation). The balances are worked out beside the page,
    // from the stored totals, which the save wrote exactly.
    try {
        // Comes after the write because a new return has no id until then.
        if (saveImage)
            saveImage(id);
        QList<qint64> persons;
        // Changing the person from 12 to 15 updates both, since the return no longer counts for
        // 12. An unchanged person is listed once, and -1 and 0 are skipped.
        for (qint64 p : {widget.buyer_id, widget.seller_id, oldPerson})
            if (p > 0 && !persons.contains(p))
                persons << p;
        for (qint64 p : persons)
            Person::update_by_thread(p, false);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Unable to finish saving the return: ") + QString::fromUtf8(e.what());
    }
    saving = false;
    closed = true;
    const bool fresh = !isEdit;
    // Copied, as are the id and the flag, because closing the page may destroy this object before
    // the routine below runs; it therefore captures no this.
    auto popup = showChangePopup;
    auto after = [fresh, popup, id] {
        if (fresh && popup)
            popup(id);
    };
    // The page's closer receives the routine to run afterwards; with no closer set it runs at
    // once. Only a newly added return shows the popup.
    if (popPage)
        popPage(after);
    else
        after();
}
