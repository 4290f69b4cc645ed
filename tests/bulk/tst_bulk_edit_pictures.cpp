// Row pictures of the bulk grids: the file routines, the fetch check against the stand-in
// server on the loopback, a picture given in the grid stamping its row, and many dropped files
// matched to rows.
#include "NetTestEnv.h"
#include "TestAccount.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BEImagePicker.h"
#include "core/G.h"
#include "core/Login.h"
#include "db/DB.h"
#include "db/Img.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace testdb;
using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {

// Only the red part of the colour is used, as an offset, so two colours with different red give
// different bytes. The varied pattern also keeps the JPEG from shrinking to almost nothing, as one
// flat colour would.
QByteArray bulkPicturesJpeg(int w, int h, const QColor &color = Qt::darkCyan)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The remainder keeps each channel within 0 to 255: at x = 39 with a red of 0, 273 wraps to
    // 17.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + color.red()) % 256, (y * 5) % 256, (x * y) % 256));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 90);
    return out;
}

// Gives empty bytes for a file that is missing or cannot be opened, so a comparison with an empty
// QByteArray also passes when there is no file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

BERow bulkPicturesRow(const QString &kind, qint64 id, const QString &name,
                      const QList<std::pair<QString, QVariant>> &data)
{
    BERow row;
    row.kind = kind;
    row.id = id;
    row.isSku = kind == "sku";
    row.name = name;
    row.data = BERowData::of(data);
    return row;
}

} // namespace

class tst_BulkEditPictures : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<TestAccount> account;
    StandInServer &server() { return net->server(); }
    // Each product made here takes a fresh id, so its file, server address and request count are
    // not shared with another case.
    qint64 nextId = 100;

    // Adds a product row with the given update time, bound as text, and returns its id. The fetch
    // check weighs this time against the one recorded for the picture.
    qint64 product(qint64 upd)
    {
        const qint64 id = nextId++;
        SqlStatement st =
            DB::db().prepare("INSERT INTO product (product_id, name, update_time_milli) VALUES (?, 'p', ?)");
        st.bind(1, id).bind(2, QString::number(upd));
        st.exec();
        return id;
    }
    static QString fileOf(qint64 id) { return G::imgDir() + "product_" + QString::number(id) + ".jpg"; }
    // The 1001 in the address is the shop code set in initTestCase; change both together or the
    // scripted replies no longer match the requests.
    static QString addressOf(qint64 id) { return "/app/zolvani/img/1001/product_" + QString::number(id) + ".jpg"; }

    // Runs the event loop until the callback reports, for at most ten seconds. An empty result
    // means no answer came, which is distinct from false: answered, but nothing written.
    std::optional<bool> download(const QString &path)
    {
        std::optional<bool> out;
        BEImagePicker::download(path, nullptr, [&](bool written) { out = written; });
        (void)QTest::qWaitFor([&] { return out.has_value(); }, 10000);
        return out;
    }

