/*
 * Counts the cheques soon due and the coming birthdays, and turns those counts, together with
 * product counts supplied by the caller, into the titled rows of an alerts card. Both counting
 * functions read the candidate rows and test the dates in C++, with a cache for the length of one
 * call. rows() does no counting itself, so the counts have to be fetched first; arrange() only
 * works out widths.
 */
#include "lists/DashboardAlerts.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/WellFormedText.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "records/Cheque.h"

#include <QHash>

#include <sqlite3.h>

namespace DashboardAlerts {

namespace {

// Days from today of a stored date, worked out once per distinct text: a year's cheques and the
// persons' birthdays share few dates. Looked up by the stored bytes themselves, so that a row
// whose date was seen before builds no text.
template <typename Days>
std::optional<int> cachedDays(QHash<QByteArray, std::optional<int>> &cache, QByteArrayView stored, Days days)
{
    // The lookup key borrows the cell's bytes without copying them. The inserted key must be a
    // real copy, because SQLite may reuse those bytes at the next step. A date that gives no day
    // count is cached as nullopt too, so it is not worked out again.
    auto it = cache.constFind(QByteArray::fromRawData(stored.data(), stored.size()));
    if (it == cache.cend())
        it = cache.insert(stored.toByteArray(), days(WellFormedText::fromUtf8(stored)));
    return *it;
}

qint64 stateOf(const SqlStatement &st, int column)
{
    return st.columnType(column) == SQLITE_INTEGER ? st.int64(column) : Test::tInt(st.text(column));
}

} // namespace

int dueSoonChequeCount()
{
    const int right = Access::getValue(QStringLiteral("view_cheque"));
    if (right == 0)
        return 0;
    const int days = Settings::chequeDueAlertDays();
    const QString user = Login::getLoginUserName();
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT due_date, is_passed, insert_by_user FROM cheque WHERE remove = 0 AND year = ?"));
    st.bind(1, DB::currentYear());
    QHash<QByteArray, std::optional<int>> cache;
    int count = 0;
    while (st.step()) {
        if (right == 1 && st.text(2) != user)
            continue;
        qint64 state = stateOf(st, 1);
        if (state == 0)
            state = 1;
        if (state != 1)
            continue;
        const auto d = cachedDays(cache, st.utf8(0), &Cheque::dueDaysFromToday);
        // Both ends count: with days at 3, the values 0 to 3 pass, while -1 (yesterday) and 4 do
        // not. A date without a result is skipped.
        if (d && *d >= 0 && *d <= days)
            ++count;
    }
    return count;
}

int birthdayAlertCount()
{
    const int right = Access::getValue(QStringLiteral("view_person"));
    if (right == 0)
        return 0;
    const int days = Settings::birthdayAlertDays();
    const QString user = Login::getLoginUserName();
    // Persons are read without a year condition, unlike the cheques above.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT birthday, insert_by_user FROM person WHERE remove = 0"));
    QHash<QByteArray, std::optional<int>> cache;
    int count = 0;
    while (st.step()) {
        if (right == 1 && st.text(1) != user)
            continue;
        const auto d = cachedDays(cache, st.utf8(0), &MyDate::howMuchDayToBirthday);
        if (d && *d >= 0 && *d <= days)
            ++count;
    }
    return count;
}

QList<RowInfo> rows(const ProductAlertHooks::Counts &products, int dueCheques, int birthdays)
{
    QList<RowInfo> out;
    // The product counts come from outside, so the right is checked here; the two counting
    // functions above already return 0 without theirs.
    const bool productsSeen = Access::getValue(QStringLiteral("view_product")) != 0;
    if (productsSeen && products.expireSoon > 0)
        out << RowInfo{Row::Expiry, products.expireSoon, QStringLiteral("تاریخ انقضای کالا"),
                       QStringLiteral("کالاهای با تاریخ انقضای نزدیک")};
    if (productsSeen && products.lowInventory > 0)
        out << RowInfo{Row::LowStock, products.lowInventory, QStringLiteral("موجودی کم کالا"),
                       QStringLiteral("کالاهای با موجودی کمتر از حد مجاز")};
    if (dueCheques >= 1) {
        // At 0 days the counted span is today alone, so the subtitle uses the wording for today.
        const int n = Settings::chequeDueAlertDays();
        out << RowInfo{Row::DueCheques, dueCheques, QStringLiteral("سررسید چک"),
                       n > 0 ? QStringLiteral("چک‌های سررسید تا %1 روز آینده").arg(n)
                             : QStringLiteral("چک‌های سررسید امروز")};
    }
    if (birthdays >= 1) {
        const int n = Settings::birthdayAlertDays();
        out << RowInfo{Row::Birthdays, birthdays, QStringLiteral("تولد اشخاص"),
                       n > 0 ? QStringLiteral("تولدهای %1 روز آینده").arg(n) : QStringLiteral("تولدهای امروز")};
    }
    return out;
}

Arrangement arrange(int w)
{
    if (w >= 680)
        return {true, 0};
    // Two rows fit side by side from 360 up: at 400 each gets (400 - 6) / 2 = 197. Below that a
    // row takes the full width.
    return {false, w >= 360 ? (w - kRowGap) / 2 : w};
}

} // namespace DashboardAlerts
