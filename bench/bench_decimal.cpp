// Totals of amounts: the exact sum through Common::sum against a plain double loop and
// against SQLite's SUM() over the same amounts stored as text.
#include "common/Measure.h"
#include "core/Common.h"
#include "core/Decimal.h"
#include "core/Test.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kCount = 1000000;
constexpr int kRepeats = 7;

volatile double g_sink;

// The median time of one run; a run shorter than a sample can be timed in (a plain sum of a
// million doubles takes under a millisecond) is repeated inside each sample.
double medianMs(const std::function<void()> &run)
{
    double once = 1e300;
    for (int i = 0; i < 3; ++i)
        once = std::min(once, measure::timeMs(run));
    const int calls = measure::callsPerSample(once, 0);
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i)
        times.push_back(measure::sampleMs([] {}, run, calls));
    return measure::median(times);
}

// Amounts as the shop stores them: mostly whole amounts, many with two decimals, some
// quantities with three, a few negatives (returns).
QStringList makeAmounts()
{
    std::mt19937_64 rng(2024);
    std::uniform_int_distribution<long long> whole(1, 250000000);
    std::uniform_int_distribution<int> kind(0, 99);
    QStringList out;
    out.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const int k = kind(rng);
        long long v = whole(rng);
        if (k < 5)
            v = -v;
        if (k < 60)
            out << QString::number(v);
        else if (k < 90)
            out << QString::number(double(v) / 100, 'f', 2);
        else
            out << QString::number(double(v % 1000000) / 1000, 'f', 3);
    }
    return out;
}

void print(const char *name, double value, const char *unit) { std::printf("%s %.3f %s\n", name, value, unit); }

void ratio(const char *name, double ours, double baseline) { std::printf("ratio %s %.2f\n", name, ours / baseline); }

double sqliteSum(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT SUM(v) FROM t", -1, &st, nullptr);
    double r = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        r = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return r;
}

} // namespace

int main()
{
    const QStringList texts = makeAmounts();
    std::vector<QByteArray> latin;
    latin.reserve(size_t(texts.size()));
    for (const QString &t : texts)
        latin.push_back(t.toLatin1());

    QList<double> values;
    values.reserve(kCount);
    for (const QString &t : texts)
        values << Test::tDouble(t);

    // Exactness first: the exact total of the texts themselves.
    Decimal exactTotal;
    for (const QString &t : texts)
        exactTotal += *Decimal::fromText(QStringView(t));
    const double exact = Common::sum(values);
    double plain = 0;
    for (const double v : values)
        plain += v;
    print("sum_exact_matches_text_total", exact == exactTotal.toDouble() ? 1 : 0, "bool");
    print("sum_plain_matches_text_total", plain == exactTotal.toDouble() ? 1 : 0, "bool");

    const double tExact = medianMs([&] { g_sink = Common::sum(values); });
    const double tPlain = medianMs([&] {
        double s = 0;
        for (const double v : values)
            s += v;
        g_sink = s;
    });
    print("sum_exact", tExact, "ms");
    print("sum_plain_double", tPlain, "ms");
    print("sum_exact_per_value", tExact * 1e6 / kCount, "ns");
    ratio("sum_exact_vs_plain_double", tExact, tPlain);

    // Reading the texts as the program does, then the total.
    const double tReadExact = medianMs([&] {
        QList<double> read;
        read.reserve(kCount);
        for (const QString &t : texts)
            read << Test::tDouble(t);
        g_sink = Common::sum(read);
    });
    // The baseline reads the same amounts into the same kind of list, with no normalising and
    // from one-byte texts.
    const double tReadPlain = medianMs([&] {
        QList<double> read;
        read.reserve(kCount);
        for (const QByteArray &t : latin) {
            double v = 0;
            std::from_chars(t.constData(), t.constData() + t.size(), v);
            read << v;
        }
        double s = 0;
        for (const double v : read)
            s += v;
        g_sink = s;
    });
    print("read_and_sum_exact", tReadExact, "ms");
    print("read_and_sum_plain_from_chars", tReadPlain, "ms");
    ratio("read_and_sum_exact_vs_plain", tReadExact, tReadPlain);

    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(v TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(v) VALUES (?)", -1, &ins, nullptr);
    for (const QByteArray &t : latin) {
        sqlite3_bind_text(ins, 1, t.constData(), int(t.size()), SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double sqlite = sqliteSum(db);
    print("sqlite_sum_matches_text_total", sqlite == exactTotal.toDouble() ? 1 : 0, "bool");
    const double tSqlite = medianMs([&] { g_sink = sqliteSum(db); });
    const double tSqliteRead = medianMs([&] {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT v FROM t", -1, &st, nullptr);
        QList<double> read;
        read.reserve(kCount);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            read << Test::tDouble(QString::fromUtf8(p, sqlite3_column_bytes(st, 0)));
        }
        sqlite3_finalize(st);
        g_sink = Common::sum(read);
    });
    sqlite3_close(db);
    print("sqlite_sum", tSqlite, "ms");
    print("sqlite_rows_read_and_sum_exact", tSqliteRead, "ms");
    ratio("read_and_sum_exact_vs_sqlite_sum", tReadExact, tSqlite);
    ratio("sqlite_rows_sum_exact_vs_sqlite_sum", tSqliteRead, tSqlite);
    return 0;
}
