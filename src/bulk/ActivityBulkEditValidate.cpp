#include "bulk/ActivityBulkEditState.h"

#include "core/InputFormatters.h"
#include "db/DB.h"
#include "db/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

#include <exception>

namespace {

// The stored codes and barcodes of one table that equal any of the candidate values, read in
// one statement for all of them.
struct BEValidateHolders
{
    bool failed = false;
    QHash<QString, QList<qint64>> byBarcode; // value → row ids (product_id or sku_id)
    QHash<QString, QList<qint64>> byCode;
};

QString beValidateJsonArray(const QSet<QString> &values)
{
    QJsonArray array;
    for (const QString &v : values)
        array.append(v);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The live rows of `table` whose bar code is among `barcodes` or whose code column is among
// `codes`. A failed read is logged and marks the result failed: its tests are then skipped.
BEValidateHolders beValidateRead(const QString &table, const QString &codeColumn, const QSet<QString> &barcodes,
                                 const QSet<QString> &codes)
{
    BEValidateHolders out;
    if (barcodes.isEmpty() && codes.isEmpty())
        return out;
    try {
        // Table and column names are our own; the values are bound as two JSON arrays.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + table + QStringLiteral("_id, bar_code, ")
                                           + codeColumn + QStringLiteral(" FROM ") + table
                                           + QStringLiteral(" WHERE remove = 0 AND (bar_code IN (SELECT value FROM "
                                                            "json_each(?1)) OR ")
                                           + codeColumn + QStringLiteral(" IN (SELECT value FROM json_each(?2)))"));
        st.bind(1, beValidateJsonArray(barcodes));
        st.bind(2, beValidateJsonArray(codes));
        while (st.step()) {
            const qint64 id = st.int64(0);
            const QString barcode = st.text(1);
            const QString code = st.text(2);
            if (barcodes.contains(barcode))
                out.byBarcode[barcode].append(id);
            if (codes.contains(code))
                out.byCode[code].append(id);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BulkEdit validate error: ") + QString::fromUtf8(e.what());
        out.failed = true;
        out.byBarcode.clear();
        out.byCode.clear();
    }
    return out;
}

bool beValidateOther(const QList<qint64> &ids, qint64 except)
{
    for (qint64 id : ids)
        if (id != except)
            return true;
    return false;
}

// A test the product and variant forms make one table after the other: the product table
// first, and a failed read skips the rest of the test (it counts as passed).
bool beValidateUsed(const BEValidateHolders &products, const QList<qint64> &productIds, qint64 exceptProduct,
                    const BEValidateHolders &skus, const QList<qint64> &skuIds, qint64 exceptSku)
{
    if (products.failed)
        return false;
    if (beValidateOther(productIds, exceptProduct))
        return true;
    if (skus.failed)
        return false;
    return beValidateOther(skuIds, exceptSku);
}

bool beValidateIsCode(const QString &key)
{
    return key == QLatin1String("product_code") || key == QLatin1String("sku_code") || key == QLatin1String("bar_code");
}

} // namespace

QStringList _ActivityBulkEditState::_validate(const QList<_Change> &changes)
{
    ++_validateRuns;
    _errors.clear();
    _errorKeys.clear();
    QStringList messages;
    QSet<QString> seenMessages;
    const auto error = [&](const QString &cellKey, const QString &message) {
        if (!_errors.contains(cellKey))
            _errorKeys.append(cellKey);
        _errors.insert(cellKey, message);
        if (!seenMessages.contains(message)) {
            seenMessages.insert(message);
            messages.append(message);
        }
    };

    // The stored values every candidate is tested against, read once for all of them.
    QSet<QString> barcodes, codes;
    for (const _Change &c : changes) {
        if (!beValidateIsCode(c.column.key) || !c.row)
            continue;
        const QString v = c.newValue.trimmed();
        if (v.isEmpty())
            continue;
        (c.column.key == QLatin1String("bar_code") ? barcodes : codes).insert(v);
    }
    const BEValidateHolders products =
        beValidateRead(QStringLiteral("product"), QStringLiteral("product_code"), barcodes, codes);
    const BEValidateHolders skus = beValidateRead(QStringLiteral("sku"), QStringLiteral("sku_code"), barcodes, codes);

    // Product and variant codes are one space (a scan by code must find one item); barcodes
    // are another.
    QHash<QString, const _Change *> seen;
    for (const _Change &c : changes) {
        if (!c.row)
            continue;
        const BERow &row = *c.row;
        const QString cellKey = _ck(row, c.column);
        const QString v = c.newValue.trimmed();
        const QString &key = c.column.key;
        if (key == QLatin1String("name") && v.isEmpty()) {
            error(cellKey,
                  QStringLiteral("نام «") + row.name + QStringLiteral("» نمی‌تواند خالی باشد."));
            continue;
        }
        // What the product and variant forms refuse in their number fields.
        if (c.column.type == BEType::number || c.column.type == BEType::price) {
            const QString refusal = AmountField::typedRefusal(c.newValue, c.column.title);
            if (!refusal.isEmpty())
                error(cellKey, refusal + QStringLiteral(" (") + row.name + QStringLiteral(")"));
            continue;
        }
        if (!beValidateIsCode(key) || v.isEmpty())
            continue;
        const bool barcode = key == QLatin1String("bar_code");
        const QString seenKey = (barcode ? QStringLiteral("b\x1f") : QStringLiteral("c\x1f")) + v;
        const auto first = seen.constFind(seenKey);
        if (first != seen.constEnd()) {
            const BERow &other = *(*first)->row;
            // A variant may carry its own product's code.
            const bool ownProduct = !barcode && other.isSku != row.isSku
                                    && (row.isSku ? row.productId == other.id : other.productId == row.id);
            if (!ownProduct) {
                const QString message = c.column.title + QStringLiteral(" در «") + other.name + QStringLiteral("» و «")
                                        + row.name + QStringLiteral("» تکراری است.");
                error(cellKey, message);
                error(_ck(other, (*first)->column), message);
            }
        } else {
            seen.insert(seenKey, &c);
        }
        if (barcode) {
            if (beValidateUsed(products, products.byBarcode.value(v), row.isSku ? 0 : row.id, skus,
                               skus.byBarcode.value(v), row.isSku ? row.id : 0))
                error(cellKey, QStringLiteral("بارکد «") + v
                                   + QStringLiteral("» پیش‌تر استفاده شده است (") + row.name
                                   + QStringLiteral(")."));
            continue;
        }
        // A product's code against other products' codes and every variant code (as the
        // product form tests it); a variant's code as the variant form tests it: against the
        // codes of products other than its own and of the other variants.
        const bool used =
            row.isSku
                ? beValidateUsed(products, products.byCode.value(v), row.productId, skus, skus.byCode.value(v), row.id)
                : beValidateUsed(products, products.byCode.value(v), row.id, skus, skus.byCode.value(v), row.id);
        if (used)
            error(cellKey, QStringLiteral("کد «") + v
                               + QStringLiteral("» پیش‌تر استفاده شده است (") + row.name
                               + QStringLiteral(")."));
    }
    return messages;
}

bool _ActivityBulkEditState::_rowHasError(const BERow &row) const
{
    if (_errors.isEmpty())
        return false;
    const QString prefix = row.key() + u'|';
    for (auto it = _errors.cbegin(); it != _errors.cend(); ++it)
        if (it.key().startsWith(prefix))
            return true;
    return false;
}

QString _ActivityBulkEditState::_rowErrorText(const BERow &row) const
{
    QStringList lines;
    const QString prefix = row.key() + u'|';
    for (const QString &key : _errorKeys)
        if (key.startsWith(prefix))
            lines.append(_errors.value(key));
    return lines.join(u'\n');
}

void _ActivityBulkEditState::_scheduleRevalidate()
{
    if (_errors.isEmpty())
        return;
    _marks.touched();
}

void _ActivityBulkEditState::_revalidateNow()
{
    if (_errors.isEmpty() || (_isShown && !_isShown()))
        return;
    _validate(_changes());
    // The marks tell the grid to repaint only when the set of marked cells changed.
    _marks.setMarks(_errors, {});
}
