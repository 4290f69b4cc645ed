/*
 * Looks persons up by id, name or phone, works out their balances and maintains the six sums
 * cached in each person's row. The sums come from one year's live invoices, payments and returns:
 * collect adds them up, personUpdateSums writes them back and clears must_update. Balances are
 * built from those cached sums and the passed cheques, so they are only as fresh as the last
 * recomputation. The ids 0 and -1 stand apart: neither gets sums or a balance, and -1 takes the
 * store's name. Recompute and PersonLink call in through the routines that installRecompute and
 * installLinks hand them, so both have to run first.
 */
#include "person/Person.h"
#include "records/PersonLink.h"
#include "records/Inventory.h"

#include "core/LongAmounts.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbWorker.h"
#include "db/Recompute.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/InOut.h"
#include "records/Pay_Recive.h"

#include <QFuture>

#include <cmath>
#include <utility>

// The six sums are text columns because a sum too long for a double is stored as its exact digits.
// Columns the queries here also use, such as remove and must_update, are not listed and have to
// come from the appended tail.
QList<Colume> Person::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {SELL, TEXT_DEFAULT},
        {BUY, TEXT_DEFAULT},
        {PAY, TEXT_DEFAULT},
        {RECEIVE, TEXT_DEFAULT},
        {BACK_FROM_SELL, TEXT_DEFAULT},
        {BACK_FROM_BUY, TEXT_DEFAULT},
        {PHONE, TEXT_DEFAULT},
        {ADDRESS, TEXT_DEFAULT},
        {POSTAL_CODE, TEXT_DEFAULT},
        {PERSON_GROUP, TEXT_DEFAULT},
        {BIRTHDAY, TEXT_DEFAULT},
        {CODE_SHENASE_MELI, TEXT_DEFAULT},
        {CODE_EGHTESADI, TEXT_DEFAULT},
        {LOCATION, TEXT_DEFAULT},
        {LINK, TEXT_DEFAULT},
        {VIEW, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// --- look-ups ------------------------------------------------------------------------------

Person_i Person::getInstance(qint64 personId)
{
    Person_i p;
    // The cells below are read by position, so this list and the indexes must change together.
    // There is no filter on remove, so a deleted person can still be read; an id without a row
    // gives a default Person_i.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT person_id, name, sell, buy, pay, receive, back_from_sell, back_from_buy, phone, address, "
        "postal_code, person_group, birthday, code_shenase_meli, code_eghtesadi, location, link, info, "
        "update_time_milli FROM person WHERE person_id = ? LIMIT 1"));
    st.bind(1, personId);
    if (!st.step())
        return p;
    p.person_id = st.int64(0);
    p.name = st.text(1);
    // Read through LONG_AMOUNTS under the column's name, not as a plain double, because the cell
    // may hold a long amount's exact text.
    const auto sum = [&](int column, const QString &name) { return p.LONG_AMOUNTS.read(name, st, column); };
    p.sell = sum(2, SELL);
    p.buy = sum(3, BUY);
    p.pay = sum(4, PAY);
    p.receive = sum(5, RECEIVE);
    p.back_from_sell = sum(6, BACK_FROM_SELL);
    p.back_from_buy = sum(7, BACK_FROM_BUY);
    p.phone = st.text(8);
    p.address = st.text(9);
    p.postal_code = st.text(10);
    p.person_group = st.text(11);
    p.birthday = st.text(12);
    p.code_shenase_meli = st.text(13);
    p.code_eghtesadi = st.text(14);
    p.location = st.text(15);
    p.link = st.text(16);
    p.info = st.text(17);
    p.update_time_milli = Test::tInt(st.text(18));
    return p;
}

QString Person::getName(qint64 personId)
{
    // The store itself goes by -1: its login name, or a fixed word for "myself" when that is
    // empty. An id of 0 means nobody and gives an empty name without a query.
    if (personId == -1) {
        const QString store = Login::getLoginStoreName();
        return store.isEmpty() ? QStringLiteral("خودم") : store;
    }
    if (personId == 0)
        return {};
    return getStringValue(TABLE, NAME, personId);
}

QString Person::getDefPhone(qint64 personId) { return getStringValue(TABLE, PHONE, personId); }
QString Person::getPostalCode(qint64 personId) { return getStringValue(TABLE, POSTAL_CODE, personId); }
QString Person::getAddress(qint64 personId) { return getStringValue(TABLE, ADDRESS, personId); }

