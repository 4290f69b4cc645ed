// The bulk person entry on the offscreen platform.
//
// bulk_person_load_5000: the page opened in edit mode on 5,000 chosen persons (every fourth of
// an account of 20,000, in a shuffled order) to its rows built: the rights check, the one
// query, the rows and the grid model filled. Against a bare SELECT of the same rows with all
// their columns through a plain connection, every column read. Medians of 7.
//
// bulk_person_keystroke_5 / _5000: the page at 1280 x 900 in add mode with the default
// columns, the editor open on a phone cell, a key sent to it (a digit, then a backspace, in
// turn) and the frame it causes painted. Medians of 200 samples of at least twenty keys each
// (as many as make a sample last five milliseconds), at 5 and at 5,000 filled rows; the ratio
// is the 5,000-row median over the 5-row one.
//
// The save and the checks against bare SQLite on the same account of 20,000 persons:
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
//
// bulk_person_apply_5000: the selection bar's apply of three values (a group, an address, a
// birthday) to 5,000 selected new rows: the undo step, the writes with their marks, the bar
// emptied and the count. Against the same texts written into the same cells of a bare cell
// store (GridCellStore). Medians of 9; each sample applies three times.
// bulk_person_undo_5000 and bulk_person_paste_5000: see commandFigures.
// bulk_person_match_images: the many-pictures command's matching and filling of 5,000 file
// names (half of them a row's name in other letter case, half matching nothing) over 5,000
// named rows with phones, against a bare QHash from the rows' lower-cased names and phones to
// their indexes, built and probed with the same file keys, and a plain loop for the rest.
// Three runs inside each sample, medians of 15.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "bulk/BPCheck.h"
#include "bulk/BPIndex.h"
#include "bulk/BPNorm.h"
#include "bulk/BPSave.h"
#include "bulk/screens/ActivityBulkPerson.h"
#include "core/grid/GridCellStore.h"
#include "core/grid/GridTsv.h"
#include "core/grid/GridPictures.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/Sqlite.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

QList<qint64> chosenIds()
{
    QList<qint64> all;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0 ORDER BY id"));
    while (st.step())
        all.append(st.int64(0));
    QList<qint64> ids;
    for (qsizetype i = 0; i < all.size() && ids.size() < 5000; i += 4)
        ids.append(all[i]);
    std::mt19937 rng(7);
    std::shuffle(ids.begin(), ids.end(), rng);
    return ids;
}

void load5000(const QString &user)
{
    const QList<qint64> ids = chosenIds();
    QByteArray list = "[";
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i)
            list += ',';
        list += QByteArray::number(ids[i]);
    }
    list += ']';
    bench::BareDb bare(LOAD_DB::dbFilePath(user), true);
    size_t sink = 0;
    measure::compare(
        "bulk_person_load_5000", 7, [] {},
        [&] {
            auto *page = new ActivityBulkPerson(ids, 5);
            sink += size_t(page->gridModel()->rowCount());
            delete page;
        },
        [&] {
            sqlite3_stmt *s =
                bare.st("SELECT * FROM person WHERE remove = 0 AND person_id IN (SELECT value FROM json_each(?))");
            sqlite3_bind_text(s, 1, list.constData(), int(list.size()), SQLITE_STATIC);
            const int n = sqlite3_column_count(s);
            while (sqlite3_step(s) == SQLITE_ROW)
                for (int c = 0; c < n; ++c)
                    sink += size_t(sqlite3_column_bytes(s, c));
        });
    if (sink == 0)
        std::printf("empty\n");
}

double keystrokeMs(int rows)
{
    auto *page = new ActivityBulkPerson({}, 5);
    page->resize(1280, 900);
    page->show();
    QCoreApplication::processEvents();
    _ActivityBulkPersonState *s = page->state();
    if (s->rowCount() < rows)
        s->_addRows(rows - s->rowCount());
    const BPColumn name = s->_nameColumn;
    const BPColumn phone = *BPColumns::byKey(QStringLiteral("phone"));
    const BPColumn address = *BPColumns::byKey(QStringLiteral("address"));
    // Filled rows at both sizes, so that the same cells are painted and only the count differs.
    for (int i = 0; i < s->rowCount(); ++i) {
        BPRow &r = *s->row(i);
        s->_set(r, name, QStringLiteral("شخص ") + QString::number(i));
        s->_set(r, phone, QStringLiteral("0912") + QString::number(1000000 + i));
        s->_set(r, address, QStringLiteral("تهران، خیابان ") + QString::number(i));
    }
    QCoreApplication::processEvents();
    const int col = int(page->gridModel()->columnKeys().indexOf(QStringLiteral("phone")));
    page->gridView()->startEdit(2, col);
    QCoreApplication::processEvents();
    QTableView *body = page->gridView()->body();
    auto *editor = qobject_cast<QLineEdit *>(body->indexWidget(body->currentIndex()));
    if (!editor) {
        std::fprintf(stderr, "no editor\n");
        std::exit(1);
    }
    int n = 0;
    const auto key = [&] {
        const bool digit = (n++ % 2) == 0;
        const int k = digit ? Qt::Key_5 : Qt::Key_Backspace;
        const QString text = digit ? QStringLiteral("5") : QString();
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &release);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    std::vector<double> samples;
    for (int i = 0; i < 20; ++i)
        key();
    // A key takes a fraction of a millisecond: each sample sends as many keys as make it last at
    // least measure::kMinSampleMs (an even number, digits and backspaces in pairs), 20 at least.
    const double once = measure::timeMs([&] {
                            for (int i = 0; i < 20; ++i)
                                key();
                        })
                        / 20;
    const int keys = std::max(20, (measure::callsPerSample(once, 0) + 1) / 2 * 2);
    std::printf("bulk_person_keystroke_%d_keys_per_sample %d calls\n", rows, keys);
    for (int i = 0; i < 200; ++i)
        samples.push_back(measure::timeMs([&] {
                              for (int j = 0; j < keys; ++j)
                                  key();
                          })
                          / keys);
    delete page;
    QCoreApplication::processEvents();
    return measure::median(samples);
}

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

