/*
 * Runs the sale and purchase form behind its page. initState() picks the document from the
 * arguments, afterFirstFrame() follows once the page shows, dispose() ends it. Lines live in a
 * ListMaker, while payments and cheques are working rows in two draft tables. calculateSum() joins
 * them: it totals the lines, reads both tables again and renews the bottom text. The shop is
 * person -1, as buyer in a purchase and as seller in a sale. Amounts travel as a double and, when
 * a double cannot hold them, also as text. save() guards the moment, _save() checks the form and
 * hands it to InvoiceSave::write().
 */
#include "sales/ActivityAddOrEditBuySellState.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "core/Test.h"
#include "db/DB.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Buy_Sell.h"
#include "records/Cheque_Draft.h"
#include "records/FundAcc.h"
#include "records/InOut.h"
#include "records/InvoiceAmount.h"
#include "records/InvoiceCost.h"
#include "records/Inventory.h"
#include "records/Order.h"
#include "records/Pay_Recive_Draft.h"
#include "records/PreInvoice.h"
#include "records/Service.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <stdexcept>

// Invoices being edited, shared by the editors of this process. initState() adds the id and
// dispose() removes it, so a second editor of the same invoice is turned away.
QSet<qint64> ActivityAddOrEditBuySellState::_openEditInvoiceIds;
// A hook set from outside; it may be empty, so callers test it first. _save() also passes its
// presence on as the request's dropDrafts.
std::function<void(qint64, bool)> ActivityAddOrEditBuySellState::removeDrafts;

namespace {

const QString attention = QStringLiteral("توجه");
const QString saveFailed = QStringLiteral("ذخیره انجام نشد. لطفاً دوباره تلاش کنید.");

// Builds an editor line from a stored in_out row. Values are found by column name, so the order of
// SELECT * does not matter. Product, service and invoice cost are tried in that order; a row with
// none of them is a free line with its stored unit and name.
std::shared_ptr<ListStruct> lineOfRow(const SqlStatement &st, const QHash<QString, int> &col, bool isBuy)
{
    auto line = std::make_shared<ListStruct>();
    auto text = [&](const char *name) { return st.text(col.value(QLatin1String(name))); };
    line->takeStoredRow(text, isBuy ? "input" : "output");
    // The tax from its stored text too, every digit of a long one kept.
    line->setAmountText(ListStruct::TAX, text("tax"));
    line->expire_date = text("expiry_date");
    line->expire_date_type = Test::tInt(text("expiry_date_type"));
    if (line->product_id >= 1) {
        line->haveSubProduct =
            Tables::getDoubleValue(QStringLiteral("product"), QStringLiteral("zarib"), line->product_id) != 0;
        const Product_i p = Product::getInstance(line->product_id);
        line->name = p.NAME;
        line->unit = p.UNIT;
        line->sub_unit = p.UNIT_SUB;
        // The price column the line's fee belongs to, which updatePrice() later compares and
        // changes. A sale counted in sub-units gets sell_price_sub, a purchase in main units
        // buy_price.
        line->selectedPriceColumName =
            isBuy ? (line->isSub ? QStringLiteral("buy_price_sub") : QStringLiteral("buy_price"))
                  : (line->isSub ? QStringLiteral("sell_price_sub") : QStringLiteral("sell_price"));
        if (line->sku_id > 0)
            line->name = p.NAME + QLatin1Char(' ') + SKU::getName(line->sku_id);
    } else if (line->service_id >= 1) {
        line->name = Service::getName(line->service_id);
        line->unit = Service::getUnit(line->service_id, QString());
        line->selectedPriceColumName = QStringLiteral("price");
    } else if (line->invoice_cost_id >= 1) {
        line->name = InvoiceCost::getName(line->invoice_cost_id);
        line->unit = InvoiceCost::getUnit(line->invoice_cost_id, QString());
        line->selectedPriceColumName = QStringLiteral("price");
    } else {
        line->unit = text("unit");
    }
    // The name comes from the current product, service or cost record; when that gives nothing,
    // the name stored with the row is shown.
    if (line->name.trimmed().isEmpty())
        line->name = text("name");
    return line;
}

// True also when there is nothing to move, because no such picture exists or both names are equal.
// False means that the file could not be removed or renamed.
bool moveImage(const QString &from, const QString &to)
{
    const QString dir = G::imgDir() + QLatin1Char('/');
    const QString source = dir + from + QStringLiteral(".jpg");
    if (!QFile::exists(source) || from == to)
        return true;
    const QString target = dir + to + QStringLiteral(".jpg");
    // QFile::rename() does not overwrite, so an older picture under the target name has to go
    // first.
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    return QFile::rename(source, target);
}

// One live draft of the invoice's payments or cheques: its id, the other column asked for and its
// amount, as a double and as the stored text a double cannot hold whole.
struct BuySellStateDraft
{
    qint64 id = 0;
    qint64 value = 0;
    double amount = 0;
    QString amountText;
    // The text wins when present, since it holds digits the double has lost.
    Decimal exact() const { return amountText.isEmpty() ? InvoiceAmount::exact(amount) : Test::tDecimal(amountText); }
};

// The invoice's live drafts in `table`, in the order of their ids.
QList<BuySellStateDraft> buySellStateDrafts(const QString &table, const QString &id, const QString &column,
                                            qint64 buySellId)
{
    // `column` is the fund account for payments and the passed state for cheques. Table and column
    // names are joined into the query, so they have to come from constants; the invoice id is
    // bound.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + id + QStringLiteral(", ") + column
                                       + QStringLiteral(", amount FROM ") + table
                                       + QStringLiteral(" WHERE buy_sell_id = ? AND remove = 0 ORDER BY ") + id);
    st.bind(1, buySellId);
    QList<BuySellStateDraft> drafts;
    while (st.step()) {
        // Read as text first: asking for a double here would already cut the digits of a long
        // amount. amountText stays empty for an amount the double holds whole.
        const QString stored = st.text(2);
        drafts.append({st.int64(0), Test::tInt(st.text(1)), Test::tDouble(stored), Test::longAmountText(stored)});
    }
    return drafts;
}

} // namespace

ActivityAddOrEditBuySellState::ActivityAddOrEditBuySellState(BuySellArgs args, BuySellPrompts *prompts, QObject *parent)
    : QObject(parent), widget(std::move(args)), m_prompts(prompts)
{ }

// dispose() may have run before; what it released is marked as gone, so the second call finds
// nothing to do.
ActivityAddOrEditBuySellState::~ActivityAddOrEditBuySellState() { dispose(); }

QString ActivityAddOrEditBuySellState::userPref(const QString &suffix) const
{
    return MyPreferences::getString(Login::getLoginUserName() + suffix);
}

// Needs isEdit and isBuy to be settled, as initState() does before asking for the right.
QString ActivityAddOrEditBuySellState::rightName() const
{
    if (isEdit)
        return isBuy ? QStringLiteral("edit_buy") : QStringLiteral("edit_sell");
    return isBuy ? QStringLiteral("add_buy") : QStringLiteral("add_sell");
}

// Shows as many decimals as the value has, whatever number the user's format sets. 12.5 has one
// character after its point and gets one decimal; 3.0 ends in a lone 0 and gets none.
QString ActivityAddOrEditBuySellState::fullAmountText(double value)
{
    const QString shortest = KeyValue::doubleText(value);
    const int dot = shortest.indexOf(QLatin1Char('.'));
    int decimals = dot < 0 ? 0 : int(shortest.size() - dot - 1);
    if (dot >= 0 && shortest.mid(dot + 1) == QLatin1String("0"))
        decimals = 0;
    return Formater::formater(value, false, decimals);
}

QString ActivityAddOrEditBuySellState::fullAmountText(double value, const QString &longText)
{
    if (longText.isEmpty())
        return fullAmountText(value);
    Formater::Style style = Formater::currentStyle();
    // The decimals are counted in the text, because the double may have lost them:
    // 12345678901234567.25 has its point at index 17 of 20 characters, so 20 - 17 - 1 gives 2.
    const qsizetype dot = longText.indexOf(QLatin1Char('.'));
    style.decimals = dot < 0 ? 0 : int(longText.size() - dot - 1);
    return Formater::format(Test::tDecimal(longText), style);
}

// Empty for a percentage and for an amount a double holds whole. Callers take empty as the sign to
// use the double.
QString ActivityAddOrEditBuySellState::longOffText(int offType, const QString &typed)
{
    // In the stored form, whatever form it was typed in.
    return offType == 1 ? QString() : Test::longAmountText(Test::amountText(typed));
}

