/*
 * Reads the catalogue rows for the list and narrows them by a search text. `readData` makes the
 * full list; `filter` takes such a list and the one now on screen and returns the next one to
 * show, changing neither.
 */
#include "catalog/CatalogList.h"

#include "core/Test.h"
#include "db/DB.h"
#include "records/Catalog.h"

#include <QSet>

namespace CatalogList {

QList<Row> readData(int viewOrderRight, const QString &userName)
{
    QList<Row> out;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT catalog_id, is_online, title, date_time, insert_time_milli, content, insert_by_user "
                       "FROM catalog WHERE remove = 0 ORDER BY id DESC"));
    while (st.step()) {
        // The query fetches every user's rows, so those of others are passed over here.
        if (viewOrderRight == 1 && st.text(6) != userName)
            continue;
        Row r;
        r.id = st.int64(0);
        r.isOnline = st.int64(1);
        r.title = st.text(2);
        r.dateTime = st.text(3);
        r.insertTimeMilli = Test::tInt(st.text(4));
        r.itemCount = int(Catalog::items(st.text(5)).size());
        out.append(r);
    }
    return out;
}

QList<Row> filter(const QList<Row> &all, const QList<Row> &shown, const QString &text)
{
    if (text.isEmpty())
        return all;
    const QString needle = text.toLower();
    // With ids 5, 4, 3 in `all`, only 3 shown, and 5 and 3 matching, the result is 3, 5: the first
    // loop below keeps 3, the second adds 5 and skips 3 because it is in `kept`.
    QSet<qint64> matching;
    for (const Row &r : all)
        if (r.dateTime.toLower().contains(needle) || r.title.toLower().contains(needle))
            matching.insert(r.id);
    QList<Row> out;
    QSet<qint64> kept;
    for (const Row &r : shown)
        if (matching.contains(r.id)) {
            out.append(r);
            kept.insert(r.id);
        }
    for (const Row &r : all)
        if (matching.contains(r.id) && !kept.contains(r.id))
            out.append(r);
    return out;
}

} // namespace CatalogList