// The save of new and edited rows and the checks, against bare SQLite.
void saveFigures(const QString &user)
{
    const qint64 group = DB::insert(QStringLiteral("person_group"), {{"name", "bench"}, {"type", 3}}, true);
    Bare bare(LOAD_DB::dbFilePath(user));

    // (a) New rows.
    measure::compare(
        "bulk_person_save", 7, [] { removeNewRows(); },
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
        "bulk_person_edit_save", 7, [&round] { ++round; },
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
    for (int i = 0; i < 15; ++i) {
        BPIndex::invalidate();
        a.push_back(measure::timeMs(ours));
        b.push_back(measure::timeMs(bareCheck));
    }
    std::printf("bulk_person_recheck_5000 %.3f ms\n", measure::median(a));
    std::printf("bulk_person_recheck_5000_bare %.3f ms\n", measure::median(b));
    std::printf("ratio bulk_person_recheck %.2f\n", measure::median(a) / measure::median(b));
}

void applyFigures()
{
    _ActivityBulkPersonState s;
    s.initState();
    s._addRows(5000);
    const BPColumn group = *BPColumns::byKey(QStringLiteral("person_group"));
    const BPColumn address = *BPColumns::byKey(QStringLiteral("address"));
    const BPColumn birthday = *BPColumns::byKey(QStringLiteral("birthday"));
    s._columns = {group, address, birthday};
    for (int i = 0; i < s.rowCount(); ++i)
        s._set(*s.row(i), s._nameColumn, QStringLiteral("شخص ") + QString::number(i));
    s._toggleSelectAll();
    const QString values[3] = {QStringLiteral("#1#"), QStringLiteral("تهران، خیابان آزادی، پلاک ۱۲"),
                               QStringLiteral("1370/05/12")};
    GridCellStore bare;
    QList<int> rows;
    for (int i = 0; i < s.rowCount(); ++i)
        rows.append(bare.internRow(s.row(i)->key));
    const int cols[3] = {bare.internColumn(group.key), bare.internColumn(address.key), bare.internColumn(birthday.key)};
    int written = 0;
    measure::compare(
        "bulk_person_apply_5000", 9, [] {},
        [&] {
            for (int round = 0; round < 3; ++round) {
                s._set(s._bulkRow, group, values[0]);
                s._set(s._bulkRow, address, values[1] + QString::number(round));
                s._set(s._bulkRow, birthday, values[2]);
                written += s._applyBulk();
            }
        },
        [&] {
            for (int round = 0; round < 3; ++round) {
                const QString text = values[1] + QString::number(round);
                for (int r : rows) {
                    bare.setPicked(r, cols[0], values[0]);
                    bare.setTyped(r, cols[1], text);
                    bare.setPicked(r, cols[2], values[2]);
                    written += 3;
                }
            }
        });
    if (written == 0)
        std::printf("empty\n");
}

// One undo and one column paste on a grid of 5,000 filled rows: the undo (snapshot of the grid
// and restore of the one before) against bare QJsonDocument writing the same rows as the
// draft's JSON and reading them back into a plain vector of cell texts; the paste of 5,000
// phone lines against the bare parse and assignment of the same texts into the cell store.
void commandFigures()
{
    _ActivityBulkPersonState s({}, 0);
    s.initState();
    s._addRows(5000);
    const BPColumn name = *BPColumns::byKey(QStringLiteral("name"));
    const BPColumn phone = *BPColumns::byKey(QStringLiteral("phone"));
    const BPColumn address = *BPColumns::byKey(QStringLiteral("address"));
    for (int i = 0; i < s.rowCount(); ++i) {
        s._set(*s.row(i), name, QStringLiteral("شخص شماره ") + QString::number(i));
        s._set(*s.row(i), phone, QStringLiteral("0912") + QString::number(1000000 + i));
        s._set(*s.row(i), address, QStringLiteral("تهران، خیابان ") + QString::number(i));
    }
    size_t sink = 0;
    measure::compare(
        "bulk_person_undo_5000", 9, [&] { s._pushUndo(); }, [&] { s._undoOnce(); },
        [&] {
            QJsonArray rows;
            for (int i = 0; i < s.rowCount(); ++i) {
                const BPRow &r = *s.row(i);
                QJsonObject values;
                for (const BPColumn *c : {&name, &phone, &address})
                    values.insert(c->key, s._typed(r, *c));
                rows.append(QJsonObject{{QStringLiteral("i"), QString::number(r.id)},
                                        {QStringLiteral("p"), 0},
                                        {QStringLiteral("v"), values}});
            }
            const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("v"), 1}, {QStringLiteral("r"), rows}})
                                        .toJson(QJsonDocument::Compact);
            const QJsonArray back = QJsonDocument::fromJson(text).object().value(QStringLiteral("r")).toArray();
            std::vector<QStringList> cells;
            cells.reserve(size_t(back.size()));
            for (const QJsonValue &v : back) {
                const QJsonObject o = v.toObject().value(QStringLiteral("v")).toObject();
                QStringList line;
                for (auto it = o.begin(); it != o.end(); ++it)
                    line.append(it.value().toString());
                cells.push_back(line);
            }
            sink += cells.size();
        });
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("0935") + QString::number(2000000 + i);
    const QString text = lines.join(QStringLiteral("\r\n"));
    GridCellStore store;
    measure::compare(
        "bulk_person_paste_5000", 9, [] {}, [&] { sink += size_t(s._pasteColumn(phone, text)); },
        [&] {
            const QList<QStringList> parsed = BATsv::parse(text);
            const int col = store.internColumn(phone.key);
            for (qsizetype i = 0; i < parsed.size(); ++i) {
                const int row = store.internRow(s.row(int(i))->key);
                store.setTyped(row, col, parsed[i].isEmpty() ? QString() : parsed[i].first().trimmed());
            }
            sink += size_t(parsed.size());
        });
    if (sink == 0)
        std::printf("empty\n");
}