// Settles edit or new, then the kind, then the right; after that come the edit lock or a new id,
// the fields and the opener for the document. A refused right or an opener that sets `closed` ends
// it early.
void ActivityAddOrEditBuySellState::initState()
{
    // Taken before a new invoice receives its id below. From then on the id is above 0 for new
    // invoices too, and isEdit alone tells them apart.
    isEdit = widget.buy_sell_id > 0;
    // The kind and the right are known before anything is written or locked.
    if (isEdit) {
        const Buy_Sell_i stored = Buy_Sell::getInstance(widget.buy_sell_id);
        isBuy = stored.buyer_id == -1;
    } else if (widget.pre_invoice_id >= 1 || widget.order_id >= 1) {
        isBuy = false;
    } else {
        isBuy = widget.buyer_id == -1;
    }
    // On refusal neither controllers nor listMaker nor a new id exist, which is why
    // afterFirstFrame() and the leave questions ask for `denied` before they do more.
    if (Access::isDeny(rightName(), isEdit ? widget.buy_sell_id : 0)) {
        denied = true;
        return;
    }

    if (isEdit) {
        // The second editor does not take the lock, and holdsEditLock stays false, so its
        // dispose() leaves the first editor's entry alone. afterFirstFrame() then closes it.
        if (_openEditInvoiceIds.contains(widget.buy_sell_id))
            openedElsewhere = true;
        else {
            _openEditInvoiceIds.insert(widget.buy_sell_id);
            holdsEditLock = true;
        }
    } else {
        // Drawn now rather than on saving: the working payment rows, the form draft and the
        // draft's picture are filed under this id from the start.
        widget.buy_sell_id = DB::generateRandomNumber(Buy_Sell::TABLE);
    }
    edtOff = std::make_unique<TextController>();
    edtCheque = std::make_unique<TextController>();
    edtDate = std::make_unique<TextController>(MyDate::currentDateTime());
    invoice_number = std::make_unique<TextController>();
    // Connected before the openers run, so the number they or the suggestion set is reported to
    // the sale session as well.
    connect(invoice_number.get(), &TextController::textChanged, this, [this](const QString &text) {
        if (widget.onSaleInvoiceNumberChanged)
            widget.onSaleInvoiceNumberChanged(Test::tInt(text));
    });
    edtInfo = std::make_unique<TextController>();
    edtInvoiceInfo = std::make_unique<TextController>();
    edtTrakingCode = std::make_unique<TextController>();

    if (isEdit)
        openSaved();
    else if (widget.pre_invoice_id >= 1)
        openPreInvoice();
    else if (widget.order_id >= 1)
        openOrder();
    else
        openNew();
    // The opener found no document it can edit. No payment row is added and no draft is claimed;
    // view() answers Closed.
    if (closed)
        return;

    _setSuggestedInvoiceNumberIfEmpty();
    // A new form starts with one payment row of amount 0, which tasviye() can fill later. Edits
    // get theirs in afterFirstFrame(), when their stored payments have been read.
    if (!isEdit && payRows.isEmpty())
        addPayAsDraft(0);
    // Its own draft is this editor's from the start: no other editor offers it while it is open.
    if (isDraftEditor()) {
        claimOwnDraft();
        // Makes each autosave list the id in the index too, so the draft can be found after the
        // program ended without closing the form.
        recoveredDraft = true;
    }
    buyerLabel = widget.buyer_id == 0 ? QString() : Person::getNameByDebit(widget.buyer_id);
    sellerLabel = widget.seller_id == 0 ? QString() : Person::getNameByDebit(widget.seller_id);
    // For an edit the sum waits for afterFirstFrame().
    if (!isEdit)
        calculateSum();
}

// Fills the form from the stored invoice and its live lines, then makes working copies of its
// payments and cheques. The stored payments are not touched while the user edits.
void ActivityAddOrEditBuySellState::openSaved()
{
    const Buy_Sell_i b = Buy_Sell::getInstance(widget.buy_sell_id);
    // A percentage above 0 wins over the amount. offType is 1 for a percentage and 0 for an
    // amount.
    if (b.off_percent > 0) {
        edtOff->setText(fullAmountText(b.off_percent));
        offType = 1;
    } else {
        edtOff->setText(b.off == 0 ? QString() : fullAmountText(b.off, b.offText));
        offType = 0;
    }
    edtInvoiceInfo->setText(b.invoice_info);
    edtInfo->setText(b.info);
    edtDate->setText(b.date_time);
    edtTrakingCode->setText(b.tracking_code);
    invoice_number->setText(b.invoice_number < 1 ? QString() : QString::number(b.invoice_number));
    haveTax = b.have_tax;
    widget.buyer_id = b.buyer_id;
    widget.seller_id = b.seller_id;
    if (b.buyer_id != -1 && b.seller_id != -1) {
        // No shop side (or no such invoice): nothing to edit here.
        closed = true;
        return;
    }
    listMaker = std::make_unique<ListMaker>(
        isBuy ? 1 : 2, ListMaker::Options{widget.buyer_id, widget.seller_id, [this] { calculateSum(); }});
    listMaker->haveTax = haveTax == 1;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT * FROM in_out WHERE buy_sell_id = ? AND remove = 0"));
    st.bind(1, widget.buy_sell_id);
    QHash<QString, int> col;
    for (int i = 0; i < st.columnCount(); ++i)
        col.insert(st.columnName(i), i);
    while (st.step()) {
        auto line = lineOfRow(st, col, isBuy);
        ListMaker::loadControllers(*line);
        listMaker->lines.append(line);
    }
    // Puts the lines in their invoice order. The sort is stable, so lines with the same row number
    // keep the order they were read in.
    std::stable_sort(listMaker->lines.begin(), listMaker->lines.end(),
                     [](const auto &a, const auto &b) { return a->invoice_row_id < b->invoice_row_id; });
    // The working rows belong to the editor that holds the lock. prepareDrafts() would start by
    // removing them, and with them what was entered there.
    if (openedElsewhere)
        return;
    prepareDrafts();
}

// Replaces any working rows of this invoice with copies of its live payments and cheques. Each
// copy keeps the id of its original in pay_recive_id or cheque_id, by which startAttachments()
// finds the original's picture.
void ActivityAddOrEditBuySellState::prepareDrafts()
{
    const qint64 id = widget.buy_sell_id;
    if (removeDrafts)
        removeDrafts(id, false);
    SqlConnection &c = DB::db();
    // Both tables are filled in one transaction, so the form does not start with the payments
    // copied and the cheques missing.
    Transaction unit;
    SqlStatement pays = c.prepare(QStringLiteral(
        "INSERT INTO pay_recive_draft (buy_sell_id, payer_id, receiver_id, amount, off, fund_acc_id, method, is_marketer, "
        "info, date_time, pay_recive_id) SELECT buy_sell_id, payer_id, receiver_id, amount, off, fund_acc_id, method, "
        "is_marketer, info, date_time, pay_recive_id FROM pay_recive WHERE buy_sell_id = ? AND remove = 0 ORDER BY rowid"));
    pays.bind(1, id);
    pays.exec();
    SqlStatement cheques = c.prepare(QStringLiteral(
        "INSERT INTO cheque_draft (buy_sell_id, cheque_number, name, bank_name, payer_id, receiver_id, transfer_to_id, "
        "pay_for, amount, transfer_date_time, due_date, is_passed, fund_acc_id, info, date_time, cheque_id) SELECT "
        "buy_sell_id, cheque_number, name, bank_name, payer_id, receiver_id, transfer_to_id, pay_for, amount, "
        "transfer_date_time, due_date, is_passed, fund_acc_id, info, date_time, cheque_id FROM cheque WHERE "
        "buy_sell_id = ? AND remove = 0 ORDER BY rowid"));
    cheques.bind(1, id);
    cheques.exec();
    unit.commit();
    // After the commit, because it reads the new rows' ids to name the picture copies.
    startAttachments();
}

