#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/G.h"
#include "core/HttpExchange.h"
#include "core/ImageDecode.h"
#include "core/Login.h"
#include "db/ImageFetch.h"
#include "db/Img.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace testdb;
using Role = StandInServer::Role;
using Reply = StandInServer::Reply;
using Outcome = ImageFetch::Outcome;

namespace {

QByteArray jpeg(int w, int h, int quality = 90)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The colours vary from pixel to pixel so that the file doesn't shrink to almost nothing;
    // fetchDecision() needs a body of more than 400 bytes.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", quality);
    return out;
}

// A real JPEG whose frame header claims 60,000 × 60,000 pixels.
QByteArray hugeClaim()
{
    QByteArray bytes = jpeg(16, 16, 50);
    // FF C0 starts the frame header of a baseline JPEG. After the marker come two bytes of length
    // and one of sample precision, so the height is at offset 5 and the width at offset 7.
    const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    Q_ASSERT(sof > 0);
    for (int i : {5, 7}) {
        // Sizes are stored high byte first: 0xEA60 is 60,000. Only the claim changes, the picture
        // data is still that of 16 by 16 pixels.
        bytes[sof + i] = char(0xEA);
        bytes[sof + i + 1] = char(0x60);
    }
    return bytes;
}

} // namespace

class TestImageFetch : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<TestAccount> account;
    StandInServer &server() { return net->server(); }
    // Counts up through the whole class. A repeated id would meet the file, the fetch time and the
    // logged requests of an earlier test.
    qint64 nextId = 100;

    // A product row changed at `upd`; its picture name and file.
    qint64 product(qint64 upd)
    {
        const qint64 id = nextId++;
        SqlStatement st =
            DB::db().prepare("INSERT INTO product (product_id, name, update_time_milli) VALUES (?, 'p', ?)");
        // The time is bound as text, in the same form as the literals that docUpdateTime()
        // inserts.
        st.bind(1, id).bind(2, QString::number(upd));
        st.exec();
        return id;
    }
    static QString fileOf(qint64 id) { return G::imgDir() + "product_" + QString::number(id) + ".jpg"; }
    // The 1001 here has to match the shop code set in initTestCase(), or the scripted answer and
    // the request count would belong to another path.
    static QString pathOf(qint64 id) { return "/app/zolvani/img/1001/product_" + QString::number(id) + ".jpg"; }

    std::optional<Outcome> run(const QString &name, int timeoutMs = 10000)
    {
        // Stays empty until the callback has run, so a time-out comes back as no outcome at all
        // and can't be mistaken for Outcome::Failed.
        std::optional<Outcome> out;
        ImageFetch::save_img(name, nullptr, [&](Outcome o, const QString &) { out = o; });
        (void)QTest::qWaitFor([&] { return out.has_value(); }, timeoutMs);
        return out;
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        account = std::make_unique<TestAccount>(QStringLiteral("pictures"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setServer(server().host(Role::Account));
        QVERIFY(!G::imgDir().isEmpty());
    }
    void cleanupTestCase()
    {
        // Released in the reverse of the order in which initTestCase() made them.
        account.reset();
        net.reset();
    }

    void fetchDecision_data()
    {
        QTest::addColumn<QString>("file"); // missing, empty, present
        QTest::addColumn<QString>("recorded"); // none, older, equal, newer
        QTest::addColumn<QString>("reply"); // ok, exact400, html, 404, 500, timeout
        // Every combination is tried: 3 files by 4 records by 6 replies gives 72 rows.
        for (const char *file : {"missing", "empty", "present"})
            for (const char *rec : {"none", "older", "equal", "newer"})
                for (const char *reply : {"ok", "exact400", "html", "404", "500", "timeout"})
                    QTest::addRow("%s/%s/%s", file, rec, reply) << file << rec << reply;
    }
    void fetchDecision()
    {
        QFETCH(QString, file);
        QFETCH(QString, recorded);
        QFETCH(QString, reply);
        const qint64 upd = 1700000500000;
        const qint64 id = product(upd);
        const QString base = "product_" + QString::number(id);
        const QString path = fileOf(id);
        QDir().mkpath(G::imgDir());
        const QByteArray old = jpeg(20, 10);
        if (file != "missing") {
            // Opening for writing creates the file with no bytes, which is the "empty" case. The
            // file closes at the end of this block, so its content is on disk before the fetch
            // looks at it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (file == "present")
                f.write(old);
        }
        const qint64 before = recorded == "none"    ? 0
                              : recorded == "older" ? upd - 1000
                              : recorded == "equal" ? upd
                                                    : upd + 1000;
        // 0 stands for no record: it is also what getLastTryGetImage() gives for a name without a
        // row, so the last check can compare with it directly.
        if (before)
            Img::setLastTryGetImage(base, before);

        QByteArray body;
        Reply r;
        if (reply == "ok") {
            body = jpeg(40, 30);
            QVERIFY(body.size() > 400);
            r = Reply::text(body);
        } else if (reply == "exact400") {
            // Any picture format counts; a JPEG's own tables are already longer than 400 bytes.
            QImage tiny(4, 4, QImage::Format_RGB32);
            tiny.fill(Qt::red);
            QBuffer b(&body);
            b.open(QIODevice::WriteOnly);
            tiny.save(&b, "PNG");
            // The body is padded to exactly 400 bytes and still counts as a picture, yet the fetch
            // is expected to fail. That pins the limit: a body must be longer than 400 bytes, and
            // 400 itself is refused.
            QVERIFY(body.size() < 400);
            body.append(QByteArray(400 - body.size(), '\0')); // still decodes: bytes after the end
            QVERIFY(ImageDecode::isPicture(body, ImageDecode::Source::Network));
            r = Reply::text(body);
        } else if (reply == "html") {
            // Long enough to pass the size limit, so it has to be refused for not being a picture
            // although the status is a success.
            body = "<html><body>" + QByteArray(5000, 'x') + "</body></html>";
            r = Reply::text(body);
        } else if (reply == "404") {
            r = Reply::text("not here", 404);
        } else if (reply == "500") {
            r = Reply::text(QByteArray(2000, 'e'), 500);
        } else {
            r = Reply::stall(3000);
        }
        server().script(Role::Account, pathOf(id), 0, r);

        // An empty file is fetched again whatever the record says. Otherwise the record decides:
        // upd - 1000 is older than the row and asks, while upd and upd + 1000 don't, even when the
        // file is missing.
        const bool sent = file == "empty" || recorded == "none" || recorded == "older";
        const auto outcome = run(path);
        QVERIFY(outcome);
        const int requests = server().requests(Role::Account, pathOf(id)).size();
        QCOMPARE(requests, sent ? 1 : 0);

        const bool written = sent && reply == "ok";
        // A 404 is recorded like a success, so the same row isn't asked for again. The other
        // failures leave the record alone and the next build may retry.
        const bool recordedNow = sent && (reply == "ok" || reply == "404");
        QCOMPARE(*outcome, !sent            ? Outcome::NotNeeded
                           : written        ? Outcome::Written
                           : reply == "404" ? Outcome::NotFound
                                            : Outcome::Failed);
        QFile f(path);
        // A fetch that writes nothing must leave the earlier file as it was: the old picture byte
        // for byte, the empty file still empty, and no new file where none existed.
        const QByteArray expected = written ? body : file == "present" ? old : QByteArray();
        if (file == "missing" && !written) {
            QVERIFY(!f.exists());
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), expected);
        }
        // What gets recorded is the row's own update time, not the time of the fetch. For
        // empty/newer/404 the record therefore goes down from upd + 1000 to upd, while
        // present/newer keeps upd + 1000.
        QCOMPARE(Img::getLastTryGetImage(base), recordedNow ? upd : before);
    }

    void fetchAddressAndSeededPicture()
    {
        // Nothing scripted: the stand-in answers from its seeded pictures, 404 for the rest.
        const qint64 seeded = product(1700000600000);
        const qint64 unknown = product(1700000600000);
        const QByteArray picture = StandInServer::samplePicture(1000, 750, Qt::darkCyan);
        server().addRecordPicture("1001", "product_" + QString::number(seeded), picture);
        QCOMPARE(run(fileOf(seeded)), Outcome::Written);
        QFile f(fileOf(seeded));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Equal bytes show that the reply is stored as received and not encoded again.
        QCOMPARE(f.readAll(), picture);
        QCOMPARE(run(fileOf(unknown)), Outcome::NotFound);
        // Recorded 404: no new request until the row changes.
        QCOMPARE(run(fileOf(unknown)), Outcome::NotNeeded);
        // Two runs for the unknown picture but one request: the second was answered from the
        // record.
        QCOMPARE(server().requests(Role::Account, pathOf(unknown)).size(), 1);
        const auto req = server().requests(Role::Account, pathOf(seeded)).first();
        QCOMPARE(req.http.method, QByteArray("POST"));
        QVERIFY(req.http.body.isEmpty());

        // The shop code is one path segment; the name's base is rebuilt from its checked parts.
        Login::setShopCode("a/b c");
        QCOMPARE(ImageFetch::address("product_7").toString(QUrl::FullyEncoded),
                 "https://" + server().host(Role::Account) + "/app/zolvani/img/a%2Fb%20c/product_7.jpg");
        // A leading zero would be a second spelling of product 7, so it gives an invalid address,
        // as does a name that climbs out of the folder.
        QVERIFY(!ImageFetch::address("product_07").isValid());
        QVERIFY(!ImageFetch::address("../product_7").isValid());
        // pathOf() and the later tests count on 1001 again.
        Login::setShopCode("1001");
    }

    void hugeHeaderIsNeverWritten()
    {
        // The added zeros take the body past the 400 byte limit, so the refusal has to come from
        // the claimed size and not from the length.
        const QByteArray bomb = hugeClaim() + QByteArray(300, '\0');
        QVERIFY(bomb.size() > 400);
        QElapsedTimer t;
        t.start();
        QVERIFY(ImageDecode::fromBytes(bomb, ImageDecode::Source::Network).isNull());
        QVERIFY(ImageDecode::fromBytesCovering(bomb, ImageDecode::Source::Local, QSize(50, 50)).isNull());
        // At 4 bytes a pixel the claimed picture would need 14.4 GB. The time limit shows that it
        // is turned down without being decoded at that size.
        QVERIFY(t.elapsed() < 2000);
        const qint64 id = product(1700000700000);
        server().script(Role::Account, pathOf(id), 0, Reply::text(bomb));
        QCOMPARE(run(fileOf(id)), Outcome::Failed);
        QVERIFY(!QFile::exists(fileOf(id)));
        // No record is left after the failure, so a good picture can still be fetched later for
        // the same row.
        QCOMPARE(Img::getLastTryGetImage("product_" + QString::number(id)), qint64(0));
    }

    void oversizedReplyIsDroppedUnread()
    {
        const qint64 id = product(1700000800000);
        // Ten bytes over the limit for pictures. The wait is doubled to 20 seconds because of the
        // size of the reply.
        server().script(Role::Account, pathOf(id), 0, Reply::text(QByteArray(ReplySize::picture + 10, 'x')));
        QCOMPARE(run(fileOf(id), 20000), Outcome::Failed);
        QVERIFY(!QFile::exists(fileOf(id)));
    }

    void aSecondBuildJoinsTheFetchUnderWay()
    {
        const qint64 id = product(1700000900000);
        const QByteArray body = jpeg(40, 30);
        Reply slow = Reply::text(body);
        // The delay keeps the first fetch open while the second save_img() call is made; an
        // instant reply could be done before the two overlap.
        slow.delayMs = 300;
        server().script(Role::Account, pathOf(id), 0, slow);
        QList<Outcome> outcomes;
        ImageFetch::save_img(fileOf(id), nullptr, [&](Outcome o, const QString &) { outcomes << o; });
        ImageFetch::save_img(fileOf(id), nullptr, [&](Outcome o, const QString &) { outcomes << o; });
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, 10000);
        // Both callers get their own callback with the same outcome, though the server saw one
        // request.
        QCOMPARE(outcomes, (QList<Outcome>{Outcome::Written, Outcome::Written}));
        QCOMPARE(server().requests(Role::Account, pathOf(id)).size(), 1);
        QCOMPARE(ImageFetch::pendingCount(), 0);
    }

    void docUpdateTime_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("expected");
        // A name is the table, an underscore and the id, with folders and .jpg left aside:
        // sku_value_7.jpg is row 7 of sku_value. Names that don't fit, or whose row isn't there,
        // give 0.
        QTest::newRow("invoice") << "buy_sell_12" << qint64(1111);
        QTest::newRow("variant value") << "sku_value_7.jpg" << qint64(2222);
        QTest::newRow("id 0") << "product_0" << qint64(0);
        QTest::newRow("profile") << "profile" << qint64(0);
        QTest::newRow("other account") << "@user_ali" << qint64(0);
        QTest::newRow("path with /") << "/home/u/app/user/x/image/buy_sell_12.jpg" << qint64(1111);
        QTest::newRow("path with \\") << "C:\\Users\\x\\image\\sku_value_7.jpg" << qint64(2222);
        QTest::newRow("no such row") << "buy_sell_13" << qint64(0);
        QTest::newRow("not synchronised") << "img_12" << qint64(0);
        QTest::newRow("digits inside the table") << "buy1_sell_2" << qint64(0);
        QTest::newRow("crop file") << "crop_product_5_jpg_1700_0" << qint64(0);
        QTest::newRow("leading zero") << "buy_sell_012" << qint64(0);
        QTest::newRow("id twice") << "buy_sell_12_12" << qint64(0);
        QTest::newRow("no table") << "_12" << qint64(0);
    }
    void docUpdateTime()
    {
        QFETCH(QString, name);
        QFETCH(qint64, expected);
        // This runs again for each data row on the same account, so the insert is skipped once row
        // 12 is there.
        DB::db().exec("INSERT INTO buy_sell (buy_sell_id, update_time_milli) SELECT 12, '1111' "
                      "WHERE NOT EXISTS (SELECT 1 FROM buy_sell WHERE buy_sell_id = 12)");
        DB::db().exec("INSERT INTO sku_value (sku_value_id, update_time_milli) SELECT 7, '2222' "
                      "WHERE NOT EXISTS (SELECT 1 FROM sku_value WHERE sku_value_id = 7)");
        QCOMPARE(ImageFetch::getDocUpdateTime(name), expected);
    }

    void namesThatAreNoRecordPictureAskNothing()
    {
        // The check below looks at requests for all paths, so those of earlier tests have to go
        // first.
        server().clearLog();
        // The callback is still expected for such names, even an empty one; without it run() would
        // time out and return no outcome.
        for (const QString &n : QStringList{QString(), QStringLiteral("f"), QStringLiteral("@user_ali"), G::PROFILE()})
            QCOMPARE(run(n), Outcome::NotNeeded);
        QVERIFY(server().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestImageFetch)
#include "tst_image_fetch.moc"
