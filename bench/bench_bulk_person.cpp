// The person grid's save and checks against bare SQLite on the same machine and run, on an
// account of 20,000 persons (as make_fixture --persons 20000 writes them):
//   (a) bulk_person_save: 5,000 new rows (name, phone, address, a group, a third with an
//       opening balance) from the id clash check to the commit, against bare prepared INSERTs
//       of the same person and pay_recive rows (and the stale flag of the person) in one
//       transaction;
//   (b) bulk_person_edit_save: 5,000 stored persons with two changed cells each, against bare
//       prepared UPDATEs in one transaction;
//   (c) bulk_person_recheck_5000: the checks of 5,000 new rows with names and phones, the index
//       of the stored persons built in the measured run, against a bare loop that reads the
//       persons' names and phones once, normalises them into two hash maps and normalises and
//       looks up the 5,000 rows.
// Each figure is the median of several repeats; rows written by one repeat are removed before
// the next.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "bulk/BPCheck.h"
#include "bulk/BPIndex.h"
#include "bulk/BPNorm.h"
#include "bulk/BPSave.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/Sqlite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bare = bench::BareDb;

constexpr int kRows = 5000;
constexpr qint64 kFirstNewId = 4294000000; // above every drawn id: never a clash

const QStringList kColumns{"name",     "person_group",      "birthday",       "phone",  "address", "postal_code",
                           "location", "code_shenase_meli", "code_eghtesadi", "__debt", "link",    "info"};

BPSave::Job newRowsJob(qint64 group)
{
    BPSave::Job j;
    j.columns = kColumns;
    j.imgDir = G::imgDir();
    j.maxLen = {{"name", 200}, {"phone", 60}, {"address", 1000}};
    j.newId = [] { return DB::generateRandomNumber(QStringLiteral("person")); };
    for (int i = 0; i < kRows; ++i) {
        BPSave::Row r;
        r.key = QStringLiteral("r%1").arg(i);
        r.id = kFirstNewId + i;
        r.typed.insert("name", QStringLiteral("شخص تازه %1").arg(i));
        r.typed.insert("phone", QStringLiteral("0935%1").arg(1000000 + i));
        r.typed.insert("address", QStringLiteral("خیابان %1، پلاک %2").arg(i % 90).arg(i % 40));
        r.typed.insert("person_group", QStringLiteral("#%1#").arg(group));
        if (i % 3 == 0)
            r.typed.insert("__debt", QString::number((i % 2 ? -1 : 1) * (10000 + i * 100)));
        j.rows << r;
    }
    return j;
}

void removeNewRows()
{
    DB::db().exec(QStringLiteral("DELETE FROM person WHERE person_id >= %1").arg(kFirstNewId));
    DB::db().exec(QStringLiteral("DELETE FROM pay_recive WHERE payer_id >= %1 OR receiver_id >= %1").arg(kFirstNewId));
}