void ActivityAddOrEditBuySellState::startAttachments()
{
    // The pictures of the real payments and cheques, copied to their working copies' names.
    QList<QPair<QString, QString>> copies;
    // Pairs each working row with its original. For payment 7 with working row 31 the picture
    // pay_recive_7 is copied to the payment drafts' prefix followed by 31. Rows without an
    // original are passed over.
    auto collect = [&](const QString &sql, const QString &fromPrefix, const QString &toPrefix) {
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, widget.buy_sell_id);
        while (st.step()) {
            const qint64 draft = st.int64(0), parent = Test::tInt(st.text(1));
            if (draft > 0 && parent > 0)
                copies.append({fromPrefix + QString::number(parent), toPrefix + QString::number(draft)});
        }
    };
    collect(QStringLiteral("SELECT pay_recive_draft_id, pay_recive_id FROM pay_recive_draft WHERE buy_sell_id = ? "
                           "ORDER BY pay_recive_draft_id"),
            QStringLiteral("pay_recive_"), Pay_Recive_Draft::preImageName);
    collect(QStringLiteral(
                "SELECT cheque_draft_id, cheque_id FROM cheque_draft WHERE buy_sell_id = ? ORDER BY cheque_draft_id"),
            QStringLiteral("cheque_"), Cheque_Draft::preImageName);
    if (copies.isEmpty())
        return;
    // Set when there is something to copy. Until the copies end, view() answers Preparing and
    // save() puts itself off.
    attachmentsReady = false;
    const QString dir = G::imgDir() + QLatin1Char('/');
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        // A failed copy is logged and does not hold the form back: attachmentsReady becomes true
        // either way, and a save that waited runs now with the choices it was asked with.
        const QString error = watcher->result();
        if (!error.isEmpty())
            qDebug().noquote() << "Unable to prepare invoice attachments: " + error;
        watcher->deleteLater();
        attachmentsReady = true;
        if (m_pendingSave) {
            m_pendingSave = false;
            save(m_pendingNew, m_pendingTasviye);
        }
        if (rebuild)
            rebuild();
    });
    // The task works on its own copies of the list and the folder, so it uses no member from the
    // pool thread. A payment without a picture is skipped; an old target is removed because
    // QFile::copy() does not overwrite.
    watcher->setFuture(QtConcurrent::run([copies, dir]() -> QString {
        for (const auto &c : copies) {
            const QString from = dir + c.first + QStringLiteral(".jpg"), to = dir + c.second + QStringLiteral(".jpg");
            if (!QFile::exists(from))
                continue;
            if (QFile::exists(to))
                QFile::remove(to);
            if (!QFile::copy(from, to))
                return QStringLiteral("cannot copy ") + c.first;
        }
        return {};
    }));
}

// Starts a new sale with the content of a pre-invoice: its person becomes the buyer, the shop the
// seller. The result has its own id and is saved as a new invoice.
void ActivityAddOrEditBuySellState::openPreInvoice()
{
    isBuy = false;
    listMaker = std::make_unique<ListMaker>(2, ListMaker::Options{0, 0, [this] { calculateSum(); }});
    const PreInvoice_i p = PreInvoice::getInstance(widget.pre_invoice_id);
    widget.buyer_id = p.person_id;
    widget.seller_id = -1;
    edtInfo->setText(Tables::getStringValue(PreInvoice::TABLE, PreInvoice::INFO, widget.pre_invoice_id));
    edtInvoiceInfo->setText(p.invoice_info);
    if (p.off_percent > 0) {
        edtOff->setText(fullAmountText(p.off_percent));
        offType = 1;
    } else {
        edtOff->setText(p.off == 0 ? QString() : fullAmountText(p.off));
        offType = 0;
    }
    haveTax = p.have_tax == 1 ? 1 : 0;
    // Content that cannot be decoded gives no lines; the form opens all the same.
    for (const ListStruct &l : ListStruct::decode(p.content).value_or(QList<ListStruct>{})) {
        auto line = std::make_shared<ListStruct>(l);
        ListMaker::loadControllers(*line);
        listMaker->lines.append(line);
    }
    listMaker->haveTax = haveTax == 1;
}

// Starts a new sale from an order. Person and lines are taken over; discount and tax keep the
// form's starting values.
void ActivityAddOrEditBuySellState::openOrder()
{
    isBuy = false;
    const Order_i o = Order::getInstance(widget.order_id);
    listMaker = std::make_unique<ListMaker>(2, ListMaker::Options{0, 0, [this] { calculateSum(); }});
    widget.buyer_id = o.PERSON_ID;
    widget.seller_id = -1;
    for (const ListStruct &l : ListStruct::decode(o.CONTENT).value_or(QList<ListStruct>{})) {
        auto line = std::make_shared<ListStruct>(l);
        // The name is built from the current product and variant and replaces the one in the
        // order's content.
        QString name = Product::getName(line->product_id);
        if (line->sku_id > 0)
            name = name + QLatin1Char(' ') + SKU::getName(line->sku_id);
        line->name = name.trimmed();
        ListMaker::loadControllers(*line);
        listMaker->lines.append(line);
    }
}

// The side that holds -1 decides the kind. With the shop on neither side there is nothing to open,
// and the form closes.
void ActivityAddOrEditBuySellState::openNew()
{
    if (widget.buyer_id == -1) {
        isBuy = true;
    } else if (widget.seller_id == -1) {
        isBuy = false;
        // The user's default buyer fills in when none was given; a buyer passed in by the caller
        // stays.
        if (widget.buyer_id == 0)
            widget.buyer_id = Test::tInt(userPref(QStringLiteral("def_buyer_id")));
    } else {
        closed = true;
        return;
    }
    listMaker = std::make_unique<ListMaker>(
        isBuy ? 1 : 2, ListMaker::Options{widget.buyer_id, widget.seller_id, [this] { calculateSum(); }});
    listMaker->haveTax = false;
}

// The first match wins. Preparing concerns edits alone, since only they copy pictures before the
// form can be used.
ActivityAddOrEditBuySellState::View ActivityAddOrEditBuySellState::view() const
{
    if (closed)
        return View::Closed;
    if (openedElsewhere)
        return View::Refused;
    if (denied)
        return View::NotAllowed;
    if (isEdit && !attachmentsReady)
        return View::Preparing;
    return View::Form;
}

// Holds the steps that may ask something or close the page, so it expects the page to be on
// screen.
void ActivityAddOrEditBuySellState::afterFirstFrame()
{
    if (closed || denied)
        return;
    if (openedElsewhere) {
        m_prompts->snack(QStringLiteral("این فاکتور هم‌اکنون در حال ویرایش است."));
        _popPage();
        return;
    }
    if (isDraftEditor()) {
        _askToLoadSavedDraft();
        _startAutoSaveDraft();
    }
    if (isEdit || widget.pre_invoice_id >= 1 || widget.order_id >= 1) {
        calculateSum();
        // calculateSum() has just read the working rows, so an empty list here means there are no
        // live payments. The form then gets one empty row, and the bottom text is renewed to
        // match.
        if (payRows.isEmpty()) {
            addPayAsDraft(0);
            updatePayField();
            updateBottomString();
            if (rebuild)
                rebuild();
        }
    }
}

// Gives back what outlives the editor: the draft claim and the edit lock, both in shared sets.
// m_disposed also stops a draft still waiting for its picture. It may run more than once.
void ActivityAddOrEditBuySellState::dispose()
{
    _disposePayRowResources();
    autoSaveTimer.reset();
    releaseClaim();
    m_disposed = true;
    if (holdsEditLock) {
        _openEditInvoiceIds.remove(widget.buy_sell_id);
        holdsEditLock = false;
    }
}

QString ActivityAddOrEditBuySellState::title() const
{
    if (isEdit)
        return isBuy ? QStringLiteral("ویرایش خرید") : QStringLiteral("ویرایش فروش");
    return isBuy ? QStringLiteral("خرید جدید") : QStringLiteral("فروش جدید");
}

// The one place where the invoice's total is made. It does not change the lines or the working
// rows; it reads them and renews the amounts, fields and texts derived from them. Before the lines
// exist it does nothing.
void ActivityAddOrEditBuySellState::calculateSum()
{
    if (!listMaker)
        return;
    // The line editor's own totals routine, so its total and ours never differ.
    const ListMaker::Totals sums = listMaker->totals();
    // Exact when a line holds a long amount; else the sum as the doubles give it.
    const Decimal lines = sums.sumText.isEmpty() ? InvoiceAmount::exact(sums.sum) : sums.exactSum();
    Decimal discount;
    for (const auto &line : listMaker->lines) {
        if (line->is_remove)
            continue;
        // The discount of one unit, by percentage or as an amount, times the count: fee 200 with
        // 10 percent gives 20, and with count 3 the line adds 60. It feeds linesDiscount and is
        // not taken off the total here.
        const double d = line->off_percent > 0 ? Common::multiply(line->fee, line->off_percent / 100) : line->off;
        discount += InvoiceAmount::exact(Common::multiply(d, line->count));
    }
    const double off = Test::tDouble(edtOff ? edtOff->text() : QString());
    // A long discount amount counts with every digit typed.
    const QString offLong = offText();
    const Decimal offAmount = offLong.isEmpty() ? InvoiceAmount::exact(off) : Test::tDecimal(offLong);
    // The amount and the percentage are separate arguments; the one not in use is passed as 0, so
    // the discount counts once.
    const Decimal exactTotal = InvoiceAmount::amount(lines, offType == 1 ? Decimal() : offAmount,
                                                     offType == 1 ? InvoiceAmount::exact(off) : Decimal());
    total = exactTotal.toDouble();
    // Filled when a line or the discount is long, and empty for ordinary totals; hasLongAmount()
    // and the save request go by that.
    totalText =
        sums.sumText.isEmpty() && offLong.isEmpty() ? QString() : Test::longAmountText(exactTotal.toAmountText());
    linesDiscount = discount.toDouble();
    // Payments and cheques are read before the bottom text is built, since the remainder in it
    // uses their sums.
    updatePayField();
    updateChequeField();
    updateBottomString();
    if (rebuild)
        rebuild();
}