// The store's own id, -1, counts as existing without a look at the table; for other ids a deleted
// person counts as missing.
bool Person::isExist(qint64 personId)
{
    if (personId == -1)
        return true;
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT 1 FROM person WHERE person_id = ? AND remove = 0 LIMIT 1"));
    st.bind(1, personId);
    return st.step();
}

// The statement must have two placeholders, the value first and then the id to leave out. Passing
// the id of the person being edited keeps that person's own name or phone from counting as a
// duplicate.
static bool existsOther(const QString &sql, const QString &value, qint64 exceptId)
{
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, value);
    st.bind(2, exceptId);
    return st.step();
}

bool Person::isPersonExistByName(const QString &name, qint64 exceptId)
{
    return existsOther(QStringLiteral("SELECT 1 FROM person WHERE remove = 0 AND name = ? AND person_id != ? LIMIT 1"),
                       name, exceptId);
}

bool Person::isPersonExistByPhone(const QString &phone, qint64 exceptId)
{
    return existsOther(QStringLiteral("SELECT 1 FROM person WHERE remove = 0 AND phone = ? AND person_id != ? LIMIT 1"),
                       phone, exceptId);
}

QStringList Person::persons()
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT name FROM person WHERE remove = 0 ORDER BY id"));
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

QList<qint64> Person::groupIdsOf(const QString &personGroup)
{
    QList<qint64> ids;
    // Ids are joined by '#', and empty parts are skipped: "#3##12#" gives 3 and 12. Parts that do
    // not read as a number above 0 are dropped, while repeated ids stay, in their order.
    for (const QString &part : personGroup.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        const qint64 id = Test::tInt(part);
        if (id > 0)
            ids << id;
    }
    return ids;
}

void Person::plusView(qint64 personId)
{
    // The addition happens inside the statement, so no count read earlier can overwrite a newer
    // one.
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE person SET view = view + 1 WHERE person_id = ?"));
    st.bind(1, personId);
    st.exec();
}

void Person::view(qint64 personId)
{
    if (personId <= 0)
        return;
    ScreenHooks::open(QStringLiteral("ActivityViewPerson"), {{ID, personId}});
}

void Person::remove(qint64 personId) { DB::softDelete(TABLE, {{ID, personId}}, true); }

namespace {

// The live documents of the current year with their dates and their two persons: those of one
// person (on either side), or for no person all of them, without their ids.
template <typename Record>
QList<Record> personDocumentRows(qint64 personId, const QString &table, const QString &idColumn, qint64 Record::*id,
                                 const QString &firstColumn, qint64 Record::*first, const QString &secondColumn,
                                 qint64 Record::*second)
{
    const bool one = personId > 0;
    QString sql = QStringLiteral("SELECT %1, date_time, %2, %3 FROM %4 WHERE remove = 0 AND year = ?")
                      .arg(idColumn, firstColumn, secondColumn, table);
    // This condition brings two more placeholders, bound below under the same flag; the two places
    // must stay in step.
    if (one)
        sql += QStringLiteral(" AND (%1 = ? OR %2 = ?)").arg(firstColumn, secondColumn);
    SqlStatement st = DB::db().prepare(sql + QStringLiteral(" ORDER BY id"));
    st.bind(1, DB::currentYear());
    if (one) {
        st.bind(2, personId);
        st.bind(3, personId);
    }
    QList<Record> list;
    while (st.step()) {
        // The member pointers let one body fill either record type. Only the id, the date in both
        // forms and the two persons are set; the other fields keep their defaults, so these rows
        // are no basis for amounts.
        Record r;
        r.*id = one ? st.int64(0) : 0;
        r.date_time = st.text(1);
        r.*first = Test::tInt(st.text(2));
        r.*second = Test::tInt(st.text(3));
        r.longDate = MyDate::convertDateToLongDate(r.date_time);
        list << r;
    }
    return list;
}

} // namespace

QList<Buy_Sell_i> Person::get_buy_sell_array(qint64 personId)
{
    return personDocumentRows(personId, Buy_Sell::TABLE, Buy_Sell::ID, &Buy_Sell_i::buy_sell_id, Buy_Sell::BUYER_ID,
                              &Buy_Sell_i::buyer_id, Buy_Sell::SELLER_ID, &Buy_Sell_i::seller_id);
}

