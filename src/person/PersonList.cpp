/*
 * Loads the persons a login may see, puts them in the chosen order and narrows them to what is
 * shown. load runs one query, works out each person's balance, note and sort key in the same pass,
 * and sorts in memory where the SQL has no order of its own. filter then works on that loaded list
 * and writes search scores and prepared search items back into it, and the totals add up the list
 * they are given. The order code and the pins are stored in preferences under keys that begin with
 * the login name, while the selected tags live in memory. Deletion runs one transaction per
 * person.
 */
#include "person/PersonList.h"

#include "account/Access.h"
#include "core/FarsiUtils.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/SearchEngin.h"
#include "db/Settings.h"
#include "db/SyncBatch.h"
#include "db/Tables.h"
#include "person/PersonBalance.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/Pay_Recive.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace PersonList {

// The reference leads to one function-local list, so a caller that edits it changes the filter for
// everyone else who reads it. Nothing here writes it to the preferences.
QList<qint64> &selectedTags()
{
    static QList<qint64> tags;
    return tags;
}

// The login name is part of the key, so each login on the same installation keeps its own order.
static QString sortKey() { return Login::getLoginUserName() + QStringLiteral("person_list_sort"); }

int getLastSort()
{
    const int code = MyPreferences::getPrefrences().getInt(sortKey()).value_or(8);
    // The range is checked on reading because setLastSort stores whatever it is given: a stored 0
    // or 12 comes back as 8, a stored 11 stays 11.
    return code >= 1 && code <= 11 ? code : 8;
}

void setLastSort(int code) { MyPreferences::getPrefrences().setInt(sortKey(), code); }

static bool isBirthdayWithin(const QString &birthday, int days)
{
    if (birthday.isEmpty())
        return false;
    const std::optional<int> d = MyDate::howMuchDayToBirthday(birthday);
    // Both ends count: with 7 days, a birthday today (0) and one in 7 days pass, one in 8 days
    // does not. A date that gives no day count, or a negative one, is never near.
    return d && *d >= 0 && *d <= days;
}

bool isBirthdaySoon(const QString &birthday) { return isBirthdayWithin(birthday, Settings::birthdayAlertDays()); }

namespace {

struct Latest
{
    qint64 longDate = 0;
    QString dateTime;
};

// The latest document of each person on one side of the year's invoices or payments, in one
// pass; of equal dates the first in order counts.
template <typename Doc, typename Side>
QHash<qint64, Latest> latestBy(const QList<Doc> &docs, Side side)
{
    QHash<qint64, Latest> latest;
    for (const Doc &d : docs) {
        // operator[] creates an entry with date 0 on first sight of a person, so someone whose
        // documents all read as date 0 is still in the hash. load therefore tests longDate > 0 as
        // well as presence.
        Latest &l = latest[side(d)];
        if (d.longDate > l.longDate) {
            l.longDate = d.longDate;
            l.dateTime = d.date_time;
        }
    }
    return latest;
}

QString sql(int code)
{
    // load reads these columns by position, and the six sums must stay together from position 11
    // in this order. A new column belongs at the end, or the indexes in load have to move with it.
    const QString base = QStringLiteral(
        "SELECT person_id, name, phone, address, info, birthday, code_shenase_meli, code_eghtesadi, postal_code, "
        "person_group, insert_by_user, sell, buy, pay, receive, back_from_buy, back_from_sell, update_time_milli "
        "FROM person WHERE remove = 0");
    if (code == 7)
        return base + QStringLiteral(" ORDER BY id ASC");
    if (code == 8)
        return base + QStringLiteral(" ORDER BY id DESC");
    if (code == 10)
        return base + QStringLiteral(" ORDER BY update_time_milli DESC");
    // The remaining codes get no ORDER BY. load sorts 1 to 6, 9 and 11 itself, since their keys
    // come from name comparison or from values worked out per person.
    return base;
}

} // namespace

