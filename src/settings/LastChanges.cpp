/*
 * Builds one list of changes, newest first, out of several database tables. read() asks sources()
 * for a description of each table in the sections that are on; readSource() turns a description
 * into a query and its rows into entries, with captions made by the description's own function.
 * One Names object serves a whole read, so names come from memory instead of a query per row.
 * applyChk() filters the entries already read without touching the database, and handelClick()
 * opens a record from an entry's table name and id. Since read() replaces both lists, the filters
 * have to be applied again after it.
 */
#include "settings/LastChanges.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/InOut.h"
#include "records/Pay_Recive.h"
#include "records/Withdrawal.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

using Struct = LastChanges::Struct;

// The three texts of a kind of change, by status.
struct Prefixes
{
    QString added, edited, deleted;
    const QString &of(int status) const
    {
        // Any status other than Deleted or Edited falls through to the text for an added record,
        // the default 0 of a Struct included.
        return status == LastChanges::Deleted ? deleted : status == LastChanges::Edited ? edited : added;
    }
};

// The names of persons and holders, each table read once per read of the log: a person's name
// as Person::getName gives it (-1 the shop, 0 or a missing person nothing), a holder's name and
// type label as FundAcc gives them (the live row before a removed copy).
class Names
{
public:
    QString person(qint64 id)
    {
        if (id == -1) {
            // A flag marks the name as read, not a test for an empty string, so that a shop
            // without a name is not looked up again on each call.
            if (!m_shopRead) {
                m_shop = Person::getName(-1);
                m_shopRead = true;
            }
            return m_shop;
        }
        if (id == 0)
            return {};
        if (!m_personsRead) {
            SqlStatement st =
                DB::db().prepare(QStringLiteral("SELECT person_id, name FROM person ORDER BY remove, id"));
            while (st.step())
                m_persons.insert(st.int64(0), st.text(1)); // keeps the first of each id
            m_personsRead = true;
        }
        return m_persons.value(id);
    }

    QString holderName(qint64 id) { return holder(id).first; }

    QString holderType(qint64 id)
    {
        // An id without a row comes back from holder() with type 0 and an empty name.
        switch (holder(id).second) {
        case FundAcc::TYPE_BANK:
            return QStringLiteral("حساب بانکی");
        case FundAcc::TYPE_CASH:
            return QStringLiteral("صندوق");
        default:
            return {};
        }
    }

private:
    std::pair<QString, qint64> holder(qint64 id)
    {
        if (!m_holdersRead) {
            SqlStatement st =
                DB::db().prepare(QStringLiteral("SELECT fund_acc_id, name, type FROM fund_acc ORDER BY remove, id"));
            while (st.step()) {
                const qint64 key = st.int64(0);
                // Rows arrive with the lower remove value first, and QHash::insert would replace
                // an earlier value, so this test is what lets a live row win over a removed copy
                // of the same holder.
                if (!m_holders.contains(key))
                    m_holders.insert(key, {st.text(1), Test::tInt(st.text(2))});
            }
            m_holdersRead = true;
        }
        // value() gives a default pair for an unknown id, so callers need no check of their own.
        return m_holders.value(id);
    }

    QHash<qint64, QString> m_persons;
    QHash<qint64, std::pair<QString, qint64>> m_holders;
    QString m_shop;
    bool m_personsRead = false, m_holdersRead = false, m_shopRead = false;
};

// One source of the log: a table (or one type of holders), the columns it needs besides its
// business id and stamps, and what a row says.
struct Source
{
    // The descriptions in sources() fill these fields by position, so a new field belongs at the
    // end, or every initialiser there has to change with it.
    QString table;
    QString extraColumns; // "a, b" read after the four stamps, as columns 4, 5 …
    // When set, the query is limited to the rows whose year column equals G::year(); it is off for
    // the tables of persons, goods and holders.
    bool yearly = false;
    QString where; // a further condition written here, never from input
    // Fills the caption of an entry whose status is known.
    std::function<void(Struct &, const SqlStatement &, Names &)> caption;
    // Compares the two times as integers (persons) rather than as texts.
    bool integerTimes = false;
};

