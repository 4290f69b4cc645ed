// The sale and purchase editor's form draft: a JSON text in the preferences, rewritten every
// ten seconds while the editor is shown, taken up by the next new editor of the same kind.

#include "sales/ActivityAddOrEditBuySellState.h"

#include "core/G.h"
#include "core/JsonScalar.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "core/Test.h"
#include "db/DB.h"
#include "lineitems/ListMaker.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Cheque_Draft.h"
#include "records/ListStruct.h"
#include "records/Pay_Recive_Draft.h"

#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <sqlite3.h>

#include <stdexcept>

// Ids of drafts held by open editors, shared by the editors of this process. _savedDraftId() skips
// them, so two open editors do not offer or load the same draft.
QSet<qint64> ActivityAddOrEditBuySellState::_claimedRecoverableDraftIds;
// In milliseconds. It is read when an editor starts its timer, so a new value reaches editors
// started later, not running ones.
int ActivityAddOrEditBuySellState::autoSaveIntervalMs = 10000;

namespace {

// Common start of the draft entries, the index and the older pointer. Login name and kind follow
// it, which keeps the drafts of two users, or of sales and purchases, apart.
const QString draftPrefix = QStringLiteral("buy_sell_form_draft_v2_");

QString kindName(bool isBuy) { return isBuy ? QStringLiteral("buy") : QStringLiteral("sell"); }

// A value as the text it holds, for Test::tInt and the text fields.
QString textOf(const JsonValue *v) { return v ? jsonScalarText(*v) : QString(); }

// Reads through the scalar's text, so a number kept as a JSON text is taken like a JSON number.
qint64 intOf(const JsonValue &object, const QString &name) { return Test::tInt(textOf(object.member(name))); }

// The draft rows' columns as the database returns them: numbers for integers, texts for texts.
JsonValue rowsAsJson(const QString &table, const QList<QPair<QString, QString>> &keys, qint64 invoiceId)
{
    QStringList columns;
    for (const auto &k : keys)
        columns << k.second;
    // The columns are selected in the order of `keys`, so result column i belongs to keys.at(i)
    // below. Rows marked removed stay out of the draft and therefore do not come back when it is
    // loaded.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                         + table + QStringLiteral(" WHERE buy_sell_id = ? AND remove = 0 ORDER BY rowid"));
    st.bind(1, invoiceId);
    QList<JsonValue> rows;
    while (st.step()) {
        JsonValue::Members m;
        for (int i = 0; i < keys.size(); ++i) {
            JsonValue v;
            // The stored type is kept rather than turned into text, so restoreRows() can insert an
            // integer as an integer and a long amount held as text with its digits. NULL leaves
            // the value as constructed.
            switch (st.columnType(i)) {
            case SQLITE_INTEGER:
                v = JsonValue(st.int64(i));
                break;
            case SQLITE_FLOAT:
                v = JsonValue(st.real(i));
                break;
            case SQLITE_NULL:
                break;
            default:
                v = JsonValue(st.text(i));
            }
            m.append({keys.at(i).first, v});
        }
        rows.append(JsonValue::object(std::move(m)));
    }
    return JsonValue::array(std::move(rows));
}

// First the name in the draft's JSON, second the table column. Writing and restoring share this
// list: renaming a JSON name makes that value read as missing in drafts already stored.
const QList<QPair<QString, QString>> &paymentKeys()
{
    static const QList<QPair<QString, QString>> keys{
        {QStringLiteral("fundAccId"), QStringLiteral("fund_acc_id")},
        {QStringLiteral("amount"), QStringLiteral("amount")},
        {QStringLiteral("off"), QStringLiteral("off")},
        {QStringLiteral("method"), QStringLiteral("method")},
        {QStringLiteral("isMarketer"), QStringLiteral("is_marketer")},
        {QStringLiteral("info"), QStringLiteral("info")},
        {QStringLiteral("dateTime"), QStringLiteral("date_time")},
    };
    return keys;
}

// The same pairing for cheques. The two names may differ: `accountId` holds fund_acc_id and
// `transferDate` holds transfer_date_time.
const QList<QPair<QString, QString>> &chequeKeys()
{
    static const QList<QPair<QString, QString>> keys{
        {QStringLiteral("accountId"), QStringLiteral("fund_acc_id")},
        {QStringLiteral("number"), QStringLiteral("cheque_number")},
        {QStringLiteral("name"), QStringLiteral("name")},
        {QStringLiteral("bankName"), QStringLiteral("bank_name")},
        {QStringLiteral("transferToId"), QStringLiteral("transfer_to_id")},
        {QStringLiteral("payFor"), QStringLiteral("pay_for")},
        {QStringLiteral("amount"), QStringLiteral("amount")},
        {QStringLiteral("transferDate"), QStringLiteral("transfer_date_time")},
        {QStringLiteral("dueDate"), QStringLiteral("due_date")},
        {QStringLiteral("isPassed"), QStringLiteral("is_passed")},
        {QStringLiteral("info"), QStringLiteral("info")},
        {QStringLiteral("dateTime"), QStringLiteral("date_time")},
    };
    return keys;
}

// Columns whose missing value is 0 rather than the empty text.
bool numericColumn(const QString &column)
{
    // Listed by column name, not by JSON name, because restoreRows() asks with the second half of
    // a pair.
    static const QSet<QString> numeric{
        QStringLiteral("fund_acc_id"), QStringLiteral("amount"),         QStringLiteral("off"),
        QStringLiteral("is_marketer"), QStringLiteral("transfer_to_id"), QStringLiteral("is_passed")};
    return numeric.contains(column);
}

// Inserts the draft's rows as new working rows. Invoice, payer and receiver come from the form and
// not from the JSON, and the rows' former ids are not part of the draft, so nothing may rely on
// them.
void restoreRows(const QString &table, const QList<QPair<QString, QString>> &keys, const JsonValue &rows,
                 qint64 invoiceId, qint64 buyer, qint64 seller)
{
    // A draft without this section passes a value that is no array; it restores no rows.
    if (rows.kind() != JsonValue::Array)
        return;
    for (const JsonValue &row : rows.items()) {
        KeyValues values{{QStringLiteral("buy_sell_id"), invoiceId},
                         {QStringLiteral("payer_id"), buyer},
                         {QStringLiteral("receiver_id"), seller}};
        for (const auto &k : keys) {
            const JsonValue *v = row.member(k.first);
            // A missing name and a null are treated alike, so a draft written without one of the
            // columns still loads: a missing `amount` becomes 0, a missing `info` the empty text.
            if (!v || v->isNull()) {
                if (numericColumn(k.second))
                    values.append({k.second, qint64(0)});
                else
                    values.append({k.second, QString()});
            } else if (v->kind() == JsonValue::Int) {
                values.append({k.second, v->toInt()});
            } else if (v->kind() == JsonValue::Double) {
                values.append({k.second, v->toDouble()});
            } else {
                values.append({k.second, textOf(v)});
            }
        }
        DB::insert(table, values, false);
    }
}

// A row marked removed counts as well, since the query does not look at `remove`: the id is taken
// either way.
bool invoiceRowExists(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM buy_sell WHERE buy_sell_id = ? LIMIT 1"));
    st.bind(1, id);
    return st.step();
}

} // namespace

