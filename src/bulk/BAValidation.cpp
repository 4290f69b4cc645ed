/*
 * Checks the rows of the bulk product entry and collects errors and warnings per cell. The values
 * of the listed rows are read first and registered with BAStoredValues, which then scans the
 * product and variant tables once and keeps just the values asked about. After that each row is
 * compared with the rows before it, with those stored values and with the rules on variants,
 * prices, stock, units and field contents. The order matters: want() has to be called for a value
 * before load(), or a stored match for it is not seen. Nothing is written to the state or the
 * database.
 */
#include "bulk/BAValidation.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"

#include "core/InputFormatters.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridCellStore.h"
#include "db/DB.h"

#include <QDebug>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

// A cell keeps its latest text but its first place in errorOrder, while errorList gathers each
// listed text. Passing listed as false marks the other cell of a pair without repeating the shared
// message in the list.
void BAFindings::addErr(const QString &cellKey, const QString &text, bool listed)
{
    if (!errors.contains(cellKey))
        errorOrder.append(cellKey);
    errors.insert(cellKey, text);
    if (listed)
        errorList.append(text);
}

// Same rule as for errors: the latest text wins and the cell keeps its first place. Warnings have
// no separate list of texts.
void BAFindings::addWarn(const QString &cellKey, const QString &text)
{
    if (!warnings.contains(cellKey))
        warnOrder.append(cellKey);
    warnings.insert(cellKey, text);
}

// exceptId lets a row that is already stored keep its own value: with holder 7, asking with 7
// gives false, asking with 9 or with 0 gives true.
bool BAStoredValues::held(const QHash<QString, qint64> &set, const QString &value, qint64 exceptId)
{
    const auto it = set.constFind(value);
    if (it == set.cend())
        return false;
    return exceptId == 0 || it.value() != exceptId;
}

namespace {

// The filter has 262,144 bits, kept as 4,096 words of 64 bits, or 32 KiB. It has to stay a power
// of two, because the hash is cut to size with a mask.
constexpr quint64 baStoredQuickBits = quint64(1) << 18;

// A cheap hash of a value's length and its first and last eight bytes.
quint64 baStoredQuickHash(QByteArrayView value)
{
    // Both callers turn empty values away first, so there is at least one byte to copy here.
    const qsizetype n = value.size();
    quint64 head = 0, tail = 0;
    std::memcpy(&head, value.data(), size_t(qMin<qsizetype>(n, 8)));
    // The tail never overlaps the head: for 12 bytes the head is bytes 0 to 7 and the tail 8 to
    // 11, for 20 bytes the tail is 12 to 19. Middle bytes are not looked at, so different long
    // values can share a hash, which is why a hit is confirmed in m_wanted.
    if (n > 8)
        std::memcpy(&tail, value.data() + n - qMin<qsizetype>(n - 8, 8), size_t(qMin<qsizetype>(n - 8, 8)));
    quint64 h = (head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ quint64(n)) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
    return h & (baStoredQuickBits - 1);
}

} // namespace

// Registers a value in two places: a bit in the quick filter and the exact UTF-8 bytes in
// m_wanted. Empty values are ignored, so blank cells never count as duplicates of each other.
void BAStoredValues::want(const QString &value)
{
    if (value.isEmpty())
        return;
    QByteArray utf8 = value.toUtf8();
    if (m_quick.empty())
        m_quick.assign(size_t(baStoredQuickBits / 64), 0);
    const quint64 h = baStoredQuickHash(utf8);
    // The upper part of the hash picks the word and the low six bits the bit inside it: 130 is bit
    // 2 of word 2.
    m_quick[size_t(h >> 6)] |= quint64(1) << (h & 63);
    m_wanted.insert(std::move(utf8));
}

// False is certain, true only means "perhaps": values sharing a hash share a bit. That suffices to
// discard most stored rows without building a key.
bool BAStoredValues::mayWant(QByteArrayView value) const
{
    if (value.isEmpty() || m_quick.empty())
        return false;
    const quint64 h = baStoredQuickHash(value);
    return (m_quick[size_t(h >> 6)] >> (h & 63)) & 1;
}

