/*
 * Checks the year, currency and decimals that G gives for an account. The year and the currency
 * are cached after a first read from a stored preference or a reader callback, and the tests stand
 * in for the database by changing m_lastYear and m_currency behind those callbacks. A new value
 * there stays unseen until year_dispose, clearCurrency or onAccountChanged empties the cache, so
 * init() ends with onAccountChanged and each test starts with nothing cached.
 */
#include "TempEnv.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyPreferences.h"

#include <QtTest>

#include <memory>

class TestGYear : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void latestYearWithoutChoice();
    void storedChoice_data();
    void storedChoice();
    void setYearAndDispose();
    void yearQueryUsesTheIntegerOnly();
    void accountChangeEmptiesTheYearCache();
    void currency();
    void currencyWaitsForTheDatabase();
    void minDecimal();

private:
    static QString key(const QString &user) { return QStringLiteral("selected_year_") + user; }
    int m_lastYear = 2;
    // Three states: no value while the database cannot answer yet, an empty text when no currency
    // is set, which gives the default, and a text to show.
    std::optional<QString> m_currency;
    std::unique_ptr<TempEnv> m_env;
};

void TestGYear::initTestCase()
{
    m_env = std::make_unique<TempEnv>();
    MyPreferences::loadPref();
}

void TestGYear::init()
{
    m_lastYear = 2;
    m_currency = QString();
    Login::setLoginUserName(QStringLiteral("ali"));
    MyPreferences::setString(key(QStringLiteral("ali")), QString());
    MyPreferences::setString(key(QStringLiteral("reza")), QString());
    G::setLastYearIdReader([this] { return m_lastYear; });
    G::setCurrencyReader([this] { return m_currency; });
    G::onAccountChanged();
}

void TestGYear::cleanup()
{
    // The readers set in init() capture this, so they are dropped before the object can go.
    G::setLastYearIdReader({});
    G::setCurrencyReader({});
    G::onAccountChanged();
}

void TestGYear::latestYearWithoutChoice()
{
    QCOMPARE(G::year(), 2);
    m_lastYear = 3; // a closing adds a year: the chosen one stays until set or disposed
    QCOMPARE(G::year(), 2);
}

void TestGYear::storedChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("year");
    QTest::newRow("first year") << "0" << 0;
    QTest::newRow("negative means latest") << "-5" << 2;
    QTest::newRow("Persian digits") << "۱" << 1;
    QTest::newRow("not a number reads 0") << "x" << 0;
}

void TestGYear::storedChoice()
{
    QFETCH(QString, stored);
    QFETCH(int, year);
    // Written while the cache is empty, so the first year() call reads it.
    MyPreferences::setString(key(QStringLiteral("ali")), stored);
    QCOMPARE(G::year(), year);
}

void TestGYear::setYearAndDispose()
{
    G::setYear(1);
    QCOMPARE(G::year(), 1);
    QCOMPARE(MyPreferences::getString(key(QStringLiteral("ali"))), QStringLiteral("1"));
    // Empties the cache, so the next 1 can only come from the preference.
    G::onAccountChanged();
    QCOMPARE(G::year(), 1);

    m_lastYear = 4;
    G::year_dispose();
    QCOMPARE(MyPreferences::getString(key(QStringLiteral("ali"))), QString());
    QCOMPARE(G::year(), 4);
}

void TestGYear::yearQueryUsesTheIntegerOnly()
{
    QCOMPARE(G::yearQuery(), QStringLiteral(" AND year = 2"));
    // The whole text must be a number, or it reads 0; nothing of it reaches the query.
    MyPreferences::setString(key(QStringLiteral("ali")), QStringLiteral("1 OR 1=1"));
    G::onAccountChanged();
    QCOMPARE(G::yearQuery(), QStringLiteral(" AND year = 0"));
    QCOMPARE(G::yearQueryBound(), QStringLiteral(" AND year = ?"));
}

void TestGYear::accountChangeEmptiesTheYearCache()
{
    G::setYear(1);
    MyPreferences::setString(key(QStringLiteral("reza")), QStringLiteral("0"));
    Login::setLoginUserName(QStringLiteral("reza"));
    G::onAccountChanged();
    QCOMPARE(G::year(), 0);
    // Even a switch that forgets to say so never stamps the previous account's year.
    Login::setLoginUserName(QStringLiteral("ali"));
    // No onAccountChanged() here: the cached 0 belongs to reza, so ali's stored 1 must be read
    // again.
    QCOMPARE(G::year(), 1);
}

void TestGYear::currency()
{
    QCOMPARE(G::currency(), QStringLiteral("تومان"));
    QCOMPARE(G::currencyParantez(), QStringLiteral(" (تومان) "));
    m_currency = QStringLiteral("ریال");
    QCOMPARE(G::currency(), QStringLiteral("تومان")); // cached until the setting is saved
    G::clearCurrency();
    QCOMPARE(G::currency(), QStringLiteral("ریال"));
    m_currency = QStringLiteral("دلار");
    Login::setLoginUserName(QStringLiteral("reza"));
    G::onAccountChanged();
    QCOMPARE(G::currency(), QStringLiteral("دلار"));

    G::setCurrencyReader({});
    G::clearCurrency();
    QCOMPARE(G::currency(), QStringLiteral("تومان"));
}

void TestGYear::currencyWaitsForTheDatabase()
{
    m_currency.reset();
    // An empty answer is not cached, so the next call sees the value without clearCurrency().
    QCOMPARE(G::currency(), QString());
    m_currency = QStringLiteral("ریال");
    QCOMPARE(G::currency(), QStringLiteral("ریال"));
}

void TestGYear::minDecimal()
{
    QCOMPARE(G::minDecimal(), 2);
    // Decimals are read afresh: no cache has to be emptied for the 3 to show or for reza to get 2.
    MyPreferences::getPrefrences().setInt(QStringLiteral("aliminDecimal"), 3);
    QCOMPARE(G::minDecimal(), 3);
    Login::setLoginUserName(QStringLiteral("reza"));
    QCOMPARE(G::minDecimal(), 2);
}

QTEST_GUILESS_MAIN(TestGYear)
#include "tst_g_year.moc"