// Edits, and sales started from a pre-invoice or an order, take no part in autosave or in the
// offer of an earlier draft. It relies on the isEdit flag, since a new invoice also has an id.
bool ActivityAddOrEditBuySellState::isDraftEditor() const
{
    return !isEdit && widget.pre_invoice_id < 1 && widget.order_id < 1;
}

bool ActivityAddOrEditBuySellState::_isActiveSaleSession() const
{
    if (!_isManagedSaleSession())
        return true;
    // Without a shared active index the session's own index stands in, so it compares equal and
    // counts as active.
    const int active =
        widget.activeSaleSessionIndex ? widget.activeSaleSessionIndex->value() : *widget.saleSessionIndex;
    return active == *widget.saleSessionIndex;
}

// For invoice 42 of a sale the key is the prefix, the login name, then "_42_sell". The id is a
// parameter because recovery reads entries of invoices other than the one open here.
QString ActivityAddOrEditBuySellState::_draftPreferenceKeyForId(qint64 id) const
{
    return draftPrefix + Login::getLoginUserName() + QLatin1Char('_') + QString::number(id) + QLatin1Char('_')
           + kindName(isBuy);
}

QString ActivityAddOrEditBuySellState::_draftPreferenceKey() const
{
    return _draftPreferenceKeyForId(widget.buy_sell_id);
}