void BAStoredValues::note(QHash<QString, qint64> &set, QByteArrayView value, qint64 id) const
{
    // The cheap test goes first so that the exact look-up runs for few values. fromRawData wraps
    // the bytes without copying them, which is enough for a key that is used only during this
    // call.
    if (!mayWant(value) || !m_wanted.contains(QByteArray::fromRawData(value.data(), value.size())))
        return;
    const QString text = QString::fromUtf8(value);
    // If products 7 and 9 both hold a code, the entry goes from 7 to -1. A later question that
    // leaves out 7 then still finds the code held, as it should, because 9 has it.
    auto it = set.find(text);
    if (it == set.end())
        set.insert(text, id);
    else if (it.value() != id)
        it.value() = -1; // several holders: no one id leaves them all out
}

namespace {

// A stored value's text as the look-ups compare it: a text as it is, a number in its text form.
QByteArrayView baStoredText(const SqlStatement &st, int column)
{
    const SqlStatement::Cell c = st.cell(column);
    // Codes may be stored as numbers, while the values asked about are text, so a stored 1001 has
    // to be compared as "1001". NULL gives an empty view, which mayWant turns down.
    if (c.type == SQLITE_TEXT)
        return c.text;
    if (c.type == SQLITE_NULL)
        return {};
    return st.utf8(column);
}

} // namespace

// Fills the five maps afresh. Each table has its own try block, so a failed read of one leaves the
// results of the other in place.
void BAStoredValues::load()
{
    m_names.clear();
    m_productCodes.clear();
    m_skuCodes.clear();
    m_productBarcodes.clear();
    m_skuBarcodes.clear();
    // With nothing asked for, no query runs and the maps stay empty.
    if (m_wanted.isEmpty())
        return;
    try {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id, name, product_code, bar_code FROM product WHERE remove = 0"));
        while (st.step()) {
            const QByteArrayView name = baStoredText(st, 1), code = baStoredText(st, 2), bar = baStoredText(st, 3);
            // Most rows end here, before their id is read or any string is made.
            if (!mayWant(name) && !mayWant(code) && !mayWant(bar))
                continue;
            const qint64 id = st.int64(0);
            note(m_names, name, id);
            note(m_productCodes, code, id);
            note(m_productBarcodes, bar, id);
        }
    } catch (const std::exception &e) {
        // Rows read before the failure are dropped too, so the checks see either a whole table or
        // none of it. With empty maps they report no stored duplicates from this table.
        m_names.clear();
        m_productCodes.clear();
        m_productBarcodes.clear();
        qDebug().noquote() << QStringLiteral("bulk_add validate name : ") + QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("bulk_add validate code : ") + QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("bulk_add validate barcode : ") + QString::fromUtf8(e.what());
    }
    try {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT sku_id, sku_code, bar_code FROM sku WHERE remove = 0"));
        while (st.step()) {
            const QByteArrayView code = baStoredText(st, 1), bar = baStoredText(st, 2);
            if (!mayWant(code) && !mayWant(bar))
                continue;
            const qint64 id = st.int64(0);
            note(m_skuCodes, code, id);
            note(m_skuBarcodes, bar, id);
        }
    } catch (const std::exception &e) {
        m_skuCodes.clear();
        m_skuBarcodes.clear();
        qDebug().noquote() << QStringLiteral("bulk_add validate sku code : ") + QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("bulk_add validate barcode : ") + QString::fromUtf8(e.what());
    }
}

namespace {

// The first row holding a code or barcode: its number, and the row and column of its cell (the
// cell's key is made only when a later row repeats the value).
struct BAValidationHolder
{
    int n = 0;
    const BARow *row = nullptr;
    const QString *column = nullptr;
};

QString baValidationNum(int n) { return QString::number(n); }

// The two opening stock columns, whose leading minus is taken off before the field check.
bool baValidationStock(const QString &key)
{
    return key == QLatin1String("__inventory") || key == QLatin1String("__inventory_sub");
}

} // namespace