void bareNewRows(Bare &b, qint64 group, const QString &user)
{
    const std::string u = user.toStdString();
    const std::string now = MyDate::currentDateTime().toStdString();
    const std::string groups = "#" + std::to_string(group) + "#";
    b.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < kRows; ++i) {
        const qint64 id = kFirstNewId + i;
        const std::string ms = std::to_string(QDateTime::currentMSecsSinceEpoch());
        const std::string name = QStringLiteral("شخص تازه %1").arg(i).toStdString();
        const std::string phone = QStringLiteral("0935%1").arg(1000000 + i).toStdString();
        const std::string address = QStringLiteral("خیابان %1، پلاک %2").arg(i % 90).arg(i % 40).toStdString();
        sqlite3_stmt *s = b.st("INSERT INTO person (person_id, name, person_group, phone, address, insert_by_user, "
                               "update_by_user, insert_time_milli, update_time_milli, send_to_server) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, groups.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, phone.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, address.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 6, u.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 7, u.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 8, ms.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 9, ms.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        if (i % 3 != 0)
            continue;
        const qint64 x = (i % 2 ? -1 : 1) * (10000 + qint64(i) * 100);
        const std::string amount = std::to_string(x < 0 ? -x : x) + ".0";
        s = b.st("INSERT INTO pay_recive (pay_recive_id, amount, date_time, insert_by_user, update_by_user, "
                 "receiver_id, payer_id, info, year, insert_time_milli, update_time_milli, send_to_server) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0)");
        sqlite3_bind_int64(s, 1, 4294500000 + i);
        sqlite3_bind_text(s, 2, amount.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, now.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 4, u.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, u.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 6, x > 0 ? id : -1);
        sqlite3_bind_int64(s, 7, x > 0 ? -1 : id);
        const std::string info = x > 0 ? "بدهی قبلی شخص" : "طلب قبلی شخص";
        sqlite3_bind_text(s, 8, info.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 9, ms.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 10, ms.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        s = b.st("UPDATE person SET must_update = 1 WHERE person_id = ?");
        sqlite3_bind_int64(s, 1, id);
        sqlite3_step(s);
    }
    b.exec("COMMIT");
}

struct Stored
{
    qint64 id;
    QString name;
    QString phone;
};

std::vector<Stored> storedPersons(int limit)
{
    std::vector<Stored> out;
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT person_id, name, phone FROM person WHERE remove = 0 AND person_id > 0 ORDER BY id LIMIT ?"));
    st.bind(1, qint64(limit));
    while (st.step())
        out.push_back({st.int64(0), st.text(1), st.text(2)});
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    try {
        const QString user = QStringLiteral("persons");
        bench::openAccount(user);
        fixture::Options o;
        o.persons = quick ? 2000 : 20000;
        o.products = 200;
        o.invoices = 200;
        const fixture::Counts counts = fixture::write(o);
        std::printf("persons %lld count\n", counts.persons);
        const qint64 group = DB::insert(QStringLiteral("person_group"), {{"name", "bench"}, {"type", 3}}, true);
        Bare bare(LOAD_DB::dbFilePath(user));

        // (a) New rows.
        measure::compare(
            "bulk_person_save", quick ? 3 : 7, [] { removeNewRows(); },
            [group] {
                BPSave::Job j = newRowsJob(group);
                const BPSave::Result r = BPSave::writeAll(j);
                if (!r.ok) {
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(r.error));
                    std::exit(1);
                }
            },
            [&] { bareNewRows(bare, group, user); });
        removeNewRows();

        // (b) Edited persons, two cells each.
        const std::vector<Stored> persons = storedPersons(kRows);
        int round = 0;
        measure::compare(
            "bulk_person_edit_save", quick ? 3 : 7, [&round] { ++round; },
            [&] {
                BPSave::Job j;
                j.edit = true;
                j.columns = kColumns;
                j.imgDir = G::imgDir();
                for (const Stored &p : persons) {
                    BPSave::Row r;
                    r.key = QString::number(p.id);
                    r.id = p.id;
                    r.isNew = false;
                    r.stored = {{"name", p.name}, {"phone", p.phone}};
                    r.typed = {{"address", QStringLiteral("نشانی %1").arg(round)},
                               {"info", QStringLiteral("یادداشت %1").arg(round)}};
                    j.rows << r;
                }
                const BPSave::Result r = BPSave::writeAll(j);
                if (!r.ok) {
                    std::fprintf(stderr, "edit save failed: %s\n", qPrintable(r.error));
                    std::exit(1);
                }
            },
            [&] {
                const std::string address = QStringLiteral("نشانی %1").arg(round).toStdString();
                const std::string info = QStringLiteral("یادداشت %1").arg(round).toStdString();
                const std::string u = user.toStdString();
                bare.exec("BEGIN IMMEDIATE");
                for (const Stored &p : persons) {
                    const std::string ms = std::to_string(QDateTime::currentMSecsSinceEpoch());
                    sqlite3_stmt *s = bare.st("UPDATE person SET address = ?, info = ?, update_by_user = ?, "
                                              "update_time_milli = ?, send_to_server = 0 WHERE person_id = ?");
                    sqlite3_bind_text(s, 1, address.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(s, 2, info.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(s, 3, u.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(s, 4, ms.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(s, 5, p.id);
                    sqlite3_step(s);
                }
                bare.exec("COMMIT");
            });

        // (c) The checks of 5,000 new rows against the stored persons.
        QList<BPCheck::Row> rows;
        for (int i = 0; i < kRows; ++i) {
            BPCheck::Row r;
            r.key = QStringLiteral("r%1").arg(i);
            r.number = i + 1;
            // Every tenth row repeats a stored person's name, every seventh a stored phone.
            r.name = i % 10 == 0 ? persons[size_t(i) % persons.size()].name : QStringLiteral("تازه %1").arg(i);
            r.phone = i % 7 == 0 ? persons[size_t(i) % persons.size()].phone : QStringLiteral("0912%1").arg(i);
            rows << r;
        }
        int found = 0;
        const auto ours = [&] { found = int(BPCheck::validate(rows).warnings.size()); };
        const auto bareCheck = [&] {
            QHash<QString, QList<qint64>> names, phones;
            sqlite3_stmt *s = bare.st("SELECT person_id, name, phone FROM person WHERE remove = 0");
            while (sqlite3_step(s) == SQLITE_ROW) {
                const qint64 id = sqlite3_column_int64(s, 0);
                const auto text = [s](int c) {
                    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                             sqlite3_column_bytes(s, c));
                };
                const QString n = BPNorm::name(text(1)), p = BPNorm::phone(text(2));
                if (!n.isEmpty() && names[n].size() < 2)
                    names[n].append(id);
                if (!p.isEmpty() && phones[p].size() < 2)
                    phones[p].append(id);
            }
            int hits = 0;
            for (const BPCheck::Row &r : rows) {
                hits += names.contains(BPNorm::name(r.name));
                hits += phones.contains(BPNorm::phone(r.phone));
            }
            found = hits;
        };
        std::vector<double> a, b;
        for (int i = 0; i < (quick ? 5 : 15); ++i) {
            BPIndex::invalidate();
            a.push_back(measure::timeMs(ours));
            b.push_back(measure::timeMs(bareCheck));
        }
        std::printf("bulk_person_recheck_5000 %.3f ms\n", measure::median(a));
        std::printf("bulk_person_recheck_5000_bare %.3f ms\n", measure::median(b));
        std::printf("ratio bulk_person_recheck %.2f\n", measure::median(a) / measure::median(b));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_bulk_person: %s\n", e.what());
        return 1;
    }
    return 0;
}
