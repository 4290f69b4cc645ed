// What the help screens read from replies and the addresses they build, without a window.
#include "TempEnv.h"

#include "core/InstallSettings.h"
#include "settings/HelpRequests.h"

#include <QtTest>

using namespace HelpRequests;

// Checks the plain functions behind the help screens with fixed texts, so no request is sent.
// Filter results are indexes into the list of questions, which lets the tests compare order as
// well as content.
class TestHelpRequests : public QObject
{
    Q_OBJECT
    TempEnv env;

    static QList<Question> questions()
    {
        // Question 0 holds "abc" in its tags alone, question 1 has the text "null" for tags and a
        // word found only in its answer, and question 2 has "ABC" in the question itself. The
        // filter rows rely on these differences and on the positions.
        return {
            {QStringLiteral("چطور پشتیبان بگیرم"), QStringLiteral("از تنظیمات"), QStringLiteral("abc")},
            {QStringLiteral("کالا"), QStringLiteral("واژه‌ای فقط در پاسخ"), QStringLiteral("null")},
            {QStringLiteral("Backup ABC"), QStringLiteral("—"), QStringLiteral("x")}};
    }

private slots:
    void filter_data()
    {
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        // Question 0 matches through its tag "abc" and question 2 through its own text, so case is
        // ignored in both.
        QTest::newRow("tags in any case") << QList<int>{0, 1, 2} << "ABC" << QList<int>{0, 2};
        QTest::newRow("a word of an answer only") << QList<int>{0, 1, 2} << "فقط" << QList<int>{1};
        // A reply without tags is read as the text "null", as repliesRead shows, and the filter
        // treats that text like other tags.
        QTest::newRow("null tags found by null") << QList<int>{0, 1, 2} << "null" << QList<int>{1};
        QTest::newRow("narrowing keeps the order") << QList<int>{2, 0} << "abc" << QList<int>{2, 0};
        // Question 2 has no such letter and drops out; 0 and 1 were not on view and are added in
        // the order of the reply.
        QTest::newRow("widening appends") << QList<int>{2} << "ا" << QList<int>{0, 1};
        // An empty text starts afresh: keeping what is shown and appending the rest would give 2,
        // 0, 1 instead.
        QTest::newRow("empty text: reply order") << QList<int>{2} << "" << QList<int>{0, 1, 2};
        QTest::newRow("nothing: an empty list") << QList<int>{0, 1, 2} << "zzz" << QList<int>{};
    }
    void filter()
    {
        QFETCH(QList<int>, shown);
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        QCOMPARE(HelpRequests::filter(questions(), shown, text), expected);
    }

    void widenedAfterNarrowing()
    {
        // "ABC" keeps 0 and 2; widening to "a" brings the third in after them ("Backup").
        const QList<int> narrow = HelpRequests::filter(questions(), {0, 1, 2}, QStringLiteral("Backup"));
        QCOMPARE(narrow, QList<int>{2});
        // Question 2 still matches through "ABC" and keeps its place in front, 0 joins behind it
        // through its tag, and 1 matches nowhere.
        QCOMPARE(HelpRequests::filter(questions(), narrow, QStringLiteral("ab")), (QList<int>{2, 0}));
    }

