#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Realistic data for benchmarks: Persian names typed with both the Persian and the Arabic
// forms of yeh and kaf, Jalali dates over one year, and a whole account written through the
// real schema.
namespace fixture {

// A product name ("شیر کم چرب کاله ۱ لیتری"); about a third use Arabic ي / ك.
QString productName(QRandomGenerator &rng);
QString personName(QRandomGenerator &rng);
// A date-time text of the year 1402, "1402/MM/DD - HH:MM:SS".
QString jalaliDateTime(QRandomGenerator &rng);

struct Options
{
    int products = 1000;
    int persons = 300;
    int invoices = 2000;
    int stores = 3;
    // One walk-in customer with this many documents of its own: sale invoices (with one line
    // each), payments, returns (with one line each) and cheques, in the proportions 6:3:½:½.
    int walkIn = 0;
    // One customer with this many sale lines of the year: sales of five lines each (some in
    // the sub-unit, variants where the product has them). 0 makes none.
    int personLines = 0;
    // Extra movement rows over all stores: manual inputs and outputs (some in the sub unit),
    // transfers, and produced sale lines with two material rows each.
    int movements = 0;
    // Bank accounts beside the first cash box, each with deposits and withdrawals of its own
    // (in about equal numbers, so some end short); and the share of the invoices' cheques that
    // are passed or not passed (each about a third when set).
    int bankAccounts = 0;
    int fundMovements = 0;
    bool mixedChequeStates = false;
    // One in this many invoices left open gets a cheque for the rest.
    int chequeEvery = 6;
    // With a number of days: every third invoice is dated within that many days up to today,
    // its cheques fall due within them too, and every fifth person has a birthday in them.
    // 0 leaves every date in 1402, as before.
    int recentDays = 0;
    // Main groups of products, each with three sub-groups, and as many tags; most products get
    // a group (some a sub-group too) and up to two tags. 0 leaves the products without.
    int groups = 0;
    // Stock alerts: one in this many products (a normal one itself, an advanced one through
    // its variants) gets a minimum stock, and a fifth of the products a window of days before
    // expiry; and this many input rows with expiry dates from two months past to a year ahead
    // (a fifth entered in the Gregorian calendar, a tenth used up). 0 leaves them out.
    int minInventoryEvery = 0;
    int expiryMovements = 0;
    // What the line editor searches: codes and bar codes on the variants, some products sharing
    // a bar code and some whose bar code begins another's, services and invoice costs.
    bool lineItems = false;
    // One catalogue of this many items, a tenth of them variants. 0 makes none.
    int catalog = 0;
    // Customer orders over the two years up to today, entered by two users, half of them with
    // a buyer, five lines each. 0 makes none.
    int orders = 0;
    // The invoices' lines in all, spread evenly over the invoices (0: one to five each).
    int lines = 0;
    // The treasury's own records: standalone payments and receipts (three in four with the shop
    // on a side, with their movement, over cash box 1 and the bank accounts); received and paid
    // cheques (pending, passed with their movement, not passed; due from two months past to four
    // ahead; a tenth endorsed; paid ones on a bank account); costs (most grouped, most paid from
    // a holder with their withdrawal) and cost groups. The holders' totals are recomputed after.
    int payments = 0;
    int cheques = 0;
    int costs = 0;
    int costGroups = 0;
    // What the report totals must get right: discounts by amount and percent (one of 100 %),
    // products with a sub-unit and sub-unit sale lines, service and invoice-cost lines,
    // returns of sales and purchases, costs over a span of dates, invoices and payments
    // between two persons (and payments with no person on one side), removed documents, and
    // persons added over the year.
    bool reportMix = false;
    quint32 seed = 1;
};

struct Counts
{
    qint64 products = 0, skus = 0, persons = 0, invoices = 0, lines = 0, payments = 0, cheques = 0;
    qint64 returns = 0;
    qint64 movements = 0;
    qint64 fundMovements = 0;
    qint64 walkInPerson = 0; // 0 without --walk-in
    qint64 personLinesPerson = 0; // 0 without --person-lines
    qint64 groups = 0;
    qint64 minInventory = 0, expiryMovements = 0;
    qint64 services = 0, invoiceCosts = 0, sharedBarCodes = 0, nestedBarCodes = 0;
    qint64 catalogItems = 0;
    qint64 orders = 0;
    qint64 treasuryPayments = 0, treasuryCheques = 0, costs = 0, costGroups = 0;
};

// A small shop's catalogue and persons with no invoices, and the treasury's records of the
// treasury benchmarks: 100,000 payments and receipts and 20,000 cheques over cash box 1 and five
// bank accounts (a tenth of each with `quick`); with `costs` also 10,000 costs in 30 groups.
Options treasuryOptions(bool quick, bool costs);
// A catalogue of that many products (with their variants) in one store, ten persons and no
// invoices: the stored codes the bulk grids check against.
Options catalogueOptions(int products);

// Fills the open account database (tables already created) in one unit of work.
Counts write(const Options &options);
// The payments, cheques, costs and report mix of the options, written into the open unit of
// work by write() after the invoices.
void writeReportRows(const Options &options, QRandomGenerator &rng, Counts &counts);

// Pre-invoices over the account's persons and products, in one unit of work: a third for walk-in
// buyers, five lines each (some with a discount by amount or percent), some with tax or an
// invoice discount, each with its total as the editor stores it. Returns how many were written.
qint64 writePreInvoices(int count, quint32 seed);

} // namespace fixture
