/*
 * Checks the release history that VersionChanges::get() hands out: its totals, its first and last
 * entries, the falling order of the build codes and the text that closes an entry. The tests call
 * get() themselves and share no state, so their order does not matter. The expected numbers are
 * literals, so a release added at the front means changing the totals, the checks on the first
 * entry and the limit by position.
 */
#include "settings/VersionChanges.h"

#include <QtTest>

class TestVersionChanges : public QObject
{
    Q_OBJECT
private slots:
    void history()
    {
        const QList<Version> list = VersionChanges::get();
        QCOMPARE(list.size(), 57);
        // The sum covers entries that are not looked at one by one below: a text lost from one of
        // them still brings the total under 182.
        int texts = 0;
        for (const Version &v : list)
            texts += int(v.changeTexts.size());
        QCOMPARE(texts, 182);

        const Version &first = list.first();
        QCOMPARE(first.buildCode, 351);
        QCOMPARE(first.versionName, QStringLiteral("3.5.1"));
        QCOMPARE(first.changeTexts.size(), 17);
        QCOMPARE(first.changeTexts.value(0), QStringLiteral("امکان ثبت ۳ فروش همزمان"));
        QCOMPARE(first.changeTexts.value(4), QStringLiteral("امکان اضافه کردن پس\u200cزمینه به صفحه پیشخوان"));
        QCOMPARE(first.changeTexts.value(6), QStringLiteral("امکان ذخیره فاکتور خرید یا فروش بصورت پیش\u200cنویس"));
        QCOMPARE(first.changeTexts.value(13), QStringLiteral("امکان درج 'تعداد در کارتن' در فاکتور"));
        QCOMPARE(first.changeTexts.value(15), QStringLiteral("صفحه طراحی قالب لیبل در افزونه چاپخونه"));
        QVERIFY(first.changeTexts.value(4).contains(QChar(0x200C)));

        QCOMPARE(list[1].versionName, QStringLiteral("3.4.0"));
        QCOMPARE(list[1].changeTexts.value(0), QStringLiteral("ابزار جمع هوشمند اعداد"));
        QCOMPARE(list[1].changeTexts.size(), 6);

        const Version &last = list.last();
        QCOMPARE(last.buildCode, 202);
        QCOMPARE(last.versionName, QStringLiteral("1.0.2"));
        QCOMPARE(last.changeTexts, QStringList{QStringLiteral("نسخه اولیه")});
    }

    void orderAndClosingLine()
    {
        const QList<Version> list = VersionChanges::get();
        const QString fixes = QStringLiteral("رفع مشکلات گزارش شده");
        QStringList names;
        for (int i = 0; i < list.size(); ++i) {
            const Version &v = list[i];
            names << v.versionName;
            // The first entry may hold up to 17 texts, the others up to 7. The emptiness check
            // also guards last() below, since a failed QVERIFY2 leaves the function.
            QVERIFY2(!v.changeTexts.isEmpty() && v.changeTexts.size() <= (i == 0 ? 17 : 7), qPrintable(v.versionName));
            const bool closes = v.changeTexts.last() == fixes;
            // Two booleans are compared, so this works both ways: an entry must end with the fixes
            // line, while 2.2.6 and 1.0.2 must not.
            QCOMPARE(closes, v.versionName != u"2.2.6" && v.versionName != u"1.0.2");
            // Codes fall from one entry to the next, but for 1.8.6 and 1.8.5 which share 285.
            if (i > 0) {
                if (v.versionName == u"1.8.5")
                    QCOMPARE(v.buildCode, list[i - 1].buildCode);
                else
                    QVERIFY2(v.buildCode < list[i - 1].buildCode, qPrintable(v.versionName));
            }
        }
        const qsizetype at = names.indexOf(QStringLiteral("1.8.6"));
        QCOMPARE(list[at].buildCode, 285);
        QCOMPARE(list[at + 1].versionName, QStringLiteral("1.8.5"));
        QCOMPARE(list[at + 1].buildCode, 285);
        QCOMPARE(names.value(names.indexOf(QStringLiteral("3.3.0")) + 1), QStringLiteral("2.2.6"));
        QCOMPARE(list[names.indexOf(QStringLiteral("3.3.4"))].changeTexts, QStringList{fixes});
    }

    void newListAtEveryCall()
    {
        QList<Version> a = VersionChanges::get();
        a.first().changeTexts.clear();
        // The emptied list belongs to the caller, so a fresh call must still give 17 texts.
        QCOMPARE(VersionChanges::get().first().changeTexts.size(), 17);
    }
};

QTEST_GUILESS_MAIN(TestVersionChanges)
#include "tst_version_changes.moc"