int statusOf(const SqlStatement &st, bool integerTimes)
{
    // The remove mark is tested before the times, so a record that was edited and then deleted
    // counts as deleted.
    if (Test::tInt(st.text(3)) == 1)
        return LastChanges::Deleted;
    // A row whose two stamps are equal has not been written since its insert: 1000 and 1000 give
    // Added, 1000 and 1005 give Edited.
    const QString inserted = st.text(1), updated = st.text(2);
    const bool same = integerTimes ? Test::tInt(inserted) == Test::tInt(updated) : inserted == updated;
    return same ? LastChanges::Added : LastChanges::Edited;
}

// Appends the entries of one source to out in the order the database returns them; sorting is left
// to read(), once all the sources are in.
void readSource(const Source &s, const QString &user, Names &names, QList<Struct> &out)
{
    // The first column's name is built from the table's name, so a table can only be a source if
    // its business id is called that name followed by _id. The four columns selected here are
    // fixed, which is why the captions find their own from column 4 on.
    QString sql =
        QStringLiteral("SELECT ") + s.table + QStringLiteral("_id, insert_time_milli, update_time_milli, remove");
    if (!s.extraColumns.isEmpty())
        sql += QStringLiteral(", ") + s.extraColumns;
    // The condition 1 is true for each row; it is there so that the optional conditions below can
    // all start with AND, whichever of them are used.
    sql += QStringLiteral(" FROM ") + s.table + QStringLiteral(" WHERE 1");
    if (!s.where.isEmpty())
        sql += QStringLiteral(" AND ") + s.where;
    if (s.yearly)
        sql += QStringLiteral(" AND year = ?1");
    // The parameters are numbered, so ?2 is bound once for both comparisons and keeps its number
    // when the year condition is absent.
    if (!user.isEmpty())
        sql += QStringLiteral(" AND (insert_by_user = ?2 OR update_by_user = ?2)");
    SqlStatement st = DB::db().prepare(sql);
    // The binds repeat the conditions under which the placeholders were added above; the two have
    // to change together, or a value is bound to a parameter the query lacks.
    if (s.yearly)
        st.bind(1, qint64(G::year()));
    if (!user.isEmpty())
        st.bind(2, user);
    while (st.step()) {
        Struct e;
        e.rowId = Test::tInt(st.text(0));
        e.tableName = s.table;
        // Column 2 is the time of the last write, so an old record that was edited today appears
        // among today's changes and not at the time of its insert.
        e.timeMilli = Test::tInt(st.text(2));
        // The status has to be set before the caption function runs, because that function picks
        // its prefix from e.status.
        e.status = statusOf(st, s.integerTimes);
        s.caption(e, st, names);
        out.append(std::move(e));
    }
}

// A caption of a prefix by status and the text of column 4.
auto named(Prefixes p)
{
    // The prefixes are moved into the function object, which is called long after the argument p
    // is gone. Column 4 has to be the text to show, so a source using this names that column first
    // in extraColumns.
    return [p = std::move(p)](Struct &e, const SqlStatement &st, Names &) { e.caption = p.of(e.status) + st.text(4); };
}

