/*
 * Fills the open account with invented but repeatable business records, in amounts set by the
 * options, and measures how long that takes. write() works in one transaction: it drops the
 * secondary indexes of a new account, inserts stores, persons and goods, hangs invoices, payments
 * and cheques on the ids collected so far, adds the optional sections, and rebuilds the indexes
 * before the commit. Values and row ids come from seeded generators, and many later sections have
 * their own, so that switching one on leaves the earlier rows alone. Afterwards a sample of the
 * rows is written again by plain INSERTs for comparison. writePreInvoices() runs separately and
 * picks from the persons and products it finds in the account.
 */
#include "FixtureData.h"

#include "core/MyDate.h"
#include "db/DB.h"
#include "db/KeyValue.h"
#include "records/Catalog.h"
#include "records/FundAcc.h"
#include "records/InvoiceAmount.h"
#include "records/ListStruct.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVector>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace fixture {

namespace {

// The word lists feed productName, personName and the cheque rows. Changing the length or the
// order of a list changes which names a given seed produces, and with them the data that results
// were measured on.
const QStringList kGoods = {"شیر",    "ماست",   "پنیر",         "کره",     "دوغ",      "نان",          "برنج",
                            "روغن",   "شکر",    "چای",          "قهوه",    "کیک",      "بیسکویت",      "شکلات",
                            "آبمیوه", "نوشابه", "کنسرو",        "رب گوجه", "ماکارونی", "عدس",          "لوبیا",
                            "نخود",   "زعفران", "پسته",         "کشمش",    "خرما",     "مایع ظرفشویی", "پودر لباسشویی",
                            "شامپو",  "صابون",  "دستمال کاغذی", "کیف",     "کفش",      "پیراهن",       "شلوار",
                            "کلاه",   "جوراب",  "لیوان",        "بشقاب",   "قاشق"};
// Two of the sixteen entries are empty, so one product name in eight has no kind; the empty entry
// among the sizes does the same for one in eleven. productName removes the empty parts before
// joining.
const QStringList kKinds = {"کم چرب", "پرچرب", "ویژه",    "خانواده", "ممتاز", "ایرانی", "خارجی", "کلاسیک",
                            "رژیمی",  "تازه",  "کیسه ای", "شیشه ای", "بزرگ",  "کوچک",   "",      ""};
const QStringList kBrands = {"کاله", "میهن",      "پاک",   "دامداران", "گلستان", "مهرام", "بیژن", "تک ماکارون",
                             "زر",   "شیرین عسل", "نستله", "یک و یک",  "سحر",    "کوروش", "پگاه", "رامک"};
const QStringList kSizes = {"۱ لیتری", "۲ کیلویی", "۵۰۰ گرمی",  "۹۰۰ گرمی",  "۲۵۰ گرمی", "بسته ۶ عددی",
                            "سایز ۴۲", "سایز L",   "۱.۵ لیتری", "۱۰ کیلویی", ""};
const QStringList kFirst = {"علی",    "محمد", "رضا",  "حسین",  "مهدی", "زهرا", "فاطمه", "مریم",  "سارا",  "نیکی",
                            "کامران", "یاسر", "یوسف", "کیوان", "مینا", "لیلا", "کاوه",  "پریسا", "یگانه", "شکوفه"};
const QStringList kLast = {"محمدی", "حسینی", "کریمی", "رضایی",   "کاظمی",  "یزدانی", "کیانی",  "موسوی",
                           "رحیمی", "شکیبا", "یوسفی", "نیک نام", "کرمانی", "تهرانی", "یگانگی", "کاویانی"};
const QStringList kBanks = {"ملی", "ملت", "صادرات", "تجارت", "سپه", "کشاورزی", "پاسارگاد"};

// The list must not be empty, since there would be no element to return. The result is a reference
// into the list, valid as long as the list is, which holds for the constants above.
const QString &pick(QRandomGenerator &rng, const QStringList &list)
{
    return list.at(int(rng.bounded(quint32(list.size()))));
}

// Text typed on a keyboard with the Arabic layout.
QString arabicForms(QString s)
{
    // Persian and Arabic have separate code points for these two letters. A name changed here
    // looks nearly the same on screen but does not compare equal to the Persian spelling, so a
    // search has to treat the two forms alike to find it.
    s.replace(QChar(0x06CC), QChar(0x064A)); // ی → ي
    s.replace(QChar(0x06A9), QChar(0x0643)); // ک → ك
    return s;
}

// One text in three is changed. The draw is made whatever the text holds, so each call advances
// the generator by the same step.
QString maybeArabic(QRandomGenerator &rng, const QString &s) { return rng.bounded(3u) == 0 ? arabicForms(s) : s; }

// Pads to two digits, 7 to "07", which keeps the date texts at a fixed width: they sort correctly
// as text, and left(10) cuts out the date.
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The upper bound is exclusive, so prices run from 5,000 to 1,999,000 in steps of 1,000.
double price(QRandomGenerator &rng) { return double(rng.bounded(5u, 2000u)) * 1000; }

} // namespace

QString productName(QRandomGenerator &rng)
{
    // The elements of a braced list are evaluated from left to right, so the four draws have a
    // fixed order and a seed gives the same name with every compiler.
    QStringList parts{pick(rng, kGoods), pick(rng, kKinds), pick(rng, kBrands), pick(rng, kSizes)};
    parts.removeAll(QString());
    return maybeArabic(rng, parts.join(QLatin1Char(' ')));
}

// Twenty first names and sixteen last names make 320 combinations, so a large account has many
// persons of the same name, some of them in the Arabic spelling.
QString personName(QRandomGenerator &rng)
{
    return maybeArabic(rng, pick(rng, kFirst) + QLatin1Char(' ') + pick(rng, kLast));
}

// Gives a text like "1402/03/07 - 09:05:30". The day follows the length of the Jalali month: 31
// days in months 1 to 6, 30 in months 7 to 11, and 29 in month 12. The bounds 32, 31 and 30 are
// exclusive, and the hours run from 8 to 21.
QString jalaliDateTime(QRandomGenerator &rng)
{
    const int month = int(rng.bounded(1u, 13u));
    const int day = int(rng.bounded(1u, month <= 6 ? 32u : (month == 12 ? 30u : 31u)));
    return QStringLiteral("1402/") + two(month) + QLatin1Char('/') + two(day) + QStringLiteral(" - ")
           + two(int(rng.bounded(8u, 22u))) + QLatin1Char(':') + two(int(rng.bounded(60u))) + QLatin1Char(':')
           + two(int(rng.bounded(60u)));
}

namespace {

// A date within the last `days` days, today included, in today's calendar; drawn from its own
// generator so that the other data stays as it is without recent dates.
QString recentDate(QRandomGenerator &rng, int days)
{
    // With 30 days the draw gives 0 to 29, so the dates run from today back to 29 days ago. The
    // number of days must be above zero; write() asks for recent dates only when the option is.
    return MyDate::dateAddDay(MyDate::currentDate(), -int(rng.bounded(quint32(days))));
}

// Same layout as jalaliDateTime, so either can fill a date_time column and be cut with left(10).
QString recentDateTime(QRandomGenerator &rng, int days)
{
    return recentDate(rng, days) + QStringLiteral(" - ") + two(int(rng.bounded(8u, 22u))) + QLatin1Char(':')
           + two(int(rng.bounded(60u))) + QLatin1Char(':') + two(int(rng.bounded(60u)));
}

} // namespace

// Many goods and hardly anything else: without invoices, each product or variant has just its
// opening movement, unless further options are switched on.
Options catalogueOptions(int products)
{
    Options o;
    o.products = products;
    o.persons = 10;
    o.invoices = 0;
    o.stores = 1;
    return o;
}