QList<Pay_Recive_i> Person::get_pay_recive_array(qint64 personId)
{
    return personDocumentRows(personId, Pay_Recive::TABLE, Pay_Recive::ID, &Pay_Recive_i::pay_recive_id,
                              Pay_Recive::PAYER_ID, &Pay_Recive_i::payer_id, Pay_Recive::RECEIVER_ID,
                              &Pay_Recive_i::receiver_id);
}

// --- cached sums ---------------------------------------------------------------------------

namespace {

// The totals of one person for one year, named from the side facing the person: what the person
// bought is in sell, what the person paid is in receive.
struct Sums
{
    AmountTotal sell, buy, pay, receive, backFromSell, backFromBuy;
};

// The documents of one table naming the person on either side, each amount added to the
// first side's total when the person stands there, else to the second's; an amount stored with
// more digits than a double holds counts with every digit. With `recompute`, the documents' own
// totals are recomputed first and the texts they store are added (the stored one where the
// recomputation writes nothing).
void collect(const QString &sql, qint64 personId, qint64 year, AmountTotal &asFirst, AmountTotal &asSecond,
             QString (*recompute)(qint64))
{
    // Keeps its own copy of the stored text, since a cell's view does not outlast the statement's
    // next step.
    struct Document
    {
        qint64 id;
        QByteArray stored;
        bool first;
    };
    QList<Document> documents;
    {
        // The block ends the statement before any document is recomputed below.
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, personId);
        st.bind(2, year);
        while (st.step()) {
            // The query must give the id, the amount and the two sides in this order. The first
            // side wins: an invoice with person 7 as both buyer and seller is added once, to the
            // buyer's total.
            const bool first = st.int64(2) == personId;
            if (!first && st.int64(3) != personId)
                continue;
            if (!recompute)
                (first ? asFirst : asSecond).addStored(st.utf8(1));
            else
                documents.append({st.int64(0), st.utf8(1).toByteArray(), first});
        }
    }
    // The selection is read to its end before the documents are rewritten.
    for (const Document &d : documents) {
        const QString written = recompute(d.id);
        AmountTotal &total = d.first ? asFirst : asSecond;
        // Only a null text means nothing was written; then the amount read by the selection is
        // still the current one.
        if (written.isNull())
            total.addStored(d.stored);
        else
            total.addStored(written.toUtf8());
    }
}

// A cached sum as it is stored: the double it has always been written as, or the exact text
// where a long amount is in it.
QString storedSum(const AmountTotal &sum)
{
    const QString exact = sum.longText();
    return exact.isEmpty() ? KeyValue::doubleText(sum.value()) : exact;
}

// NaN differs from everything, itself included, so a sum that is NaN is reported as changed on
// every run.
bool differs(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

// The six cached sums as the person's row holds them (sell, buy, pay, receive, back_from_sell,
// back_from_buy), each as the double it reads as and its long text (empty when short); all
// zero for no row.
struct StoredSums
{
    double value[6] = {0, 0, 0, 0, 0, 0};
    QString longText[6];
};

StoredSums storedSums(qint64 personId)
{
    static const QString sql = QStringLiteral(
        "SELECT sell, buy, pay, receive, back_from_sell, back_from_buy FROM person WHERE person_id = ? LIMIT 1");
    StoredSums sums;
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, personId);
    if (st.step())
        for (int i = 0; i < 6; ++i)
            sums.value[i] = LongAmounts::readStored(st.utf8(i), sums.longText[i]);
    return sums;
}

} // namespace

bool Person::update(qint64 personId, bool deep_update)
{
    if (personId == -1 || personId == 0)
        return false;
    // The year is settled here once and passed on, so all three kinds of documents are summed for
    // the same one.
    return update(personId, deep_update, DB::currentYear());
}

