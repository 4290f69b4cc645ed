#include "bulk/ActivityBulkEditState.h"

#include "core/JsonText.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/JsonDetails.h"
#include "db/RowUpdate.h"
#include "db/SqlIdArray.h"

#include <QtDebug>

#include <exception>
#include <memory>
#include <vector>

namespace {

// The changes of one row, in the order they were found.
struct BEWriteGroup
{
    BERow *row = nullptr;
    QList<const _Change *> changes;
    QStringList columns; // as written
    QList<QVariant> values;
    qsizetype detailsAt = -1; // where the merged details go, for a change of the carton count
    QString qty; // the carton count's JSON number text
};

// The group column's text "main|sub" as its two stored parts, "0" for a missing one.
std::pair<QString, QString> beWriteGroupParts(const QString &value)
{
    const qsizetype bar = value.indexOf(u'|');
    QString main = (bar < 0 ? value : value.left(bar)).trimmed();
    QString sub = bar < 0 ? QString() : value.mid(bar + 1).trimmed();
    if (main.isEmpty())
        main = QStringLiteral("0");
    if (sub.isEmpty())
        sub = QStringLiteral("0");
    return {main, sub};
}

// The carton count as a JSON number with a fraction, as a double writes every number it holds
// (12 → 12.0), from the exact text: the digits a cell takes are never cut by a double.
QString beWriteQtyText(const QString &value)
{
    QString t = value.trimmed();
    if (t.isEmpty())
        t = QStringLiteral("0");
    if (!t.contains(u'.'))
        t += QStringLiteral(".0");
    return t;
}

// The row's stored values with some replaced (or added), made again as one row.
BERowData beWriteWith(const BERowData &data, const QList<std::pair<QString, QString>> &set)
{
    QList<std::pair<QString, QVariant>> values;
    const QStringList columns = data.columns();
    values.reserve(columns.size() + set.size());
    for (const QString &c : columns)
        values.append({c, data.value(c)});
    for (const auto &[key, value] : set) {
        bool found = false;
        for (auto &pair : values) {
            if (pair.first == key) {
                pair.second = value;
                found = true;
                break;
            }
        }
        if (!found)
            values.append({key, value});
    }
    return BERowData::of(values);
}

} // namespace

_ActivityBulkEditState::WriteResult _ActivityBulkEditState::_writeChanges(const QList<_Change> &changes)
{
    WriteResult result;
    // 1. One group per row, in the order of its first change.
    std::vector<BEWriteGroup> groups;
    QHash<QString, size_t> groupOf;
    for (const _Change &c : changes) {
        if (!c.row || c.row->isHeader)
            continue;
        const QString key = c.row->key();
        auto it = groupOf.constFind(key);
        if (it == groupOf.constEnd()) {
            BERow *row = _rowByKey.value(key);
            if (!row)
                continue;
            it = groupOf.insert(key, groups.size());
            groups.push_back(BEWriteGroup{});
            groups.back().row = row;
        }
        groups[*it].changes.append(&c);
    }
    if (groups.empty()) {
        result.ok = true;
        return result;
    }

    // The values of each row in the order of its changes; a group change gives its two parts
    // at its place.
    QList<qint64> qtyProducts;
    for (BEWriteGroup &g : groups) {
        for (const _Change *c : std::as_const(g.changes)) {
            const QString &key = c->column.key;
            if (c->column.type == BEType::group) {
                const auto [main, sub] = beWriteGroupParts(c->newValue);
                g.columns << QStringLiteral("main_group") << QStringLiteral("sub_group");
                g.values << main << sub;
            } else if (key == QLatin1String("qty")) {
                g.detailsAt = g.columns.size();
                g.qty = beWriteQtyText(c->newValue);
                g.columns << QStringLiteral("details");
                g.values << QString();
                qtyProducts << g.row->id;
            } else {
                g.columns << key;
                g.values << c->newValue;
            }
        }
    }

    QHash<qint64, QString> details; // product id → the details written
    try {
        Transaction unit;
        // The details as stored now, read inside the unit: a change written meanwhile (by a
        // synchronisation) keeps its keys; only "qty" is set.
        if (!qtyProducts.isEmpty()) {
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT product_id, details FROM product WHERE product_id IN (SELECT value FROM json_each(?))"));
            st.bind(1, sqlIdArray(qtyProducts));
            QHash<qint64, QString> stored;
            while (st.step())
                stored.insert(st.int64(0), st.text(1));
            for (BEWriteGroup &g : groups) {
                if (g.detailsAt < 0)
                    continue;
                const auto now = stored.constFind(g.row->id);
                const QString before = now != stored.constEnd() ? *now : g.row->data.text(QStringLiteral("details"));
                const QString merged = JsonDetails::merge(
                    before, JsonDetails::Map{{QStringLiteral("qty"), JsonValue::number(Test::tDouble(g.qty), g.qty)}});
                g.values[g.detailsAt] = merged;
                details.insert(g.row->id, merged);
            }
        }
        // One prepared statement per table and set of columns.
        std::vector<std::unique_ptr<RowUpdate>> updates;
        QHash<QString, RowUpdate *> updateOf;
        for (const BEWriteGroup &g : groups) {
            const QString shape = g.row->kind + u'\x1f' + g.columns.join(u',');
            RowUpdate *u = updateOf.value(shape);
            if (!u) {
                updates.push_back(std::make_unique<RowUpdate>(g.row->kind, g.columns, true));
                u = updates.back().get();
                updateOf.insert(shape, u);
            }
            u->run(g.row->id, g.values);
        }
        for (const auto &u : updates)
            u->finish();
        unit.commit();
    } catch (const DbError &e) {
        qWarning().noquote() << QStringLiteral("BulkEdit save error: ") + e.message();
        result.error = e.message();
        return result;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("BulkEdit save error: ") + QString::fromUtf8(e.what());
        result.error = QString::fromUtf8(e.what());
        return result;
    }

    // The rows in memory hold what was written.
    for (const BEWriteGroup &g : groups) {
        QList<std::pair<QString, QString>> set;
        for (qsizetype i = 0; i < g.columns.size(); ++i)
            set.append({g.columns[i], g.values[i].toString()});
        g.row->data = beWriteWith(g.row->data, set);
        for (const _Change *c : g.changes)
            if (c->column.key == QLatin1String("name"))
                g.row->name = c->newValue;
    }
    _clearValueCaches();
    _errors.clear();
    _errorKeys.clear();
    _marks.clear();
    result.ok = true;
    result.rows = int(groups.size());
    return result;
}