QString ActivityAddOrEditBuySellState::offText() const
{
    return edtOff ? longOffText(offType, edtOff->text()) : QString();
}

// One long total, payment or cheque is enough to move the whole remainder to exact arithmetic. A
// cheque that is listed but not counted decides here as well.
bool ActivityAddOrEditBuySellState::hasLongAmount() const
{
    return !totalText.isEmpty()
           || std::any_of(payRows.cbegin(), payRows.cend(), [](const PayRow &p) { return !p.amountText.isEmpty(); })
           || std::any_of(chequeRows.cbegin(), chequeRows.cend(),
                          [](const ChequeRow &c) { return !c.amountText.isEmpty(); });
}

// Above 0 something is still unpaid, below 0 too much was paid: a total of 100 with payments of 30
// and a cheque of 20 leaves 50.
double ActivityAddOrEditBuySellState::remaining() const
{
    // With a long amount the doubles would miss what a long total less a long payment leaves.
    return hasLongAmount() ? exactRemaining().toDouble() : Common::sum({total, -paySum, -chequeSum});
}

Decimal ActivityAddOrEditBuySellState::exactRemaining() const
{
    // Falls back to the double when there is no long text or it cannot be read as a decimal.
    const Decimal exactTotal = totalText.isEmpty()
                                   ? InvoiceAmount::exact(total)
                                   : Decimal::fromText(QStringView(totalText)).value_or(InvoiceAmount::exact(total));
    return exactTotal - payExact - chequeExact;
}

// Empty without a long amount; callers then use the double from remaining().
QString ActivityAddOrEditBuySellState::remainingText() const
{
    if (!hasLongAmount())
        return {};
    return Test::longAmountText(exactRemaining().toAmountText());
}

// Builds the line under the form: the sum of payments and cheques when there are rows, then the
// remainder, the person's credit or the note that the invoice is settled.
void ActivityAddOrEditBuySellState::updateBottomString()
{
    const double rest = remaining();
    const QString restText = remainingText();
    const QString currency = QLatin1Char(' ') + G::currency();
    QString prefix;
    if (!payRows.isEmpty() || !chequeRows.isEmpty()) {
        const double paid = Common::sum2(paySum, chequeSum);
        const QString paidText = Test::longAmountText((payExact + chequeExact).toAmountText());
        prefix = (isBuy ? QStringLiteral("مجموع پرداختی‌ها: ")
                        : QStringLiteral("مجموع دریافتی‌ها: "))
                 + Formater::amountBold(paid, paidText) + currency;
    }
    QString text = prefix + QLatin1Char('\n');
    // Overpaid: the amount is shown without its sign, so the text loses its leading minus too, as
    // -250 becomes 250.
    if (rest < 0) {
        text += Test::red(Test::bold(QStringLiteral("طلب شخص: ")))
                + Formater::amountBold(-rest, restText.startsWith(u'-') ? restText.mid(1) : QString()) + currency;
    } else {
        text += isBuy ? QStringLiteral("مانده از خرید: ") : QStringLiteral("مانده از فروش: ");
        const bool hasLines = listMaker && !listMaker->lines.isEmpty();
        // A form without lines also has a remainder of 0; it shows the 0 rather than calling an
        // empty invoice settled.
        if (!hasLines || rest != 0)
            text += Formater::amountBold(rest, restText) + currency;
        else
            text += Test::green(Test::bold(QStringLiteral("تسویه شد")));
    }
    // An unchanged text is not announced again, as calculateSum() runs often.
    if (text != bottomText) {
        bottomText = text;
        emit bottomTextChanged(bottomText);
    }
}

bool ActivityAddOrEditBuySellState::calculateCheckOutBtn() const { return remaining() > 0; }

// The shop side is -1 and an unset person 0, so an id above 0 on either side means a person was
// chosen. Otherwise it asks and returns false at once; choosing a person afterwards does not
// resume the caller.
bool ActivityAddOrEditBuySellState::isPersonSelected()
{
    if (widget.buyer_id > 0 || widget.seller_id > 0)
        return true;
    const QString text = isBuy ? QStringLiteral("فروشنده انتخاب نشده است.") : QStringLiteral("خریدار انتخاب نشده است.");
    QPointer<ActivityAddOrEditBuySellState> self(this);
    m_prompts->ask(attention, text, QStringLiteral("انتخاب شخص"), QStringLiteral("نه"), [self] {
        if (self && self->pickPerson)
            self->pickPerson();
    });
    return false;
}

// Sets the side that is not the shop: the seller in a purchase, the buyer in a sale. Form, line
// editor and working rows have to name the same person, so they are changed together.
void ActivityAddOrEditBuySellState::setPerson(qint64 id)
{
    if (isBuy) {
        widget.seller_id = id;
        sellerLabel = Person::getNameByDebit(id);
        if (listMaker)
            listMaker->seller_id = id;
    } else {
        widget.buyer_id = id;
        buyerLabel = Person::getNameByDebit(id);
        if (listMaker)
            listMaker->buyer_id = id;
    }
    updateDbForPersonChange();
    if (rebuild)
        rebuild();
}

// The working rows carry payer and receiver themselves. Without this, payments entered before the
// person was changed would stay with the former one. Rows marked removed are changed as well.
void ActivityAddOrEditBuySellState::updateDbForPersonChange()
{
    Transaction unit;
    for (const QString &table : {Pay_Recive_Draft::TABLE, Cheque_Draft::TABLE}) {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("UPDATE %1 SET payer_id = ?, receiver_id = ? WHERE buy_sell_id = ?").arg(table));
        st.bind(1, widget.buyer_id);
        st.bind(2, widget.seller_id);
        st.bind(3, widget.buy_sell_id);
        st.exec();
    }
    unit.commit();
}

void ActivityAddOrEditBuySellState::setHaveTax(bool on)
{
    const qint64 value = on ? 1 : 0;
    // Remembered for _save(): an edited invoice keeps its lines' stored tax unless the switch was
    // moved. Moving it back does not clear the flag.
    if (value != haveTax)
        taxChanged = true;
    haveTax = value;
    if (listMaker) {
        listMaker->haveTax = on;
        if (listMaker->refresh)
            listMaker->refresh();
    }
    calculateSum();
}

void ActivityAddOrEditBuySellState::flipOffType()
{
    offType = offType == 1 ? 0 : 1;
    // The typed number belongs to the old meaning: 5000 as an amount must not turn into 5000
    // percent.
    edtOff->clear();
    calculateSum();
}

// Adds a working payment on the default fund account, from the buyer to the seller, and remembers
// it as the row tasviye() may fill. A long amount is stored as its text, so no digit is lost.
qint64 ActivityAddOrEditBuySellState::addPayAsDraft(double amount, const QString &longText)
{
    KeyValues values{{Pay_Recive_Draft::PAYER_ID, widget.buyer_id},
                     {Pay_Recive_Draft::RECEIVER_ID, widget.seller_id},
                     {Pay_Recive_Draft::BUY_SELL_ID, widget.buy_sell_id},
                     {Pay_Recive_Draft::AMOUNT, longText.isEmpty() ? QVariant(amount) : QVariant(longText)},
                     {Pay_Recive_Draft::FUND_ACC_ID, FundAcc::getDefId()}};
    quickPayDraftId = DB::insert(Pay_Recive_Draft::TABLE, values, false);
    updatePayField();
    return quickPayDraftId;
}

