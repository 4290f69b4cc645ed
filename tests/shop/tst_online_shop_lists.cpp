/*
 * Checks the logic behind the lists of comments and sales without sending a request: records are
 * built in code, converted by fromReply() or fromSale() and then changed or searched. A search
 * takes the positions shown now and returns those to show next, so its result depends on the
 * search before it and the order of calls matters. The tests turn positions into invoice ids
 * before comparing them.
 */
#include "TempEnv.h"

#include "core/MyDate.h"
#include "core/Test.h"
#include "shop/OnlineShopLists.h"

#include <QtTest>

namespace {

// Each sale made here has the id 7, so a test that must tell records apart numbers them
// afterwards. An empty code stands for a sale without one.
OnlineSale shopListsSale(double amount, const QString &info, const QString &code = {},
                         const QString &date = QStringLiteral("2024-03-20 14:05:00"))
{
    OnlineSale s;
    s.buy_sell_id = 7;
    s.amount = amount;
    s.add_date = date;
    s.pay_code = code;
    s.info = info;
    return s;
}

// shown holds positions in all, not ids, and each must lie within the list. With records numbered
// 1, 2, 3, the positions {1, 2} give the ids {2, 3}.
QList<int> shopListsIds(const QList<OnlineSellList::Struct> &all, const QList<int> &shown)
{
    QList<int> ids;
    for (int i : shown)
        ids << int(all.at(i).invoice_id);
    return ids;
}

} // namespace

class TestOnlineShopLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<TempEnv>(); }

    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Carried as an int, so the enum needs no metatype declaration.
        QTest::addColumn<int>("tone");
        QTest::newRow("waiting") << 0 << QStringLiteral("(در انتظار تایید...)") << int(OnlineComments::Tone::Plain);
        QTest::newRow("approved") << 1 << QStringLiteral("(تایید شده)") << int(OnlineComments::Tone::Green);
        QTest::newRow("rejected") << 2 << QStringLiteral("(تایید نشده)") << int(OnlineComments::Tone::Red);
        QTest::newRow("deleted") << 3 << QStringLiteral("(حذف شده)") << int(OnlineComments::Tone::Plain);
        // An unknown status, above or below the known ones, reads the same as 3.
        QTest::newRow("five") << 5 << QStringLiteral("(حذف شده)") << int(OnlineComments::Tone::Plain);
        QTest::newRow("negative") << -1 << QStringLiteral("(حذف شده)") << int(OnlineComments::Tone::Plain);
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(int, tone);
        QCOMPARE(OnlineComments::statusText(status), text);
        QCOMPARE(int(OnlineComments::statusTone(status)), tone);
    }

    // The first comment with the id takes the status; a missing id changes nothing.
    void setStatusFirstOnly()
    {
        // Two comments share the id 4 and differ in name, which shows that the conversion keeps
        // both, in the order of the reply.
        QList<OnlineComments::Struct> list = OnlineComments::fromReply({ShopComment{4, 9, 0, "a", "t", "c", "d"},
                                                                        ShopComment{4, 9, 0, "b", "t", "c", "d"},
                                                                        ShopComment{5, 9, 2, "c", "t", "c", "d"}});
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[1].name, QStringLiteral("b"));
        // The return value tells whether a comment with the id was found: true here, false for 99
        // below.
        QVERIFY(OnlineComments::setStatus(list, 4, OnlineComments::kApprove));
        QCOMPARE(list[0].status, 1);
        QCOMPARE(list[1].status, 0);
        QVERIFY(!OnlineComments::setStatus(list, 99, 3));
        QCOMPARE(list[2].status, 2);
    }

    // The searched amount text is the one the program stores for an amount.
    void amountText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("whole") << 150.0;
        QTest::newRow("zero") << 0.0;
        QTest::newRow("half") << 12.5;
        QTest::newRow("tenth") << 0.1;
        QTest::newRow("negative") << -7.25;
        QTest::newRow("large") << 1250000000.0;
        // Has no finite decimal form, so its text depends on how many digits are written.
        QTest::newRow("thirds") << 1.0 / 3.0;
    }
    void amountText()
    {
        QFETCH(double, amount);
        // The shortest digits that read back as the same double, without an exponent: 1250000000
        // and not 1.25e+09.
        const QString shortest = QString::number(amount, 'f', QLocale::FloatingPointShortest);
        QCOMPARE(OnlineSellList::amountText(amount), Test::amountText(shortest));
        // A fixed text, so that the test does not rest on comparing two functions alone. Whole
        // amounts end in ".0", which the searches for "150.0" depend on.
        if (amount == 150.0)
            QCOMPARE(OnlineSellList::amountText(amount), QStringLiteral("150.0"));
    }

    void record()
    {
        // Only <br> becomes a line break, so two of them make three lines, while the <b> tags stay
        // as plain text.
        const OnlineSellList::Struct r =
            OnlineSellList::fromSale(shopListsSale(150, QStringLiteral("a<br>b<br><b>x</b>"), QStringLiteral("AbC9")));
        QCOMPARE(r.invoice_id, 7);
        QCOMPARE(r.info, QStringLiteral("a\nb\n<b>x</b>"));
        QCOMPARE(r.infoLines, 3);
        QCOMPARE(r.date, MyDate::convertToShamsi(QStringLiteral("2024-03-20 14:05:00")));
        // 20 March 2024 is the first day of the Shamsi year 1403, hence the year and the 01.
        QVERIFY2(r.date.contains(QStringLiteral("1403")) && r.date.contains(QStringLiteral("01")), qPrintable(r.date));
        QCOMPARE(r.pay_code, QStringLiteral("AbC9"));
        // One search text is tried on the code, the amount, the date and the description. The
        // amount ends in 0 and the description starts with a, yet "0a" must not match.
        QVERIFY(OnlineSellList::matches(r, QStringLiteral("abc9")));
        QVERIFY(OnlineSellList::matches(r, QStringLiteral("150.0")));
        QVERIFY(OnlineSellList::matches(r, QStringLiteral("1403")));
        QVERIFY(OnlineSellList::matches(r, QStringLiteral("a\nb")));
        // Nothing matches across two of the texts.
        QVERIFY(!OnlineSellList::matches(r, QStringLiteral("0a")));
        // An empty description counts as no lines, not as one.
        QCOMPARE(OnlineSellList::fromSale(shopListsSale(1, {})).infoLines, 0);
    }

    // "50" finds the amount 150 (150.0) and a description holding 50, not the others; the
    // search is not case-sensitive.
    void searchFinds()
    {
        QList<OnlineSale> sales{shopListsSale(150, "x"), shopListsSale(20, "box of 50"), shopListsSale(20, "none"),
                                shopListsSale(20, "n", QStringLiteral("PAY-77"))};
        // Ids start at 1 and positions at 0, so an expected id is one above its position.
        for (int i = 0; i < sales.size(); ++i)
            sales[i].buy_sell_id = i + 1;
        const auto all = OnlineSellList::fromReply(sales);
        const QList<int> every = OnlineSellList::everyRecord(all);
        QCOMPARE(shopListsIds(all, OnlineSellList::search(all, every, QStringLiteral("50"))), (QList<int>{1, 2}));
        QCOMPARE(shopListsIds(all, OnlineSellList::search(all, every, QStringLiteral("pay-"))), (QList<int>{4}));
        // An empty search brings back the full list in its original order, even when nothing was
        // shown before.
        QCOMPARE(shopListsIds(all, OnlineSellList::search(all, {}, QString())), (QList<int>{1, 2, 3, 4}));
        // The texts kept one after another: a match never runs from one record's code into the
        // next record's amount.
        const OnlineSellList::SearchTexts texts = OnlineSellList::searchTexts(all);
        QCOMPARE(texts.size(), all.size());
        QCOMPARE(texts.at(3).toString(), all.at(3).search);
        QVERIFY(OnlineSellList::search(texts, every, QStringLiteral("none20")).isEmpty());
        // Joins the end of the third text to the start of the fourth. It would be found if the
        // texts were stored with nothing between them.
        QVERIFY(OnlineSellList::search(texts, every, all.at(2).search.right(2) + all.at(3).search.left(2)).isEmpty());
    }

    // A record hidden by a search and matched again comes after the ones that stayed.
    void searchAppendsAgain()
    {
        QList<OnlineSale> sales{shopListsSale(1, "red apple"), shopListsSale(2, "red pear"),
                                shopListsSale(3, "green pear")};
        for (int i = 0; i < sales.size(); ++i)
            sales[i].buy_sell_id = i + 1;
        const auto all = OnlineSellList::fromReply(sales);
        QList<int> shown = OnlineSellList::everyRecord(all);
        shown = OnlineSellList::search(all, shown, QStringLiteral("pear"));
        QCOMPARE(shopListsIds(all, shown), (QList<int>{2, 3}));
        // All three records contain a "p". The ones still shown keep their places and record 1,
        // hidden by "pear", is added at the end.
        shown = OnlineSellList::search(all, shown, QStringLiteral("p"));
        QCOMPARE(shopListsIds(all, shown), (QList<int>{2, 3, 1}));
        shown = OnlineSellList::search(all, shown, QStringLiteral("zzz"));
        QVERIFY(shown.isEmpty());
        // The search before left nothing on show, so there is no earlier order to keep and the
        // records return as 1, 2, 3.
        shown = OnlineSellList::search(all, shown, QString());
        QCOMPARE(shopListsIds(all, shown), (QList<int>{1, 2, 3}));
    }
};

// Creates the application object before the tests run; which class it has depends on the Qt
// modules in use.
QTEST_MAIN(TestOnlineShopLists)
#include "tst_online_shop_lists.moc"
