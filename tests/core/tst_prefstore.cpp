#include "TempEnv.h"
#include "core/MyPreferences.h"

#include <QtTest>

class TestPrefStore : public QObject
{
    Q_OBJECT
private slots:
    void plainEntriesSurviveAReload();
};

void TestPrefStore::plainEntriesSurviveAReload()
{
    TempEnv env;
    PrefStore a(env.path(QStringLiteral("p.json")));
    a.setInt(QStringLiteral("app_font_size"), 7);
    a.setBool(QStringLiteral("flag"), true);
    a.setStringList(QStringLiteral("list"), {QStringLiteral("الف"), QStringLiteral("b")});

    PrefStore b(env.path(QStringLiteral("p.json")));
    QVERIFY(b.reload());
    QCOMPARE(b.getInt(QStringLiteral("app_font_size")).value_or(-1), 7);
    QCOMPARE(b.getBool(QStringLiteral("flag")).value_or(false), true);
    QCOMPARE(b.getStringList(QStringLiteral("list")).value_or(QStringList{}),
             (QStringList{QStringLiteral("الف"), QStringLiteral("b")}));
    QVERIFY(!b.getInt(QStringLiteral("missing")).has_value());
}

QTEST_GUILESS_MAIN(TestPrefStore)
#include "tst_prefstore.moc"
