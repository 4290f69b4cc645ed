// The line editor's search on a large catalogue (125,000 products, a tenth of them advanced with
// three variants: about 150,000 products and variants; variant codes and bar codes, shared and
// nested bar codes, services and invoice costs; three stores, the stock cache fresh):
//   (a) reading the candidates (loadArray) against bare SQLite reading the same rows and the
//       grouped stock;
//   (b) five texts typed a character at a time (a two-word name, a variant, a code, a 13-digit
//       bar code, a word with a backspace), one getSuggestions per keystroke, against a budget
//       of one frame for the slowest key; an FTS5 trigram table over name, code and bar code
//       (MATCH from three characters, a LIKE scan below, which trigrams cannot serve) is timed
//       beside it for reference only, as it gives another answer.
//   (c) Enter on a bar code to its decided outcome, for a code held once, a code inside two
//       longer ones and a miss, against bare SQLite: indexed bar_code = ? on product and sku
//       among the candidates, and when nothing equals, whether a trigram index of the
//       candidates' codes holds it.
//   (d) the narrow entry row at 700 × 900: each keystroke of the same texts to the painted
//       suggestion tiles (no delay there), the slowest printed.
//   bench_line_search [--products N] [--narrow-only] [--narrow-rounds N]
//   --narrow-only reads the candidates once and measures (d) alone (for a profiler);
//   --narrow-rounds types the texts of (d) N times and also prints the median of the rounds'
//   slowest keystrokes; each keystroke's time goes to stderr.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "lineitems/LineEntry.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/ListMakerView.h"
#include "lineitems/screens/NarrowLineTable.h"
#include "ui/MyEditText.h"
#include "records/Inventory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

QString text(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t) : QString();
}

struct BareRow
{
    qint64 id;
    QString name, barCode, code, note;
};

// What loadArray reads, read plainly: the stock summed by product and variant in one walk of
// the stock rows (a GROUP BY would sort the whole table first, which the program does not), the
// products, the variants of live products, the services and the invoice costs.
std::vector<BareRow> bareLoad(bench::BareDb &db)
{
    QHash<qint64, double> productStock, skuStock, productSubStock;
    productStock.reserve(160000);
    sqlite3_stmt *s = db.st("SELECT product_id, sku_id, input, output, sub_input, sub_output FROM inventory");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 sku = sqlite3_column_int64(s, 1);
        const double main = sqlite3_column_double(s, 2) - sqlite3_column_double(s, 3);
        if (sku >= 1) {
            skuStock[sku] += main;
        } else {
            const qint64 product = sqlite3_column_int64(s, 0);
            productStock[product] += main;
            productSubStock[product] += sqlite3_column_double(s, 4) - sqlite3_column_double(s, 5);
        }
    }
    std::vector<BareRow> rows;
    rows.reserve(160000);
    s = db.st("SELECT product_id, name, bar_code, product_code, unit FROM product "
              "WHERE remove = 0 AND archive = 0 AND is_advanced_product = 0 ORDER BY id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(s, 0);
        rows.push_back(
            {id, text(s, 1), text(s, 2), text(s, 3), QString::number(productStock.value(id)) + u' ' + text(s, 4)});
    }
    s = db.st(
        "SELECT s.sku_id, s.name, s.bar_code, s.sku_code, p.unit FROM sku s JOIN product p ON p.product_id = s.product_id "
        "WHERE s.remove = 0 AND s.archive = 0 AND p.remove = 0 ORDER BY s.id");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(s, 0);
        rows.push_back(
            {id, text(s, 1), text(s, 2), text(s, 3), QString::number(skuStock.value(id)) + u' ' + text(s, 4)});
    }
    s = db.st("SELECT service_id, name FROM service WHERE remove = 0 ORDER BY id");
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(s, 0), text(s, 1), {}, {}, {}});
    s = db.st("SELECT invoice_cost_id, name FROM invoice_cost WHERE remove = 0 ORDER BY id");
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(s, 0), text(s, 1), {}, {}, {}});
    return rows;
}

