// The product grid taking in imported rows and row pictures, with its windows answered here.
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/GridHistory.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The key must exist in the catalogue, because the result is dereferenced without a check.
BAColumn col(const QString &key) { return *BAColumns::byKey(key); }

// A grid whose windows are recorded: questions are answered by `yes`, crops hand back the
// bytes they were given (or nothing while `cancelCrops`).
struct Grid
{
    _ActivityBulkAddState s;
    QStringList notices, messages, questions, readFiles, opened;
    QList<int> batches;
    // Counts each crop page that was reached, cancelled ones included.
    int crops = 0;
    bool yes = true;
    bool cancelCrops = false;
    bool startBatch = true;
    QStringList pickedFiles;

    explicit Grid(int rows = 5)
    {
        s.initState();
        s._addRows(rows);
        QObject::connect(&s, &_ActivityBulkAddState::notice, &s, [this](const QString &t) { notices << t; });
        // The callbacks below capture this Grid by address, so it must stay where it was built.
        // They answer before returning, so a test can check the outcome right after the call,
        // without an event loop.
        _ActivityBulkAddState::ImportUi &ui = s._importUi;
        ui.shown = [] { return true; };
        // The question is recorded before the answer is given, so a refused one still shows up in
        // the list.
        ui.confirm = [this](const QString &, const QString &text, std::function<void()> go) {
            questions << text;
            if (yes)
                go();
        };
        ui.message = [this](const QString &, const QString &text) { messages << text; };
        // Only the path is kept and the answer callback is never called, so choosing a workbook
        // here imports nothing.
        ui.readFile = [this](const QString &file, _ActivityBulkAddState::ImportAnswer) { readFiles << file; };
        ui.openUrl = [this](const QString &address, std::function<void(const QString &)>) { opened << address; };
        ui.pickImageFiles = [this] { return pickedFiles; };
        // An empty array stands for a cancelled crop. Answering inside the call lets a whole batch
        // of pictures run through before the caller returns.
        ui.crop = [this](const QByteArray &bytes, std::function<void(const QByteArray &)> answer) {
            ++crops;
            answer(cancelCrops ? QByteArray() : bytes);
        };
        // Receives only the number of files; not calling go is the same as declining the batch.
        ui.confirmBatch = [this](int files, std::function<void()> go) {
            batches << files;
            if (startBatch)
                go();
        };
    }
    BARow &r(int i) { return *s.row(i); }
    void set(int i, const QString &key, const QString &text) { s._set(r(i), col(key), text); }
    QString raw(int i, const QString &key) { return s._rawKey(r(i), key); }
    // One entry per row in grid order, with an empty string for a row that has no name, so
    // comparing the list checks the row count as well.
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < s.rowCount(); ++i)
            out << raw(i, "name");
        return out;
    }
};

// Builds a reader's result by hand, one row per name and no other fields; the tests add further
// fields to r.rows afterwards.
BAImportResult rowsNamed(const QStringList &names, bool replaceAll = false)
{
    BAImportResult r;
    r.replaceAll = replaceAll;
    for (const QString &n : names)
        r.rows.append({{QStringLiteral("name"), n}});
    return r;
}

// Writes PNG data whatever the extension, so "coffee.JPG" holds a PNG too. The single colour lets
// a test tell later which file a row received.
QString picture(const QString &path, Qt::GlobalColor color = Qt::red)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(color);
    img.save(path, "PNG");
    return path;
}

} // namespace

class tst_BulkAddImport : public QObject
{
    Q_OBJECT
    TempEnv env;
    int serial = 0;
    // A new name per call gives each test, and each data row, its own account.
    QString nextUser() { return QStringLiteral("bulk_add_import_%1").arg(++serial); }

private slots:
    void appendAfterLastFilled();
    void numbersKeptAsTyped_data();
    void numbersKeptAsTyped();
    void rowLimit();
    void replaceAll();
    void messageLines();
    void columnsShown();
    void emptyResult();
    void matchPictures_data();
    void matchPictures();
    void pictureQueue();
    void pictureFilesAreChecked();
    void removeKeepsOtherFiles();
    void picturesSurviveUndo();
    void drops();
    void sampleFile();
};