// Reads the live payments again and brings the sums, rows and field texts in line with the table.
// Controllers are kept by row id, so a field that is being edited survives the refresh.
void ActivityAddOrEditBuySellState::updatePayField()
{
    paySum = 0;
    payExact = Decimal();
    payRows.clear();
    if (widget.buy_sell_id == 0)
        return;
    QList<double> amounts;
    QSet<qint64> listed;
    for (const BuySellStateDraft &d : buySellStateDrafts(Pay_Recive_Draft::TABLE, Pay_Recive_Draft::ID,
                                                         Pay_Recive_Draft::FUND_ACC_ID, widget.buy_sell_id)) {
        amounts.append(d.amount);
        payExact += d.exact();
        payRows.append({d.id, d.value, d.amount, d.amountText});
        listed.insert(d.id);
    }
    paySum = Common::sum(amounts);
    for (const PayRow &row : std::as_const(payRows)) {
        TextController *amount = payAmountController(row.id);
        const QString text = row.amount == 0 ? QString() : Formater::amount(row.amount, row.amountText);
        // A field with the focus is left alone: setting its text would disturb what is being
        // typed.
        if (amount->text() != text && !(payAmountHasFocus && payAmountHasFocus(row.id)))
            amount->setText(text);
        // The fund's name is looked up when the row is new or its account changed, which spares a
        // query per row on each refresh.
        if (!m_fundShown.contains(row.id) || m_fundShown.value(row.id) != row.fundAccId) {
            payFundController(row.id)->setText(FundAcc::getName(row.fundAccId));
            m_fundShown.insert(row.id, row.fundAccId);
        }
    }
    // Fields of rows no longer listed are released on a later turn of the event loop, so a call
    // that comes from such a field does not delete it while it is in use.
    _disposePayRowResources(listed, true);
}

// Created at the first request and owned by the editor. The pointer is good until the row leaves
// the list; payRowResourcesReleased tells when to let go of it.
TextController *ActivityAddOrEditBuySellState::payAmountController(qint64 draftId)
{
    TextController *&c = payAmountControllers[draftId];
    if (!c)
        c = new TextController(QString(), this);
    return c;
}

TextController *ActivityAddOrEditBuySellState::payFundController(qint64 draftId)
{
    TextController *&c = payFundControllers[draftId];
    if (!c)
        c = new TextController(QString(), this);
    return c;
}

// Releases the controllers of rows not in `keep`, or of all rows when `keep` is not given, as
// dispose() does.
void ActivityAddOrEditBuySellState::_disposePayRowResources(std::optional<QSet<qint64>> keep, bool deferred)
{
    QList<qint64> gone;
    for (auto it = payAmountControllers.keyBegin(); it != payAmountControllers.keyEnd(); ++it)
        if (!keep || !keep->contains(*it))
            gone << *it;
    for (auto it = payFundControllers.keyBegin(); it != payFundControllers.keyEnd(); ++it)
        if ((!keep || !keep->contains(*it)) && !gone.contains(*it))
            gone << *it;
    if (gone.isEmpty())
        return;
    // Guarded pointers, since a controller may be destroyed by other means before the deferred
    // release runs.
    QList<QPointer<TextController>> holders;
    for (qint64 id : std::as_const(gone)) {
        holders << payAmountControllers.take(id) << payFundControllers.take(id);
        m_fundShown.remove(id);
    }
    auto release = [this, gone, holders] {
        // Told first and deleted after, so a listener can drop its pointers while they are still
        // valid.
        emit payRowResourcesReleased(gone);
        for (const QPointer<TextController> &h : holders)
            delete h.data();
    };
    if (deferred)
        QTimer::singleShot(0, this, release);
    else
        release();
}

// Reads the live cheques again; unlike payments they have no fields to keep in step.
void ActivityAddOrEditBuySellState::updateChequeField()
{
    chequeSum = 0;
    chequeExact = Decimal();
    chequeRows.clear();
    if (edtCheque)
        edtCheque->clear();
    if (widget.buy_sell_id == 0)
        return;
    QList<double> amounts;
    for (const BuySellStateDraft &d :
         buySellStateDrafts(Cheque_Draft::TABLE, Cheque_Draft::ID, Cheque_Draft::IS_PASSED, widget.buy_sell_id)) {
        // A cheque in state 3 is listed but not counted: 100 in state 3 beside an ordinary 50
        // gives two rows and a sum of 50.
        if (d.value != 3) {
            amounts.append(d.amount);
            chequeExact += d.exact();
        }
        chequeRows.append({d.id, int(d.value), d.amount, d.amountText});
    }
    chequeSum = Common::sum(amounts);
}

// Stores a typed payment and refreshes sums and bottom text. The lines are unaffected, so the
// total is not computed again.
void ActivityAddOrEditBuySellState::setPayAmount(qint64 draftId, const QString &text)
{
    // A typed amount a double cannot hold is kept with every digit.
    const QString longText = Test::longAmountText(text);
    DB::update(Pay_Recive_Draft::TABLE,
               {{Pay_Recive_Draft::AMOUNT, longText.isEmpty() ? QVariant(Test::tDouble(text)) : QVariant(longText)}},
               {{Pay_Recive_Draft::ID, draftId}}, false);
    updatePayField();
    updateBottomString();
}

void ActivityAddOrEditBuySellState::setPayFund(qint64 draftId, qint64 fundAccId)
{
    DB::update(Pay_Recive_Draft::TABLE, {{Pay_Recive_Draft::FUND_ACC_ID, fundAccId}}, {{Pay_Recive_Draft::ID, draftId}},
               false);
    updatePayField();
    if (rebuild)
        rebuild();
}

void ActivityAddOrEditBuySellState::removePay(qint64 draftId)
{
    DB::softDelete(Pay_Recive_Draft::TABLE, {{Pay_Recive_Draft::ID, draftId}}, true, false);
    // A removed row must not stay the one tasviye() fills, or the amount would go to a payment
    // that no longer counts.
    if (quickPayDraftId == draftId)
        quickPayDraftId = 0;
    calculateSum();
}

void ActivityAddOrEditBuySellState::removeCheque(qint64 draftId)
{
    Cheque_Draft::remove(draftId);
    calculateSum();
}

// Settles the invoice by paying what is left. Needs a chosen person, and does nothing when the
// remainder is 0 or below.
void ActivityAddOrEditBuySellState::tasviye()
{
    qDebug() << "start tasviye";
    if (!isPersonSelected())
        return;
    // Sums the form afresh, so the amount paid is the remainder of what the form holds now.
    calculateSum();
    const double rest = remaining();
    if (rest <= 0)
        return;
    // A long remainder is paid as its text, never as its double.
    const QString restText = remainingText();
    // The remembered row is filled if it is still empty, else a new one is added. With a total of
    // 100 and 30 already in that row, a second row of 70 is made; with the row at 0 it receives
    // the whole 100.
    if (quickPayDraftId < 1 || Pay_Recive_Draft::getAmount(quickPayDraftId) > 0)
        addPayAsDraft(rest, restText);
    else
        DB::update(Pay_Recive_Draft::TABLE,
                   {{Pay_Recive_Draft::AMOUNT, restText.isEmpty() ? QVariant(rest) : QVariant(restText)}},
                   {{Pay_Recive_Draft::ID, quickPayDraftId}}, false);
    updatePayField();
    calculateSum();
    qDebug() << "end tasviye";
}

// A number from the caller comes first, which lets a sale session hand out its own; otherwise the
// next one of the kind is proposed. It is a proposal: _save() checks it again.
void ActivityAddOrEditBuySellState::_setSuggestedInvoiceNumberIfEmpty()
{
    if (isEdit || !invoice_number->text().trimmed().isEmpty())
        return;
    const qint64 n = widget.suggestedInvoiceNumber >= 1
                         ? widget.suggestedInvoiceNumber
                         : (isBuy ? Buy_Sell::getNextBuyInvoiceNumber() : Buy_Sell::getNextSellInvoiceNumber());
    invoice_number->setText(QString::number(n));
}