// The index is one entry per user and kind, holding a JSON array of invoice ids. The kind is an
// argument, so the key can be built without an editor.
QString ActivityAddOrEditBuySellState::recoverableDraftIndexKey(bool isPurchase)
{
    return draftPrefix + Login::getLoginUserName() + QLatin1Char('_') + kindName(isPurchase)
           + QStringLiteral("_saved_ids");
}

// An entry that names a single id. It is still read by _recoverableDraftIds() and emptied by the
// next _writeRecoverableDraftIds().
QString ActivityAddOrEditBuySellState::_legacySavedDraftPointerKey() const
{
    return draftPrefix + Login::getLoginUserName() + QLatin1Char('_') + kindName(isBuy) + QStringLiteral("_saved_id");
}

// The ids in the order they are offered: _markCurrentDraftAsRecoverable() puts the latest in
// front. An index that does not parse, or is no array, counts as empty; ids below 1 and repeats
// are dropped.
QList<qint64> ActivityAddOrEditBuySellState::_recoverableDraftIds() const
{
    QList<qint64> ids;
    JsonValue index;
    if (parseJson(MyPreferences::getString(_recoverableDraftIndexKey()), index) && index.kind() == JsonValue::Array) {
        for (const JsonValue &item : index.items()) {
            const qint64 id = Test::tInt(textOf(&item));
            if (id >= 1 && !ids.contains(id))
                ids.append(id);
        }
    }
    // The older pointer's id joins at the end, so it is offered after the indexed ones.
    const qint64 legacy = Test::tInt(MyPreferences::getString(_legacySavedDraftPointerKey()));
    if (legacy >= 1 && !ids.contains(legacy))
        ids.append(legacy);
    return ids;
}

// Brings the list into its stored form, keeping the first of equal ids: 5, 0, 5, 3 is written as
// [5,3].
void ActivityAddOrEditBuySellState::_writeRecoverableDraftIds(const QList<qint64> &ids) const
{
    QList<JsonValue> items;
    QSet<qint64> seen;
    for (qint64 id : ids) {
        if (id < 1 || seen.contains(id))
            continue;
        seen.insert(id);
        items.append(JsonValue(id));
    }
    // Each write rewrites the whole preference file: an unchanged entry is not written again.
    const QString index = JsonValue::array(std::move(items)).encode();
    if (MyPreferences::getString(_recoverableDraftIndexKey()) != index)
        MyPreferences::setString(_recoverableDraftIndexKey(), index);
    // By now the pointer's id is in the new index or was dropped on purpose. Left in place, the
    // pointer would bring a consumed id back at the next read.
    if (!MyPreferences::getString(_legacySavedDraftPointerKey()).isEmpty())
        MyPreferences::setString(_legacySavedDraftPointerKey(), QString());
}

void ActivityAddOrEditBuySellState::_markCurrentDraftAsRecoverable() const
{
    QList<qint64> ids = _recoverableDraftIds();
    // Removed before it is put in front, so the id moves instead of appearing twice: with 5 open,
    // 3, 5 becomes 5, 3.
    ids.removeAll(widget.buy_sell_id);
    ids.prepend(widget.buy_sell_id);
    _writeRecoverableDraftIds(ids);
}

void ActivityAddOrEditBuySellState::_consumeRecoverableDraft(qint64 id) const
{
    QList<qint64> ids = _recoverableDraftIds();
    // Nothing to take out and no older pointer to fold in: the preferences are left alone. A
    // pointer that still holds something forces the write, even for an unlisted id.
    if (!ids.contains(id) && MyPreferences::getString(_legacySavedDraftPointerKey()).isEmpty())
        return;
    ids.removeAll(id);
    _writeRecoverableDraftIds(ids);
}

// The first listed draft that no open editor claims, that still has text and whose invoice is not
// stored yet. Though const, it tidies the preferences on its way: the entry of an invoice already
// saved is emptied and taken off the index.
std::optional<qint64> ActivityAddOrEditBuySellState::_savedDraftId() const
{
    for (qint64 id : _recoverableDraftIds()) {
        if (_claimedRecoverableDraftIds.contains(id))
            continue;
        const QString key = _draftPreferenceKeyForId(id);
        if (MyPreferences::getString(key).isEmpty())
            continue;
        // The invoice was saved (a write that landed after its save had cleared the draft):
        // taking it up would save the invoice a second time.
        if (invoiceRowExists(id)) {
            MyPreferences::setString(key, QString());
            _consumeRecoverableDraft(id);
            continue;
        }
        return id;
    }
    return std::nullopt;
}