// The quick form has a tenth of the payments, cheques and costs. Thirty cost groups are more than
// the eight group names in write(), so the later ones get a number added.
Options treasuryOptions(bool quick, bool costs)
{
    Options o;
    o.products = 200;
    o.persons = 300;
    o.invoices = 0;
    o.payments = quick ? 10000 : 100000;
    o.cheques = quick ? 2000 : 20000;
    o.costs = costs ? (quick ? 1000 : 10000) : 0;
    o.costGroups = costs ? 30 : 0;
    o.bankAccounts = 5;
    return o;
}

namespace {

// The rows of every table of the open account, by name.
std::map<std::string, qint64> fixtureTableRows(sqlite3 *db)
{
    std::map<std::string, qint64> rows;
    // The names are collected and the first statement is finished before any table is counted, as
    // the same statement variable serves both.
    std::vector<std::string> names;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1, &s,
                       nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const std::string &name : names) {
        // A table name cannot be bound as a parameter, so it is put into the text in quotes.
        const std::string sql = "SELECT COUNT(*) FROM \"" + name + "\"";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        rows[name] = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
        sqlite3_finalize(s);
    }
    return rows;
}

// The account's schema as the fixture writes it: its tables with the indexes the write reads
// through (one on each table's business id: every new row's drawn id is looked up in it), and the
// other indexes, which the write leaves until its rows are in: built once from all the rows, an
// index costs a fraction of what row-by-row upkeep over a hundred thousand rows costs.
struct FixtureSchema
{
    // The entries are CREATE texts, except laterNames. laterNames and later run in parallel: the
    // name at a position serves to drop the index whose text at the same position builds it again,
    // so both must be filled and cleared together.
    std::vector<std::string> tables, kept;
    std::vector<std::string> laterNames, later;
};

FixtureSchema fixtureSchema(sqlite3 *db)
{
    FixtureSchema out;
    sqlite3_stmt *s = nullptr;
    // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no text in sqlite_master
    // and cannot be dropped, so they are left out. The subquery joins the names of an index's
    // columns with commas.
    sqlite3_prepare_v2(db,
                       "SELECT m.type, m.name, m.tbl_name, m.sql, "
                       "(SELECT group_concat(name) FROM pragma_index_info(m.name)) "
                       "FROM sqlite_master m WHERE m.sql IS NOT NULL AND m.name NOT LIKE 'sqlite_%' "
                       "AND m.type IN ('table', 'index') ORDER BY m.type = 'table' DESC, m.rowid",
                       -1, &s, nullptr);
    // Copies the text at once, because SQLite's pointer is valid only until the next step; NULL
    // becomes an empty string.
    const auto text = [&](int c) {
        const unsigned char *t = sqlite3_column_text(s, c);
        return t ? std::string(reinterpret_cast<const char *>(t)) : std::string();
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
        // An index is kept only when its single column is the table's name plus "_id". One on
        // person(person_id) stays, while one on in_out(product_id) goes to the later list, as does
        // an index on several columns, whose joined names contain a comma.
        if (text(0) == "table")
            out.tables.push_back(text(3));
        else if (text(4) == text(2) + "_id")
            out.kept.push_back(text(3));
        else {
            out.laterNames.push_back(text(1));
            out.later.push_back(text(3));
        }
    }
    sqlite3_finalize(s);
    return out;
}

// Zero rows or zero time means that nothing was measured; write() then prints no comparison.
struct FixtureBareWrite
{
    qint64 rows = 0;
    double ms = 0;
};