QList<Source> sources(bool persons, bool products, bool finance)
{
    QList<Source> out;
    if (persons) {
        // The stamps of this table are compared as numbers, the last field being true, so two
        // spellings of the same time still count as equal.
        out << Source{
            Person::TABLE,
            QStringLiteral("name"),
            false,
            {},
            named({QStringLiteral("شخص جدید: "), QStringLiteral("ویرایش شخص: "), QStringLiteral("حذف شخص: ")}),
            true};
        out << Source{Buy_Sell::TABLE,
                      QStringLiteral("seller_id, buyer_id"),
                      true,
                      {},
                      [](Struct &e, const SqlStatement &st, Names &names) {
                          // A sale names its buyer, a purchase its seller; an invoice between two
                          // persons says nothing.
                          const qint64 seller = Test::tInt(st.text(4)), buyer = Test::tInt(st.text(5));
                          // The id -1 stands for the shop. Seller -1 and buyer 42 give a sale with
                          // the name of person 42; seller 42 and buyer -1 give a purchase with the
                          // same name. With neither at -1 the caption stays empty, yet the entry
                          // is still listed.
                          if (seller == -1)
                              e.caption = Prefixes{QStringLiteral("فروش جدید: "), QStringLiteral("ویرایش فروش: "),
                                                   QStringLiteral("حذف فروش: ")}
                                              .of(e.status)
                                          + names.person(buyer);
                          else if (buyer == -1)
                              e.caption = Prefixes{QStringLiteral("خرید جدید: "), QStringLiteral("ویرایش خرید: "),
                                                   QStringLiteral("حذف خرید: ")}
                                              .of(e.status)
                                          + names.person(seller);
                      }};
        out << Source{Pay_Recive::TABLE,
                      QStringLiteral("payer_id, receiver_id"),
                      true,
                      {},
                      [](Struct &e, const SqlStatement &st, Names &names) {
                          const qint64 payer = Test::tInt(st.text(4)), receiver = Test::tInt(st.text(5));
                          // Only a receiver of -1 makes the entry a receipt. A payment from person
                          // 5 to person 8 therefore reads as a payment and names person 8, unlike
                          // an invoice between two persons, which gets no text.
                          if (receiver != -1)
                              e.caption = Prefixes{QStringLiteral("پرداخت جدید: "), QStringLiteral("ویرایش  پرداخت: "),
                                                   QStringLiteral("حذف پرداخت: ")}
                                              .of(e.status)
                                          + names.person(receiver);
                          else
                              e.caption = Prefixes{QStringLiteral("دریافتی جدید: "), QStringLiteral("ویرایش دریافتی: "),
                                                   QStringLiteral("حذف دریافت؛ ")}
                                              .of(e.status)
                                          + names.person(payer);
                      }};
    }
    if (products) {
        const Prefixes goods{QStringLiteral("کالای جدید: "), QStringLiteral("ویرایش کالا: "),
                             QStringLiteral("حذف کالا: ")};
        out << Source{Product::TABLE, QStringLiteral("name"), false, {}, named(goods)};
        out << Source{SKU::TABLE, QStringLiteral("name"), false, {}, named(goods)};
        out << Source{
            InOut::TABLE, QStringLiteral("name, input"), true, {}, [](Struct &e, const SqlStatement &st, Names &) {
                // The sign of input decides the wording: 3 is an entry, while 0 and -3 are both
                // worded as an exit.
                const bool entry = Test::tDouble(st.text(5)) > 0;
                const Prefixes p = entry ? Prefixes{QStringLiteral("ورودی جدید: "), QStringLiteral("ویرایش ورودی: "),
                                                    QStringLiteral("حذف ورودی: ")}
                                         : Prefixes{QStringLiteral("خروجی جدید: "), QStringLiteral("ویرایش خروجی: "),
                                                    QStringLiteral("حذف خروجی: ")};
                e.caption = p.of(e.status) + st.text(4);
            }};
    }
    if (finance) {
        out << Source{
            Cost::TABLE,
            QStringLiteral("name"),
            true,
            {},
            named({QStringLiteral("هزینه جدید: "), QStringLiteral("هزینه جدید: "), QStringLiteral("حذف هزینه: ")})};
        out << Source{
            Cheque::TABLE,
            QStringLiteral("payer_id, amount"),
            true,
            {},
            [](Struct &e, const SqlStatement &st, Names &) {
                // The amount is handed to the formatter both as a number and through its stored
                // text. A payer of -1, the shop, selects the wording for money paid out, any other
                // payer the one for money received.
                const QString amount = st.text(5);
                const QString part =
                    (Test::tInt(st.text(4)) == -1 ? QStringLiteral("مبلغ پرداختی: ") : QStringLiteral("مبلغ دریافتی: "))
                    + Formater::amount(Test::tDouble(amount), Test::longAmountText(amount)) + QLatin1Char(' ')
                    + G::currency();
                e.caption =
                    Prefixes{QStringLiteral("چک جدید: "), QStringLiteral("چک جدید: "), QStringLiteral("حذف چک: ")}.of(
                        e.status)
                    + part;
            }};
        // This table is read twice, once for each type, so that each type gets its own prefixes; a
        // row of a third type would not be listed. Both sources leave the same table name on their
        // entries, so a click on either opens the same view.
        out << Source{
            FundAcc::TABLE, QStringLiteral("name"), false, QStringLiteral("type = 1"),
            named({QStringLiteral("صندوق جدید: "), QStringLiteral("صندوق جدید: "), QStringLiteral("حذف صندوق: ")})};
        out << Source{FundAcc::TABLE, QStringLiteral("name"), false, QStringLiteral("type = 2"),
                      named({QStringLiteral("حساب جدید بانکی: "), QStringLiteral("ویرایش حساب بانکی: "),
                             QStringLiteral("حذف حساب بانکی: ")})};
        out << Source{Deposit::TABLE,
                      QStringLiteral("fund_acc_id"),
                      true,
                      {},
                      [](Struct &e, const SqlStatement &st, Names &names) {
                          e.caption = Prefixes{QStringLiteral("واریزی جدید: "), QStringLiteral("ویرایش واریزی: "),
                                               QStringLiteral("حذف واریزی: ")}
                                          .of(e.status)
                                      + names.holderName(Test::tInt(st.text(4)));
                      }};
        out << Source{Withdrawal::TABLE,
                      QStringLiteral("fund_acc_id"),
                      true,
                      {},
                      [](Struct &e, const SqlStatement &st, Names &names) {
                          e.caption = Prefixes{QStringLiteral("برداشت جدید: "), QStringLiteral("ویرایش برداشت: "),
                                               QStringLiteral("حذف برداشت: ")}
                                          .of(e.status)
                                      + names.holderType(Test::tInt(st.text(4)));
                      }};
    }
    // This source belongs to the persons section but comes after the finance ones. The position
    // matters only for changes with equal times, which stay in the order of the sources.
    if (persons)
        out << Source{BackBuySell::TABLE,
                      QStringLiteral("seller_id, buyer_id"),
                      true,
                      {},
                      [](Struct &e, const SqlStatement &st, Names &names) {
                          // The larger id is the other party, as the shop's -1 is below any
                          // positive id: seller -1 and buyer 42 give 42, seller 57 and buyer -1
                          // give 57.
                          const qint64 id = std::max(Test::tInt(st.text(4)), Test::tInt(st.text(5)));
                          e.caption =
                              Prefixes{QStringLiteral("برگشت کالای جدید: "), QStringLiteral("ویرایش برگشت کالا: "),
                                       QStringLiteral("حذف برگشت کالا: ")}
                                  .of(e.status)
                              + names.person(id);
                      }};
    return out;
}

} // namespace

