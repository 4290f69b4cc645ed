/*
 * Inserts persons, invoices, payments, returns, cheques and movement lines with one call each, and
 * reads stored columns back for comparison. The insert helpers pass false as the third argument of
 * DB::insert and hand back its result, which tests use as the row id in later calls. A person has
 * to be inserted before the documents that name it as a side.
 */
#pragma once

// Documents of a person written straight into the real schema (as server data: not stamped,
// no synchronisation run), for the tests of the person sums, balance and history clearing.

#include "TestAccount.h"
#include "db/Tables.h"

#include "db/DB.h"

namespace persontest {

inline qint64 person(const QString &name = QStringLiteral("علی"), KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("name"), name);
    return DB::insert(QStringLiteral("person"), extra, false);
}

// The amount is text, so the test decides the exact digits handed to the insert. The extra list is
// taken by value, so appending to it leaves the caller's list alone.
inline qint64 invoice(qint64 buyer, qint64 seller, const QString &amount, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("buyer_id"), buyer) << KeyValue(QStringLiteral("seller_id"), seller)
          << KeyValue(QStringLiteral("amount"), amount);
    return DB::insert(QStringLiteral("buy_sell"), extra, false);
}

inline qint64 payment(qint64 payer, qint64 receiver, const QString &amount, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("payer_id"), payer) << KeyValue(QStringLiteral("receiver_id"), receiver)
          << KeyValue(QStringLiteral("amount"), amount);
    return DB::insert(QStringLiteral("pay_recive"), extra, false);
}

inline qint64 giveBack(qint64 buyer, qint64 seller, const QString &amount, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("buyer_id"), buyer) << KeyValue(QStringLiteral("seller_id"), seller)
          << KeyValue(QStringLiteral("amount"), amount);
    return DB::insert(QStringLiteral("back_buy_sell"), extra, false);
}

// Takes no extra columns, so a test that needs a date_time or a cheque number inserts its row
// itself.
inline qint64 cheque(qint64 payer, qint64 receiver, const QString &amount, qint64 transferTo = 0, qint64 state = 1)
{
    return DB::insert(QStringLiteral("cheque"),
                      {{"payer_id", payer},
                       {"receiver_id", receiver},
                       {"transfer_to_id", transferTo},
                       {"is_passed", state},
                       {"amount", amount}},
                      false);
}

// One movement line: of an invoice, or with back_buy_sell_id of a return.
inline qint64 line(const QString &owner, qint64 ownerId, const QString &input, const QString &output,
                   const QString &price, KeyValues extra = {})
{
    // The price goes into fee as well: a line priced 20 has 20 in both columns. The owner argument
    // names the column that receives ownerId.
    extra << KeyValue(owner, ownerId) << KeyValue(QStringLiteral("input"), input)
          << KeyValue(QStringLiteral("output"), output) << KeyValue(QStringLiteral("price"), price)
          << KeyValue(QStringLiteral("fee"), price);
    return DB::insert(QStringLiteral("in_out"), extra, false);
}

inline QString text(const QString &table, const QString &column, qint64 id)
{
    return Tables::getStringValue(table, column, id);
}

// The order is fixed: index 0 is sell, 1 buy, 2 pay, 3 receive, 4 back_from_sell and 5
// back_from_buy. Expected lists must follow it.
inline QStringList sums(qint64 personId)
{
    QStringList out;
    for (const char *c : {"sell", "buy", "pay", "receive", "back_from_sell", "back_from_buy"})
        out << text(QStringLiteral("person"), QString::fromLatin1(c), personId);
    return out;
}

inline qint64 removed(const QString &table, qint64 id)
{
    return Tables::getIntValue(table, QStringLiteral("remove"), id);
}

} // namespace persontest