// True lets the save go on. Purchases pass unchecked, as does a form whose check was switched off.
// When stock is short it names the products, asks, and returns false; the answer that saves anyway
// starts a new save.
bool ActivityAddOrEditBuySellState::checkInventorys()
{
    if (isBuy || !checkStock || !listMaker)
        return true;
    // The live lines of one product (sub-units through its factor) or one variant are checked
    // together: two lines of 2 do not pass with 3 in stock.
    struct Need
    {
        Decimal count; // in main units (products) or pieces (variants)
        Decimal already; // what this invoice already took, counted as available again
        QString name;
        qint64 productId = 0;
        qint64 skuId = 0;
    };
    QList<Need> needs;
    QHash<QString, int> index;
    // The quantities an edited invoice holds now, read once through its own index (a look-up of
    // each row by id lets the planner take the index on `remove` and walk the whole table).
    struct StoredRow
    {
        qint64 productId = 0;
        qint64 skuId = 0;
        double quantity = 0;
        bool isSub = false;
    };
    QHash<qint64, StoredRow> stored;
    if (isEdit) {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT in_out_id, product_id, sku_id, input, output, is_sub FROM in_out WHERE buy_sell_id = ? AND remove = 0"));
        st.bind(1, widget.buy_sell_id);
        // The larger of input and output is the quantity, whichever of the two columns the row
        // uses.
        while (st.step())
            stored.insert(st.int64(0),
                          {st.int64(1), st.int64(2), std::max(Test::tDouble(st.text(3)), Test::tDouble(st.text(4))),
                           Test::tInt(st.text(5)) > 0});
    }
    for (const auto &line : listMaker->lines) {
        if (line->is_remove || line->product_id == 0)
            continue;
        const double zarib = Product::getZarib(line->product_id);
        double count = line->count;
        // Sub-units become main units: with a factor of 12, a line of 6 sub-units counts as 0.5.
        if (line->isSub && zarib != 0)
            count = count / zarib;
        double already = 0;
        if (isEdit && line->inout_id > 0 && stored.contains(line->inout_id)) {
            const StoredRow &row = stored[line->inout_id];
            // What the row took is credited when the line still names the same product and
            // variant. After a change of product, the old quantity says nothing about the new
            // one's stock.
            if (row.productId == line->product_id && row.skuId == line->sku_id) {
                already = row.quantity;
                if (row.isSub && zarib != 0)
                    already = already / zarib;
            }
        }
        // A variant is weighed against its own stock, so it gets a key apart from its product;
        // lines without a variant share the product's key.
        const QString key = line->sku_id >= 1 ? QStringLiteral("sku") + QString::number(line->sku_id)
                                              : QStringLiteral("product") + QString::number(line->product_id);
        if (!index.contains(key)) {
            index.insert(key, int(needs.size()));
            needs.append({Decimal(), Decimal(), line->name, line->product_id, line->sku_id >= 1 ? line->sku_id : 0});
        }
        Need &n = needs[index.value(key)];
        n.count += InvoiceAmount::exact(count);
        n.already += InvoiceAmount::exact(already);
    }
    // The stock the invoice's lines count in is that of its own fiscal year: what an edited
    // invoice of an earlier year already holds is weighed against that year's stock, which the
    // cache (the current year's) does not hold.
    qint64 year = DB::currentYear();
    if (isEdit) {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT year FROM buy_sell WHERE buy_sell_id = ? AND remove = 0 AND year IS NOT NULL LIMIT 1"));
        st.bind(1, widget.buy_sell_id);
        if (st.step())
            year = st.int64(0);
    }
    const bool otherYear = year != DB::currentYear();
    QString names;
    for (const Need &n : needs) {
        // A product flagged stale is recomputed first, so the check reads true figures; its flag
        // goes with it, and the next save does not recompute it again.
        if (!otherYear)
            Inventory::updateIfFlagged(n.productId);
        // Starts with what this invoice already holds, since the stock figure has it taken off: 3
        // in stock and 2 held allow up to 5, and 6 is reported.
        Decimal available = n.already;
        if (n.skuId >= 1) {
            available += InvoiceAmount::exact(otherYear ? Inventory::getYearStock(n.productId, n.skuId, year).INVENTORY
                                                        : Inventory::getSkuInventory(n.skuId).INVENTORY);
        } else {
            const inventory_i stock = otherYear ? Inventory::getYearStock(n.productId, 0, year)
                                                : Inventory::getProductInventorySlow(n.productId);
            const double zarib = Product::getZarib(n.productId);
            available += InvoiceAmount::exact(stock.INVENTORY);
            // Stock is kept as main units and loose sub-units; 2 and 6 with a factor of 12 give
            // 2.5. With a factor of 0 there are no sub-units to add.
            if (zarib != 0)
                available += InvoiceAmount::exact(stock.SUB_INVENTORY / zarib);
        }
        if (n.count > available)
            names += n.name + QLatin1Char('\n');
    }
    if (names.isEmpty())
        return true;
    QString text = QStringLiteral(
        "تعداد کالای وارد شده برای # از تعداد موجودی آن بیشتر می‌باشد. لطفاً تعداد را تصحیح کرده و مجدد ذخیره نمایید.");
    // The # in the text is the place for the products' names.
    text.replace(QLatin1Char('#'), names);
    QPointer<ActivityAddOrEditBuySellState> self(this);
    // Copied for the answer: the members may hold another press's choices by the time it comes.
    const bool n = m_pendingNew, t = m_pendingTasviye;
    m_prompts->ask(attention, text, QStringLiteral("ذخیره بدون بررسی موجودی"), QStringLiteral("باشه"), [self, n, t] {
        if (!self)
            return;
        self->checkStock = false;
        self->saveLater(n, t, 0);
    });
    return false;
}

// Lists the prices that differ from the fees on this invoice, for InvoiceSave to write. Nothing is
// changed here. It needs the right to edit products and the user's own setting for this kind, 1
// meaning on.
QList<InvoiceSave::PriceChange> ActivityAddOrEditBuySellState::updatePrice() const
{
    QList<InvoiceSave::PriceChange> changes;
    if (Access::getValue(QStringLiteral("edit_product")) == 0 || !listMaker)
        return changes;
    if (Test::tInt(MyPreferences::getString(
            Login::getLoginUserName()
                + (isBuy ? QStringLiteral("update_buy_price") : QStringLiteral("update_sell_price")),
            QStringLiteral("0")))
        != 1)
        return changes;
    // Right 2 covers any record, right 1 those the user entered; other values refuse.
    auto allowed = [](const QString &right, const QString &table, qint64 id) {
        const int v = Access::getValue(right);
        return v == 2 || (v == 1 && Access::getInsertedUserName(table, id) == Login::getLoginUserName());
    };
    for (const auto &line : listMaker->lines) {
        if (line->is_remove)
            continue;
        const QString column = line->selectedPriceColumName;
        if (line->sku_id >= 1) {
            // The column has to be one of the table's price columns, since it names what will be
            // written. A fee equal to the stored price makes no change.
            if (SKU::priceColumns().contains(column)
                && allowed(QStringLiteral("edit_product"), QStringLiteral("sku"), line->sku_id)
                && SKU::getPrice(line->sku_id, column) != line->fee)
                changes.append({QStringLiteral("sku"), SKU::priceColumns(), line->sku_id, column, line->fee});
        } else if (line->product_id >= 1) {
            if (Product::priceColumns().contains(column)
                && allowed(QStringLiteral("edit_product"), QStringLiteral("product"), line->product_id)
                && Product::getPrice(line->product_id, column) != line->fee)
                changes.append(
                    {QStringLiteral("product"), Product::priceColumns(), line->product_id, column, line->fee});
        } else if (line->service_id >= 1) {
            if (Service::priceColumns().contains(column)
                && allowed(QStringLiteral("edit_service"), Service::TABLE, line->service_id)
                && Service::getPrice(line->service_id, column) != line->fee)
                changes.append({Service::TABLE, Service::priceColumns(), line->service_id, column, line->fee});
        }
    }
    return changes;
}

// The entry for each save, including those repeated after a question. It decides whether saving
// can start now, remembers the request if not, and turns failures into messages.
void ActivityAddOrEditBuySellState::save(bool saveAndNew, bool tasviyeAndSave)
{
    // A second press during a save is dropped.
    if (saving)
        return;
    m_pendingNew = saveAndNew;
    m_pendingTasviye = tasviyeAndSave;
    if (!attachmentsReady) {
        // The copies of an edited invoice's pictures come first.
        m_pendingSave = true;
        return;
    }
    if (DB::inTransaction()) {
        // A save inside another unit of work would only release a savepoint: it waits.
        saveLater(saveAndNew, tasviyeAndSave, 20);
        return;
    }
    saving = true;
    // A refusal brings its own text for the user; other errors go to the log and show the general
    // message. Both are caught here, so `saving` is cleared below and the form can be saved again.
    try {
        _save(saveAndNew, tasviyeAndSave);
    } catch (const InvoiceSave::Refused &refused) {
        m_prompts->message(refused.text);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Unable to save buy/sell document: ") + QString::fromUtf8(e.what());
        m_prompts->message(saveFailed);
    }
    saving = false;
}

void ActivityAddOrEditBuySellState::saveLater(bool saveAndNew, bool tasviyeAndSave, int delay)
{
    // The answers that save anyway run the whole save again, as a second press would.
    QPointer<ActivityAddOrEditBuySellState> self(this);
    // The editor is the timer's context, so a form closed in the meantime is not saved.
    QTimer::singleShot(delay, this, [self, saveAndNew, tasviyeAndSave] {
        if (self)
            self->save(saveAndNew, tasviyeAndSave);
    });
}