Loaded load(int code, bool startRecompute)
{
    Loaded out;
    if (startRecompute)
        out.recompute = Tables::mustUpdateAll(); // not waited for: the list shows the cached sums as they stand
    // The cheque term of every person in one pass over the year's cheques, not one query each;
    // it counts only for the persons the cheques list.
    QSet<qint64> chequePersons;
    QHash<qint64, QString> longChequeSums;
    const QHash<qint64, double> chequeSums =
        Cheque::passedChequeSums(DB::currentYear(), &chequePersons, &longChequeSums);
    // Read once for the list, not once for each person with a birthday.
    const int alertDays = Settings::birthdayAlertDays();
    // At 0 or below nothing is listed, at 1 only the persons this login entered, and above 1
    // everyone.
    const int right = Access::getValue(QStringLiteral("view_person"));
    const QString user = Login::getLoginUserName();

    QHash<qint64, Latest> latest;
    QString notePrefix;
    // The side decides the meaning: the person as buyer (3) means our last sale, as seller (2) our
    // last purchase, as payer (5) our last receipt, as receiver (4) our last payment. The
    // non-empty notePrefix later tells the row loop that one of these four orders is active.
    if (code == 2 || code == 3) {
        const QList<Buy_Sell_i> docs = Person::get_buy_sell_array();
        latest = code == 3 ? latestBy(docs, [](const Buy_Sell_i &d) { return d.buyer_id; })
                           : latestBy(docs, [](const Buy_Sell_i &d) { return d.seller_id; });
        notePrefix = code == 3 ? QStringLiteral("آخرین فروش: ") : QStringLiteral("آخرین خرید: ");
    } else if (code == 4 || code == 5) {
        const QList<Pay_Recive_i> docs = Person::get_pay_recive_array();
        latest = code == 5 ? latestBy(docs, [](const Pay_Recive_i &d) { return d.payer_id; })
                           : latestBy(docs, [](const Pay_Recive_i &d) { return d.receiver_id; });
        notePrefix = code == 5 ? QStringLiteral("آخرین دریافت: ") : QStringLiteral("آخرین پرداخت: ");
    }

    SqlStatement st = DB::db().prepare(sql(code));
    while (st.step()) {
        if (right == 1 && st.text(10) != user)
            continue;
        // Leaves before the first person is added, so without the right the list is empty and the
        // birthday count stays 0.
        if (right <= 0)
            break;
        Person_i p;
        p.person_id = st.int64(0);
        p.name = st.text(1);
        p.phone = st.text(2);
        p.address = st.text(3);
        p.info = st.text(4);
        p.birthday = st.text(5);
        p.code_shenase_meli = st.text(6);
        p.code_eghtesadi = st.text(7);
        p.postal_code = st.text(8);
        p.person_group = st.text(9);
        // These fields are joined once here; filter adds the address and searches the result
        // together with the name and phone.
        p.searchText = p.code_shenase_meli + QLatin1Char(' ') + p.code_eghtesadi + QLatin1Char(' ') + p.postal_code
                       + QLatin1Char(' ') + p.birthday + QLatin1Char(' ') + p.info;
        // Counted after the access check, so the alert number covers only persons this user can
        // see in the list.
        if (isBirthdayWithin(p.birthday, alertDays))
            ++out.birthdayAlertCount;
        if (!p.person_group.isEmpty())
            p.groupIds = Person::groupIdsOf(p.person_group);
        // The six sums; a sum stored with more digits than a double holds (rare) keeps its text.
        const PersonBalance::Sums sums = PersonBalance::Sums::read(st, 11, p.LONG_AMOUNTS);
        PersonBalance::Amount cheque;
        // A person without counted cheques keeps the default Amount. The long text is looked up
        // only when at least one long sum exists, which spares a hash lookup per person in the
        // usual case.
        if (chequePersons.contains(p.person_id))
            cheque = {chequeSums.value(p.person_id),
                      longChequeSums.isEmpty() ? QString() : longChequeSums.value(p.person_id)};
        const PersonBalance::Amount balance = PersonBalance::of(sums, cheque);
        p.balance = balance.value;
        if (!balance.longText.isEmpty())
            p.LONG_AMOUNTS.set(Person_i::BALANCE_TEXT, balance.longText);
        if (!notePrefix.isEmpty()) {
            // A person with no dated document on this side gets no note and keeps the default sort
            // key of Person_i.
            if (const auto it = latest.constFind(p.person_id); it != latest.constEnd() && it->longDate > 0) {
                p.sortKey = it->longDate;
                p.DATE_TIME = it->dateTime;
                p.noteText = notePrefix + it->dateTime;
            }
        } else if (code == 11) {
            const std::optional<int> d = MyDate::howMuchDayToBirthday(p.birthday);
            if (!d) {
                // 370 is more than the days in a year, so persons whose birthday is absent or
                // unreadable come after those with a day count when the keys are sorted upwards.
                p.sortKey = 370;
            } else if (*d == 0) {
                p.noteText = QStringLiteral("تولد: ") + Test::green(Test::bold(QStringLiteral(" (امروز) ")));
            } else {
                p.sortKey = *d;
                p.noteText = QStringLiteral("تولد: ") + p.birthday + QStringLiteral(" (") + QString::number(*d)
                             + QStringLiteral(" روز دیگه") + QStringLiteral(")");
            }
        }
        out.all.append(std::move(p));
    }
    // The positions are sorted, not the persons: a person is large, and each is moved once.
    // The same comparisons run over the same first order, so the order is the one sorting the
    // persons themselves would give, equal keys included.
    const auto sortBy = [&out](auto less) {
        std::vector<qsizetype> order(size_t(out.all.size()));
        for (qsizetype i = 0; i < out.all.size(); ++i)
            order[size_t(i)] = i;
        std::sort(order.begin(), order.end(),
                  [&](qsizetype a, qsizetype b) { return less(out.all.at(a), out.all.at(b)); });
        QList<Person_i> sorted;
        sorted.reserve(out.all.size());
        for (const qsizetype i : order)
            sorted.append(std::move(out.all[i]));
        out.all = std::move(sorted);
    };
    switch (code) {
    case 1:
        sortBy(
            [](const Person_i &a, const Person_i &b) { return FarsiUtils::comparePersianSmart(a.name, b.name) < 0; });
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        // The key is the document date, so the latest comes first. The comparison has to stay
        // strict, here and in the other orders: std::sort requires that equal elements compare
        // false both ways.
        sortBy([](const Person_i &a, const Person_i &b) { return a.sortKey > b.sortKey; });
        break;
    case 6:
        sortBy([](const Person_i &a, const Person_i &b) { return a.balance > b.balance; });
        break;
    case 9:
        sortBy([](const Person_i &a, const Person_i &b) { return a.balance < b.balance; });
        break;
    case 11:
        sortBy([](const Person_i &a, const Person_i &b) { return a.sortKey < b.sortKey; });
        break;
    // Codes 7, 8 and 10 arrive already ordered by the query.
    default:
        break;
    }
    return out;
}