    void videoLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("expected"); // instagram, youtube, aparat
        // A single link field can carry several addresses parted by "#", and each part is sorted
        // by the site's word in it.
        QTest::newRow("youtube and aparat") << "https://youtube.com/a#https://aparat.com/v/b"
                                            << QStringList{"", "https://youtube.com/a", "https://aparat.com/v/b"};
        QTest::newRow("the later part wins")
            << "https://youtube.com/1#https://youtube.com/2" << QStringList{"", "https://youtube.com/2", ""};
        QTest::newRow("one instagram link")
            << "https://instagram.com/p" << QStringList{"https://instagram.com/p", "", ""};
        // The site's word is looked for in lower case only, so this address fills none of the
        // three fields.
        QTest::newRow("case counts") << "https://YouTube.com/x" << QStringList{"", "", ""};
        QTest::newRow("none of the words") << "https://example.com/v" << QStringList{"", "", ""};
    }
    void videoLinks()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, expected);
        const VideoLinks v = HelpRequests::videoLinks(link);
        // A field that was never set compares equal to "", since QString's comparison does not
        // tell null from empty.
        QCOMPARE((QStringList{v.instagram, v.youtube, v.aparat}), expected);
    }

    void repliesRead()
    {
        // The first object lacks "tags" and the second has a number and a null where text is
        // expected. All are read as text, "null", "2" and "null", rather than refused.
        const auto q = parseQuestions(R"([{"question":"a","answer":"b"},{"question":2,"answer":null,"tags":"t"}])");
        QVERIFY(q);
        QCOMPARE(q->size(), 2);
        QCOMPARE(q->at(0).tags, QStringLiteral("null"));
        QCOMPARE(q->at(1).question, QStringLiteral("2"));
        QCOMPARE(q->at(1).answer, QStringLiteral("null"));
        // Broken JSON and an object in place of the array both give no result, while an empty
        // array is a proper reply with no questions.
        QVERIFY(!parseQuestions("oops"));
        QVERIFY(!parseQuestions(R"({"question":"a"})"));
        QVERIFY(parseQuestions("[]")->isEmpty());

        // The link ends in the written-out codes %0D%0A and then a real line break, which JSON
        // makes of the escape; both must be gone from the link.
        const auto v = parseVideos("[{\"description\":\"d\",\"link\":\"https://youtube.com/x%0D%0A\\n\"}]");
        QVERIFY(v);
        QCOMPARE(v->at(0).link, QStringLiteral("https://youtube.com/x"));

        // The number arrives as text and has to come out as an integer.
        const auto api = parseApi(R"({"result":"ok","key":"k1","request":"12500","help_link":"","message":"m"})");
        QVERIFY(api && api->ok);
        QCOMPARE(api->key, QStringLiteral("k1"));
        QCOMPARE(api->request, 12500);
        QCOMPARE(api->message, QStringLiteral("m"));
        // The reply is well formed, so there is a result, but it is not ok: its key "k1" and
        // request "5" are left unread and the fields stay empty and 0.
        const auto refused = parseApi(R"({"result":"no","key":"k1","request":"5","message":""})");
        QVERIFY(refused && !refused->ok);
        QVERIFY(refused->key.isEmpty());
        QCOMPARE(refused->request, 0);
        QVERIFY(!parseApi("[1]"));
    }

    void channelAddresses()
    {
        // A number with blanks and a plus stays one encoded value of "phone".
        QUrl wa = whatsAppUrl(QStringLiteral("+98 912 000"));
        QCOMPARE(wa.scheme(), QStringLiteral("https"));
        QCOMPARE(wa.host(), InstallSettings::chatHost());
        QCOMPARE(wa.path(), QStringLiteral("/send"));
        QCOMPARE(QUrlQuery(wa).queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded),
                 QStringLiteral("+98 912 000"));
        // A body that tries to add a field or change the host stays one value on the chat host.
        wa = whatsAppUrl(QStringLiteral("evil.com&text=x"));
        QCOMPARE(wa.host(), InstallSettings::chatHost());
        // If the "&" were not encoded, "text=x" would count as a second item of the query.
        QCOMPARE(QUrlQuery(wa).queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(QUrlQuery(wa).queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded),
                 QStringLiteral("evil.com&text=x"));

        QUrl tg = telegramUrl(QStringLiteral("kestrova"));
        QCOMPARE(tg.toString(), QStringLiteral("https://t.me/kestrova"));
        tg = telegramUrl(QStringLiteral("a/../b?x=1"));
        QCOMPARE(tg.host(), QStringLiteral("t.me"));
        // The question mark must be encoded to stay in the path, or "x=1" would become a query;
        // the dots are kept as written and not resolved.
        QCOMPARE(tg.path(QUrl::FullyDecoded), QStringLiteral("/a/../b?x=1"));
        QVERIFY(!tg.hasQuery());
    }
};

QTEST_GUILESS_MAIN(TestHelpRequests)
#include "tst_help_requests.moc"