// Checks the form, writes it as one request and closes the page. False means nothing was written
// and the user was told or asked; true means the invoice is stored. The checks come before the
// write because each message refers to the form as it stands.
bool ActivityAddOrEditBuySellState::_save(bool saveAndNew, bool tasviyeAndSave)
{
    QElapsedTimer watch;
    watch.start();
    if (!isPersonSelected())
        return false;
    if (!checkInventorys())
        return false;
    auto stop = [this](const QString &text) {
        m_prompts->message(text);
        return false;
    };
    // Lines taken out stay in the list with is_remove set, so a list that is not empty can still
    // have nothing to sell.
    const bool anyLive =
        std::any_of(listMaker->lines.begin(), listMaker->lines.end(), [](const auto &l) { return !l->is_remove; });
    if (!anyLive)
        return stop(QStringLiteral("لیست کالا نمی‌تواند خالی باشد."));
    if (widget.buy_sell_id == 0)
        widget.buy_sell_id = DB::generateRandomNumber(Buy_Sell::TABLE);
    if (widget.buy_sell_id == 0)
        return stop(QStringLiteral("شناسه تولید نشده است."));
    if (listMaker->firstNegativeLine() != -1)
        return stop(QStringLiteral("جمع ردیف نمی‌تواند منفی باشد"));
    // What the discount field refuses as it is typed (letters, a minus, too many decimals).
    if (const QString typed = AmountField::typedRefusal(
            edtOff->text(), offType == 1 ? QStringLiteral("درصد تخفیف کلی") : QStringLiteral("مبلغ تخفیف کلی"));
        !typed.isEmpty())
        return stop(typed);
    // The checks below rely on total and remainder, so they are computed from the fields as they
    // are now.
    calculateSum();
    const double off = Test::tDouble(edtOff->text());
    if (offType == 1 && off > 100)
        return stop(QStringLiteral("درصد تخفیف نمی‌تواند از ۱۰۰ بیشتر باشد."));
    // Asked once: a yes clears the flag and starts the save again from its first check.
    if (warnOverpayment && remaining() < 0) {
        QPointer<ActivityAddOrEditBuySellState> self(this);
        m_prompts->ask(
            QStringLiteral("مقدار منفی"),
            QStringLiteral(
                "مبلغ باقیمانده از این فاکتور منفی می‌باشد.\nآیا مایل به ذخیره هستید؟"),
            QStringLiteral("بله. ذخیره کن"), QStringLiteral("خیر"), [self, saveAndNew, tasviyeAndSave] {
                if (!self)
                    return;
                self->warnOverpayment = false;
                self->saveLater(saveAndNew, tasviyeAndSave, 0);
            });
        return false;
    }
    if (off > 0 && total < 0)
        return stop(QStringLiteral("مقدار تخفیف نمی‌تواند از قیمت بیشتر باشد."));
    for (const auto &line : listMaker->lines) {
        // The discount and the fee are both per unit, so they compare directly, without the count.
        if (!line->is_remove && line->off > line->fee)
            return stop(
                QStringLiteral("مقدار تخفیف نمی‌تواند از قیمت بیشتر باشد. سطر ")
                + QString::number(line->invoice_row_id));
    }
    for (const auto &line : listMaker->lines) {
        if (line->is_remove)
            continue;
        // With tax off no line keeps a rate. With it on, a new invoice takes the rates of its
        // products and services, while an edited one keeps those it was saved with unless the
        // switch was moved.
        if (haveTax == 0) {
            if (line->tax > 0)
                line->tax = 0;
        } else if (!isEdit || taxChanged) {
            if (line->product_id > 0)
                line->tax = Product::getTax(line->product_id);
            else if (line->service_id > 0)
                line->tax = Service::getTax(line->service_id);
        }
    }
    QString number = invoice_number->text().trimmed();
    // A stored invoice may have no number. 0 is read as that, and the empty field has a number
    // drawn below.
    if (isEdit && number == QLatin1String("0")) {
        number.clear();
        invoice_number->clear();
    }
    if (!number.isEmpty()) {
        bool ok = false;
        const qint64 n = number.toLongLong(&ok);
        if (!ok)
            return stop(QStringLiteral("شماره فاکتور باید عدد باشد."));
        if (n < 1)
            return stop(QStringLiteral("شماره فاکتور باید بزرگتر از صفر باشد."));
        // Purchases and sales are numbered apart, so each is compared with its own kind.
        const bool used = isBuy ? Buy_Sell::isBuyInvoiceNumberExist(n, widget.buy_sell_id)
                                : Buy_Sell::isSellInvoiceNumberExist(n, widget.buy_sell_id);
        if (used)
            return stop(QStringLiteral("این شماره فاکتور قبلاً استفاده شده است."));
    }
    // Before the request is filled, because the added payment changes paySum.
    if (tasviyeAndSave)
        tasviye();
    const bool drawn = number.isEmpty();
    if (drawn) {
        qint64 n = isBuy ? Buy_Sell::getNextBuyInvoiceNumber(widget.buy_sell_id)
                         : Buy_Sell::getNextSellInvoiceNumber(widget.buy_sell_id);
        // Numbers held by other open sales are stepped over: with 15 and 16 reserved, a drawn 15
        // becomes 17.
        while (!isBuy && widget.isSaleInvoiceNumberReserved && widget.isSaleInvoiceNumberReserved(n))
            ++n;
        number = QString::number(n);
        invoice_number->setText(number);
    } else if (!isBuy && widget.isSaleInvoiceNumberReserved && widget.isSaleInvoiceNumberReserved(number.toLongLong()))
        return stop(QStringLiteral(
            "این شماره فاکتور در یکی از فروش‌های باز استفاده شده است."));

    // From here the writer works on this copy of the form and not on its fields.
    InvoiceSave::Request r;
    r.isBuy = isBuy;
    r.isEdit = isEdit;
    r.id = widget.buy_sell_id;
    r.buyer = widget.buyer_id;
    r.seller = widget.seller_id;
    r.personName = Person::getName(personId());
    r.dateTime = edtDate->text();
    r.amount = total;
    r.amountText = totalText;
    r.pay = paySum;
    r.offIsPercent = offType == 1;
    r.off = off;
    r.offText = offText();
    r.trackingCode = edtTrakingCode->text();
    r.haveTax = haveTax;
    r.info = edtInfo->text();
    r.invoiceInfo = edtInvoiceInfo->text();
    r.number = number.toLongLong();
    // Tells the writer that the number was drawn here and not typed by the user.
    r.drawNumber = drawn;
    r.numberReserved = widget.isSaleInvoiceNumberReserved;
    for (const auto &line : listMaker->lines)
        r.lines.append(*line);
    r.linesHaveTax = listMaker->haveTax;
    r.prices = updatePrice();
    r.dropDrafts = bool(removeDrafts);
    // Read before the write replaces the stored persons. The shop side is -1, so the larger of the
    // two ids is the person.
    const qint64 oldPerson = isEdit ? std::max(Buy_Sell::get_buyer_id(r.id), Buy_Sell::get_seller_id(r.id)) : 0;

    // A failure throws, and save() catches it; nothing below runs then, so the form, its working
    // rows and its draft stay for another try.
    const InvoiceSave::Result result = InvoiceSave::write(r);
    // The result carries the number the invoice was stored with, and the field shows that one.
    invoice_number->setText(QString::number(result.number));

    // Committed: a failure of what follows tidies up less, but the invoice is saved, so it is no
    // failed save (a retry would find the invoice's id taken) and the page still closes.
    try {
        _saveCommittedInvoiceImages(result.transfers);
        // The working rows went with the commit; what is left of them is their pictures.
        const QString dir = G::imgDir() + QLatin1Char('/');
        for (const QString &name : result.draftPictures) {
            const QString path = dir + name + QStringLiteral(".jpg");
            if (QFileInfo::exists(path) && !QFile::remove(path))
                qDebug().noquote() << QStringLiteral("Unable to delete a working picture: ") + path;
        }
        if (removeDrafts)
            removeDrafts(r.id, false);
        // The form draft goes after the commit, so a save that failed has not cost the user the
        // draft.
        if (!isEdit)
            _stopAutoSaveAndClearDraft();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Unable to tidy up after saving the invoice: ")
                                  + QString::fromUtf8(e.what());
    }
    if (!isEdit)
        qDebug().noquote() << QStringLiteral("⏱ Save buysell Time: ") + QString::number(watch.elapsed())
                                  + QStringLiteral(" ms");

    // Copied into the callbacks, which run after the page has closed and must not reach back into
    // the editor.
    const qint64 id = r.id;
    const bool buy = isBuy;
    // A fresh form follows for a new invoice outside a sale session. An edit closes as usual, and
    // a session decides itself what comes after a save.
    if (saveAndNew && !isEdit && !widget.onSaleSessionSaved) {
        auto fresh = openFresh;
        _popPage([fresh, buy] {
            BuySellArgs args;
            // The same kind again, with the shop on its side and the person left open.
            args.buyer_id = buy ? -1 : 0;
            args.seller_id = buy ? 0 : -1;
            if (fresh)
                fresh(args);
        });
    } else {
        auto popup = showChangePopup;
        closeAfterSuccessfulSave([popup, id] {
            if (popup)
                popup(id);
        });
    }
    // Balances: the persons were flagged stale inside the unit; the workers clear the flags.
    const bool deep = isEdit;
    try {
        // Ids above 0 alone: the shop, -1, has no balance to recompute here.
        for (qint64 p : {r.buyer, r.seller})
            if (p > 0)
                Person::update_by_thread(p, deep);
        // An edit may have moved the invoice to another person. If it went from 5 to 8, then 8 is
        // handled above and 5 needs its balance recomputed as well.
        if (oldPerson > 0 && oldPerson != std::max(r.buyer, r.seller))
            Person::update_by_thread(oldPerson, deep);
    } catch (const std::exception &e) {
        // The flags set inside the unit stay for the start-up's recomputation.
        qDebug().noquote() << QStringLiteral("Unable to recompute the invoice's persons: ")
                                  + QString::fromUtf8(e.what());
    }
    return true;
}

