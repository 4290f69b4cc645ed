/*
 * Checks the order that comparePersianSmart gives two strings: first pair by pair from a table,
 * then as the comparison function of a sort over mixed Persian, Latin and digit names.
 */
#include "core/FarsiUtils.h"

#include <QtTest>

#include <algorithm>

class TestFarsi : public QObject
{
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
    void sortsALikeAList();
};

void TestFarsi::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Only the sign of the result is laid down: 0 means that the two spellings count as the same.
    QTest::addColumn<int>("sign");
    QTest::newRow("Arabic yeh") << u"علی"_qs << u"علي"_qs << 0;
    QTest::newRow("Arabic kaf") << u"کتاب"_qs << u"كتاب"_qs << 0;
    QTest::newRow("teh marbuta and heh") << u"مدرسة"_qs << u"مدرسه"_qs << 0;
    QTest::newRow("alef with madda") << u"آب"_qs << u"اب"_qs << 0;
    QTest::newRow("hamza forms") << u"أحمد"_qs << u"احمد"_qs << 0;
    // A no-break space and a tab together equal one plain space.
    QTest::newRow("white space ignored") << u"علی رضا"_qs << u"علی\u00A0\tرضا"_qs << 0;
    QTest::newRow("Latin and Persian digits") << u"کد12"_qs << u"کد۱۲"_qs << 0;
    QTest::newRow("case-blind Latin") << u"Ali"_qs << u"ali"_qs << 0;
    QTest::newRow("Persian before Latin") << u"ب"_qs << u"b"_qs << -1;
    QTest::newRow("Persian before digits") << u"ی"_qs << u"۱"_qs << -1;
    QTest::newRow("alphabet, not code order: pe after beh") << u"پ"_qs << u"ت"_qs << -1;
    QTest::newRow("che before heh") << u"چ"_qs << u"ح"_qs << -1;
    QTest::newRow("zhe after ze") << u"ژ"_qs << u"ز"_qs << 1;
    QTest::newRow("gaf after kaf") << u"گ"_qs << u"ک"_qs << 1;
    QTest::newRow("yeh last") << u"ی"_qs << u"ه"_qs << 1;
    // Digits are compared as characters, not as numbers, so 2 comes after 10.
    QTest::newRow("digits one by one") << u"۲"_qs << u"۱۰"_qs << 1;
    QTest::newRow("digit values") << u"3"_qs << u"۷"_qs << -1;
    QTest::newRow("prefix first") << u"ab"_qs << u"abc"_qs << -1;
    // Unlike white space, the joiner is not skipped: the string that has it sorts later.
    QTest::newRow("zero-width non-joiner stays") << u"می\u200Cروم"_qs << u"میروم"_qs << 1;
}

void TestFarsi::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int r = FarsiUtils::comparePersianSmart(a, b);
    QCOMPARE((r > 0) - (r < 0), sign);
    // Swapping the arguments must flip the sign, which std::sort relies on.
    const int back = FarsiUtils::comparePersianSmart(b, a);
    QCOMPARE((back > 0) - (back < 0), -sign);
}

void TestFarsi::sortsALikeAList()
{
    QStringList names = {u"zahra"_qs, u"یاسر"_qs, u"Ali"_qs,  u"پرویز"_qs, u"آرش"_qs,
                         u"بهرام"_qs, u"۱۲"_qs,   u"ژاله"_qs, u"زهره"_qs};
    // No two names compare equal, so it does not matter that std::sort may reorder equal elements.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return FarsiUtils::comparePersianSmart(a, b) < 0; });
    const QStringList expected = {u"آرش"_qs,  u"بهرام"_qs, u"پرویز"_qs, u"زهره"_qs, u"ژاله"_qs,
                                  u"یاسر"_qs, u"Ali"_qs,   u"zahra"_qs, u"۱۲"_qs};
    QCOMPARE(names, expected);
}

QTEST_GUILESS_MAIN(TestFarsi)
#include "tst_farsi.moc"
