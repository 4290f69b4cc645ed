// The bulk person entry on the offscreen platform.
//
// bulk_person_load_5000: the page opened in edit mode on 5,000 chosen persons (every fourth of
// an account of 20,000, in a shuffled order) to its rows built: the rights check, the one
// query, the rows and the grid model filled. Against a bare SELECT of the same rows with all
// their columns through a plain connection, every column read. Medians of 7.
//
// bulk_person_keystroke_5 / _5000: the page at 1280 x 900 in add mode with the default
// columns, the editor open on a phone cell, a key sent to it (a digit, then a backspace, in
// turn) and the frame it causes painted. Medians of 200 samples of twenty keys each, at 5 and
// at 5,000 filled rows; the ratio is the 5,000-row median over the 5-row one.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "bulk/screens/ActivityBulkPerson.h"
#include "core/grid/GridModel.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <random>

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
    for (int i = 0; i < 200; ++i)
        samples.push_back(measure::timeMs([&] {
                              for (int j = 0; j < 20; ++j)
                                  key();
                          })
                          / 20);
    delete page;
    QCoreApplication::processEvents();
    return measure::median(samples);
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
    return 0;
}