// Puts the pictures in place once the invoice is stored. One failure does not stop the rest; they
// are logged one by one and the user gets a single note at the end.
void ActivityAddOrEditBuySellState::_saveCommittedInvoiceImages(const QList<InvoiceSave::ImageTransfer> &transfers)
{
    bool failed = false;
    if (saveInvoiceImage) {
        QString error;
        // Caught on its own, so a failing invoice picture does not keep the payments' and cheques'
        // pictures from being moved.
        try {
            error = saveInvoiceImage(widget.buy_sell_id);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            qDebug().noquote() << QStringLiteral("Unable to save the invoice image: ") + error;
            failed = true;
        }
    }
    const QString dir = G::imgDir() + QLatin1Char('/');
    for (const InvoiceSave::ImageTransfer &t : transfers) {
        if (!moveImage(t.from, t.to)) {
            qDebug().noquote() << QStringLiteral("Unable to save an invoice attachment: ") + t.from;
            failed = true;
        } else if (evictImage) {
            // Both names may be cached: the old one no longer has a file, and the new one may have
            // shown another picture.
            evictImage(dir + t.from + QStringLiteral(".jpg"));
            evictImage(dir + t.to + QStringLiteral(".jpg"));
        }
    }
    if (failed)
        m_prompts->snack(QStringLiteral("فاکتور ذخیره شد، اما ذخیرهٔ یکی از تصاویر انجام نشد."));
}

// Outside a session the page pops and then runs `afterwards`. In a session the owner is told, and
// `afterwards` follows later.
void ActivityAddOrEditBuySellState::closeAfterSuccessfulSave(std::function<void()> afterwards)
{
    if (!widget.onSaleSessionSaved) {
        _popPage(std::move(afterwards));
        return;
    }
    widget.onSaleSessionSaved();
    // Two turns of the event loop let the session settle first. The timers have no context object,
    // so `afterwards` still runs if the editor is gone by then, and it must not use the editor.
    QTimer::singleShot(0, [afterwards] {
        QTimer::singleShot(0, [afterwards] {
            if (afterwards)
                afterwards();
        });
    });
}

// The flags are set before the hook runs, so the page may close and view() answers Closed during
// the pop. Without a hook `afterPop` runs directly.
void ActivityAddOrEditBuySellState::_popPage(std::function<void()> afterPop)
{
    popAllowed = true;
    closed = true;
    if (popPage)
        popPage(std::move(afterPop));
    else if (afterPop)
        afterPop();
}

// Asks before leaving; the text depends on whether other sales are open, with one assumed when no
// count is given. Until the answer comes nothing is changed.
void ActivityAddOrEditBuySellState::askForClose()
{
    const int n = widget.activeSaleSessionCount ? widget.activeSaleSessionCount() : 1;
    const bool one = n < 2;
    const QString text =
        one ? QStringLiteral("آیا برای خروج مطمئن هستید؟")
            : QStringLiteral(
                "فقط همین فروش بسته می‌شود و فروش‌های دیگر باز می‌مانند. ادامه می‌دهید؟");
    QPointer<ActivityAddOrEditBuySellState> self(this);
    m_prompts->ask(QStringLiteral("خروج"), text, one ? QStringLiteral("خروج") : QStringLiteral("بستن همین فروش"),
                   QStringLiteral("لغو"), [self] {
                       if (!self)
                           return;
                       // Nothing typed is kept; the saved invoice, its payments and cheques stay untouched.
                       if (!self->isEdit && !self->denied)
                           self->_stopAutoSaveAndClearDraft();
                       // An editor that was turned away has no working rows of its own: those
                       // under this id belong to the editor holding the lock.
                       if (removeDrafts && !self->denied && !self->openedElsewhere)
                           removeDrafts(self->widget.buy_sell_id, !self->isEdit);
                       if (self->widget.onSaleSessionClosed)
                           self->widget.onSaleSessionClosed();
                       else
                           self->_popPage();
                   });
}

// Tells whether quitting would lose something. A form that is not usable, or is being saved, has
// nothing of its own to lose.
bool ActivityAddOrEditBuySellState::hasUnsavedWork() const
{
    if (view() != View::Form || saving || closed || denied)
        return false;
    // An edit may have changed anything; a new invoice counts once it holds a line or a payment
    // (the person alone is a default more often than a choice).
    if (isEdit)
        return true;
    const bool anyLine = listMaker
                         && std::any_of(listMaker->lines.cbegin(), listMaker->lines.cend(),
                                        [](const auto &l) { return l && !l->is_remove; });
    // The payment row a new form starts with holds nothing until an amount is typed.
    const bool anyPayment = std::any_of(payRows.cbegin(), payRows.cend(),
                                        [](const PayRow &p) { return p.amount != 0 || !p.amountText.isEmpty(); });
    // A cheque counts whatever its amount, because a new form does not start with one.
    return anyLine || anyPayment || !chequeRows.isEmpty();
}

// Runs `quit` when the answer allows it, and not on cancel. A new invoice can be kept as a draft;
// an edit has no form draft, so the choice there is to leave without saving or to stay.
void ActivityAddOrEditBuySellState::askBeforeQuit(std::function<void()> quit)
{
    QPointer<ActivityAddOrEditBuySellState> self(this);
    const QString name = title();
    // Shared by both questions. `quit` runs even if the editor has gone by then, as there is
    // nothing left to hold it back.
    const auto drop = [self, quit] {
        if (self) {
            // As the leave question's «خروج»: nothing typed is kept, the stored invoice stays.
            if (!self->isEdit && !self->denied)
                self->_stopAutoSaveAndClearDraft();
            if (self->removeDrafts && !self->denied && !self->openedElsewhere)
                self->removeDrafts(self->widget.buy_sell_id, !self->isEdit);
        }
        if (quit)
            quit();
    };
    if (isEdit) {
        m_prompts->ask(
            QStringLiteral("خروج از برنامه"),
            QStringLiteral(
                "تغییرات «%1» ثبت نشده است و با خروج از بین می‌رود. از برنامه خارج می‌شوید؟")
                .arg(name),
            QStringLiteral("خروج بدون ثبت"), QStringLiteral("لغو"), drop);
        return;
    }
    m_prompts->choose(
        QStringLiteral("خروج از برنامه"),
        QStringLiteral(
            "«%1» ثبت نشده است. پیش‌نویس آن نگه داشته شود تا بعداً ادامه دهید؟")
            .arg(name),
        QStringLiteral("ذخیره پیش‌نویس و خروج"), QStringLiteral("خروج بدون ذخیره"),
        [self, quit] {
            if (!self)
                return;
            // Writing may wait for the picture's copy, so quitting hangs on the result: the
            // program ends after the draft is written, and stays open with a message when it is
            // not.
            self->_saveFormAsDraft(true, [self, quit](bool written) {
                if (!written) {
                    if (self)
                        self->m_prompts->message(QStringLiteral(
                            "پیش‌نویس ذخیره نشد؛ برنامه باز می‌ماند."));
                    return;
                }
                // Stops the autosave while the program closes; the draft just written is the one
                // to keep.
                if (self)
                    self->autoSaveTimer.reset();
                if (quit)
                    quit();
            });
        },
        drop);
}