std::optional<QString> ActivityAddOrEditBuySellState::_savedDraftPreferenceKey() const
{
    const std::optional<qint64> id = _savedDraftId();
    if (!id)
        return std::nullopt;
    return _draftPreferenceKeyForId(*id);
}

bool ActivityAddOrEditBuySellState::_hasSavedDraft() const
{
    const std::optional<QString> key = _savedDraftPreferenceKey();
    return key && !MyPreferences::getString(*key).isEmpty();
}

// Expects no other claim to be held: claimedDraftId remembers one id, and an earlier one would
// stay in the shared set with nothing left to release it.
void ActivityAddOrEditBuySellState::claimOwnDraft()
{
    claimedDraftId = widget.buy_sell_id;
    _claimedRecoverableDraftIds.insert(claimedDraftId);
}

// 0 stands for no claim, so a second call does nothing. Both a change of the draft's id and
// dispose() come through here.
void ActivityAddOrEditBuySellState::releaseClaim()
{
    if (claimedDraftId > 0)
        _claimedRecoverableDraftIds.remove(claimedDraftId);
    claimedDraftId = 0;
}

void ActivityAddOrEditBuySellState::_startAutoSaveDraft()
{
    autoSaveTimer.reset(new QTimer);
    autoSaveTimer->setInterval(autoSaveIntervalMs);
    connect(autoSaveTimer.get(), &QTimer::timeout, this, [this] {
        // A skipped tick is not made up for; the timer goes on and the next one tries again. A
        // sale session in the background writes nothing, and no draft is written in the middle of
        // a save.
        if (!mounted() || saving || !_isActiveSaleSession())
            return;
        _saveFormAsDraft(recoveredDraft);
    });
    autoSaveTimer->start();
}

// Copies the picked picture under the invoice's name, then runs `then`. False means `then` has
// already run inside this call, true that it runs once the copy ends. If the editor is destroyed
// first, it does not run.
bool ActivityAddOrEditBuySellState::_preserveInvoiceImageForDraft(std::function<void()> then)
{
    const QString source = pickedImagePath ? pickedImagePath() : QString();
    const QString name = Buy_Sell::preImageName + QString::number(widget.buy_sell_id);
    // The same source under the same name was copied before: without this test each autosave would
    // copy the picture again.
    if (source.isEmpty() || (source == preservedImageSource && name == preservedImageName) || !QFile::exists(source)) {
        then();
        return false;
    }
    const QString target = G::imgDir() + name + QStringLiteral(".jpg");
    QPointer<ActivityAddOrEditBuySellState> self(this);
    auto *watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so the end of a very quick copy is not missed.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [self, watcher, source, name, target, then] {
        watcher->deleteLater();
        if (!self)
            return;
        // A failed copy leaves the remembered source as it was, so the next draft tries again.
        // `then` runs either way: the form's text is kept even when its picture is not.
        if (watcher->result()) {
            if (self->evictImage)
                self->evictImage(target);
            self->preservedImageSource = source;
            self->preservedImageName = name;
        }
        then();
    });
    watcher->setFuture(QtConcurrent::run([source, target] {
        // QFile::copy() refuses an existing target, hence the removal. The task runs on a pool
        // thread and holds its own copies of the two paths, so it touches no member of the editor.
        if (QFile::exists(target))
            QFile::remove(target);
        return QFile::copy(source, target);
    }));
    return true;
}

JsonValue ActivityAddOrEditBuySellState::_savedPaymentDrafts() const
{
    return rowsAsJson(Pay_Recive_Draft::TABLE, paymentKeys(), widget.buy_sell_id);
}

JsonValue ActivityAddOrEditBuySellState::_savedChequeDrafts() const
{
    return rowsAsJson(Cheque_Draft::TABLE, chequeKeys(), widget.buy_sell_id);
}