// Rows are reported by their place in the whole grid, not in the list passed in: checking only the
// seventh grid row gives messages about row 7. Comparisons between rows cover the listed ones
// only.
BAFindings BAValidation::validate(const QList<BARow *> &rows, bool withStored) const
{
    BAFindings out;
    const _ActivityBulkAddState &s = m_s;
    // Row numbers, product rows by id and the listed variants of each product, in one pass.
    QHash<const BARow *, int> number;
    number.reserve(s.rowCount());
    QHash<qint64, const BARow *> productById;
    productById.reserve(s.rowCount());
    // A set, because membership is asked for each variant row in the grid.
    QSet<const BARow *> listed(rows.cbegin(), rows.cend());
    QHash<qint64, QList<const BARow *>> variantsOf;
    for (int i = 0; i < s.rowCount(); ++i) {
        const BARow *r = s.row(i);
        number.insert(r, i + 1);
        // Products are taken from the whole grid, so a listed variant finds its product even when
        // that row is not being checked. If an id occurs twice, the first row counts.
        if (!r->isSku && !productById.contains(r->id))
            productById.insert(r->id, r);
        // Variants outside the list are left out, so an advanced product is judged by its listed
        // variants alone.
        if (r->isSku && listed.contains(r))
            variantsOf[r->parentId].append(r);
    }
    const auto cell = [](const BARow &r, const QString &key) -> QString { return r.key() + QLatin1Char('|') + key; };
    QList<BAColumn> columns{BAColumns::name()};
    columns.append(BAColumns::all());
    // Cells read straight from the store by the row's and the column's places, found once.
    const GridCellStore *store = s.store();
    struct ColumnRef
    {
        const BAColumn *column = nullptr;
        int index = -1;
        int slot = -1; // the column's place in `columns`
    };
    QHash<QString, ColumnRef> byKey;
    // The entries point into `columns`, so that list must not change from here on.
    for (int i = 0; i < columns.size(); ++i)
        byKey.insert(columns[i].key, {&columns[i], store->findColumn(columns[i].key), i});
    QHash<const BARow *, int> storeRow;
    storeRow.reserve(rows.size());
    for (const BARow *r : rows)
        storeRow.insert(r, store->findRow(r->key()));
    // A row or column the store doesn't have, marked by a negative place, reads as empty. Text
    // columns give what was typed, others what was picked, both trimmed, so a cell of spaces
    // counts as empty.
    const auto cellText = [store](int sr, const BAColumn &c, int col) {
        if (sr < 0 || col < 0)
            return QString();
        return (c.isTextValue() ? store->typed(sr, col) : store->picked(sr, col).value_or(QString())).trimmed();
    };
    const ColumnRef none;
    const auto ref = [&byKey, &none](const QString &key) { return byKey.value(key, none); };
    const QString nameKey = QStringLiteral("name");
    const QString productCodeKey = QStringLiteral("product_code"), skuCodeKey = QStringLiteral("sku_code"),
                  barKey = QStringLiteral("bar_code"), attributesKey = QStringLiteral("attributes"),
                  buyKey = QStringLiteral("buy_price"), sellKey = QStringLiteral("sell_price"),
                  expireKey = QStringLiteral("__expire"), inventoryKey = QStringLiteral("__inventory"),
                  inventorySubKey = QStringLiteral("__inventory_sub"), zaribKey = QStringLiteral("zarib"),
                  qtyKey = QStringLiteral("qty"), unitSubKey = QStringLiteral("unit_sub");
    const ColumnRef productCodeRef = ref(productCodeKey), skuCodeRef = ref(skuCodeKey), barRef = ref(barKey),
                    attributesRef = ref(attributesKey), buyRef = ref(buyKey), sellRef = ref(sellKey),
                    expireRef = ref(expireKey), inventoryRef = ref(inventoryKey),
                    inventorySubRef = ref(inventorySubKey), zaribRef = ref(zaribKey), qtyRef = ref(qtyKey),
                    unitSubRef = ref(unitSubKey);
    // The text of a cell of a listed row, or of a row outside the list (a variant's product),
    // read through the state.
    const auto text = [&storeRow, &cellText, &s](const BARow &r, const ColumnRef &c) {
        if (!c.column)
            return QString();
        const auto it = storeRow.constFind(&r);
        return it != storeRow.cend() ? cellText(*it, *c.column, c.index) : s._raw(r, *c.column).trimmed();
    };
    // A row's number cells, each normalised once (digits and separators) for both the rules
    // and the check of the field.
    std::vector<QString> en(size_t(columns.size()));
    // State of each column's cached text for the current row: 0 not read yet, 1 read and empty, 2
    // read with text.
    std::vector<char> enRead(size_t(columns.size()), 0);
    // The cache is keyed by column alone, so it may only be used for the row the main loop is on;
    // asking for another row would return the current row's text. Other rows are read through
    // text().
    const auto enText = [&](const BARow &r, const ColumnRef &c) -> const QString & {
        static const QString empty;
        if (!c.column)
            return empty;
        const size_t at = size_t(c.slot);
        if (!enRead[at]) {
            const QString t = text(r, c);
            en[at] = t.isEmpty() ? QString() : BulkNumPadTools::toEn(t);
            enRead[at] = t.isEmpty() ? 1 : 2;
        }
        return en[at];
    };
    const auto num = [&enText](const BARow &r, const ColumnRef &c) {
        const QString &t = enText(r, c);
        // An empty cell counts as zero, so the rules below can add and compare without testing for
        // blanks.
        return t.isEmpty() ? Decimal() : Test::tDecimal(t);
    };
    // The cells a product form's field would judge: numbers, and texts with a length.
    QList<ColumnRef> judged;
    for (const BAColumn &c : columns)
        if (c.isNumeric() || (c.isTextValue() && c.maxLen > 0))
            judged.append(byKey.value(c.key));
    QHash<QString, BAValidationHolder> codes; // product and variant codes together
    codes.reserve(rows.size());
    QHash<QString, BAValidationHolder> barcodes;
    barcodes.reserve(rows.size());

    // The name as the state reads it, from the store.
    const int nameIndex = store->findColumn(s._nameColumn.key);
    const auto nameOf = [&](const BARow &r) {
        const auto it = storeRow.constFind(&r);
        return it != storeRow.cend() ? cellText(*it, s._nameColumn, nameIndex) : s._raw(r, s._nameColumn).trimmed();
    };

    // The texts compared with other rows and the stored ones, read once per row.
    struct RowTexts
    {
        QString name, code, bar, skuCode;
    };
    std::vector<RowTexts> texts(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BARow &r = *rows.at(i);
        RowTexts &t = texts[size_t(i)];
        t.name = nameOf(r);
        t.code = text(r, productCodeRef);
        t.bar = text(r, barRef);
        // Products keep an empty skuCode, which want() ignores.
        if (r.isSku)
            t.skuCode = text(r, skuCodeRef);
    }

    // The stored values the page asks about, read once.
    BAStoredValues stored;
    if (withStored) {
        stored.reserve(rows.size() * 3);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const RowTexts &t = texts[size_t(i)];
            // Only product names are compared with stored ones, so a variant's name is not asked
            // for.
            if (!rows.at(i)->isSku)
                stored.want(t.name);
            stored.want(t.code);
            stored.want(t.bar);
            stored.want(t.skuCode);
        }
    }
    // Runs without withStored as well: nothing has been asked for then, so it only leaves the maps
    // empty and the stored checks below find nothing.
    stored.load();

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BARow *rp = rows.at(i);
        const BARow &row = *rp;
        const RowTexts &rowTexts = texts[size_t(i)];
        const int n = number.value(rp);
        const int sr = storeRow.value(rp, -1);
        // Has to happen before the first number is read, or this row would be judged by the
        // previous row's numbers.
        std::fill(enRead.begin(), enRead.end(), 0);
        // A function, so the prefix is built only when there is something to report.
        const auto pre = [n] { return rowPrefix(n); };
        const QString &name = rowTexts.name;

        // Name; a variant needs its product row.
        if (row.isSku) {
            const BARow *parent = productById.value(row.parentId);
            // A variant may leave its name blank as long as its product row has one, so the
            // product has to exist and be filled in before names are looked at.
            if (!parent || !s._isRowFilled(*parent))
                out.addErr(cell(row, nameKey), pre() + QStringLiteral("کالای اصلی این تنوع خالی است."));
            else if (name.isEmpty() && s._raw(*parent, s._nameColumn).trimmed().isEmpty())
                out.addErr(cell(row, nameKey),
                           pre() + QStringLiteral("نام کالا نمی‌تواند خالی باشد."));
        } else if (name.isEmpty()) {
            out.addErr(cell(row, nameKey),
                       pre() + QStringLiteral("نام کالا نمی‌تواند خالی باشد."));
        } else if (stored.nameExists(name)) {
            out.addWarn(cell(row, nameKey),
                        pre() + QStringLiteral("کالایی با نام «") + name + QStringLiteral("» از قبل وجود دارد."));
        }

        // Codes: one map for product and variant codes, so one save never stores a code twice.
        const auto checkCode = [&](const QString &code, const QString &key, bool variant) {
            if (code.isEmpty())
                return;
            const auto it = codes.constFind(code);
            if (it == codes.cend()) {
                // The holder stores the address of the key, not a copy. That works because both
                // calls pass key strings that outlive the loop; a temporary key would leave a
                // dangling pointer.
                codes.insert(code, {n, rp, &key});
                const bool taken = variant ? (stored.skuCodeExists(code, row.id) || stored.productCodeExists(code, 0)
                                              || stored.skuCodeExists(code, 0))
                                           : (stored.productCodeExists(code, row.id) || stored.skuCodeExists(code, 0));
                if (taken)
                    out.addErr(cell(row, key), pre() + (variant ? QStringLiteral("کد تنوع «") : QStringLiteral("کد «"))
                                                   + code
                                                   + QStringLiteral("» پیش‌تر استفاده شده است."));
                return;
            }
            // The map keeps the first holder: with one code in rows 2, 5 and 9, the messages name
            // 2 and 5, then 2 and 9. Row 2's cell ends up showing the second text, while both stay
            // in the list.
            const QString dup = (variant ? QStringLiteral("کد تنوع در ردیف‌های ")
                                         : QStringLiteral("کد کالا در ردیف‌های "))
                                + baValidationNum(it->n) + QStringLiteral(" و ") + baValidationNum(n)
                                + QStringLiteral(" تکراری است.");
            out.addErr(cell(row, key), dup);
            out.addErr(cell(*it->row, *it->column), dup, false);
        };
        checkCode(rowTexts.code, productCodeKey, false);
        if (row.isSku)
            checkCode(rowTexts.skuCode, skuCodeKey, true);

        // Barcode, product and variant rows together.
        if (const QString &bar = rowTexts.bar; !bar.isEmpty()) {
            // Same scheme as for codes: the first holder is compared with the stored barcodes,
            // later ones with that first holder.
            const auto it = barcodes.constFind(bar);
            if (it == barcodes.cend()) {
                barcodes.insert(bar, {n, rp, &barKey});
                if (stored.productBarcodeExists(bar, row.id) || stored.skuBarcodeExists(bar, row.id))
                    out.addErr(cell(row, barKey),
                               pre() + QStringLiteral("بارکد «") + bar
                                   + QStringLiteral("» پیش‌تر استفاده شده است."));
            } else {
                const QString dup = QStringLiteral("بارکد در ردیف‌های ") + baValidationNum(it->n)
                                    + QStringLiteral(" و ") + baValidationNum(n) + QStringLiteral(" تکراری است.");
                out.addErr(cell(row, barKey), dup);
                out.addErr(cell(*it->row, *it->column), dup, false);
            }
        }

        // An advanced product and its variants.
        if (!row.isSku && row.advanced) {
            // Findings about variants are made while their product row is handled and go to the
            // variants' own cells, with the variants' own row numbers.
            const QList<const BARow *> variants = variantsOf.value(row.id);
            if (variants.isEmpty()) {
                out.addErr(
                    cell(row, nameKey),
                    pre()
                        + QStringLiteral(
                            "کالای پیشرفته باید دست‌کم یک تنوع داشته باشد."));
            } else {
                QHash<QString, const BARow *> seen;
                for (const BARow *v : variants) {
                    const int m = number.value(v);
                    const QString t = text(*v, attributesRef);
                    // Blank text and an empty array both mean that nothing is chosen. Such
                    // variants are not compared with each other, and are warned about only when
                    // the product has attributes of its own to choose from.
                    if (!t.isEmpty() && t != QLatin1String("[]")) {
                        if (const BARow *f = seen.value(t)) {
                            const QString dup = QStringLiteral("ویژگی‌های ردیف‌های ")
                                                + baValidationNum(number.value(f)) + QStringLiteral(" و ")
                                                + baValidationNum(m) + QStringLiteral(" یکسان هستند.");
                            out.addErr(cell(*v, attributesKey), dup);
                            out.addErr(cell(*f, attributesKey), dup, false);
                        } else {
                            seen.insert(t, v);
                        }
                    } else if (!row.variables.trimmed().isEmpty()) {
                        out.addWarn(cell(*v, attributesKey),
                                    rowPrefix(m) + QStringLiteral("برای این تنوع، ویژگی انتخاب نشده است."));
                    }
                }
            }
        }

        // Prices.
        const Decimal buy = num(row, buyRef);
        const Decimal sell = num(row, sellRef);
        // Both prices have to be above zero, so a blank price raises no warning: buying at 100 and
        // selling at 90 warns, a blank selling price doesn't.
        if (buy.sign() > 0 && sell.sign() > 0 && sell < buy)
            out.addWarn(cell(row, sellKey), pre() + QStringLiteral("قیمت فروش از قیمت خرید کمتر است."));

        // Expiry without opening stock.
        if (!text(row, expireRef).isEmpty() && (num(row, inventoryRef) + num(row, inventorySubRef)).isZero())
            out.addWarn(
                cell(row, expireKey),
                pre()
                    + QStringLiteral("تاریخ انقضا بدون موجودی اولیه ثبت نمی‌شود."));

        // Sub unit: a factor or a carton quantity, not both.
        if (!row.isSku) {
            const bool zarib = num(row, zaribRef).sign() > 0;
            const bool qty = num(row, qtyRef).sign() > 0;
            // An advanced product with both values filled in gets neither finding, since the
            // second test needs both to be missing.
            if (zarib && qty && !row.advanced)
                out.addErr(cell(row, qtyKey),
                           pre() + QStringLiteral("فقط یکی از «ضریب واحد فرعی» و «تعداد در کارتن» را وارد کنید."));
            else if (!text(row, unitSubRef).isEmpty() && !zarib && !qty)
                out.addWarn(cell(row, zaribKey), pre() + QStringLiteral("برای واحد فرعی باید ضریب وارد شود."));
        }

        // What a product form's field would refuse, on the cells this row writes.
        for (const ColumnRef &ref : judged) {
            const BAColumn &c = *ref.column;
            if (!_ActivityBulkAddState::appliesTo(row, c))
                continue;
            // Skips cells whose value isn't this row's own: on a variant the columns it inherits,
            // on an advanced product the columns that don't belong to such a product.
            if (row.isSku ? c.inheritedBySku() : (row.advanced && !c.onAdvancedProduct()))
                continue;
            if (c.isNumeric()) {
                // A copy, because taking off the minus below must not change the cached text. This
                // call also sets the enRead mark tested next, so it has to come first.
                QString en = enText(row, ref);
                if (enRead[size_t(ref.slot)] != 2)
                    continue; // an empty cell
                // Opening stock may be negative; the movement takes it as it is.
                if (baValidationStock(c.key) && en.startsWith(QLatin1Char('-')))
                    en = en.mid(1);
                // For opening stock of "-12" the field rule sees "12", so its other limits still
                // apply; in other columns the minus is passed on as typed.
                const AmountField::Refusal r = AmountField::judge(en);
                if (r != AmountField::Refusal::None)
                    out.addErr(cell(row, c.key),
                               pre() + AmountField::message(r, QStringLiteral("«") + c.title + QStringLiteral("»")));
            } else if (c.isTextValue() && c.maxLen > 0) {
                const QString value = cellText(sr, c, ref.index);
                // A value of exactly maxLen passes. The length is counted in UTF-16 units after
                // trimming, so a character outside the basic plane counts as two.
                if (value.size() > c.maxLen)
                    out.addErr(cell(row, c.key),
                               pre()
                                   + AmountField::message(AmountField::Refusal::TooLong,
                                                          QStringLiteral("«") + c.title + QStringLiteral("»"),
                                                          c.maxLen));
            }
        }
    }
    return out;
}