void matchImagesFigures()
{
    constexpr int kRows = 5000;
    _ActivityBulkPersonState s({}, 0);
    s.initState();
    s._addRows(kRows);
    const BPColumn phone = *BPColumns::byKey(QStringLiteral("phone"));
    std::vector<QString> names, phones;
    for (int i = 0; i < s.rowCount() && i < kRows; ++i) {
        names.push_back(QStringLiteral("Person Name %1").arg(i));
        phones.push_back(QStringLiteral("0912%1").arg(1000000 + i));
        s._set(*s.row(i), s._nameColumn, names.back());
        s._set(*s.row(i), phone, phones.back());
    }
    QStringList files;
    for (int i = 0; i < kRows; ++i)
        files << (i % 2 == 0 ? QStringLiteral("C:\\pictures\\person name %1.JPG").arg((i * 7) % kRows)
                             : QStringLiteral("/home/u/pictures/IMG_%1.png").arg(i));
    qsizetype pairs = 0;
    const auto ours = [&] {
        for (int k = 0; k < 3; ++k)
            pairs = s._imagePairs(files, nullptr).size();
    };
    const auto bare = [&] {
        for (int k = 0; k < 3; ++k) {
            QHash<QString, int> byKey;
            byKey.reserve(2 * int(names.size()));
            for (int i = int(names.size()) - 1; i >= 0; --i) {
                byKey.insert(names[size_t(i)].trimmed().toLower(), i);
                byKey.insert(phones[size_t(i)].trimmed().toLower(), i);
            }
            std::vector<char> taken(names.size(), 0);
            QList<std::pair<int, QString>> out;
            QStringList rest;
            for (const QString &f : files) {
                const auto it = byKey.constFind(GridPictures::fileKey(f));
                if (it != byKey.cend() && !taken[size_t(*it)]) {
                    taken[size_t(*it)] = 1;
                    out.append({*it, f});
                } else {
                    rest << f;
                }
            }
            size_t next = 0;
            for (const QString &f : std::as_const(rest)) {
                while (next < taken.size() && taken[next])
                    ++next;
                if (next >= taken.size())
                    break;
                taken[next] = 1;
                out.append({int(next), f});
            }
            pairs = out.size();
        }
    };
    measure::compare(
        "bulk_person_match_images", 15, [] {}, ours, bare);
    std::printf("bulk_person_match_images_pairs %lld count\n", qint64(pairs));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment environment;
    const QString user = QStringLiteral("bulk_person");
    bench::openAccount(user);
    fixture::Options o;
    o.products = 200;
    o.persons = 20000;
    o.invoices = 2000;
    const fixture::Counts c = fixture::write(o);
    std::printf("persons %lld count\n", c.persons);
    std::fflush(stdout);
    load5000(user);
    const double few = keystrokeMs(5);
    const double many = keystrokeMs(5000);
    std::printf("bulk_person_keystroke_5 %.3f ms\n", few);
    std::printf("bulk_person_keystroke_5000 %.3f ms\n", many);
    std::printf("ratio bulk_person_keystroke %.2f\n", many / few);
    std::fflush(stdout);
    applyFigures();
    commandFigures();
    std::fflush(stdout);
    matchImagesFigures();
    try {
        saveFigures(user);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_bulk_person: %s\n", e.what());
        return 1;
    }
    return 0;
}