void tst_BulkAddImport::appendAfterLastFilled()
{
    TestAccount account(nextUser());
    Grid g(5);
    g.set(0, "name", "a");
    // This row has a bar code but no name: it must not be overwritten, yet it does not count as
    // filled.
    g.set(1, "bar_code", "b");
    g.set(2, "name", "c");
    BAImportResult r = rowsNamed({"x", "y"});
    r.rows[1].insert("sell_price", "1250");
    r.rows[1].insert("no_such_key", "ignored");
    g.s._applyImport(r);
    // The last filled row is 2, so x and y take the empty rows 3 and 4, and a new empty row is
    // added as row 5.
    QCOMPARE(g.names(), QStringList({"a", "", "c", "x", "y", ""}));
    QCOMPARE(g.raw(4, "sell_price"), QStringLiteral("1,250"));
    // The four are a, c, x and y; the row with only a bar code is left out.
    QCOMPARE(g.s.filledCount(), 4);
    QCOMPARE(g.messages, QStringList({"2 ردیف اضافه شد"}));
    // One undo brings the grid back as it was.
    g.s._undoOnce();
    // The import is a single step: undoing it empties rows 3 and 4 and also takes away the added
    // sixth row.
    QCOMPARE(g.names(), QStringList({"a", "", "c", "", ""}));
    QCOMPARE(g.raw(1, "bar_code"), QStringLiteral("b"));
}

void tst_BulkAddImport::numbersKeptAsTyped_data()
{
    QTest::addColumn<QString>("value");
    // Covers signs, fractions, leading zeros, ready-made separators, an exponent, Persian digits
    // and a number of 23 digits, which no 64-bit integer can hold.
    for (const char *v : {"1250", "-3", "12.5", "-1234567.125", "007", "123", "1000", "5.", "-", "1,250", "1e5",
                          "12345678901234567890123", "۱۲۵۰"})
        QTest::addRow("%s", v) << QString::fromUtf8(v);
}

void tst_BulkAddImport::numbersKeptAsTyped()
{
    // An imported number is kept as a typed one would be.
    QFETCH(QString, value);
    TestAccount account(nextUser());
    Grid g(1);
    BAImportResult r = rowsNamed({"x"});
    r.rows[0].insert("sell_price", value);
    g.s._applyImport(r);
    // The expected text comes from the formatter itself, so the test pins that import and
    // formatter agree, not what a given number should look like.
    QCOMPARE(g.raw(0, "sell_price"), BEThousandFormatter::pretty(value));
}

void tst_BulkAddImport::rowLimit()
{
    TestAccount account(nextUser());
    Grid g(5);
    QStringList names;
    for (int i = 0; i < 6000; ++i)
        names << QStringLiteral("p%1").arg(i);
    // The five rows are empty, so the import starts at row 0 and p0 to p4999 fill the grid. The
    // other 1000 of the 6000 are left out and reported.
    g.s._applyImport(rowsNamed(names));
    QCOMPARE(g.s.rowCount(), _ActivityBulkAddState::kMaxRows);
    // At the limit the usual trailing empty row is not added, as it would be row 5001.
    QCOMPARE(g.raw(4999, "name"), QStringLiteral("p4999")); // no empty row after them
    QCOMPARE(g.messages.size(), 1);
    QCOMPARE(
        g.messages[0],
        QStringLiteral(
            "5000 ردیف اضافه شد\n⚠️ 1000 ردیف به‌دلیل رسیدن به سقف مجاز وارد نشد."));
    // Rows the reader counted past its cell bound are reported in the same line.
    Grid h(1);
    BAImportResult r = rowsNamed({"x"});
    // The grid has plenty of room for the one row, so the 7 in the message can only come from the
    // reader's count.
    r.notRead = 7;
    h.s._applyImport(r);
    QCOMPARE(
        h.messages,
        QStringList(
            {"1 ردیف اضافه شد\n⚠️ 7 ردیف به‌دلیل رسیدن به سقف مجاز وارد نشد."}));
}

