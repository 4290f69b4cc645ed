/*
 * Turns the pre_invoice table into rows ready to show and to search. load() does the database work
 * once and gives each row a lower-cased text; filter() and matching() then only look for the typed
 * text in it, so a search runs no query. titleLine() and dateLine() format a loaded row.
 */
#include "preinvoice/PreInvoiceList.h"

#include "core/Formater.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "db/DB.h"
#include "db/KeyValue.h"
#include "person/Person.h"

#include <QHash>

namespace PreInvoiceList {

QList<Row> load(qint64 personId, qint64 nowMilli)
{
    QString sql = QStringLiteral("SELECT pre_invoice_id, person_id, name, phone, address, info, sum, date_time "
                                 "FROM pre_invoice WHERE remove = 0");
    // This test and the one before bind() below must stay the same: with a personId of 0 the SQL
    // has no `?`, and nothing is bound.
    if (personId >= 1)
        sql += QStringLiteral(" AND person_id = ?");
    sql += QStringLiteral(" ORDER BY id DESC");
    SqlStatement st = DB::db().prepare(sql);
    if (personId >= 1)
        st.bind(1, personId);
    QHash<qint64, QString> names;
    QList<Row> out;
    while (st.step()) {
        Row r;
        r.id = Test::tInt(st.text(0));
        r.personId = Test::tInt(st.text(1));
        // A positive person id takes the name from the person's record; the row's own name column
        // serves only where no person is set.
        if (r.personId > 0) {
            auto it = names.find(r.personId);
            if (it == names.end())
                it = names.insert(r.personId, Person::getName(r.personId));
            r.name = it.value();
        } else {
            r.name = st.text(2);
        }
        r.phone = st.text(3);
        r.address = st.text(4);
        r.info = st.text(5);
        const QString sum = st.text(6);
        r.sum = Test::tDouble(sum);
        r.sumText = Test::longAmountText(sum);
        r.dateTime = st.text(7);
        const qint64 milli = MyDate::convertDateTimeToMilli(r.dateTime);
        if (milli > 0)
            r.age = Common::timeDifferent(milli, nowMilli);
        // The newline keeps neighbouring fields apart: a phone ending in 12 before a sum of 500.0
        // would otherwise be found by "1250".
        const QChar sep(u'\n');
        QString hay = r.name + sep + r.address + sep + r.info + sep + r.phone + sep
                      + (r.sumText.isEmpty() ? KeyValue::doubleText(r.sum) : r.sumText) + sep + r.dateTime;
        if (!r.age.isEmpty())
            hay += QStringLiteral("  (") + r.age + QLatin1Char(')');
        r.haystack = hay.toLower();
        out.append(std::move(r));
    }
    return out;
}

QList<Row> filter(const QList<Row> &all, const QString &text)
{
    const QString needle = text.toLower();
    if (needle.isEmpty())
        return all;
    QList<Row> out;
    for (const Row &r : all)
        if (r.haystack.contains(needle))
            out.append(r);
    return out;
}

// Gives places instead of copies, so a caller can keep one list of rows. They hold only while
// `all` keeps its order and length.
QList<qsizetype> matching(const QList<Row> &all, const QString &text)
{
    const QString needle = text.toLower();
    QList<qsizetype> at;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (needle.isEmpty() || all.at(i).haystack.contains(needle))
            at.append(i);
    return at;
}

QString titleLine(const Row &row, const QString &currency)
{
    return row.name + QStringLiteral(" | ") + Formater::amountBold(row.sum, row.sumText) + QLatin1Char(' ') + currency;
}

QString dateLine(const Row &row)
{
    if (row.age.isEmpty())
        return row.dateTime;
    return row.dateTime + Test::small(QStringLiteral("  (") + row.age + QLatin1Char(')'));
}

} // namespace PreInvoiceList