// The whole form as one JSON object. Lines and text fields come from memory, payments and cheques
// from their working tables, where the form keeps them. _loadSavedDraft() reads the same names
// back.
QString ActivityAddOrEditBuySellState::_draftText() const
{
    QList<JsonValue> products;
    if (listMaker) {
        products.reserve(listMaker->lines.size());
        for (const auto &line : listMaker->lines) {
            if (line->is_remove)
                continue;
            JsonValue object = line->toJson();
            JsonValue::Members m = object.members();
            // Added beside the line's own JSON; _loadSavedDraft() likewise reads it separately
            // from ListStruct::fromJson().
            m.append({QStringLiteral("productionFormula"), line->productionFormula});
            products.append(JsonValue::object(std::move(m)));
        }
    }
    // A field whose controller was not created counts as empty.
    auto text = [](const std::unique_ptr<TextController> &c) { return c ? c->text() : QString(); };
    const JsonValue fields = JsonValue::object({
        {QStringLiteral("off"), text(edtOff)},
        {QStringLiteral("date"), text(edtDate)},
        {QStringLiteral("info"), text(edtInfo)},
        {QStringLiteral("invoiceInfo"), text(edtInvoiceInfo)},
        {QStringLiteral("trackingCode"), text(edtTrakingCode)},
        {QStringLiteral("invoiceNumber"), text(invoice_number)},
    });
    return JsonValue::object({
                                 {QStringLiteral("version"), 1},
                                 {QStringLiteral("buySellId"), widget.buy_sell_id},
                                 {QStringLiteral("isBuy"), isBuy},
                                 {QStringLiteral("buyerId"), widget.buyer_id},
                                 {QStringLiteral("sellerId"), widget.seller_id},
                                 {QStringLiteral("haveTax"), haveTax},
                                 {QStringLiteral("offType"), offType},
                                 {QStringLiteral("fields"), fields},
                                 {QStringLiteral("products"), JsonValue::array(std::move(products))},
                                 {QStringLiteral("payments"), _savedPaymentDrafts()},
                                 {QStringLiteral("cheques"), _savedChequeDrafts()},
                             })
        .encode();
}

// The text goes first and the index second, so an id is put in front of the index once its entry
// has been handed to the preferences.
void ActivityAddOrEditBuySellState::writeDraftNow(bool markRecoverable)
{
    MyPreferences::setString(_draftPreferenceKey(), _draftText());
    if (markRecoverable)
        _markCurrentDraftAsRecoverable();
}

// `done` hears whether the draft was written: false after an exception, a cleared draft or an id
// of 0. If the editor is destroyed while its picture is copied, `done` is not called.
void ActivityAddOrEditBuySellState::_saveFormAsDraft(bool markRecoverable, std::function<void(bool)> done)
{
    // Taken before the copy starts. _clearSavedDraft() raises the member, so a copy that ends
    // later finds the numbers unequal and writes nothing.
    const quint64 epoch = m_draftEpoch;
    QPointer<ActivityAddOrEditBuySellState> self(this);
    _preserveInvoiceImageForDraft([self, epoch, markRecoverable, done] {
        bool written = false;
        // A save or a confirmed close that cleared the draft while the picture was copied
        // wins: nothing is written after it.
        if (self && self->m_draftEpoch == epoch && !self->m_disposed && self->widget.buy_sell_id > 0) {
            try {
                self->writeDraftNow(markRecoverable);
                written = true;
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("Unable to keep the invoice form draft: ")
                                          + QString::fromUtf8(e.what());
            }
        }
        if (done)
            done(written);
    });
}

void ActivityAddOrEditBuySellState::_askToLoadSavedDraft()
{
    if (!mounted() || !_hasSavedDraft())
        return;
    // The answer may come after the page has gone, so both callbacks look at this pointer before
    // using the editor.
    QPointer<ActivityAddOrEditBuySellState> self(this);
    m_prompts->choose(
        QStringLiteral("بارگذاری پیش‌نویس"),
        QStringLiteral("کاربر گرامی، مایلید پیش‌نویس قبلی بارگذاری شود؟"),
        QStringLiteral("بله، بارگذاری شود"), QStringLiteral("خیر، حذف شود"),
        [self] {
            // Loading can still refuse the draft, for instance one of the other kind; the success
            // note is shown for a true result alone.
            if (self && self->mounted() && self->_loadSavedDraft())
                self->m_prompts->snack(QStringLiteral("پیش‌نویس بارگذاری شد."));
        },
        [self] {
            if (!self)
                return;
            self->_discardRecoverableDraft();
            self->m_prompts->message(QStringLiteral("پیش‌نویس حذف شد."));
        });
}

// Drops the draft that _savedDraftId() finds now: its text, its working payment and cheque rows,
// and its place in the index.
void ActivityAddOrEditBuySellState::_discardRecoverableDraft()
{
    const std::optional<qint64> id = _savedDraftId();
    if (!id)
        return;
    MyPreferences::setString(_draftPreferenceKeyForId(*id), QString());
    if (removeDrafts)
        removeDrafts(*id, true);
    _consumeRecoverableDraft(*id);
}