namespace {

// Person::update inside the caller's unit.
bool personUpdateSums(qint64 personId, bool deep_update, qint64 year)
{
    // The numbered placeholders let collect bind just two values, the person and the year,
    // although the person's id appears more than once.
    static const QString invoicesSql =
        QStringLiteral("SELECT buy_sell_id, amount, buyer_id, seller_id FROM buy_sell "
                       "WHERE (buyer_id = ?1 OR seller_id = ?1) AND remove = 0 AND year = ?2");
    // Two halves rather than one OR: with it, the planner walks the year's index over all the
    // year's payments for every person (the payments table has an index on the year alone).
    // The second half leaves out what the first took, so each payment is read once.
    static const QString paymentsSql =
        QStringLiteral("SELECT pay_recive_id, amount, payer_id, receiver_id FROM pay_recive "
                       "WHERE payer_id = ?1 AND remove = 0 AND year = ?2 "
                       "UNION ALL SELECT pay_recive_id, amount, payer_id, receiver_id FROM pay_recive "
                       "WHERE receiver_id = ?1 AND payer_id IS NOT ?1 AND remove = 0 AND year = ?2");
    static const QString returnsSql =
        QStringLiteral("SELECT back_buy_sell_id, amount, buyer_id, seller_id FROM back_buy_sell "
                       "WHERE (buyer_id = ?1 OR seller_id = ?1) AND remove = 0 AND year = ?2");
    static const QString writeSql = QStringLiteral(
        "UPDATE person SET sell = ?, buy = ?, pay = ?, receive = ?, back_from_sell = ?, back_from_buy = ?, "
        "must_update = 0 WHERE person_id = ?");

    Sums s;
    // The buyer is the first side and feeds sell, the seller feeds buy: an invoice of 500 with
    // this person as buyer adds 500 to sell. A deep update has each invoice recompute its own
    // total first.
    collect(invoicesSql, personId, year, s.sell, s.buy, deep_update ? &Buy_Sell::updateStoredAmount : nullptr);
    // The payer is the first side here, so what the person paid goes to receive and what the
    // person got goes to pay. Payments have no recomputation, so even a deep update takes their
    // amounts as stored. IS NOT in the second half also keeps a payment whose payer is NULL, which
    // != would drop.
    collect(paymentsSql, personId, year, s.receive, s.pay, nullptr);
    collect(returnsSql, personId, year, s.backFromSell, s.backFromBuy,
            deep_update ? &BackBuySell::updateStoredAmount : nullptr);

    const double sell = s.sell.value();
    const double buy = s.buy.value();
    const double pay = s.pay.value();
    const double receive = s.receive.value();
    const double backFromSell = s.backFromSell.value();
    const double backFromBuy = s.backFromBuy.value();

    // Has to be read before the write below; afterwards the row would hold the new sums and no
    // change would ever be found.
    const StoredSums old = storedSums(personId);
    // Written even when no sum has changed, because the same statement clears must_update. The
    // order of the bound values follows the SET list in writeSql.
    SqlStatement st = DB::db().prepare(writeSql);
    st.bind(1, storedSum(s.sell));
    st.bind(2, storedSum(s.buy));
    st.bind(3, storedSum(s.pay));
    st.bind(4, storedSum(s.receive));
    st.bind(5, storedSum(s.backFromSell));
    st.bind(6, storedSum(s.backFromBuy));
    st.bind(7, personId);
    st.exec();

    // These two arrays keep the order of StoredSums and of the SELECT that fills it; a different
    // order would compare one sum with another.
    const AmountTotal *now[6] = {&s.sell, &s.buy, &s.pay, &s.receive, &s.backFromSell, &s.backFromBuy};
    const double nowValue[6] = {sell, buy, pay, receive, backFromSell, backFromBuy};
    bool changed = false;
    for (int i = 0; i < 6; ++i)
        changed = changed || differs(nowValue[i], old.value[i]);
    // Equal doubles do not prove equal sums: 12345678901234567890 and 12345678901234567891 read as
    // the same double, so the exact texts decide.
    for (int i = 0; i < 6 && !changed; ++i)
        changed = now[i]->longText() != old.longText[i];
    return changed;
}

} // namespace

bool Person::update(qint64 personId, bool deep_update, qint64 year)
{
    if (personId == -1 || personId == 0)
        return false;
    // Recomputed documents and the person's row are committed together. setPersonClearHistory
    // calls this inside its own unit, so units do nest here.
    Transaction unit;
    const bool changed = personUpdateSums(personId, deep_update, year);
    unit.commit();
    return changed;
}

QFuture<bool> Person::update_by_thread(qint64 personId, bool deep_update)
{
    // Only -1 is answered at once; 0 goes to the worker, where update turns it away with false.
    if (personId == -1)
        return QtFuture::makeReadyFuture(false);
    // Taken now, on the caller's side, so a change of year while the job waits does not alter
    // which year it sums.
    const qint64 year = DB::currentYear();
    return DbWorker::run(Login::getLoginUserName(),
                         [personId, deep_update, year] { return update(personId, deep_update, year); });
}