// The honest baseline of a search as the user types: an FTS5 trigram index of every candidate.
class TrigramSearch
{
public:
    explicit TrigramSearch(const std::vector<BareRow> &rows)
    {
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK
            || sqlite3_exec(m_db, "CREATE VIRTUAL TABLE c USING fts5(name, code, bar, tokenize = 'trigram')", nullptr,
                            nullptr, nullptr)
                   != SQLITE_OK) {
            std::fprintf(stderr, "no FTS5 trigram tokenizer: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO c(rowid, name, code, bar) VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
        qint64 rowid = 0;
        for (const BareRow &r : rows) {
            const QByteArray n = r.name.toUtf8(), c = r.code.toUtf8(), b = r.barCode.toUtf8();
            sqlite3_bind_int64(ins, 1, ++rowid);
            sqlite3_bind_text(ins, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 4, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT rowid, name FROM c WHERE c MATCH ?", -1, &m_match, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT rowid, name FROM c WHERE name LIKE ?1 OR code LIKE ?1 OR bar LIKE ?1", -1,
                           &m_like, nullptr);
    }
    ~TrigramSearch()
    {
        sqlite3_finalize(m_match);
        sqlite3_finalize(m_like);
        sqlite3_close(m_db);
    }

    // Every matching row, as the suggestions list every match.
    int search(const QString &typed)
    {
        const QString t = typed.trimmed();
        if (t.isEmpty())
            return 0;
        sqlite3_stmt *st = nullptr;
        QByteArray arg;
        if (t.size() >= 3) {
            st = m_match;
            arg = (QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'))
                      .toUtf8();
        } else {
            st = m_like;
            arg = (QLatin1Char('%') + t + QLatin1Char('%')).toUtf8();
        }
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, arg.constData(), int(arg.size()), SQLITE_TRANSIENT);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            m_sink += sqlite3_column_bytes(st, 1);
            ++n;
        }
        return n;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_match = nullptr;
    sqlite3_stmt *m_like = nullptr;
    qint64 m_sink = 0;
};

// The slowest suggestion keystroke may take one frame at 60 Hz.
constexpr double kSuggestKeyBudgetMs = 16.0;

// One keystroke: the text in the field after it.
QStringList typing(const QString &text)
{
    QStringList out;
    for (qsizetype i = 1; i <= text.size(); ++i)
        out << text.left(i);
    return out;
}

// Reset once read: a statement left on its row would hold the connection's snapshot, and the
// bare side would never see the bar-code indexes made after it.
QString firstText(bench::BareDb &db, const char *sql)
{
    sqlite3_stmt *s = db.st(sql);
    const QString t = sqlite3_step(s) == SQLITE_ROW ? text(s, 0) : QString();
    sqlite3_reset(s);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment env;
    MyPreferences::loadPref(false);
    const QString user = QStringLiteral("line_search");
    bench::openAccount(user);

    int products = 125000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--products"));
    if (at >= 0 && at + 1 < args.size())
        products = args.at(at + 1).toInt();
    const bool narrowOnly = args.contains(QStringLiteral("--narrow-only"));
    int narrowRounds = 1;
    const qsizetype roundsAt = args.indexOf(QStringLiteral("--narrow-rounds"));
    if (roundsAt >= 0 && roundsAt + 1 < args.size())
        narrowRounds = std::max(1, args.at(roundsAt + 1).toInt());
    fixture::Options o;
    o.products = products;
    o.persons = 10;
    o.invoices = 0;
    o.stores = 3;
    o.lineItems = true;
    const fixture::Counts n = fixture::write(o);
    Inventory::mustUpdate();
    std::printf("products %lld count\nvariants %lld count\nservices %lld count\n", n.products, n.skus, n.services);
    std::fflush(stdout);

    bench::BareDb bare(LOAD_DB::dbFilePath(user), true);
    ListMaker maker(2);

    // (a) The candidates.
    if (narrowOnly) {
        maker.state().loadArray();
        maker.state().prepareSearch();
    } else {
        std::size_t bareRows = 0;
        measure::compare(
            "line_candidates_load", 5, [] {}, [&] { maker.state().loadArray(); },
            [&] { bareRows = bareLoad(bare).size(); });
        std::printf("line_candidates %lld count\nline_candidates_bare %lld count\n",
                    qint64(maker.state().product_service_cost_array.size()), qint64(bareRows));
        const double prepare = measure::timeMs([&] { maker.state().prepareSearch(); });
        std::printf("line_search_prepare %.3f ms\n", prepare);
    }

    // (b) Keystrokes.
    const QString name = firstText(bare, "SELECT name FROM product WHERE is_advanced_product = 0 AND name LIKE '% % %' "
                                         "ORDER BY id LIMIT 1 OFFSET 777");
    const QString twoWords = name.section(QLatin1Char(' '), 0, 1);
    const QString variant = firstText(bare, "SELECT name FROM sku ORDER BY id LIMIT 1 OFFSET 333");
    const QString code = firstText(bare, "SELECT product_code FROM product ORDER BY id LIMIT 1 OFFSET 45678");
    const QString barCode = firstText(bare, "SELECT bar_code FROM product ORDER BY id LIMIT 1 OFFSET 98765");
    const QString word = name.section(QLatin1Char(' '), 0, 0);
    QList<QStringList> texts{typing(twoWords), typing(variant), typing(code), typing(barCode)};
    // A slip and its mending: the word, one wrong letter, a backspace, the word's next letters.
    QStringList slip = typing(word);
    slip << word + QStringLiteral("ژ") << word << word + QStringLiteral(" ک");
    texts << slip;

    std::vector<QString> keys;
    for (const QStringList &t : texts)
        for (const QString &k : t)
            keys.push_back(k);
    if (!narrowOnly) {
        TrigramSearch trigram(bareLoad(bare));
        const int rounds = 5;
        std::vector<std::vector<double>> ours(keys.size()), base(keys.size());
        std::vector<int> hits(keys.size()), bareHits(keys.size());
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t i = 0; i < keys.size(); ++i)
                ours[i].push_back(
                    measure::timeMs([&] { hits[i] = int(maker.state().getSuggestions(keys[i]).size()); }));
            for (std::size_t i = 0; i < keys.size(); ++i)
                base[i].push_back(measure::timeMs([&] { bareHits[i] = trigram.search(keys[i]); }));
        }
        std::vector<double> oursMedians, baseMedians;
        double worst = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            oursMedians.push_back(measure::median(ours[i]));
            baseMedians.push_back(measure::median(base[i]));
            worst = std::max(worst, oursMedians.back());
            std::fprintf(stderr, "%-24s ours %8.3f ms (%6d)  trigram %8.3f ms (%6d)\n", qPrintable(keys[i]),
                         oursMedians.back(), hits[i], baseMedians.back(), bareHits[i]);
        }
        std::printf("line_suggest_keys %lld count\n", qint64(keys.size()));
        std::printf("line_suggest_key_max %.3f ms\n", worst);
        std::printf("line_suggest_key %.3f ms\n", measure::median(oursMedians));
        std::printf("line_suggest_key_bare %.3f ms\n", measure::median(baseMedians));
        // Most keys take well under a millisecond on one side or the other, too short to time
        // alone (and a key narrows what the one before it found, so it cannot be repeated by
        // itself): whole typed sequences are timed too, each round's keys one sample.
        std::vector<double> sequenceOurs(rounds, 0.0), sequenceBare(rounds, 0.0);
        for (std::size_t i = 0; i < keys.size(); ++i)
            for (int r = 0; r < rounds; ++r) {
                sequenceOurs[r] += ours[i][r];
                sequenceBare[r] += base[i][r];
            }
        std::printf("line_suggest_sequence %.3f ms\n", measure::median(sequenceOurs));
        std::printf("line_suggest_sequence_bare %.3f ms\n", measure::median(sequenceBare));
        // No ratio: the trigram table answers another question (a phrase, neither ranked nor
        // read in the program's normalised and Latin-digit forms, no word found apart from the
        // others), and below three letters it can only scan; no indexed look-up gives the
        // suggestions' answer. The trigram figures stay as a reference, and the keystroke has a
        // budget of its own: the slowest key within a frame at 60 Hz.
        std::printf("line_suggest_key_budget %.3f ms\n", kSuggestKeyBudgetMs);
        std::printf("ratio line_suggest_key_budget %.2f\n", worst / kSuggestKeyBudgetMs);
        std::fflush(stdout);