void tst_BulkAddImport::replaceAll()
{
    TestAccount account(nextUser());
    {
        // No filled row: replaced without a question.
        Grid g(3);
        g.s._applyImport(rowsNamed({"x"}, true));
        QVERIFY(g.questions.isEmpty());
        // The three empty rows are gone: the result is the imported row and one empty row, not
        // three rows with the first filled.
        QCOMPARE(g.names(), QStringList({"x", ""}));
    }
    Grid g(3);
    g.set(1, "name", "kept");
    // Selection is kept by row key, so replacing the rows must clear it, or it would hold keys of
    // rows that are gone.
    g.s._selected.insert(g.r(1).key());
    g.yes = false;
    g.s._applyImport(rowsNamed({"x"}, true));
    QCOMPARE(
        g.questions,
        QStringList({"همهٔ ردیف‌های فعلی پاک می‌شوند. آیا مطمئن هستید؟"}));
    QCOMPARE(g.names(), QStringList({"", "kept", ""})); // "انصراف" changes nothing
    g.yes = true;
    g.s._applyImport(rowsNamed({"x", "y"}, true));
    QCOMPARE(g.names(), QStringList({"x", "y", ""}));
    QVERIFY(g.s._selected.isEmpty());
    g.s._undoOnce();
    // Undo returns to the grid before the replacement. The refused attempt pushed no step that
    // would have to be undone first.
    QCOMPARE(g.names(), QStringList({"", "kept", ""}));
}

void tst_BulkAddImport::messageLines()
{
    TestAccount account(nextUser());
    Grid g(1);
    BAImportResult r = rowsNamed({"x"});
    // Each count differs from the others, so a number printed in the wrong line would show.
    r.skipped = 2;
    r.groupsMade = 3;
    r.groupsNotFound = 4;
    g.s._applyImport(r);
    // Everything arrives as one message: the skipped rows join the first line, and each group
    // count gets its own line. Counts of zero leave no text, as the plain message in
    // appendAfterLastFilled() shows.
    QCOMPARE(
        g.messages,
        QStringList(
            {"1 ردیف اضافه شد  ( 2 ردیف بدون نام کالا نادیده گرفته شد )\n"
             "3 گروه کالایی جدید ساخته شد\n"
             "4 گروه کالایی پیدا نشد؛ فیلد مربوط به آن‌ها خالی ماند."}));
}

void tst_BulkAddImport::columnsShown()
{
    TestAccount account(nextUser());
    Grid g(1);
    QStringList before;
    for (const BAColumn &c : g.s._columns)
        before << c.key;
    // Checks the premise: if either column were shown from the start, the import would have
    // nothing to add.
    QVERIFY(!before.contains("weight") && !before.contains("info"));
    int changes = 0;
    QObject::connect(&g.s, &_ActivityBulkAddState::columnsChanged, &g.s, [&changes] { ++changes; });
    BAImportResult r = rowsNamed({"x"});
    r.rows[0].insert("info", "i");
    r.rows[0].insert("weight", "2");
    g.s._applyImport(r);
    // Two columns were added but the signal came once, so the set is updated as a whole and not
    // per column.
    QCOMPARE(changes, 1);
    QStringList after, expected;
    for (const BAColumn &c : g.s._columns)
        after << c.key;
    // Walking the catalogue gives the expected order; new columns are placed by catalogue
    // position, not appended at the end.
    for (const BAColumn &c : BAColumns::all())
        if (before.contains(c.key) || c.key == "info" || c.key == "weight")
            expected << c.key;
    QCOMPARE(after, expected);
    // Already shown: the order stays as it is.
    g.s._applyImport(r);
    // The second import brings the same fields, finds their columns shown and sends no further
    // signal.
    QCOMPARE(changes, 1);
}

