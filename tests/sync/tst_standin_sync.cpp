// The stand-in account server's synchronisation store, by direct posts: the verify and full forms
// of a sent batch, pages and cursors, a server write between two pages, seed and dump.
#include "NetTestEnv.h"
#include "TestAccount.h"

#include "core/CustomHttpClient.h"
#include "core/Login.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"
#include "db/DB.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using Role = StandInServer::Role;

namespace {
const QString kUser = QStringLiteral("shopsync");
const QString kPassword = QStringLiteral("pw");
const QString kToken = QStringLiteral("tok-1");
const QString kShop = QStringLiteral("1001");
const QString kNever = QStringLiteral("2022-01-01 00:00:00");

// Bytes that are not JSON give a null document and so an empty object; a failed request then shows
// up as missing keys in the checks, not as a parse error.
QJsonObject obj(const QByteArray &body) { return QJsonDocument::fromJson(body).object(); }
} // namespace

// One environment and one server store serve the whole class and are not reset between slots. The
// slots therefore use separate ids or tables, and put back the page size and faults they change.
// Only the seed and dump slot works on a store of its own.
class TestStandInSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Valid only once initTestCase has built the environment.
    StandInServer &server() { return net->server(); }
    StandInSyncStore &store() { return server().syncStore(); }

    // Turns the asynchronous client call into a blocking one and adds the fields that identify the
    // account. The fields are taken by value, so the caller's set stays as it was.
    HttpReply post(const QString &path, const QString &action, RequestFields f, const QString &password = kPassword)
    {
        f.insert(QStringLiteral("action"), action);
        f.insert(QStringLiteral("username"), kUser);
        f.insert(QStringLiteral("password"), password);
        f.insert(QStringLiteral("token"), kToken);
        std::optional<HttpReply> got;
        CustomHttpClient::postForm(ServerAddress::httpsUrl(server().host(Role::Account), path), f, nullptr,
                                   [&](const HttpReply &r) { got = r; });
        // qWaitFor keeps the event loop running, which the reply's callback needs. After 20
        // seconds without an answer the caller gets a default reply, so a wait that ran out fails
        // in the caller's own checks.
        if (!QTest::qWaitFor([&] { return got.has_value(); }, 20000))
            return {};
        return *got;
    }
    // Posts the rows as one compact JSON text in the "data" field and returns the answer's array.
    // Anything but a JSON array comes back empty, which the wrong password check relies on.
    QJsonArray send(const QJsonArray &data, const QString &password = kPassword)
    {
        RequestFields f;
        f.insert(QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
        const HttpReply r = post(QStringLiteral("/app/zolvani/sync/add_to_server.php"),
                                 QStringLiteral("add_date_to_server"), f, password);
        return QJsonDocument::fromJson(r.body).array();
    }
    // Asks for one page of the changes since a date. The first request of a run has part 0, no
    // cursors and no sync_start; later ones send back the start from the first answer and the
    // cursors gathered so far.
    QJsonObject page(const QString &since, int part, const QJsonObject &cursors, const QString &syncStart = {})
    {
        RequestFields f;
        f.insert(QStringLiteral("lastSyncDate"), since);
        f.insert(QStringLiteral("part"), QString::number(part));
        f.insert(QStringLiteral("cursors"), QString::fromUtf8(QJsonDocument(cursors).toJson(QJsonDocument::Compact)));
        if (!syncStart.isEmpty())
            f.insert(QStringLiteral("sync_start"), syncStart);
        return obj(
            post(QStringLiteral("/app/zolvani/sync/add_to_device.php"), QStringLiteral("add_date_to_device"), f).body);
    }
    // Keeps the order of the answer. A table that is missing gives the same empty list as one
    // without rows, so tests of absence use contains() instead. An id sent as a number would read
    // as an empty string.
    static QStringList ids(const QJsonObject &page, const QString &table)
    {
        QStringList out;
        for (const auto &v : page.value(table).toArray())
            out << v.toObject().value(QStringLiteral("local_id")).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        StandInServer::AccountState a;
        a.userName = kUser;
        a.password = kPassword;
        a.shopCode = kShop;
        server().addAccount(a);
        // The token must match the one post() sends with every request.
        server().addSession({kUser, kToken, {}, {}, {}, {}});
    }

    void sentRowsInBothForms()
    {
        const QByteArray picture = StandInServer::samplePicture(20, 20, Qt::red);
        // The first person row is the full form and stores the record; the next three carry only
        // id, remove and time, and are checked against it. This works only because a batch is
        // handled in order.
        const QJsonArray answer = send(QJsonArray{
            QJsonObject{{"table", "person"},
                        {"person_id", "5"},
                        {"name", "علی"},
                        {"remove", "0"},
                        {"update_time_milli", "100"},
                        {"img", QString::fromLatin1(picture.toBase64())}},
            QJsonObject{{"table", "person"}, {"person_id", "5"}, {"remove", "0"}, {"update_time_milli", "100"}},
            QJsonObject{{"table", "person"}, {"person_id", "5"}, {"remove", "1"}, {"update_time_milli", "100"}},
            QJsonObject{{"table", "person"}, {"person_id", "5"}, {"remove", "0"}, {"update_time_milli", "101"}},
            QJsonObject{{"table", "product"}, {"product_id", "9"}, {"remove", "0"}, {"update_time_milli", "1"}},
            QJsonObject{{"table", "nope"}, {"nope_id", "1"}, {"name", "x"}},
            QJsonObject{{"table", "setting"},
                        {"setting_id", "77"},
                        {"setting_key", "currency"},
                        {"setting_value", "ریال"},
                        {"remove", "0"},
                        {"update_time_milli", "5"}},
        });
        // Gives "table:local_id=result". A result that is missing or not a number reads as 0.
        auto result = [](const QJsonValue &v) -> QString {
            const QJsonObject o = v.toObject();
            return o.value("table").toString() + ":" + o.value("local_id").toString() + "="
                   + QString::number(o.value("result").toInt());
        };
        QStringList got;
        for (const auto &v : answer)
            got << result(v);
        // Seven rows give six answers, since the unknown table "nope" gets none. For person 5 the
        // same remove and time give 1, while remove 1 against 0, or time 101 against 100, gives 0.
        // Product 9 was never stored, so its check gives 0 too.
        QCOMPARE(got,
                 QStringList({"person:5=1", "person:5=1", "person:5=0", "person:5=0", "product:9=0", "setting:77=1"}));
        const auto *row = store().find(kShop, "person", "5");
        QVERIFY(row);
        QCOMPARE(row->values.value("name").toString(), "علی");
        // The picture is kept apart from the row's values and is fetched by its own path below.
        QVERIFY(!row->values.contains("img"));
        QCOMPARE(store().rows(kShop, "setting").size(), 1);
        QCOMPARE(store().rows(kShop, "setting").constFirst().values.value("setting_value").toString(), "ریال");

        // The picture is served where the program fetches record pictures.
        std::optional<HttpReply> got2;
        CustomHttpClient::getUrl(
            ServerAddress::httpsUrl(server().host(Role::Account), "/app/zolvani/img/1001/person_5.jpg"), nullptr,
            [&](const HttpReply &r) { got2 = r; }, RequestOptions{.maxBodyBytes = ReplySize::picture});
        QTRY_VERIFY(got2.has_value());
        QCOMPARE(got2->statusCode, 200);
        QCOMPARE(got2->body, picture);

        // A wrong password stores nothing and answers no array.
        const qint64 before = store().lastSequence();
        // An empty array would also result from a request that got no reply, so the unchanged
        // sequence number is needed to show that nothing was stored.
        QVERIFY(send(QJsonArray{QJsonObject{{"table", "person"}, {"person_id", "6"}, {"name", "x"}}}, "bad").isEmpty());
        QCOMPARE(store().lastSequence(), before);
    }

    // Each row sets one fault and leaves the other off: a stall of 0 means no delay, a cut of -1
    // leaves the answer whole.
    void faultsAfterApplying_data()
    {
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<int>("cutAfter");
        QTest::newRow("answered past the client's limit") << 1 << -1;
        QTest::newRow("answer cut short") << 0 << 5;
    }
    void faultsAfterApplying()
    {
        QFETCH(int, stallMs);
        QFETCH(int, cutAfter);
        // The fault below is aimed at request 1 of this action, which earlier slots have already
        // posted, so the log is emptied first.
        server().clearLog();
        // Well past the client's limit.
        server().syncFault("add_date_to_server", 1,
                           {stallMs > 0 ? 3 * NetTimeouts::scaled(10000) : 0, int(cutAfter), {}});
        // Gives 700 for the stalled row (700 + 1 - 1) and 705 for the cut one (700 + 0 + 5), so
        // the second case cannot pass on the record the first one stored.
        const QString id = QString::number(700 + stallMs + cutAfter);
        RequestFields f;
        f.insert("data", QString::fromUtf8(
                             QJsonDocument(QJsonArray{QJsonObject{
                                               {"table", "cost"}, {"cost_id", id}, {"remove", "0"}, {"info", "x"}}})
                                 .toJson(QJsonDocument::Compact)));
        // Uses post() and not send(), because the failure kind, status and raw body are checked.
        const HttpReply r = post("/app/zolvani/sync/add_to_server.php", "add_date_to_server", f);
        if (stallMs > 0) {
            QCOMPARE(r.failure, HttpReply::Failure::Timeout);
        } else {
            QCOMPARE(r.statusCode, 200);
            QCOMPARE(r.body.size(), qsizetype(cutAfter));
            QVERIFY(QJsonDocument::fromJson(r.body).isNull());
        }
        // The batch was applied all the same.
        QVERIFY(store().find(kShop, "cost", id));
        server().clearSyncFaults();
    }

    // Seven changed rows at three a page make three pages: 201 to 203, then 204 with 301 and 302,
    // then 303. The limit counts rows over all tables together, so one page can end a table and
    // begin the next.
    void pagesAndCursors()
    {
        store().setPageSize(3);
        store().setClock("2025-01-01 08:00:00");
        store().write(kShop, "person", {{"person_id", "100"}, {"name", "old"}}); // before the date asked
        // The store's clock stamps each write. These rows fall after the date asked for and one
        // minute before the run starts, so they belong to this run.
        store().setClock("2025-02-01 07:59:00");
        for (int i = 1; i <= 4; ++i)
            store().write(kShop, "person", {{"person_id", QString::number(200 + i)}});
        for (int i = 1; i <= 3; ++i)
            store().write(kShop, "product", {{"product_id", QString::number(300 + i)}});
        store().setClock("2025-02-01 08:00:00");
        // Between the first and the second page another device writes.
        server().syncFault("add_date_to_device", 2, {0, -1, [](StandInSyncStore &s) {
                                                         // Moves the clock from 08:00:00 to 08:01:00 before
                                                         // writing, which puts row 999 after the run's start
                                                         // and so outside its remaining pages.
                                                         s.advance(60);
                                                         s.write(kShop, "person", {{"person_id", "999"}});
                                                     }});
        const QString since = "2025-01-15 00:00:00";
        QJsonObject cursors;
        QJsonObject p = page(since, 0, cursors);
        QCOMPARE(ids(p, "person"), QStringList({"201", "202", "203"}));
        QVERIFY(!p.contains("product"));
        QCOMPARE(p.value("may_be_more_data").toInt(), 1);
        const QString start = p.value("sync_start").toString();
        QCOMPARE(start.size(), 19);
        QCOMPARE(start, "2025-02-01 08:00:00");
        QCOMPARE(p.value("username").toString(), kUser);
        QCOMPARE(p.value("current_date").toString(), "2025-02-01 08:00:00");
        cursors = p.value("next_cursor").toObject();

        p = page(since, 1, cursors, start);
        QCOMPARE(ids(p, "person"), QStringList({"204"}));
        QCOMPARE(ids(p, "product"), QStringList({"301", "302"}));
        QVERIFY(!p.contains("sync_start"));
        QCOMPARE(p.value("current_date").toString(), "2025-02-01 08:01:00");
        const QJsonObject next = p.value("next_cursor").toObject();
        // Merged key by key and not replaced, so a table that the latest answer leaves out keeps
        // its earlier cursor.
        for (auto it = next.begin(); it != next.end(); ++it)
            cursors.insert(it.key(), it.value());

        p = page(since, 2, cursors, start);
        QCOMPARE(ids(p, "product"), QStringList({"303"}));
        QVERIFY(!p.contains("person")); // the write made during the run waits for the next one
        QCOMPARE(p.value("may_be_more_data").toInt(), 0);

        // The next run, from this run's start, brings it.
        p = page(start, 0, {});
        // Row 999 is stamped 08:01:00, after the start at 08:00:00, while rows 201 to 204 from
        // 07:59:00 are not sent again.
        QCOMPARE(ids(p, "person"), QStringList({"999"}));
        QCOMPARE(p.value("may_be_more_data").toInt(), 0);
        server().clearSyncFaults();
        store().setPageSize(1000);
    }

    void seedAndDumpRoundTrip()
    {
        // Writes each row as text, ordered by table and business id, so two databases can be
        // compared as lists. The four columns skipped here may differ between source and copy
        // without failing the test.
        auto canonical = [](const QString &path) {
            SqlConnection c(path, SqlConnection::Access::ReadOnly);
            QStringList out;
            for (const QString &table : StandInSyncStore::tables()) {
                SqlStatement st = c.prepareOnce("SELECT * FROM " + table + " ORDER BY " + table + "_id");
                while (st.step()) {
                    QStringList cells;
                    for (int i = 0; i < st.columnCount(); ++i) {
                        const QString name = st.columnName(i);
                        if (name != "id" && name != "send_to_server" && name != "must_update" && name != "view")
                            cells << name + "=" + st.text(i);
                    }
                    out << table + ": " + cells.join(", ");
                }
            }
            return out;
        };
        QString source;
        {
            // The block ends the account before its database file is read; only the path is kept.
            TestAccount a(QStringLiteral("seedsource"));
            DB::insert("person", KeyValues{{"name", QStringLiteral("حسن")}, {"phone", QStringLiteral("0912")}}, false);
            DB::insert("product", KeyValues{{"name", QStringLiteral("قند")}}, false);
            source = a.dbPath();
        }
        QStringList before;
        try {
            before = canonical(source);
        } catch (const std::exception &e) {
            // QFAIL returns from the function it stands in, so the exception is caught here and
            // not in the lambda, which has to return a list.
            QFAIL(e.what());
        }
        StandInSyncStore s;
        QString why;
        QVERIFY2(s.seedFromDatabase("2002", source, &why), qPrintable(why));
        QCOMPARE(s.rows("2002", "product").size(), 1);
        QString target;
        {
            TestAccount b(QStringLiteral("dumptarget"));
            target = b.dbPath();
        }
        QVERIFY2(s.dumpToDatabase("2002", target, &why), qPrintable(why));
        QCOMPARE(canonical(target), before);
        // Only two rows were inserted above, so at least one more must come from the account's own
        // creation. The check also keeps two empty lists from passing as equal.
        QVERIFY(before.size() >= 3);
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStandInSync)
#include "tst_standin_sync.moc"
