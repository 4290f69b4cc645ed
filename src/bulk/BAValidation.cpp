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

void BAFindings::addErr(const QString &cellKey, const QString &text, bool listed)
{
    if (!errors.contains(cellKey))
        errorOrder.append(cellKey);
    errors.insert(cellKey, text);
    if (listed)
        errorList.append(text);
}

void BAFindings::addWarn(const QString &cellKey, const QString &text)
{
    if (!warnings.contains(cellKey))
        warnOrder.append(cellKey);
    warnings.insert(cellKey, text);
}

bool BAStoredValues::held(const QHash<QString, qint64> &set, const QString &value, qint64 exceptId)
{
    const auto it = set.constFind(value);
    if (it == set.cend())
        return false;
    return exceptId == 0 || it.value() != exceptId;
}

void BAStoredValues::note(QHash<QString, qint64> &set, QByteArrayView value, qint64 id) const
{
    if (value.isEmpty() || !m_wanted.contains(QByteArray::fromRawData(value.data(), value.size())))
        return;
    const QString text = QString::fromUtf8(value);
    auto it = set.find(text);
    if (it == set.end())
        set.insert(text, id);
    else if (it.value() != id)
        it.value() = -1; // several holders: no one id leaves them all out
}

void BAStoredValues::load()
{
    m_names.clear();
    m_productCodes.clear();
    m_skuCodes.clear();
    m_productBarcodes.clear();
    m_skuBarcodes.clear();
    if (m_wanted.isEmpty())
        return;
    try {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT product_id, name, product_code, bar_code FROM product WHERE remove = 0"));
        while (st.step()) {
            const qint64 id = st.int64(0);
            note(m_names, st.utf8(1), id);
            note(m_productCodes, st.utf8(2), id);
            note(m_productBarcodes, st.utf8(3), id);
        }
    } catch (const std::exception &e) {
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
            const qint64 id = st.int64(0);
            note(m_skuCodes, st.utf8(1), id);
            note(m_skuBarcodes, st.utf8(2), id);
        }
    } catch (const std::exception &e) {
        m_skuCodes.clear();
        m_skuBarcodes.clear();
        qDebug().noquote() << QStringLiteral("bulk_add validate sku code : ") + QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("bulk_add validate barcode : ") + QString::fromUtf8(e.what());
    }
}

namespace {

struct BAValidationHolder
{
    int n = 0;
    QString cell;
};

QString baValidationNum(int n) { return QString::number(n); }

bool baValidationStock(const QString &key)
{
    return key == QLatin1String("__inventory") || key == QLatin1String("__inventory_sub");
}

} // namespace