void tst_BulkAddImport::emptyResult()
{
    TestAccount account(nextUser());
    Grid g(2);
    g.s._applyImport(BAImportResult{});
    // No result at all stays silent, unlike the empty result before it, so two calls leave one
    // notice.
    g.s._applyImport(std::nullopt);
    QCOMPARE(g.notices, QStringList({"0 ردیف اضافه شد"}));
    QVERIFY(g.messages.isEmpty());
    // Neither call may push a step, or the user's next undo would appear to do nothing.
    QCOMPARE(g.s.history()->undoCount(), 0);
}

void tst_BulkAddImport::matchPictures_data()
{
    QTest::addColumn<QStringList>("names"); // the rows' names, "" for an empty row
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("start"); // -1: no start row
    QTest::addColumn<QStringList>("rows"); // each file's row position
    // The first file matches "Coffee" regardless of case and extension. The second, a Windows
    // path, matches row 2 by its product code. The third matches nothing and goes to row 0, the
    // named row still without a picture.
    QTest::addRow("by name and code") << QStringList{"Tea", "Coffee", "Milk", ""}
                                      << QStringList{"/p/coffee.JPG", "C:\\d\\m-7.png", "/p/x.jpg"} << -1
                                      << QStringList{"1", "2", "0"};
    // The file name is only ".png". Taken as a whole it matches row 1; if it were cut to an empty
    // name, the file would be handed to row 0 instead.
    QTest::addRow("only a dot") << QStringList{"a", ".png"} << QStringList{"/p/.png"} << -1 << QStringList{"1"};
    // With more files than rows the last row takes the rest, so row 1 gets three of the four.
    QTest::addRow("two rows, four files")
        << QStringList{"a", "b"} << QStringList{"/w.jpg", "/x.jpg", "/y.jpg", "/z.jpg"} << -1
        << QStringList{"0", "1", "1", "1"};
    // From row 3 the files run on to the empty rows 4 and 5 rather than jumping to the named row
    // 6.
    QTest::addRow("dropped on row 4") << QStringList{"a", "b", "c", "d", "", "", "g"}
                                      << QStringList{"/1.jpg", "/2.jpg", "/3.jpg"} << 3 << QStringList{"3", "4", "5"};
    // Dropped on the first row, the files go to the named rows 0 and 2 before the empty row 1.
    QTest::addRow("dropped on row 1") << QStringList{"a", "", "c", "", ""} << QStringList{"/1.jpg", "/2.jpg", "/3.jpg"}
                                      << 0 << QStringList{"0", "2", "1"};
}

void tst_BulkAddImport::matchPictures()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, files);
    QFETCH(int, start);
    QFETCH(QStringList, rows);
    TestAccount account(nextUser());
    Grid g(int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        g.set(i, "name", names[i]);
    // The spaces and the capital must not matter: " M-7 " has to match the file m-7.png.
    if (names.contains("Milk"))
        g.set(2, "product_code", " M-7 ");
    const auto pairs = g.s._matchImages(files, start >= 0 ? &g.r(start) : nullptr);
    QStringList got;
    for (int i = 0; i < pairs.size(); ++i) {
        // Holds because each data row lists its matched files ahead of the unmatched ones; a row
        // with another order would need a different check.
        QCOMPARE(pairs[i].second, files[i]);
        got << QString::number(g.s.indexOf(g.s.rowByKey(pairs[i].first)));
    }
    // Matched files come first, the handed-out ones after them.
    QStringList expected;
    for (int i = 0; i < files.size(); ++i)
        expected << rows[i];
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    // The sorted lists only show that the right rows were used. This loop ties each file to its
    // own row, and needs the file names in a data row to be distinct.
    for (const auto &[key, file] : pairs)
        QCOMPARE(QString::number(g.s.indexOf(g.s.rowByKey(key))), rows[files.indexOf(file)]);
}