// The plain form of the same write: a sample of the rows the fixture wrote (the same share of
// every table, at most about `sample` rows in all), read back and written by bare prepared
// INSERTs, one table after another, into a new file of the same tables and indexes, with the
// account's own settings (write-ahead log, full sync, cache), in one transaction with its commit.
// Only the INSERTs and the commit are timed.
FixtureBareWrite fixtureBareWrite(sqlite3 *source, const std::map<std::string, qint64> &before,
                                  const std::map<std::string, qint64> &after, qint64 sample)
{
    // Opens a database of its own in a temporary folder and only reads from the source. When there
    // is nothing to compare, or the folder or the file cannot be made, it returns the empty
    // result; a failing statement on the new file ends the program.
    FixtureBareWrite out;
    qint64 written = 0;
    // Counts what each table gained. A table that shrank counts as zero and does not reduce the
    // sum.
    for (const auto &[name, n] : after)
        written += std::max<qint64>(0, n - (before.count(name) ? before.at(name) : 0));
    if (written == 0)
        return out;
    // A sample of 5,000 out of 100,000 new rows gives a share of 0.05 for every table; a sample
    // larger than the write is held at 1, which takes all the rows.
    const double share = std::min(1.0, double(sample) / double(written));
    QTemporaryDir dir;
    sqlite3 *bare = nullptr;
    if (!dir.isValid()
        || sqlite3_open_v2((dir.path() + QStringLiteral("/bare.sqlite")).toUtf8().constData(), &bare,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
               != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle behind even when it fails, so it is closed here as
        // well; closing a null handle does nothing.
        sqlite3_close(bare);
        return out;
    }
    const auto exec = [&](const char *sql) {
        if (sqlite3_exec(bare, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare fixture write: %s: %s\n", sql, sqlite3_errmsg(bare));
            std::exit(1);
        }
    };
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA cache_size=-65536");
    // The same order of work as the fixture's: the tables and their business-id indexes first,
    // the other indexes built after the rows, before the commit.
    const FixtureSchema schema = fixtureSchema(source);
    for (const std::string &sql : schema.tables)
        exec(sql.c_str());
    for (const std::string &sql : schema.kept)
        exec(sql.c_str());
    // One table's sample, held in memory so that reading it is not timed. The values lie row after
    // row: column c of row r is at r * columns + c. They are copies owned by this struct's user
    // and have to be freed with sqlite3_value_free.
    struct Rows
    {
        std::string insert;
        int columns = 0;
        std::vector<sqlite3_value *> values;
    };
    std::vector<Rows> tables;
    for (const auto &[name, n] : after) {
        // The rows that were there before the write come first in rowid order and are skipped.
        // Rounding up lets a small table take part: 3 new rows at a share of 0.05 give 0.15, so
        // one row is taken. The total can therefore pass the sample size slightly.
        const qint64 skip = before.count(name) ? before.at(name) : 0;
        const qint64 take = qint64(std::ceil(double(n - skip) * share));
        if (take <= 0)
            continue;
        Rows t;
        const std::string select = "SELECT * FROM \"" + name + "\" ORDER BY rowid LIMIT " + std::to_string(take)
                                   + " OFFSET " + std::to_string(skip);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(source, select.c_str(), -1, &s, nullptr);
        t.columns = sqlite3_column_count(s);
        t.insert = "INSERT INTO \"" + name + "\" VALUES (";
        for (int c = 0; c < t.columns; ++c)
            t.insert += c ? ",?" : "?";
        t.insert += ")";
        // A column's value is valid only until the next step, so each one is duplicated.
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < t.columns; ++c)
                t.values.push_back(sqlite3_value_dup(sqlite3_column_value(s, c)));
        sqlite3_finalize(s);
        out.rows += qint64(t.values.size()) / std::max(1, t.columns);
        tables.push_back(std::move(t));
    }
    // The clock starts once all values are in memory, and it is read after COMMIT but before the
    // values are freed.
    QElapsedTimer clock;
    clock.start();
    exec("BEGIN");
    for (const Rows &t : tables) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(bare, t.insert.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare fixture write: %s\n", sqlite3_errmsg(bare));
            std::exit(1);
        }
        // Moves on by a whole row at a time. The statement is reset after each row, since SQLite
        // does not accept new bindings on a statement that has been stepped and not reset.
        for (std::size_t at = 0; at < t.values.size(); at += std::size_t(t.columns)) {
            for (int c = 0; c < t.columns; ++c)
                sqlite3_bind_value(s, c + 1, t.values[at + std::size_t(c)]);
            if (sqlite3_step(s) != SQLITE_DONE) {
                std::fprintf(stderr, "bare fixture write: %s\n", sqlite3_errmsg(bare));
                std::exit(1);
            }
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    // Built inside the timed transaction, because the fixture's own time includes building its
    // indexes too.
    for (const std::string &sql : schema.later)
        exec(sql.c_str());
    exec("COMMIT");
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    for (Rows &t : tables)
        for (sqlite3_value *v : t.values)
            sqlite3_value_free(v);
    sqlite3_close(bare);
    return out;
}

} // namespace

// Needs an open account and writes all its rows in one transaction. The order of the sections
// matters: later ones use the store, person, goods and fund ids collected by earlier ones, and a
// new draw from the main generator in the middle changes the rows that follow it.
Counts write(const Options &o)
{
    QRandomGenerator rng(o.seed);
    // A second stream, derived from the same seed, for the recent dates only.
    QRandomGenerator recent(o.seed ^ 0x5eedu);
    const bool withRecent = o.recentDays > 0;
    // Row ids come from the same generator as the values, so one seed fixes both. The source holds
    // a reference to a local variable and therefore has to be cleared before this function
    // returns.
    DB::setRandomSource([&rng] { return rng.bounded(quint64(DB::idRange)); });
    Counts n;
    QElapsedTimer clock;
    clock.start();
    // SQLite's counter covers updates and deletes as well as inserts. An invoice that is inserted
    // and later given its amount counts twice here, but once in the comparison of the table sizes.
    const qint64 changesBefore = sqlite3_total_changes64(DB::db().handle());
    const std::map<std::string, qint64> rowsBefore = fixtureTableRows(DB::db().handle());
    // Starts again so that counting the existing rows is not part of the time.
    clock.restart();
    Transaction unit;
    // Into a new account (a few default rows) the secondary indexes are built after the rows; a
    // write that adds to an account already holding data keeps them up row by row, since
    // rebuilding them would cost as much as all the rows already there.
    qint64 rowsHeld = 0;
    for (const auto &[name, count] : rowsBefore)
        rowsHeld += count;
    const bool fresh = rowsHeld <= 10000;
    FixtureSchema schema = fixtureSchema(DB::db().handle());
    if (!fresh) {
        // With both lists empty, the loop that drops the indexes and the one that rebuilds them
        // have nothing to do.
        schema.laterNames.clear();
        schema.later.clear();
    }
    for (const std::string &name : schema.laterNames)
        DB::db().exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString::fromStdString(name)));

    // Store 1 is taken as already there, so a setting of three stores inserts two, named with the
    // numbers 2 and 3.
    QVector<qint64> stores{1};
    for (int i = 1; i < o.stores; ++i)
        stores << DB::insert("store", KeyValues{{"name", QStringLiteral("انبار ") + QString::number(i + 1)}}, false);

    QVector<qint64> persons;
    for (int i = 0; i < o.persons; ++i) {
        // Four digits of prefix and seven drawn ones make an eleven-digit phone number.
        KeyValues person{{"name", personName(rng)},
                         {"phone", QStringLiteral("0912") + QString::number(rng.bounded(1000000u, 9999999u))},
                         {"person_group", rng.bounded(2u) ? QStringLiteral("1#") : QStringLiteral("2#")},
                         {"address", QStringLiteral("تهران، خیابان ") + pick(rng, kLast)}};
        // Keeps month and day of a recent date and replaces the year: "1403/05/10" without its
        // first four characters is "/05/10" and becomes "1360/05/10". The date comes from the
        // second stream, so the main one does not notice the option.
        if (withRecent && i % 5 == 0) // born in 1360 on a day of the window
            person.append(KeyValue("birthday", QStringLiteral("1360") + recentDate(recent, o.recentDays).mid(4)));
        persons << DB::insert("person", person, false);
    }
    n.persons = persons.size();

    // One thing that can be sold: a normal product with sku 0, or a single variant of an advanced
    // product. The selling price is kept here so that the invoice lines need no query.
    struct Goods
    {
        qint64 product;
        qint64 sku;
        double sell;
    };
    QVector<Goods> goods;
    for (int i = 0; i < o.products; ++i) {
        // One product in ten has variants. It then enters the goods list three times, once for
        // each variant, and not as a product of its own.
        const bool advanced = rng.bounded(10u) == 0;
        const double buy = price(rng);
        const double sell = buy * 1.2;
        const qint64 product = DB::insert(
            "product",
            KeyValues{{"name", productName(rng)},
                      {"is_advanced_product", qint64(advanced ? 1 : 0)},
                      {"product_code", QString::number(i + 1)},
                      {"unit", QStringLiteral("عدد")},
                      {"buy_price", buy},
                      {"sell_price", sell},
                      {"sell_price2", sell * 0.95},
                      {"bar_code", QStringLiteral("626") + QString::number(rng.bounded(1000000000u, 1999999999u))},
                      {"variables", advanced ? QStringLiteral("#1") : QString()},
                      {"must_update", qint64(1)}},
            false);
        ++n.products;
        QVector<qint64> skus;
        if (advanced) {
            for (int k = 0; k < 3; ++k) {
                // Colours are numbered 11 to 22 and drawn independently, so two variants of one
                // product can have the same colour.
                const int colour = 11 + int(rng.bounded(12u));
                skus << DB::insert("sku",
                                   KeyValues{{"product_id", product},
                                             {"name", QStringLiteral("رنگ ") + QString::number(colour)},
                                             {"attributes", QStringLiteral("[{\"a\":1,\"b\":%1}]").arg(colour)},
                                             {"buy_price", buy},
                                             {"sell_price", sell}},
                                   false);
                ++n.skus;
            }
        } else {
            // The zero stands for the product itself and lets the loop below handle both kinds in
            // the same way.
            skus << 0;
        }
        // Each item gets one opening input of 5 to 199 pieces in a single store. The sales further
        // down do not look at the stock, so it can fall below zero, above all in the other stores.
        for (qint64 sku : skus) {
            DB::insert("in_out",
                       KeyValues{{"product_id", product},
                                 {"sku_id", sku},
                                 {"store_id", stores[int(rng.bounded(quint32(stores.size())))]},
                                 {"input", double(rng.bounded(5u, 200u))},
                                 {"output", QStringLiteral("0")},
                                 {"fee", buy},
                                 {"price", buy},
                                 {"date_time", jalaliDateTime(rng)},
                                 {"info", QStringLiteral("موجودی اولیه")},
                                 {"year", qint64(0)}},
                       false);
            goods.append({product, sku, sell});
        }
    }

    // Without persons or goods no invoice is written, as the draws below need an element to choose
    // from.
    for (int i = 0; i < o.invoices && !persons.isEmpty() && !goods.isEmpty(); ++i) {
        // Three invoices in four are sales. The person is then the buyer and -1 the seller; for a
        // purchase the two change places, and the lines become inputs.
        const bool sale = rng.bounded(4u) != 0;
        const qint64 person = persons[int(rng.bounded(quint32(persons.size())))];
        QString when = jalaliDateTime(rng);
        // Every third invoice is recent. The date from the main generator has already been drawn
        // by then and is only replaced, so the option does not shift the draws that follow.
        const bool isRecent = withRecent && i % 3 == 0;
        if (isRecent)
            when = recentDateTime(recent, o.recentDays);
        const qint64 invoice = DB::insert("buy_sell",
                                          KeyValues{{"buyer_id", sale ? person : qint64(-1)},
                                                    {"seller_id", sale ? qint64(-1) : person},
                                                    {"invoice_number", qint64(i + 1)},
                                                    {"date_time", when},
                                                    {"have_tax", qint64(0)},
                                                    {"year", qint64(0)}},
                                          false);
        double total = 0;
        // A fixed number of lines is spread evenly with the remainder on the first invoices: 10
        // lines over 4 invoices give 3, 3, 2 and 2. Without it, each invoice draws one to five
        // lines.
        const int lines = o.lines > 0
                              ? o.lines / std::max(1, o.invoices) + (i < o.lines % std::max(1, o.invoices) ? 1 : 0)
                              : 1 + int(rng.bounded(5u));
        for (int l = 0; l < lines; ++l) {
            const Goods &g = goods[int(rng.bounded(quint32(goods.size())))];
            const double qty = double(rng.bounded(1u, 10u));
            total += qty * g.sell;
            DB::insert("in_out",
                       KeyValues{{"product_id", g.product},
                                 {"sku_id", g.sku},
                                 {"store_id", stores[int(rng.bounded(quint32(stores.size())))]},
                                 {"buy_sell_id", invoice},
                                 {"person_id", person},
                                 {"invoice_row_id", qint64(l + 1)},
                                 {"input", sale ? 0.0 : qty},
                                 {"output", sale ? qty : 0.0},
                                 {"fee", g.sell},
                                 {"price", g.sell},
                                 {"date_time", when},
                                 {"year", qint64(0)}},
                       false);
            ++n.lines;
        }
        double paid = 0;
        // Seven invoices in ten have a payment, half of them in full and the others for half the
        // total. It takes two rows, the payment and the movement of fund 1, tied together by
        // pay_recive_id.
        if (rng.bounded(10u) < 7) {
            paid = rng.bounded(2u) ? total : total / 2;
            const qint64 pay = DB::insert("pay_recive",
                                          KeyValues{{"buy_sell_id", invoice},
                                                    {"fund_acc_id", qint64(1)},
                                                    {"payer_id", sale ? person : qint64(-1)},
                                                    {"receiver_id", sale ? qint64(-1) : person},
                                                    {"amount", paid},
                                                    {"date_time", when},
                                                    {"year", qint64(0)}},
                                          false);
            DB::insert(sale ? "deposit" : "withdrawal",
                       KeyValues{{"fund_acc_id", qint64(1)},
                                 {"price", paid},
                                 {"person_id", person},
                                 {"pay_recive_id", pay},
                                 {"date_time", when},
                                 {"year", qint64(0)}},
                       false);
            ++n.payments;
        }
        // A cheque covers what is still open: with 100,000 in total and 50,000 paid it is for
        // 50,000. The draw happens only for invoices that are not fully paid, so chequeEvery
        // counts among those; a setting below 1 works as 1, which gives each of them a cheque.
        if (paid < total && rng.bounded(quint32(std::max(1, o.chequeEvery))) == 0) {
            DB::insert("cheque",
                       KeyValues{{"buy_sell_id", invoice},
                                 {"cheque_number", QString::number(rng.bounded(100000u, 999999u))},
                                 {"bank_name", pick(rng, kBanks)},
                                 {"payer_id", sale ? person : qint64(-1)},
                                 {"receiver_id", sale ? qint64(-1) : person},
                                 {"amount", total - paid},
                                 {"due_date",
                                  [&] {
                                      // The draw is made in every case, so the rest stays as it was.
                                      const QString due = jalaliDateTime(rng).left(10);
                                      return isRecent ? recentDate(recent, o.recentDays) : due;
                                  }()},
                                 {"is_passed", qint64(o.mixedChequeStates ? 1 + rng.bounded(3u) : 1)},
                                 {"date_time", when},
                                 {"year", qint64(0)}},
                       false);
            ++n.cheques;
        }
        // The total is known only after the lines, so the invoice is inserted without it and
        // completed here.
        DB::update("buy_sell", {{"amount", total}, {"pay", paid}}, {{"buy_sell_id", invoice}}, false);
        ++n.invoices;
    }
    // One customer with a long account, for measuring a single person's list. The kinds of record
    // follow the counter and not a draw, so their shares are exact, and n.walkInPerson tells the
    // caller whom to open.
    if (o.walkIn > 0 && !goods.isEmpty()) {
        const qint64 walkIn = DB::insert("person", KeyValues{{"name", QStringLiteral("مشتری گذری")}}, false);
        n.walkInPerson = walkIn;
        ++n.persons;
        for (int i = 0; i < o.walkIn; ++i) {
            const QString when = jalaliDateTime(rng);
            const Goods &g = goods[int(rng.bounded(quint32(goods.size())))];
            const double qty = double(rng.bounded(1u, 10u));
            const int kind = i % 20; // 12 invoices, 6 payments, 1 return, 1 cheque in every 20
            if (kind < 12) {
                const qint64 invoice = DB::insert("buy_sell",
                                                  KeyValues{{"buyer_id", walkIn},
                                                            {"seller_id", qint64(-1)},
                                                            {"amount", qty * g.sell},
                                                            {"date_time", when},
                                                            {"have_tax", qint64(0)},
                                                            {"year", qint64(0)}},
                                                  false);
                DB::insert("in_out",
                           KeyValues{{"product_id", g.product},
                                     {"sku_id", g.sku},
                                     {"store_id", stores[0]},
                                     {"buy_sell_id", invoice},
                                     {"person_id", walkIn},
                                     {"invoice_row_id", qint64(1)},
                                     {"input", 0.0},
                                     {"output", qty},
                                     {"fee", g.sell},
                                     {"price", g.sell},
                                     {"date_time", when},
                                     {"year", qint64(0)}},
                           false);
                ++n.invoices;
                ++n.lines;
            } else if (kind < 18) {
                DB::insert("pay_recive",
                           KeyValues{{"fund_acc_id", qint64(1)},
                                     {"payer_id", walkIn},
                                     {"receiver_id", qint64(-1)},
                                     {"amount", qty * g.sell},
                                     {"date_time", when},
                                     {"year", qint64(0)}},
                           false);
                ++n.payments;
            } else if (kind == 18) {
                // One piece comes back, so the movement is an input of 1 and the amount is the
                // price of one; the quantity drawn above is not used here. The line refers to the
                // return through back_buy_sell_id.
                const qint64 back = DB::insert("back_buy_sell",
                                               KeyValues{{"buyer_id", walkIn},
                                                         {"seller_id", qint64(-1)},
                                                         {"amount", g.sell},
                                                         {"date_time", when},
                                                         {"year", qint64(0)}},
                                               false);
                DB::insert("in_out",
                           KeyValues{{"product_id", g.product},
                                     {"sku_id", g.sku},
                                     {"store_id", stores[0]},
                                     {"back_buy_sell_id", back},
                                     {"person_id", walkIn},
                                     {"input", 1.0},
                                     {"output", 0.0},
                                     {"fee", g.sell},
                                     {"price", g.sell},
                                     {"date_time", when},
                                     {"year", qint64(0)}},
                           false);
                ++n.returns;
                ++n.lines;
            } else {
                DB::insert("cheque",
                           KeyValues{{"cheque_number", QString::number(rng.bounded(100000u, 999999u))},
                                     {"payer_id", walkIn},
                                     {"receiver_id", qint64(-1)},
                                     {"amount", qty * g.sell},
                                     {"due_date", when.left(10)},
                                     {"is_passed", qint64(1)},
                                     {"date_time", when},
                                     {"year", qint64(0)}},
                           false);
                ++n.cheques;
            }
        }
    }

    if (o.personLines > 0 && !goods.isEmpty()) {
        // The values come from a generator of their own, but the row ids are still drawn from the
        // main one, so this section does advance it.
        QRandomGenerator lines(o.seed ^ 0x7e7u);
        const qint64 customer = DB::insert("person", KeyValues{{"name", QStringLiteral("مشتری همیشگی")}}, false);
        n.personLinesPerson = customer;
        ++n.persons;
        // Only the inner loop advances the counter. Twelve lines make invoices of 5, 5 and 2, and
        // every fifth line of an invoice is in the sub-unit when the item is a normal product.
        for (int done = 0; done < o.personLines;) {
            const QString when = jalaliDateTime(lines);
            const qint64 invoice = DB::insert("buy_sell",
                                              KeyValues{{"buyer_id", customer},
                                                        {"seller_id", qint64(-1)},
                                                        {"date_time", when},
                                                        {"have_tax", qint64(0)},
                                                        {"year", qint64(0)}},
                                              false);
            double total = 0;
            for (int row = 1; row <= 5 && done < o.personLines; ++row, ++done) {
                const Goods &g = goods[int(lines.bounded(quint32(goods.size())))];
                const double qty = double(lines.bounded(1u, 10u));
                DB::insert("in_out",
                           KeyValues{{"product_id", g.product},
                                     {"sku_id", g.sku},
                                     {"store_id", stores[0]},
                                     {"buy_sell_id", invoice},
                                     {"person_id", customer},
                                     {"invoice_row_id", qint64(row)},
                                     {"input", 0.0},
                                     {"output", qty},
                                     {"is_sub", qint64(g.sku == 0 && row == 5 ? 1 : 0)},
                                     {"fee", g.sell},
                                     {"price", g.sell},
                                     {"date_time", when},
                                     {"year", qint64(0)}},
                           false);
                total += qty * g.sell;
                ++n.lines;
            }
            DB::update("buy_sell", {{"amount", total}}, {{"buy_sell_id", invoice}}, false);
            ++n.invoices;
        }
    }

    if (o.movements > 0 && !goods.isEmpty()) {
        // Written through one prepared statement: a million rows through the row writer would
        // take longer than the benchmarks that read them. Business ids above every drawn one.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "INSERT INTO in_out (in_out_id, product_id, sku_id, store_id, from_store_id, production_inout_id, input, "
            "output, is_sub, fee, price, date_time, info, year, send_to_server) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1)"));
        qint64 nextId = 5000000000LL;
        // Returns the id of the new row so that the further lines of a production can refer to the
        // first one. Quantities and prices are stored as text with one decimal, such as "12.0",
        // and dividing the selling price by 1.2 gives the buying price back.
        const auto put = [&](const Goods &g, qint64 store, qint64 from, qint64 production, double in, double out,
                             bool sub, const QString &when, const QString &info) {
            const qint64 id = nextId++;
            st.bind(1, id).bind(2, g.product).bind(3, g.sku).bind(4, store).bind(5, from).bind(6, production);
            st.bind(7, QString::number(in, 'f', 1)).bind(8, QString::number(out, 'f', 1)).bind(9, qint64(sub ? 1 : 0));
            st.bind(10, QString::number(g.sell / 1.2, 'f', 1)).bind(11, QString::number(g.sell, 'f', 1));
            st.bind(12, when).bind(13, info);
            st.exec();
            st.reset();
            ++n.movements;
            return id;
        };
        const auto anyStore = [&] { return stores[int(rng.bounded(quint32(stores.size())))]; };
        // A production adds three rows in one pass, so the count can end up to two above the
        // setting.
        while (n.movements < o.movements) {
            const Goods &g = goods[int(rng.bounded(quint32(goods.size())))];
            const QString when = jalaliDateTime(rng);
            const double qty = double(rng.bounded(1u, 20u));
            const quint32 kind = rng.bounded(20u);
            // Of twenty draws twelve are manual movements, five of them inputs, six are transfers
            // and two are productions. With a single store there is nowhere to transfer to, and
            // those six become productions too.
            if (kind < 12) {
                const bool in = kind < 5;
                const bool sub = g.sku == 0 && kind % 4 == 0;
                put(g, anyStore(), 0, 0, in ? qty : 0, in ? 0 : qty, sub, when, QStringLiteral("ورودی دستی"));
            } else if (kind < 18 && stores.size() > 1) {
                const qint64 from = anyStore();
                qint64 to = anyStore();
                // Ends because there are at least two stores at this point, each with its own id.
                while (to == from)
                    to = anyStore();
                put(g, to, from, 0, qty, 0, g.sku == 0 && kind == 12, when, QStringLiteral("انتقال"));
            } else {
                // The first line carries -1 as its production mark, and the two that follow carry
                // its id. All three are outputs.
                const qint64 line = put(g, anyStore(), 0, -1, 0, qty, false, when, QString());
                for (int m = 0; m < 2; ++m)
                    put(goods[int(rng.bounded(quint32(goods.size())))], anyStore(), 0, line, 0, qty, false, when,
                        QString());
            }
        }
    }

    // Fund 1 is taken as already there, like store 1, and takes the invoices' payments. The bank
    // accounts are added after it, so its place at the front matters for the treasury's cheques.
    QVector<qint64> funds{1};
    if (o.bankAccounts > 0) {
        for (int i = 0; i < o.bankAccounts; ++i)
            funds << DB::insert("fund_acc",
                                KeyValues{{"name", QStringLiteral("بانک ") + pick(rng, kBanks)},
                                          {"type", qint64(2)},
                                          {"account_number", QString::number(rng.bounded(1000000u, 9999999u))}},
                                false);
        for (int i = 0; i < o.fundMovements; ++i) {
            const qint64 fund = funds[int(rng.bounded(quint32(funds.size())))];
            // Amounts with a fraction, as currencies with decimals have them.
            const double amount = double(rng.bounded(1u, 500000u)) / 10;
            DB::insert(rng.bounded(2u) ? "deposit" : "withdrawal",
                       KeyValues{{"fund_acc_id", fund},
                                 {"price", amount},
                                 {"date_time", jalaliDateTime(rng)},
                                 {"info", QStringLiteral("واریز و برداشت")},
                                 {"year", qint64(0)}},
                       false);
            ++n.fundMovements;
        }
    }

    if (o.payments > 0 || o.cheques > 0 || o.costs > 0 || o.costGroups > 0) {
        // The treasury's own records, with a generator of their own so that the rows above stay.
        QRandomGenerator tr(o.seed ^ 0x7ea5u);
        // Row ids move to this generator as well. With the main one still in use for them, the
        // records here would change the draws of the sections that use it later.
        DB::setRandomSource([&tr] { return tr.bounded(quint64(DB::idRange)); });
        const auto anyFund = [&] { return funds[int(tr.bounded(quint32(funds.size())))]; };
        // Gives 0 when the account has no persons.
        const auto anyPerson = [&] {
            return persons.isEmpty() ? qint64(0) : persons[int(tr.bounded(quint32(persons.size())))];
        };
        // Amounts with a fraction now and then, as currencies with decimals have them.
        const auto amount = [&]() -> QString {
            // Runs from 100 to 4,999,900 in steps of 100, and one amount in five ends in .5:
            // "2300.0" or "2300.5". It is handed on as text, so the payment and its fund movement
            // hold the same figure.
            const quint32 whole = tr.bounded(1u, 50000u) * 100;
            return tr.bounded(5u) == 0 ? QString::number(whole) + QStringLiteral(".5")
                                       : QString::number(whole) + QStringLiteral(".0");
        };
        for (int i = 0; i < o.payments; ++i) {
            const qint64 person = anyPerson();
            // A receipt comes up twice as often as a payment. Between two persons no fund is
            // touched, so the fund is 0 and no movement is written; the two are drawn separately
            // and can be the same person.
            const int kind = int(tr.bounded(4u)); // 0 receipt, 1 payment, 2 receipt, 3 between two persons
            const qint64 payer = kind == 1 ? qint64(-1) : person;
            const qint64 receiver = kind == 1 ? person : kind == 3 ? anyPerson() : qint64(-1);
            const qint64 fund = kind == 3 ? qint64(0) : anyFund();
            const QString price = amount(), when = jalaliDateTime(tr);
            const qint64 pay = DB::insert("pay_recive",
                                          KeyValues{{"fund_acc_id", fund},
                                                    {"payer_id", payer},
                                                    {"receiver_id", receiver},
                                                    {"amount", price},
                                                    {"method", QStringLiteral("نقدی")},
                                                    {"date_time", when}},
                                          false);
            if (kind != 3)
                DB::insert(kind == 1 ? "withdrawal" : "deposit",
                           KeyValues{{"fund_acc_id", fund},
                                     {"price", price},
                                     {"person_id", person},
                                     {"pay_recive_id", pay},
                                     {"date_time", when}},
                           false);
            ++n.treasuryPayments;
        }
        // The program's own cheques are drawn on bank accounts, so fund 1 is left out unless it is
        // the only one.
        const QVector<qint64> accounts = funds.size() > 1 ? funds.mid(1) : funds;
        for (int i = 0; i < o.cheques; ++i) {
            const bool received = tr.bounded(2u) == 0;
            const qint64 person = anyPerson();
            const int state = 1 + int(tr.bounded(3u));
            const QString price = amount(), when = jalaliDateTime(tr);
            // Due from two months past to four months ahead.
            const QString due = MyDate::dateAddDay(MyDate::currentDate(), int(tr.bounded(180u)) - 60);
            // A received cheque has no account of ours. The draw is made only for issued ones.
            const qint64 account = received ? qint64(0) : accounts[int(tr.bounded(quint32(accounts.size())))];
            KeyValues values{{"fund_acc_id", account},
                             {"cheque_number", QString::number(tr.bounded(100000u, 999999u))},
                             {"name", QStringLiteral("چک")},
                             {"bank_name", pick(tr, kBanks)},
                             {"payer_id", received ? person : qint64(-1)},
                             {"receiver_id", received ? qint64(-1) : person},
                             {"amount", price},
                             {"due_date", due},
                             {"is_passed", qint64(state)},
                             {"date_time", when}};
            if (received && tr.bounded(5u) == 0) { // a tenth of all: endorsed to another person
                values << KeyValue("transfer_to_id", anyPerson()) << KeyValue("transfer_date_time", when);
            }
            const qint64 cheque = DB::insert("cheque", values, false);
            // State 2 also moves money. The movement takes the cheque's id as its own id, and a
            // received cheque pays into a drawn fund while its own fund_acc_id stays 0.
            if (state == 2) {
                const qint64 fund = received ? anyFund() : account;
                DB::insert(received ? "deposit" : "withdrawal",
                           KeyValues{{received ? "deposit_id" : "withdrawal_id", cheque},
                                     {"fund_acc_id", fund},
                                     {"price", price},
                                     {"person_id", person},
                                     {"cheque_id", cheque},
                                     {"date_time", when}},
                           false);
            }
            ++n.treasuryCheques;
        }
        QVector<qint64> groups;
        static const QStringList kCostGroups{"اجاره", "حقوق", "قبوض", "حمل", "تعمیرات", "تبلیغات", "مالیات", "پذیرایی"};
        for (int i = 0; i < o.costGroups; ++i) {
            // The eight names repeat with the position added from the ninth on, so group 8 is the
            // first name followed by " 8".
            QString name = kCostGroups[i % kCostGroups.size()];
            if (i >= kCostGroups.size())
                name += QLatin1Char(' ') + QString::number(i);
            groups << DB::insert("cost_group", KeyValues{{"name", name}}, false);
        }
        for (int i = 0; i < o.costs; ++i) {
            const QString price = amount(), when = jalaliDateTime(tr);
            // Four costs in five belong to a group, if there are groups, and nine in ten are paid.
            // An unpaid one has an empty pay_from_id and no withdrawal.
            const bool grouped = !groups.isEmpty() && tr.bounded(5u) != 0;
            const bool paid = tr.bounded(10u) != 0;
            const qint64 fund = paid ? anyFund() : qint64(0);
            const qint64 cost = DB::insert(
                "cost",
                KeyValues{{"name", QStringLiteral("هزینه ") + QString::number(i + 1)},
                          {"cost_group_id",
                           grouped ? QString::number(groups[int(tr.bounded(quint32(groups.size())))]) : QString()},
                          {"price", price},
                          {"pay_from_id", paid ? QString::number(fund) : QString()},
                          {"date_time", when}},
                false);
            if (paid)
                DB::insert("withdrawal",
                           KeyValues{{"fund_acc_id", fund}, {"price", price}, {"cost_id", cost}, {"date_time", when}},
                           false);
            ++n.costs;
        }
        n.costGroups = groups.size();
        FundAcc::updateAll();
    }

    if (o.groups > 0) {
        // Written last, with a generator of their own, so that every row above stays as it was.
        QRandomGenerator cat(o.seed ^ 0xca7u);
        DB::setRandomSource([&cat] { return cat.bounded(quint64(DB::idRange)); });
        // Type 1 is a main group, 2 a subgroup under its parent, and 3 a tag.
        const auto category = [](const QString &name, qint64 type, qint64 parent) {
            return DB::insert("product_category", KeyValues{{"name", name}, {"type", type}, {"parent", parent}}, false);
        };
        QVector<QPair<qint64, QVector<qint64>>> mains;
        for (int g = 0; g < o.groups; ++g) {
            const qint64 main = category(QStringLiteral("گروه ") + QString::number(g + 1), 1, 0);
            QVector<qint64> subs;
            for (int k = 0; k < 3; ++k)
                subs << category(QStringLiteral("زیرگروه ") + QString::number(g + 1) + u'-' + QString::number(k + 1), 2,
                                 main);
            mains.append({main, subs});
        }
        QVector<qint64> tags;
        for (int t = 0; t < o.groups; ++t)
            tags << category(QStringLiteral("برچسب ") + QString::number(t + 1), 3, 0);
        SqlStatement st = DB::db().prepare(
            QStringLiteral("UPDATE product SET main_group = ?, sub_group = ?, tags = ? WHERE product_id = ?"));
        // The ids are read to the end and the query is closed before the updates begin, so no read
        // is open on the table being changed.
        QVector<qint64> products;
        {
            SqlStatement ids = DB::db().prepare(QStringLiteral("SELECT product_id FROM product ORDER BY id"));
            while (ids.step())
                products << ids.int64(0);
        }
        for (qint64 product : products) {
            // A fifth without a group; most with one or two tags.
            const int g = int(cat.bounded(quint32(mains.size() + mains.size() / 4 + 1)));
            // With 10 groups the draw is from 0 to 12: 0 to 9 name a group, and the last three
            // leave the product without one.
            const bool grouped = g < mains.size();
            const qint64 main = grouped ? mains[g].first : 0;
            // Half of the grouped products get a subgroup, always one that belongs to their own
            // main group.
            const qint64 sub = grouped && cat.bounded(2u) ? mains[g].second[int(cat.bounded(3u))] : 0;
            QString tagText;
            // Takes none, one or two tags, each followed by "#". The draws are independent, so the
            // same tag can appear twice.
            for (int t = 0, count = int(cat.bounded(3u)); t < count; ++t)
                tagText += QString::number(tags[int(cat.bounded(quint32(tags.size())))]) + u'#';
            st.bind(1, main).bind(2, sub).bind(3, tagText).bind(4, product);
            st.exec();
            st.reset();
        }
        n.groups = mains.size();
    }

    if (o.minInventoryEvery > 0 || o.expiryMovements > 0) {
        // Written last, with a generator of their own, so that every row above stays as it was.
        QRandomGenerator al(o.seed ^ 0xa1e7u);
        QVector<QPair<qint64, qint64>> items; // product, variant (0 for a normal product)
        {
            SqlStatement rows = DB::db().prepare(QStringLiteral(
                "SELECT p.product_id, COALESCE(s.sku_id, 0) FROM product p LEFT JOIN sku s ON s.product_id = p.product_id "
                "ORDER BY p.id, s.id"));
            while (rows.step())
                items.append({rows.int64(0), rows.int64(1)});
        }
        SqlStatement productMin =
            DB::db().prepare(QStringLiteral("UPDATE product SET min_inventory = ? WHERE product_id = ?"));
        SqlStatement skuMin = DB::db().prepare(QStringLiteral("UPDATE sku SET min_inventory = ? WHERE sku_id = ?"));
        SqlStatement window =
            DB::db().prepare(QStringLiteral("UPDATE product SET min_expire = ? WHERE product_id = ?"));
        qint64 lastProduct = 0;
        bool chosen = false;
        for (const auto &[product, sku] : items) {
            // The query sorts by product, so the variants of one product follow each other. The
            // choice is made at the first of them and holds for the rest; without that order it
            // would be drawn again in the middle of a product.
            if (product != lastProduct) {
                lastProduct = product;
                chosen = o.minInventoryEvery > 0 && al.bounded(quint32(o.minInventoryEvery)) == 0;
                if (o.expiryMovements > 0 && al.bounded(5u) == 0) {
                    window.bind(1, QString::number(al.bounded(1u, 60u))).bind(2, product);
                    window.exec();
                    window.reset();
                }
            }
            if (!chosen)
                continue;
            // A variant has its minimum on its own row, a normal product on the product's row.
            SqlStatement &st = sku ? skuMin : productMin;
            st.bind(1, QString::number(al.bounded(5u, 120u))).bind(2, sku ? sku : product);
            st.exec();
            st.reset();
            ++n.minInventory;
        }
        SqlStatement put = DB::db().prepare(QStringLiteral(
            "INSERT INTO in_out (in_out_id, product_id, sku_id, store_id, input, output, is_sub, is_finish, fee, price, "
            "date_time, info, expiry_date, expiry_date_type, year, send_to_server) "
            "VALUES (?, ?, ?, ?, ?, '0', 0, ?, '1000', '1000', ?, ?, ?, ?, 0, 1)"));
        // Starts above the ids of the movements section, which begin at 5,000,000,000 and go up by
        // one for each row.
        qint64 nextId = 6000000000LL;
        const QDate today = MyDate::now().date();
        for (int i = 0; i < o.expiryMovements && !items.isEmpty(); ++i) {
            const auto &[product, sku] = items[int(al.bounded(quint32(items.size())))];
            const bool gregorian = al.bounded(5u) == 0;
            // Expiry runs from 60 days ago to 364 days ahead, so there are expired goods as well
            // as ones close to their date.
            const QDate expiry = today.addDays(int(al.bounded(425u)) - 60);
            put.bind(1, nextId++)
                .bind(2, product)
                .bind(3, sku)
                .bind(4, stores[int(al.bounded(quint32(stores.size())))]);
            put.bind(5, QString::number(al.bounded(1u, 50u))).bind(6, qint64(al.bounded(10u) == 0 ? 1 : 0));
            put.bind(7, jalaliDateTime(al)).bind(8, QStringLiteral("ورودی با تاریخ انقضا"));
            // One date in five is written in the Gregorian calendar. expiry_date_type tells which
            // calendar the text is in, so the two values have to agree.
            put.bind(9, MyDate::dateText(expiry, gregorian ? MyDate::gregorian() : MyDate::jalali()));
            put.bind(10, qint64(gregorian ? 1 : 0));
            put.exec();
            put.reset();
            ++n.expiryMovements;
        }
        // The new inputs change the stock of their products.
        DB::db().exec(QStringLiteral("UPDATE product SET must_update = 1"));
    }

    if (o.lineItems) {
        // Written last, with a generator of their own, so that every row above stays as it was.
        QRandomGenerator li(o.seed ^ 0x11e5u);
        DB::setRandomSource([&li] { return li.bounded(quint64(DB::idRange)); });
        {
            SqlStatement ids = DB::db().prepare(QStringLiteral("SELECT id FROM sku ORDER BY id"));
            SqlStatement set =
                DB::db().prepare(QStringLiteral("UPDATE sku SET sku_code = ?, bar_code = ? WHERE id = ?"));
            QVector<qint64> rows;
            while (ids.step())
                rows << ids.int64(0);
            for (qint64 row : rows) {
                // The code holds the row id and is therefore unique; the bar code has thirteen
                // digits and a different prefix from those of the products.
                set.bind(1, QStringLiteral("V") + QString::number(row))
                    .bind(2, QStringLiteral("627") + QString::number(li.bounded(1000000000u, 1999999999u)))
                    .bind(3, row);
                set.exec();
                set.reset();
            }
        }
        {
            // One product in 500 takes the bar code of the one before it (two goods under one
            // code), the next one the first eight digits of it (a code inside a longer one).
            QVector<QPair<qint64, QString>> products;
            SqlStatement ids = DB::db().prepare(QStringLiteral("SELECT id, bar_code FROM product ORDER BY id"));
            while (ids.step())
                products.append({ids.int64(0), ids.text(1)});
            SqlStatement set = DB::db().prepare(QStringLiteral("UPDATE product SET bar_code = ? WHERE id = ?"));
            // For i = 500, product 500 in the list takes the code of product 499, and product 501
            // its first eight digits. The bound keeps i + 1 inside the list, so fewer than 502
            // products give no such pair.
            for (qsizetype i = 500; i + 1 < products.size(); i += 500) {
                const QString code = products.at(i - 1).second;
                set.bind(1, code).bind(2, products.at(i).first);
                set.exec();
                set.reset();
                set.bind(1, code.left(8)).bind(2, products.at(i + 1).first);
                set.exec();
                set.reset();
                ++n.sharedBarCodes;
                ++n.nestedBarCodes;
            }
        }
        // One service for every 250 products but at least 20: 5,000 products give 20, and 10,000
        // give 40.
        const int services = std::max(20, o.products / 250);
        for (int i = 0; i < services; ++i) {
            DB::insert("service",
                       KeyValues{{"name", QStringLiteral("خدمات ") + productName(li)},
                                 {"unit", QStringLiteral("ساعت")},
                                 {"price", price(li)},
                                 {"fix_price", price(li) / 2}},
                       false);
            ++n.services;
        }
        for (const QString &name :
             {QStringLiteral("حمل و نقل"), QStringLiteral("بسته‌بندی"), QStringLiteral("بیمه"),
              QStringLiteral("نصب"), QStringLiteral("عوارض"), QStringLiteral("کارمزد بانکی")}) {
            DB::insert("invoice_cost", KeyValues{{"name", name}, {"price", price(li)}}, false);
            ++n.invoiceCosts;
        }
    }

    if (o.catalog > 0 && !goods.isEmpty()) {
        // One catalogue of that many items, every tenth a variant (while there are variants);
        // the products come in list order, again from the start when the list is shorter.
        QVector<qint64> productIds, skuIds;
        // Advanced products enter the catalogue only through their variants, as the goods list
        // holds no entry for the product itself. Row ids from here on come from whichever
        // generator was set last above.
        for (const Goods &g : goods) {
            if (g.sku)
                skuIds << g.sku;
            else if (productIds.isEmpty() || productIds.last() != g.product)
                productIds << g.product;
        }
        QStringList items;
        for (int i = 0; i < o.catalog; ++i) {
            // Positions 9, 19 and 29 take the first, second and third variant. If all products
            // have variants, every position takes one, and then a variant fills ten positions in a
            // row.
            if ((i % 10 == 9 && !skuIds.isEmpty()) || productIds.isEmpty())
                items << QStringLiteral("sku") + QString::number(skuIds[(i / 10) % skuIds.size()]);
            else
                items << QStringLiteral("product") + QString::number(productIds[i % productIds.size()]);
        }
        DB::insert("catalog",
                   KeyValues{{"title", QStringLiteral("کاتالوگ همه کالاها")},
                             {"content", Catalog::contentOf(items)},
                             {"insert_by_user", QStringLiteral("fixture")}},
                   false);
        n.catalogItems = items.size();
    }
    if (o.orders > 0 && !goods.isEmpty()) {
        // The lines of an order are encoded into its content column and make no stock movements.
        // Half of the orders have no person, written as 0, and their dates spread over the last
        // 730 days.
        QRandomGenerator orng(o.seed + 15);
        for (int i = 0; i < o.orders; ++i) {
            QList<ListStruct> lines;
            for (int k = 0; k < 5; ++k) {
                const Goods &g = goods.at(int(orng.bounded(quint32(goods.size()))));
                ListStruct l;
                l.product_id = g.product;
                l.sku_id = g.sku;
                l.fee = g.sell;
                l.count = double(orng.bounded(1u, 10u));
                l.store_id = 1;
                l.invoice_row_id = k + 1;
                lines << l;
            }
            const qint64 buyer =
                orng.bounded(2u) == 0 || persons.isEmpty() ? 0 : persons.at(int(orng.bounded(quint32(persons.size()))));
            DB::insert(
                "orderr",
                KeyValues{{"title", QStringLiteral("سفارش ") + QString::number(i + 1)},
                          {"person_id", QString::number(buyer)},
                          {"content", ListStruct::encode(lines)},
                          {"date_time", recentDateTime(orng, 730)},
                          {"insert_by_user", orng.bounded(2u) ? QStringLiteral("fixture") : QStringLiteral("clerk")}},
                false);
            ++n.orders;
        }
    }
    // Runs inside the transaction and before the indexes are rebuilt, so its rows are part of
    // both. It continues the main generator, which nothing else in this function uses after it.
    writeReportRows(o, rng, n);

    // Before the commit, so that the indexes are part of the same transaction and of the measured
    // time.
    for (const std::string &sql : schema.later)
        DB::db().exec(QString::fromStdString(sql));
    unit.commit();
    // The last source set refers to a generator that ends with its block or with this function, so
    // it must not stay in place.
    DB::setRandomSource({});
    // Every benchmark prints how long its data took to write, and how many rows that was.
    const qint64 rows = sqlite3_total_changes64(DB::db().handle()) - changesBefore;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("fixture_write %.1f ms\n", ms);
    std::printf("fixture_rows %lld count\n", rows);
    std::printf("fixture_row_write %.2f us\n", rows > 0 ? ms * 1000.0 / double(rows) : 0.0);
    // Beside it, the same rows by bare prepared INSERTs into a new file, timed on a sample and
    // scaled per row: a like-for-like figure for a write into a new account only.
    if (!fresh) {
        // An account that already held data has no comparable plain write, so only the figures
        // above are printed.
        std::fflush(stdout);
        return n;
    }
    const std::map<std::string, qint64> rowsAfter = fixtureTableRows(DB::db().handle());
    qint64 stored = 0;
    for (const auto &[name, count] : rowsAfter)
        stored += std::max<qint64>(0, count - (rowsBefore.count(name) ? rowsBefore.at(name) : 0));
    // A quarter of the rows, at least 5,000 (all of a smaller fixture) and at most 20,000: the
    // bare side adds a fraction of the write to the start-up.
    const qint64 sample = std::min<qint64>(20000, std::max<qint64>(std::min<qint64>(stored, 5000), stored / 4));
    // The sample is all of 3,000 stored rows, 10,000 of 40,000, and 20,000 of 200,000.
    const FixtureBareWrite bare = fixtureBareWrite(DB::db().handle(), rowsBefore, rowsAfter, sample);
    if (bare.rows > 0 && bare.ms > 0) {
        // If 10,000 sample rows take 50 ms, a row costs 5 us, and 40,000 stored rows are scaled to
        // 200 ms; a fixture time of 600 ms then gives a ratio of 3. The scaling goes by stored
        // rows, so the fixture's updates weigh on its side only.
        const double bareRowUs = bare.ms * 1000.0 / double(bare.rows);
        const double bareMs = bareRowUs * double(stored) / 1000.0;
        std::printf("fixture_rows_stored %lld count\n", stored);
        std::printf("fixture_bare_sample_rows %lld count\n", bare.rows);
        std::printf("fixture_bare_sample_write %.1f ms\n", bare.ms);
        std::printf("fixture_row_write_bare_sampled %.2f us\n", bareRowUs);
        std::printf("fixture_write_bare_scaled %.1f ms\n", bareMs);
        std::printf("ratio fixture_write %.2f\n", ms / bareMs);
    }
    std::fflush(stdout);
    return n;
}