BAFindings BAValidation::validate(const QList<BARow *> &rows, bool withStored) const
{
    BAFindings out;
    const _ActivityBulkAddState &s = m_s;
    // Row numbers, product rows by id and the listed variants of each product, in one pass.
    QHash<const BARow *, int> number;
    QHash<qint64, const BARow *> productById;
    QSet<const BARow *> listed(rows.cbegin(), rows.cend());
    QHash<qint64, QList<const BARow *>> variantsOf;
    for (int i = 0; i < s.rowCount(); ++i) {
        const BARow *r = s.row(i);
        number.insert(r, i + 1);
        if (!r->isSku && !productById.contains(r->id))
            productById.insert(r->id, r);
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
    };
    QHash<QString, ColumnRef> byKey;
    for (const BAColumn &c : columns)
        byKey.insert(c.key, {&c, store->findColumn(c.key)});
    QHash<const BARow *, int> storeRow;
    for (const BARow *r : rows)
        storeRow.insert(r, store->findRow(r->key()));
    const auto cellText = [store, &storeRow](const BARow &r, const BAColumn &c, int col) {
        const int sr = storeRow.value(&r, -1);
        if (sr < 0 || col < 0)
            return QString();
        return (c.isTextValue() ? store->typed(sr, col) : store->picked(sr, col).value_or(QString())).trimmed();
    };
    const auto text = [&byKey, &cellText, &storeRow, &s](const BARow &r, const QString &key) {
        const auto it = byKey.constFind(key);
        if (it == byKey.cend())
            return QString();
        // A row outside the list (a variant's product) is read through the state.
        return storeRow.contains(&r) ? cellText(r, *it->column, it->index) : s._raw(r, *it->column).trimmed();
    };
    const auto num = [&text](const BARow &r, const QString &key) {
        const QString t = text(r, key);
        return t.isEmpty() ? Decimal() : Test::tDecimal(BulkNumPadTools::toEn(t));
    };
    // The cells a product form's field would judge: numbers, and texts with a length.
    QList<ColumnRef> judged;
    for (const BAColumn &c : columns)
        if (c.isNumeric() || (c.isTextValue() && c.maxLen > 0))
            judged.append(byKey.value(c.key));
    const QString nameKey = QStringLiteral("name");
    QHash<QString, BAValidationHolder> codes; // product and variant codes together
    QHash<QString, BAValidationHolder> barcodes;

    // The stored values the page asks about, read once.
    BAStoredValues stored;
    for (const BARow *r : withStored ? rows : QList<BARow *>()) {
        if (!r->isSku)
            stored.want(s._raw(*r, s._nameColumn).trimmed());
        stored.want(text(*r, QStringLiteral("product_code")));
        stored.want(text(*r, QStringLiteral("bar_code")));
        if (r->isSku)
            stored.want(text(*r, QStringLiteral("sku_code")));
    }
    stored.load();

    for (const BARow *rp : rows) {
        const BARow &row = *rp;
        const int n = number.value(rp);
        const QString pre = rowPrefix(n);
        const QString name = s._raw(row, s._nameColumn).trimmed();

        // Name; a variant needs its product row.
        if (row.isSku) {
            const BARow *parent = productById.value(row.parentId);
            if (!parent || !s._isRowFilled(*parent))
                out.addErr(cell(row, nameKey), pre + QStringLiteral("کالای اصلی این تنوع خالی است."));
            else if (name.isEmpty() && s._raw(*parent, s._nameColumn).trimmed().isEmpty())
                out.addErr(cell(row, nameKey),
                           pre + QStringLiteral("نام کالا نمی‌تواند خالی باشد."));
        } else if (name.isEmpty()) {
            out.addErr(cell(row, nameKey),
                       pre + QStringLiteral("نام کالا نمی‌تواند خالی باشد."));
        } else if (stored.nameExists(name)) {
            out.addWarn(cell(row, nameKey),
                        pre + QStringLiteral("کالایی با نام «") + name + QStringLiteral("» از قبل وجود دارد."));
        }

        // Codes: one map for product and variant codes, so one save never stores a code twice.
        const auto checkCode = [&](const QString &key, bool variant) {
            const QString code = text(row, key);
            if (code.isEmpty())
                return;
            const auto it = codes.constFind(code);
            if (it == codes.cend()) {
                codes.insert(code, {n, cell(row, key)});
                const bool taken = variant ? (stored.skuCodeExists(code, row.id) || stored.productCodeExists(code, 0)
                                              || stored.skuCodeExists(code, 0))
                                           : (stored.productCodeExists(code, row.id) || stored.skuCodeExists(code, 0));
                if (taken)
                    out.addErr(cell(row, key), pre + (variant ? QStringLiteral("کد تنوع «") : QStringLiteral("کد «"))
                                                   + code
                                                   + QStringLiteral("» پیش‌تر استفاده شده است."));
                return;
            }
            const QString dup = (variant ? QStringLiteral("کد تنوع در ردیف‌های ")
                                         : QStringLiteral("کد کالا در ردیف‌های "))
                                + baValidationNum(it->n) + QStringLiteral(" و ") + baValidationNum(n)
                                + QStringLiteral(" تکراری است.");
            out.addErr(cell(row, key), dup);
            out.addErr(it->cell, dup, false);
        };
        checkCode(QStringLiteral("product_code"), false);
        if (row.isSku)
            checkCode(QStringLiteral("sku_code"), true);

        // Barcode, product and variant rows together.
        if (const QString bar = text(row, QStringLiteral("bar_code")); !bar.isEmpty()) {
            const QString key = cell(row, QStringLiteral("bar_code"));
            const auto it = barcodes.constFind(bar);
            if (it == barcodes.cend()) {
                barcodes.insert(bar, {n, key});
                if (stored.productBarcodeExists(bar, row.id) || stored.skuBarcodeExists(bar, row.id))
                    out.addErr(key, pre + QStringLiteral("بارکد «") + bar
                                        + QStringLiteral("» پیش‌تر استفاده شده است."));
            } else {
                const QString dup = QStringLiteral("بارکد در ردیف‌های ") + baValidationNum(it->n)
                                    + QStringLiteral(" و ") + baValidationNum(n) + QStringLiteral(" تکراری است.");
                out.addErr(key, dup);
                out.addErr(it->cell, dup, false);
            }
        }

        // An advanced product and its variants.
        if (!row.isSku && row.advanced) {
            const QList<const BARow *> variants = variantsOf.value(row.id);
            if (variants.isEmpty()) {
                out.addErr(
                    cell(row, nameKey),
                    pre
                        + QStringLiteral(
                            "کالای پیشرفته باید دست‌کم یک تنوع داشته باشد."));
            } else {
                QHash<QString, const BARow *> seen;
                for (const BARow *v : variants) {
                    const int m = number.value(v);
                    const QString t = text(*v, QStringLiteral("attributes"));
                    const QString key = cell(*v, QStringLiteral("attributes"));
                    if (!t.isEmpty() && t != QLatin1String("[]")) {
                        if (const BARow *f = seen.value(t)) {
                            const QString dup = QStringLiteral("ویژگی‌های ردیف‌های ")
                                                + baValidationNum(number.value(f)) + QStringLiteral(" و ")
                                                + baValidationNum(m) + QStringLiteral(" یکسان هستند.");
                            out.addErr(key, dup);
                            out.addErr(cell(*f, QStringLiteral("attributes")), dup, false);
                        } else {
                            seen.insert(t, v);
                        }
                    } else if (!row.variables.trimmed().isEmpty()) {
                        out.addWarn(key, rowPrefix(m) + QStringLiteral("برای این تنوع، ویژگی انتخاب نشده است."));
                    }
                }
            }
        }

        // Prices.
        const Decimal buy = num(row, QStringLiteral("buy_price"));
        const Decimal sell = num(row, QStringLiteral("sell_price"));
        if (buy.sign() > 0 && sell.sign() > 0 && sell < buy)
            out.addWarn(cell(row, QStringLiteral("sell_price")),
                        pre + QStringLiteral("قیمت فروش از قیمت خرید کمتر است."));

        // Expiry without opening stock.
        if (!text(row, QStringLiteral("__expire")).isEmpty()
            && (num(row, QStringLiteral("__inventory")) + num(row, QStringLiteral("__inventory_sub"))).isZero())
            out.addWarn(
                cell(row, QStringLiteral("__expire")),
                pre + QStringLiteral("تاریخ انقضا بدون موجودی اولیه ثبت نمی‌شود."));

        // Sub unit: a factor or a carton quantity, not both.
        if (!row.isSku) {
            const bool zarib = num(row, QStringLiteral("zarib")).sign() > 0;
            const bool qty = num(row, QStringLiteral("qty")).sign() > 0;
            if (zarib && qty && !row.advanced)
                out.addErr(cell(row, QStringLiteral("qty")),
                           pre + QStringLiteral("فقط یکی از «ضریب واحد فرعی» و «تعداد در کارتن» را وارد کنید."));
            else if (!text(row, QStringLiteral("unit_sub")).isEmpty() && !zarib && !qty)
                out.addWarn(cell(row, QStringLiteral("zarib")),
                            pre + QStringLiteral("برای واحد فرعی باید ضریب وارد شود."));
        }

        // What a product form's field would refuse, on the cells this row writes.
        for (const ColumnRef &ref : judged) {
            const BAColumn &c = *ref.column;
            if (!_ActivityBulkAddState::appliesTo(row, c))
                continue;
            if (row.isSku ? c.inheritedBySku() : (row.advanced && !c.onAdvancedProduct()))
                continue;
            const QString value = cellText(row, c, ref.index);
            if (value.isEmpty())
                continue;
            const QString title = QStringLiteral("«") + c.title + QStringLiteral("»");
            if (c.isNumeric()) {
                QString en = BulkNumPadTools::toEn(value);
                // Opening stock may be negative; the movement takes it as it is.
                if (baValidationStock(c.key) && en.startsWith(QLatin1Char('-')))
                    en = en.mid(1);
                const AmountField::Refusal r = AmountField::judge(en);
                if (r != AmountField::Refusal::None)
                    out.addErr(cell(row, c.key), pre + AmountField::message(r, title));
            } else if (c.isTextValue() && c.maxLen > 0 && value.size() > c.maxLen) {
                out.addErr(cell(row, c.key),
                           pre + AmountField::message(AmountField::Refusal::TooLong, title, c.maxLen));
            }
        }
    }
    return out;
}