void tst_BulkAddImport::pictureQueue()
{
    TestAccount account(nextUser());
    QTemporaryDir dir;
    Grid g(3);
    g.set(0, "name", "Tea");
    g.set(1, "name", "Coffee");
    g.set(2, "name", "Milk");
    g.set(2, "product_code", "M-7");
    // Red, blue and green mark the three files, so the pixel checks below can show that coffee
    // went to row 1, m-7 to row 2 and the unmatched x to row 0.
    g.pickedFiles = {picture(dir.filePath("coffee.JPG")), picture(dir.filePath("m-7.png"), Qt::blue),
                     picture(dir.filePath("x.jpg"), Qt::green)};
    g.s._pickImages();
    QCOMPARE(g.batches, QList<int>({3}));
    QCOMPARE(g.crops, 3);
    QCOMPARE(g.notices, QStringList({"3 تصویر ثبت شد"}));
    for (int i = 0; i < 3; ++i)
        QVERIFY(g.r(i).hasImage && !g.r(i).image.isEmpty());
    QCOMPARE(QImage::fromData(g.r(1).image).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(QImage::fromData(g.r(2).image).pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(QImage::fromData(g.r(0).image).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(g.s.history()->undoCount(), 0); // pictures push no step

    // Cancelled crops and an unreadable file count nothing; "انصراف" runs nothing.
    g.notices.clear();
    g.cancelCrops = true;
    g.s._pickImages({g.pickedFiles[0], dir.filePath("missing.png")});
    // Only the existing file reaches the crop page, taking the count from 3 to 4; the missing one
    // is dropped before it.
    QCOMPARE(g.crops, 4);
    QCOMPARE(g.notices, QStringList({"0 تصویر ثبت شد"}));
    g.startBatch = false;
    g.s._pickImages({g.pickedFiles[0]});
    // The batch was declined, so no crop page opens and the count stays at 4.
    QCOMPARE(g.crops, 4);

    // Nothing chosen, and no rows.
    g.notices.clear();
    g.pickedFiles.clear();
    g.s._pickImages();
    QCOMPARE(g.notices, QStringList({"هیچ تصویری انتخاب نشده است."}));
    Grid empty(0);
    // Without rows the batch stops at a hint to add some first, even though the file exists.
    empty.s._pickImages({dir.filePath("x.jpg")});
    QCOMPARE(empty.notices, QStringList({"ابتدا چند ردیف اضافه کن"}));
}

void tst_BulkAddImport::pictureFilesAreChecked()
{
    TestAccount account(nextUser());
    QTemporaryDir dir;
    const QString good = picture(dir.filePath("good.png"));
    QFile notPicture(dir.filePath("fake.png"));
    QVERIFY(notPicture.open(QIODevice::WriteOnly));
    // The extension says PNG but the content does not decode, so the name alone must not be
    // enough.
    notPicture.write("not a picture at all");
    notPicture.close();
    // A file past the bound is never read (a sparse file of the bound and one byte).
    QFile big(dir.filePath("big.png"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Gives 268,435,457 bytes, one past the bound. Resizing sets the length without writing that
    // much data.
    QVERIFY(big.resize(256LL * 1024 * 1024 + 1));
    big.close();
    QVERIFY(!_ActivityBulkAddState::_readPictureFile(good).isEmpty());
    QVERIFY(_ActivityBulkAddState::_readPictureFile(notPicture.fileName()).isEmpty());
    QVERIFY(_ActivityBulkAddState::_readPictureFile(big.fileName()).isEmpty());
    Grid g(2);
    g.s._cropInto(g.r(0), big.fileName());
    g.s._cropInto(g.r(0), notPicture.fileName());
    // Both files are turned away before the crop page, so the counter moves only with the good
    // one.
    QCOMPARE(g.crops, 0);
    g.s._cropInto(g.r(0), good);
    QCOMPARE(g.crops, 1);
    QVERIFY(g.r(0).hasImage);
}

void tst_BulkAddImport::removeKeepsOtherFiles()
{
    TestAccount account(nextUser());
    Grid g(1);
    const QString address = g.s._imgAddress(g.r(0));
    QCOMPARE(address, G::imgDir() + "product_" + QString::number(g.r(0).id) + ".jpg");
    // A stored product's picture under the same name (the row came from an old draft).
    QDir().mkpath(QFileInfo(address).absolutePath());
    // Puts a real file at the address this row's id leads to, which the steps below must leave
    // alone.
    picture(address);
    const QByteArray stored = [&] {
        QFile f(address);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    g.s._applyImageTo(g.r(0), "jpeg bytes");
    // Kept to check that removal raises the version as well; a picture that is gone is a change
    // like a new one.
    const int version = g.r(0).imageVersion;
    g.s._removeImage(g.r(0));
    QVERIFY(!g.r(0).hasImage && g.r(0).image.isEmpty());
    QVERIFY(g.r(0).imageVersion > version);
    QFile f(address);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Covers both earlier steps: neither giving the row a picture nor removing it may write to or
    // delete the file at its address.
    QCOMPARE(f.readAll(), stored);
    // A cancelled crop gives the row nothing, not the file at its address.
    g.cancelCrops = true;
    QTemporaryDir dir;
    g.s._cropInto(g.r(0), picture(dir.filePath("a.png")));
    // The row must stay without a picture even though a file still exists at its address.
    QVERIFY(!g.r(0).hasImage);
}

void tst_BulkAddImport::picturesSurviveUndo()
{
    TestAccount account(nextUser());
    Grid g(2);
    g.set(0, "name", "a");
    // These bytes are no real picture; they are kept as given, so the comparison after the undo is
    // exact.
    g.s._applyImageTo(g.r(0), "bytes");
    g.s._applyImport(rowsNamed({"x"}));
    g.s._undoOnce();
    QCOMPARE(g.raw(0, "name"), QStringLiteral("a"));
    QVERIFY(g.r(0).hasImage);
    QCOMPARE(g.r(0).image, QByteArray("bytes"));
}

void tst_BulkAddImport::drops()
{
    TestAccount account(nextUser());
    QTemporaryDir dir;
    const QString a = picture(dir.filePath("a.PNG")), b = picture(dir.filePath("b.jpeg"));
    // The copy holds valid PNG data under a .gif name, so its rejection below rests on the
    // extension alone.
    const QString gif = dir.filePath("c.gif");
    QFile::copy(a, gif);
    Grid g(4);
    g.set(0, "name", "n");
    // A workbook with pictures: only the first workbook.
    g.s._onDropFiles({a, "/d/list.XLSX", "/d/other.xls"}, &g.r(0));
    QCOMPARE(g.readFiles, QStringList({"/d/list.XLSX"}));
    QCOMPARE(g.crops, 0);
    // One picture on a row: its crop page at once.
    g.s._onDropFiles({a, gif, "/d/notes.txt"}, &g.r(2));
    QCOMPARE(g.crops, 1);
    QVERIFY(g.batches.isEmpty());
    QVERIFY(g.r(2).hasImage);
    // One picture under the rows, or two on a row: the batch.
    g.s._onDropFiles({b}, nullptr);
    QCOMPARE(g.batches, QList<int>({1}));
    g.s._onDropFiles({a, b}, &g.r(1));
    QCOMPARE(g.batches, QList<int>({1, 2}));
    // A gif alone is no picture here.
    g.s._onDropFiles({gif}, &g.r(3));
    QCOMPARE(g.batches.size(), 2);
    // One crop from the direct drop, one from the first batch and two from the second; the gif
    // adds none.
    QCOMPARE(g.crops, 4);
}

void tst_BulkAddImport::sampleFile()
{
    TestAccount account(nextUser());
    Grid g(1);
    Login::setServer(QString());
    g.s._sampleFile(); // no host: nothing opens
    QVERIFY(g.opened.isEmpty());
    Login::setServer(QStringLiteral("127.0.0.1:8443"));
    g.s._sampleFile();
    QCOMPARE(g.opened.size(), 1);
    // The host and port are taken over as set, port included, behind https and before the fixed
    // path.
    QCOMPARE(g.opened[0], QStringLiteral("https://127.0.0.1:8443/app/zolvani/assets/product.xlsx"));
    QCOMPARE(g.opened[0], _ActivityBulkAddState::_sampleAddress());
}

// QImage works under a QCoreApplication, so the picture tests need no display.
QTEST_GUILESS_MAIN(tst_BulkAddImport)
#include "tst_bulk_add_import.moc"