// Tells the loader whether the working tables still hold this invoice's rows. Rows marked removed
// count too, so payments the user took out are not brought back from the JSON.
bool ActivityAddOrEditBuySellState::_hasTemporaryDraftRows() const
{
    for (const QString &table : {Pay_Recive_Draft::TABLE, Cheque_Draft::TABLE}) {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM %1 WHERE buy_sell_id = ? LIMIT 1").arg(table));
        st.bind(1, widget.buy_sell_id);
        if (st.step())
            return true;
    }
    return false;
}

// Uses the form's current invoice, buyer and seller, so _loadSavedDraft() calls it after it has
// set those three.
void ActivityAddOrEditBuySellState::_restoreSavedPaymentDrafts(const JsonValue &payments)
{
    restoreRows(Pay_Recive_Draft::TABLE, paymentKeys(), payments, widget.buy_sell_id, widget.buyer_id,
                widget.seller_id);
}

void ActivityAddOrEditBuySellState::_restoreSavedChequeDrafts(const JsonValue &cheques)
{
    restoreRows(Cheque_Draft::TABLE, chequeKeys(), cheques, widget.buy_sell_id, widget.buyer_id, widget.seller_id);
}

// Takes up the draft found by _savedDraftId(): switches the editor to that invoice id, fills the
// fields and lines, restores missing payment rows, then claims the draft. Refuses text that is no
// object, a draft of the other kind and an id below 1 before it touches the form.
bool ActivityAddOrEditBuySellState::_loadSavedDraft()
{
    try {
        const std::optional<QString> key = _savedDraftPreferenceKey();
        if (!key)
            return false;
        JsonValue draft;
        if (!parseJson(MyPreferences::getString(*key), draft) || draft.kind() != JsonValue::Object)
            return false;
        const JsonValue *kind = draft.member(QStringLiteral("isBuy"));
        // The flag has to be a JSON bool: a text or number there is refused, as is a purchase
        // draft in a sale editor.
        if (!kind || kind->kind() != JsonValue::Bool || kind->toBool() != isBuy)
            return false;
        const qint64 id = intOf(draft, QStringLiteral("buySellId"));
        if (id < 1)
            return false;

        if (id != widget.buy_sell_id) {
            // The draft's invoice replaces the one this editor opened: its empty payment row,
            // its own draft entry and its claim go.
            if (removeDrafts)
                removeDrafts(widget.buy_sell_id, false);
            if (!MyPreferences::getString(_draftPreferenceKey()).isEmpty())
                MyPreferences::setString(_draftPreferenceKey(), QString());
            _consumeRecoverableDraft(widget.buy_sell_id);
            releaseClaim();
            // The steps above address the old invoice, and the key functions read this member, so
            // it changes after them.
            widget.buy_sell_id = id;
            // The remembered quick payment row belonged to the old id. Forgetting the copied
            // picture makes the next draft copy it under the new invoice's name.
            quickPayDraftId = 0;
            preservedImageSource.clear();
            preservedImageName.clear();
            if (invoiceIdChanged)
                invoiceIdChanged();
        }

        widget.buyer_id = intOf(draft, QStringLiteral("buyerId"));
        widget.seller_id = intOf(draft, QStringLiteral("sellerId"));
        haveTax = intOf(draft, QStringLiteral("haveTax"));
        offType = int(intOf(draft, QStringLiteral("offType")));
        const JsonValue *fields = draft.member(QStringLiteral("fields"));
        auto field = [fields](const char *name) {
            return fields ? textOf(fields->member(QLatin1String(name))) : QString();
        };
        edtOff->setText(field("off"));
        edtDate->setText(field("date"));
        edtInfo->setText(field("info"));
        edtInvoiceInfo->setText(field("invoiceInfo"));
        edtTrakingCode->setText(field("trackingCode"));
        QString number = field("invoiceNumber").trimmed();
        // 0 stands for no number; emptied, the field receives a suggested one just below.
        if (number == QLatin1String("0"))
            number.clear();
        invoice_number->setText(number);
        _setSuggestedInvoiceNumberIfEmpty();

        const JsonValue *products = draft.member(QStringLiteral("products"));
        if (!products || products->kind() != JsonValue::Array)
            return false;
        QList<std::shared_ptr<ListStruct>> lines;
        for (const JsonValue &item : products->items()) {
            const JsonValue object = item.kind() == JsonValue::Object ? item : JsonValue::object({});
            // An item that is no object is read as an empty one. A line fromJson() cannot read is
            // left out and the others still load.
            std::optional<ListStruct> read = ListStruct::fromJson(object);
            if (!read)
                continue;
            auto line = std::make_shared<ListStruct>(*read);
            // 0 marks a line without a stored in_out row, as fits an invoice not saved yet.
            line->inout_id = 0;
            line->is_remove = false;
            line->is_edited = false;
            line->productionFormula = textOf(object.member(QStringLiteral("productionFormula")));
            ListMaker::loadControllers(*line);
            lines.append(line);
        }
        if (listMaker) {
            listMaker->lines = lines;
            listMaker->haveTax = haveTax == 1;
            listMaker->buyer_id = widget.buyer_id;
            listMaker->seller_id = widget.seller_id;
        }
        buyerLabel = widget.buyer_id == 0 ? QString() : Person::getNameByDebit(widget.buyer_id);
        sellerLabel = widget.seller_id == 0 ? QString() : Person::getNameByDebit(widget.seller_id);

        // The rows usually outlive the page in the working tables. Then they are used as they are;
        // inserting the JSON copies beside them would count each payment twice. With no rows left,
        // the copies are inserted.
        if (!_hasTemporaryDraftRows()) {
            if (removeDrafts)
                removeDrafts(id, false);
            _restoreSavedPaymentDrafts(
                draft.member(QStringLiteral("payments")) ? *draft.member(QStringLiteral("payments")) : JsonValue());
            _restoreSavedChequeDrafts(draft.member(QStringLiteral("cheques")) ? *draft.member(QStringLiteral("cheques"))
                                                                              : JsonValue());
        }
        if (listMaker && listMaker->refresh)
            listMaker->refresh();
        // After the lines and working rows are in place, since it sums the lines and reads both
        // tables again.
        calculateSum();

        // The draft is claimed so that no other editor offers it, and listed again at the front:
        // this editor goes on writing it, and after an abrupt end it can be offered once more.
        _consumeRecoverableDraft(id);
        _claimedRecoverableDraftIds.insert(id);
        claimedDraftId = id;
        recoveredDraft = true;
        _markCurrentDraftAsRecoverable();
        return true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Unable to take up the invoice form draft: ")
                                  + QString::fromUtf8(e.what());
        return false;
    }
}