// The list is taken by non-const reference because prepared search items and scores are cached in
// its persons. The steps build on each other: search first, then birthdays or tags, then pins,
// each keeping the order it receives unless it sorts.
QList<Person_i> filter(QList<Person_i> &all, const QString &text, bool birthdayMode, const QList<qint64> &tags,
                       const QList<qint64> &pins, SearchEngin::Index *search)
{
    const auto prepared = [](Person_i &p) -> const SearchEngin::Item & {
        // Prepared once per person and reused for later searches. Once set it is not rebuilt here,
        // so a person whose texts change needs searchItem cleared or a fresh load.
        if (!p.searchItem)
            p.searchItem = std::make_shared<const SearchEngin::Item>(SearchEngin::prepareItem(
                p.info + QLatin1Char(' ') + p.address + QLatin1Char(' ') + p.searchText, p.name, p.phone));
        return *p.searchItem;
    };
    QList<Person_i> work;
    if (text.isEmpty()) {
        // With no text the persons keep the order that load gave them, and old scores are left as
        // they are because nothing below reads them.
        work = all;
        if (search)
            search->search(text); // a blank text forgets the previous hits
    } else if (search) {
        // Only the size is compared, so a changed list of equal length would not be noticed here;
        // that is why the caller has to clear the index. A hit's index is a position in this same
        // list, and a stale index would point at the wrong persons.
        if (search->size() != all.size()) {
            QList<SearchEngin::Item> items;
            items.reserve(all.size());
            for (Person_i &p : all)
                items.append(prepared(p));
            search->setItems(std::move(items));
        }
        for (const SearchEngin::Hit &h : search->search(text)) {
            Person_i &p = all[h.index];
            p.score = h.score;
            work << p;
        }
        // Stable, so persons with equal scores stay in the order in which the hits were returned.
        std::stable_sort(work.begin(), work.end(),
                         [](const Person_i &a, const Person_i &b) { return a.score > b.score; });
    } else {
        const SearchEngin::Query query = SearchEngin::prepareQuery(text);
        for (Person_i &p : all) {
            const SearchEngin::Item &item = prepared(p);
            // mayScore rules a person out before the full scoring; one it rejects gets 0 and is
            // dropped by the test below.
            p.score = SearchEngin::mayScore(item, query) ? SearchEngin::scoreItem(item, query) : 0;
            if (p.score > 0)
                work << p;
        }
        std::stable_sort(work.begin(), work.end(),
                         [](const Person_i &a, const Person_i &b) { return a.score > b.score; });
    }
    if (birthdayMode) {
        QList<std::pair<int, Person_i>> soon;
        const int alertDays = Settings::birthdayAlertDays();
        // Runs on the search result, so text and birthday mode combine. Persons 3, 0 and 7 days
        // away come out as 0, 3, 7, and equal days keep their earlier order.
        for (const Person_i &p : work)
            if (isBirthdayWithin(p.birthday, alertDays))
                soon.append({MyDate::howMuchDayToBirthday(p.birthday).value_or(370), p});
        std::stable_sort(soon.begin(), soon.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<Person_i> out;
        for (const auto &s : soon)
            out << s.second;
        return out;
    }
    if (!tags.isEmpty()) {
        QList<Person_i> kept;
        // One shared group is enough: with tags {3, 5} a person in groups {5, 9} stays, and one in
        // no group goes.
        for (const Person_i &p : work)
            if (std::any_of(p.groupIds.cbegin(), p.groupIds.cend(), [&](qint64 g) { return tags.contains(g); }))
                kept << p;
        work = kept;
    }
    if (pins.isEmpty() || work.isEmpty())
        return work;
    QList<Person_i> pinned, others;
    // Pinned persons keep the order of the list, not that of the pins: A, B, C, D with pins {D, B}
    // gives B, D, A, C. A pin the search or tags removed does not come back.
    for (const Person_i &p : work)
        (pins.contains(p.person_id) ? pinned : others) << p;
    return pinned + others;
}

// Adds exactly first and turns the finished sum into a double, so rounding happens once and not at
// each person.
double total(const QList<Person_i> &shown) { return exactTotal(shown).value(); }

AmountTotal exactTotal(const QList<Person_i> &shown)
{
    AmountTotal t;
    for (const Person_i &p : shown)
        t.add(p.balance, p.LONG_AMOUNTS.text(Person_i::BALANCE_TEXT));
    return t;
}

QString pinnedItemsPreferenceKey() { return Login::getLoginUserName() + QStringLiteral("_person_list_pinned_items"); }

QList<qint64> readPinnedPersonIds()
{
    const QStringList stored =
        MyPreferences::getPrefrences().getStringList(pinnedItemsPreferenceKey()).value_or(QStringList());
    QList<qint64> ids;
    // One prepared statement serves the whole loop. It has to be reset before each new id is bound
    // and stepped.
    SqlStatement live =
        DB::db().prepare(QStringLiteral("SELECT 1 FROM person WHERE person_id = ? AND remove = 0 LIMIT 1"));
    for (const QString &text : stored) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        // Stored texts "12", "x", "12", "7" give 12 and 7, provided both persons are still live.
        if (!ok || ids.contains(id))
            continue;
        // A pin of a person that is gone would take a place for good.
        live.reset();
        live.bind(1, id);
        if (!live.step())
            continue;
        ids << id;
        // Only accepted ids count towards the ten, so skipped entries do not push out later valid
        // pins.
        if (ids.size() == 10)
            break;
    }
    return ids;
}

// Replaces the stored list with the ids in the given order. Repeats, dead persons and the limit of
// ten are not checked here but in readPinnedPersonIds.
void savePinnedPersonIds(const QList<qint64> &ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    MyPreferences::getPrefrences().setStringList(pinnedItemsPreferenceKey(), texts);
}

// Inside the body, deletePersons is the flag, not this function. The two flags are independent;
// with both false nothing is deleted, yet each id still counts as done.
int deletePersons(const QList<qint64> &ids, bool deleteHistory, bool deletePersons)
{
    SyncBatch batch; // one run after the loop, not one per write
    int done = 0;
    for (qint64 id : ids) {
        // Created anew for each person, so the deletion and the clearing of history are committed
        // together. An exception leaves the loop before commit and before done is raised.
        Transaction unit;
        if (deletePersons)
            DB::softDelete(Person::TABLE, {{Person::ID, id}}, true);
        if (deleteHistory)
            Person::setPersonClearHistory(id, deletePersons);
        unit.commit();
        ++done;
    }
    return done;
}

} // namespace PersonList
