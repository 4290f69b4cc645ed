/*
 * Keeps a search count for each pair of screen and keyword in one table. addKeyWord raises the
 * count that getKeyWords ranks by, and deleteKeyWord drops the pair. They work directly on
 * DB::db() with bound values.
 */
#include "db/SearchTable.h"

#include "db/DB.h"

QList<Colume> SearchTable::first_columes() const
{
    return {
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {KEYWORD, TEXT_DEFAULT},
        {CLASS_NAME, TEXT_DEFAULT},
        {COUNT, INTEGER_DEFAULT},
    };
}

void SearchTable::addKeyWord(const QString &className, const QString &keyword)
{
    if (keyword.trimmed().isEmpty())
        return;
    SqlConnection &c = DB::db();
    SqlStatement up =
        c.prepare(QStringLiteral("UPDATE search SET count = count + 1 WHERE class_name = ? AND keyword = ?"));
    up.bind(1, className).bind(2, keyword);
    up.exec();
    // changes() tells how many rows the update just run has touched, so no other write may come in
    // between. 0 means the pair is new, and the insert below leaves its count to the column's
    // default.
    if (c.changes() > 0)
        return;
    SqlStatement ins = c.prepare(QStringLiteral("INSERT INTO search (keyword, class_name) VALUES (?, ?)"));
    ins.bind(1, keyword).bind(2, className);
    ins.exec();
}

QStringList SearchTable::getKeyWords(const QString &className)
{
    QStringList out;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT keyword FROM search WHERE class_name = ? ORDER BY count DESC, id DESC LIMIT 10"));
    st.bind(1, className);
    while (st.step())
        out.append(st.text(0));
    return out;
}

void SearchTable::deleteKeyWord(const QString &className, const QString &keyword)
{
    if (keyword.isEmpty())
        return;
    SqlStatement st = DB::db().prepare(QStringLiteral("DELETE FROM search WHERE class_name = ? AND keyword = ?"));
    st.bind(1, className).bind(2, keyword);
    st.exec();
}
