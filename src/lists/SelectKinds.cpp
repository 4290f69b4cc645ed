#include "lists/SelectKinds.h"

#include "account/Access.h"
#include "core/FarsiUtils.h"
#include "core/Hook.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/SearchEngin.h"

#include <QHash>

#include <algorithm>

namespace SelectKinds {
namespace {

QHash<QString, Kind> &kinds()
{
    static QHash<QString, Kind> k;
    static const bool enrolled = (Hooks::onReset([] { reset(); }), true);
    Q_UNUSED(enrolled);
    return k;
}

} // namespace

void set(const QString &kind, Kind k) { kinds().insert(kind, std::move(k)); }

std::optional<Kind> find(const QString &kind)
{
    const auto it = kinds().constFind(kind);
    if (it == kinds().constEnd())
        return std::nullopt;
    return it.value();
}

void reset() { kinds().clear(); }

QString sortKey(const QString &kind) { return kind + QStringLiteral("_activity_select_list_sort"); }
QString sortValue(const QString &kind) { return MyPreferences::getString(sortKey(kind)); }
void setSortValue(const QString &kind, const QString &value) { MyPreferences::setString(sortKey(kind), value); }

void sortRows(QList<Row> &rows, const QString &value)
{
    if (value == QLatin1String("1")) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            return FarsiUtils::comparePersianSmart(a.name, b.name) < 0;
        });
    } else if (value == QLatin1String("2")) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.storageOrder < b.storageOrder; });
    } else if (value == QLatin1String("4")) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.balance > b.balance; });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.storageOrder > b.storageOrder; });
    }
}

QList<Row> search(QList<Row> &rows, const QString &text)
{
    if (text.isEmpty())
        return rows;
    const SearchEngin::Query query = SearchEngin::prepareQuery(text);
    QList<Row> shown;
    for (Row &row : rows) {
        if (!row.prepared)
            row.prepared = SearchEngin::prepareItem(row.searchExtra, row.name);
        row.score = SearchEngin::mayScore(*row.prepared, query) ? SearchEngin::scoreItem(*row.prepared, query) : 0;
        if (row.score > 0)
            shown << row;
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Row &a, const Row &b) { return a.score > b.score; });
    return shown;
}

void toggle(QList<qint64> &selected, qint64 id)
{
    if (!selected.removeOne(id))
        selected << id;
}

void selectAll(QList<qint64> &selected, const QList<Row> &shown)
{
    selected.clear();
    for (const Row &row : shown)
        selected << row.id;
}

bool allowedByRight(int right, const QString &insertedBy, const QString &userName)
{
    if (right <= 0)
        return false;
    return right >= 2 || insertedBy == userName;
}

Loaded loadNames(const QString &right, const QString &sql, const Request &request, bool honoursHidden,
                 std::optional<qint64> bound)
{
    Loaded out;
    const int value = Access::getValue(right);
    if (value <= 0) {
        out.noAccess = true;
        return out;
    }
    SqlStatement st = DB::db().prepare(sql);
    if (bound)
        st.bind(1, *bound);
    while (st.step()) {
        const qint64 id = st.int64(1);
        if ((honoursHidden && request.hideIds.contains(id)) || !allowedByRight(value, st.text(3), request.userName))
            continue;
        Row row;
        row.storageOrder = st.int64(0);
        row.id = id;
        row.name = st.text(2);
        out.rows << row;
    }
    return out;
}

} // namespace SelectKinds