void ActivityAddOrEditBuySellState::saveDraft()
{
    QPointer<ActivityAddOrEditBuySellState> self(this);
    m_prompts->ask(QStringLiteral("ذخیره پیش‌نویس"),
                   QStringLiteral("آیا برای ذخیره پیش‌نویس مطمئن هستید؟"),
                   QStringLiteral("ذخیره و خروج"), QStringLiteral("انصراف"), [self] {
                       if (!self)
                           return;
                       // The page closes when the draft was written; after a failure the form
                       // stays open with what was typed.
                       self->_saveFormAsDraft(true, [self](bool written) {
                           if (self && written)
                               self->_closePageKeepingSavedDraft();
                       });
                   });
}

void ActivityAddOrEditBuySellState::_closePageKeepingSavedDraft()
{
    // Stops the autosave and leaves the entry and its index place alone. The claim ends with the
    // editor's dispose(), after which another editor may offer the draft.
    autoSaveTimer.reset();
    if (widget.onSaleSessionClosed)
        widget.onSaleSessionClosed();
    else
        _popPage();
}

// Used once the form's content is saved or given up: cancels a draft still waiting for its
// picture, empties the entry and takes the id off the index.
void ActivityAddOrEditBuySellState::_clearSavedDraft()
{
    ++m_draftEpoch;
    // Only a written entry is emptied: a save of a form that never wrote one adds no entry.
    if (!MyPreferences::getString(_draftPreferenceKey()).isEmpty())
        MyPreferences::setString(_draftPreferenceKey(), QString());
    _consumeRecoverableDraft(widget.buy_sell_id);
    recoveredDraft = false;
}

void ActivityAddOrEditBuySellState::_stopAutoSaveAndClearDraft()
{
    // The timer goes first, so no later tick writes the draft again.
    autoSaveTimer.reset();
    _clearSavedDraft();
}
