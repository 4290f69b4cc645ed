/*
 * Tests the item search and the stored search keywords. Scoring is pinned by hand-worked rows,
 * then serves as the reference for the index: whatever the index returns for a text must equal
 * scoring the items one by one. Scoring itself is compared with a slow version built from plain
 * string calls, and the ordering of hits with a stable library sort. The random tests use fixed
 * seeds, so a failing case comes back on the next run. The keyword test works on database rows and
 * shares nothing with the scoring tests.
 */
#include "TestAccount.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "core/Login.h"

#include "db/SearchEngin.h"
#include "db/SearchOrder.h"
#include "db/SearchTable.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace testdb;

// Qt Test finds the private slots through the meta object and runs each as a test. A slot whose
// name ends in _data fills the rows for the slot of the same name without that ending, so the two
// must be renamed together.
class TestSearch : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Raised before use, so the first account is search_1 and a further test using it would get a
    // name of its own.
    int serial = 0;

private slots:
    void scoreItem_data()
    {
        // The values streamed into each row must follow this column order and these types, and
        // scoreItem() fetches them by the same names.
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<int>("score");
        // 3000 for the raw name, 1100 for the normalised name and 100 because the name contains
        // the text. The sum passes 4000, so no points for single words are added.
        QTest::newRow("name equals search") << ""
                                            << "شیر"
                                            << "شیر"
                                            << "" << 4200;
        // 3000 + 1100 from the barcode alone. This also passes 4000 and ends the scoring there.
        QTest::newRow("barcode equals search") << ""
                                               << "شیر"
                                               << "6260"
                                               << "6260" << 4100;
        QTest::newRow("barcode equal, name contains") << ""
                                                      << "x 6260"
                                                      << "6260"
                                                      << "6260" << 4200;
        // Both equalities count: 3000 + 3000 + 1100 + 1100, plus 100 for the name containing the
        // text.
        QTest::newRow("name and barcode equal") << ""
                                                << "123"
                                                << "123"
                                                << "123" << 8300;
        // Only the raw barcode comparison gives its 3000 here; the normalised one does not match.
        // As 3000 is below the 4000 limit, the words are still scored, and the barcode containing
        // the word adds 20.
        QTest::newRow("Persian-digit barcode") << ""
                                               << "نان"
                                               << "۱۲۳"
                                               << "۱۲۳" << 3000 + 20;
        QTest::newRow("lower-case only") << ""
                                         << "Coca Cola"
                                         << "coca"
                                         << "" << 30;
        QTest::newRow("Persian digits for Latin ones") << ""
                                                       << "Cola 330"
                                                       << "۳۳۰"
                                                       << "" << 30;
        // 100 for containing the text, 100 for starting with the word, one 40 because a blank
        // follows the word but none precedes it, and three times 30 for the word itself: 330.
        QTest::newRow("word at start") << ""
                                       << "شیر کاله"
                                       << "شیر"
                                       << "" << 100 + 100 + 40 + 30 + 30 + 30;
        // The first word stands between blanks and gets all three 40s; the last has a blank only
        // before it and gets one. Neither starts the name, so the total is 100 + 210 + 130 = 440.
        QTest::newRow("two words") << ""
                                   << "پنیر لیقوان تازه"
                                   << "لیقوان تازه"
                                   << "" << 100 + (40 + 40 + 40 + 30 + 30 + 30) + (40 + 30 + 30 + 30);
        // The raw texts differ, so the 3000 is missing, but the normalised ones are equal. The
        // total of 1460 stays under 4000, which is why word points appear in the sum.
        QTest::newRow("Arabic letters in name") << ""
                                                << "كيك"
                                                << "کیک"
                                                << "" << 1100 + 100 + 100 + 30 + 30 + 30;
        QTest::newRow("extra text") << "تهران"
                                    << "علی"
                                    << "تهران"
                                    << "" << 20;
        QTest::newRow("blank item") << "  "
                                    << " "
                                    << "شیر"
                                    << "" << 0;
        QTest::newRow("blank search") << "x"
                                      << "شیر"
                                      << "   "
                                      << "" << 0;
        QTest::newRow("no match") << ""
                                  << "شیر"
                                  << "نان"
                                  << "" << 0;
    }
    void scoreItem()
    {
        QFETCH(QString, extra);
        QFETCH(QString, name);
        QFETCH(QString, search);
        QFETCH(QString, barcode);
        QFETCH(int, score);
        QCOMPARE(SearchEngin::scoreItem(extra, name, search, barcode), score);
        // The prepared forms give the same score.
        QCOMPARE(
            SearchEngin::scoreItem(SearchEngin::prepareItem(extra, name, barcode), SearchEngin::prepareQuery(search)),
            score);
    }

    // The index gives, keystroke by keystroke, exactly the items that scoreItem scores, with
    // the same scores: also where the text narrows the previous one, starts a new word, is cut
    // back, becomes "null" (which faToEn turns into nothing) or equals an item exactly.
    void indexMatchesScoreItem_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("growing") << QStringList{"ش", "شی", "شیر", "شیر ", "شیر ک", "شیر کا", "شیر کاله"};
        QTest::newRow("Arabic forms typed") << QStringList{"ك", "كي", "كيك", "كيك "};
        QTest::newRow("cut back and new word") << QStringList{"پنیر", "پنی", "پنیر", "پنیر ت", "تازه"};
        QTest::newRow("text becomes null") << QStringList{"n", "nu", "nul", "null", "null x"};
        // Reaches the items named and coded 123, the one with the Persian-digit barcode, and the
        // two names that differ only by a leading blank.
        QTest::newRow("exact name and barcode") << QStringList{"1", "12", "123", "۱", "۱۲", "۱۲۳", "نا", "نان", " نان"};
        QTest::newRow("capitals and digits") << QStringList{"c", "co", "coc", "coca", "Cola", "Cola ۳", "Cola ۳۳۰"};
        QTest::newRow("blanks") << QStringList{"  ", "ش", "ش  ", "ش  ی", ""};
    }
    void indexMatchesScoreItem()
    {
        QFETCH(QStringList, typed);
        struct Raw
        {
            QString extra, name, barcode;
        };
        // Several entries differ only in letter form, digits or a leading blank, so a mix-up
        // between raw and normalised text changes a score. The position in this list is the number
        // a hit must carry.
        const QList<Raw> raw{{"", "شیر کاله", ""},
                             {"", "شير كاله", "6260"},
                             {"", "شیر", ""},
                             {"تهران", "علی", ""},
                             {"", "كيك", ""},
                             {"", "کیک تازه", ""},
                             {"", "پنیر لیقوان تازه", "۶۲۶۰"},
                             {"", "Coca Cola", ""},
                             {"", "Cola 330", ""},
                             {"", "123", "123"},
                             {"", "نان", "۱۲۳"},
                             {"", " نان", ""},
                             {"", "null", ""},
                             {"", "", "يا"},
                             {"  ", " ", ""},
                             {"null x", "x", "x"}};
        QList<SearchEngin::Item> items;
        for (const Raw &r : raw)
            items << SearchEngin::prepareItem(r.extra, r.name, r.barcode);
        // One index serves the whole typed sequence, so anything it keeps from one search to the
        // next is put to the test. Building it anew for each text would lose that.
        SearchEngin::Index index(items);
        for (const QString &text : typed) {
            QList<SearchEngin::Hit> expected;
            // Items scoring 0 are left out and the rest stay in item order, not best first; the
            // index must return them in that same order.
            for (int i = 0; i < raw.size(); ++i)
                if (const int s = SearchEngin::scoreItem(raw[i].extra, raw[i].name, text, raw[i].barcode); s > 0)
                    expected << SearchEngin::Hit{i, s};
            QCOMPARE(index.search(text), expected);
        }
    }

    // Random names and random typing over a small alphabet that mixes every form the tests
    // treat apart, against scoring every item: nothing scoring may be ruled out.
    void indexMatchesScoreItemRandomly()
    {
        const QString alphabet = QStringLiteral("ابيیكک۱1Aa nul");
        QRandomGenerator rng(11);
        // The upper bound of bounded() is excluded, hence the + 1: lengths run from 0 to maxLen,
        // empty text included.
        auto randomText = [&](int maxLen) {
            QString t;
            const int len = int(rng.bounded(maxLen + 1));
            for (int i = 0; i < len; ++i)
                t += alphabet.at(int(rng.bounded(alphabet.size())));
            return t;
        };
        QList<QStringList> raw;
        QList<SearchEngin::Item> items;
        for (int i = 0; i < 300; ++i) {
            // About a quarter of the items get an extra text and a third a barcode. Braces
            // evaluate their entries from left to right, so the seed gives the same items with any
            // compiler; plain function arguments would not promise that.
            raw << QStringList{rng.bounded(4) == 0 ? randomText(4) : QString(), randomText(8),
                               rng.bounded(3) == 0 ? randomText(4) : QString()};
            items << SearchEngin::prepareItem(raw.last()[0], raw.last()[1], raw.last()[2]);
        }
        SearchEngin::Index index(items);
        for (int session = 0; session < 150; ++session) {
            QString text;
            for (int key = 0; key < 8; ++key) {
                // About one key in five deletes a letter and the others add one, so narrowing and
                // cutting back alternate within a session.
                if (rng.bounded(5) == 0 && !text.isEmpty())
                    text.chop(1);
                else
                    text += alphabet.at(int(rng.bounded(alphabet.size())));
                // Random typing would rarely equal an item exactly. The chosen field is often
                // empty, which also makes the text jump back to nothing.
                if (rng.bounded(10) == 0)
                    text = raw[int(rng.bounded(raw.size()))][int(rng.bounded(3))]; // an item's own text
                const SearchEngin::Query q = SearchEngin::prepareQuery(text);
                QList<SearchEngin::Hit> expected;
                for (int i = 0; i < raw.size(); ++i) {
                    const int s = SearchEngin::scoreItem(raw[i][0], raw[i][1], text, raw[i][2]);
                    if (s > 0) {
                        expected << SearchEngin::Hit{i, s};
                        // Checked in one direction only: mayScore() may let through an item that
                        // ends up with 0, but must not reject one that scores. The message names
                        // the text and the item, as the row itself is random.
                        QVERIFY2(SearchEngin::mayScore(items[i], q), qPrintable(text + " / " + raw[i].join('|')));
                    }
                }
                QCOMPARE(index.search(text), expected);
            }
        }
    }

    // The word tests are plain substring tests: long names (past the sixteen letters read at a
    // time), words at the very end, first letters that start no match before the place that
    // does, against the library's own search.
    void scoreItemIsPlainSubstringTests()
    {
        // Reference version of the scoring. It starts from the same prepared item and query, so it
        // checks the matching and the points, not the normalising. A change to the weights must be
        // made here too.
        const auto plain = [](const QString &extra, const QString &name, const QString &search,
                              const QString &barcode) {
            const SearchEngin::Item it = SearchEngin::prepareItem(extra, name, barcode);
            const SearchEngin::Query q = SearchEngin::prepareQuery(search);
            if (q.blank || it.blank)
                return 0;
            int score = (it.name == q.raw ? 3000 : 0) + (it.barcode == q.raw ? 3000 : 0)
                        + (it.normName == q.norm ? 1100 : 0) + (it.convBarcode == q.norm ? 1100 : 0)
                        + (it.normName.contains(q.norm) ? 100 : 0);
            // One raw equality plus its normalised one is 4100 and stops here; a raw equality
            // alone is 3000 and goes on to the words.
            if (score > 4000)
                return score;
            // Points add up over the words. The isEmpty() tests matter because Qt finds an empty
            // string in any string, so without them an empty barcode or extra text could earn 20
            // for an empty word form.
            for (const SearchEngin::Word &w : q.words) {
                const QString &n = it.normName;
                score += (n.startsWith(w.text) ? 100 : 0) + (n.contains(w.spaced) ? 40 : 0)
                         + (n.contains(w.trailing) ? 40 : 0) + (n.contains(w.leading) ? 40 : 0)
                         + (n.contains(w.text) ? 30 : 0) + (it.lowerName.contains(w.lower) ? 30 : 0)
                         + (it.faName.contains(w.fa) ? 30 : 0)
                         + (!it.convBarcode.isEmpty() && it.convBarcode.contains(w.fa) ? 20 : 0)
                         + (!it.extra.isEmpty() && it.extra.contains(w.text) ? 20 : 0);
            }
            return score;
        };
        const QString alphabet = QStringLiteral("ابيیكک۱1Aa ");
        QRandomGenerator rng(23);
        auto randomText = [&](int minLen, int maxLen) {
            QString t;
            const int len = minLen + int(rng.bounded(maxLen - minLen + 1));
            for (int i = 0; i < len; ++i)
                t += alphabet.at(int(rng.bounded(alphabet.size())));
            return t;
        };
        for (int i = 0; i < 3000; ++i) {
            const QString name = randomText(0, 40);
            const QString extra = rng.bounded(3) == 0 ? randomText(0, 24) : QString();
            const QString barcode = rng.bounded(3) == 0 ? randomText(0, 24) : QString();
            // Half the texts are taken from the name itself, often from its end.
            QString search = randomText(1, 6);
            if (rng.bounded(2) == 0 && name.size() > 1) {
                // The start is always inside the name, so at least one letter is taken. mid()
                // stops at the end of the name, so a start near the end gives a shorter text that
                // reaches the last letter.
                const int from = int(rng.bounded(name.size()));
                search = name.mid(from, 1 + int(rng.bounded(6)));
            }
            QCOMPARE(SearchEngin::scoreItem(extra, name, search, barcode), plain(extra, name, search, barcode));
        }
    }

    // Best first, equal scores in the order given: few hits, many with scores close together,
    // many with scores far apart.
    void bestFirst_data()
    {
        QTest::addColumn<int>("count");
        // Scores are drawn from 1 to spread. With 20000 hits over 500 values about 40 share each
        // score; with a spread of 1 all are equal and the result must be the input unchanged.
        QTest::addColumn<int>("spread");
        QTest::newRow("none") << 0 << 10;
        QTest::newRow("a few") << 40 << 300;
        QTest::newRow("many, close scores") << 20000 << 500;
        QTest::newRow("many, one score") << 5000 << 1;
        QTest::newRow("many, far apart") << 5000 << 10000000;
    }
    void bestFirst()
    {
        QFETCH(int, count);
        QFETCH(int, spread);
        QRandomGenerator rng(5);
        QList<SearchEngin::Hit> hits;
        for (int i = 0; i < count; ++i)
            hits << SearchEngin::Hit{i, 1 + int(rng.bounded(spread))};
        QList<SearchEngin::Hit> expected = hits;
        // The stable sort keeps equal scores in input order, which is the rule for ties. The
        // comparison must stay a strict >, since >= would not be a valid ordering.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const SearchEngin::Hit &a, const SearchEngin::Hit &b) { return a.score > b.score; });
        QCOMPARE(SearchOrder::bestFirst(hits), expected);
    }

    void keywords()
    {
        TestAccount a(QStringLiteral("search_%1").arg(++serial));
        // A keyword of blanks only must leave no row.
        SearchTable::addKeyWord("ActivityListPerson", "  ");
        QCOMPARE(count("search"), 0);
        SearchTable::addKeyWord("ActivityListPerson", "علی");
        SearchTable::addKeyWord("ActivityListPerson", "علی");
        SearchTable::addKeyWord("ActivityListPerson", " علی ");
        SearchTable::addKeyWord("ActivityListProduct", "علی");
        // Two adds of the same keyword leave one row with count 1, so the count holds the repeats
        // after the first add. The class is part of the key: the product entry does not raise it.
        QCOMPARE(count("search", "class_name = 'ActivityListPerson' AND keyword = 'علی' AND count = 1"), 1);
        // The keyword with blanks around it is stored as it stands, as a second row.
        QCOMPARE(count("search", "class_name = 'ActivityListPerson'"), 2);

        // Keyword i is added i + 1 times, so "0" is used once and "14" fifteen times, and no two
        // are tied.
        for (int i = 0; i < 15; ++i)
            for (int k = 0; k <= i; ++k)
                SearchTable::addKeyWord("s", QString::number(i));
        // At most ten come back, most used first: "14" down to "5", with "0" to "4" left out.
        const QStringList top = SearchTable::getKeyWords("s");
        QCOMPARE(top.size(), 10);
        QCOMPARE(top.first(), QStringLiteral("14"));
        QCOMPARE(top.last(), QStringLiteral("5"));

        // Deleting takes the exact keyword of one class. The form with blanks and the same word
        // under the other class both stay.
        SearchTable::deleteKeyWord("ActivityListPerson", "علی");
        QCOMPARE(SearchTable::getKeyWords("ActivityListPerson"), QStringList{" علی "});
        QCOMPARE(count("search", "class_name = 'ActivityListProduct'"), 1);
    }
};

// Supplies main() with a core application and no GUI. The moc file is included after it because
// the class with Q_OBJECT is defined in this source file and must be complete by then.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