static QList<qint64> personIds(bool flaggedOnly)
{
    SqlStatement st = DB::db().prepare(
        flaggedOnly ? QStringLiteral("SELECT person_id FROM person WHERE must_update = 1 AND remove = 0 ORDER BY id")
                    : QStringLiteral("SELECT person_id FROM person WHERE remove = 0 ORDER BY id"));
    // The list is complete before the caller updates anyone. That matters for the flagged persons,
    // as each update clears the very flag this selection filters on.
    QList<qint64> ids;
    while (st.step())
        ids << st.int64(0);
    return ids;
}

// One unit for the whole pass: all persons or none, and one commit instead of thousands.
static void updateEach(bool flaggedOnly)
{
    const qint64 year = DB::currentYear();
    Transaction unit;
    // Calls personUpdateSums rather than update, which would open a unit for each person, so the
    // check for -1 and 0 that update makes is repeated here.
    for (qint64 id : personIds(flaggedOnly))
        if (id != -1 && id != 0)
            personUpdateSums(id, true, year);
    unit.commit();
}

void Person::mustUpdate() { updateEach(true); }
void Person::updateAll() { updateEach(false); }

void Person::installRecompute()
{
    // Invoices and returns have their own earlier steps, so the persons sum their fresh totals.
    Recompute::setRoutine(Person::TABLE, [](const QList<qint64> &ids, const Recompute::Context &ctx) {
        // The year comes from the context and not from the current one, so a recomputation of
        // another year sums that year's documents.
        for (qint64 id : ids)
            update(id, true, ctx.year);
    });
}

void Person::installLinks()
{
    // Through these two callbacks PersonLink can refresh a person's sums or get a name from an id
    // alone. The called methods deal with 0 and -1 themselves.
    PersonLink::setUpdate([](qint64 id) { update(id); });
    PersonLink::setName([](qint64 id) { return getName(id); });
}

namespace {

PersonBalance::Amount chequeAmount(qint64 personId)
{
    // Cheques are not among the six cached sums, so they are asked for each time a balance is
    // worked out. The exact text travels with the double so that a long total keeps all its
    // digits.
    const AmountTotal cheques = Cheque::passedChequeTotal(personId, DB::currentYear());
    return {cheques.value(), cheques.longText()};
}

} // namespace

// Gives the double alone; a balance with more digits than it holds comes out rounded, where
// getDebit also carries the long text.
double Person::getDebitOnly(qint64 personId) { return getDebit(personId).value; }

PersonBalance::Amount Person::getDebit(qint64 personId)
{
    if (personId == 0 || personId == -1)
        return {};
    const Person_i p = getInstance(personId);
    return PersonBalance::of(PersonBalance::Sums::of(p), chequeAmount(personId));
}

AmountTotal Person::getDebitTotal(qint64 personId)
{
    if (personId == 0 || personId == -1)
        return {};
    // Same inputs as getDebit, but the result is an AmountTotal, for callers that go on adding to
    // it.
    const Person_i p = getInstance(personId);
    return PersonBalance::totalOf(PersonBalance::Sums::of(p), chequeAmount(personId));
}

QString Person::getNameByDebit(qint64 personId)
{
    if (personId == 0)
        return {};
    if (personId == -1)
        return Test::bold(getName(personId));
    const PersonBalance::Amount balance = getDebit(personId);
    const QString &text = balance.longText;
    // The sign is shown by the wording, not by the number: 0 and above get the first label, for
    // what remains to be paid, and below 0 the second, for what the person is owed. A balance of
    // -2500 is thus passed on as 2500 with the second label.
    const QString note = (balance.value >= 0 ? QStringLiteral(" (مانده: ") : QStringLiteral(" (طلب: "))
                         + Formater::amount(std::fabs(balance.value), LongAmounts::unsignedText(text))
                         + QLatin1Char(' ') + G::currency() + QLatin1Char(')');
    return Test::bold(getName(personId)) + Test::small(note);
}

// --- history clearing ----------------------------------------------------------------------

