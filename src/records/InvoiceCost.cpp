/*
 * Reads, lists, filters and writes the rows of the invoice_cost table. Single records are looked
 * up by invoice_cost_id, and a removal only marks the row, so the list query leaves out marked
 * rows itself. The list feeds the name search, which works purely in memory, and a save runs the
 * value check before it touches the database.
 */
#include "records/InvoiceCost.h"

#include "core/InputFormatters.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/RecordRow.h"
#include "db/StoredRow.h"
#include "db/TableTail.h"

QList<Colume> InvoiceCost::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

InvoiceCost_i InvoiceCost::getInstance(qint64 id)
{
    InvoiceCost_i c;
    const auto row = StoredRow::read(TABLE, id);
    // A missing row leaves ID at 0, which is how a caller can tell it from a found one.
    if (!row)
        return c;
    c.ID = Test::tInt(row->text(ID));
    c.NAME = row->text(NAME);
    c.PRICE = Test::tDouble(row->text(PRICE));
    c.UNIT = row->text(UNIT);
    c.INVOICE_INFO = row->text(INVOICE_INFO);
    c.INFO = row->text(INFO);
    return c;
}

QString InvoiceCost::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

QString InvoiceCost::getUnit(qint64 id, const QString &def) { return RecordRow::textOr(TABLE, UNIT, id, def); }

void InvoiceCost::remove(qint64 id) { DB::softDelete(TABLE, {KeyValue(ID, id)}, true); }

void InvoiceCost::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewInvoiceCost"), {{ID, id}}); }

QList<InvoiceCost_i> InvoiceCost::listInvoiceCosts()
{
    QList<InvoiceCost_i> out;
    // The reads below go by position, so they must follow this column order. invoice_info and info
    // are not fetched and stay empty; saving a listed record as an update would blank both.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT invoice_cost_id, name, unit, price FROM invoice_cost WHERE remove = 0 ORDER BY id"));
    while (st.step()) {
        InvoiceCost_i c;
        c.ID = st.int64(0);
        c.NAME = st.text(1);
        c.UNIT = st.text(2);
        c.PRICE = Test::tDouble(st.text(3));
        out.append(c);
    }
    return out;
}

void InvoiceCost::search(const QList<InvoiceCost_i> &all, QList<InvoiceCost_i> &shown, const QString &text)
{
    if (text.isEmpty()) {
        shown = all;
        return;
    }
    const QString wanted = text.toLower();
    // Positions shift as costs are added and taken out, so each cost is looked up afresh by its
    // ID; -1 means not shown.
    const auto shownAt = [&shown](qint64 id) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (shown.at(i).ID == id)
                return i;
        return qsizetype(-1);
    };
    // With Packing and Shipping both shown, "ship" leaves Shipping; "p" then matches both and
    // gives Shipping, Packing. A shown cost that is absent from the full list is never taken out
    // here.
    for (const InvoiceCost_i &c : all) {
        const qsizetype at = shownAt(c.ID);
        if (c.NAME.toLower().contains(wanted)) {
            if (at < 0)
                shown.append(c);
        } else if (at >= 0) {
            shown.removeAt(at);
        }
    }
}

QString InvoiceCost::refusal(const InvoiceCost_i &values)
{
    if (values.NAME.isEmpty())
        return QStringLiteral("عنوان هزینه وارد نشده است.");
    return AmountField::valueRefusal(values.PRICE, QStringLiteral("قیمت"));
}

QString InvoiceCost::save(qint64 id, bool isNew, const InvoiceCost_i &values)
{
    if (QString r = refusal(values); !r.isEmpty())
        return r;
    // All five fields are written each time, so the caller must pass a complete record.
    KeyValues row{{NAME, values.NAME},
                  {UNIT, values.UNIT},
                  {PRICE, values.PRICE},
                  {INVOICE_INFO, values.INVOICE_INFO},
                  {INFO, values.INFO}};
    RecordRow::save(TABLE, ID, id, isNew, row);
    return {};
}

RecordKind InvoiceCost::kind() { return RecordKind::synced(17); }