LastChanges::LastChanges(QString userName) : m_user(std::move(userName)) { }

void LastChanges::read()
{
    arrayAll.clear();
    arrayToShow.clear();
    // The names live as long as this one read, so a person renamed since the last read appears
    // under the new name.
    Names names;
    for (const Source &s : sources(persons, products, finance))
        readSource(s, m_user, names, arrayAll);
    // The sort is stable: times 5, 9, 9 become 9, 9, 5 with the two nines still in the order they
    // were read, so equal times do not change places between reads of the same data.
    std::stable_sort(arrayAll.begin(), arrayAll.end(),
                     [](const Struct &a, const Struct &b) { return a.timeMilli > b.timeMilli; });
    arrayToShow = arrayAll;
}

void LastChanges::applyChk()
{
    // With all three kinds on, the status test is skipped altogether.
    const bool allKinds = showAdded && showEdited && showDeleted;
    arrayToShow.clear();
    // Filtering starts from arrayAll each time and keeps its order, so loosening a filter brings
    // entries back without another read.
    for (const Struct &e : std::as_const(arrayAll)) {
        // An entry with an empty caption passes only while the search text is empty.
        if (!search.isEmpty() && !e.caption.contains(search, Qt::CaseSensitive))
            continue;
        if (!allKinds) {
            const bool on = (e.status == Added && showAdded) || (e.status == Edited && showEdited)
                            || (e.status == Deleted && showDeleted);
            if (!on)
                continue;
        }
        arrayToShow.append(e);
    }
}

void LastChanges::handelClick(const Struct &entry)
{
    // The entry is matched by table name, so each table listed in sources() needs a branch here;
    // for a name without one the click does nothing.
    const QString &t = entry.tableName;
    const qint64 id = entry.rowId;
    if (t == Person::TABLE)
        Person::view(id);
    else if (t == Buy_Sell::TABLE)
        Buy_Sell::view(id);
    else if (t == Pay_Recive::TABLE)
        Pay_Recive::view(id);
    else if (t == Cheque::TABLE)
        Cheque::view(id);
    else if (t == Cost::TABLE)
        Cost::view(id);
    else if (t == FundAcc::TABLE)
        FundAcc::view(id);
    else if (t == Withdrawal::TABLE)
        Withdrawal::view(id);
    else if (t == Deposit::TABLE)
        Deposit::view(id);
    else if (t == SKU::TABLE)
        SKU::view(id);
    else if (t == Product::TABLE)
        Product::view(id);
    else if (t == InOut::TABLE)
        InOut::view(id);
    else if (t == BackBuySell::TABLE)
        BackBuySell::view(id);
}