        // (c) Bar codes.
        {
            bench::BareDb rw(LOAD_DB::dbFilePath(user));
            sqlite3_step(rw.st("CREATE INDEX IF NOT EXISTS bench_product_bar ON product(bar_code)"));
            sqlite3_step(rw.st("CREATE INDEX IF NOT EXISTS bench_sku_bar ON sku(bar_code)"));
        }
        const QString once = firstText(bare, "SELECT bar_code FROM product ORDER BY id LIMIT 1 OFFSET 100");
        // A code of eight digits: the first digits of two longer codes (advanced products are not
        // candidates themselves, so the code is taken from the candidates).
        QString nested;
        for (const AllStruct &a : std::as_const(maker.state().product_service_cost_array))
            if (a.barCode.size() == 8) {
                nested = a.barCode;
                break;
            }
        const QString miss = QStringLiteral("9999999999999");
        // The same answer by indexed look-ups: the candidates whose code equals the text (an
        // index on bar_code of each table, limited to what the editor lists), and when none
        // does, whether some candidate's code contains it, from a trigram index of the
        // candidates' codes built once, as the editor builds its own when the candidates load.
        sqlite3_stmt *eqP = bare.st("SELECT product_id, name FROM product WHERE bar_code = ?1 AND remove = 0 "
                                    "AND archive = 0 AND is_advanced_product = 0");
        sqlite3_stmt *eqS = bare.st("SELECT s.sku_id, s.name FROM sku s WHERE s.bar_code = ?1 AND s.remove = 0 "
                                    "AND s.archive = 0 AND EXISTS (SELECT 1 FROM product p WHERE "
                                    "p.product_id = s.product_id AND p.remove = 0)");
        sqlite3 *codesDb = nullptr;
        sqlite3_stmt *contains = nullptr;
        if (sqlite3_open(":memory:", &codesDb) != SQLITE_OK
            || sqlite3_exec(codesDb, "CREATE VIRTUAL TABLE codes USING fts5(bar, tokenize = 'trigram')", nullptr,
                            nullptr, nullptr)
                   != SQLITE_OK) {
            std::fprintf(stderr, "no FTS5 trigram tokenizer: %s\n", sqlite3_errmsg(codesDb));
            return 1;
        }
        {
            sqlite3_exec(codesDb, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt *ins = nullptr;
            sqlite3_prepare_v2(codesDb, "INSERT INTO codes(bar) VALUES (?)", -1, &ins, nullptr);
            for (const BareRow &r : bareLoad(bare)) {
                if (r.barCode.isEmpty() || r.barCode == QLatin1String("null"))
                    continue;
                const QByteArray b = r.barCode.toUtf8();
                sqlite3_bind_text(ins, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
            sqlite3_finalize(ins);
            sqlite3_exec(codesDb, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_prepare_v2(codesDb, "SELECT 1 FROM codes WHERE codes MATCH ?1 LIMIT 1", -1, &contains, nullptr);
        }
        const auto rows = [](sqlite3_stmt *st, const QByteArray &arg) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, arg.constData(), int(arg.size()), SQLITE_TRANSIENT);
            int n = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                ++n;
            return n;
        };
        // The typed codes here are digits, three or more: a trigram phrase is a containment test.
        const auto bareLookup = [&](const QString &code) {
            const QByteArray c = code.toUtf8();
            const int equal = rows(eqP, c) + rows(eqS, c);
            if (equal > 0)
                return equal;
            return -rows(contains, '"' + c + '"');
        };
        const QList<AllStruct> &all = maker.state().product_service_cost_array;
        const LineEntry::BarcodeIndex &codesIndex = maker.state().barcodeIndex();
        int outcomes[3] = {};
        const QString codes[3] = {once, nested, miss};
        std::vector<double> hitOurs, missOurs, allOurs, hitBare, missBare, allBare;
        // A look-up in the index takes microseconds, and so does bare SQLite's on an indexed equal
        // code: on both sides each look-up is repeated inside its sample until the sample takes
        // kMinSampleMs, and its time per look-up taken.
        const auto oursLookup = [&](int i) { outcomes[i] = int(codesIndex.match(all, codes[i]).outcome); };
        const auto sizedCalls = [](const std::function<void()> &f) {
            double once = 1e300;
            for (int k = 0; k < 3; ++k)
                once = std::min(once, measure::timeMs(f));
            return measure::callsPerSample(once, 0.0);
        };
        const auto perLookupMs = [](const std::function<void()> &f, int n) {
            return measure::timeMs([&] {
                       for (int c = 0; c < n; ++c)
                           f();
                   })
                   / n;
        };
        int calls[3] = {}, bareCalls[3] = {};
        qint64 bareSink = 0;
        for (int i = 0; i < 3; ++i) {
            calls[i] = sizedCalls([&] { oursLookup(i); });
            bareCalls[i] = sizedCalls([&] { bareSink += std::abs(bareLookup(codes[i])); });
        }
        for (int r = 0; r < 7; ++r) {
            double sumOurs = 0, sumBare = 0;
            for (int i = 0; i < 3; ++i) {
                const double t = perLookupMs([&] { oursLookup(i); }, calls[i]);
                (i < 2 ? hitOurs : missOurs).push_back(t);
                sumOurs += t;
                const double tb = perLookupMs([&] { bareSink += std::abs(bareLookup(codes[i])); }, bareCalls[i]);
                (i < 2 ? hitBare : missBare).push_back(tb);
                sumBare += tb;
            }
            allOurs.push_back(sumOurs);
            allBare.push_back(sumBare);
        }
        std::printf("line_barcode_calls_per_sample %d calls\n", *std::min_element(calls, calls + 3));
        std::printf("line_barcode_bare_calls_per_sample %d calls\n", *std::min_element(bareCalls, bareCalls + 3));
        if (bareSink == 0)
            std::fprintf(stderr, "the bare bar-code look-ups found nothing\n");
        std::fprintf(stderr, "bar codes %s %s %s: outcomes %d %d %d (1 found, 3 not found)\n", qPrintable(once),
                     qPrintable(nested), qPrintable(miss), outcomes[0], outcomes[1], outcomes[2]);
        std::printf("line_barcode_hit %.5f ms\n", measure::median(hitOurs));
        std::printf("line_barcode_miss %.5f ms\n", measure::median(missOurs));
        std::printf("line_barcode %.5f ms\n", measure::median(allOurs));
        std::printf("line_barcode_hit_bare %.5f ms\n", measure::median(hitBare));
        std::printf("line_barcode_miss_bare %.5f ms\n", measure::median(missBare));
        std::printf("line_barcode_bare %.5f ms\n", measure::median(allBare));
        std::printf("ratio line_barcode %.2f\n", measure::median(allOurs) / measure::median(allBare));
        std::fflush(stdout);
        sqlite3_finalize(contains);
        sqlite3_close(codesDb);
    }

    // (d) The narrow entry row.
    {
        QWidget window;
        window.resize(700, 900);
        auto *layout = new QVBoxLayout(&window);
        auto *view = new ListMakerView(maker);
        layout->addWidget(view);
        window.show();
        QCoreApplication::processEvents();
        NarrowLineTable *narrow = view->narrowTable();
        QLineEdit *field = narrow ? qobject_cast<QLineEdit *>(narrow->searchField()->editor()) : nullptr;
        if (!field) {
            std::fprintf(stderr, "no narrow search field\n");
            return 1;
        }
        std::vector<double> slowestOfRounds;
        for (int round = 0; round < narrowRounds; ++round) {
            double slowest = 0;
            for (const QStringList &t : texts) {
                LineEntry::clearMobileEntry(maker.state());
                QCoreApplication::processEvents();
                for (const QString &k : t) {
                    // A shorter text is the backspace of the slip.
                    const bool back = k.size() < field->text().size();
                    const QString c = back ? QString() : k.right(1);
                    const double ms = measure::timeMs([&] {
                        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : 0, Qt::NoModifier, c);
                        QApplication::sendEvent(field, &press);
                        window.repaint();
                    });
                    std::fprintf(stderr, "narrow %-24s %8.3f ms (%6lld)\n", qPrintable(k), ms,
                                 qint64(narrow->suggestions().size()));
                    slowest = std::max(slowest, ms);
                }
            }
            if (round == 0)
                std::printf("narrow_suggest_key_max %.3f ms\n", slowest);
            slowestOfRounds.push_back(slowest);
        }
        if (narrowRounds > 1)
            std::printf("narrow_suggest_key_max_median %.3f ms\n", measure::median(slowestOfRounds));
    }
    return 0;
}