namespace {

// The two whole-number cells of each row a selection bound to (person, year) gives, read in
// full before the caller changes those rows.
QList<std::pair<qint64, qint64>> personClearIdPairs(const char *sql, qint64 personId, qint64 year)
{
    // The conversion is from Latin-1, so the statement has to stay plain ASCII.
    SqlStatement st = DB::db().prepare(QString::fromLatin1(sql));
    st.bind(1, personId);
    st.bind(2, year);
    QList<std::pair<qint64, qint64>> rows;
    while (st.step())
        rows.append({st.int64(0), st.int64(1)});
    return rows;
}

} // namespace

void Person::setPersonClearHistory(qint64 personId, bool remove_inout)
{
    const qint64 year = DB::currentYear();
    const KeyValue inYear(TableTail::YEAR, year);
    // Each call matches one column, so tables where the person may stand on either side need two
    // calls. The year is part of the condition, which leaves the documents of other years alone.
    const auto removeWhere = [&](const QString &table, const QString &column) {
        DB::softDelete(table, {{column, personId}, inYear}, true);
    };

    Transaction unit;
    removeWhere(Buy_Sell::TABLE, Buy_Sell::BUYER_ID);
    removeWhere(Buy_Sell::TABLE, Buy_Sell::SELLER_ID);
    removeWhere(Pay_Recive::TABLE, Pay_Recive::PAYER_ID);
    removeWhere(Pay_Recive::TABLE, Pay_Recive::RECEIVER_ID);
    removeWhere(BackBuySell::TABLE, BackBuySell::BUYER_ID);
    removeWhere(BackBuySell::TABLE, BackBuySell::SELLER_ID);
    // Only cheques the person received go here without a further look. Those the person gave need
    // the check on transfer_to_id below.
    removeWhere(Cheque::TABLE, Cheque::RECEIVER_ID);

    // A cheque the person gave that was passed on to someone else stays for that one, without
    // its payer but with the payer's name.
    const auto given = personClearIdPairs(
        "SELECT cheque_id, transfer_to_id FROM cheque WHERE payer_id = ? AND remove = 0 AND year = ? ORDER BY id",
        personId, year);
    // Fetched while the cheques still point at the person; once payer_id is 0, this name is the
    // only trace of the payer on them.
    const QString name = getName(personId);
    for (const auto &[id, transferTo] : given) {
        // An id below 1 means the cheque was passed on to nobody, so it goes. With a transfer to
        // person 12 it stays, its payer_id set to 0 and the name filled in.
        if (transferTo < 1)
            DB::softDelete(Cheque::TABLE, {{Cheque::ID, id}}, true);
        else
            DB::update(Cheque::TABLE,
                       {{Cheque::PAYER_ID, qint64(0)}, {TableTail::SEND_TO_SERVER, qint64(0)}, {Cheque::NAME, name}},
                       {{Cheque::ID, id}}, true);
    }

    // Must follow the deletions, as it sums only the documents still live in that year; run
    // earlier, it would store the old sums again.
    update(personId, true, year);

    if (remove_inout) {
        const auto movements = personClearIdPairs(
            "SELECT in_out_id, product_id FROM in_out WHERE person_id = ? AND remove = 0 AND year = ? ORDER BY id",
            personId, year);
        for (const auto &[id, productId] : movements) {
            // Flags the product whose stock this movement was part of, for the stock step after
            // the loop. A movement without a product has nothing to flag.
            if (productId > 0)
                Tables::mustUpdate(QStringLiteral("product"), productId);
            DB::softDelete(InOut::TABLE, {{InOut::ID, id}}, true);
        }
        // The stock of the flagged products, when the stock cache's step is there; otherwise
        // the flags wait for the next recomputation.
        Recompute::runStep(Inventory::TABLE, Recompute::Context{Recompute::Mode::Flagged, year});
    }
    // Deletions, the person's sums and the stock step are committed at once, so no reader finds
    // the documents gone but the old sums still standing.
    unit.commit();
}

RecordKind Person::kind()
{
    RecordKind k = RecordKind::synced(0);
    k.views = {{QStringLiteral("ActivityViewPerson"), QStringLiteral("مشاهده شخص")}};
    k.recompute.place = 3;
    // The same six columns that personUpdateSums writes; a sum added there belongs in this list
    // too.
    k.recompute.columns = {QStringLiteral("sell"),
                           QStringLiteral("buy"),
                           QStringLiteral("pay"),
                           QStringLiteral("receive"),
                           QStringLiteral("back_from_sell"),
                           QStringLiteral("back_from_buy")};
    // How often it was opened here.
    k.syncKeeps = {QStringLiteral("view")};
    return k;
}
