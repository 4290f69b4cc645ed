// The person grid's pictures given many at once and its rows from the phone book, without the
// screen: the state's dialogs are scripted through its media hooks.
#include "TestAccount.h"

#include "bulk/ActivityBulkPersonState.h"
#include "bulk/BPColumns.h"
#include "bulk/BPContacts.h"
#include "bulk/BPDraft.h"
#include "bulk/BPIndex.h"
#include "core/grid/BPPickers.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridPictures.h"
#include "core/G.h"
#include "db/DB.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace testdb;

namespace {

BPColumn col(const QString &key) { return *BPColumns::byKey(key); }

// The image is written through a QBuffer into the returned array, so test pictures need no file
// until picture() writes one.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return out;
}

QImage solid(int w, int h, QColor c = Qt::darkCyan)
{
    QImage i(w, h, QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels; filling it gives the encoders defined
    // input.
    i.fill(c);
    return i;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: reflected polynomial, all ones at the
// start and inverted at the end. Without a matching value a decoder may refuse the chunk for its
// checksum, and the size check would not be what is tested.
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // The cast to quint8 stops a negative char from being sign-extended into the upper 24
        // bits. In the loop below, 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is applied without a branch.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// A small PNG whose header claims 30,000 × 30,000 pixels, its checksum made right.
QByteArray pngClaiming30000()
{
    QByteArray png = encoded(solid(8, 8), "PNG");
    // The index points at the chunk's type name, so the width starts 4 bytes further on and the
    // height 8 bytes further on.
    const qsizetype ihdr = png.indexOf("IHDR");
    for (int i = 0; i < 2; ++i) {
        // PNG numbers are big-endian: 30000 is 0x7530, so each side is written as the bytes 00 00
        // 75 30.
        const quint32 side = 30000;
        for (int b = 0; b < 4; ++b)
            png[ihdr + 4 + i * 4 + b] = char((side >> (24 - 8 * b)) & 0xFF);
    }
    // The checksum covers the 4 bytes of the type name and the 13 bytes of data, but not the
    // length before them. It is stored right after the data, at 4 + 13 = 17 bytes from the type
    // name.
    const quint32 crc = pngCrc(png.mid(ihdr, 4 + 13));
    for (int b = 0; b < 4; ++b)
        png[ihdr + 17 + b] = char((crc >> (24 - 8 * b)) & 0xFF);
    return png;
}

// Takes the place of the crop page. It keeps the callbacks instead of answering, so a test decides
// when and how a crop ends: bytes accept it, std::nullopt cancels it. Path and callback are
// appended together, so equal indexes belong to the same page until a test removes entries.
struct Cropper
{
    QStringList paths; // the work paths the crop page was opened for
    QList<std::function<void(const std::optional<QByteArray> &)>> answers;
};

} // namespace

// The tests drive the grid's state directly: construct it, call initState(), add rows, set the
// _mediaUi hooks they need, then call the command. An empty id list gives the add mode for new
// persons, a list of ids the edit mode for stored ones. Pairing files with rows (_imagePairs) and
// working through the pairs (_runImageQueue) are separate steps and are tested apart as well as
// together.
class TestBulkPersonPictures : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Writes a file into the test's temporary folder. Empty bytes stand for a default 40 × 30 PNG
    // whatever the extension, so a "notes.txt" or "people.XLSX" made here holds PNG data too. The
    // path is returned even if the file could not be opened.
    QString picture(const QString &name, const QByteArray &bytes = {})
    {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return path;
        f.write(bytes.isEmpty() ? encoded(solid(40, 30), "PNG") : bytes);
        return path;
    }
    QStringList pictures(const QStringList &names)
    {
        QStringList out;
        for (const QString &n : names)
            out << picture(n);
        return out;
    }
    // The rows' places the pairs name, as "row:file key".
    static QStringList placed(const QList<GridPictures::Pair> &pairs)
    {
        QStringList out;
        for (const auto &p : pairs)
            out << QString::number(p.row) + u':' + GridPictures::fileKey(p.file);
        return out;
    }
    // Media hooks that record the crop pages, the confirmations and the notices.
    std::shared_ptr<Cropper> script(_ActivityBulkPersonState &s, bool *shown = nullptr)
    {
        // The crop hook holds its own reference to the record, so the record stays valid for as
        // long as the hook does.
        auto c = std::make_shared<Cropper>();
        // The flag is read at each call, not copied, so a test can close the screen in the middle
        // of a queue. Without a flag the screen counts as shown.
        s._mediaUi.shown = [shown] { return !shown || *shown; };
        s._mediaUi.crop = [c](const QString &path, const QByteArray &,
                              std::function<void(const std::optional<QByteArray> &)> answer) {
            c->paths << path;
            c->answers << std::move(answer);
        };
        return c;
    }

private slots:
    void init()
    {
        m_account = std::make_unique<TestAccount>(QStringLiteral("bp_pictures_%1").arg(++serial));
        m_dir = std::make_unique<QTemporaryDir>();
        BPDraft::remove();
        // The index is reached through static calls, so what an earlier test left in it is dropped
        // before this one inserts its own persons.
        BPIndex::invalidate();
    }
    void cleanup()
    {
        // The draft is removed while the account still exists; the account itself goes last.
        BPDraft::remove();
        BPPickers::clearPending();
        m_dir.reset();
        m_account.reset();
    }

    void fileKey_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        // A backslash separates folders on any platform, and the key is lower-cased so that file
        // names match typed names in any case.
        QTest::newRow("windows path, capitals") << "C:\\pics\\Ali Rezaei.JPG"
                                                << "ali rezaei";
        // Just the last extension is cut: "sara.karimi.jpg" gives "sara.karimi".
        QTest::newRow("two dots") << "/home/u/sara.karimi.jpg"
                                  << "sara.karimi";
        QTest::newRow("blanks") << "/p/ Reza .png"
                                << "reza";
        // Taking the leading dot for the start of an extension would leave an empty key.
        QTest::newRow("leading dot kept") << "/p/.hidden"
                                          << ".hidden";
        QTest::newRow("no extension") << "09121234567"
                                      << "09121234567";
        QTest::newRow("folder only") << "/p/q/"
                                     << "";
    }
    void fileKey()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QCOMPARE(GridPictures::fileKey(path), key);
    }

    // One grid of new rows:
    //   0 "Sara Karimi"   1 empty   2 "ali rezaei" 09351112233   3 "sara.karimi"
    //   4 phone 09121234567 only    5 "reza" with a picture      6 empty
    void matching_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("start"); // -1: no start row
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name in any case, anywhere")
            << QStringList{"Ali Rezaei.JPG"} << -1 << QStringList{"2:ali rezaei"};
        // The digits are compared with the phone, so row 4 is found although it has no name.
        QTest::newRow("phone") << QStringList{"09121234567.png"} << -1 << QStringList{"4:09121234567"};
        // Both files find their rows by name, and the pairs come in the files' order, row 3 before
        // row 0.
        QTest::newRow("two dots keep the first part") << QStringList{"sara.karimi.jpg", "SARA KARIMI.webp"} << -1
                                                      << QStringList{"3:sara.karimi", "0:sara karimi"};
        // Rows 1 and 6 are empty and row 5 has a picture, which leaves 0, 2, 3 and 4. The fifth
        // file finds no row and is dropped.
        QTest::newRow("no start row: filled rows without a picture, from the top")
            << QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"} << -1
            << QStringList{"0:a", "2:b", "3:c", "4:d"};
        // Names are matched before anything is handed out in order. Otherwise a.jpg, being first
        // in the list, would take row 0 from the file named after Sara Karimi.
        QTest::newRow("names first, then the rest in order")
            << QStringList{"a.jpg", "Sara Karimi.jpg", "b.jpg"} << -1 << QStringList{"0:sara karimi", "2:a", "3:b"};
        // From row 1 down, row 5 is passed over for its picture and row 0 lies above the start.
        // That leaves 1, 2, 3, 4 and 6, so f.jpg and g.jpg go without a row.
        QTest::newRow("dropped on a row: from there down, empty rows included")
            << QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg"} << 1
            << QStringList{"1:a", "2:b", "3:c", "4:d", "6:e"};
        QTest::newRow("a named row that has a picture still gets it")
            << QStringList{"reza.bmp"} << -1 << QStringList{"5:reza"};
        // The first file takes row 2. The second is then treated like a file that names nobody and
        // gets the first filled row without a picture, row 0.
        QTest::newRow("one file per row: a second file of the same name goes in order")
            << QStringList{"ali rezaei.jpg", "ali rezaei.png"} << -1 << QStringList{"2:ali rezaei", "0:ali rezaei"};
    }
    void matching()
    {
        QFETCH(QStringList, files);
        QFETCH(int, start);
        QFETCH(QStringList, expected);
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(7);
        const auto set = [&s](int row, const char *key, const QString &text) {
            s._set(*s.row(row), col(QString::fromLatin1(key)), text);
        };
        set(0, "name", "Sara Karimi");
        set(2, "name", "ali rezaei");
        set(2, "phone", "09351112233");
        set(3, "name", "sara.karimi");
        set(4, "phone", "09121234567");
        set(5, "name", "reza");
        // Row 5 needs a picture so that the cases can tell passing it over in order from reaching
        // it by name.
        s._applyImageTo(*s.row(5), encoded(solid(4, 4), "JPG"));
        QStringList paths;
        for (const QString &f : files)
            paths << "/drop/" + f;
        // The "/drop/" paths do not exist on disk: pairing works from the file names and does not
        // need the files.
        QCOMPARE(placed(s._imagePairs(paths, start < 0 ? nullptr : s.row(start))), expected);
    }

    void editModeFillsPersonsInOrder()
    {
        // The phones are built from the ids, so 7001 gets 09120007001, the number used as a file
        // name further down.
        for (qint64 id : {7001, 7002, 7003})
            DB::insert(QStringLiteral("person"),
                       {KeyValue(QStringLiteral("person_id"), id),
                        KeyValue(QStringLiteral("name"), QStringLiteral("p%1").arg(id)),
                        KeyValue(QStringLiteral("phone"), QStringLiteral("0912000%1").arg(id))},
                       false, false);
        // A stored picture is no obstacle.
        QVERIFY(QDir().mkpath(G::imgDir()));
        // This picture belongs to person 7001, yet row 1 is still given y.jpg below. A stored file
        // does not count as the row's own new picture.
        QFile stored(G::imgDir() + "person_7001.jpg");
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write(encoded(solid(5, 5), "JPG"));
        stored.close();
        // Rows follow the order of the ids passed in, not their numeric order: row 0 is 7003, row
        // 1 is 7001 and row 2 is 7002.
        _ActivityBulkPersonState s({7003, 7001, 7002});
        s.initState();
        QCOMPARE(s.rowCount(), 3);
        // The phone of the second person, then two files that name nobody; the name in the grid
        // wins over the stored one when typed.
        s._set(*s.row(2), s._nameColumn, "Renamed");
        // renamed.png takes row 2 by its typed name, x and y fill rows 0 and 1, and z finds
        // nothing left among the three rows.
        QCOMPARE(placed(s._imagePairs({"/d/x.jpg", "/d/renamed.png", "/d/y.jpg", "/d/z.jpg"}, nullptr)),
                 QStringList({"2:renamed", "0:x", "1:y"}));
        QCOMPARE(placed(s._imagePairs({"/d/09120007001.jpg", "/d/x.jpg"}, nullptr)),
                 QStringList({"1:09120007001", "0:x"}));
        // An existing person's crop goes to the staging file, and the row is marked as holding it.
        auto c = script(s);
        s._cropInto(*s.row(1), picture("one.png"));
        QCOMPARE(c->paths, QStringList{s._imgWorkAddress(*s.row(1))});
        QVERIFY(c->paths.first().endsWith("bp_tmp_person_7001.jpg"));
        // The removal mark is planted so that accepting a crop has to take it back. A row marked
        // both staged and removed would ask saving for two opposite things.
        s._imageRemoved.insert(s.row(1)->key);
        const int version = s.row(1)->imageVersion;
        // The accepted bytes are kept as they come, without being decoded, so a plain word will do
        // as a picture.
        c->answers.first()(QByteArray("jpeg"));
        QVERIFY(s.row(1)->hasImage);
        QCOMPARE(s.row(1)->image, QByteArray("jpeg"));
        QCOMPARE(s.row(1)->imageVersion, version + 1);
        QVERIFY(s._imageStaged.contains(s.row(1)->key));
        QVERIFY(!s._imageRemoved.contains(s.row(1)->key));
        // The renamed person and the one with a new picture.
        QCOMPARE(s._rowsToSave(), QList<BPRow *>({s.row(1), s.row(2)}));
    }

    void pickImagesAsksWithAllFiles()
    {
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(3);
        s._set(*s.row(0), s._nameColumn, "one");
        QSignalSpy notices(&s, &_ActivityBulkPersonState::notice);
        // -1 means the question was not asked, which a count of 0 could not tell apart.
        int asked = -1;
        // Keeping the callback instead of calling it lets the test see that no crop page opens
        // before the user agrees.
        std::function<void()> start;
        s._mediaUi.confirmImages = [&](int files, std::function<void()> go) {
            asked = files;
            start = std::move(go);
        };
        // Nothing chosen.
        s._mediaUi.pickImageFiles = [] { return QStringList(); };
        s._pickImages();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.takeFirst().at(0).toString(), QStringLiteral("تصویری انتخاب نشد"));
        QCOMPARE(asked, -1);
        // More files than rows that may take them: one pair, the question names all four.
        const QStringList files = pictures({"a.png", "b.png", "c.png", "d.png"});
        s._mediaUi.pickImageFiles = [files] { return files; };
        auto c = script(s);
        s._pickImages();
        // The question counts the 4 chosen files, not the single pair: row 0 is the one filled
        // row, so just a.png has a place.
        QCOMPARE(asked, 4);
        QVERIFY(c->paths.isEmpty());
        start();
        QCOMPARE(c->paths.size(), 1);
        c->answers.first()(QByteArray("cropped"));
        QCOMPARE(s.row(0)->image, QByteArray("cropped"));
        // The closing notice counts the pictures attached, 1, not the files chosen.
        QCOMPARE(notices.takeLast().at(0).toString(), QStringLiteral("1 تصویر ثبت شد"));
        // Files that find no row end the command without a question.
        asked = -1;
        _ActivityBulkPersonState empty({}, 0);
        empty.initState();
        empty._addRows(2);
        // Sharing the hook means a question from this second grid would show up in asked as well.
        // Its two rows are empty and no start row is given, so there are no pairs.
        empty._mediaUi.confirmImages = s._mediaUi.confirmImages;
        empty._pickImages(files, nullptr);
        QCOMPARE(asked, -1);
    }

    void queueCancelsAndStops()
    {
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(4);
        for (int i = 0; i < 4; ++i)
            s._set(*s.row(i), s._nameColumn, QStringLiteral("p%1").arg(i));
        bool shown = true;
        auto c = script(s, &shown);
        QSignalSpy notices(&s, &_ActivityBulkPersonState::notice);
        // Cancelling the second of three attaches the first and the third.
        s._runImageQueue(s._imagePairs(pictures({"p0.png", "p1.png", "p2.png"}), nullptr));
        // The queue opens one crop page at a time, and the next waits until this one is answered,
        // whether accepted or cancelled.
        QCOMPARE(c->paths.size(), 1);
        c->answers[0](QByteArray("first"));
        QCOMPARE(c->paths.size(), 2);
        c->answers[1](std::nullopt);
        QCOMPARE(c->paths.size(), 3);
        c->answers[2](QByteArray("third"));
        QCOMPARE(s.row(0)->image, QByteArray("first"));
        QVERIFY(!s.row(1)->hasImage);
        QCOMPARE(s.row(2)->image, QByteArray("third"));
        QCOMPARE(notices.size(), 1);
        // Two of three: the cancelled picture is not counted, and the notice comes once, after the
        // last answer.
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("2 تصویر ثبت شد"));

        // The screen closed while a picture is being cropped: nothing more, no notice.
        notices.clear();
        // Paths and answers are cleared together so that their indexes keep matching for the
        // second run.
        c->paths.clear();
        c->answers.clear();
        s._runImageQueue(s._imagePairs(pictures({"p3.png", "x.png"}), s.row(3)));
        QCOMPARE(c->paths.size(), 1);
        // The screen closes before the answer arrives, so the queue has to look at the flag again
        // when it is called back. The late picture is dropped and the closing notice stays away.
        shown = false;
        c->answers[0](QByteArray("late"));
        QVERIFY(!s.row(3)->hasImage);
        QCOMPARE(c->paths.size(), 1);
        QVERIFY(notices.isEmpty());
    }

    void queuePassesOverBadFiles()
    {
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(6);
        for (int i = 0; i < 6; ++i)
            s._set(*s.row(i), s._nameColumn, QStringLiteral("p%1").arg(i));
        // Large enough that a third of its bytes is a JPEG cut off in the middle of its data, not
        // just a short file.
        const QByteArray jpeg = encoded(solid(200, 200), "JPG");
        QVERIFY(QDir(m_dir->path()).mkdir("folder.jpg"));
        // p0, p1, p4 and p5 find their rows by name. The folder and the missing file name nobody
        // and take the free rows 2 and 3, so the queue meets the bad files before the good p5.jpg.
        const QStringList files{picture("p0.png", pngClaiming30000()),
                                picture("p1.jpg", jpeg.left(jpeg.size() / 3)),
                                m_dir->filePath("folder.jpg"),
                                m_dir->filePath("missing.jpg"),
                                picture("p4.bmp", QByteArray("not a picture at all")),
                                picture("p5.jpg", jpeg)};
        // Even a folder and a missing file are paired; whether a picture can be read is decided
        // later, in the queue.
        QCOMPARE(s._imagePairs(files, nullptr).size(), 6);
        QVERIFY(!_ActivityBulkPersonState::_readPictureFile(files[0]));
        auto c = script(s);
        QSignalSpy notices(&s, &_ActivityBulkPersonState::notice);
        // Answering one page can append the next callback to the same list, so the loop below
        // takes a callback out before calling it and runs until none is left.
        s._runImageQueue(s._imagePairs(files, nullptr));
        // A truncated JPEG may still decode in part and be offered; the rest are passed over.
        while (!c->answers.isEmpty())
            c->answers.takeFirst()(std::nullopt);
        // At most p1.jpg and p5.jpg get a crop page. p5.jpg is the last pair and readable, so its
        // row's work path has to be the last one.
        QVERIFY(c->paths.size() <= 2);
        QCOMPARE(c->paths.last(), s._imgWorkAddress(*s.row(5)));
        QCOMPARE(notices.size(), 1);
        // Each page was cancelled, so the count is 0, but a queue that reaches its end still
        // reports.
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("0 تصویر ثبت شد"));
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<QString>("workbook");
        QTest::addColumn<int>("crops"); // crop pages opened at once
        QTest::addColumn<int>("asked"); // files named by the question, -1 for none
        // The first workbook wins, its extension read in any case. The second workbook and both
        // images are ignored, although the drop was over a row.
        QTest::newRow("a workbook with images: only the import")
            << QStringList{"a.png", "people.XLSX", "old.xls", "b.jpg"} << true << "people.XLSX" << 0 << -1;
        // notes.txt is sorted out first, which leaves a single image, and that needs no question
        // about its place.
        QTest::newRow("one image over a row: cropped at once")
            << QStringList{"a.png", "notes.txt"} << true << "" << 1 << -1;
        QTest::newRow("one image outside the rows: the question") << QStringList{"a.png"} << false << "" << 0 << 1;
        QTest::newRow("two images over a row: the question") << QStringList{"a.png", "b.webp"} << true << "" << 0 << 2;
        // The file holds PNG data from picture(), so it is the extension that decides what counts
        // as an image.
        QTest::newRow("no picture: nothing") << QStringList{"notes.txt"} << true << "" << 0 << -1;
    }
    void drops()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, onRow);
        QFETCH(QString, workbook);
        QFETCH(int, crops);
        QFETCH(int, asked);
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(3);
        s._set(*s.row(0), s._nameColumn, "one");
        auto c = script(s);
        QString imported;
        int question = -1;
        s._mediaUi.importWorkbook = [&](const QString &file) { imported = file; };
        // The callback is left uncalled, so a crop page recorded below was opened directly and not
        // after a confirmation.
        s._mediaUi.confirmImages = [&](int n, std::function<void()>) { question = n; };
        // Row 1 is empty, while row 0 is filled. A single image dropped on row 1 must go there all
        // the same, not to the first filled row.
        s._takeDropped(pictures(files), onRow ? s.row(1) : nullptr);
        QCOMPARE(QFileInfo(imported).fileName(), workbook);
        QCOMPARE(int(c->paths.size()), crops);
        if (crops)
            QCOMPARE(c->paths.first(), s._imgWorkAddress(*s.row(1)));
        QCOMPARE(question, asked);
    }

    void contactFields_data()
    {
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QString>("phone");
        // The first number is taken and the second, "0935", ignored. Persian digits become ASCII
        // ones, and blanks and hyphens go.
        QTest::newRow("Persian digits, blanks and a hyphen") << QStringList{"۰۹۱۲-۱۲۳ ۴۵ ۶۷", "0935"} << "09121234567";
        QTest::newRow("brackets and a tab") << QStringList{"(021)\t88-77 66"} << "021887766";
        QTest::newRow("Arabic-Indic digits") << QStringList{"٠٩١٢٣"} << "09123";
        QTest::newRow("none") << QStringList{} << "";
    }
    void contactFields()
    {
        QFETCH(QStringList, phones);
        QFETCH(QString, phone);
        // Address and note each have a second entry to show that the first one is used. Outer
        // blanks are trimmed, but the line break inside the address stays.
        PhoneBookService::Contact c{"7", "  Mina  ", phones, {"  Tehran\n Azadi  ", "x"}, {" note ", "second"}};
        const std::optional<BPContact> b = BPContacts::fromPhoneBook(c);
        QVERIFY(b);
        QCOMPARE(b->name, QStringLiteral("Mina"));
        QCOMPARE(b->phone, phone);
        QCOMPARE(b->address, QStringLiteral("Tehran\n Azadi"));
        QCOMPARE(b->info, QStringLiteral("note"));
        QCOMPARE(b->toValues().value("phone"), phone);
        // An empty phone is left out of the values altogether rather than passed on as an empty
        // text.
        QCOMPARE(b->toValues().contains("phone"), !phone.isEmpty());
        // A contact is refused when its first field is empty, and below also when its name is
        // nothing but blanks.
        QVERIFY(!BPContacts::fromPhoneBook({"", "Named", {}, {}, {}}));
        QVERIFY(!BPContacts::fromPhoneBook({"8", "   ", {}, {}, {}}));
    }

    void contactsSortAndSkip()
    {
        QList<BPContact> list{{"1", "zed", {}, {}, {}, {}},
                              {"2", "Ali", {}, {}, {}, {}},
                              {"3", "علی", {}, {}, {}, {}},
                              {"4", "ali", {}, {}, {}, {}}};
        BPContacts::sortByName(list);
        QStringList order;
        for (const BPContact &c : list)
            order << c.name;
        // The Latin names come before the Persian one, and "Ali" stays ahead of "ali".
        QCOMPARE(order, QStringList({"Ali", "ali", "zed", "علی"}));

        DB::insert(QStringLiteral("person"),
                   {KeyValue(QStringLiteral("person_id"), 8101),
                    KeyValue(QStringLiteral("name"), QStringLiteral("Known")),
                    KeyValue(QStringLiteral("phone"), QStringLiteral("09121234567"))},
                   false, false);
        // The person was inserted straight into the database, so the index must be rebuilt before
        // the checks below can find it.
        BPIndex::invalidate();
        // A known phone under a new name, a phoneless contact with a known name.
        QVERIFY(BPContacts::_alreadyExists({"a", "Brand new", "09121234567", {}, {}, {}}));
        // With no phone to compare, the name decides; with a known phone, the differing name above
        // did not matter.
        QVERIFY(BPContacts::_alreadyExists({"b", "Known", "", {}, {}, {}}));
        QVERIFY(!BPContacts::_alreadyExists({"c", "Someone", "09350000000", {}, {}, {}}));
    }

    void contactPhotos()
    {
        // A 2400 × 1200 PNG becomes a JPEG 1000 pixels wide; what does not decode gives none.
        const QByteArray jpeg = BPContacts::photoJpeg(encoded(solid(2400, 1200, Qt::red), "PNG"));
        // QBuffer needs a pointer to an array it may modify, and jpeg is const.
        QByteArray copy = jpeg;
        QBuffer b(&copy);
        QImageReader reader(&b);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The longer side is brought down to 1000 and the shorter follows in proportion: 1200 ×
        // 1000 / 2400 = 500.
        QCOMPARE(reader.size(), QSize(1000, 500));
        QVERIFY(BPContacts::photoJpeg(QByteArray("broken")).isEmpty());
        // The checksum is right, so this small file passes as a valid PNG header; it is refused
        // for the size it claims.
        QVERIFY(BPContacts::photoJpeg(pngClaiming30000()).isEmpty());
        QVERIFY(BPContacts::photoJpeg({}).isEmpty());
        // A picture below the limit keeps its size: 300 × 200 is not enlarged.
        QCOMPARE(QImage::fromData(BPContacts::photoJpeg(encoded(solid(300, 200), "BMP"))).size(), QSize(300, 200));
    }

    void contactsApplyAsAnImport()
    {
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(5);
        // Rows 0 and 2 hold something and row 1 between them is blank, which tells whether the
        // import goes after the last used row or into the first gap.
        s._set(*s.row(0), s._nameColumn, "typed");
        s._set(*s.row(2), col("postal_code"), "123");
        // Only "postal_code" shown besides the name: phone and address join it, info stays hidden.
        s._columns = {col("postal_code")};
        QSignalSpy columns(&s, &_ActivityBulkPersonState::columnsChanged);
        // Longer than the phone column takes; the import cuts it to 60 characters.
        const QString longPhone = QString(80, u'1');
        const QList<BPContact> contacts{{"1", "Mina", longPhone, "", "a note", QByteArray("photo-bytes")},
                                        {"2", "Reza", "", "Shiraz", "", {}}};
        QCOMPARE(s._applyContacts(contacts), 2);
        // Rows 0 to 2 stay, the blank one among them. The two trailing empty rows give way to the
        // two contacts, and one empty row follows: 3 + 2 + 1 = 6.
        QCOMPARE(s.rowCount(), 3 + 2 + 1);
        QCOMPARE(s._typed(*s.row(3), s._nameColumn), QStringLiteral("Mina"));
        QCOMPARE(s._typed(*s.row(3), col("phone")), QString(60, u'1'));
        // The value is kept in the row although its column is not shown.
        QCOMPARE(s._typed(*s.row(3), col("info")), QStringLiteral("a note"));
        QVERIFY(s.row(3)->hasImage);
        QCOMPARE(s.row(3)->image, QByteArray("photo-bytes"));
        QCOMPARE(s._typed(*s.row(4), col("address")), QStringLiteral("Shiraz"));
        QVERIFY(!s.row(4)->hasImage);
        QVERIFY(!s._isRowFilled(*s.row(5)));
        QStringList shown;
        for (const BPColumn &c : s._columns)
            shown << c.key;
        // The new columns are put in their usual places, ahead of "postal_code", and not appended.
        // Both arrive with a single columnsChanged signal.
        QCOMPARE(shown, QStringList({"phone", "address", "postal_code"}));
        QCOMPARE(columns.size(), 1);
        // Rows 0, 3 and 4. Row 2, with nothing but a postal code, is not counted, although it kept
        // its place above.
        QCOMPARE(s.filledCount(), 3);
        // One undo takes the whole import back.
        s._undoOnce();
        // Undo also restores the trailing empty rows that the import had replaced, so the count
        // goes from 6 back to 5.
        QCOMPARE(s.rowCount(), 5);
        QCOMPARE(s._typed(*s.row(0), s._nameColumn), QStringLiteral("typed"));
        QCOMPARE(s._typed(*s.row(2), col("postal_code")), QStringLiteral("123"));
        QCOMPARE(s.filledCount(), 1);
    }

    void contactsStopAtTheRowLimit()
    {
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(_ActivityBulkPersonState::kMaxRows);
        QCOMPARE(s.rowCount(), _ActivityBulkPersonState::kMaxRows);
        // The last two rows stay blank, which leaves room for exactly two of the five contacts
        // below.
        for (int i = 0; i < _ActivityBulkPersonState::kMaxRows - 2; ++i)
            s._set(*s.row(i), s._nameColumn, QStringLiteral("n%1").arg(i));
        QList<BPContact> contacts;
        for (int i = 0; i < 5; ++i)
            contacts.append({QString::number(i), QStringLiteral("c%1").arg(i), {}, {}, {}, {}});
        // The result counts the contacts that fitted, c0 and c1; the other three are left out.
        QCOMPARE(s._applyContacts(contacts), 2);
        // At the limit no empty row is added after the import, so the last row is a contact.
        QCOMPARE(s.rowCount(), _ActivityBulkPersonState::kMaxRows);
        QCOMPARE(s._typed(*s.row(s.rowCount() - 1), s._nameColumn), QStringLiteral("c1"));
    }

    void contactsCommand()
    {
        // Edit mode refuses with the import's notice.
        DB::insert(QStringLiteral("person"),
                   {KeyValue(QStringLiteral("person_id"), 8201), KeyValue(QStringLiteral("name"), QStringLiteral("P"))},
                   false, false);
        _ActivityBulkPersonState e({8201});
        e.initState();
        bool asked = false;
        // Merely opening the picker sets the flag, so the check below proves that the refusal
        // comes before it.
        e._mediaUi.pickContacts = [&](BPContacts::Answer) { asked = true; };
        QSignalSpy notices(&e, &_ActivityBulkPersonState::notice);
        e._importContacts();
        QVERIFY(!asked);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(),
                 QStringLiteral(
                     "ورود از اکسل فقط در حالت ثبت اشخاص جدید کار می‌کند."));

        // Add mode: the picked contacts become rows and the message counts them and the skipped.
        _ActivityBulkPersonState s({}, 0);
        s.initState();
        s._addRows(2);
        QString title, text;
        s._mediaUi.message = [&](const QString &t, const QString &x) {
            title = t;
            text = x;
        };
        // The picker answers with the chosen contacts and, apart from them, the number it skipped
        // as already known; the message reports both.
        s._mediaUi.pickContacts = [](BPContacts::Answer answer) {
            answer(QList<BPContact>{{"1", "Mina", "0912", "", "", {}}}, 3);
        };
        s._importContacts();
        QCOMPARE(title, QStringLiteral("انتخاب از مخاطبین"));
        QCOMPARE(text, QStringLiteral("1 ردیف اضافه شد  ( 3 مخاطب تکراری رد شد )"));
        // The two blank rows are replaced by Mina's row and one empty row after it, so the count
        // stays at 2.
        QCOMPARE(s.rowCount(), 2);
        // Nothing picked: nothing changes.
        title.clear();
        // std::nullopt means the picker was left without a choice. The title was emptied just
        // before, so a message shown by mistake would be noticed.
        s._mediaUi.pickContacts = [](BPContacts::Answer answer) { answer(std::nullopt, 0); };
        s._importContacts();
        QVERIFY(title.isEmpty());
        QCOMPARE(s.rowCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBulkPersonPictures)
#include "tst_bulk_person_pictures.moc"