private slots:
    // The server has to be up before the login is pointed at its host. A failed check returns at
    // once, so the account is not made without a server.
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        account = std::make_unique<TestAccount>(QStringLiteral("bulk_pictures"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setServer(server().host(Role::Account));
        QVERIFY(!G::imgDir().isEmpty());
    }
    // Taken down in the reverse order of initTestCase, the account while the server still exists.
    void cleanupTestCase()
    {
        account.reset();
        net.reset();
    }

    void files()
    {
        // Both kinds of separator are cut on every platform, since a Windows path may be handed in
        // anywhere.
        QCOMPARE(BEImagePicker::nameOf("C:\\img\\product_12.jpg"), QString("product_12"));
        QCOMPARE(BEImagePicker::nameOf("/a/b/sku_7.jpg"), QString("sku_7"));
        // The two inner folders are not made here, so the first write has to create them itself.
        const QString path = G::imgDir() + "deep/er/product_1.jpg";
        QVERIFY(!BEImagePicker::fileOf(path));
        QVERIFY(!BEImagePicker::fileOf("  "));
        QVERIFY(BEImagePicker::writeFile(path, "first"));
        QCOMPARE(*BEImagePicker::readFile(path), QByteArray("first"));
        // An existing file is kept unless overwritten.
        QVERIFY(BEImagePicker::writeFile(path, "second"));
        // The second write returned true yet changed nothing: without the overwrite flag, true
        // does not mean that the new bytes are on disk.
        QCOMPARE(readAll(path), QByteArray("first"));
        QVERIFY(BEImagePicker::writeFile(path, "second", true));
        QCOMPARE(readAll(path), QByteArray("second"));
        QVERIFY(BEImagePicker::deleteFile(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!BEImagePicker::deleteFile(path));
        QVERIFY(!BEImagePicker::readFile(path));
    }

    // A write that cannot be made reports its error and leaves what was there. (A read-only
    // folder does not stop root, so the cases also put a file or a folder in the way.)
    void aFailedWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only folder") << "readonly";
        QTest::newRow("the folder is a file") << "folderIsFile";
        QTest::newRow("the picture is a folder") << "pictureIsFolder";
    }
    void aFailedWriteLeavesTheOldFile()
    {
        QFETCH(QString, how);
        const QString dir = G::imgDir() + "w_" + how + "/";
        QVERIFY(QDir().mkpath(dir));
        // All three cases first put a good file here. The last two then aim the failing write at
        // another path, and this file must come through unharmed.
        QString path = dir + "product_5.jpg";
        QVERIFY(BEImagePicker::writeFile(path, "old"));
        if (how == "readonly") {
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
            // Without write permission on the folder no entry can be added or renamed in it, but
            // product_5.jpg itself stays writable. The case therefore fails if writeFile opens the
            // old file and overwrites it in place.
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        } else if (how == "folderIsFile") {
            // Uses the existing picture as if it were a folder, so the parent of the target can be
            // neither entered nor created.
            path = dir + "product_5.jpg/product_6.jpg";
        } else {
            path = dir + "folder.jpg";
            // The inner folder makes the target non-empty, so it cannot be dropped as an empty
            // folder to make room for the file.
            QVERIFY(QDir().mkpath(path + "/inside"));
        }
        QString error;
        const bool written = BEImagePicker::writeFile(path, "new", true, &error);
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // would leave the folder locked.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(dir + "product_5.jpg"), QByteArray("old"));
    }

    void fetch_data()
    {
        QTest::addColumn<QString>("recorded"); // none, equal
        QTest::addColumn<QString>("reply"); // picture, short, text, 404, 500, timeout
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        // Whether this fetch stores the row's update time as tried. A picture, a 404 and a very
        // short 200 settle the matter for that time; a long text, a 500 and a time-out record
        // nothing, so the picture stays open for a later try.
        QTest::addColumn<bool>("recordedNow");
        QTest::newRow("as new as the row: not asked") << "equal"
                                                      << "picture" << false << false << false;
        QTest::newRow("a picture") << "none"
                                   << "picture" << true << true << true;
        QTest::newRow("200 with 300 bytes") << "none"
                                            << "short" << true << false << true;
        QTest::newRow("200 with 500 bytes of text") << "none"
                                                    << "text" << true << false << false;
        QTest::newRow("404") << "none"
                             << "404" << true << false << true;
        QTest::newRow("500") << "none"
                             << "500" << true << false << false;
        QTest::newRow("time-out") << "none"
                                  << "timeout" << true << false << false;
    }
    void fetch()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, reply);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        QFETCH(bool, recordedNow);
        const qint64 upd = 1700000500000;
        const qint64 id = product(upd);
        const QString base = "product_" + QString::number(id);
        if (recorded == "equal")
            Img::setLastTryGetImage(base, upd);
        const QByteArray picture = bulkPicturesJpeg(40, 30);
        // Keeps the real picture clear of the short reply of 300 bytes, so that it cannot be
        // refused for its size.
        QVERIFY(picture.size() > 400);
        // The 500 reply carries 600 bytes, more than the short one, so its size alone does not
        // explain the refusal.
        Reply r = reply == "picture" ? Reply::text(picture)
                  : reply == "short" ? Reply::text(QByteArray(300, 'x'))
                  : reply == "text"  ? Reply::text(QByteArray(500, 'e'))
                  : reply == "404"   ? Reply::text("none", 404)
                  : reply == "500"   ? Reply::text(QByteArray(600, 'e'), 500)
                                     : Reply::stall(3000);
        server().script(Role::Account, addressOf(id), 0, r);
        const auto outcome = download(fileOf(id));
        QVERIFY(outcome);
        QCOMPARE(*outcome, written);
        QCOMPARE(server().requests(Role::Account, addressOf(id)).size(), asked ? 1 : 0);
        QCOMPARE(readAll(fileOf(id)), written ? picture : QByteArray());
        // The condition groups as (recordedNow or "equal") ? upd : 0. In the "equal" case the time
        // was stored before the fetch and must still be there; 0 stands for no record.
        QCOMPARE(Img::getLastTryGetImage(base), recordedNow || recorded == "equal" ? upd : 0);
        // Checked once per run: a second check asks nothing.
        QVERIFY(BEImagePicker::isChecked(fileOf(id)));
        // False even where the first check wrote the picture, and the request count stays put
        // after a failed first check too.
        QCOMPARE(download(fileOf(id)), false);
        QCOMPARE(server().requests(Role::Account, addressOf(id)).size(), asked ? 1 : 0);
    }

    // The recorded time first equals the row's, so nothing is asked. Moving the row 100,000 ms
    // ahead makes the record stale. Both downloads give false, so the request counts are what tell
    // the two apart.
    void aNewerRowIsAskedAgain()
    {
        const qint64 id = product(1700000500000);
        Img::setLastTryGetImage("product_" + QString::number(id), 1700000500000);
        QCOMPARE(download(fileOf(id)), false);
        QCOMPARE(server().requests(Role::Account, addressOf(id)).size(), 0);
        DB::db().exec("UPDATE product SET update_time_milli = '1700000600000' WHERE product_id = "
                      + QString::number(id));
        // Lifts the once-per-run mark; with it in place the second download would end without a
        // request, whatever the row's time.
        BEImagePicker::forget(fileOf(id));
        server().script(Role::Account, addressOf(id), 0, Reply::text("none", 404));
        QCOMPARE(download(fileOf(id)), false);
        QCOMPARE(server().requests(Role::Account, addressOf(id)).size(), 1);
    }

    // A picture given in the grid stamps its row (to be sent), and the fetch check that follows
    // does not bring the server's older picture back over it.
    void aGivenPictureStampsItsRow()
    {
        const qint64 id = product(1700000500000);
        // Set to 1 first, so that the 0 found later can only come from the stamp.
        DB::db().exec("UPDATE product SET send_to_server = 1 WHERE product_id = " + QString::number(id));
        // A different picture waits on the server: if the later check did ask, both the request
        // count and the file's bytes would show it.
        server().script(Role::Account, addressOf(id), 0, Reply::text(bulkPicturesJpeg(50, 50, Qt::red)));
        _ActivityBulkEditState state({});
        const BERow row = bulkPicturesRow("product", id, "p", {});
        const QByteArray mine = bulkPicturesJpeg(60, 40, Qt::blue);
        QCOMPARE(state._imgAddress(row), fileOf(id));
        // Clears earlier sync starts, so the count of 1 below belongs to this one store.
        account->resetSyncStarts();
        QVERIFY(state._storeImage(row, mine));
        QCOMPARE(readAll(fileOf(id)), mine);
        const QVariantMap stored = testdb::row("product", "product_id = " + QString::number(id));
        QCOMPARE(stored.value("send_to_server").toLongLong(), 0);
        QCOMPARE(stored.value("update_by_user").toString(), account->user);
        QCOMPARE(account->syncStarts(), 1);
        QCOMPARE(download(fileOf(id)), false);
        QCOMPARE(server().requests(Role::Account, addressOf(id)).size(), 0);
        QCOMPARE(readAll(fileOf(id)), mine);
        // Deleting removes the file at once and stamps the row again.
        DB::db().exec("UPDATE product SET send_to_server = 1 WHERE product_id = " + QString::number(id));
        QVERIFY(state._removeImage(row));
        QVERIFY(!QFile::exists(fileOf(id)));
        QCOMPARE(testdb::row("product", "product_id = " + QString::number(id)).value("send_to_server").toLongLong(), 0);
        // With the file already gone there is nothing to remove, and the call says so.
        QVERIFY(!state._removeImage(row));
    }

    // A process killed while writing a picture leaves the old file or the new one, whole.
    void aKilledWriteLeavesAWholeFile()
    {
        const QString path = G::imgDir() + "product_777.jpg";
        const QByteArray old(300000, 'o');
        QVERIFY(BEImagePicker::writeFile(path, old, true));
        for (int round = 0; round < 5; ++round) {
            QProcess child;
            // Starts this same test program again; main sees the flag and runs the endless writer
            // instead of the tests.
            child.start(QCoreApplication::applicationFilePath(), {"--picture-writer", path});
            QVERIFY(child.waitForStarted());
            // Waits for the child's "ready", so the kill does not land while the program is still
            // loading.
            QVERIFY(child.waitForReadyRead(20000));
            // A pause of 1 to 59 ms, so that the rounds stop the writer at different points of its
            // work.
            QTest::qWait(int(QRandomGenerator::global()->bounded(1, 60)));
            child.kill();
            QVERIFY(child.waitForFinished());
            const QByteArray now = readAll(path);
            // Old and new are both 300,000 bytes of one letter, so a torn file shows up as another
            // size or a mix of letters. The file is not reset between rounds, so later ones may
            // start from the new content.
            QVERIFY2(now.size() == old.size() && (now == old || now == QByteArray(old.size(), 'n')),
                     qPrintable(QString::number(now.size())));
        }
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("target"); // row key under the pointer, or ""
        QTest::addColumn<QStringList>("pairs"); // "row key=file"
        // Code 1001 belongs to product1 and also to sku22; the upper row gets the file. The second
        // name matches sku22 once blanks and case are ignored, and the unmatched file goes to the
        // target.
        QTest::newRow("code and name, the rest from the target")
            << QStringList{"/x/1001.jpg", "C:\\in\\ Shirt Blue.png", "/x/unknown.webp"} << "sku21"
            << QStringList{"product1=/x/1001.jpg", "sku22=C:\\in\\ Shirt Blue.png", "sku21=/x/unknown.webp"};
        QTest::newRow("bar code, case ignored")
            << QStringList{"/x/ABC-9.JPG"} << "" << QStringList{"sku21=/x/ABC-9.JPG"};
        QTest::newRow("no target: from the top")
            << QStringList{"/x/a.jpg", "/x/b.jpg"} << "" << QStringList{"product1=/x/a.jpg", "product2=/x/b.jpg"};
        // A row takes one file, so the second equal name moves on to the next row bearing it.
        QTest::newRow("one base name twice: two rows")
            << QStringList{"/x/shirt blue.jpg", "/y/Shirt Blue.jpg"} << ""
            << QStringList{"sku22=/x/shirt blue.jpg", "sku23=/y/Shirt Blue.jpg"};
        // Filling runs downwards from the target and does not wrap to the top: sku22 and sku23 are
        // used, and the third file is left out.
        QTest::newRow("more files than free rows") << QStringList{"/x/1.jpg", "/x/2.jpg", "/x/3.jpg"} << "sku22"
                                                   << QStringList{"sku22=/x/1.jpg", "sku23=/x/2.jpg"};
        // Only .png is cut, leaving ".hidden", the name of product2. Were that cut as well, the
        // file would match nothing and land on product1, the first free row.
        QTest::newRow("a dot first is no extension")
            << QStringList{"/x/.hidden.png"} << "" << QStringList{"product2=/x/.hidden.png"};
    }
    void drops()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, target);
        QFETCH(QStringList, pairs);
        const QList<BERow> rows{
            bulkPicturesRow("product", 1, "چای", {{"product_code", "1001"}}),
            bulkPicturesRow("product", 2, ".hidden", {{"product_code", "P2"}}),
            bulkPicturesRow("sku", 21, "Red", {{"sku_code", "S21"}, {"bar_code", " abc-9 "}}),
            bulkPicturesRow("sku", 22, " shirt blue", {{"sku_code", "1001"}}),
            bulkPicturesRow("sku", 23, "SHIRT BLUE", {}),
        };
        // Holds pointers into rows, which is const and outlives them, so they stay valid through
        // the matching.
        QList<const BERow *> visible;
        const BERow *targetRow = nullptr;
        for (const BERow &r : rows) {
            visible << &r;
            if (r.key() == target)
                targetRow = &r;
        }
        QStringList got;
        for (const auto &pair :
             _ActivityBulkEditState::_matchDrop(_ActivityBulkEditState::_imageFiles(files), visible, targetRow))
            got << pair.row->key() + "=" + pair.file;
        QCOMPARE(got, pairs);
    }

    // Suffixes are compared without case, while the names come back in their given order and
    // spelling.
    void imageFiles()
    {
        QCOMPARE(_ActivityBulkEditState::_imageFiles({"a.gif", "b.JPEG", "c.txt", "d.bmp", "e.webp", "f.png", "g.jpg"}),
                 QStringList({"b.JPEG", "d.bmp", "e.webp", "f.png", "g.jpg"}));
    }

    void aLargeFileIsSkipped()
    {
        const QString big = G::imgDir() + "huge.jpg";
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Starts with a real JPEG, so the size is the only reason to refuse it; cut back to 2000
        // bytes below, the same beginning is accepted.
        f.write(bulkPicturesJpeg(20, 20));
        QVERIFY(f.resize(300LL * 1024 * 1024)); // sparse: nothing is written past the picture
        f.close();
        QVERIFY(!BEImagePicker::readPicked(big));
        QVERIFY(f.resize(2000));
        QVERIFY(BEImagePicker::readPicked(big));
        QVERIFY(!BEImagePicker::readPicked(G::imgDir() + "none.jpg"));
        QFile::remove(big);
    }
};

// The child side: writes a picture of 300,000 bytes over and over until it is killed.
static int bulkPicturesWriter(const QString &path)
{
    const QByteArray next(300000, 'n');
    std::puts("ready");
    // Output to a pipe is buffered in blocks; without the flush the parent would wait for "ready"
    // in vain.
    std::fflush(stdout);
    for (;;)
        BEImagePicker::writeFile(path, next, true);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Handled before qExec, which would take the flag for an unknown test option. The count check
    // guards the reading of the path argument.
    if (argc >= 3 && qstrcmp(argv[1], "--picture-writer") == 0)
        return bulkPicturesWriter(QString::fromLocal8Bit(argv[2]));
    tst_BulkEditPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bulk_edit_pictures.moc"