// Adds pre-invoices of five lines each to the open account, in a transaction of their own, and
// returns how many. The persons and goods come from the tables, so it belongs after write();
// without them it still works, with walk-in customers and a single made-up service.
qint64 writePreInvoices(int count, quint32 seed)
{
    if (count <= 0)
        return 0;
    QRandomGenerator rng(seed + 13);
    QVector<qint64> persons;
    struct Item
    {
        qint64 id;
        QString name;
        double price;
    };
    QVector<Item> items;
    {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0 AND person_id > 0"));
        while (st.step())
            persons << st.int64(0);
        SqlStatement pr = DB::db().prepare(
            QStringLiteral("SELECT product_id, name, sell_price FROM product WHERE remove = 0 LIMIT 2000"));
        while (pr.step())
            items.append({pr.int64(0), pr.text(1), std::max(1000.0, pr.text(2).toDouble())});
    }
    // Keeps the list from being empty, since every line below draws an item from it.
    if (items.isEmpty())
        items.append({0, QStringLiteral("خدمات نصب"), 250000});
    static const QStringList phones{QStringLiteral("0912"), QStringLiteral("0935"), QStringLiteral("0919")};
    Transaction unit;
    for (int i = 0; i < count; ++i) {
        // Every third customer is a walk-in, and all are when there are no persons. These have
        // person id 0 with a name and a phone in the row itself; for the others both stay empty.
        const bool walkIn = persons.isEmpty() || i % 3 == 0;
        const bool haveTax = rng.bounded(4u) == 0;
        QList<ListStruct> lines;
        Decimal lineSum;
        for (int k = 0; k < 5; ++k) {
            const Item &it = items[int(rng.bounded(quint32(items.size())))];
            ListStruct l;
            l.invoice_row_id = k + 1;
            l.product_id = it.id;
            l.name = it.name;
            l.fee = it.price;
            l.count = double(rng.bounded(1u, 11u));
            l.selectedPriceColumName = QStringLiteral("sell_price");
            // One line in five has 5 percent off. Of the remaining ones, one in five has a
            // twentieth of the price off as an amount, 1,200 for a price of 24,000. A line never
            // has both.
            if (rng.bounded(5u) == 0)
                l.off_percent = 5;
            else if (rng.bounded(5u) == 0)
                l.off = std::floor(it.price / 20);
            l.tax = 9;
            lines.append(l);
            // The sum is kept as a Decimal, so adding the lines brings in no rounding of doubles.
            lineSum += InvoiceAmount::line(l.fee, l.off, l.off_percent, l.tax, haveTax, l.count).total;
        }
        const int offKind = int(rng.bounded(3u)); // none, an amount, a percentage
        const double off = offKind == 1 ? 5000.0 : offKind == 2 ? 3.0 : 0.0;
        // At most one of the two discounts is other than zero, according to offKind.
        const double sum = InvoiceAmount::amount(InvoiceAmount::exact(lineSum.toDouble()),
                                                 offKind == 1 ? InvoiceAmount::exact(off) : Decimal(),
                                                 offKind == 2 ? InvoiceAmount::exact(off) : Decimal())
                               .toDouble();
        // Must state the same discount as the one used for the sum above, or the stored sum would
        // not match the row's own details.
        const QString details = QStringLiteral(R"({"off":%1,"off_percent":%2,"invoice_info":""})")
                                    .arg(offKind == 1 ? QStringLiteral("5000.0") : QStringLiteral("0"),
                                         offKind == 2 ? QStringLiteral("3.0") : QStringLiteral("0"));
        const qint64 person = walkIn ? 0 : persons[int(rng.bounded(quint32(persons.size())))];
        // The ids are not drawn but count up from 900,000,000, so a second call on the same
        // account gives the same ids again.
        DB::insert(
            QStringLiteral("pre_invoice"),
            KeyValues{{"pre_invoice_id", qint64(900000000) + i},
                      {"person_id", person},
                      {"name", walkIn ? personName(rng) : QString()},
                      {"phone", walkIn ? phones[i % 3] + QString::number(1000000 + rng.bounded(8999999u)) : QString()},
                      {"address", QString()},
                      {"content", ListStruct::encode(lines)},
                      {"sum", KeyValue::doubleText(sum)},
                      {"have_tax", haveTax ? QStringLiteral("1") : QStringLiteral("0")},
                      {"details", details},
                      {"date_time", jalaliDateTime(rng)},
                      {"info", QString()}},
            false, false);
    }
    unit.commit();
    return count;
}

} // namespace fixture
