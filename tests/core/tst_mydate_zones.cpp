#include "TempEnv.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"

#include <QtTest>

#include <ctime>
#include <memory>

// The date conversions keep a table of the local zone's offset changes. In a zone with
// daylight saving they must still agree with QDateTime on every hour, the changes included.
class TestMyDateZones : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void agreesWithQtEveryHour_data();
    void agreesWithQtEveryHour();

private:
    std::unique_ptr<TempEnv> m_env;
};

void TestMyDateZones::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/America/New_York")))
        QSKIP("no zone database on this machine");
    // Before any date routine runs: the table is read once per process.
    qputenv("TZ", "America/New_York");
    tzset();
    m_env = std::make_unique<TempEnv>();
    MyPreferences::loadPref();
    MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("1"));
}

void TestMyDateZones::agreesWithQtEveryHour_data()
{
    QTest::addColumn<int>("year");
    QTest::newRow("2024") << 2024;
    QTest::newRow("1975") << 1975;
    QTest::newRow("2150") << 2150;
}

void TestMyDateZones::agreesWithQtEveryHour()
{
    QFETCH(int, year);
    const QString fmt = QStringLiteral("yyyy/MM/dd - hh:mm:ss");
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        for (int h = 0; h < 24; ++h) {
            const QTime t(h, 30, 15);
            const QString wall = d.toString(QStringLiteral("yyyy/MM/dd - ")) + t.toString(QStringLiteral("hh:mm:ss"));
            QCOMPARE(MyDate::convertDateTimeToMilli(wall), QDateTime(d, t).toMSecsSinceEpoch());
            const qint64 utc = QDateTime(d, t, QTimeZone::utc()).toMSecsSinceEpoch();
            QCOMPARE(MyDate::convertTimeMilliToDateTime(QString::number(utc)),
                     QDateTime::fromMSecsSinceEpoch(utc).toString(fmt));
        }
        QCOMPARE(MyDate::convertDateToMilli(d.toString(QStringLiteral("yyyy/MM/dd"))),
                 d.startOfDay().toMSecsSinceEpoch());
    }
}

QTEST_GUILESS_MAIN(TestMyDateZones)
#include "tst_mydate_zones.moc"
